// The bed setup's bracket kept in the controller: written, read back after
// the controller and the application restart, and checked on the way in.
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include "libraries/OMillConfigurationManager.h"
#include "link/OTinyG.h"
#include "machine/OMillSetup.h"
#include "support/configured_controller.h"
#include "support/log_capture.h"
#include "support/user_folders.h"
#include "geode/core/constants.h"

namespace {

class BedControllerTest : public ::testing::Test {
 protected:
  // The bed setup of a fresh start, following the controller from now on.
  OMillSetup& startSetup() {
    setup = std::make_unique<OMillSetup>();
    setup->bracket()->connectToConfiguration(controller.configuration());
    return *setup;
  }
  // Writes the geometry and waits until the controller has reported it back.
  void save(const OBracketGeometry& geometry) {
    QSignalSpy read(controller.configuration(), &OMillConfigurationManager::bracketChanged);
    controller.configuration()->saveBracketGeometry(geometry);
    ASSERT_TRUE(pumpUntil([&] { return read.count() > 0; }));
  }

  UserFolders folders;
  ConfiguredController controller{TinyGSingle, folders.path("controller-state.json")};
  std::unique_ptr<OMillSetup> setup;
};

TEST_F(BedControllerTest, LocatedBracketComesBackAfterARestart) {
  startSetup();
  ASSERT_TRUE(controller.start());
  const double angle = 1.0 * geode::pi / 180;
  const OBracketGeometry located(QPointF(8.5, 12.25), std::cos(angle), std::sin(angle), 127.5);
  save(located);
  EXPECT_EQ(setup->fixturingOriginName(), "bracket");

  // The application and the controller both start again.
  ASSERT_TRUE(controller.restart([&] { startSetup(); }));
  ASSERT_TRUE(pumpUntil([&] { return setup->bracket()->attached(); }));
  const OBracketGeometry read = setup->bracket()->geometry();
  EXPECT_NEAR(read.origin().x(), 8.5, 1e-3);
  EXPECT_NEAR(read.origin().y(), 12.25, 1e-3);
  EXPECT_NEAR(read.length(), 127.5, 1e-3);
  EXPECT_NEAR(setup->bracket()->rotationDegrees(), 1.0, 1e-3);
  EXPECT_EQ(setup->fixturingOriginName(), "bracket");
}

TEST_F(BedControllerTest, ImplausibleStoredBracketGivesTheDefaultAndAWarning) {
  startSetup();
  ASSERT_TRUE(controller.start());
  setup->bracket()->setAttached(true);
  LogCapture log;
  // Far outside model 6's travel and much too short.
  save(OBracketGeometry(QPointF(500, -30), 1, 0, 40));
  EXPECT_FALSE(setup->bracket()->attached());
  EXPECT_EQ(setup->fixturingOriginName(), "spoilboard");
  bool warned = false;
  for (const auto& message : log.all())
    warned = warned || (message.type == QtWarningMsg && message.text.contains("not plausible"));
  EXPECT_TRUE(warned);
}

TEST_F(BedControllerTest, RotaryAxisAndViseAreNotStoredInTheController) {
  startSetup();
  ASSERT_TRUE(controller.start());
  const int before = controller.sent().size();
  setup->aaxis()->setAttached(true);
  controller.configuration()->saveAAxisGeometry(setup->aaxis()->geometry());
  controller.configuration()->saveLPVGeometry(OLPVGeometry(QPointF(42, 92), false));
  EXPECT_TRUE(controller.idle());
  EXPECT_EQ(controller.sent().size(), before);
}

}  // namespace

// The bed setup: models, fixture priority, travel limits and the fixtures
// kept in the application settings (a temporary settings folder).
#include "machine/OMillSetup.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <functional>
#include <iterator>
#include <memory>

#include "libraries/OLaminateLibrary.h"
#include "libraries/OSettings.h"
#include "libraries/SettingsKeys.h"
#include "machine/OMillStock.h"
#include "machine/OSavedSetupObjects.h"
#include "support/log_capture.h"
#include "support/user_folders.h"
#include "machine_test_support.h"

namespace {

using geode::Vec3;

// Looks for a part of the message text and accepts warnings alone, so the same words logged at
// another level do not count.
bool hasWarning(const LogCapture& log, const QString& text) {
  for (const auto& message : log.all())
    if (message.type == QtWarningMsg && message.text.contains(text)) return true;
  return false;
}

// Builds the bed setup from the application settings, which lie in a temporary folder for the
// length of a test. A second call of start stands for a restart of the application: the new setup
// knows of the old one just what the settings kept.
class MillSetupTest : public ::testing::Test {
 protected:
  // A setup as at a start of the application with the settings so far.
  OMillSetup& start() {
    // The new setup is built before the assignment destroys the old one. A reference from an
    // earlier start is invalid after this, so a test must copy what it wants to compare.
    setup = std::make_unique<OMillSetup>();
    return *setup;
  }
  // Has to come before start, because the setup reads the model when it is built.
  void storeModel(const char* key) {
    OSettings().setValue(SettingsKey::kMillVersion, QString::fromLatin1(key));
  }

  UserFolders folders;
  // Declared after the folders and so destroyed before them, while the settings folder still
  // exists.
  std::unique_ptr<OMillSetup> setup;
};

TEST_F(MillSetupTest, FirstStartIsTheCNCMillOnItsSpoilboard) {
  OMillSetup& s = start();
  EXPECT_EQ(s.millVersion(), 6);
  // The settings were empty, so the first start has also written down the model it chose.
  EXPECT_EQ(OSettings().value(SettingsKey::kMillVersion).toString(), "Korvex_CNC");
  const OPosLimits& limits = s.posLimits();
  expectNear(limits.min.xyz, Vec3(0, 0, -110));
  expectNear(limits.max.xyz, Vec3(187, 237, 0));
  EXPECT_EQ(limits.min.abc.x, -144000);
  EXPECT_EQ(limits.max.abc.x, 144000);
  expectNear(s.spoilboard()->size(), Vec3(180, 232, 18.5));
  expectNear(s.spoilboard()->placement()->offset(), Vec3(4.69, 3.67, 0));
  expectNear(s.touchoffOrigin()->offset(), Vec3(0, 0, 18.5));
  // The collet offset is the thickness of the spoilboard less a length of the model: 18.5 - 146 =
  // -127.5.
  EXPECT_NEAR(s.colletOffset(), 18.5 - 146, 1e-9);
  EXPECT_EQ(s.fixturingOriginName(), "spoilboard");
  // The x and y of the spoilboard's placement, with its thickness as z: the stock lies on top of
  // the board.
  expectNear(s.fixturingOffset(), Vec3(4.69, 3.67, 18.5));
  EXPECT_TRUE(s.optimisticToolOffset().valid());
  // Taken from the travel limits: the lowest z is -110, so the offset is 110.
  EXPECT_EQ(s.optimisticToolOffset().value(), 110);
  EXPECT_EQ(s.lastProbePosition(), QVector2D(170, 20));
  // With nothing but the spoilboard on the bed, the spans are its width and depth.
  EXPECT_NEAR(s.leftRightFixturingSpan(), 180, 1e-9);
  EXPECT_NEAR(s.frontBackFixturingSpan(), 232, 1e-9);
  EXPECT_FALSE(s.isUsingCylindricalStock());
  EXPECT_FALSE(s.bracket()->attached());
}

TEST_F(MillSetupTest, EachModelGetsItsBedColletAndBracketTuning) {
  // One row for each bed. expectedX and expectedY are not positions but shifts, which the check
  // adds to a common probe start of 14.955 and 25.7955.
  struct Row {
    const char* name;
    const char* key;
    bool rotary, plate;
    Vec3 spoilboardSize, spoilboardOffset;
    double colletOffset;
    QVector2D probe;
    double maxFit, expectedX, expectedY;
    Vec3 maxTravel;
  };
  const Row kRows[] = {
      {"model 1", "Mk1", false, false, Vec3(139.7, 114.4, 6.35), Vec3(2, 2.2, 0), -72.206,
       QVector2D(137, 40), 0.5, 0, -3.175, Vec3(138, 115, 0)},
      {"model 3", "Elite", false, false, Vec3(139.7, 114.4, 6.35), Vec3(2, 2.2, 0), 6.35 - 76.85,
       QVector2D(137, 40), 0.1, 0, 0, Vec3(146, 119.5, 0)},
      {"model 6", "Korvex_CNC", false, false, Vec3(180, 232, 18.5), Vec3(4.69, 3.67, 0),
       18.5 - 146, QVector2D(170, 20), 0.1, 5, 0, Vec3(187, 237, 0)},
      {"model 6 with the rotary axis", "Korvex_CNC", true, false, Vec3(304.5, 190, 21),
       Vec3(-58, 23.55, 0), 21 - 146, QVector2D(148, 49), 0.1, 5, 0, Vec3(187, 237, 0)},
      {"model 6 with the plate", "Korvex_CNC", false, true, Vec3(280, 229, 18.5),
       Vec3(-45.75, 4.05, 0), 18.5 - 146, QVector2D(170, 20), 0.1, 5, 0, Vec3(187, 237, 0)},
      {"model 9", "Compact_mill", false, false, Vec3(160, 105, 18.5), Vec3(2.65, 2.34, 0),
       18.5 - 99.5, QVector2D(61.3f, 43.3f), 0.1, 0, 0, Vec3(164, 109.5, 0)},
      {"model 11", "Mk3", false, false, Vec3(400, 224, 23), Vec3(91.8, -3.0, 0), 23 - 235,
       QVector2D(490, 130), 0.1, 0, 0, Vec3(564, 218, 0)},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    // The settings also remember fixtures. Without the clear the rotary axis of one row would
    // still be on the bed of the next.
    OSettings().clear();
    storeModel(row.key);
    OMillSetup& s = start();
    // Attached after the start, so these rows also test that the running setup exchanges the
    // board. The rotary axis brings a plate 21 thick, and the collet offset follows: 21 - 146 =
    // -125.
    if (row.rotary) s.aaxis()->setAttached(true);
    if (row.plate) s.setFixturingPlateAttached(true);
    expectNear(s.spoilboard()->size(), row.spoilboardSize);
    expectNear(s.spoilboard()->placement()->offset(), row.spoilboardOffset);
    EXPECT_NEAR(s.colletOffset(), row.colletOffset, 1e-9);
    EXPECT_EQ(s.lastProbePosition(), row.probe);
    expectNear(s.posLimits().max.xyz, row.maxTravel);
    EXPECT_EQ(s.bracket()->maxAcceptableFit(), row.maxFit);
    // For model 6 the start is 14.955 + 5 = 19.955 in x with y unchanged, for model 1 it is
    // 25.7955 - 3.175 = 22.6205 in y with x unchanged.
    EXPECT_EQ(s.bracket()->nextProbeTarget().start,
              geode::Vec2(14.955 + row.expectedX, 25.7955 + row.expectedY));
    // Holds for each row: the offset is the lowest z with its sign turned.
    EXPECT_EQ(s.optimisticToolOffset().value(), -s.posLimits().min.xyz.z);
  }
}

TEST_F(MillSetupTest, FixturePriorityNamesTheFixturingOrigins) {
  OMillSetup& s = start();
  struct Step {
    const char* action;
    std::function<void()> apply;
    const char* name;
  };
  // The fixtures are attached from the lowest priority to the highest, so each new one takes over
  // the name. They are then removed from the top down, and each time the next one below must come
  // back. A new fixture belongs at its own rank in both halves.
  const Step kSteps[] = {
      {"plate", [&] { s.setFixturingPlateAttached(true); }, "fixturing-plate"},
      {"pallet", [&] { s.setThirdPalletAttached(true); }, "PCB-pallet"},
      {"pins", [&] { s.minipcb()->setAttached(true); }, "PCB Pins"},
      {"vise", [&] { s.lpv()->setAttached(true); }, "low-profile-vise"},
      {"rotary axis", [&] { s.aaxis()->setAttached(true); }, "A-axis-mount"},
      {"bracket", [&] { s.bracket()->setAttached(true); }, "bracket"},
      {"bracket off", [&] { s.bracket()->setAttached(false); }, "A-axis-mount"},
      {"rotary axis off", [&] { s.aaxis()->setAttached(false); }, "low-profile-vise"},
      {"vise off", [&] { s.lpv()->setAttached(false); }, "PCB Pins"},
      {"pins off", [&] { s.minipcb()->setAttached(false); }, "PCB-pallet"},
      {"pallet off", [&] { s.setThirdPalletAttached(false); }, "fixturing-plate"},
      {"plate off", [&] { s.setFixturingPlateAttached(false); }, "spoilboard"},
      {"spoilboard off", [&] { s.spoilboard()->setAttached(false); }, "bed"},
  };
  // Created after the start, so the names given while the setup was built are not counted.
  QSignalSpy names(&s, &OMillSetup::fixturingOriginNameChanged);
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.action);
    step.apply();
    EXPECT_EQ(s.fixturingOriginName(), step.name);
    EXPECT_EQ(names.last().at(0).toString(), step.name);
  }
  // Each step changes the name, so each needs at least one signal. A total equal to the number of
  // steps means that none sent two.
  EXPECT_EQ(names.count(), int(std::size(kSteps)));
  // Without the spoilboard the origin is the bare bed, and both offsets fall back to zero.
  expectNear(s.touchoffOrigin()->offset(), Vec3());
  expectNear(s.fixturingOffset(), Vec3());
}

TEST_F(MillSetupTest, BracketAnchorsTheStockAndLetsGoAgain) {
  OMillSetup& s = start();
  OMillStock stock;
  // The stock is tied to the four corners of the setup. When a fixture moves the corners the stock
  // moves along, without a call on the stock itself.
  stock.placement()->setParentOrigins(s.fixturingFrontLeft(), s.fixturingFrontRight(),
                                      s.fixturingBackLeft(), s.fixturingBackRight());
  stock.placement()->setOffset(Vec3(1, 2, 0));
  // The stock's own offset is added to the corner: 4.69 + 1 = 5.69 and 3.67 + 2 = 5.67, at the
  // height of the board's top.
  expectNear(positionOf(stock.minOrigin()), Vec3(4.69 + 1, 3.67 + 2, 18.5));

  s.bracket()->setAttached(true);
  EXPECT_EQ(s.fixturingOriginName(), "bracket");
  // The offset of 1 and 2 stays and is now measured from the bracket's corner, which gives 8.969
  // and 13.877.
  expectNear(positionOf(stock.minOrigin()), Vec3(7.969 + 1, 11.877 + 2, 18.5));
  // The corner lies one bracket width to the right, at 7.969 + 127.762 = 135.731. Its y is that of
  // the corner the stock is measured from, so the bracket gives the stock no depth.
  expectNear(positionOf(s.fixturingBackRight()), Vec3(7.969 + 127.762, 11.877, 18.5));
  EXPECT_NEAR(s.leftRightFixturingSpan(), 127.762, 1e-9);

  s.bracket()->setAttached(false);
  EXPECT_EQ(s.fixturingOriginName(), "spoilboard");
  // The same position as before the bracket, so attaching and detaching leaves no remainder in the
  // offset.
  expectNear(positionOf(stock.minOrigin()), Vec3(4.69 + 1, 3.67 + 2, 18.5));
}

TEST_F(MillSetupTest, TouchoffRelativePointsMeasureZFromTheFixturingOrigin) {
  OMillSetup& s = start();
  const OTouchoffRelativePoint point = s.touchoffRelativePoint(s.bracket()->origin());
  // The origin of the bracket lies at the height of the touch-off surface, which is the zero of
  // these points, even while the bracket is not attached.
  EXPECT_NEAR(point.z, 0, 1e-9);
  // A null origin gives NaN as its coordinate and no crash, so a caller can tell it from a real
  // point at zero.
  EXPECT_TRUE(std::isnan(s.touchoffRelativePoint(nullptr).x));
  OTouchoffRelativePoint above;
  above.x = 10;
  above.y = 20;
  above.z = 5;
  // x and y pass through unchanged, while z gains the height of the touch-off surface: 18.5 + 5 =
  // 23.5.
  expectNear(s.pointFromTouchoffRelative(above), Vec3(10, 20, 18.5 + 5));
}

TEST_F(MillSetupTest, TravelLimitSettersCompareAndKeepEmptyBoxesQuiet) {
  OMillSetup& s = start();
  QSignalSpy limits(&s, &OMillSetup::posLimitsChanged);
  QSignalSpy offset(&s, &OMillSetup::optimisticToolOffsetChanged);
  // Setting equal limits must stay silent.
  s.setPosLimits(s.posLimits());
  EXPECT_EQ(limits.count(), 0);
  // Changes x, y and z alone. The lowest z goes from -110 to -50, so the optimistic tool offset
  // changes too and becomes 50.
  s.setPosLimitsXYZ(geode::Box3(Vec3(0, 0, -50), Vec3(100, 100, 0)));
  EXPECT_EQ(limits.count(), 1);
  EXPECT_EQ(s.posLimits().max.abc.x, 144000);  // a, b, c stay
  ASSERT_EQ(offset.count(), 1);
  EXPECT_EQ(s.optimisticToolOffset().value(), 50);
  // No model has the number 99, so its limits are an empty box. With no lowest z to go by, the
  // tool offset becomes invalid.
  s.setPosLimits(OMillSetup::posLimitsForVersion(99));
  EXPECT_EQ(limits.count(), 2);
  EXPECT_FALSE(s.optimisticToolOffset().valid());
  OPosLimits otherEmpty = OMillSetup::posLimitsForVersion(99);
  // This box holds another number than the last one but is still empty. Two empty boxes count as
  // equal, so no signal follows.
  otherEmpty.min.xyz.x = 5;
  s.setPosLimits(otherEmpty);
  EXPECT_EQ(limits.count(), 2);
}

// Each button of the settings page stores the model its dialog names
// ("Set to PCB Mill" the PCB machine, not the Quarvelin Elite).
TEST_F(MillSetupTest, ModelChoicesOfTheSettingsPage) {
  OMillSetup& s = start();
  QSignalSpy versions(&s, &OMillSetup::millVersionChanged);
  // The choices run from 0 to 3; another number is ignored and changes nothing.
  s.setMillVersionInt(7);
  EXPECT_EQ(versions.count(), 0);
  // The choice is the number of the button and not that of the model: 2 selects model 9. The order
  // makes each step a real change. The setup starts on model 6, so choice 1, which selects 6,
  // comes after choice 0 has selected 4, and the four steps give four signals.
  const struct {
    int choice;
    OMillVersion model;
    const char* named;
  } kChoices[] = {{2, 9, "Ardentyl"}, {0, 4, "Korvex Tools Bench PCB Milling Machine"},
                  {1, 6, "Korvex Tools Bench CNC Milling Machine"}, {3, 11, "Korvex Tools CNC Milling Machine Elite"}};
  for (const auto& c : kChoices) {
    SCOPED_TRACE(c.choice);
    s.setMillVersionInt(c.choice);
    EXPECT_EQ(s.millVersion(), c.model);
    EXPECT_TRUE(s.millVersionString().contains(QLatin1String(c.named))) << s.millVersionString().toStdString();
  }
  EXPECT_EQ(versions.count(), 4);
  // The model is accepted although it has no limits. The collet offset and the probe position then
  // take fallback values in place of those of the model before.
  s.setMillVersion(12);  // a model without travel limits
  EXPECT_TRUE(OMillSetup::isEmptyPosLimits(s.posLimits()));
  EXPECT_EQ(s.colletOffset(), -70);
  EXPECT_EQ(s.lastProbePosition(), QVector2D(137, 40));
}

TEST_F(MillSetupTest, FixturesComeBackFromTheSettings) {
  {
    // The block ends this reference before the restart below destroys the setup it belongs to.
    OMillSetup& s = start();
    s.lpv()->setAttached(true);
    s.lpv()->setHorizontal(true);
    s.lpv()->setSurface(2);
    s.lpv()->updateEndstop(false, 160);
    s.minipcb()->setAttached(true);
    s.minipcb()->updateOrigins(10, 5, 60);
    s.setFixturingPlateAttached(true);
  }
  // Copied by value, because start destroys the setup they come from.
  const OLPVGeometry vise = setup->lpv()->geometry();
  const ODuvePCBGeometry pins = setup->minipcb()->geometry();
  OMillSetup& restarted = start();
  EXPECT_EQ(restarted.lpv()->geometry(), vise);
  EXPECT_EQ(restarted.minipcb()->geometry(), pins);
  EXPECT_TRUE(restarted.fixturingPlateAttached());
  // Three fixtures come back together, and the vise has the highest priority among them.
  EXPECT_EQ(restarted.fixturingOriginName(), "low-profile-vise");
  EXPECT_EQ(restarted.lpv()->zoffset(), 23);

  restarted.lpv()->setAttached(false);
  // Detaching has to be stored as well, otherwise the vise would return at the next start. The
  // reference from the earlier restart is invalid from here on.
  EXPECT_FALSE(start().lpv()->attached());
}

TEST_F(MillSetupTest, RotaryAxisComesBackWithCylindricalStock) {
  start().aaxis()->setAttached(true);
  // Moves the centre away from where it was, so the check below can tell a restored position from
  // a default one.
  setup->aaxis()->updateCenterOriginRelative(1, 2, 3);
  OMillSetup& restarted = start();
  EXPECT_TRUE(restarted.aaxis()->attached());
  // The test has not set cylindrical stock or the flag for the fourth axis itself. Both follow
  // from the attached axis.
  EXPECT_TRUE(restarted.isUsingCylindricalStock());
  EXPECT_TRUE(restarted.experimentalFlags().enable4thAxisSupport());
  EXPECT_EQ(restarted.fixturingOriginName(), "A-axis-mount");
  expectNear(positionOf(restarted.aaxis()->axisOrigin()), Vec3(34, 121, 68));
  // The board must come back as the plate of the rotary axis too, not as that of the plain model.
  expectNear(restarted.spoilboard()->size(), Vec3(304.5, 190, 21));
}

TEST_F(MillSetupTest, UnknownNamesInTheSettingsLoadDefaultsWithAWarning) {
  storeModel("Mk99");
  OSavedLPV vise = savedLPVOf(OLPVGeometry(QPointF(42, 92), false));
  // A surface number the vise does not have. It must cost the surface alone: the vise stays
  // attached and takes surface 0.
  vise.surface = 7;
  OSettings().setSavedLPV(vise);
  // Has to exist before the start, because the warnings come while the setup is built.
  LogCapture log;
  OMillSetup& s = start();
  EXPECT_EQ(s.millVersion(), 6);
  EXPECT_TRUE(hasWarning(log, "unknown machine model"));
  EXPECT_TRUE(s.lpv()->attached());
  EXPECT_EQ(s.lpv()->surface(), 0);
  EXPECT_TRUE(hasWarning(log, "unknown surface"));
}

TEST_F(MillSetupTest, SavedStockFindsItsLaminateOrWarns) {
  OLaminateLibrary laminates;
  ASSERT_TRUE(laminates.loadFromFile(QStringLiteral(":/settings/default-laminates.json")));
  OLaminate* singleSided = laminates.laminateForUuid(QUuid("211D8AAC-F38A-48CA-B692-7004D3222719"));
  ASSERT_NE(singleSided, nullptr);
  OMillStock stock;
  // Nothing has been saved yet, so the restore reports false.
  EXPECT_FALSE(restoreSavedStock(OSettings(), stock, laminates));

  stock.setLaminate(singleSided);
  stock.setSize(Vec3(127, 101.6, 1.54));
  stock.placement()->setAnchorRight(true);
  stock.placement()->setOffset(Vec3(3, 4, 0));
  {
    // The block closes these settings before another settings object reads the stock back.
    OSettings settings;
    saveStock(settings, stock);
  }
  OMillStock restored;
  ASSERT_TRUE(restoreSavedStock(OSettings(), restored, laminates));
  EXPECT_EQ(restored.laminate(), singleSided);
  EXPECT_EQ(restored.size(), Vec3(127, 101.6, 1.54));
  // The size is recognised as default size 0 of the laminate, so it does not count as a custom
  // one.
  EXPECT_EQ(restored.defaultSizeIndex(), 0);
  EXPECT_FALSE(restored.hasCustomSize());
  EXPECT_TRUE(restored.placement()->anchorRight());
  EXPECT_EQ(restored.placement()->offset(), Vec3(3, 4, 0));

  OSavedStock unknown;
  // Reads the stock saved above and changes its laminate alone, so size and placement are still
  // valid and just the uuid is unknown.
  OSettings().savedStock(unknown);
  unknown.laminate = QUuid("00000000-1111-2222-3333-444444444444");
  OSettings().setSavedStock(unknown);
  LogCapture log;
  OMillStock fallback;
  // An unknown laminate does not make the restore fail. The size is kept, and without a laminate
  // to list it, it becomes a custom size.
  ASSERT_TRUE(restoreSavedStock(OSettings(), fallback, laminates));
  EXPECT_EQ(fallback.laminate(), nullptr);
  EXPECT_TRUE(fallback.hasCustomSize());
  EXPECT_EQ(fallback.size(), Vec3(127, 101.6, 1.54));
  EXPECT_TRUE(hasWarning(log, "unknown laminate"));
}

TEST_F(MillSetupTest, SurfaceChangeInvalidatesTheTool) {
  OMillSetup& s = start();
  s.lpv()->setAttached(true);
  // Created after the vise is attached, so one signal here comes from the surface change and not
  // from attaching.
  QSignalSpy invalidate(&s, &OMillSetup::invalidateTool);
  s.lpv()->setSurface(1);
  EXPECT_EQ(invalidate.count(), 1);
}

TEST_F(MillSetupTest, AdoptingAProjectViseLeavesTheRotaryAxis) {
  OMillSetup& s = start();
  // Puts everything on the bed that a vise cannot share it with: the axis, its round stock and the
  // bracket. One call has to remove all of it.
  s.aaxis()->setAttached(true);
  s.setUsingCylindricalStock(true);
  s.bracket()->setAttached(true);
  OLPV loaded;
  loaded.setAttached(true);
  QSignalSpy cylindrical(&s, &OMillSetup::isUsingCylindricalStockChanged);
  s.adoptLPV(&loaded);
  EXPECT_FALSE(s.aaxis()->attached());
  EXPECT_FALSE(s.bracket()->attached());
  EXPECT_FALSE(s.isUsingCylindricalStock());
  // One signal for the whole change, although the axis and the stock kind both go.
  EXPECT_EQ(cylindrical.count(), 1);
  EXPECT_TRUE(s.lpv()->attached());
  EXPECT_EQ(s.fixturingOriginName(), "low-profile-vise");

  OAAxis axis;
  axis.setAttached(true);
  s.adoptAAxis(&axis);
  EXPECT_FALSE(s.lpv()->attached());
  EXPECT_TRUE(s.isUsingCylindricalStock());
  // A null axis means that there is nothing to adopt, so the axis on the bed stays as it is.
  s.adoptAAxis(nullptr);
  EXPECT_TRUE(s.aaxis()->attached());
}

}  // namespace

namespace {

TEST_F(MillSetupTest, DetachingTheRotaryAxisReturnsTheSpoilboardOrigin) {
  OMillSetup& s = start();
  const Vec3 before = s.fixturingOffset();
  s.aaxis()->setAttached(true);
  // Moves the centre while the axis is attached. The fixturing origin must not keep any of that
  // once the axis is off again.
  s.aaxis()->updateCenterOrigin(33, 60, 65);
  s.aaxis()->setAttached(false);
  expectNear(s.fixturingOffset(), before);
  EXPECT_EQ(s.fixturingOriginName(), "spoilboard");
}

}  // namespace

namespace {

// What a start with a model builds from it: the bed, where the tool is
// looked for, the travel and the collet, the stock's anchors, the bracket's fit.
void expectSameBed(OMillSetup& actual, OMillSetup& fresh) {
  // The expected values come from the fresh setup and not from numbers written here, so a changed
  // model table needs no change in this function. A new value that depends on the model has to be
  // added here, otherwise a switch could leave it stale without a failing test.
  expectNear(actual.spoilboard()->size(), fresh.spoilboard()->size());
  expectNear(actual.spoilboard()->placement()->offset(), fresh.spoilboard()->placement()->offset());
  EXPECT_EQ(actual.lastProbePosition(), fresh.lastProbePosition());
  expectNear(actual.touchoffOrigin()->offset(), fresh.touchoffOrigin()->offset());
  expectNear(actual.fixturingOffset(), fresh.fixturingOffset());
  EXPECT_EQ(actual.fixturingOriginName(), fresh.fixturingOriginName());
  EXPECT_NEAR(actual.leftRightFixturingSpan(), fresh.leftRightFixturingSpan(), 1e-9);
  EXPECT_NEAR(actual.frontBackFixturingSpan(), fresh.frontBackFixturingSpan(), 1e-9);
  EXPECT_NEAR(actual.colletOffset(), fresh.colletOffset(), 1e-9);
  expectNear(actual.posLimits().min.xyz, fresh.posLimits().min.xyz);
  expectNear(actual.posLimits().max.xyz, fresh.posLimits().max.xyz);
  EXPECT_EQ(actual.optimisticToolOffset().value(), fresh.optimisticToolOffset().value());
  EXPECT_EQ(actual.bracket()->maxAcceptableFit(), fresh.bracket()->maxAcceptableFit());
  EXPECT_EQ(actual.bracket()->nextProbeTarget().start, fresh.bracket()->nextProbeTarget().start);
  EXPECT_EQ(actual.millVersionString(), fresh.millVersionString());
}

}  // namespace

// A controller of another model connects (or the settings page picks one):
// the bed is the one a start with that model has, whichever model came
// before. The Mk2's and the Mk1's plate is the spoilboard's own.
TEST_F(MillSetupTest, AModelSwitchGivesTheBedOfAStartWithThatModel) {
  // One switch. from is the model the settings hold before the first setup is built, and plate
  // says whether the fixturing plate is installed on both sides of the comparison.
  struct Case {
    const char* name;
    const char* from;  // null: no model remembered (a first start)
    const char* to;
    bool plate;
  };
  const Case kCases[] = {
      {"first start to the Mk2", nullptr, "Mk2", false},
      {"first start to the Mk1", nullptr, "Mk1", false},
      {"first start to the PCB mill", nullptr, "Korvex_esc", false},
      {"first start to the Noxel", nullptr, "Korvex_CNC_Noxel", false},
      {"first start with the plate to the Mk2", nullptr, "Mk2", true},
      {"Mk1 to Mk2", "Mk1", "Mk2", false},
      {"Mk2 to Mk1", "Mk2", "Mk1", false},
      {"Noxel to Mk2", "Korvex_CNC_Noxel", "Mk2", false},
      {"Mk2 to the CNC mill", "Mk2", "Korvex_CNC", false},
      {"Ardentyl to Elite", "Compact_mill", "Elite", false},
      {"Elite CNC to the PCB mill", "Mk3", "Korvex", false},
      {"Mk2 to the Elite CNC", "Mk2", "Mk3", false},
      {"CNC mill with the plate to Ardentyl", "Korvex_CNC", "Compact_mill", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OSettings().clear();
    // For a first start the key is left unset, so the setup begins with the default model.
    if (c.from) storeModel(c.from);
    OSettings().setFixturingPlateInstalled(c.plate);
    OMillSetup switched;
    switched.setMillVersion(millVersionFromKey(QString::fromLatin1(c.to)));

    // Cleared a second time, because the switched setup has used the same settings. The fresh one
    // must see the model and the plate and nothing else of the first.
    OSettings().clear();
    storeModel(c.to);
    OSettings().setFixturingPlateInstalled(c.plate);
    OMillSetup fresh;
    // If a key were misread on one side, the values below would differ for that reason alone, so
    // the test stops here first.
    ASSERT_EQ(switched.millVersion(), fresh.millVersion());
    expectSameBed(switched, fresh);
  }
}

// The same with the rotary axis on the bed: the model's own plate under it.
TEST_F(MillSetupTest, AModelSwitchUnderTheRotaryAxisGivesTheBedOfAStartWithThatModel) {
  const char* const kModels[][2] = {{"Korvex_CNC", "Mk2"}, {"Mk2", "Korvex_CNC_Noxel"}};
  for (const auto& models : kModels) {
    SCOPED_TRACE(std::string(models[0]) + " to " + models[1]);
    OSettings().clear();
    storeModel(models[0]);
    OMillSetup switched;
    // Attached before the switch, so the model changes while the axis lies on the bed and its
    // plate has to be exchanged too.
    switched.aaxis()->setAttached(true);
    switched.setMillVersion(millVersionFromKey(QString::fromLatin1(models[1])));

    // The settings are not cleared here, unlike in the test above. The fresh setup has to find the
    // rotary axis that the first one stored, and just the model is replaced. The assertion two
    // lines below makes sure of that.
    storeModel(models[1]);
    OMillSetup fresh;
    ASSERT_TRUE(fresh.aaxis()->attached());
    expectSameBed(switched, fresh);
  }
}

namespace {

TEST_F(MillSetupTest, TheBedLiesAtTheFixturingOriginExceptBelowTheRotaryAxisCentreLine) {
  OMillSetup& s = start();
  EXPECT_EQ(s.bedHeight(), 0);
  s.lpv()->setAttached(true);
  // The vise changes the fixturing origin, yet the height stays 0: the bed lies at the origin of
  // whichever fixture is on it, with the rotary axis as the exception.
  EXPECT_EQ(s.bedHeight(), 0);
  s.lpv()->setAttached(false);
  s.aaxis()->setAttached(true);
  // The touch-off surface lies that far below the centre line.
  const double expected = positionOf(s.touchoffOrigin()).z - positionOf(s.aaxis()->axisOrigin()).z;
  // Makes sure that there is a real distance to measure. If both heights were equal, the next
  // check would pass with a bed height of 0.
  EXPECT_LT(expected, -40);
  EXPECT_NEAR(s.bedHeight(), expected, 1e-9);
  s.aaxis()->updateCenterOriginRelative(0, 0, 2);
  // The centre line goes up by 2, so the bed lies 2 further below it and the value gets smaller.
  EXPECT_NEAR(s.bedHeight(), expected - 2, 1e-9);
  s.aaxis()->setAttached(false);
  EXPECT_EQ(s.bedHeight(), 0);
}

}  // namespace

// The configuration manager against the simulated controller, over a real
// pseudo-terminal and the real driver.
#include "libraries/OMillConfigurationManager.h"

#include <QSignalSpy>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#include "libraries/OMillingParameterLibrary.h"
#include "libraries/UserDataWords.h"
#include "link/OTinyG.h"
#include "support/configured_controller.h"
#include "support/user_folders.h"

namespace {

const QUuid kEndMill("706639E2-1ED3-48BE-A210-64EA9B6CCC90");
const QUuid kProbe("4F159146-0028-4E45-A0F8-0C2C34ED2C49");
// Longer than the manager's delay before it sends a milled time.
constexpr int kTimeSendWaitMs = OMillConfigurationManager::kTimeSendDelayMs + 1500;

// The condition stays false, so events are handled until the time has run out. Used to show that
// something does not happen.
void pumpFor(int milliseconds) {
  pumpUntil([] { return false; }, milliseconds);
}

// Runs the manager against a simulated controller. A setter on the manager sends a command, and
// the getters follow what the controller reports back, so tests write, pump events until the value
// shows, and then compare.
class ConfigurationManagerTest : public ::testing::Test {
 protected:
  ConfigurationManagerTest() {
    // The tools have to be loaded before the uuid lookups, which would find nothing in an empty
    // library.
    EXPECT_TRUE(library.loadTools(QStringLiteral(":/settings/default-tools.json"), false));
    endMill = library.toolForUuid(kEndMill);
    probe = library.toolForUuid(kProbe);
    EXPECT_TRUE(endMill && probe);
  }

  // A fresh driver and manager, as after a start of the application, for a
  // simulator of the type; not connected yet.
  void prepare(OTinyGType type, const QString& stateFile = QString()) {
    bench = std::make_unique<ConfiguredController>(type, stateFile, &library);
    driver = bench->driver();
    manager = bench->configuration();
  }

  // Starts the simulator (preparing first unless done) and connects;
  // returns once the initialisation, which reads every stored setting, is
  // done.
  void connectTo(OTinyGType type, const QString& stateFile = QString()) {
    // An existing bench is kept, and then type and stateFile have no effect here; a test that
    // prepared earlier has chosen them already.
    if (!bench) prepare(type, stateFile);
    // A failed ASSERT leaves this helper, not the test that called it.
    ASSERT_TRUE(bench->start());
  }

  const QStringList& sent() const { return bench->sent(); }
  bool idle() { return bench->idle(); }

  OTinyGState* status() { return driver->tinygState(); }

  UserFolders folders;
  OMillingParameterLibrary parameters;
  // Takes the address of parameters, which is therefore declared first and outlives it.
  OMillToolLibrary library{&parameters};
  OMillTool* endMill = nullptr;
  OMillTool* probe = nullptr;
  // Declared after the library so that the bench, which was given a pointer to it, is destroyed
  // first.
  std::unique_ptr<ConfiguredController> bench;
  OTinyG* driver = nullptr;                      // the bench's
  OMillConfigurationManager* manager = nullptr;  // the driver's child
};

TEST_F(ConfigurationManagerTest, SpindleToolFollowsTheControllerNotTheWrite) {
  connectTo(TinyGSingle);
  QSignalSpy toolSpy(manager, &OMillConfigurationManager::toolChanged);
  QSignalSpy offsetSpy(manager, &OMillConfigurationManager::toolOffsetChanged);

  // No events are handled between these writes and the checks below, so no reply can have arrived
  // and the manager must still show the old state.
  manager->setToolOffset(OToolOffset(60.0));
  manager->setTool(endMill);
  EXPECT_EQ(manager->tool(), nullptr);
  EXPECT_FALSE(manager->toolOffset().valid());
  EXPECT_EQ(toolSpy.count(), 0);
  EXPECT_EQ(offsetSpy.count(), 0);

  // The offset arrives first; without its tool it still reads as unknown.
  // Looked at as the offset arrives: under load the tool's reply can be
  // read in the same batch, before a poll would see either.
  bool offsetSeen = false;
  // Both start with the opposite of what is expected, so a handler that did not run cannot pass
  // the checks.
  OMillTool* toolAtOffset = endMill;
  bool offsetValidAtOffset = true;
  QObject::connect(status(), &OTinyGState::g55Changed, manager, [&](const OTinyGCoord& g55) {
    // Reports without an offset are passed over, and the first one with it is the one recorded.
    if (offsetSeen || g55.c() == 0) return;
    offsetSeen = true;
    toolAtOffset = manager->tool();
    offsetValidAtOffset = manager->toolOffset().valid();
  });
  ASSERT_TRUE(pumpUntil([&] { return offsetSeen; }));
  EXPECT_EQ(toolAtOffset, nullptr);
  EXPECT_FALSE(offsetValidAtOffset);

  ASSERT_TRUE(pumpUntil([&] { return manager->tool() == endMill; }));
  EXPECT_NEAR(manager->toolOffset().value(), 60.0, 1e-9);
  // The controller stores the offset minus the 127 mm reference length: 60 - 127 = -67. The uuid
  // is split into four 32-bit words, of which the first and the last are checked.
  EXPECT_NEAR(status()->g55().c(), 60.0 - 127.0, 1e-9);
  EXPECT_EQ(status()->uda().value("0"), "0x706639e2");
  EXPECT_EQ(status()->uda().value("3"), "0x9b6ccc90");
  // One change, made when the uuid words arrive; the offset on its own announced no tool.
  ASSERT_EQ(toolSpy.count(), 1);
  EXPECT_EQ(toolSpy.last().at(0).value<OMillTool*>(), endMill);
  EXPECT_NEAR(offsetSpy.last().at(0).value<OToolOffset>().value(), 60.0, 1e-9);

  // Writing what is stored sends nothing.
  const int before = sent().size();
  manager->setTool(endMill);
  manager->setToolOffset(OToolOffset(60.0));
  pumpFor(100);
  EXPECT_EQ(sent().size(), before);
}

TEST_F(ConfigurationManagerTest, StoredOffsetAboveZeroIsIgnoredAndZeroHidesTheTool) {
  connectTo(TinyGSingle);
  manager->setToolOffset(OToolOffset(60.0));
  manager->setTool(endMill);
  ASSERT_TRUE(pumpUntil([&] { return manager->tool() == endMill; }));
  QSignalSpy toolSpy(manager, &OMillConfigurationManager::toolChanged);

  // A positive c is no valid stored offset, so the manager keeps showing 60 although the
  // controller holds 3.
  driver->enqueueText(QStringLiteral(R"({"g55":{"c":3.0}})"), OTinyG::kCommandPriority);
  ASSERT_TRUE(pumpUntil([&] { return status()->g55().c() == 3.0; }));
  EXPECT_EQ(manager->tool(), endMill);
  EXPECT_NEAR(manager->toolOffset().value(), 60.0, 1e-9);

  // Zero means that the length is unknown, and a tool without a length is not shown.
  driver->enqueueText(QStringLiteral(R"({"g55":{"c":0}})"), OTinyG::kCommandPriority);
  ASSERT_TRUE(pumpUntil([&] { return status()->g55().c() == 0; }));
  EXPECT_EQ(manager->tool(), nullptr);
  EXPECT_FALSE(manager->toolOffset().valid());
  ASSERT_EQ(toolSpy.count(), 1);
  EXPECT_EQ(toolSpy.last().at(0).value<OMillTool*>(), nullptr);

  // The tool was kept; a known length shows it again.
  driver->enqueueText(QStringLiteral(R"({"g55":{"c":-100}})"), OTinyG::kCommandPriority);
  ASSERT_TRUE(pumpUntil([&] { return manager->tool() == endMill; }));
  // 127 - 100 = 27, read against the same reference length.
  EXPECT_NEAR(manager->toolOffset().value(), 27.0, 1e-9);
}

TEST_F(ConfigurationManagerTest, UnknownCachedToolUuidReadsAsNoTool) {
  connectTo(TinyGSingle);
  manager->setToolOffset(OToolOffset(60.0));
  manager->setTool(endMill);
  ASSERT_TRUE(pumpUntil([&] { return manager->tool() == endMill; }));
  QSignalSpy toolSpy(manager, &OMillConfigurationManager::toolChanged);
  QSignalSpy offsetSpy(manager, &OMillConfigurationManager::toolOffsetChanged);

  // These four words form a uuid that no tool in the library has. The stored offset is not
  // touched, yet it is hidden together with the tool.
  driver->enqueueText(
      QStringLiteral(
          R"({"uda":{"0":"0x12345678","1":"0x9abcdef0","2":"0x0fedcba9","3":"0x87654321"}})"),
      OTinyG::kCommandPriority);
  ASSERT_TRUE(pumpUntil([&] { return status()->uda().value("0") == "0x12345678"; }));
  EXPECT_EQ(manager->tool(), nullptr);
  EXPECT_FALSE(manager->toolOffset().valid());
  ASSERT_EQ(toolSpy.count(), 1);
  EXPECT_EQ(toolSpy.last().at(0).value<OMillTool*>(), nullptr);
  ASSERT_EQ(offsetSpy.count(), 1);
  EXPECT_FALSE(offsetSpy.last().at(0).value<OToolOffset>().valid());
}

struct ReferenceCase {
  OTinyGType type;
  double referenceLength;
};

// GoogleTest finds this hook by name and uses it to print the parameter in place of its bytes.
void PrintTo(const ReferenceCase& c, std::ostream* out) {
  *out << "type " << c.type << ", " << c.referenceLength << " mm";
}

class ReferenceLengthTest : public ConfigurationManagerTest,
                            public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(ReferenceLengthTest, OffsetIsStoredRelativeToTheControllersReferenceLength) {
  const ReferenceCase c = GetParam();
  EXPECT_EQ(OMillConfigurationManager::referenceLength(c.type), c.referenceLength);
  connectTo(c.type);
  // For example, TinyGBridge stores 60 - 72.206 = -12.206 and TinyGMk3 stores 60 - 235 = -175;
  // adding the reference length again gives 60.
  manager->setToolOffset(OToolOffset(60.0));
  manager->setTool(endMill);
  ASSERT_TRUE(pumpUntil([&] { return manager->tool() == endMill; }));
  // The controller keeps three decimals.
  EXPECT_NEAR(status()->g55().c(), 60.0 - c.referenceLength, 0.0005);
  EXPECT_NEAR(manager->toolOffset().value(), 60.0, 0.0005);
}

INSTANTIATE_TEST_SUITE_P(
    SimulatedTypes, ReferenceLengthTest,
    ::testing::Values(ReferenceCase{TinyGBridge, 72.206}, ReferenceCase{TinyGDualOld, 74.87},
                      ReferenceCase{TinyGDual, 127.0}, ReferenceCase{TinyGSingle, 127.0},
                      ReferenceCase{TinyGMk3, 235.0}, ReferenceCase{TinyGVurdo, 127.0}),
    [](const auto& info) { return "Type" + std::to_string(info.param.type); });

TEST(ReferenceLengthTableTest, BootLoaderAndUnknownTypesUseTheDualChannelLength) {
  for (int type : {0, 3, 8, -1})
    EXPECT_EQ(OMillConfigurationManager::referenceLength(OTinyGType(type)), 74.87);
}

TEST_F(ConfigurationManagerTest, BracketFollowsOnceBothOffsetsAreReportedAgain) {
  connectTo(TinyGSingle);
  QSignalSpy bracketSpy(manager, &OMillConfigurationManager::bracketChanged);

  // 0.6 and 0.8 form a unit vector. The far point is (10 + 60, 20 + 80) = (70, 100), and the
  // offset corner is (10 - 15.24, 20 + 11.43) = (-5.24, 31.43). All of these fit into three
  // decimals.
  const OBracketGeometry saved(QPointF(10, 20), 0.6, 0.8, 100);
  manager->saveBracketGeometry(saved);
  EXPECT_EQ(bracketSpy.count(), 0);
  ASSERT_TRUE(bracketSpy.wait(5000));
  // The eight coordinates travel in g57 and g58, four each, and the bracket is announced once, not
  // once per report.
  ASSERT_EQ(bracketSpy.count(), 1);
  const auto read = bracketSpy.last().at(0).value<OBracketGeometry>();
  EXPECT_NEAR(read.origin().x(), 10, 1e-9);
  EXPECT_NEAR(read.origin().y(), 20, 1e-9);
  EXPECT_NEAR(read.cosine(), 0.6, 1e-5);
  EXPECT_NEAR(read.sine(), 0.8, 1e-5);
  EXPECT_NEAR(read.length(), 100, 1e-3);
  EXPECT_NEAR(status()->g57().z(), 10 - 0.8 * 19.05, 0.0005);  // top left x

  // An unset bracket is stored as eight zeros, which read back as not set.
  manager->saveBracketGeometry(OBracketGeometry());
  ASSERT_TRUE(pumpUntil([&] { return bracketSpy.count() == 2; }));
  EXPECT_FALSE(bracketSpy.last().at(0).value<OBracketGeometry>().isSet());
  EXPECT_TRUE(sent().contains(R"({"g57":{"x":0,"y":0,"z":0,"a":0}})"));
  EXPECT_TRUE(sent().contains(R"({"g58":{"x":0,"y":0,"z":0,"a":0}})"));
}

TEST_F(ConfigurationManagerTest, MilledTimeIsSentASecondLaterInHexAndFollowsTheReport) {
  connectTo(TinyGSingle);
  ASSERT_EQ(manager->lastMaintenanceTime(), 0);
  QSignalSpy timeSpy(manager, &OMillConfigurationManager::milledTimeChanged);
  QSignalSpy maintenanceSpy(manager, &OMillConfigurationManager::lastMaintenanceTimeChanged);

  // The second value comes within the delay of the first, so both delayed sends are still pending
  // when it is set.
  manager->setMilledTime(3000);
  manager->setMilledTime(4000);
  pumpFor(OMillConfigurationManager::kTimeSendDelayMs / 2);
  EXPECT_EQ(manager->milledTime(), 0);
  EXPECT_EQ(timeSpy.count(), 0);

  ASSERT_TRUE(pumpUntil([&] { return manager->milledTime() == 4000; }, kTimeSendWaitMs));
  // Waits for the second send as well, since the first alone already changes the reported time.
  ASSERT_TRUE(pumpUntil([&] { return idle(); }));
  // Both sends carry the value given last.
  EXPECT_EQ(sent().count(R"({"udb":{"0":"0xfa0","1":"0x0","2":"0x0","3":"0x0"}})"), 2);
  EXPECT_EQ(timeSpy.last().at(0).toDouble(), 4000);

  // Copies the current milled time into word 1: 4000 is 0xfa0.
  manager->setMaintenanceDone();
  EXPECT_EQ(manager->lastMaintenanceTime(), 0);
  ASSERT_TRUE(pumpUntil([&] { return manager->lastMaintenanceTime() == 4000; }));
  EXPECT_EQ(status()->udb().value("1"), "0xfa0");
  EXPECT_EQ(maintenanceSpy.last().at(0).toDouble(), 4000);
}

TEST_F(ConfigurationManagerTest, TimesAreNotWrittenBeforeTheControllerReportedThem) {
  const QString state = folders.path("controller-state.json");
  // Word 0 is the milled time, 0xfa0 = 4000, and word 1 the time of the last maintenance.
  writeFile(state, R"({"udb":{"0":"0xfa0","1":"0xffffffff","2":"0x0","3":"0x0"}})");
  prepare(TinyGSingle, state);

  // Not connected yet: a job queued now is thrown away when the connection
  // opens, or else it would go out before the times are read.
  int flushed = 0;
  QObject::connect(driver, &OTinyG::jobFlushed, [&flushed] { ++flushed; });
  // Both calls are dropped, not postponed: after connecting, the time is the stored 4000 and not
  // 5000.
  manager->setMilledTime(5000);
  manager->setMaintenanceDone();
  // Longer than the delay, so a send started by these calls would have been queued by now.
  pumpFor(OMillConfigurationManager::kTimeSendDelayMs + 200);
  connectTo(TinyGSingle, state);
  EXPECT_EQ(flushed, 0);
  EXPECT_EQ(manager->milledTime(), 4000);
  // All ones is how an unread time used to be written: never maintained.
  EXPECT_EQ(manager->lastMaintenanceTime(), 0);

  // Once the times have been read the same call goes through, 5000 being 0x1388. Word 1 goes out
  // with it and replaces the all ones with 0.
  manager->setMilledTime(5000);
  ASSERT_TRUE(pumpUntil([&] { return manager->milledTime() == 5000; }, kTimeSendWaitMs));
  EXPECT_EQ(status()->udb().value("0"), "0x1388");
  EXPECT_EQ(status()->udb().value("1"), "0x0");
}

TEST_F(ConfigurationManagerTest, ToolChangerSlotFollowsTheControllerAndFeedsTheSpindle) {
  connectTo(TinyGSingle);
  manager->setATCTool(3, endMill);
  manager->setATCToolOffset(3, OToolOffset(60.0));
  manager->setATCTool(5, probe);  // no offset: the slot shows no tool
  EXPECT_EQ(manager->atcTool(3), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return manager->atcTool(3) == endMill; }));
  EXPECT_NEAR(manager->atcToolOffset(3).value(), 60.0, 1e-9);
  // A slot keeps its uuid as one 128-bit number, unlike the spindle tool with its four words.
  EXPECT_EQ(status()->tuid().value("3"), "0x706639e21ed348bea21064ea9b6ccc90");
  // Slot 5 can be judged only after its write was answered; before that, an empty slot would prove
  // nothing.
  ASSERT_TRUE(pumpUntil([&] { return idle(); }));
  EXPECT_EQ(manager->atcTool(5), nullptr);
  EXPECT_FALSE(manager->atcToolOffset(5).valid());

  const int from = sent().size();
  EXPECT_TRUE(manager->setToolFromATC(endMill, true));
  ASSERT_TRUE(pumpUntil([&] { return manager->tool() == endMill; }));
  const QStringList lines = sent().mid(from);
  // indexOf gives -1 for a missing line, so the chain of comparisons below also proves that all
  // three were sent. With the offset ahead of the uuid, the new tool is not shown with the length
  // of a previous one.
  const int change = lines.indexOf("M6T3");
  const int offset = lines.indexOf(R"({"g55":{"c":-67}})");
  const int tool = lines.indexOf(
      R"({"uda":{"0":"0x706639e2","1":"0x1ed348be","2":"0xa21064ea","3":"0x9b6ccc90"}})");
  EXPECT_TRUE(change >= 0 && change < offset && offset < tool) << lines.join(" | ").toStdString();
  EXPECT_NEAR(manager->toolOffset().value(), 60.0, 1e-9);
}

TEST_F(ConfigurationManagerTest, ToolMissingFromTheToolChangerClearsTheSpindle) {
  connectTo(TinyGSingle);
  manager->setToolOffset(OToolOffset(60.0));
  manager->setTool(endMill);
  manager->setATCTool(5, probe);
  ASSERT_TRUE(pumpUntil([&] { return manager->tool() == endMill && idle(); }));

  struct Case {
    const char* what;
    OMillTool* tool;
  };
  // The probe sits in slot 5 without an offset; the end mill in no slot.
  for (const Case& c : {Case{"without offset", probe}, Case{"not in a slot", endMill}}) {
    SCOPED_TRACE(c.what);
    // Each round fills the spindle again, as the round before has cleared it.
    manager->setToolOffset(OToolOffset(60.0));
    manager->setTool(endMill);
    ASSERT_TRUE(pumpUntil([&] { return manager->tool() == endMill && idle(); }));
    const int from = sent().size();
    EXPECT_FALSE(manager->setToolFromATC(c.tool, true));
    ASSERT_TRUE(pumpUntil([&] { return manager->tool() == nullptr && idle(); }));
    // No slot is selected, yet the call still writes: the offset goes to 0 and the uuid to null.
    EXPECT_EQ(sent().mid(from).filter("M6").size(), 0);
    EXPECT_EQ(status()->g55().c(), 0);
    EXPECT_TRUE(toolUuidFromUda(status()->uda()).isNull());
  }
  EXPECT_FALSE(manager->setToolFromATC(nullptr, true));
}

TEST_F(ConfigurationManagerTest, SettingsSurviveARestartOfTheController) {
  const QString state = folders.path("controller-state.json");
  connectTo(TinyGSingle, state);
  QSignalSpy bracketSpy(manager, &OMillConfigurationManager::bracketChanged);
  manager->setToolOffset(OToolOffset(42.5));
  manager->setTool(endMill);
  manager->saveBracketGeometry(OBracketGeometry(QPointF(10, 20), 0.6, 0.8, 100));
  manager->setATCTool(2, probe);
  manager->setATCToolOffset(2, OToolOffset(30.0));
  manager->setMilledTime(4000);
  // Restarting earlier could lose what the controller had not yet taken over, so all values must
  // have been reported back first.
  ASSERT_TRUE(pumpUntil(
      [&] {
        return manager->tool() == endMill && manager->atcTool(2) == probe &&
               manager->milledTime() == 4000 && bracketSpy.count() == 1;
      },
      kTimeSendWaitMs));

  // A pointer, because the manager to be watched does not exist until the restart.
  std::unique_ptr<QSignalSpy> restoredBracketSpy;
  // The restart brings a new driver and manager, so the callback takes these over and attaches the
  // spy in time for the bracket that is read while connecting.
  ASSERT_TRUE(bench->restart([&] {
    driver = bench->driver();
    manager = bench->configuration();
    restoredBracketSpy =
        std::make_unique<QSignalSpy>(manager, &OMillConfigurationManager::bracketChanged);
  }));
  EXPECT_EQ(manager->tool(), endMill);
  EXPECT_NEAR(manager->toolOffset().value(), 42.5, 1e-9);
  EXPECT_EQ(manager->atcTool(2), probe);
  EXPECT_NEAR(manager->atcToolOffset(2).value(), 30.0, 1e-9);
  EXPECT_EQ(manager->milledTime(), 4000);
  EXPECT_EQ(manager->lastMaintenanceTime(), 0);
  ASSERT_GE(restoredBracketSpy->count(), 1);
  const auto bracket = restoredBracketSpy->last().at(0).value<OBracketGeometry>();
  EXPECT_NEAR(bracket.origin().x(), 10, 1e-9);
  EXPECT_NEAR(bracket.length(), 100, 1e-3);
}

}  // namespace

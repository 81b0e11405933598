// What the controller driver does with what the controller sends: error
// footers, safety keys, the emergency stop, the fault log, the system group
// and exception reports.
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

#include "SimulatedController.h"
#include "link/OTemplatedRunnable.h"
#include "link_test_support.h"
#include "RecordingSimulator.h"
#include "tinyg_driver_support.h"

namespace {

QJsonObject jsonObject(const char* text) { return QJsonDocument::fromJson(text).object(); }

// The driver on a pseudo-terminal whose other end the test writes, playing
// a controller that sends exactly the lines of the test.
class ScriptedControllerTest : public DriverTest {
protected:
  void SetUp() override {
    OMachineInfo info;
    info.type = TinyGSingle;
    info.primaryPortName = m_pty.path();
    driver->openUSB(info);
    ASSERT_TRUE(driver->isOpen());
  }

  void send(const char* line) { m_pty.sendChunk(QByteArray(line) + "\n"); }

  TestPty m_pty;
};

TEST_F(DriverTest, ErrorFooterReachesTheUserWhileAMessageAnsweredWithStatus3DoesNot) {
  SimulatedController simulator(simulatorOptions(TinyGSingle, true));
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  driver->enqueueText(R"({"nosuchkey":null})", OTinyG::kConsolePriority);
  driver->enqueueText("(MSG,hello)", OTinyG::kConsolePriority);
  ASSERT_TRUE(pumpUntil([this] { return !logged(OCommandLog::Received).filter("hello").isEmpty(); }));
  EXPECT_EQ(texts(logged(OCommandLog::TinyGError)), texts({"<TinyG error code: 100>"}));
  EXPECT_EQ(texts(events.filter(QRegularExpression("^error"))),
            texts({"error The controller refused a command: the controller does not know a name in it (error 100)."}));
}

TEST_F(ScriptedControllerTest, FooterStatusIsAnErrorUnlessItIs3ForAMessage) {
  struct Case {
    const char* line;
    const char* error;  // null: none
  };
  const Case kCases[] = {
      {R"({"r":{"msg":"hello"},"f":[1,3,12]})", nullptr},
      {R"({"r":{},"f":[1,3,12]})", "<TinyG error code: 3>"},
      {R"({"r":{"msg":"bad"},"f":[1,100,12]})", "<TinyG error code: 100>"},
      {R"({"r":{"x":{"am":1}},"f":[1,0,12]})", nullptr},
      {R"({"r":{},"f":[1,130]})", nullptr},  // a short footer carries no status
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const size_t mark = log.size();
    send(c.line);
    const QStringList errors = logged(OCommandLog::TinyGError, mark);
    EXPECT_EQ(texts(errors), texts(c.error ? QStringList{c.error} : QStringList()));
    // The error line comes before the response it belongs to (lines of the
    // initialisation may follow both).
    QStringList since;
    for (size_t i = mark; i < log.size(); ++i) since << log[i].line;
    const int response = since.indexOf(QString(c.line));
    ASSERT_GE(response, 0);
    if (c.error) {
      EXPECT_LT(since.indexOf(QString(c.error)), response);
    }
  }
}

TEST_F(ScriptedControllerTest, SafetyBitsSetTheMachineFlags) {
  struct Case {
    const char* report;
    bool interlock, escRebooting, vfdlock, vfdlock2;
  };
  const Case kCases[] = {
      {R"({"sr":{"safe":18}})", false, true, true, false},
      {R"({"sr":{"safe":33}})", true, false, false, true},
      {R"({"sr":{"ilck":1}})", true, false, false, true},
      {R"({"sr":{"ilck":1,"safe":0}})", false, false, false, false},  // "safe" has the last word
      {R"({"sr":{"ilck":"1"}})", false, false, false, false},         // only a number counts
      {R"({"r":{"sr":{"safe":3}},"f":[1,0,9]})", true, true, false, false},
  };
  const OMachineState* flags = driver->machineState();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.report);
    send(c.report);
    EXPECT_EQ(flags->interlock(), c.interlock);
    EXPECT_EQ(flags->escRebooting(), c.escRebooting);
    EXPECT_EQ(flags->vfdlock(), c.vfdlock);
    EXPECT_EQ(flags->vfdlock2(), c.vfdlock2);
  }
}

TEST_F(ScriptedControllerTest, FaultLogIsPrintedEntryByEntry) {
  send(R"({"sr":{"kfl":{"0":"0x01020038d653000000d8"}}})");
  send(R"({"sr":{"kfl":{"1":"0x00010002000000000695","2":"0x0402002fb7dc00000703"}}})");
  send(R"({"sr":{"kfl":{"0":"0x0g"}}})");
  EXPECT_EQ(texts(logged(OCommandLog::Info).filter(QRegularExpression("Kernel|Task"))),
            texts({"Kernel Fault Log:", "0 - Task ID 1, Fault 2, Data 3724883, Timestamp 216",
                   // No entry "0": it prints as zeros, and entry "2" is never reached.
                   "Kernel Fault Log:", "0 - Task ID 0, Fault 0, Data 0, Timestamp 0",
                   "1 - Task ID 0, Fault 1, Data 131072, Timestamp 1685",
                   // Not hexadecimal: zeros.
                   "Kernel Fault Log:", "0 - Task ID 0, Fault 0, Data 0, Timestamp 0"}));

  const size_t mark = log.size();
  send(R"({"r":{"kfltest":1},"f":[1,0,15]})");
  EXPECT_EQ(texts(logged(OCommandLog::Info, mark)),
            texts({"Kernel Fault Log:", "0 - Task ID 1, Fault 2, Data 3724883, Timestamp 216",
                   "1 - Task ID 0, Fault 1, Data 131072, Timestamp 1685",
                   "2 - Task ID 5, Fault 3, Data 131072, Timestamp 1685",
                   "3 - Task ID 0, Fault 1, Data 196608, Timestamp 1687",
                   "4 - Task ID 0, Fault 2, Data 532611, Timestamp 1688",
                   "5 - Task ID 4, Fault 2, Data 3127260, Timestamp 1795",
                   "6 - Task ID 4, Fault 2, Data 4323966, Timestamp 3173"}));
}

TEST_F(ScriptedControllerTest, SystemGroupSignalsFirmwareChangesOnlyAndSetsTheWatchdog) {
  QStringList changes;
  QObject::connect(driver.get(), &OTinyG::firmwareVersionChanged,
                   [&changes](double version) { changes << QString::number(version); });
  QObject::connect(driver.get(), &OTinyG::firmwareVersionDetailedChanged,
                   [&changes](const QString& text) { changes << text; });
  send(R"({"r":{"sys":{"fb":101.03,"fbs":"101.03-edge","wdog":30}},"f":[1,0,14]})");
  send(R"({"r":{"sys":{"fb":101.03,"fbs":"101.03-edge"}},"f":[1,0,14]})");
  EXPECT_EQ(texts(changes), texts({"101.03", "101.03-edge"}));
  EXPECT_EQ(driver->firmwareVersion(), 101.03);
  EXPECT_EQ(driver->tinygState()->wdog(), 30);
}

TEST_F(ScriptedControllerTest, ExceptionReportBecomesTheErrorMessageUnlessItIsAKillNote) {
  send(R"({"er":{"fb":101.03,"st":204,"msg":"Limit switch hit"}})");
  EXPECT_EQ(driver->tinygState()->errorMessage(), QStringLiteral("Limit switch hit"));
  send(R"({"er":{"fb":101.03,"st":4,"msg":"Kill job"}})");
  EXPECT_EQ(driver->tinygState()->errorMessage(), QStringLiteral("Limit switch hit"));
}

TEST_F(ScriptedControllerTest, UnreadableLinesAreLoggedAsParseErrors) {
  send(R"({"r":{"sr":)");
  send("SYSTEM READY");
  EXPECT_EQ(texts(logged(OCommandLog::ParseError)), texts({R"({"r":{"sr":)"}));
  EXPECT_TRUE(logged(OCommandLog::Received).contains("SYSTEM READY"));
}

// Reports of the emergency stop are injected: the simulator has no stop
// button. Everything the driver queues goes to the simulator.
TEST_F(DriverTest, EmergencyStopFlushesOnceAcknowledgesAndEndsTheProgramOnRelease) {
  RecordingSimulator simulator(TinyGSingle);
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  // Jobs held by a tool change: queued, nothing of them sent yet.
  ScriptedDelegate delegate;
  delegate.toolChange = true;
  driver->setDelegate(&delegate);
  OMachineRunnable::UPtr cut = makeJob("Cut", "G0 X1", OMachineRunnable::CompletionMark);
  cut->toolId = QUuid::createUuid();
  driver->enqueue(std::move(cut), 1);
  driver->enqueue(makeJob("Behind", "G0 Y1", OMachineRunnable::CompletionMark), 1);
  ASSERT_TRUE(driver->isRequestPending());
  const auto received = [&simulator](const char* line) { return simulator.received().count(line); };

  events.clear();
  driver->handleReceivedJson(jsonObject(R"({"sr":{"estp":1}})"), 0);
  EXPECT_TRUE(driver->machineState()->estop());
  EXPECT_EQ(texts(events), texts({"flushed Cut", "flushed Behind"}));
  EXPECT_FALSE(driver->isRequestPending());
  EXPECT_FALSE(power.held);
  driver->handleReceivedJson(jsonObject(R"({"sr":{"estp":1}})"), 0);
  EXPECT_EQ(events.size(), 2);

  driver->handleReceivedJson(jsonObject(R"({"sr":{"estp":3}})"), 0);  // wants an acknowledgement
  ASSERT_TRUE(pumpUntil([&] { return received(R"({"estpc":""})") == 1; }));
  // Only the one after the connection's kill went before the acknowledgement.
  // (The answer to the status request behind it reports the simulator's own
  // "estp":0, a release, which may already have sent another.)
  const QStringList sentLines = sent();
  EXPECT_EQ(sentLines.mid(0, sentLines.indexOf(R"({"estpc":""})")).count("M30"), 1);

  driver->handleReceivedJson(jsonObject(R"({"sr":{"estp":0}})"), 0);  // released
  EXPECT_FALSE(driver->machineState()->estop());
  ASSERT_TRUE(pumpUntil([&] { return received("M30") == 2; }));
  driver->handleReceivedJson(jsonObject(R"({"sr":{"estp":256}})"), 0);  // low 8 bits: no stop
  EXPECT_FALSE(driver->machineState()->estop());
  EXPECT_EQ(events.filter("flushed").size(), 2);
  driver->setDelegate(nullptr);
}

TEST_F(DriverTest, EmergencyStopDuringTheInitialisationQueuesItAgain) {
  RecordingSimulator simulator(TinyGSingle);
  ASSERT_TRUE(simulator.start());
  OMachineInfo info;
  info.type = TinyGSingle;
  info.primaryPortName = simulator.primaryPort();
  driver->openUSB(info);
  ASSERT_TRUE(driver->machineState()->initializing());
  driver->handleReceivedJson(jsonObject(R"({"sr":{"estp":1}})"), 0);
  const QString init =
      OTemplatedRunnable::fromResource("MachineInit_edge", {}, 0)->lines().front().text.trimmed();
  EXPECT_EQ(texts(events.filter("flushed")), texts({"flushed " + init}));
  EXPECT_TRUE(driver->machineState()->initializing());
  ASSERT_TRUE(pumpUntil([this] { return !driver->machineState()->initializing(); }));
  EXPECT_EQ(simulator.received().count(R"({"in":null})"), 1);
}

TEST_F(DriverTest, OpeningASinglePortBridgeControllerNamesItsDevice) {
  TestPty pty;
  OMachineInfo info;
  info.type = TinyGBridge;
  info.primaryPortName = pty.path();
  driver->openUSB(info);
  EXPECT_TRUE(logged(OCommandLog::Info).contains("Opening connection to AVR device"));
  EXPECT_EQ(driver->type(), TinyGBridge);
  EXPECT_TRUE(driver->machineState()->initializing());
}

// A G-code line the controller refuses is named with its text and the
// status, on each kind of controller (planner counting on one port or two,
// line credits); the lines around it are not, and the refusal is not told
// as a command's as well.
class LineRefusalTest : public DriverTest, public ::testing::WithParamInterface<OTinyGType> {};

TEST_P(LineRefusalTest, TheRefusedLineIsNamedWithItsStatus) {
  RecordingSimulator simulator(GetParam());
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(GetParam(), simulator.primaryPort(), simulator.secondaryPort()));
  QStringList refused;
  QObject::connect(driver.get(), &OTinyG::lineRefused, [&refused](const QString& line, int status) {
    refused << QStringLiteral("%1 %2").arg(line).arg(status);
  });
  ASSERT_TRUE(simulator.command("refuse G1X7F600 with 153"));
  QStringList text;
  for (int i = 1; i <= 40; ++i) text << QStringLiteral("G1 X%1 F600").arg(i);
  driver->enqueue(makeJob("Cut", text.join('\n'), OMachineRunnable::Sandbox | OMachineRunnable::CompletionMark), 1);
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished Cut"); }));
  EXPECT_EQ(texts(refused), texts({"G1X7F600 153"}));
  EXPECT_EQ(texts(events.filter(QRegularExpression("^error"))), texts({}));
  EXPECT_EQ(texts(logged(OCommandLog::TinyGError)), texts({"<TinyG error code: 153>"}));
}

// Held after a refusal, no G-code line goes out from that moment, although
// the job has more and replies give room, while a command does; resume lets
// the lines go.
TEST_P(LineRefusalTest, HeldLinesWaitForResume) {
  SimulatedController::Options options = simulatorOptions(GetParam(), false, 20);
  RecordingSimulator simulator(options);
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(GetParam(), simulator.primaryPort(), simulator.secondaryPort()));
  QStringList text;
  for (int i = 1; i <= 200; ++i) text << QStringLiteral("G1 X%1 F600").arg(i % 2 ? 10 : 0);
  driver->enqueue(makeJob("Cut", text.join('\n'), OMachineRunnable::CompletionMark), 1);
  const auto moves = [&simulator] { return simulator.received().filter(QRegularExpression("^G1X")).size(); };
  ASSERT_TRUE(pumpUntil([&] { return moves() > 0; }));
  const qsizetype hold = sent().size();
  driver->holdLines();
  EXPECT_TRUE(driver->isHoldingLines());
  OTinyGState* status = driver->tinygState();
  // The replies that came until the controller reports the hold gave the
  // writer room for more; a command still goes out.
  ASSERT_TRUE(pumpUntil([status] { return status->state() == 6; }));
  const QString question = QStringLiteral(R"({"sr":""})");
  const int questions = simulator.received().count(question);
  driver->requestStatusReport();
  ASSERT_TRUE(pumpUntil([&] { return simulator.received().count(question) > questions; }));
  EXPECT_EQ(sent().mid(int(hold)).filter(QRegularExpression("^G1X")), QStringList());
  const int held = moves();
  EXPECT_LT(held, 200);
  driver->resume();
  EXPECT_FALSE(driver->isHoldingLines());
  ASSERT_TRUE(pumpUntil([&] { return moves() > held; }));
  driver->cancel();
}

INSTANTIATE_TEST_SUITE_P(ControllerTypes, LineRefusalTest, ::testing::Values(TinyGBridge, TinyGDualOld, TinyGSingle),
                         [](const ::testing::TestParamInfo<OTinyGType>& info) {
                           return "Type" + std::to_string(info.param);
                         });

}  // namespace

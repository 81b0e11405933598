// The link against a controller that behaves like the public firmware, and
// against the faults of a real link: restarts, spoilt, lost and stray
// replies, merged marks, silent, unplugged and vanished controllers.
#include <QElapsedTimer>
#include <QRegularExpression>
#include <csignal>

#include "link/OTinyGState.h"
#include "link_test_support.h"
#include "support/log_capture.h"
#include "RecordingSimulator.h"
#include "tinyg_driver_support.h"

namespace {

// Deadlines of the waits for whole jobs only catch a hang: a loaded machine
// streams far slower than an idle one.
constexpr int kFirmwareFaultHangMs = 60000;

OMachineRunnable::UPtr moves(const QString& label, int count) {
  QStringList text;
  for (int i = 1; i <= count; ++i) text << QStringLiteral("G1 X%1 Y%2 F3000").arg(i % 50).arg(i % 7);
  return makeJob(label, text.join('\n'), OMachineRunnable::Sandbox | OMachineRunnable::CompletionMark);
}

SimulatedController::Options publicFirmware(OTinyGType type, bool instant = true) {
  SimulatedController::Options options = simulatorOptions(type, instant);
  options.publicFirmware = true;
  return options;
}

SimulatedController::Options scenario(OTinyGType type, const char* name, int after) {
  SimulatedController::Options options = simulatorOptions(type, true);
  options.scenario = QString::fromLatin1(name);
  options.scenarioAfter = after;
  return options;
}

class RestartTest : public DriverTest, public ::testing::WithParamInterface<OTinyGType> {};

TEST_P(RestartTest, RestartInTheMiddleOfAJobFailsItStopsTheStreamAndInitialisesAgain) {
  constexpr int kJobLines = 400;
  RecordingSimulator simulator(scenario(GetParam(), "reset", 150));
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(GetParam(), simulator.primaryPort(), simulator.secondaryPort()));
  driver->enqueue(moves("Cut", kJobLines), 1);
  ASSERT_TRUE(pumpUntil([this] { return !events.filter("failed Cut").isEmpty(); }, kFirmwareFaultHangMs));

  EXPECT_TRUE(hasEvent("flushed Cut"));
  EXPECT_FALSE(hasEvent("finished Cut"));
  EXPECT_EQ(events.filter(QRegularExpression("^error The controller restarted")).size(), 1);
  EXPECT_TRUE(driver->machineState()->connected());
  // Streaming stopped at the restart and the controller is initialised again.
  ASSERT_TRUE(pumpUntil([this] { return !driver->machineState()->initializing(); }));
  const int jobLinesReceived = simulator.received().filter(QRegularExpression("^G1X")).size();
  EXPECT_LT(jobLinesReceived, kJobLines);
  driver->enqueue(makeJob("After", "G0 X1", OMachineRunnable::CompletionMark), 1);
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished After"); }, kFirmwareFaultHangMs));
  EXPECT_EQ(simulator.received().filter(QRegularExpression("^G1X")).size(), jobLinesReceived);
  EXPECT_FALSE(power.held);
}

INSTANTIATE_TEST_SUITE_P(ByteCountingAndLineCredits, RestartTest, ::testing::Values(TinyGBridge, TinyGSingle));

TEST_F(DriverTest, BannerThatGreetsANewConnectionFailsNothing) {
  SimulatedController simulator(publicFirmware(TinyGSingle));
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  driver->enqueue(moves("Cut", 20), 1);
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished Cut"); }, kFirmwareFaultHangMs));
  EXPECT_TRUE(logged(OCommandLog::Info).contains("controller restarted"));
  EXPECT_EQ(texts(events.filter(QRegularExpression("^(failed|error)"))), texts({}));
}

// A controller busy when the port opened greets the new client only after
// the first lines were written; it answers them after its greeting, so the
// greeting still fails nothing.
TEST_F(DriverTest, GreetingThatComesAfterTheFirstLinesFailsNothing) {
  SimulatedController simulator(publicFirmware(TinyGSingle));
  ASSERT_TRUE(simulator.start());
  ASSERT_EQ(::kill(static_cast<pid_t>(simulator.processId()), SIGSTOP), 0);
  OMachineInfo info;
  info.type = TinyGSingle;
  info.primaryPortName = simulator.primaryPort();
  driver->openUSB(info);
  // The kill, the after-kill lines and the first line of the initialisation.
  const bool written = pumpUntil([this] { return logged(OCommandLog::Sent).size() >= 4; }, kFirmwareFaultHangMs);
  ASSERT_EQ(::kill(static_cast<pid_t>(simulator.processId()), SIGCONT), 0);
  ASSERT_TRUE(written);
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished G28.3A0"); }, kFirmwareFaultHangMs));
  EXPECT_TRUE(logged(OCommandLog::Info).contains("controller restarted"));
  EXPECT_EQ(texts(events.filter(QRegularExpression("^(failed|error)"))), texts({}));
}

TEST_F(DriverTest, RepliesSpoiltByNanStillReturnTheirCredits) {
  SimulatedController::Options options = simulatorOptions(TinyGSingle, true);
  options.nanReplyPercent = 100;
  SimulatedController simulator(options);
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  driver->enqueue(moves("Cut", 300), 1);  // far more lines than the window
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished Cut"); }, kFirmwareFaultHangMs));
  EXPECT_GE(logged(OCommandLog::ParseError).filter(":nan").size(), 300);
}

// The quiet before the silence limit is logged with what each side waited
// for, so that a stall explains itself.
TEST_F(DriverTest, ControllerThatStopsAnsweringEndsTheConnectionAndFailsTheJob) {
  SimulatedController simulator(scenario(TinyGSingle, "stall", 100));
  ASSERT_TRUE(simulator.start());
  driver->setSilenceLimitMs(1000);
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  LogCapture capture;
  driver->enqueue(moves("Cut", 400), 1);
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("disconnected"); }, kFirmwareFaultHangMs));
  EXPECT_FALSE(driver->isOpen());
  EXPECT_EQ(events.filter(QRegularExpression("^failed Cut: The controller stopped answering")).size(), 1);
  EXPECT_TRUE(hasEvent("flushed Cut"));
  EXPECT_EQ(events.filter(QRegularExpression("^error The controller stopped answering")).size(), 1);
  EXPECT_FALSE(power.held);
  QStringList quiet;
  for (const LogCapture::Message& message : capture.inCategory("tinyg.writer"))
    if (message.text.startsWith("quiet for ")) quiet << message.text;
  ASSERT_FALSE(quiet.isEmpty());
  EXPECT_TRUE(quiet.last().contains(QRegularExpression(
      "; pending line \"G1[^\"]*\" for \\d+\\.\\d s \\(no planner room\\); connection open; driver: jobs queued, "
      "no jobs awaiting a mark, no question to the user; controller .* \\(state \\d+, motion \\d+\\); a write "
      "unanswered for \\d+\\.\\d s;")))
      << quiet.last().toStdString();
}

// Everything was answered and the job only awaits its mark when the
// controller dies: the quiet is asked about, and the silence reported.
TEST_F(DriverTest, ControllerThatDiesWhileAJobAwaitsItsMarkIsReported) {
  SimulatedController simulator(simulatorOptions(TinyGSingle, false));
  ASSERT_TRUE(simulator.start());
  driver->setSilenceLimitMs(1000);
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  driver->enqueue(makeJob("Cut", "G1 X50 F300", OMachineRunnable::CompletionMark), 1);  // ten seconds
  ASSERT_TRUE(pumpUntil([this] { return driver->tinygState()->state() == 5; }));
  const int reports = logged(OCommandLog::Received).size();
  ASSERT_TRUE(pumpUntil([&] { return logged(OCommandLog::Received).size() > reports; }));  // moving, reporting
  ASSERT_TRUE(simulator.command("stall"));
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("disconnected"); }, kFirmwareFaultHangMs));
  EXPECT_EQ(events.filter(QRegularExpression("^failed Cut: The controller stopped answering")).size(), 1);
  EXPECT_EQ(events.filter(QRegularExpression("^error The controller stopped answering")).size(), 1);
}

// A dwell longer than the silence limit, with nothing to report meanwhile:
// the controller answers the question about the quiet, and the job ends.
TEST_F(DriverTest, QuietControllerThatAnswersIsNotTakenForSilent) {
  SimulatedController simulator(simulatorOptions(TinyGSingle, false));
  ASSERT_TRUE(simulator.start());
  driver->setSilenceLimitMs(500);
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  driver->enqueue(makeJob("Dwell", "G4 P4", OMachineRunnable::CompletionMark), 1);
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished Dwell"); }, kFirmwareFaultHangMs));
  EXPECT_TRUE(driver->isOpen());
  EXPECT_EQ(texts(events.filter(QRegularExpression("^(failed|error|disconnected)"))), texts({}));
}

TEST_F(DriverTest, IdleControllerIsNeverTakenForSilent) {
  SimulatedController simulator(simulatorOptions(TinyGSingle, true));
  ASSERT_TRUE(simulator.start());
  driver->setSilenceLimitMs(500);
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  pumpUntil([] { return false; }, 2500);
  EXPECT_TRUE(driver->isOpen());
  EXPECT_FALSE(hasEvent("disconnected"));
}

// The port goes away under the driver: unplugged mid-job, or a native-USB
// board restarted by ^X (here from a second client of its port).
TEST_F(DriverTest, VanishedPortEndsTheConnectionWithAMessage) {
  struct Case {
    const char* name;
    SimulatedController::Options options;
    bool resetByConsole;
  };
  const Case kCases[] = {
      {"reset of a native-USB board", publicFirmware(TinyGSingle, false), true},
      {"unplugged", scenario(TinyGSingle, "unplug", 100), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    events.clear();
    SimulatedController simulator(c.options);
    ASSERT_TRUE(simulator.start());
    ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
    driver->enqueue(moves("Cut", 400), 1);
    if (c.resetByConsole) {
      ASSERT_TRUE(pumpUntil([this] { return driver->tinygState()->state() == 5; }));
      SimClient(simulator.primaryPort()).send("\x18");
    }
    ASSERT_TRUE(pumpUntil([this] { return hasEvent("disconnected"); }, kFirmwareFaultHangMs));
    EXPECT_FALSE(driver->isOpen());
    // A restarting board may get its banner out first: the job then fails as restarted.
    EXPECT_EQ(events.filter(QRegularExpression("^failed Cut: ")).size(), 1);
    ASSERT_FALSE(events.filter("error ").isEmpty());
    EXPECT_TRUE(events.filter("error ").last().contains(QRegularExpression("The controller on .* is no longer reachable")));
    EXPECT_FALSE(power.held);
  }
}

// A job held up by a controller that stops answering or goes away fails
// with that cause and its hint, and the message stays: the line it held is
// not reported later as one the controller would not take.
TEST_F(DriverTest, StallAndUnplugKeepTheirOwnMessage) {
  struct Case {
    const char* scenario;
    QString message;
  };
  const Case kCases[] = {
      {"stall",
       "The controller stopped answering, so the connection to it was closed. Check its cable and power, then "
       "connect again."},
      {"unplug",
       "is no longer reachable: it was unplugged or lost power. Check its cable and power, then connect again."},
  };
  constexpr int kSilenceLimitMs = 1000;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.scenario);
    events.clear();
    // Timed, so that the planner is full and the next line is held back.
    SimulatedController::Options options = simulatorOptions(TinyGSingle, false, 5);
    options.scenario = QString::fromLatin1(c.scenario);
    options.scenarioAfter = 100;
    SimulatedController simulator(options);
    ASSERT_TRUE(simulator.start());
    driver->setSilenceLimitMs(kSilenceLimitMs);
    ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
    driver->enqueue(moves("Cut", 400), 1);
    ASSERT_TRUE(pumpUntil([this] { return hasEvent("disconnected"); }, kFirmwareFaultHangMs));
    // The held line ran out of time one silence limit after it was held, at
    // the writer's next look: no later than two of its stuck-write periods on.
    const auto replaced = [this] { return !events.filter("took no further line").isEmpty(); };
    EXPECT_FALSE(pumpUntil(replaced, kSilenceLimitMs + 2 * OTinyGWriter::kStuckWriteMs));
    const QStringList failed = events.filter(QRegularExpression("^failed Cut: "));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].contains(c.message)) << failed[0].toStdString();
    const QStringList errors = events.filter(QRegularExpression("^error "));
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.last().contains(c.message)) << errors.last().toStdString();
  }
}

TEST_F(DriverTest, DiscoveryReportingOurControllerRemovedEndsTheConnection) {
  SimulatedController simulator(simulatorOptions(TinyGSingle, false));
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  driver->enqueue(moves("Cut", 400), 1);
  OMachineInfo other;
  other.primaryPortName = QStringLiteral("/dev/ttyACM7");
  driver->machineRemoved(other);
  EXPECT_TRUE(driver->isOpen());

  OMachineInfo ours;
  ours.primaryPortName = simulator.primaryPort();
  driver->machineRemoved(ours);
  EXPECT_FALSE(driver->isOpen());
  EXPECT_EQ(texts(events.filter(QRegularExpression("^(failed|flushed|disconnected)"))),
            texts({"disconnected",
                   "failed Cut: The controller on " + simulator.primaryPort() +
                       " was unplugged, so the connection to it was closed. Plug it in, then connect again.",
                   "flushed Cut"}));
}

TEST_F(DriverTest, MarksMergedIntoOneTimedReportFinishEveryJobSentBeforeTheReportedOne) {
  SimulatedController simulator(publicFirmware(TinyGSingle));
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  const size_t from = log.size();
  OMachineRunnable::UPtr first = makeJob("First", "G0 X1", OMachineRunnable::CompletionMark);
  const QString firstMark = first->markId();
  driver->enqueue(std::move(first), 1);
  driver->enqueue(makeJob("Second", "G0 X2", OMachineRunnable::CompletionMark), 1);
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished Second"); }, kFirmwareFaultHangMs));

  EXPECT_EQ(texts(events.filter("finished")).back(), "finished Second");
  EXPECT_TRUE(hasEvent("finished First"));
  EXPECT_LT(events.indexOf("finished First"), events.indexOf("finished Second"));
  // The scenario did merge them: the first mark was never reported.
  EXPECT_EQ(logged(OCommandLog::Received, from).filter(QRegularExpression("\"mark\":" + firstMark + "\\b")).size(), 0);
  EXPECT_FALSE(power.held);
}

TEST_F(DriverTest, MessageAnsweredWhenParsedEndsTheJobOnlyWhenTheMachineIsAtRest) {
  SimulatedController simulator(publicFirmware(TinyGDual, false));
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGDual, simulator.primaryPort(), simulator.secondaryPort()));
  double xAtFinish = -1;
  QObject::connect(driver.get(), &OTinyG::jobFinished, [&](const OMachineRunnable& job) {
    if (job.label == QLatin1String("Move")) xAtFinish = driver->tinygState()->mpos().x();
  });
  QElapsedTimer clock;
  clock.start();
  driver->enqueue(makeJob("Move", "G1 X20 F1200", OMachineRunnable::CompletionMark), 1);  // one second
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished Move"); }, kFirmwareFaultHangMs));
  EXPECT_GE(clock.elapsed(), 900);
  EXPECT_DOUBLE_EQ(xAtFinish, 20);
}

TEST_F(DriverTest, StatusReportSetupLongerThanTheReserveGoesIntoTheEmptyBufferOfThePublicBuild) {
  RecordingSimulator simulator(publicFirmware(TinyGBridge));
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGBridge, simulator.primaryPort()));
  const QStringList setup = simulator.received().filter(QRegularExpression(R"(^\{"sr":\{"mpox")"));
  ASSERT_EQ(setup.size(), 1);
  EXPECT_GT(setup.front().size() + 1 + 52, 254);  // the reserve rule alone would hold it forever
  driver->enqueue(moves("Cut", 100), 1);
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished Cut"); }, kFirmwareFaultHangMs));
}

TEST_F(DriverTest, LostReplyOnPlannerCountingTypesDelaysTheJobButDoesNotStopIt) {
  for (const OTinyGType type : {TinyGBridge, TinyGDualOld}) {
    SCOPED_TRACE(type);
    events.clear();
    SimulatedController::Options options = simulatorOptions(type, true);
    options.loseReplyTo = QStringLiteral("G0X3");
    SimulatedController simulator(options);
    ASSERT_TRUE(simulator.start());
    ASSERT_TRUE(connectTo(type, simulator.primaryPort(), simulator.secondaryPort()));
    driver->enqueue(makeJob("Cut", "G0 X1\nG0 X2\nG0 X3", OMachineRunnable::CompletionMark), 1);
    ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished Cut"); }, kFirmwareFaultHangMs));
    driver->closeUSB();
  }
}

// The mark of a G-code job on the dual-channel builds ends the job only with
// a report of rest; the answer to the status question it asks gets lost,
// and a machine at rest reports nothing by itself.
TEST_F(DriverTest, StatusAnswerLostAfterTheMarkStillEndsTheJob) {
  for (const OTinyGType type : {TinyGDualOld, TinyGDual}) {
    SCOPED_TRACE(type);
    events.clear();
    SimulatedController simulator(simulatorOptions(type, true));
    ASSERT_TRUE(simulator.start());
    driver->setSilenceLimitMs(4000);
    ASSERT_TRUE(connectTo(type, simulator.primaryPort(), simulator.secondaryPort()));
    ASSERT_TRUE(simulator.command(R"(lose reply to {"sr":""})"));
    driver->enqueue(makeJob("Move", "G0 X1", OMachineRunnable::CompletionMark), 1);
    ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished Move") || hasEvent("disconnected"); }, kFirmwareFaultHangMs));
    EXPECT_TRUE(hasEvent("finished Move"));
    EXPECT_EQ(texts(events.filter(QRegularExpression("^(failed|error|disconnected)"))), texts({}));
    driver->closeUSB();
  }
}

// An idle machine (no job, nothing awaited) whose reply to a console line
// got lost is asked again rather than taken for silent.
TEST_F(DriverTest, LostReplyOnAnIdleMachineIsAskedAfterNotTakenForSilence) {
  SimulatedController simulator(simulatorOptions(TinyGSingle, true));
  ASSERT_TRUE(simulator.start());
  driver->setSilenceLimitMs(4000);
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  ASSERT_TRUE(simulator.command(R"(lose reply to {"sv":""})"));
  const size_t from = log.size();
  driver->enqueueText(QStringLiteral(R"({"sv":""})"), 1);
  const auto answeredQueueQuestion = [&] {
    return !logged(OCommandLog::Received, from).filter(QStringLiteral("\"qr\":")).isEmpty();
  };
  ASSERT_TRUE(pumpUntil([&] { return answeredQueueQuestion() || hasEvent("disconnected"); }, kFirmwareFaultHangMs));
  EXPECT_TRUE(answeredQueueQuestion());
  EXPECT_TRUE(driver->isOpen());
  EXPECT_EQ(texts(events.filter(QRegularExpression("^(error|disconnected)"))), texts({}));
}

TEST_F(DriverTest, WorkPositionOfAnInchProgramIsShownInInches) {
  SimulatedController simulator(simulatorOptions(TinyGBridge, true));
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGBridge, simulator.primaryPort()));
  driver->enqueue(makeJob("Inch", "G21\nG10 L2 P2 X10 Y-5\nG55\nG20\nG0 X1 Y2", OMachineRunnable::CompletionMark),
                  1);
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished Inch"); }, kFirmwareFaultHangMs));
  OTinyGState* status = driver->tinygState();
  ASSERT_TRUE(pumpUntil([status] { return status->units() == 0 && status->mpos().x() > 35; }));
  EXPECT_NEAR(status->mpos().x(), 35.4, 1e-9);  // the controller reports machine position in mm
  EXPECT_NEAR(status->pos().x(), 1, 1e-9);
  EXPECT_NEAR(status->pos().y(), 2, 1e-9);
}

TEST_F(DriverTest, FeedRateAndPathModesCarryTheFirmwaresNumbers) {
  struct Case {
    const char* line;
    int feedrateMode;
    int pathMode;
  };
  const Case kCases[] = {
      {"G93", OTinyGState::FeedInverseTime, OTinyGState::PathContinuous},
      {"G94 G61", OTinyGState::FeedUnitsPerMinute, OTinyGState::PathExactPath},
      {"G61.1", OTinyGState::FeedUnitsPerMinute, OTinyGState::PathExactStop},
      {"G64", OTinyGState::FeedUnitsPerMinute, OTinyGState::PathContinuous},
  };
  SimulatedController simulator(simulatorOptions(TinyGSingle, true));
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  OTinyGState* status = driver->tinygState();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    driver->enqueueText(QString::fromLatin1(c.line), 1);
    driver->requestStatusReport();
    EXPECT_TRUE(pumpUntil([&] { return status->feedrateMode() == c.feedrateMode && status->pathMode() == c.pathMode; }))
        << status->feedrateMode() << " " << status->pathMode();
  }
}

// The controller restarts while the driver streams a job. The test holds
// the driver still at the hand-over of one job line until the restarted
// controller's replies and banner wait in the port as one write: the lines
// before it had room to go, the next one has room too. Only lines handed to
// the port before the banner came may reach the restarted controller; after
// the banner the kill goes out before anything else, and nothing of the job.
TEST_F(DriverTest, NothingOfTheJobIsWrittenAfterTheRestartBannerIsRead) {
  struct Case {
    OTinyGType type;
    const char* kill;  // the kill's queue-clearing character, as the simulator logs it
  };
  const Case kCases[] = {
      {TinyGBridge, "real-time 0x25"},
      {TinyGDual, "real-time 0x25"},
      {TinyGSingle, "real-time 0x04"},
  };
  constexpr int kHeldLine = 5;
  const QRegularExpression jobLine(QStringLiteral("^G1 ?X\\d+ ?Y\\d+ ?F3000$"));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    events.clear();
    RecordingSimulator simulator(simulatorOptions(c.type, true));
    ASSERT_TRUE(simulator.start());
    ASSERT_TRUE(connectTo(c.type, simulator.primaryPort(), simulator.secondaryPort()));
    // The controller reads nothing from the job's start until it restarts.
    const QMetaObject::Connection stall =
        QObject::connect(driver.get(), &OTinyG::jobStarted, [&](const OMachineRunnable& job) {
          if (job.label == QLatin1String("Cut")) {
            EXPECT_TRUE(simulator.command(QStringLiteral("stall")));
          }
        });
    QStringList handed;  // as the controller logs them
    const QMetaObject::Connection hold = QObject::connect(
        driver->commandLog(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int, int last) {
          const OLogEntry& entry = driver->commandLog()->entries()[static_cast<size_t>(last)];
          if (entry.type != OCommandLog::Sent || !entry.line.trimmed().contains(jobLine) ||
              handed.size() == kHeldLine)
            return;
          handed << entry.line.trimmed().remove(QLatin1Char(' '));
          if (handed.size() == kHeldLine) {
            EXPECT_TRUE(simulator.command(QStringLiteral("reset")));
          }
        });
    driver->enqueue(moves("Cut", 400), 1);
    ASSERT_TRUE(pumpUntil([this] { return !events.filter("failed Cut").isEmpty(); }, kFirmwareFaultHangMs));
    QObject::disconnect(stall);
    QObject::disconnect(hold);
    EXPECT_EQ(events.filter(QRegularExpression("^failed Cut: The controller restarted")).size(), 1);
    ASSERT_TRUE(pumpUntil([this] { return !driver->machineState()->initializing(); }, kFirmwareFaultHangMs));

    const QStringList received = simulator.receivedSinceRestart();
    ASSERT_EQ(handed.size(), kHeldLine);
    for (const QString& line : received.filter(jobLine))
      EXPECT_TRUE(handed.contains(line)) << received.join('\n').toStdString();
    const int kill = received.indexOf(c.kill);
    ASSERT_GE(kill, 0) << simulator.received().join('\n').toStdString();
    EXPECT_EQ(texts(received.mid(kill).filter(jobLine)), texts({}));
  }
}

// A dual-channel controller that restarts in the middle of a job gets
// nothing more of it: the job lines that reached it before its banner was
// read are cleared by a kill ahead of everything else, and none follows.
TEST_F(DriverTest, ControllerRestartedInTheMiddleOfAJobGetsNothingMoreOfIt) {
  SimulatedController::Options options = simulatorOptions(TinyGDual, false, 20);
  options.scenario = QStringLiteral("reset");
  options.scenarioAfter = 70;
  RecordingSimulator simulator(options);
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGDual, simulator.primaryPort(), simulator.secondaryPort()));
  driver->enqueue(moves("Cut", 400), 1);
  ASSERT_TRUE(pumpUntil([this] { return !events.filter("failed Cut").isEmpty(); }, kFirmwareFaultHangMs));
  EXPECT_EQ(events.filter(QRegularExpression("^failed Cut: The controller restarted")).size(), 1);
  ASSERT_TRUE(pumpUntil([this] { return !driver->machineState()->initializing(); }, kFirmwareFaultHangMs));

  const QStringList received = simulator.receivedSinceRestart();
  const QRegularExpression jobLine(QStringLiteral("^G1X\\d+Y\\d+F3000$"));
  // The kill's queue flush, before any line but the job's and the queries.
  const int flush = received.indexOf(QStringLiteral("real-time 0x25"));
  ASSERT_GE(flush, 0) << received.join('\n').toStdString();
  for (int i = 0; i < flush; ++i)
    EXPECT_TRUE(received[i].contains(jobLine) || received[i].startsWith(QLatin1Char('{')) ||
                received[i].startsWith(QLatin1String("real-time")))
        << received[i].toStdString();
  EXPECT_EQ(texts(received.mid(flush).filter(jobLine)), texts({}));
}

}  // namespace

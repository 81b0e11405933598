// The controller driver against the simulated controller over pseudo-
// terminals: connection and initialisation, jobs streamed to their marks,
// priorities, the delegate's questions, pause, resume and cancel.
#include "link/OTemplatedRunnable.h"

#include <QRegularExpression>
#include <QUuid>

#include "SimulatedController.h"
#include "link_test_support.h"
#include "RecordingSimulator.h"
#include "tinyg_driver_support.h"

namespace {

const QString kStatusRequest = QStringLiteral(R"({"sr":""})");

// A job's lines as the controller receives them; comments are never sent.
QStringList sentForm(const OMachineRunnable& job) {
  // Runs over totalLines(), so lines the job adds around its body count too, such as the
  // completion mark at the end.
  QStringList lines;
  for (std::uint32_t i = 0; i < job.totalLines(); ++i) {
    const OMachineRunnable::LineTuple line = job.lineAt(i);
    if (line.kind != OMachineRunnable::Comment) lines << line.text.trimmed();
  }
  return lines;
}

// The expected text comes from the same template resource under the same variables, so an edit to
// the template needs no change here.
QStringList templateSentLines(const char* name, const QVariantMap& variables) {
  return sentForm(*OTemplatedRunnable::fromResource(QString::fromLatin1(name), variables, 0));
}

// Mark numbers vary from run to run, so a line like {"msg":"@mark:12"} becomes a fixed word. The
// pattern is anchored at both ends; other lines, the M100 marks among them, come back unchanged.
QString jsonMark(const QString& text) {
  const QRegularExpression mark(QStringLiteral(R"(^\{"msg":"@mark:\d+"\}$)"));
  return mark.match(text).hasMatch() ? QStringLiteral("<json mark>") : text;
}

// A job that stops the machine at its second line (M0) and then fills the
// planner, so that it stays in the queue with lines left to send.
OMachineRunnable::UPtr stoppedJob(const QString& label) {
  // The targets run from X2 to X11 and start over, so no two neighbouring moves share a target and
  // each one is a real move.
  QStringList text{QStringLiteral("G0 X1"), QStringLiteral("M0")};
  for (int i = 0; i < 120; ++i) text << QStringLiteral("G0 X%1").arg(2 + i % 10);
  return makeJob(label, text.join('\n'), OMachineRunnable::Sandbox | OMachineRunnable::CompletionMark);
}

// What differs between controller types: the word in the log's opening note, the template sent at
// connection, and the value of its g2 variable.
struct InitCase {
  OTinyGType type;
  const char* device;
  const char* initTemplate;
  bool g2;
};

// GoogleTest finds this by its name and signature; without it, a failing case would be printed as
// raw bytes.
void PrintTo(const InitCase& c, std::ostream* out) { *out << "type " << c.type; }

class DriverInitTest : public DriverTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(DriverInitTest, ConnectionBeginsWithAKillThenInitialisesForTheControllerType) {
  const InitCase& c = GetParam();
  RecordingSimulator simulator(c.type);
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(c.type, simulator.primaryPort(), simulator.secondaryPort()));
  // Relies on the order of the enum, as connectTo does: types from TinyGSingle on get the kill
  // byte and the second template.
  const bool edge = c.type >= TinyGSingle;

  // The type is known to the writer before the port opens.
  if (c.type != TinyGDualOld) {
    EXPECT_EQ(texts(events.mid(0, 2)), texts({QStringLiteral("type %1").arg(c.type), "connected"}));
  }
  EXPECT_TRUE(
      logged(OCommandLog::Info).contains(QStringLiteral("Opening connection to %1 device").arg(c.device)));
  EXPECT_TRUE(driver->machineState()->connected());
  EXPECT_FALSE(driver->machineState()->initializing());

  // Lines are sorted by the kind of port they belong to and compared within each kind only; the
  // order between control and data lines is not checked.
  QStringList control;
  QStringList data;
  // The writer's own queries aside, whose number depends on how fast
  // replies come.
  for (const QString& line : simulator.receivedWithoutQueries())
    (RecordingSimulator::onControlPort(line) ? control : data) << jsonMark(line);
  // The bytes are the characters ^D on the newer types, and !, % and ~ on the others.
  QStringList expected = edge ? QStringList{"real-time 0x04"}
                              : QStringList{"real-time 0x21", "real-time 0x25", "real-time 0x7e"};
  // The bridge type sends nothing before it knows the free serial buffer.
  if (c.type == TinyGBridge) {
    // Entries 0 to 2 are the three real-time bytes, so index 3 is the first line proper. This
    // needs the unfiltered record, since the other list leaves out the writer's queries. value()
    // gives an empty string if the record is too short.
    EXPECT_EQ(simulator.received().value(3), QStringLiteral("{\"rx\":\"\"}"));
  }
  expected << kStatusRequest << templateSentLines(c.initTemplate, {{"g2", c.g2}}) << "<json mark>";
  EXPECT_EQ(texts(control), texts(expected));
  // Only the beginning of the data lines is compared. On the newer types M30 and the three lines
  // of the second template fill indices 0 to 3, which puts that template's mark at index 4.
  QStringList expectedData{"M30"};
  if (edge) expectedData << QStringList{"G28.3A0", "G10L20P2A0", "G10L20P1A0"};
  EXPECT_EQ(texts(data.mid(0, expectedData.size())), texts(expectedData));
  if (edge) {
    EXPECT_TRUE(data.value(4).startsWith("M100({mark:"));
  }
}

INSTANTIATE_TEST_SUITE_P(ControllerTypes, DriverInitTest,
                         ::testing::Values(InitCase{TinyGBridge, "AVR", "MachineInit", false},
                                           InitCase{TinyGDualOld, "ARM", "MachineInit", true},
                                           InitCase{TinyGDual, "ARM", "MachineInit", true},
                                           InitCase{TinyGSingle, "ARM", "MachineInit_edge", false}),
                         [](const ::testing::TestParamInfo<InitCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names.
                           return "Type" + std::to_string(info.param.type);
                         });

// A command queued in the middle of a cut must reach the controller directly after the line being
// sent, without losing, repeating or reordering any line of the cut.
TEST_F(DriverTest, JobStreamsToItsMarkWhileACommandOvertakesItBetweenTwoLines) {
  RecordingSimulator simulator(TinyGSingle);
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));

  QStringList text;
  for (int i = 1; i <= 300; ++i) text << QStringLiteral("G1 X%1 F1000").arg(i);
  OMachineRunnable::UPtr cut =
      makeJob("Cut", text.join('\n'), OMachineRunnable::Sandbox | OMachineRunnable::CompletionMark);
  bool calledBack = false;
  cut->callback = [&calledBack] { calledBack = true; };
  // Taken before the job is moved into the driver, after which `cut` is empty.
  const QStringList cutLines = sentForm(*cut);
  // The command arrives while line 100 of the cut is on its way out.
  QObject::connect(driver->commandLog(), &QAbstractItemModel::rowsInserted, [this] {
    // The fixture's handler has already stored the new row, so log.back() is the line just logged.
    // The spaces of "G1 X100 F1000" are gone by then. The check for the started event keeps the
    // command from being queued a second time.
    if (log.back().line == QLatin1String("G1X100F1000") && !hasEvent("started Status"))
      driver->enqueue(makeJob("Status", R"({"sr":""})", OMachineRunnable::CompletionMark),
                      OTinyG::kCommandPriority);
  });
  driver->enqueue(std::move(cut), 1);
  // The inhibitor is taken inside enqueue, before the event loop has run.
  EXPECT_TRUE(power.held);
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished Cut"); }));

  // The pattern is tied to the end of the text, which leaves out the events of the connection and
  // its templates.
  EXPECT_EQ(texts(events.filter(QRegularExpression("(Cut|Status)$"))),
            texts({"started Cut", "started Status", "finished Status", "finished Cut"}));
  EXPECT_TRUE(calledBack);
  EXPECT_TRUE(logged(OCommandLog::Info).contains("<callback>"));
  EXPECT_FALSE(power.held);  // nothing left to send or to wait for

  QStringList received = simulator.received();
  received.removeAll(R"({"rx":""})");  // the writer's periodic resynchronisation
  received.removeAll(R"({"qr":""})");  // and its questions after a quiet time
  const int first = received.indexOf(cutLines.first());
  ASSERT_GE(first, 0);
  // The two extra lines are the command's own: its status request and its mark.
  received = received.mid(first, cutLines.size() + 2);
  QStringList expected = cutLines;
  const int afterLine100 = cutLines.indexOf("G1X100F1000") + 1;
  expected.insert(afterLine100, "<json mark>");
  expected.insert(afterLine100, kStatusRequest);
  for (QString& line : received) line = jsonMark(line);
  // The last line is the cut's own mark, whose number is not compared; it is checked by its
  // beginning below.
  EXPECT_EQ(texts(received.mid(0, expected.size() - 1)), texts(expected.mid(0, expected.size() - 1)));
  EXPECT_TRUE(received.last().startsWith("M100({mark:"));
}

// A is announced as soon as it is queued, although none of its lines has gone out. When B
// overtakes it and A then continues, A must not be announced again.
TEST_F(DriverTest, JobIsAnnouncedOnceWhenTheWriterStillHoldsALine) {
  SimulatedController simulator(simulatorOptions(TinyGSingle, true));
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  // Within one turn of the event loop: the writer has not written A's first
  // line yet when B overtakes A.
  driver->enqueue(makeJob("A", "G0 X1\nG0 X2", OMachineRunnable::CompletionMark), 1);
  driver->enqueue(makeJob("B", "G0 Y1", OMachineRunnable::CompletionMark), OTinyG::kCommandPriority);
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished A") && hasEvent("finished B"); }));
  EXPECT_EQ(texts(events.filter(QRegularExpression(" (A|B)$"))),
            texts({"started A", "started B", "finished B", "finished A"}));
}

// The driver emits these signals while it is working on its queue, so the queue has to stay
// consistent when a handler adds to it from inside the signal.
TEST_F(DriverTest, HandlersMayEnqueueWhileJobsStartAndAreFlushed) {
  SimulatedController simulator(simulatorOptions(TinyGSingle, true));
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  QObject::connect(driver.get(), &OTinyG::jobStarted, [this](const OMachineRunnable& started) {
    if (started.label == "A")
      driver->enqueue(makeJob("Urgent", "G0 Z1", OMachineRunnable::CompletionMark), 9001);
  });
  QObject::connect(driver.get(), &OTinyG::jobFlushed, [this](const OMachineRunnable& flushed) {
    if (flushed.label == "Dropped") driver->enqueueText(R"({"qr":""})", OTinyG::kCommandPriority);
  });
  driver->enqueue(makeJob("A", "G0 X1", OMachineRunnable::CompletionMark), 1);
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished A") && hasEvent("finished Urgent"); }));
  // Urgent outranks A and is queued before any line of A is sent, so it runs from start to finish
  // inside A.
  EXPECT_EQ(texts(events.filter(QRegularExpression(" (A|Urgent)$"))),
            texts({"started A", "started Urgent", "finished Urgent", "finished A"}));

  driver->enqueue(stoppedJob("Dropped"), 1);
  // Waits for the state that the job's M0 brings; the job then still has lines to send and is
  // there to be flushed.
  ASSERT_TRUE(pumpUntil([this] { return driver->tinygState()->state() == 3; }));
  // Taken before the flush, so that lines sent during the connection do not satisfy the search
  // below.
  const size_t mark = log.size();
  driver->flushQueue();
  // No event loop runs in between: flushQueue signals the flushed jobs before it returns.
  EXPECT_TRUE(hasEvent("flushed Dropped"));
  ASSERT_TRUE(pumpUntil([&] { return logged(OCommandLog::Sent, mark).contains(R"({"qr":""})"); }));
}

// An open question blocks the job that raised it and the equal-priority job behind it, but not the
// command priority. The delegate is asked again from the start once the answer has come.
TEST_F(DriverTest, ToolChangeQuestionHoldsTheJobUntilAnsweredWhileCommandsStillRun) {
  RecordingSimulator simulator(TinyGSingle);
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  ScriptedDelegate delegate;
  delegate.toolChange = true;
  driver->setDelegate(&delegate);

  const QUuid tool = QUuid::createUuid();
  OMachineRunnable::UPtr cut =
      makeJob("Cut", "G0 X5", OMachineRunnable::Sandbox | OMachineRunnable::CompletionMark);
  cut->toolId = tool;
  driver->enqueue(std::move(cut), 1);
  driver->enqueue(makeJob("Next", "G0 Y5", OMachineRunnable::CompletionMark), 1);
  // The question is raised inside enqueue, and queueing a second job does not raise it again.
  EXPECT_EQ(texts(events.filter(QRegularExpression("^tool "))), texts({"tool " + tool.toString()}));
  EXPECT_TRUE(driver->isRequestPending());

  driver->enqueue(makeJob("Command", R"({"qr":""})", OMachineRunnable::CompletionMark),
                  OTinyG::kCommandPriority);
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished Command"); }));
  EXPECT_FALSE(hasEvent("started Cut"));
  EXPECT_FALSE(simulator.received().contains("G0X5"));
  EXPECT_EQ(events.filter(QRegularExpression("^tool ")).size(), 1);

  // Clearing the notes leaves only the questions asked after the answer. The first three belong to
  // Cut; later ones may come from Next.
  delegate.toolChange = false;
  delegate.asked.clear();
  driver->toolChangeFinished();
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished Next"); }));
  EXPECT_EQ(texts(delegate.asked.mid(0, 3)), texts({"tool", "origin", "verification"}));
  // Next starts before Cut finishes because a job counts as finished only when its mark has come
  // back, while the following job may stream as soon as the last line is out.
  EXPECT_EQ(texts(events.mid(events.indexOf("answered")).filter(QRegularExpression("(Cut|Next)$"))),
            texts({"started Cut", "started Next", "finished Cut", "finished Next"}));
  EXPECT_TRUE(simulator.received().contains("G0X5"));
  EXPECT_FALSE(driver->isRequestPending());
  // The delegate is a local object and dies before the fixture's driver, so the driver has to let
  // go of it first.
  driver->setDelegate(nullptr);
}

// Pairs a question with its answer. The member pointers let one test body set any of the
// delegate's flags and call any of the driver's answering slots.
struct QuestionCase {
  const char* name;
  bool ScriptedDelegate::*answer;
  const char* request;
  void (OTinyG::*answerSlot)();
};

void PrintTo(const QuestionCase& c, std::ostream* out) { *out << c.name; }

class DelegateQuestionTest : public DriverTest, public ::testing::WithParamInterface<QuestionCase> {};

// No controller needed: the first line goes to the writer, which keeps it.
TEST_P(DelegateQuestionTest, QuestionAnsweredTrueRaisesItsRequestOnceUntilAnswered) {
  const QuestionCase& c = GetParam();
  ScriptedDelegate delegate;
  delegate.*c.answer = true;
  driver->setDelegate(&delegate);
  OMachineRunnable::UPtr cut = makeJob("Cut", "G0 X1");
  // A fixed tool, because its text is part of the expected event in the case table. It is set for
  // every case, as the delegate never asks for a change to a null tool.
  cut->toolId = QUuid("{6b3a7c40-41d3-4b7a-9c1e-8f2d5f0c2a9e}");
  driver->enqueue(std::move(cut), 1);
  driver->enqueue(makeJob("Other", "G0 X2"), 1);
  // The full event list is compared: with no port opened there are no connection events, and the
  // second job adds no second request.
  EXPECT_EQ(texts(events), texts({c.request}));
  // Sleep is held off while a question is open, although no job has started yet.
  EXPECT_TRUE(power.held);

  delegate.*c.answer = false;
  (driver.get()->*c.answerSlot)();
  // Other does not start: without a controller, Cut's only line stays in the writer and nothing
  // behind it can move on.
  EXPECT_EQ(texts(events), texts({c.request, "answered", "started Cut"}));
  driver->setDelegate(nullptr);
}

// The last entry repeats the verification question but ends it through resumeAfterRequest, which
// must have the same effect as the question's own slot. The tool entry has to stay first, since
// DelegateAnswerTest picks it by index.
const QuestionCase kQuestionCases[] = {
    {"tool", &ScriptedDelegate::toolChange, "tool {6b3a7c40-41d3-4b7a-9c1e-8f2d5f0c2a9e}",
     &OTinyG::toolChangeFinished},
    {"origin", &ScriptedDelegate::workOrigin, "origin", &OTinyG::setWorkOriginFinished},
    {"verification", &ScriptedDelegate::userVerification, "verification", &OTinyG::userVerificationFinished},
    {"resumed", &ScriptedDelegate::userVerification, "verification", &OTinyG::resumeAfterRequest}};

std::string questionName(const ::testing::TestParamInfo<QuestionCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Questions, DelegateQuestionTest, ::testing::ValuesIn(kQuestionCases), questionName);

// A suite of its own, because an instantiation applies to all tests of its suite and this one must
// not run for every question.
class DelegateAnswerTest : public DriverTest, public ::testing::WithParamInterface<QuestionCase> {};

// The delegate may say go before its request has ended: a tool change stores
// the new tool and then still moves the machine back. The job that asked
// waits for the answer all the same, while the request's own moves run.
// Only the tool change: the other requests' handlers answer by the state.
TEST_P(DelegateAnswerTest, JobThatAskedWaitsForTheAnswerEvenWhenTheDelegateAlreadySaysGo) {
  const QuestionCase& c = GetParam();
  RecordingSimulator simulator(TinyGSingle);
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  ScriptedDelegate delegate;
  delegate.*c.answer = true;
  driver->setDelegate(&delegate);
  OMachineRunnable::UPtr cut =
      makeJob("Cut", "G0 X5", OMachineRunnable::Sandbox | OMachineRunnable::CompletionMark);
  cut->toolId = QUuid("{6b3a7c40-41d3-4b7a-9c1e-8f2d5f0c2a9e}");
  driver->enqueue(std::move(cut), 1);
  // Leaves out the events of Move and of the connection, so that only the request, its answer and
  // the start of Cut are compared.
  const QRegularExpression requests("^(tool|origin|verification|answered|started Cut)");
  EXPECT_EQ(texts(events.filter(requests)), texts({c.request}));

  // The flag changes without the slot being called. Move then makes the driver work through its
  // queue once, which is when Cut would slip out if the driver went by the flag alone.
  delegate.*c.answer = false;
  driver->enqueue(makeJob("Move", "G0 Y5", OMachineRunnable::CompletionMark), OTinyG::kCommandPriority);
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished Move"); }));
  EXPECT_FALSE(hasEvent("started Cut"));
  EXPECT_FALSE(simulator.received().contains("G0X5"));
  EXPECT_TRUE(driver->isRequestPending());

  (driver.get()->*c.answerSlot)();
  ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished Cut"); }));
  EXPECT_EQ(texts(events.filter(requests)), texts({c.request, "answered", "started Cut"}));
  const QStringList received = simulator.received();
  // indexOf gives -1 for a line that never arrived, which would satisfy this comparison; the next
  // check makes sure that the move did arrive.
  EXPECT_GT(received.indexOf("G0X5"), received.indexOf("G0Y5"));
  EXPECT_GE(received.indexOf("G0Y5"), 0);
  driver->setDelegate(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Questions, DelegateAnswerTest, ::testing::Values(kQuestionCases[0]), questionName);

// Needs the simulator in real time: 100 mm at 600 mm/min takes ten seconds, so the 200 moves
// cannot end within the test.
TEST_F(DriverTest, PauseAndResumeHoldAndContinueTheRunningJob) {
  SimulatedController simulator(simulatorOptions(TinyGSingle, false));
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  // Back and forth, ten seconds a move: the job stays in the queue.
  driver->enqueue(
      makeJob("Cut", QStringLiteral("G1 X100 F600\nG1 X0\n").repeated(100), OMachineRunnable::CompletionMark),
      1);
  OTinyGState* status = driver->tinygState();
  // As the test uses them, state 5 is a machine in motion and state 6 one on hold.
  ASSERT_TRUE(pumpUntil([status] { return status->state() == 5; }));

  driver->pause();
  // The event comes from the call itself, while the held state follows only when the controller
  // reports it.
  EXPECT_TRUE(hasEvent("paused Cut"));
  ASSERT_TRUE(pumpUntil([status] { return status->state() == 6; }));
  driver->resume();
  EXPECT_TRUE(hasEvent("resumed Cut"));
  ASSERT_TRUE(pumpUntil([status] { return status->state() == 5; }));
  // Exactly one of each: neither character may be repeated.
  EXPECT_EQ(texts(sent().filter(QRegularExpression("^[!~]$"))), texts({"!", "~"}));
  EXPECT_FALSE(hasEvent("finished Cut"));
}

struct CancelCase {
  const char* name;
  bool homed;
};

// Both cases use the same driver with a fresh simulator, so each round ends by closing the
// connection that the next one opens again.
TEST_F(DriverTest, CancelFlushesKillsAndRunsPostCancelRetractingOnlyWhenHomed) {
  const CancelCase kCases[] = {{"not homed", false}, {"homed", true}};
  for (const CancelCase& c : kCases) {
    SCOPED_TRACE(c.name);
    SimulatedController simulator(simulatorOptions(TinyGSingle, true));
    ASSERT_TRUE(simulator.start());
    ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
    if (c.homed) {
      driver->enqueueText("G28.2 X0 Y0 Z0", OTinyG::kCommandPriority);
      ASSERT_TRUE(pumpUntil([this] { return driver->machineState()->homed(); }));
    }
    driver->enqueue(stoppedJob("Stopped"), 1);
    driver->enqueue(makeJob("Behind", "G0 Y1", OMachineRunnable::CompletionMark), 1);
    ASSERT_TRUE(
        pumpUntil([this] { return hasEvent("started Stopped") && driver->tinygState()->state() == 3; }));
    // The condition never holds, so this just runs the event loop for 200 ms; the false it returns
    // is expected and ignored.
    pumpUntil([] { return false; }, 200);  // the planner fills up behind the stop

    // Also removes "finished G28.3A0" of this connection. Left in place, it would end connectTo's
    // second wait at once in the next round.
    events.clear();
    const size_t mark = log.size();
    driver->cancel(true, true);
    // All of this happens inside cancel: the waiting jobs are flushed in queue order, then the
    // clean-up job starts. It has no label and is therefore named by its first line, M5.
    EXPECT_EQ(texts(events), texts({"flushed Stopped", "flushed Behind", "started M5"}));
    ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished M5"); }));
    const QStringList after = sent(mark);
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(texts(after.mid(0, 3)), texts({kKillNote, "M30", kStatusRequest}));
    // No move of the two dropped jobs may follow the cancel. The lift is not caught by the
    // pattern, as its line begins with G53.
    EXPECT_EQ(texts(after.filter(QRegularExpression("^G0[XY]"))), texts({}));
    // G53 addresses machine coordinates, which have a meaning only after homing; without it the
    // clean-up leaves the lift out.
    EXPECT_EQ(after.contains("G53G0Z0"), c.homed);
    EXPECT_TRUE(after.contains("M5"));
    EXPECT_TRUE(after.contains(R"({"spo":1.0})"));
    driver->closeUSB();
  }
}

// What the user sends next after a cancel, at any priority and whenever it
// comes (during the kill's block, or once the clean-up began, where a loaded
// computer sends it), follows the whole clean-up: the clean-up's spindle
// stop and lift never land after it and undo it.
struct NextAfterCancelCase {
  const char* name;
  int priority;
  const char* queuedOnceSent;  // null: queued right after the cancel
};

TEST_F(DriverTest, WhatIsQueuedAfterACancelFollowsTheWholeCleanUp) {
  // The priorities lie on both sides of the clean-up's interest: a console or emergency line must
  // not overtake it, and a plain cut must not get in between either.
  const NextAfterCancelCase kCases[] = {
      {"console line during the kill block", OTinyG::kConsolePriority, nullptr},
      {"console line once the clean-up began", OTinyG::kConsolePriority, "M5"},
      {"emergency line once the clean-up began", OTinyG::kEmergencyPriority, "M5"},
      {"command once the clean-up began", OTinyG::kCommandPriority, "M5"},
      {"cut once the clean-up began", 1, "M5"},
  };
  for (const NextAfterCancelCase& c : kCases) {
    SCOPED_TRACE(c.name);
    RecordingSimulator simulator(TinyGSingle);
    ASSERT_TRUE(simulator.start());
    ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
    // Homing first makes the clean-up include its lift, the line that would do most harm if it
    // came after the user's move.
    driver->enqueueText("G28.2 X0 Y0 Z0", OTinyG::kCommandPriority);
    ASSERT_TRUE(pumpUntil([this] { return driver->machineState()->homed(); }));

    events.clear();
    bool queued = false;
    const auto queueNext = [this, &c, &queued] {
      // Set before enqueue, so that rows logged during that call cannot make the hook queue the
      // job again.
      queued = true;
      driver->enqueue(makeJob("Next", "G53 G0 Z-5", OMachineRunnable::CompletionMark), c.priority);
    };
    QObject hook;  // the connection ends with the case
    if (c.queuedOnceSent) {
      QObject::connect(driver->commandLog(), &QAbstractItemModel::rowsInserted, &hook, [&] {
        // Compares the row that the fixture's handler has just stored, and acts only on the first
        // match.
        if (!queued && log.back().line.trimmed() == QLatin1String(c.queuedOnceSent)) queueNext();
      });
    }
    // The number of lines received before the cancel; cutting them off below keeps the lines of
    // the connection and the homing out of the search.
    const int from = static_cast<int>(simulator.receivedWithoutQueries().size());
    driver->cancel(true, true);
    if (!c.queuedOnceSent) queueNext();
    ASSERT_TRUE(pumpUntil([this] { return hasEvent("finished Next") && hasEvent("finished M5"); }));
    EXPECT_LT(events.indexOf("finished M5"), events.indexOf("finished Next"));

    const QStringList received = simulator.receivedWithoutQueries().mid(from);
    const int next = static_cast<int>(received.indexOf("G53G0Z-5"));
    ASSERT_GE(next, 0);
    for (const char* cleanUp : {"M5", "G53G0Z0", R"({"fro":1.0})", R"({"spo":1.0})"}) {
      // A clean-up line that never arrived gives -1, which is also less than `next`, so its
      // presence is checked as well.
      const int at = static_cast<int>(received.indexOf(cleanUp));
      EXPECT_TRUE(at >= 0 && at < next) << cleanUp << " in " << received.join(" | ").toStdString();
    }
    // Where the user sent the tool, it stays.
    driver->requestStatusReport();
    // The user's move ends at Z-5, where z + 5 is 0. Had the lift to Z0 come afterwards, the sum
    // would be 5 and the wait would run out.
    ASSERT_TRUE(pumpUntil([this] { return qAbs(driver->tinygState()->mpos().z() + 5) < 1e-9; }));
    driver->closeUSB();
  }
}

}  // namespace

// The machine object's commands as the controller receives them: text,
// template variables, job flags and queue priority.
#include <QSignalSpy>
#include <cmath>

#include "libraries/OSettings.h"
#include "mill_test_support.h"

namespace {

// A job's lines with its sandbox lines and its mark named, not spelled out.
QStringList shape(const StartedJob& job) {
  // The sandbox lines and the mark are replaced by position, so expected texts need not carry a
  // mark id or the sandbox's own wording.
  QStringList lines = job.lines;
  if (job.flags & OMachineRunnable::CompletionMark) lines.last() = "<mark>";
  if (job.flags & OMachineRunnable::Sandbox) {
    lines.first() = "<enter>";
    // The exit line sits just before the mark, or last when there is none: in a four-line job with
    // flags 3 it is index 2, and index 3 is the mark.
    lines[lines.size() - ((job.flags & OMachineRunnable::CompletionMark) ? 2 : 1)] = "<exit>";
  }
  return lines;
}

// Each job becomes one text with its flags in front, so a single comparison covers flags, lines,
// their order and the number of jobs.
std::vector<std::string> shapes(const std::vector<StartedJob>& jobs) {
  std::vector<std::string> result;
  for (const StartedJob& job : jobs)
    result.push_back(QString("flags %1: %2").arg(job.flags).arg(shape(job).join(" | ")).toStdString());
  return result;
}

class MachineOperationsTest : public MillTest {
protected:
  // Plugging in waits for idle, so the jobs of the initialisation are already recorded before a
  // test body starts.
  void SetUp() override { ASSERT_TRUE(plugIn()); }

  // The jobs an operation starts, once the controller has answered them.
  std::vector<std::string> jobsOf(const std::function<void()>& operation) {
    // Jobs recorded up to here belong to earlier steps; counting from this size returns just those
    // the operation starts.
    const size_t from = jobs.size();
    operation();
    EXPECT_TRUE(waitIdle());
    return shapes(started(from));
  }
};

// A plain jog is sent as a move to the end of the travel: direction 0 or up aims at the upper
// limit, a negative one at the lower. An axis name that is not known, including an upper-case one,
// must start no job.
TEST_F(MachineOperationsTest, CommandsSendTheirLinesWithTheirFlags) {
  const OPosLimits limits = mill->travelLimits();
  // Twelve significant digits without trailing zeros, so a limit of 420.0 would be expected as
  // 420; the jobs are compared as exact text.
  const auto number = [](double value) { return QString::number(value, 'g', 12).toStdString(); };
  const struct {
    const char* name;
    std::function<void(OQuarvelin&)> operation;
    std::vector<std::string> expected;
  } kCases[] = {
      {"home", [](OQuarvelin& m) { m.syncHome(); }, {"flags 2: {\"hom\":null} | <mark>"}},
      {"clear", [](OQuarvelin& m) { m.clearError(); }, {"flags 0: {\"clr\":n}"}},
      {"refresh", [](OQuarvelin& m) { m.refreshStatus(); },
       {"flags 0: {\"rx\":\"\"} | {\"sr\":\"\"} | {\"qr\":\"\"} | {\"hom\":\"\"}"}},
      {"default state", [](OQuarvelin& m) { m.setDefaultControllerState(); },
       {"flags 2: M05 | G94 | G90 | G21 | G64 | G17 | G54 | F0 | S0 | <mark>",
        "flags 2: {\"g55\":null} | {\"g56\":null} | {\"g57\":null} | {\"g58\":null} | {\"g59\":null} | "
        "<mark>"}},
      {"jog y up", [](OQuarvelin& m) { m.startJog("y", 0); },
       {"flags 6: {\"jogy\":" + number(limits.max[1]) + "} | <mark>"}},
      {"jog y down", [](OQuarvelin& m) { m.startJog("y", -1); },
       {"flags 6: {\"jogy\":" + number(limits.min[1]) + "} | <mark>"}},
      {"jog of an unknown axis", [](OQuarvelin& m) { m.startJog("x\":0,\"boot\":1,\"y", 1); }, {}},
      {"jog of an upper-case axis", [](OQuarvelin& m) { m.startJogIncremental("X", 1); }, {}},
  };
  // The cases share one machine. jobsOf waits for idle after each, so a late job of one case
  // cannot be counted in the next.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(jobsOf([&] { c.operation(*mill); }), c.expected);
  }
  // The crafted axis name would close the JSON key and add a second one. This looks through
  // everything received since plugging in, not just the jobs of that case.
  EXPECT_EQ(received().filter("boot").size(), 0);
}

TEST_F(MachineOperationsTest, HomingFinishesWhenTheControllerAnswersTheMark) {
  // The spy must exist before homing starts, because on an instant controller the answer can come
  // as soon as the event loop runs.
  QSignalSpy finished(mill.get(), &OQuarvelin::homingFinished);
  mill->syncHome();
  EXPECT_TRUE(waitUntil([&] { return finished.count() == 1; }));
}

// An increment is turned into an absolute target and cut to the Z travel. From one above the lower
// limit, -5 would end four below it, so the limit itself is sent.
TEST_F(MachineOperationsTest, IncrementalJogStaysWithinTheTravelLimits) {
  const OPosLimits limits = mill->travelLimits();
  OMachineCoordinates* position = mill->gcodeState()->mpos();
  const auto jogZ = [&](double from, double increment) {
    // The start is written straight into the mirrored position, without a move; each call sets it
    // anew, since reports of the previous jog may have changed it.
    position->setZ(from);
    const std::vector<std::string> sent = jobsOf([&] { mill->startJogIncremental("z", increment); });
    // An operation that starts nothing gives an empty text, which fails the comparison instead of
    // reading the front of an empty vector.
    return sent.empty() ? std::string() : sent.front();
  };
  const auto jogTo = [](double z) {
    return QString("flags 6: {\"jogz\":%1} | <mark>").arg(QString::number(z, 'g', 12)).toStdString();
  };
  EXPECT_EQ(jogZ(limits.min[2] + 1, -5), jogTo(limits.min[2]));
  // With the position not a number there is nothing to add the increment to; the jog must still
  // carry a real target, here the lower limit.
  EXPECT_EQ(jogZ(NAN, 1), jogTo(limits.min[2]));
  EXPECT_EQ(jogZ(limits.max[2] - 1, 5), jogTo(limits.max[2]));
  // Ten below the upper limit, a step of 5 fits, so the target is the plain sum.
  EXPECT_EQ(jogZ(limits.max[2] - 10, 5), jogTo(limits.max[2] - 5));
}

// Instant moves start and end before any status report: the state never
// shows the jog, only the position does.
TEST_F(MachineOperationsTest, AJogUnseenByTheStateEndsAtTheNextPositionAtRest) {
  QSignalSpy inProgress(mill.get(), &OQuarvelin::jogInProgress);
  QSignalSpy finished(mill.get(), &OQuarvelin::jogFinished);
  const double x = mill->gcodeState()->mpos()->x();
  mill->startJogIncremental("x", 3);
  EXPECT_TRUE(waitUntil([&] { return finished.count() == 1; }));
  EXPECT_EQ(inProgress.count(), 1);
  EXPECT_NEAR(mill->gcodeState()->mpos()->x(), x + 3, 0.001);
  EXPECT_FALSE(mill->jogActive());
}

TEST_F(MachineOperationsTest, WorkOriginTakesTheToolOffsetOffZ) {
  // The origin's Z is the touch-off point plus the tool's recorded Z: 5 and -30 give -25, and
  // below 0.25 and -30 give -29.75.
  ASSERT_TRUE(installTool(probeTool(), -30));
  EXPECT_EQ(jobsOf([&] { mill->setWorkOrigin(OTouchoffRelativePoint{10, 20, 5}); }),
            (std::vector<std::string>{"flags 3: <enter> | G10L2P2X10Y20Z-25 | <exit> | <mark>",
                                      "flags 2: {\"g55\":null} | <mark>"}));
  // The P word counts the coordinate systems from G54 as 1, so G57 is P4, while the default above
  // writes G55 as P2.
  EXPECT_EQ(jobsOf([&] { mill->setWorkOrigin(OTouchoffRelativePoint{1.5, 2, 0.25}, OGCodeState::G57); }),
            (std::vector<std::string>{"flags 3: <enter> | G10L2P4X1.5Y2Z-29.75 | <exit> | <mark>",
                                      "flags 2: {\"g55\":null} | <mark>"}));
  // The controller holds the new origin, and the mirror learned it.
  EXPECT_TRUE(waitUntil([&] { return mill->gcodeState()->g55()->z() == -25; }));
}

TEST_F(MachineOperationsTest, WorkOriginWithoutAToolLengthIsRefusedWithAMessage) {
  ASSERT_FALSE(mill->gcodeState()->toolOffset().valid());
  const int before = received().size();
  EXPECT_TRUE(jobsOf([&] { mill->setWorkOrigin(OTouchoffRelativePoint{10, 20, 5}); }).empty());
  EXPECT_TRUE(mill->gcodeState()->errorMessage().contains("Touch off the tool"));
  EXPECT_TRUE(received(before).filter("G10", Qt::CaseInsensitive).isEmpty());
  // Searched over the whole session: an unset tool offset carried into a coordinate would show up
  // as this text.
  EXPECT_TRUE(received().filter("nan", Qt::CaseInsensitive).isEmpty());
}

// Moves take their time here.
class TimedMachineTest : public MillTest {
protected:
  // There is no SetUp here because each test picks its own speed, slow where a move must still be
  // running when the test acts on it.
  void plugInTimed(double speed) {
    SimulatedController::Options timed = instant(TinyGSingle);
    timed.instant = false;
    timed.speed = speed;
    ASSERT_TRUE(plugIn(timed));
  }
};

TEST_F(TimedMachineTest, HigherPrioritiesOvertakeQueuedWork) {
  plugInTimed(50);
  // A long program at the cutting priority, fed as the controller takes it.
  QStringList program;
  // The pairs of i % 40 and i % 9 repeat only after 360 lines, so all 300 differ. The last one,
  // G1X20Y3F600, can thus stand for the end of the program.
  for (int i = 1; i <= 300; i++) program << QString("G1X%1Y%2F600").arg(i % 40).arg(i % 9);
  // Needed for the work origin further down, which is refused without a valid tool offset.
  ASSERT_TRUE(installTool(probeTool(), -30));
  mill->enqueueRunnable(std::make_unique<OMachineRunnable>(program.join('\n'), OMachineRunnable::CompletionMark), 1);
  // Five received moves prove that the program is being fed, so whatever arrives next has
  // overtaken its remaining lines.
  ASSERT_TRUE(waitUntil([&] { return received().filter("G1X").size() >= 5; }));

  const int from = received().size();
  // Queued in the reverse of the expected arrival: homing first, then the console text, then the
  // work origin. Order of arrival therefore shows priority, not order of queueing.
  mill->syncHome();
  mill->tinyg()->enqueueText("{\"qr\":null}", OTinyG::kConsolePriority);
  mill->setWorkOrigin(OTouchoffRelativePoint{10, 20, 5});
  ASSERT_TRUE(waitUntil([&] { return received(from).contains("{\"hom\":null}"); }))
      << received(from).join('\n').toStdString();
  const QStringList lines = received(from);
  const int workOrigin = lines.indexOf("G10L2P2X10Y20Z-25");
  // The search starts at the work origin, so an earlier query of G55 is not taken for the one that
  // follows it.
  const int query = lines.indexOf("{\"g55\":null}", workOrigin);
  const int console = lines.indexOf("{\"qr\":null}");
  const int home = lines.indexOf("{\"hom\":null}");
  // A line that is missing has index -1. For the three later ones that breaks the chain of
  // comparisons below; only the first needs its own check.
  ASSERT_GE(workOrigin, 0) << lines.join("\n").toStdString();
  EXPECT_LT(workOrigin, query);
  EXPECT_LT(query, console);
  EXPECT_LT(console, home);
  // The program was still going when all of them had arrived.
  EXPECT_FALSE(lines.contains(program.last()));
  mill->cancel();
}

TEST_F(TimedMachineTest, CancelDuringAJogEmitsCanceledButNoJogEnd) {
  plugInTimed(1);
  QSignalSpy inProgress(mill.get(), &OQuarvelin::jogInProgress);
  QSignalSpy finished(mill.get(), &OQuarvelin::jogFinished);
  QSignalSpy canceled(mill.get(), &OQuarvelin::canceled);
  mill->startJog("x", 1);
  ASSERT_TRUE(waitUntil([&] { return inProgress.count() == 1; }));
  // Taken before the cancel, so that the wait below can recognise the closing job as a newer one.
  const size_t before = jobs.size();
  mill->cancel(false, false);
  // Checked without running the event loop in between: the signal is emitted within the call.
  EXPECT_EQ(canceled.count(), 1);
  // The closing template comes back: the machine is at rest again.
  ASSERT_TRUE(waitUntil([&] { return jobs.size() > before && !openMarks.contains(jobs.back().mark); }));
  EXPECT_LE(mill->tinyg()->tinygState()->state(), 4);
  // Checked only after the closing job is answered, when a late report of rest would already have
  // had its chance to end the jog.
  EXPECT_EQ(finished.count(), 0);
  EXPECT_FALSE(mill->jogActive());
}

// A press and release again within the second the writer waits after a
// stop: the second jog is still queued behind the first stop's closing lines
// when its own stop goes out, and must never reach the controller after it.
TEST_F(TimedMachineTest, AJogStillQueuedWhenItsStopGoesOutIsNeverSent) {
  plugInTimed(1);
  QSignalSpy inProgress(mill.get(), &OQuarvelin::jogInProgress);
  mill->startJog("x", 1);
  ASSERT_TRUE(waitUntil([&] { return inProgress.count() == 1; }));
  mill->cancel(false, false);
  mill->startJog("y", 1);
  mill->cancel(false, false);
  ASSERT_TRUE(waitIdle()) << received().join('\n').toStdString();
  const QStringList lines = received();
  // The quotes limit the match to the JSON key; the first jog went out once and was not repeated
  // after the stops.
  EXPECT_EQ(lines.filter("\"jogx\"").size(), 1) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.filter("\"jogy\"").isEmpty()) << lines.join('\n').toStdString();
}

TEST_F(TimedMachineTest, AJogEndsAtTheFirstReportOfRest) {
  // Slow enough for the state to show the jog, unlike the instant case above, so its end comes
  // from the state returning to rest.
  plugInTimed(20);
  QSignalSpy inProgress(mill.get(), &OQuarvelin::jogInProgress);
  QSignalSpy finished(mill.get(), &OQuarvelin::jogFinished);
  mill->startJogIncremental("x", 3);
  EXPECT_TRUE(waitUntil([&] { return finished.count() == 1; }));
  EXPECT_EQ(inProgress.count(), 1);
}

TEST(ScreenRotationTest, ButtonsAreDisabledWithoutTheScripts) {
  UserFolders folders;
  RecordingPowerBackend power;
  OSleepWatcher sleepWatcher(power);
  FakeUsbBus bus;
  const QString scripts = folders.path("scripts");
  // Set before the machine object is built, so the folder is in place whenever the object reads
  // it.
  OSettings().setValue("v0/screen/rotateScriptFolder", scripts);
  OQuarvelin mill(power, &sleepWatcher, bus.factory());
  EXPECT_FALSE(mill.canRotateLeftMount());
  writeFile(scripts + "/rotateLeft.sh", "#!/bin/sh\n");
  EXPECT_FALSE(mill.canRotateLeftMount());  // not executable
  // The same object changes its answer once the file becomes executable, so the check looks at the
  // file anew and keeps no earlier result.
  QFile(scripts + "/rotateLeft.sh").setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  EXPECT_TRUE(mill.canRotateLeftMount());
  EXPECT_FALSE(mill.canRotateRightMount());
  mill.rotateRightMount();  // nothing to run: logged and ignored
}

}  // namespace

// One-off programs on the machine: the text and flags that reach the
// controller, the end of a run by its mark, and the aborts.
#include <QSignalSpy>
#include <QTemporaryDir>

#include "machine/mill/ORunGCode.h"
#include "mill_test_support.h"
#include "support/signal_recorder.h"

namespace {

// Runs programs through ORunGCode against the machine object and the simulated controller of
// MillTest. Each test notes jobs.size() before it starts the run, so the job at that index is the
// one its own start produced, whatever plugging in has started before. startAndWait returns once
// that job exists, and the tests then look at its flags, at its lines through body, and at the
// signals of the run.
class RunGCodeTest : public MillTest {
protected:
  // The body lines of a started job: without sandbox lines and mark.
  static QStringList body(const StartedJob& job) {
    // The mark is the last line, behind the line that closes the sandbox. A job with both flags
    // thus loses one line in front and two at the end: five lines leave "G0X2.5" and "M0". The
    // list has to hold these lines, since removeFirst and removeLast need one that is not empty.
    QStringList lines = job.lines;
    if (job.flags & OMachineRunnable::CompletionMark) lines.removeLast();
    if (job.flags & OMachineRunnable::Sandbox) {
      lines.removeFirst();
      lines.removeLast();
    }
    return lines;
  }

  // Starts the run and waits until the driver has started its job.
  bool startAndWait(ORunGCode& run, size_t from) {
    // The start is a signal of the run. The caller must have read from before this, otherwise the
    // new job is already counted and the wait looks for a second one.
    emit run.start();
    return waitUntil([&] { return jobs.size() > from; });
  }
};

TEST_F(RunGCodeTest, TheLineAndTheDefaultM0RunInASandboxAndFinishAfterTheResume) {
  ASSERT_TRUE(plugIn());
  ORunGCode run;
  run.setMachine(mill.get());
  run.setGcode("G0 X{{x}}");
  run.setVars({{"x", 2.5}});
  QSignalSpy finished(&run, &ORunGCode::finished);
  const size_t from = jobs.size();
  ASSERT_TRUE(startAndWait(run, from));
  EXPECT_TRUE(run.running());
  const StartedJob job = jobs[from];
  EXPECT_EQ(job.flags, OMachineRunnable::Sandbox | OMachineRunnable::CompletionMark);
  // No suffix is set here, so the M0 is the default one. The variable is filled in and the blank
  // dropped: "G0 X{{x}}" with 2.5 becomes "G0X2.5".
  EXPECT_EQ(body(job), QStringList({"G0X2.5", "M0"}));
  // The program pause holds the mark until the user resumes.
  ASSERT_TRUE(waitUntil([&] { return received().contains("M0"); }));
  EXPECT_EQ(finished.count(), 0);
  mill->resume();
  ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
  EXPECT_FALSE(run.running());
  // The position may be reported later than the mark, so it is waited for. 2.5 has an exact binary
  // form, which allows the comparison with ==.
  EXPECT_TRUE(waitUntil([&] { return mill->gcodeState()->mpos()->x() == 2.5; }));
}

TEST_F(RunGCodeTest, WithoutSuffixAndSandboxOnlyTheProgramAndItsMarkAreSent) {
  ASSERT_TRUE(plugIn());
  ORunGCode run;
  run.setMachine(mill.get());
  run.setGcode("G0 Y3");
  // Without the M0 nothing pauses the program, so finished comes below without a resume.
  run.setSuffix("");
  run.setRunInModalSandbox(false);
  QSignalSpy finished(&run, &ORunGCode::finished);
  const size_t from = jobs.size();
  ASSERT_TRUE(startAndWait(run, from));
  // Compared for equality, so a sandbox flag left on would fail here.
  EXPECT_EQ(jobs[from].flags, OMachineRunnable::CompletionMark);
  EXPECT_EQ(body(jobs[from]), QStringList({"G0Y3"}));
  EXPECT_TRUE(waitUntil([&] { return finished.count() == 1; }));
}

// A name in parentheses inside a "({{name}})" comment would close the
// comment early and leave a ")" the controller refuses.
TEST_F(RunGCodeTest, ACommentNeverNestsParentheses) {
  ASSERT_TRUE(plugIn());
  ORunGCode run;
  run.setMachine(mill.get());
  // Filling in the name gives "((rapidToLoading))", and the inner pair has to go. The second line
  // shows the same for parentheses typed in the program itself: "(to (the) side)" becomes "(to the
  // side)".
  run.setGcode("({{name}})\nG0 X1 (to (the) side)");
  run.setVars({{"name", "(rapidToLoading)"}});
  run.setSuffix("");
  QSignalSpy finished(&run, &ORunGCode::finished);
  const size_t from = jobs.size();
  ASSERT_TRUE(startAndWait(run, from));
  EXPECT_EQ(body(jobs[from]), QStringList({"(rapidToLoading)", "G0X1(to the side)"}));
  EXPECT_TRUE(waitUntil([&] { return finished.count() == 1; }));
  EXPECT_TRUE(mill->gcodeState()->errorMessage().isEmpty()) << mill->gcodeState()->errorMessage().toStdString();
}

TEST_F(RunGCodeTest, ASecondStartWhileRunningQueuesNothing) {
  ASSERT_TRUE(plugIn());
  ORunGCode run;
  run.setMachine(mill.get());
  run.setGcode("G0 X1");
  QSignalSpy running(&run, &ORunGCode::runningChanged);
  const size_t from = jobs.size();
  emit run.start();
  // Nothing waits between the two starts, so the second one meets a run whose first start is not
  // yet through.
  emit run.start();
  ASSERT_TRUE(waitUntil([&] { return received().contains("M0"); }));
  mill->resume();
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(jobs.size(), from + 1);
  // One change to running and one back at the end; the second start adds none.
  EXPECT_EQ(running.count(), 2);
}

TEST_F(RunGCodeTest, WithoutAMachineStartDoesNothing) {
  ORunGCode run;
  run.setGcode("G0 X1");
  SignalRecorder recorder(&run);
  emit run.start();
  // The recorder also sees the emitted start itself. That it stands alone shows that neither a
  // running change nor an abort nor a finish followed.
  EXPECT_EQ(recorder.names, QStringList({"start"}));
  EXPECT_FALSE(run.running());
}

TEST_F(RunGCodeTest, GcodeAndFileReplaceEachOther) {
  QTemporaryDir dir;
  const QString path = dir.filePath("program.nc");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The length is given because the text has a zero byte inside: 13 bytes up to the second line
  // feed, the zero, and 8 for "trailing" make 22. Without it the array would end at the zero.
  file.write(QByteArray("G0 X1\nG0 Y\xc3\xa9\n\0trailing", 22));
  file.close();

  ORunGCode run;
  run.setGcode("G0 Z1");
  SignalRecorder recorder(&run);
  run.setFile(path);
  EXPECT_EQ(recorder.names, QStringList({"gcodeChanged", "fileChanged"}));
  // The text stops at the zero byte, and the two bytes c3 a9 are read as one UTF-8 character.
  EXPECT_EQ(run.gcode(), QString::fromUtf8("G0 X1\nG0 Y\xc3\xa9\n"));
  recorder.names.clear();
  run.setGcode("G0 Z2");
  // The order is the reverse of setFile: the old file name goes first, then the new text is
  // announced.
  EXPECT_EQ(recorder.names, QStringList({"fileChanged", "gcodeChanged"}));
  EXPECT_TRUE(run.file().isEmpty());

  // Loads a program that exists first, so that the missing file below has a text to clear.
  run.setFile(":/nc/Jog.nc");
  EXPECT_FALSE(run.gcode().isEmpty());
  run.setFile(dir.filePath("missing.nc"));
  EXPECT_TRUE(run.gcode().isEmpty());
}

// A run held at its M0 waits for a mark that will not come by itself.
TEST_F(RunGCodeTest, CancelEmergencyStopAndDisconnectionEndARunningProgram) {
  enum class Ending { Cancel, EmergencyStop, Disconnect };
  for (Ending ending : {Ending::Cancel, Ending::EmergencyStop, Ending::Disconnect}) {
    SCOPED_TRACE(int(ending));
    ASSERT_TRUE(plugIn());
    ORunGCode run;
    run.setMachine(mill.get());
    run.setGcode("G0 X1");
    QSignalSpy aborted(&run, &ORunGCode::abort);
    QSignalSpy finished(&run, &ORunGCode::finished);
    emit run.start();
    ASSERT_TRUE(waitUntil([&] { return received().contains("M0"); }));
    ASSERT_TRUE(run.running());
    switch (ending) {
      case Ending::Cancel:
        mill->cancel();
        break;
      case Ending::EmergencyStop:
        mill->machineState()->setEstop(true);
        break;
      case Ending::Disconnect:
        mill->disconnect();
        EXPECT_TRUE(mill->gcodeState()->errorMessage().contains("connection"))
            << mill->gcodeState()->errorMessage().toStdString();
        break;
    }
    // No wait stands before these checks, so the abort has to come within the call that ended the
    // program.
    EXPECT_EQ(aborted.count(), 1);
    EXPECT_FALSE(run.running());
    if (ending == Ending::Cancel) {
      openMarks.clear();  // the cancel dropped the job that waited for its mark
      EXPECT_TRUE(waitIdle());
    }
    EXPECT_EQ(finished.count(), 0);
    // Leaves the bus as the next round expects it, since each round plugs the controller in again.
    mill->disconnect();
    bus.unplug(simulator->primaryPort());
    openMarks.clear();
  }
}

TEST_F(RunGCodeTest, AnotherMachineLeavesNoConnectionToTheFirst) {
  FakeUsbBus otherBus;
  OQuarvelin other(power, &sleepWatcher, otherBus.factory());
  // Declared after both machines, so the run is destroyed before the machines it was connected to.
  ORunGCode run;
  QSignalSpy machineChanged(&run, &ORunGCode::machineChanged);
  run.setMachine(mill.get());
  run.setMachine(mill.get());
  run.setMachine(&other);
  // Three calls give two changes: setting the same machine again is silent.
  EXPECT_EQ(machineChanged.count(), 2);
  QSignalSpy aborted(&run, &ORunGCode::abort);
  // The signals are emitted by hand, one for each way a machine can end a run, so no controller
  // has to be plugged in.
  emit mill->canceled();
  emit mill->machineState()->estopChanged(true);
  emit mill->machineState()->connectedChanged(false);
  EXPECT_EQ(aborted.count(), 0);
  emit other.canceled();
  EXPECT_EQ(aborted.count(), 1);
}

}  // namespace

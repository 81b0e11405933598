// A file dialog open while a job cuts, through the real binary on the
// simulated controller: the job's stop and pause and the ways to quit act
// as they do without it.
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>

#include "app_runner.h"

namespace {

// How each dialog is opened while the job cuts, and its name to wait on.
struct DialogWay {
  const char* name;
  const char* open;
  const char* dialog;
};

// FILE SETUP's OPEN FILE lies under the MILLING dialog while the job runs:
// its handler opens the dialog as its click would.
const DialogWay kOpenFile{"OpenFile", "call openFileButton clicked\n", "fileDialog"};
const DialogWay kSaveWorkspace{"SaveWorkspace", "key Ctrl+S\n", "fileDialog"};
// From the console's own window, which stays on screen beside its dialog.
const DialogWay kConsoleSave{"ConsoleSave",
                             "key Ctrl+G\n"
                             "click consoleDetach\n"
                             "wait debugConsoleWindow visible true\n"
                             "click consoleSave\n",
                             "saveLogDialog"};

// What the user does with the dialog open, and what reaches the controller
// for it: the kill of the job, or the feed hold.
struct ActionWay {
  const char* name;
  const char* step;
  const char* effect;
  bool quits;
};

// Pressed where the focus is: in the dialog.
const ActionWay kCtrlQ{"CtrlQ", "key Ctrl+Q filedialog", "real-time 0x04", true};
const ActionWay kCloseButton{"CloseButton", "call mainWindow close", "real-time 0x04", true};
const ActionWay kStopJob{"StopJob", "click stopButton", "real-time 0x04", false};
const ActionWay kPauseJob{"PauseJob", "click pauseButton", "real-time 0x21", false};

struct DialogCase {
  DialogWay dialog;
  ActionWay action;
};

void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.dialog.name << c.action.name; }

class DialogDuringJobTest : public JourneyAppTest, public ::testing::WithParamInterface<DialogCase> {};

// The job is slowed to a real machine's pace once it starts, so that it
// still cuts its first slot when the dialog is open and the user acts.
TEST_P(DialogDuringJobTest, TheActionTakesEffectWithTheDialogOpen) {
  const DialogCase& c = GetParam();
  const std::string name = std::string(c.dialog.name) + c.action.name;
  const QByteArray open = picture(("dialog_open_" + name + ".png").c_str());
  const QByteArray after = picture(("dialog_after_" + name + ".png").c_str());
  QFile::remove(QString::fromUtf8(open));
  QFile::remove(QString::fromUtf8(after));
  const QByteArray dialog = c.dialog.dialog;
  const bool console = dialog == "saveLogDialog";
  QByteArray script = startTheJob([](int) { return QByteArray(); }) +
                      "wait jobLineText text Line 7\n"
                      "wait pauseButton enabled true\n" + c.dialog.open +
                      "wait " + dialog + " visible true\n"
                      "screenshot " + open + (console ? " debugConsoleWindow" : "") + "\n" +
                      (console ? "wait debugConsoleWindow visible true\n" : "") + c.action.step + "\n";
  if (QByteArray(c.action.name) == "StopJob")
    script += "wait jobStatusDialog visible false\n"
              "wait stateMachine idle true\n";
  if (QByteArray(c.action.name) == "PauseJob")
    script += "wait pauseButton text RESUME JOB\n"
              "wait pauseButton enabled true\n";
  if (!c.action.quits)
    script += "screenshot " + after + "\n"
              "wait " + dialog + " visible true\n"
              "call " + dialog + " close\n"
              "wait " + dialog + " visible false\n"
              "quit\n";

  // From the step on, what the controller has received is watched for the
  // action's effect. The record is counted at each step before it: the
  // effect may reach the controller before the test reads the step's line.
  RecordingSimulator* simulator = nullptr;
  int receivedAtLastStep = 0;
  int receivedBefore = -1;
  QElapsedTimer sinceStep;
  qint64 effectAfterMs = -1;
  const QString step = "Test driver: " + QString::fromLatin1(c.action.step);
  onStep = [&](const QString& logged) {
    if (!simulator || sinceStep.isValid()) return;
    if (logged.startsWith(step)) {
      receivedBefore = receivedAtLastStep;
      sinceStep.start();
    } else {
      receivedAtLastStep = int(simulator->received().size());
    }
  };
  const auto see = [&](const QStringList& lines) {
    if (sinceStep.isValid() && effectAfterMs < 0 && lines.mid(receivedBefore).contains(c.action.effect))
      effectAfterMs = sinceStep.elapsed();
  };
  storeDisableViz(home.path(), true);
  SimulatorRun how;
  how.options = timedScene();
  how.files = QStringList{writeProgram()};
  how.throughLink = true;
  how.before = [&](RecordingSimulator& sim) {
    simulator = &sim;
    EXPECT_TRUE(sim.command("speed 1 from N"));
  };
  how.during = [&](RecordingSimulator& sim) { see(sim.received()); };
  // Looked at once more as the application has ended; after a quit, the
  // clean-up that turns the spindle off follows the kill.
  how.takenAfterExit = [&](const QStringList& lines) {
    see(lines);
    return !c.action.quits || lines.lastIndexOf("M5") > lines.lastIndexOf("real-time 0x04");
  };
  QStringList received;
  how.received = &received;
  const AppRun result = runOnSimulator(script, how);
  const QString transcript = received.join('\n');
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  // Seen at the run's next poll (every 100 ms) or its end.
  ASSERT_GE(receivedBefore, 0) << result.log.toStdString();
  EXPECT_GE(effectAfterMs, 0) << c.action.effect << " never came\n" << transcript.toStdString();
  EXPECT_LE(effectAfterMs, 3000) << transcript.toStdString();
  // The job was cutting its first slot: nothing of the second was sent.
  EXPECT_FALSE(received.filter(QRegularExpression("^N\\d+ G01 X25 F30")).isEmpty()) << transcript.toStdString();
  EXPECT_TRUE(received.filter(QRegularExpression("^N\\d+ G00 X5 Y10")).isEmpty()) << transcript.toStdString();
  if (QByteArray(c.action.effect) == "real-time 0x04") {
    const int kill = int(received.lastIndexOf("real-time 0x04"));
    EXPECT_EQ(received.mid(kill).filter(QRegularExpression("^N\\d+ ")), QStringList()) << transcript.toStdString();
  }
  expectPicture(open);
  if (!c.action.quits) expectPicture(after);
}

std::vector<DialogCase> dialogCases() {
  std::vector<DialogCase> cases;
  for (const DialogWay& dialog : {kOpenFile, kSaveWorkspace, kConsoleSave})
    for (const ActionWay& action : {kCtrlQ, kCloseButton, kStopJob, kPauseJob}) cases.push_back({dialog, action});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EachDialogAndAction, DialogDuringJobTest, ::testing::ValuesIn(dialogCases()),
                         [](const ::testing::TestParamInfo<DialogCase>& info) {
                           return std::string(info.param.dialog.name) + info.param.action.name;
                         });

}  // namespace

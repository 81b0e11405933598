// G-code programs that the reader cannot take whole, through the real
// binary on the simulated controller: what the user is shown, and what
// reaches the controller.
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "app_runner.h"
#include "plan/motion/board_cam_programs.h"

namespace {

class GCodeProgramJourneyTest : public JourneyAppTest {
 protected:
  // The journey's first slot in inches; the moves as they are sent.
  static QStringList inchMoves() {
    return {"G00 Z0.2", "G00 X0.2 Y0.2", "G01 Z-0.02 F4", "G01 X1 F1.2", "G00 Z0.2"};
  }
};

// The common header line cancels modes this dialect never turns on: it is
// taken, and the controller gets its G20 before the first move, so the
// inch program is cut in inches.
TEST_F(GCodeProgramJourneyTest, TheCommonHeaderLineKeepsItsInchesAndIsMilled) {
  const QByteArray done = picture("gcode_header_job_done.png");
  QFile::remove(QString::fromUtf8(done));
  storeDisableViz(home.path(), true);
  const QString program = home.path() + "/header.nc";
  writeText(program, "%\n(an inch program with the common header)\nG17 G20 G40 G49 G80\nG90\nT1 M6\n" +
                         inchMoves().join('\n').toUtf8() + "\nM30\n%\n");
  const QByteArray script = "wait readingDialog visible false\n" + kHomeWithAToolToTheSummary +
                            "wait summaryCard_0 visible true\n"
                            "wait millAllButton enabled true\n" + kMillAllToTheCleanUpPrompt +
                            "screenshot " + done + "\n"
                            "quit\n";
  QStringList received;
  const AppRun result = runOnTimedScene(script, {program}, &received);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  const int header = int(received.indexOf(QRegularExpression("^N\\d+ G17 G20\\s*$")));
  const int firstMove = int(received.indexOf(QRegularExpression("^N\\d+ G0[01] .*")));
  EXPECT_GE(header, 0) << received.join('\n').toStdString();
  EXPECT_GT(firstMove, header) << received.join('\n').toStdString();
  // Nothing turns millimetres back on between the header and the moves.
  for (int i = header + 1; i < firstMove; i++)
    EXPECT_FALSE(received[i].contains("G21")) << received[i].toStdString();
  EXPECT_EQ(sentMoves(received), inchMoves()) << received.join('\n').toStdString();
  expectPicture(done);
}

// A program that lost a line with its move names the line on its card and
// cannot be milled: nothing of it reaches the controller. A file of
// comments beside it says it holds nothing to mill and is not offered
// either.
TEST_F(GCodeProgramJourneyTest, AProgramThatLostAMoveAndAFileOfCommentsAreNotOffered) {
  const QByteArray summary = picture("gcode_dropped_move_summary.png");
  QFile::remove(QString::fromUtf8(summary));
  storeDisableViz(home.path(), true);
  const QString program = home.path() + "/dropped.nc";
  writeText(program, "(a move the reader cannot take, on line 7)\nG21 G90\nT1 M6\nG0 Z5\nG0 X5 Y5\n"
                     "G1 Z-0.5 F100\nG1 X1e9 Y20\nG1 X25 F30\nG0 Z5\nM30\n");
  const QString comments = home.path() + "/comments.nc";
  writeText(comments, "(nothing but comments)\n; not a single move\n");
  const QByteArray failure = "Line 7 was skipped: Expected start of gcode word, parameter, or comment but found 'e'; "
                             "lost with it: G1 X1e9 Y20. Without it the rest of the program would run differently, so "
                             "it is not milled.";
  const QByteArray script = "wait readingDialog visible false\n" + kHomeWithAToolToTheSummary +
                            "wait summaryCard_0/planMessage_0 message " + failure + "\n"
                            "wait summaryCard_1/planMessage_0 message The file contains no millable data\n"
                            "wait stateMachine idle true\n"
                            "wait summaryCard_0/millSingleFileButton enabled false\n"
                            "wait summaryCard_1/millSingleFileButton enabled false\n"
                            "wait millAllButton enabled false\n"
                            "screenshot " + summary + "\n"
                            "quit\n";
  QStringList received;
  const AppRun result = runOnTimedScene(script, {program, comments}, &received);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  expectTouchedOffAndNoProgramSent(received);
  expectPicture(summary);
}

// A board converter's drill program of 120 holes (387 lines), its header
// with the arc-centre mode G91.1 and the drill pass as plain moves, is
// milled whole: every block reaches the controller once and in order,
// nothing of G91.1 among them. Its minutes of drilling on the machine keep
// the job long enough for the clean-up prompt at the end.
TEST_F(GCodeProgramJourneyTest, ABoardConvertersDrillProgramIsMilledWhole) {
  const QByteArray done = picture("gcode_board_drill_job_done.png");
  QFile::remove(QString::fromUtf8(done));
  storeDisableViz(home.path(), true);
  const QString program = home.path() + "/milldrill.nc";
  const QByteArray text = QByteArray::fromStdString(qvd::test::board_cam_drill_program(120));
  writeText(program, text);
  const QByteArray script = "wait readingDialog visible false\n" + kHomeWithAToolToTheSummary +
                            "wait summaryCard_0 visible true\n"
                            "wait millAllButton enabled true\n"
                            "wait millAllHeldBy visible false\n" + kMillAllToTheCleanUpPrompt +
                            "screenshot " + done + "\n"
                            "quit\n";
  QStringList received;
  const AppRun result = runOnTimedScene(script, {program}, &received);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  // The file's moves, with their numbers as the controller gets them
  // ("X5.08000" is sent as "X5.08").
  QStringList moves;
  for (const QByteArray& line : text.split('\n')) {
    const QStringList words = QString::fromUtf8(line).section('(', 0, 0).split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty() || !words[0].contains(QRegularExpression("^G0[01]$")))
      continue;
    QStringList sent{words[0]};
    for (const QString& word : words.mid(1))
      sent << word.left(1) + QString::number(word.mid(1).toDouble(), 'g', 10);
    moves << sent.join(' ');
  }
  ASSERT_EQ(moves.size(), 4 + 3 * 120);
  EXPECT_EQ(sentMoves(received), moves) << received.join('\n').toStdString();
  // Each block once, in order.
  QList<int> numbers;
  for (const QString& line : received)
    if (const auto m = QRegularExpression("^N(\\d+) ").match(line); m.hasMatch()) numbers << m.captured(1).toInt();
  QList<int> expected;
  for (int n = 1; n <= numbers.size(); n++) expected << n;
  EXPECT_EQ(numbers, expected) << received.join('\n').toStdString();
  EXPECT_EQ(received.filter(QRegularExpression("G91|G90\\.1")), QStringList()) << received.join('\n').toStdString();
  expectPicture(done);
}

// A program refused for a drilling cycle, alone: FILE SETUP says over NEXT
// why it cannot be milled while no tool is chosen, and on the summary MILL
// ALL is not offered, with the refusal, which says how to export the file,
// over it.
TEST_F(GCodeProgramJourneyTest, MillAllIsNotOfferedForARefusedProgramAndSaysWhy) {
  const QByteArray fileSetup = picture("gcode_refused_file_setup.png");
  const QByteArray summary = picture("gcode_refused_mill_all.png");
  QFile::remove(QString::fromUtf8(fileSetup));
  QFile::remove(QString::fromUtf8(summary));
  storeDisableViz(home.path(), true);
  const QString program = home.path() + "/cycles.nc";
  writeText(program, "G21 G90\nT1 M6\nG0 Z2\nG98 G81 R1 Z-1.8 X5 Y5 F300\nX10\nG80\nM30\n");
  const QByteArray refusal = "Line 4 was skipped: Invalid or unsupported command \"G98\"; lost with it: G98 G81 R1 Z-1.8 "
                             "X5 Y5 F300. Without it the rest of the program would run differently, so it is not "
                             "milled. Export drilling as plain moves, without drilling cycles (G81 to G89, G98, G99).";
  const QByteArray heldBy = "\u201ccycles.nc\u201d cannot be milled: " + refusal;
  // Up to FILE SETUP, before a tool is chosen for the plan.
  const int toolChoice = kHomeWithAToolToTheSummary.indexOf("click toolCombo_0\n");
  ASSERT_GT(toolChoice, 0);
  const QByteArray script = "wait readingDialog visible false\n" + kHomeWithAToolToTheSummary.left(toolChoice) +
                            "wait estimateNext enabled false\n"
                            "wait estimateNextHeldBy text " + heldBy + "\n"
                            "screenshot " + fileSetup + "\n" + kHomeWithAToolToTheSummary.mid(toolChoice) +
                            "wait summaryCard_0/planMessage_0 message " + refusal + "\n"
                            "wait summaryCard_0/planWarnings title CANNOT BE MILLED\n"
                            "wait stateMachine idle true\n"
                            "wait summaryCard_0/millSingleFileButton enabled false\n"
                            "wait millAllButton enabled false\n"
                            "wait millAllHeldBy text " + heldBy + "\n"
                            "screenshot " + summary + "\n"
                            "quit\n";
  QStringList received;
  const AppRun result = runOnTimedScene(script, {program}, &received);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  expectTouchedOffAndNoProgramSent(received);
  expectPicture(fileSetup);
  expectPicture(summary);
}

// A program stop with a message comment before it, as LinuxCNC programs
// have: while the controller waits there the job says so, with the
// message, and offers CONTINUE instead of PAUSE JOB; CONTINUE is the cycle
// start, and the rest of the program is cut.
TEST_F(GCodeProgramJourneyTest, AProgramStopSaysSoWithItsMessageAndContinueGoesOn) {
  const QByteArray stopped = picture("gcode_program_stop.png");
  QFile::remove(QString::fromUtf8(stopped));
  storeDisableViz(home.path(), true);
  const QString program = home.path() + "/stop.nc";
  const QStringList moves{"G00 Z5", "G00 X5 Y5", "G01 Z-0.5 F100", "G01 X25 F30", "G01 X5 F300", "G00 Z5"};
  // The slow slot before the stop gives the simulator time to hold there.
  writeText(program, "(a program stop)\nG21 G90\nT1 M6\n" + moves.mid(0, 4).join('\n').toUtf8() +
                         "\n(MSG, Turn the clamp over)\nM0\n" + moves.mid(4).join('\n').toUtf8() + "\nM30\n");
  const QByteArray script = "wait readingDialog visible false\n" + kHomeWithAToolToTheSummary +
                            "wait millAllButton enabled true\n"
                            "click millAllButton\n"
                            "wait confirmDialog visible true\n"
                            "call confirmDialog accept\n"
                            "wait jobStatusDialog visible true\n"
                            "wait pauseButton text CONTINUE\n"
                            "wait programStopText visible true\n"
                            "watch programStopText text\n"
                            "wait pauseButton enabled true\n"
                            "screenshot " + stopped + "\n"
                            "click pauseButton\n"
                            "wait queryCleanupDialog visible true\n"
                            "quit\n";
  SimulatorRun how;
  how.options = timedScene();
  how.files = QStringList{program};
  QStringList received;
  how.received = &received;
  // The one-off programs before the job end at their stops, as on the
  // machine; the job's own stop holds until cycle start.
  bool holding = false;
  how.during = [&holding](RecordingSimulator& sim) {
    if (!holding && !sim.received().filter(QRegularExpression("^N\\d+ G0[01] ")).isEmpty())
      holding = sim.command("stops hold");
  };
  const AppRun result = runOnSimulator(script, how);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  EXPECT_EQ(watchedValues(result.log, "programStopText", "text").value(0),
            "The program stops here (M0) and waits: \u201cTurn the clamp over\u201d. Press CONTINUE to go on.")
      << result.log.toStdString();
  // CONTINUE's cycle start after the stop; every move sent once.
  const int stop = int(received.indexOf(QRegularExpression("^N\\d+ M0+\\s*$")));
  EXPECT_GE(stop, 0) << received.join('\n').toStdString();
  EXPECT_GT(int(received.indexOf("real-time 0x7e", stop)), stop) << received.join('\n').toStdString();
  EXPECT_EQ(sentMoves(received), moves) << received.join('\n').toStdString();
  expectPicture(stopped);
}

}  // namespace

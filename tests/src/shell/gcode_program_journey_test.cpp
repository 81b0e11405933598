// G-code programs that the reader cannot take whole, through the real
// binary on the simulated controller: what the user is shown, and what
// reaches the controller.
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "app_runner.h"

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

}  // namespace

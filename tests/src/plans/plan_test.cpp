/*
 * Follows G-code from text to a plan that may be cut: the text is parsed into blocks, the blocks
 * are split at tool changes into workplans, and messages sorted by priority decide whether the
 * plan is ready. Tests enter this path at different depths: a temporary file through the factory
 * and load(), bytes through loadFromByteArray(), or programs handed straight to a HeldPlan. On
 * that last route, tests that read the plan's own messages first set its progress to 100. Loaded
 * plans also need a tool mapped to every key, or the Failure about unselected tools keeps them
 * from being ready.
 */
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

#include "libraries/OMillTool.h"
#include "libraries/OSettings.h"
#include "machine/OMillSetup.h"
#include "motion/default_controller.h"
#include "motion/gcode_parser.h"
#include "motion/gcode_parser.h"
#include "plans/OGCodePlan.h"
#include "plans/OPlanListModel.h"
#include "plans/WorkplanSimulation.h"
#include "plan/motion/board_cam_programs.h"
#include "plans_test_support.h"
#include "support/user_folders.h"

namespace {

// The expected block counts add up to the lines of each program, so a split loses nothing. Blocks
// ahead of the first tool change go to the first tool's workplan: in the first case G0 Z5, T1 M06
// and G1 X1 are the 3 blocks of tool 1.
TEST(PlanTest, ProgramIsSplitAtItsToolChanges) {
  // A T word that repeats the current number does not split, so T1 M06 twice stays one workplan of
  // 4 blocks, while an M06 without a T word starts a second workplan for the same tool. T counts
  // even without M06, a fraction is cut off (T2.7 gives 2), and -1 stands for a program that names
  // no tool.
  const struct {
    const char* program;
    std::vector<int> tools;
    std::vector<int> blockCounts;
  } kCases[] = {
      {"G0 Z5\nT1 M06\nG1 X1\nT2 M06\nG1 X2\n", {1, 2}, {3, 2}},
      {"T1 M06\nG1 X1\nT1 M06\nG1 X2\n", {1}, {4}},
      {"T1 M06\nG1 X1\nM06\nG1 X2\n", {1, 1}, {2, 2}},
      {"T3\nG1 X1\n", {3}, {2}},
      {"G1 X1\n", {-1}, {1}},
      {"T2.7 M06\nG1 X1\n", {2}, {2}},
      {"T1 M06\nT2 M06\nT1 M06\nG1 X1\n", {1, 2, 1}, {1, 1, 2}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.program);
    HeldPlan plan;
    const QList<OWorkplan*> workplans = plan.workplansFromProgram(parseProgram(c.program));
    EXPECT_EQ(toolNumbers(workplans), c.tools);
    std::vector<int> counts;
    for (OWorkplan* workplan : workplans)
      counts.push_back(workplan->blockCount());
    EXPECT_EQ(counts, c.blockCounts);
  }
}

// A tool change is inserted before each tool comment, numbered by the tool's name in order of
// first appearance: the end mill is T1, the v-bit T2, and the end mill's return is T1 again rather
// than T3.
TEST(PlanTest, OlderExportGetsToolChangesAndLosesItsProgramEnds) {
  // The input mixes CRLF and LF, and the rewrite must leave each existing line end as it was. M300
  // and the M30 inside a comment guard against matching too loosely: only the M30 that stands as
  // its own command goes.
  const QByteArray older =
      "(<QVD>)\r\n(tool: end mill 1/32)\r\nG1 X1\r\n(tool: v-bit)\nG1 X2 (M30 kept in a comment)\n"
      "(tool: end mill 1/32)\nM300\nM30\n(MSG@end)\n";
  ASSERT_TRUE(OGCodePlan::isOlderExport(older));
  const QByteArray rewritten = OGCodePlan::rewriteOlderExport(older);
  // The removed M30 and end message leave their line breaks behind, which is why the expected text
  // ends in three newlines: one closes M300, the other two are the emptied lines.
  EXPECT_EQ(rewritten,
            "(<QVD>)\r\n\nT1M6\n(tool: end mill 1/32)\r\nG1 X1\r\n\nT2M6\n(tool: v-bit)\nG1 X2 (M30 kept in a comment)\n"
            "\nT1M6\n(tool: end mill 1/32)\nM300\n\n\n");
  // A header followed by an export version is not an older export, and neither is one that has a
  // blank line ahead of the header, so the header must come first in the file.
  EXPECT_FALSE(OGCodePlan::isOlderExport("(<QVD>)\n(Export version: 2)\n"));
  EXPECT_FALSE(OGCodePlan::isOlderExport("\n(<QVD>)\n"));
}

TEST(PlanTest, GCodeFileBecomesOneWorkplanPerToolWithTimesAndBoxes) {
  // Tool 1 is used, left and used again, which makes three workplans but just two rows in the tool
  // list. The upper-case suffix also has to be accepted by the factory.
  TempFile file("part.GCODE",
                "G21 G90\nT1 M06\nG0 Z5\nG1 Z-1 F300\nG1 X20 Y10 F600\nT2 M06\nG0 Z5\nG2 X30 Y10 I5 J0\nT1 M06\nG1 X0\n");
  std::unique_ptr<OPlan> plan(OPlan::createFromUrl(file.url, nullptr));
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->name(), "part.GCODE");
  ASSERT_TRUE(plan->load());
  EXPECT_EQ(toolNumbers(plan->workplans()), (std::vector<int>{1, 2, 1}));
  ASSERT_EQ(plan->tools()->rowCount(), 2);
  EXPECT_EQ(plan->tools()->entries()[0].display.toString(), "T1");
  // The last workplan has a single move and no feed rate or position of its own, so its positive
  // time and filled box depend on state carried over from the workplans before it.
  for (OWorkplan* workplan : plan->workplans()) {
    EXPECT_GT(workplan->runningTime(), 0);
    EXPECT_FALSE(OMillSetup::isEmptyPosLimits(workplan->boundingBox()));
  }
  // The first part ends at X20. The arc to X30 belongs to the second workplan and must not widen
  // this box.
  EXPECT_DOUBLE_EQ(plan->workplans()[0]->boundingBox().max.xyz.x, 20);
  // Loading leaves the progress at 100, the value that tests building a HeldPlan by hand set
  // themselves.
  EXPECT_EQ(plan->progress(), 100);
  // No library tool is chosen yet.
  EXPECT_EQ(plan->messages()->joinedMessages(OPlanMessage::Failure, '\n'), "Milling tool(s) not selected");
  EXPECT_FALSE(plan->readyToCut());
}

// The tool row of a program without a T word has a name, not "T-1".
TEST(PlanTest, AProgramWithoutAToolNumberLabelsItsToolInWords) {
  TempFile file("part.nc", "G21 G90\nG0 Z5\nG1 X20 Y10 F600\n");
  std::unique_ptr<OPlan> plan(OPlan::createFromUrl(file.url, nullptr));
  // The null check comes first, so a factory that returns nothing fails the assertion instead of
  // being dereferenced.
  ASSERT_TRUE(plan && plan->load());
  ASSERT_EQ(plan->tools()->rowCount(), 1);
  // The key stays -1, the number a workplan without a T word carries. Only the text shown to the
  // user is put in words.
  EXPECT_EQ(plan->tools()->entries()[0].key.toInt(), -1);
  EXPECT_EQ(plan->tools()->entries()[0].display.toString(), "Tool (the program names none)");
}

// A number reader that follows the C locale would stop at the point under a comma-decimal locale
// and read X12.5 as 12. The whole program is therefore read under both locales and the results
// compared.
TEST(PlanTest, CommaDecimalLocaleReadsTheSameProgram) {
  const QByteArray program = "T1 M06\nG1 X12.5 Y0.25 Z-0.5 F450.5\nT2 M06\nG2 X20.5 Y0.25 I4 J0\n";
  // Flattens a plan to four numbers per workplan: running time, then the largest X, Y and Z. Index
  // 1 is thus the largest X of the first workplan. The plan is built inside the lambda, so each
  // call parses under the locale in force at that moment.
  auto summary = [&] {
    OGCodePlan plan;
    plan.loadFromByteArray(program);
    std::vector<double> values;
    for (OWorkplan* workplan : plan.workplans()) {
      values.push_back(workplan->runningTime());
      for (int axis = 0; axis < 3; axis++)
        values.push_back(workplan->boundingBox().max.xyz[axis]);
    }
    return values;
  };
  const std::vector<double> inC = summary();
  // The name is copied into a string because setlocale returns a pointer to storage that a later
  // call may overwrite. The copy is what restores the locale below.
  const std::string previous = setlocale(LC_ALL, nullptr);
  // A failed setlocale leaves the locale unchanged, so the skip has nothing to restore.
  if (!setlocale(LC_ALL, "de_DE.UTF-8"))
    GTEST_SKIP() << "no de_DE.UTF-8 locale";
  const std::vector<double> inGerman = summary();
  setlocale(LC_ALL, previous.c_str());
  // Exact equality is intended: the same text must give the same doubles, not merely close ones.
  // The check against 12.5 below rules out both readings being wrong in the same way.
  EXPECT_EQ(inGerman, inC);
  EXPECT_EQ(inC[1], 12.5);
}

// Loading and having something to mill are separate answers. Blank lines or comments alone load
// successfully and still carry a Failure, while an empty file, binary data, UTF-16 and prose do
// not load.
TEST(PlanTest, BadFilesGiveMessagesNotCrashes) {
  QByteArray longLine(10 * 1024 * 1024, 'X');
  const char* binary = "\u201cbad.nc\u201d is not a G-code program: it holds binary data, such as a picture or an archive, "
                       "not text.";
  const char* otherText = "\u201cbad.nc\u201d is not a G-code program: none of its lines holds a G-code word.";
  const struct {
    const char* name;
    // Inputs that hold NUL bytes give their length explicitly, since a QByteArray made from a
    // plain C string ends at the first NUL. Their NULs before a digit are written as three octal
    // digits, because a shorter escape would swallow the digit: \01 is one byte of value 1, \0001
    // is a NUL and the character 1.
    QByteArray bytes;
    bool loads;
    // The first Failure expected, or null where the text is not compared. The huge and negative T
    // words use null: they just have to load without harm.
    const char* failure;
  } kCases[] = {
      {"empty", "", false, "The file contains no millable data"},
      {"blank lines", "\n\r\n\n", true, "The file contains no millable data"},
      {"comments alone", "(nothing to cut yet)\n; still nothing\n", true, "The file contains no millable data"},
      {"UTF-16", QByteArray("\xff\xfeG\0001\0 \0X\0001\0\n\0", 14), false,
       "\u201cbad.nc\u201d is not UTF-8 or ASCII text: it is UTF-16 text. Save it as UTF-8 to open it."},
      {"UTF-16 without its mark", QByteArray("G\0001\0 \0X\0001\0\n\0", 12), false,
       "\u201cbad.nc\u201d is not UTF-8 or ASCII text: it is UTF-16 text. Save it as UTF-8 to open it."},
      {"NUL bytes", QByteArray("G1 X1\0\0G1 X2\n", 13), false, binary},
      {"binary junk", QByteArray("\x89PNG\r\n\x1a\n\xff\xfe\x01\x02", 12), false, binary},
      {"10 MB line", longLine, false, otherText},
      {"prose", "Cut the part from the stock.\nThen deburr it.\n", false, otherText},
      {"huge and negative T", "T99999999999 M06\nG1 X1\nT-4 M06\nG1 X2\n", true, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The name matters as well as the bytes, since the messages quote it.
    TempFile file("bad.nc", c.bytes);
    std::unique_ptr<OPlan> plan(OPlan::createFromUrl(file.url, nullptr));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->load(), c.loads);
    if (c.failure) {
      // value(0) yields an empty string when there is no Failure, so a missing message shows up as
      // a mismatch instead of an index out of range.
      EXPECT_EQ(messageTexts(*plan, OPlanMessage::Failure).value(0), QString::fromUtf8(c.failure))
          << messageTexts(*plan, OPlanMessage::Failure).join('\n').toStdString();
    }
    // A refused file must not leave a partial program behind that could still be offered for
    // cutting.
    if (!c.loads) {
      EXPECT_TRUE(plan->workplans().isEmpty());
      EXPECT_FALSE(plan->readyToCut());
    }
  }
}

// A picture renamed to a G-code suffix: nothing of it becomes a program or
// a skipped-line message, even where its bytes spell a word.
TEST(PlanTest, APictureRenamedToAGCodeSuffixIsRefusedWhole) {
  // The length is given because the header holds NUL bytes, at which a plain C string would end.
  QByteArray picture("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16);
  // Since 37 is odd, the first 256 steps run through every byte value once, line feeds and letters
  // included. The data therefore breaks into many pseudo-lines that a line-by-line reader could
  // report one by one.
  for (int i = 0; i < 400; i++)
    picture += char(i * 37 % 256);
  // A line that is valid G-code on its own, to show that the file is judged as a whole before
  // lines are picked from it.
  picture += "\nX0\n";
  OGCodePlan plan;
  EXPECT_FALSE(plan.loadFromByteArray(picture));
  EXPECT_TRUE(plan.workplans().isEmpty());
  EXPECT_TRUE(messageTexts(plan, OPlanMessage::Problem).isEmpty());
  EXPECT_TRUE(messageTexts(plan, OPlanMessage::Warning).isEmpty());
  // Bytes loaded without a file have no name to quote, so the sentence starts with "The file"
  // here. Both Failures stay: why it was refused and that nothing can be milled.
  EXPECT_EQ(messageTexts(plan, OPlanMessage::Failure),
            QStringList({"The file is not a G-code program: it holds binary data, such as a picture or an archive, "
                         "not text.",
                         "The file contains no millable data"}));
  // The same plan reads a program afterwards without the old sentence.
  EXPECT_TRUE(plan.loadFromByteArray("T1 M06\nG1 F100 X1\n"));
  // The program is accepted now, and what is left is the ordinary Failure of a plan whose tools
  // have no mapping.
  EXPECT_EQ(messageTexts(plan, OPlanMessage::Failure), QStringList({"Milling tool(s) not selected"}));
}

// A move beyond the machine's travel is named by its line in the file,
// not by its place in its tool's part, and keeps the whole plan from being
// cut: without it every later move would land elsewhere.
TEST(PlanTest, AMoveBeyondTheTravelIsAFailureNamingTheFileLineAndNothingIsMilled) {
  const QString refusal = "Line 8: target X1000000000 lies beyond the machine's travel; the move is refused.";
  const struct {
    const char* name;
    QByteArray program;
    int refusingPart;
  } kCases[] = {
      {"one tool", "(far move)\nG21 G90\nT1 M06\nG0 Z5\nG0 X1 Y1\n\nG1 Z-1 F100\nG1 X1000000000 Y20\nG1 X2\n", 0},
      {"in the second tool's part", "G21 G90\nT1 M06\nG1 Z-1 F100\nT2 M06\n\nG0 Z5\nG1 F100 Y20\nG1 X1000000000 Y20\n", 1},
  };
  // Declared outside the loops so that it outlives every plan it is mapped to. One tool can serve
  // several keys and plans.
  OMillTool tool;
  for (const auto& c : kCases) {
    // Each program runs twice, the second time with just the far target replaced by X10. That run
    // proves that the distance alone causes the refusal.
    for (const bool far : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (far ? ", far" : ", within the travel"));
      // replace() changes its object in place, so it works on a copy and the table entry stays
      // intact for the other run.
      TempFile file("far.nc", far ? c.program : QByteArray(c.program).replace("X1000000000", "X10"));
      std::unique_ptr<OPlan> plan(OPlan::createFromUrl(file.url, nullptr));
      ASSERT_TRUE(plan && plan->load());
      // With every key mapped, the Failure about unselected tools is gone and the refusal is the
      // sole possible obstacle to being ready.
      for (const OToolListModel::Entry& entry : plan->tools()->entries())
        plan->tools()->setMapping(entry.key, &tool);
      EXPECT_EQ(plan->readyToCut(), !far);
      EXPECT_EQ(messageTexts(*plan, OPlanMessage::Failure), far ? QStringList{refusal} : QStringList());
      // The refusal is told once, as a Failure, and must not be repeated among the Problems.
      EXPECT_FALSE(messageTexts(*plan, OPlanMessage::Problem).join('\n').contains("beyond"));
      EXPECT_EQ(plan->refusedMove(), far ? refusal : QString());
      OWorkplan* refusing = plan->workplans()[c.refusingPart];
      EXPECT_EQ(refusing->refusedMove(), far ? refusal : QString());
      // The refused move is reported through refusedMove() alone and does not count as a
      // controller error.
      EXPECT_TRUE(refusing->controllerError().isEmpty());
      // The preview and the estimate leave the move out.
      EXPECT_LE(refusing->boundingBox().max.xyz.x, qvd::kMachineReach);
      EXPECT_TRUE(std::isfinite(refusing->runningTime()));
    }
  }
}

// A line the reader drops with a move or a modal change leaves a program
// that is not the file's: a Failure names the line, what went with it and,
// where a CAM setting leaves the words out, that setting; the plan is not
// milled. Other dropped lines are Warnings; the cancels of modes never on,
// the arc-centre mode always on and the "%" delimiter are taken, and a file
// without a G-code word has nothing to mill.
TEST(PlanTest, ALineDroppedWithAMoveOrAModalChangeKeepsTheProgramFromBeingMilled) {
  // The common end of the Failures about dropped lines. Some cases add advice after it, so it is
  // joined between the lost words and that advice.
  const QString rest = ". Without it the rest of the program would run differently, so it is not milled.";
  const struct {
    const char* name;
    // A line is dropped whole, so good words on it are lost too: G41 takes the G20 beside it
    // along, and the program would run in other units. Merely assigning a variable is a Warning,
    // whereas the move that uses it is a Failure.
    QByteArray program;
    QString failure;  // the first Failure; empty: ready to mill
    QString warning;  // the first Warning
    // N numbers count blocks, not file lines: the "%" lines make no block, so the second line of
    // that file is sent as N1. A line whose words are all left out still keeps its number, as the
    // bare N3 left by G91.1 shows.
    QString sent;     // what reaches the controller: nothing of a plan that is not offered or is refused
  } kCases[] = {
      {"a dropped move", "G21 G90\nT1 M6\nG1 F100 X1\nG1 X1e9 Y20\nG1 X2\n",
       "Line 4 was skipped: Expected start of gcode word, parameter, or comment but found 'e'; lost with it: G1 "
       "X1e9 Y20" + rest, "", ""},
      {"dropped units", "G20 G41\nT1 M6\nG1 F10 X1\n",
       "Line 1 was skipped: Invalid or unsupported command \"G41\"; lost with it: G20 G41" + rest +
           " Let the CAM offset the path for the tool instead of cutter compensation (G41, G42).", "", ""},
      {"a dropped work offset", "T1 M6\nG0 X5 Y5\nG92 X0 Y0\nG1 F100 X1\n",
       "Line 3 was skipped: Invalid or unsupported command \"G92\"; lost with it: G92 X0 Y0" + rest +
           " Set the work offset on the machine, and export the program without G92 offsets.", "", ""},
      {"a variable", "T1 M6\n#1 = 2\nG1 F100 X#1\n",
       "Line 3 was skipped: Gcode Parameters are not supported by this parser (Found '#' while looking for a "
       "number); lost with it: G1 F100 X#1" + rest +
           " Export the program without variables: plain numbers instead of # parameters and expressions.",
       "Line 2 was skipped: GCode parameters are not supported by this parser (Found '#').", ""},
      {"a dropped subroutine", "T1 M6\no100 sub\nG1 F100 X1\no100 endsub\no100 call\n",
       "Line 2 was skipped: Expected start of gcode word, parameter, or comment but found 'o'; lost with it: "
       "o100 sub" + rest + " Export the program with its subroutines expanded.", "", ""},
      {"a tool length offset", "T1 M6\nG43 H1 Z5\nG1 F100 X1\n",
       "Line 2 was skipped: Expected start of gcode word, parameter, or comment but found 'H'; lost with it: G43 H1 "
       "Z5" + rest + " The machine measures its own tools: export the program without tool length offsets (G43 H1).",
       "", ""},
      {"a drilling cycle", "T1 M6\nG0 Z2\nG98 G81 R1 Z-1.8 X5 Y5 F300\nG80\n",
       "Line 3 was skipped: Invalid or unsupported command \"G98\"; lost with it: G98 G81 R1 Z-1.8 X5 Y5 F300" +
           rest + " Export drilling as plain moves, without drilling cycles (G81 to G89, G98, G99).", "", ""},
      {"absolute arc centres", "G21\nG90.1\nT1 M6\nG2 F100 X2 Y0 I1 J0\n",
       "Line 2 was skipped: Invalid or unsupported command \"G90.1\"; lost with it: G90.1" + rest +
           " Export arc centres as incremental (G91.1), measured from each arc's start.", "", ""},
      {"only comments", "(only a comment)\n; and another\n", "The file contains no millable data", "", ""},
      {"cancels beside G20", "%\nG17 G20 G40 G49 G80\nT1 M6\nG1 F10 X1\n%\n", "", "",
       "N1 G17 G20 \nN2 M06 T1\nN3 G01 X1 F10\n"},
      {"the arc-centre mode always on", "G94\nG21\nG91.1 (Incremental arc distance mode.)\nT1 M6\nG2 F100 X2 Y0 I1 J0\n",
       "", "", "N1 G94 \nN2 G21 \nN3 \nN4 M06 T1\nN5 G02 X2 Y0 F100 I1 J0\n"},
      // Coolant words are passed on alike, with what shares their line.
      {"coolant words", "T1 M6\nM7\nG0 X5 S1000 M3 M8\nG1 F100 X1\nM9\n", "", "",
       "N1 M06 T1\nN2 M07 \nN3 M03 G00 M08 X5 S1000\nN4 G01 X1 F100\nN5 M09 \n"},
  };
  OMillTool tool;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempFile file("lines.nc", c.program);
    std::unique_ptr<OPlan> plan(OPlan::createFromUrl(file.url, nullptr));
    ASSERT_TRUE(plan && plan->load());
    // Mapping the tools first leaves the dropped line as the one reason a plan can be held back,
    // which lets the first Failure be compared directly.
    for (const OToolListModel::Entry& entry : plan->tools()->entries())
      plan->tools()->setMapping(entry.key, &tool);
    EXPECT_EQ(messageTexts(*plan, OPlanMessage::Failure).value(0), c.failure);
    EXPECT_EQ(messageTexts(*plan, OPlanMessage::Warning).value(0), c.warning);
    EXPECT_EQ(plan->readyToCut(), c.failure.isEmpty());
    // The machine refuses the plan with the same sentence, should it be asked.
    if (plan->workplanCount() > 0) {
      // Asked only when there is a workplan: the file of comments has a Failure but nothing that
      // could be sent.
      EXPECT_EQ(plan->cutRefusal(), c.failure);
    }
    QString sent;
    // Both gates must be open before any text is collected, so an empty expected text means that
    // nothing may be sent, not that nothing was parsed.
    if (plan->readyToCut() && plan->cutRefusal().isEmpty()) {
      for (OWorkplan* workplan : plan->workplans())
        sent += workplan->getAllBlocks();
    }
    EXPECT_EQ(sent.toStdString(), c.sent.toStdString());
  }
}

// A board converter's programs, header with G91.1 and all, read whole:
// every line with a word becomes a block, nothing is skipped, and what is
// sent is the program without the modes the dialect always keeps.
TEST(PlanTest, ABoardConvertersProgramsReadWholeAndAreReadyToMill) {
  // One tool is mapped into the plan of each program in turn and must outlive them.
  OMillTool tool;
  for (const qvd::test::BoardCamProgram& program : qvd::test::board_cam_programs()) {
    SCOPED_TRACE(program.name);
    TempFile file("board.nc", QByteArray::fromStdString(program.text));
    std::unique_ptr<OPlan> plan(OPlan::createFromUrl(file.url, nullptr));
    ASSERT_TRUE(plan && plan->load());
    for (const OToolListModel::Entry& entry : plan->tools()->entries())
      plan->tools()->setMapping(entry.key, &tool);
    // The lists are compared whole, not just their first entries: a single skipped line in a
    // converter's program is already an error.
    EXPECT_EQ(messageTexts(*plan, OPlanMessage::Failure), QStringList());
    EXPECT_EQ(messageTexts(*plan, OPlanMessage::Warning), QStringList());
    EXPECT_TRUE(plan->readyToCut());
    EXPECT_TRUE(plan->cutRefusal().isEmpty());
    ASSERT_EQ(plan->workplanCount(), 1);
    EXPECT_EQ(plan->workplans()[0]->toolNumber(), 1);
    // A block for every line that is not empty: none was skipped.
    EXPECT_EQ(plan->workplans()[0]->blockCount(),
              QString::fromStdString(program.text).split('\n', Qt::SkipEmptyParts).size());
    // The incremental arc mode is the default here and has to be left out of what is sent,
    // although its line still counts as a block above.
    const QString sent = plan->workplans()[0]->getAllBlocks();
    EXPECT_FALSE(sent.contains("G91")) << sent.toStdString();
  }
  // The drill pass reaches the controller hole by hole, each hole once.
  OGCodePlan drill;
  // No tool is mapped for this plan. The blocks can be read without one, since only readiness
  // depends on the mapping.
  drill.loadFromByteArray(QByteArray::fromStdString(qvd::test::board_cam_drill_program()));
  const QString sent = drill.workplans()[0]->getAllBlocks();
  // Five plunges must match the five positions below. The regular expressions include the line
  // feed so that a line with further words does not count.
  EXPECT_EQ(sent.count(QRegularExpression("G01 Z-1.8 F300\\n")), 5) << sent.toStdString();
  // Positions are gathered in the order sent and kept even when repeated, so a hole visited twice
  // or out of turn would make the comparison fail.
  QStringList holes;
  for (auto m = QRegularExpression("G00 (X[\\d.]+ Y[\\d.]+)\\n").globalMatch(sent); m.hasNext();)
    holes << m.next().captured(1);
  EXPECT_EQ(holes, QStringList({"X2.54 Y2.54", "X5.08 Y2.54", "X7.62 Y2.54", "X10.16 Y2.54", "X12.7 Y2.54"}));
}

// A plan kind adds its Failures after the base's messages; the pages learn
// of readiness from its signal, so the last one told must be the plan's.
TEST(PlanTest, ReadinessIsToldAgainOnceThePlanKindsOwnFailuresAreIn) {
  // The third line is dropped with its move, which gives this plan a Failure that no tool mapping
  // can remove.
  TempFile file("dropped.nc", "T1 M6\nG1 F100 X1\nG1 X1e9 Y20\n");
  std::unique_ptr<OPlan> plan(OPlan::createFromUrl(file.url, nullptr));
  ASSERT_TRUE(plan && plan->load());
  std::vector<bool> told;
  // Readiness is recorded at the moment of each signal, as a listening page would read it.
  // Connecting after load() keeps the signals of loading out of the record.
  QObject::connect(plan.get(), &OPlan::readyToCutChanged, [&] { told.push_back(plan->readyToCut()); });
  // The tool's Failure goes: the base alone would call the plan ready.
  OMillTool tool;
  // Key 1 comes from the T1 word.
  plan->tools()->setMapping(1, &tool);
  ASSERT_FALSE(told.empty());
  // Earlier signals may have said otherwise; the last one decides what a listener goes on showing.
  EXPECT_FALSE(told.back());
  EXPECT_FALSE(plan->readyToCut());
}

// The first few skipped lines are named one by one and the rest are summed up in one sentence,
// which must also count lines that the parser no longer lists individually.
TEST(PlanTest, SkippedLinesPastTheNamedOnesAreCountedWithTheirChanges) {
  const struct {
    const char* name;
    QByteArray line;
    int priority;
  } kCases[] = {
      {"with moves", "G1 X#1\n", OPlanMessage::Failure},
      {"without a change", "M10\n", OPlanMessage::Warning},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Past the parser's own list too.
    QByteArray program = "G1 F100 X1\n";
    // The test adds kMaxLineReports + 10 bad lines. Five are named and the other kMaxLineReports +
    // 5 are counted: if the limit were 100, 110 lines would give 5 names and "105 more lines".
    for (size_t i = 0; i < qvd::kMaxLineReports + 10; i++)
      program += c.line;
    OGCodePlan plan;
    plan.loadFromByteArray(program);
    OMillTool tool;
    for (const OToolListModel::Entry& entry : plan.tools()->entries())
      plan.tools()->setMapping(entry.key, &tool);
    const QStringList texts = messageTexts(plan, c.priority);
    EXPECT_TRUE(texts.value(0).startsWith("Line 2 was skipped")) << texts.join('\n').toStdString();
    QString summary = QStringLiteral("%1 more lines were skipped").arg(qvd::kMaxLineReports + 5);
    // Here every skipped line holds a move, so both numbers in the sentence are equal. Lines
    // without a change leave the second half out.
    if (c.priority == OPlanMessage::Failure)
      summary += QStringLiteral(", %1 of them with moves or modal changes").arg(qvd::kMaxLineReports + 5);
    EXPECT_TRUE(texts.join('\n').contains(summary)) << texts.join('\n').toStdString();
    // Dropped lines that change nothing must not raise a Failure, and with the tool mapped no
    // other Failure is expected either.
    EXPECT_EQ(messageTexts(plan, OPlanMessage::Failure).isEmpty(), c.priority != OPlanMessage::Failure);
  }
}

// A byte order mark is no part of the first line.
TEST(PlanTest, AUtf8ByteOrderMarkIsPassedOver) {
  OGCodePlan plan;
  // A hex escape takes in every hex digit that follows it. The G after \xBF is not one, so the
  // mark ends there and the program text begins.
  EXPECT_TRUE(plan.loadFromByteArray("\xEF\xBB\xBFG20 G90\nT1 M6\nG1 F10 X1\n"));
  EXPECT_TRUE(messageTexts(plan, OPlanMessage::Warning).isEmpty());
  ASSERT_EQ(plan.workplanCount(), 1);
  // The first line has to survive with its words. Were the mark read as part of it, the units and
  // the distance mode would be at risk.
  EXPECT_TRUE(plan.workplans()[0]->getAllBlocks().startsWith("N1 G20 G90 \n"));
}

TEST(PlanTest, AFeedMoveWithoutFeedRateIsAProblemAndTheEstimateStaysFinite) {
  HeldPlan plan;
  // Neither program names a feed rate, yet the sentence must appear once for the whole plan. The
  // running times must stay finite even though no rate is known to divide by.
  plan.addPrograms({{1, "G21 G90\nG1 X10\nM2\n"}, {2, "G1 X20\n"}});
  plan.setProgress(100);
  const QString problems = plan.messages()->joinedMessages(OPlanMessage::Problem, '\n');
  EXPECT_EQ(problems.count(QString::fromLatin1(qvd::kFeedWithoutRate)), 1) << problems.toStdString();
  for (OWorkplan* workplan : plan.workplans())
    EXPECT_TRUE(std::isfinite(workplan->runningTime()));
  // Changing the first workplan's blocks also affects the second, which gets its feed rate from
  // where the first one ends. Both errors therefore have to clear.
  plan.workplans()[0]->setBlocks(qvd::parse_gcode("G1 F100 X10\n"));
  plan.workplans()[1]->setBlocks(qvd::parse_gcode("G1 X20\n"));  // the feed rate carries over
  EXPECT_TRUE(plan.workplans()[0]->controllerError().isEmpty());
  EXPECT_TRUE(plan.workplans()[1]->controllerError().isEmpty());
}

TEST(PlanTest, ReloadingKeepsChosenToolsAndReleasesOldWorkplans) {
  OGCodePlan plan;
  plan.loadFromByteArray("T1 M06\nG1 X1\nT2 M06\nG1 X2\n");
  // A tool choice is an id held by the workplan. Loading makes new workplans, so the choice must
  // be carried over to the one that takes the old one's place.
  const QUuid chosen = QUuid::createUuid();
  plan.workplans()[1]->setTool(chosen);
  for (int replan = 0; replan < 20; replan++) {
    plan.loadFromByteArray("T1 M06\nG1 X1\nT2 M06\nG1 X2\n");
    // No event loop runs in the test, so objects waiting for deferred deletion would stay alive.
    // Without this call a correct plan could still hold 42 workplans: 2 from the first load and 2
    // from each of 20 reloads.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(plan.findChildren<OWorkplan*>().size(), 2);
  EXPECT_EQ(plan.workplans()[1]->tool(), chosen);
  // The workplan without a choice must not inherit its neighbour's.
  EXPECT_TRUE(plan.workplans()[0]->tool().isNull());
}

TEST(PlanTest, SavedProgramHasOneLinePerBlockAndFailsCleanly) {
  HeldPlan plan;
  // Two programs of 3 lines each, which gives the 6 line ends expected below across both
  // workplans.
  plan.addPrograms({{1, "G1 X1\nG1 X2\nG1 X3\n"}, {2, "G1 Y1\nG1 Y2\nG1 Y3\n"}});
  TempFile file("out.nc", "old contents");
  ASSERT_TRUE(plan.saveGcodeToFile(file.url));
  QFile saved(file.url.toLocalFile());
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray text = saved.readAll();
  EXPECT_EQ(text.count('\n'), 6);
  EXPECT_FALSE(text.contains('\r'));
  // Saving does not create missing folders; it returns false. So does saving a plan without
  // workplans, even to a path that can be written.
  EXPECT_FALSE(plan.saveGcodeToFile(QUrl::fromLocalFile(file.dir.filePath("missing/folder/out.nc"))));
  HeldPlan empty;
  EXPECT_FALSE(empty.saveGcodeToFile(file.url));
}

TEST(PlanTest, FactoryRecognisesTypesBySuffix) {
  // The type is the lower-case text after the last dot of the path: top.copper.gtl is gtl, and a
  // query such as ?dl=1 is no part of it. Code 0 marks a type that cannot be imported.
  const struct {
    const char* url;
    const char* type;
    int code;
  } kCases[] = {
      {"file:///tmp/part.GCODE", "gcode", 1}, {"file:///tmp/a.tap", "tap", 1},
      {"file:///tmp/b.brd", "brd", 2},       {"file:///tmp/top.copper.gtl", "gtl", 3},
      {"file:///tmp/c.svg", "svg", 4},       {"file:///tmp/d.stl", "stl", 5},
      {"file:///tmp/job.kxm", "kxm", 6},     {"file:///tmp/notes.txt", "txt", 0},
      {"https://x.example/d/x.svg?dl=1", "svg", 4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(OPlan::fileTypeOfUrl(QUrl(c.url)).toStdString(), c.type);
    EXPECT_EQ(OPlan::canImportUrl(QUrl(c.url)), c.code);
  }
  // A non-zero code does not promise a plan: a kxm file is recognised with code 6, and the factory
  // still returns null for it.
  EXPECT_EQ(OPlan::createFromUrl(QUrl("file:///tmp/job.kxm"), nullptr), nullptr);
  EXPECT_EQ(OPlan::createFromUrl(QUrl("file:///tmp/notes.txt"), nullptr), nullptr);
}

// A local file is named by its path, as the user knows it, not by a file
// URL; the sentence says which types are read.
TEST(PlanTest, AnUnknownTypeIsNamedByItsPathAndTheTypesReadAreListed) {
  const QString types =
      ". It opens G-code programs (.nc, .gcode, .tap), EAGLE boards (.brd), Gerber top layers (.gbr, .gtl, .cmp), "
      "SVG drawings (.svg), STL models (.stl) and saved jobs and projects (.kxm, .kxp).";
  // The suffix .ngc is close to .nc but is not matched, so the whole suffix has to agree.
  EXPECT_EQ(unrecognizedFileTypeText(QUrl::fromLocalFile("/tmp/my parts/part.ngc")),
            "Korvex Tools doesn't recognize the type of this file (/tmp/my parts/part.ngc)" + types);
  EXPECT_EQ(unrecognizedFileTypeText(QUrl("https://x.example/d/part.ngc")),
            "Korvex Tools doesn't recognize the type of this file (https://x.example/d/part.ngc)" + types);
}

// A job cuts only where its plan is placed: a program that names more than
// one work offset, in one part or across its tools, cannot be cut.
TEST(PlanTest, ProgramNamingSeveralWorkOffsetsCannotBeCut) {
  // The placeholder takes the offsets found, each once and in ascending order: a part that selects
  // G55 and then G54 is reported as "G54, G55".
  const QString several = QStringLiteral(
      "The program selects more than one work offset (%1), but a job cuts only where its plan is placed. "
      "Keep one work offset in the program and open it again.");
  const struct {
    const char* name;
    std::vector<std::pair<int, std::string>> programs;
    QString failure;
  } kCases[] = {
      {"one offset, two tools", {{1, "G54\nG1 F100 X1\n"}, {2, "G54\nG1 X2\n"}}, ""},
      {"one offset and the job's", {{1, "G55\nG1 F100 X1\n"}, {2, "G1 X2\n"}}, ""},
      {"across tools", {{1, "G54\nG1 F100 X1\n"}, {2, "G56\nG1 X2\n"}}, several.arg("G54, G56")},
      {"in one part", {{1, "G55\nG1 F100 X1\nG54\nG1 X2\n"}}, several.arg("G54, G55")},
  };
  // A part that selects no offset adds none to the count, so G55 in one part and nothing in the
  // other is still a single offset and can be cut.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    HeldPlan plan;
    plan.addPrograms(c.programs);
    plan.setProgress(100);
    EXPECT_EQ(messageTexts(plan, OPlanMessage::Failure),
              c.failure.isEmpty() ? QStringList() : QStringList{c.failure});
    EXPECT_EQ(plan.readyToCut(), c.failure.isEmpty());
  }
}

TEST(PlanTest, CollisionMessagesAppearOncePerKind) {
  HeldPlan plan;
  // With no travel box yet every workplan leaves the frame and the z limits.
  plan.addPrograms({{1, "G1 F100 X1\n"}, {2, "G1 F100 X2\n"}});
  // Both workplans cause all three collisions, six findings in total, which must be merged into
  // three messages.
  plan.setProgress(100);
  const QVariantList problems = plan.messages()->problems();
  QStringList texts;
  for (const QVariant& message : problems)
    texts << message.value<OPlanMessage>().message;
  EXPECT_EQ(texts, QStringList({"Toolpath may cause spindle to descend too far",
                                "Toolpath may cause spindle to retract too far",
                                "Toolpaths may cause collision with frame"}));
}

// With the tool known, a work origin above the top of the z travel puts the
// stock out of reach: the card says so, in place of the retract it causes.
TEST(PlanTest, AStockOutOfReachIsNamedOnTheCardInPlaceOfTheRetract) {
  // The same id goes into the start information and into the workplan below, which is how the plan
  // knows the tool's offset when it judges the reach.
  const QUuid tool = QUuid::createUuid();
  const struct {
    const char* name;
    // The reach is exceeded by the origin less the tool's offset: 37.5 - 30 = 7.5 mm, the figure
    // in the sentence. An origin of 20 stays below 30 and raises no problem.
    double originZ;  // touch-off relative; the tool's offset is 30
    QStringList problems;
  } kCases[] = {
      {"within reach", 20, {}},
      {"7.5 mm above the reach", 37.5, {stockOutOfReachSentence(7.5)}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    HeldPlan plan;
    // With real travel limits and a start position set before the programs are added, the frame
    // and z warnings of a plan without limits do not appear.
    plan.setAllowedBounds(OMillSetup::posLimitsForVersion(6));
    plan.setExpectedStartInfo(qvd::MachineCoordinates(), OTouchoffRelativePoint{10, 10, c.originZ}, tool,
                              OToolOffset(30), OToolOffset(30));
    plan.addPrograms({{1, "G0 Z5\nG1 Z-1 F100\nG1 X10\nG0 Z5\n"}});
    plan.workplans().front()->setTool(tool);
    plan.setProgress(100);
    EXPECT_EQ(messageTexts(plan, OPlanMessage::Problem), c.problems);
    EXPECT_EQ(plan.stockOutOfReach(), !c.problems.isEmpty());
  }
}

TEST(PlanTest, CollisionMessagesLinkToTheArticleOnTheSupportHostOfTheSetting) {
  UserFolders folders;
  // Set before the plan makes its messages, since their links are built from this value. The port
  // has to be kept in the link.
  OSettings().setValue(QStringLiteral("v0/support/host"), QStringLiteral("127.0.0.1:8443"));
  HeldPlan plan;
  plan.addPrograms({{1, "G1 F100 X1\n"}});
  plan.setProgress(100);
  const QVariantList problems = plan.messages()->problems();
  // Without this check the loop below would pass on an empty list and prove nothing.
  ASSERT_FALSE(problems.isEmpty());
  for (const QVariant& message : problems)
    EXPECT_EQ(message.value<OPlanMessage>().url,
              QUrl(QStringLiteral("https://127.0.0.1:8443/hc/en-us/articles/115001656453-Collision-Warnings")));
}

TEST(PlanTest, MessageMapSignalsEmptinessWhileOnePriorityIsPresent) {
  HeldPlan plan;
  OPlanMessageMap* map = plan.messages();
  QSignalSpy empty(map, &OPlanMessageMap::emptyChanged);
  map->addMessage(OPlanMessage(OPlanMessage::Tip, "a", &plan));
  map->addMessage(OPlanMessage(OPlanMessage::Warning, "b", &plan));
  // The first message signals, the second does not, because by then two priorities are present.
  EXPECT_EQ(empty.count(), 1);
  map->clear();
  map->addMessage(OPlanMessage(OPlanMessage::Tip, "a", &plan));
  map->addMessage(OPlanMessage(OPlanMessage::Tip, "c", &plan));
  // The clear and the two Tips bring three more signals. The second Tip signals again although the
  // map was not empty, because Tip is still the one priority present.
  EXPECT_EQ(empty.count(), 4);
  EXPECT_EQ(map->joinedMessages(OPlanMessage::Tip, '\n'), "a\nc");
  EXPECT_EQ(map->joinedMessages(OPlanMessage::Failure, '\n'), "");
  QSignalSpy failures(map, &OPlanMessageMap::failuresChanged);
  map->clear();
  map->clear();
  // Each clear() signals the failures, even though the map held none and was already empty the
  // second time.
  EXPECT_EQ(failures.count(), 2);
}

TEST(PlanTest, PlanListTotalFollowsEachPlansRunningTime) {
  OPlanListModel list;
  HeldPlan plan;
  plan.addPrograms({{1, "G1 X100 F6000\n"}});
  list.append(&plan);
  // With a single plan in the list the total is that plan's own time, so exact equality holds.
  const double before = list.runningTime();
  EXPECT_EQ(before, plan.runningTime());
  // The path becomes three times as long at the same feed rate, and the list must notice without
  // the plan being appended again.
  plan.workplans().front()->setBlocks(parseProgram("G1 X300 F6000\n"));
  EXPECT_GT(list.runningTime(), before);
  EXPECT_EQ(list.displayValue(0), plan.name());
}

}  // namespace

namespace {

TEST(PlanTest, MappedToolIsFollowedUntilItIsDeleted) {
  OGCodePlan plan;
  plan.loadFromByteArray("T1 M06\nG1 X1\n");
  // Made with new because the test deletes it while the plan is still alive.
  auto* tool = new OMillTool;
  EXPECT_TRUE(plan.tools()->setMapping(1, tool));
  EXPECT_FALSE(plan.tools()->hasUnknownTools());
  delete tool;
  // The list must drop its pointer when the tool goes. A stale one would be handed out here, and
  // the key counts as unknown again.
  EXPECT_EQ(plan.tools()->toolForKey(1), nullptr);
  EXPECT_TRUE(plan.tools()->hasUnknownTools());
}

// A program's workplans share its parsed blocks, each its own run of them
// in order, with no copy; every block lands in its workplan unchanged.
TEST(PlanTest, WorkplansShareTheProgramsBlocksWithoutCopies) {
  std::string oneTool = "G0 Z5\nG2 X4 Y5 I1 J0 F600\n";
  // Long enough that the parser's spare room of one block is kept, not
  // shrunk away by a copy.
  for (int i = 0; i < 30; i++)
    oneTool += "G1 X" + std::to_string(i) + " Y2 Z3\n";
  // The third part is the long program again, so its run starts in the middle of the shared
  // blocks. The parts hold 2, 3 and 33 blocks.
  const std::string threeTools = "T1 M06\nG1 X1 Y2\nT2 M06\nG1 X3 Y4 Z5 A6 B7 C8\nN7 G1 X9 (MSG,last)\nT3 M06\n" + oneTool;
  const struct {
    std::string program;
    int workplans;
  } kCases[] = {
      {oneTool, 1},
      {threeTools, 3},
  };
  // Turns a block into text that can be compared: its parameters, its messages and the numbers of
  // its commands.
  auto paramsText = [](const qvd::GCodeBlock& block) {
    std::ostringstream out;
    out << block.params << ' ' << block.messages().get();
    for (qvd::GCommand command : block.commands)
      out << ' ' << int(command);
    return out.str();
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.program);
    std::vector<qvd::GCodeBlock> blocks = parseProgram(c.program);
    // Taken before the blocks are moved away, since the vector is not to be read afterwards.
    std::vector<std::string> expected;
    for (const qvd::GCodeBlock& block : blocks)
      expected.push_back(paramsText(block));
    // Moving a vector hands over its storage, so this address stays valid and can reveal a copy.
    // It is compared, never read through.
    const qvd::GCodeBlock* const parsed = blocks.data();
    HeldPlan plan;
    const QList<OWorkplan*> workplans = plan.workplansFromProgram(std::move(blocks));
    ASSERT_EQ(workplans.size(), c.workplans);
    const qvd::GCodeBlock* next = parsed;
    std::vector<std::string> held;
    for (OWorkplan* workplan : workplans) {
      // Each workplan must begin exactly where the previous one ended, which rules out copies,
      // gaps and overlaps together.
      EXPECT_EQ(workplan->blocks().data(), next);
      next += workplan->blocks().size();
      for (const qvd::GCodeBlock& block : workplan->blocks())
        held.push_back(paramsText(block));
    }
    // Equal lists also prove that the last run reaches the end of the program, which the addresses
    // alone would not show.
    EXPECT_EQ(held, expected);
  }
}

}  // namespace

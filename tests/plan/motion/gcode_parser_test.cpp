/*
 * Feeds G-code text to the parser and compares what comes out: blocks, error and warning reports,
 * the words lost with a dropped line, and the log on standard error. OneLine parses a single line
 * while the log is captured and keeps the result, the block and the reports; tests of whole
 * programs call parse_gcode and look at line numbers and the order of blocks. Expected blocks are
 * mostly written as block_text output, which prints line index 0 as N1. A line with errors gives
 * the program no block, while a line with warnings alone still gives one.
 */
#include "motion/gcode_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string_view>

#include "geode/core/interrupts.h"
#include "motion/dropped_line.h"
#include "recorders.h"
#include "motion_test_support.h"

namespace qvd {
namespace {

using test::block_text;

using Texts = std::vector<std::string>;

// Parses one line as line 0 and keeps what came out.
struct OneLine {
  bool ok;
  GCodeBlock block;
  std::vector<LineReport> reports;

  explicit OneLine(const std::string& line, int index = 0) {
    // gtest allows one capture of standard error at a time, so the capture is closed again before
    // the constructor returns; a test that captures on its own must not build a OneLine in
    // between.
    testing::internal::CaptureStderr();  // the reports are checked, not the log
    ok = parse_gcode_line(line.c_str(), index, block, &reports);
    testing::internal::GetCapturedStderr();
  }
  // A line without errors or warnings leaves the reports empty, so reports[0] may be read only
  // after that check.
  Texts warnings() const { return reports.empty() ? Texts() : reports[0].warnings; }
  Texts errors() const { return reports.empty() ? Texts() : reports[0].errors; }
};

TEST(GCodeParserTest, CommandWordsDecodeByIntegerAndFirstDecimal) {
  struct Case {
    const char* line;
    GCommand command;  // noop: rejected
  };
  // The number counts as an integer part and a tenth. G28.10 is therefore G28.1, and G1.99 is
  // refused rather than rounded up to G2. G28.0999... with its long row of nines is closer to 28.1
  // than a double can tell apart, so it reads as G28.1.
  const Case kCases[] = {
      {"G1", GCommand::G01},        {"G01", GCommand::G01},       {"g1.0", GCommand::G01},
      {"G0", GCommand::G00},        {"G28", GCommand::G28},       {"G28.1", GCommand::G28_1},
      {"G28.10", GCommand::G28_1},  {"G28.4", GCommand::G28_4},   {"G28.9", GCommand::noop},
      {"G28.5", GCommand::noop},    {"G30.1", GCommand::G30_1},   {"G38.2", GCommand::G38_2},
      {"G38", GCommand::noop},      {"G59.3", GCommand::G59_3},   {"G61.1", GCommand::G61_1},
      {"G12", GCommand::noop},      {"G128", GCommand::noop},     {"G-1", GCommand::noop},
      {"G-0.5", GCommand::noop},    {"G1.99", GCommand::noop},    {"M3", GCommand::M03},
      {"m30", GCommand::M30},       {"M3.5", GCommand::noop},     {"M3.0", GCommand::M03},
      {"M7", GCommand::M07},        {"M9", GCommand::M09},        {"G0000000001", GCommand::G01},
      {"M8", GCommand::M08},        {"M10", GCommand::noop},
      {"G28.1000000000", GCommand::G28_1},
      // Past 2^53 or 22 decimals the value is read the long way, still exactly.
      {"G1.00000000000000000000000", GCommand::G01},
      {"G00000000000000000000000000000000028.2", GCommand::G28_2},
      {"G28.09999999999999999999999999", GCommand::G28_1},
      {"G9007199254740993", GCommand::noop},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const OneLine parsed(c.line);
    EXPECT_EQ(parsed.ok, c.command != GCommand::noop);
    if (c.command != GCommand::noop) {
      // A block holds its commands by slot, so the lookup asks for the slot of the expected
      // command. Noop is ruled out first, as a refused line has no command to compare.
      EXPECT_EQ(parsed.block.command(get_command_type(c.command)), c.command);
    }
  }
}

TEST(GCodeParserTest, EveryMessageHasItsExactText) {
  struct Case {
    const char* line;
    Texts warnings;
    Texts errors;
  };
  // Errors in words add up: "G28.5 G12" gives two messages for each of its words. An error in
  // reading a number ends the line instead, so "G1 XY1" reports the X and says nothing about what
  // follows it.
  const Case kCases[] = {
      {"N G1 X1", {"Found no digits in line number"}, {}},
      {"/G1 X1", {"Ignoring block delete on line 4"}, {}},
      {"G1 N10", {}, {"Expected start of gcode word, parameter, or comment but found 'N'"}},
      {"G1 %", {}, {"Expected start of gcode word, parameter, or comment but found '%'"}},
      {"G0 G1",
       {},
       {"Conflicting commands in block (both in slot \"offsets_and_motion\"): G01 conflicts "
        "with earlier G00"}},
      {"G17 G18",
       {},
       {"Conflicting commands in block (both in slot \"\"): G18 conflicts with earlier G17"}},
      {"X1 X2", {}, {"Duplicate value for \"X\", old value = 1 new value = 2"}},
      {"G12",
       {},
       {"Invalid or unsupported command \"G12\"", "Unable to handle gcode word \"G12\""}},
      {"M10", {}, {"Invalid or unsupported command \"M10\"", "Unable to handle gcode word \"M10\""}},
      {"G28.5 G12",
       {},
       {"Invalid or unsupported command \"G28.5\"", "Unable to handle gcode word \"G28.5\"",
        "Invalid or unsupported command \"G12\"", "Unable to handle gcode word \"G12\""}},
      {"X#1",
       {},
       {"Gcode Parameters are not supported by this parser (Found '#' while looking for a number)",
        "Could not get value for word 'X'"}},
      {"#1=5", {}, {"GCode parameters are not supported by this parser (Found '#')"}},
      {"x[1+2]",
       {},
       {"Gcode Expressions are not supported by this parser (Found '[' while looking for a "
        "number)",
        "Could not get value for word 'x'"}},
      {"X. ",
       {},
       {"Found no decimal digits in number (last character was ' '",
        "Could not get value for word 'X'"}},
      {"G1 XY1",
       {},
       {"Found no decimal digits in number (last character was 'Y'",
        "Could not get value for word 'X'"}},
      {"N X#1",
       {"Found no digits in line number"},
       {"Gcode Parameters are not supported by this parser (Found '#' while looking for a number)",
        "Could not get value for word 'X'"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const OneLine parsed(c.line, 4);
    EXPECT_EQ(parsed.warnings(), c.warnings);
    EXPECT_EQ(parsed.errors(), c.errors);
    // Warnings do not refuse a line; errors do, even when a warning stands beside them as in "N
    // X#1".
    EXPECT_EQ(parsed.ok, c.errors.empty());
  }
}

// A dropped line loses all its words: the report names, as written, those
// that move the machine or change how later lines run, so that a lost G20
// or a lost subroutine call does not go unnoticed.
TEST(GCodeParserTest, ADroppedLineNamesTheMovesAndModalChangesLostWithIt) {
  const struct {
    const char* line;
    Texts lost;
  } kCases[] = {
      {"G20 G41 G49 G80", {"G20", "G41"}},  // an unsupported G sets what is not set
      {"G91 G55 G18 G12 X1", {"G91", "G55", "G18", "G12", "X1"}},
      {"T2 M6 G1 F200 S1000 M3 G12", {"T2", "M6", "G1", "F200", "S1000", "M3", "G12"}},
      {"G93 G12", {"G93", "G12"}},
      {"G4 P1 G61 G53 G12", {"G53", "G12"}},
      {"G4 P1 G64 M9 M10 (an unknown M word: no lasting change)", {}},
      {"X1 X2", {"X1", "X2"}},
      {"G1 X1e9 Y20", {"G1", "X1e9", "Y20"}},
      {"g1 x.5e3 y20", {"g1", "x.5e3", "y20"}},
      {"G1 X#1 Y[#2 * 2] Z#<depth>", {"G1", "X#1", "Y[#2 * 2]", "Z#<depth>"}},
      {"N10 G43 H1 Z5", {"G43", "H1", "Z5"}},
      {"G42 D2 G1 X1", {"G42", "D2", "G1", "X1"}},
      {"H1 D2 G1 X1 G12", {"G1", "X1", "G12"}},  // without their commands they pick nothing
      {"G1 U10", {"G1", "U10"}},
      {"o100 sub", {"o100 sub"}},
      {"O100 call [1] [2] (X2 in a comment)", {"O100 call"}},
      {"o<loop> while [#1 LT 3]", {"o<loop> while"}},
      {"M98 P1000", {"M98"}},
      {"#1 = [#2 + 1] ; X in a comment", {}},
      {"Cut the stock. Then deburr it with the 3 mm tool.", {}},
      {"G1 XY1 X.", {"G1"}},  // no value, no word
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    const OneLine parsed(c.line);
    // ASSERT rather than EXPECT, because an accepted line may have no report and reports[0] below
    // would then read past the end of the vector.
    ASSERT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.reports[0].lost_changes, c.lost);
    const std::string text = report_text(parsed.reports[0]);
    // The heading must appear exactly when something was lost; a dropped line of plain prose gets
    // its errors without an empty "LOST WITH IT:".
    EXPECT_EQ(text.find("\tLOST WITH IT:") != std::string::npos, !c.lost.empty()) << text;
  }
  // Pins the layout of a whole report: the quoted line, then the errors, then the lost words
  // joined by single blanks.
  EXPECT_EQ(report_text(OneLine("G20 G41").reports[0]),
            "While parsing line 0: \"G20 G41\"\n"
            "\tERROR: Invalid or unsupported command \"G41\"\n"
            "\tERROR: Unable to handle gcode word \"G41\"\n"
            "\tLOST WITH IT: G20 G41\n");
}

// Words a CAM setting leaves out: the refusal tells which setting, once per
// kind, in a fixed order; words no setting removes get no advice.
TEST(GCodeParserTest, LostWordsThatACamSettingRemovesNameTheSetting) {
  // Only this advice quotes words from the line, in the user's own spelling ("g43.1"), so it is
  // built per case while the others are fixed sentences.
  const auto tools = [](const std::string& words) {
    return "The machine measures its own tools: export the program without tool length offsets (" + words + ").";
  };
  const std::string drilling = "Export drilling as plain moves, without drilling cycles (G81 to G89, G98, G99).";
  const std::string subroutines = "Export the program with its subroutines expanded.";
  const std::string compensation = "Let the CAM offset the path for the tool instead of cutter compensation (G41, G42).";
  const std::string centres = "Export arc centres as incremental (G91.1), measured from each arc's start.";
  const std::string offsets = "Set the work offset on the machine, and export the program without G92 offsets.";
  const std::string variables =
      "Export the program without variables: plain numbers instead of # parameters and expressions.";
  const struct {
    const char* line;
    std::string advice;
  } kCases[] = {
      {"N10 G43 H1 Z5", tools("G43 H1")},
      {"g43.1 Z2", tools("g43.1")},
      {"G44 H2", tools("G44 H2")},
      {"G98 G81 R1 Z-2 X5 Y5 F100", drilling},
      {"G83 Q0.5 R1 Z-3", drilling},
      {"G73 R1 Z-2", drilling},
      {"G99", drilling},
      {"o100 call", subroutines},
      {"M98 P1000 L2", subroutines},
      {"M99", subroutines},
      {"G41 D1 X5", compensation},
      {"G42.1 D2", compensation},
      {"G90.1", centres},
      {"G42 G43 H1 o7 call", tools("G43 H1") + " " + subroutines + " " + compensation},
      {"G92 X0 Y0", offsets},
      {"G92.1", offsets},
      {"g92.3", offsets},
      {"G1 X#1 Y[#2 * 2]", variables},
      {"G#1 X2", variables},
      {"G92 X#<zero>", offsets + " " + variables},
      {"G92.5", ""},
      {"G1 X1e9", ""},
      {"G80.5", ""},
      {"G12 G4 3 999999999999", ""},  // blanks inside a number: one huge word
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    const OneLine parsed(c.line);
    ASSERT_FALSE(parsed.ok);
    // The advice is worked out from the lost words alone, so a word missing from lost_changes
    // could not bring up its setting.
    EXPECT_EQ(how_to_export_without(parsed.reports[0].lost_changes), c.advice);
  }
}

// G40, G49 and G80 cancel modes the dialect never turns on, and G91.1 asks
// for the incremental arc centres it always reads: taken, and nothing of
// them is kept, so the header line keeps its plane and units.
TEST(GCodeParserTest, WordsForWhatTheDialectAlwaysDoesAreTakenAndKeepNothing) {
  const struct {
    const char* line;
    const char* text;  // the block as written back
  } kCases[] = {
      {"G17 G20 G40 G49", "N1 G17 G20 "},
      {"G80", "N1 "},
      {"G40.0 G90 G80 G94", "N1 G94 G90 "},
      {"G0 G80 X1", "N1 G00 X1"},
      {"G91.1 (Incremental arc distance mode.)", "N1 "},
      {"g91.10 G90 G21", "N1 G21 G90 "},
      {"G17 G91.1 G2 X2 Y0 I1 J0", "N1 G17 G02 X2 Y0 I1 J0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    const OneLine parsed(c.line);
    EXPECT_TRUE(parsed.ok);
    EXPECT_TRUE(parsed.reports.empty());
    EXPECT_EQ(block_text(parsed.block), c.text);
  }
  // The words next to the accepted ones stay refused, so that taking G40 does not let G41 or G40.1
  // through, nor G91.1 a G91.2.
  EXPECT_FALSE(OneLine("G41").ok);
  EXPECT_FALSE(OneLine("G40.1").ok);
  // Absolute arc centres would put every centre elsewhere: refused, and lost.
  const OneLine absoluteCentres("G90.1 G90");
  EXPECT_FALSE(absoluteCentres.ok);
  // G90 is valid by itself, but it goes down with the line and has to be named along with the word
  // that caused the refusal.
  EXPECT_EQ(absoluteCentres.reports[0].lost_changes, Texts({"G90.1", "G90"}));
  EXPECT_FALSE(OneLine("G91.2").ok);
}

// A line of only the program delimiter is passed over like an empty one;
// "%" anywhere else is still an error.
TEST(GCodeParserTest, AProgramDelimiterLineIsTakenSilently) {
  std::vector<LineReport> reports;
  testing::internal::CaptureStderr();
  const auto blocks = parse_gcode("%\nG1 X1\n  %\t\n%G1\n", nullptr, &reports);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].line_number, 1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].line_number, 3);
}

TEST(GCodeParserTest, ReportsGoToStandardErrorInTheWhileParsingForm) {
  testing::internal::CaptureStderr();
  std::vector<LineReport> reports;
  const auto blocks = parse_gcode("G0 X1\n\nN X#1\n/G1\n", nullptr, &reports);
  const std::string logged = testing::internal::GetCapturedStderr();

  EXPECT_EQ(logged,
            "While parsing line 2: \"N X#1\"\n"
            "\tWARNING: Found no digits in line number\n"
            "\tERROR: Gcode Parameters are not supported by this parser (Found '#' while "
            "looking for a number)\n"
            "\tERROR: Could not get value for word 'X'\n"
            "\tLOST WITH IT: X#1\n"
            "While parsing line 3: \"/G1\"\n"
            "\tWARNING: Ignoring block delete on line 3\n");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].line_number, 2);
  EXPECT_EQ(reports[0].text, "N X#1");
  EXPECT_TRUE(reports[0].dropped());
  EXPECT_FALSE(reports[1].dropped());
  // The log and the caller's reports must be the same text, so neither can drift from the other.
  EXPECT_EQ(report_text(reports[0]) + report_text(reports[1]), logged);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].line_number, 0);
  EXPECT_EQ(blocks[1].line_number, 3);
}

TEST(GCodeParserTest, NumbersAcceptPointsSignsAndBlanks) {
  struct Case {
    const char* line;
    ParamName letter;
    float value;
  };
  // Blanks inside a number are skipped, so "X1 0.5" is 10.5 and "X - 2.5" is -2.5. A case checks
  // one letter, which is why "G1X10Y-2.5F300" is listed twice, for its Y and for its F.
  const Case kCases[] = {
      {"X.5", ParamName::X, 0.5f},
      {"X5.", ParamName::X, 5.0f},
      {"X1 0.5", ParamName::X, 10.5f},
      {"X - 2.5", ParamName::X, -2.5f},
      {"X+3", ParamName::X, 3.0f},
      {"x -.25", ParamName::X, -0.25f},
      {"G1X10Y-2.5F300", ParamName::Y, -2.5f},
      {"G1X10Y-2.5F300", ParamName::F, 300.0f},
      {"Z0.1", ParamName::Z, 0.1f},
      // Beyond nine digits the value is still exact (a 32-bit accumulator wraps).
      {"X4294967296", ParamName::X, 4294967296.0f},
      {"X12345678901.5", ParamName::X, 12345678901.5f},
      {"X0.00000000001", ParamName::X, 1e-11f},
      {"X0000000000000000000000000001.5", ParamName::X, 1.5f},
      {"X123456789012345678901234.5", ParamName::X, 1.2345678901234568e23f},
      {"Y-9007199254740993", ParamName::Y, -9007199254740993.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const OneLine parsed(c.line);
    ASSERT_TRUE(parsed.ok);
    ASSERT_TRUE(parsed.block.params.has(c.letter));
    // An exact comparison is meant here: the parsed value must be the same float that the compiler
    // makes of the literal, with no tolerance for lost digits.
    EXPECT_EQ(parsed.block.params.get(c.letter), c.value);
  }
}

TEST(GCodeParserTest, NumbersBeyondTheDoubleRangeBecomeInfinityOrZero) {
  // 400 nines are near 1e400, beyond the largest double of about 1.8e308.
  const OneLine huge("X" + std::string(400, '9'));
  ASSERT_TRUE(huge.ok);
  EXPECT_EQ(huge.block.params.get(ParamName::X), std::numeric_limits<float>::infinity());
  // This is -1e-401, below the smallest double above zero. The check holds for -0 as well, since
  // -0.0 equals 0.0.
  const OneLine tiny("X-0." + std::string(400, '0') + "1");
  ASSERT_TRUE(tiny.ok);
  EXPECT_EQ(tiny.block.params.get(ParamName::X), 0.0f);
  // A command number has to become an integer, and converting infinity to one is undefined in C++,
  // so such a word must end as a refusal.
  EXPECT_FALSE(OneLine("G" + std::string(400, '9')).ok);
}

TEST(GCodeParserTest, LineNumbersAreReadOnlyAtTheStart) {
  struct Case {
    const char* line;
    int n_number;
  };
  // -1 means the line has no N word, 0 that it has an N without digits. Blanks are skipped here
  // too ("N1 2" is 12), a slash may stand before the N, and a number too large for an int stops at
  // 2147483647 instead of wrapping to a negative one.
  const Case kCases[] = {
      {"N10 G1 X1", 10},        {"n 5 g1", 5},         {"N1 2 G1", 12},
      {"  N7", 7},              {"G1", -1},            {"N G1 X1", 0},
      {"/N3 G1", 3},            {"N99999999999 G1", 2147483647},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const OneLine parsed(c.line);
    EXPECT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.block.n_number(), c.n_number);
  }
}

TEST(GCodeParserTest, UpperAndLowerCaseWordsGiveTheSameBlock) {
  EXPECT_EQ(block_text(OneLine("G0 X1").block), block_text(OneLine("g00x1").block));
  EXPECT_EQ(block_text(OneLine("G0 X1").block), "N1 G00 X1");
}

TEST(GCodeParserTest, CommentsAreSkippedAndMessagesKept) {
  struct Case {
    const char* line;
    Texts messages;
    const char* text;  // the block printed without its messages line
  };
  // Parentheses do not nest: in "(outer (inner) G1" the first ")" ends the comment and G1 is code.
  // A semicolon comment runs to the end of the line, so its ")" belongs to the message. Blanks
  // after the comma are dropped, while those at the end stay, as in "Hello ".
  const Case kCases[] = {
      {"(MSG, Hello )", {"Hello "}, "N1 "},
      {"( m S g , hi)G1", {"hi"}, "N1 G01 "},
      {"(MSG,)", {""}, "N1 "},
      {"(a comment) G1 X1", {}, "N1 G01 X1"},
      {"G1 X1 ; msg,note ) here", {"note ) here"}, "N1 G01 X1"},
      {"(msg,a)G1(MSG,b)", {"a", "b"}, "N1 G01 "},
      {"(outer (inner) G1", {}, "N1 G01 "},
      {"G1 (never closed", {}, "N1 G01 "},
      {"(MSGx,no)", {}, "N1 "},
      {"; only a comment", {}, "N1 "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const OneLine parsed(c.line);
    ASSERT_TRUE(parsed.ok);
    if (c.messages.empty()) {
      // No message gives a null pointer, not an empty list; "(MSG,)" differs from that, as it
      // gives a list with one empty message.
      EXPECT_EQ(parsed.block.messages(), nullptr);
    } else {
      ASSERT_NE(parsed.block.messages(), nullptr);
      EXPECT_EQ(*parsed.block.messages(), c.messages);
    }
    std::string text = block_text(parsed.block);
    // block_text puts messages on lines of their own before the block, so everything up to the
    // last newline is cut off.
    text.erase(0, text.rfind('\n') + 1);  // npos + 1 is 0
    EXPECT_EQ(text, c.text);
  }
}

TEST(GCodeParserTest, LineEndsAndLineNumbers) {
  struct Case {
    const char* name;
    // A std::string and not a char pointer, so that the NUL case can carry its length of 5; as a
    // plain literal it would end at "G0".
    std::string program;
    std::vector<int> line_numbers;
  };
  const Case kCases[] = {
      {"newlines", "G0\n\nG1\n", {0, 2}},
      {"CRLF", "G1 X1\r\nG1 X2\r\n", {0, 1}},
      {"CRLF blank line", "G1\r\n\r\nG1\r\n", {0, 2}},
      {"lone CR", "G1 X1\rG1 X2", {0, 1}},
      {"CR only file", "G0\r\rG1\r", {0, 2}},
      {"NUL", std::string("G0\0G1", 5), {0, 1}},
      {"blanks only", "   \nG1", {0, 1}},
      {"no final newline", "G0", {0}},
      {"empty", "", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<int> numbers;
    for (const GCodeBlock& block : parse_gcode(c.program)) numbers.push_back(block.line_number);
    EXPECT_EQ(numbers, c.line_numbers);
  }
}

TEST(GCodeParserTest, LongLinesAndLineEndsAcrossReadChunksOfAStream) {
  // The input is read in chunks of 16 KiB: put "\r" last in the first chunk,
  // "\n" first in the next, and make a line longer than two chunks.
  std::string program = "G1 X1" + std::string(16383 - 5, ' ') + "\r\nG2 X2\n";
  program += "(" + std::string(40000, 'c') + ") G3 X3\n";
  std::istringstream in(program);
  const auto blocks = parse_gcode(in);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(block_text(blocks[0]), "N1 G01 X1");
  EXPECT_EQ(block_text(blocks[1]), "N2 G02 X2");
  EXPECT_EQ(block_text(blocks[2]), "N3 G03 X3");
}

TEST(GCodeParserTest, ACarriageReturnEndsTheLineForParseGCodeLine) {
  // Were the "\r" passed over as a blank, the second X would make this line fail with a duplicate
  // value.
  const OneLine parsed("G1 X1\rG1 X2");
  EXPECT_TRUE(parsed.ok);
  EXPECT_EQ(block_text(parsed.block), "N1 G01 X1");
}

TEST(GCodeParserTest, ProgramsInAListEachStartOnANewLine) {
  // The missing newline after "G0 X1" is supplied, the one in "G1 X2\n" is not doubled, and the
  // empty program takes up no line, so the numbers run 1, 2, 3 without a gap.
  const auto blocks = parse_gcode(std::vector<std::string>{"G0 X1", "", "G1 X2\n", "G2 X3"});
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(block_text(blocks[0]), "N1 G00 X1");
  EXPECT_EQ(block_text(blocks[1]), "N2 G01 X2");
  EXPECT_EQ(block_text(blocks[2]), "N3 G02 X3");
}

TEST(GCodeParserTest, TokenizingErrorsLeaveTheBlockUntouchedWordErrorsDoNot) {
  GCodeBlock block(GCommand::G21);
  block.line_number = 42;
  testing::internal::CaptureStderr();
  // "X#" fails before the block is written, so the caller's line number and G21 are both still
  // there.
  EXPECT_FALSE(parse_gcode_line("G1 X#", 3, block));
  EXPECT_EQ(block.line_number, 42);
  EXPECT_EQ(block.command(GCommandStage::units), GCommand::G21);

  // Here the block has been reset and filled before the errors show: G21 is gone, the first of two
  // rival words stays (G0, X1), and Y3 after them is still taken. A caller must therefore go by
  // the return value and not by the block's contents.
  EXPECT_FALSE(parse_gcode_line("G0 G1 X1 X2 Y3", 3, block));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(block_text(block), "N4 G00 X1 Y3");
}

TEST(GCodeParserTest, OnlyAcceptedBlocksReachTheMachineInLineOrder) {
  test::RecordingMachine machine;
  testing::internal::CaptureStderr();
  const auto blocks = parse_gcode("G90\nG12\n(comment)\n", &machine);
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(blocks.size(), 2u);
  // The refused G12 makes no call at all, while the comment line is an accepted block without
  // commands and still gets its begin and end.
  EXPECT_EQ(machine.calls, (Texts{"begin_block", "set_distance_mode absolute_distance",
                                  "end_block", "begin_block", "end_block"}));
}

TEST(GCodeParserTest, AnInterruptRequestStopsParsing) {
  geode::set_interrupt_requested(true);
  EXPECT_THROW(parse_gcode("G0 X1\n"), geode::InterruptError);
  // The request is cleared by hand so that it cannot stop the parse below or those of later tests.
  // EXPECT_THROW carries on after a failure, so this line is reached either way.
  geode::set_interrupt_requested(false);
  EXPECT_EQ(parse_gcode("G0 X1\n").size(), 1u);
}

}  // namespace
}  // namespace qvd

namespace qvd {
namespace {

TEST(GCodeParserTest, HostileInputKeepsItsReportsBoundedAndNeverThrows) {
  // One line of a hundred thousand repeated words: a bounded report.
  std::string words;
  for (int i = 0; i < 100000; ++i) words += "G99 ";
  const OneLine repeated(words);
  EXPECT_FALSE(repeated.ok);
  ASSERT_EQ(repeated.reports.size(), 1u);
  const std::vector<std::string>& errors = repeated.reports[0].errors;
  // 32 errors are listed and one line sums up the rest. Two errors for each of 100000 words make
  // 200000, and less the 32 listed that leaves 199968.
  ASSERT_EQ(errors.size(), 33u);
  EXPECT_EQ(errors.back(), "199968 more errors on this line");
  const std::vector<std::string>& lost = repeated.reports[0].lost_changes;
  // The extra entry is the "..." that marks the list as cut short.
  ASSERT_EQ(lost.size(), kMaxLostWords + 1);
  EXPECT_EQ(lost.front(), "G99");
  EXPECT_EQ(lost.back(), "...");

  // Ten million blank lines: no block, no allocation for each of them.
  testing::internal::CaptureStderr();
  // Text of line ends alone must give an empty list, whatever its length.
  EXPECT_TRUE(parse_gcode(std::string(10000000, '\n')).empty());
  testing::internal::GetCapturedStderr();
}

// A program of bad lines costs no more than its size: past the listed
// reports the lines are counted in one summing-up report, in the log too.
TEST(GCodeParserTest, ReportsPastTheLimitAreSummedUpInOne) {
  std::string program;
  // These lines use up the limit exactly, so the first line with a problem after them already
  // belongs in the summary.
  for (size_t i = 0; i < kMaxLineReports; i++) program += "G1 X#1\n";
  // With L for kMaxLineReports, line L is clean, L+1 and L+3 are dropped, and L+2, L+4 and L+5
  // only warn. The summary therefore carries line L+1, the first one not listed, with 2 dropped
  // and 3 warned, and the blocks are the clean line plus the three that warn.
  program += "G1 X1\nG1 X#1\n/G1 X2\nG1 X#2\n/G1 X3\n/G1 X4\n";
  std::vector<LineReport> reports;
  testing::internal::CaptureStderr();
  const std::vector<GCodeBlock> blocks = parse_gcode(program, nullptr, &reports);
  const std::string logged = testing::internal::GetCapturedStderr();

  EXPECT_EQ(blocks.size(), 4u);  // lines with warnings alone still give their block
  ASSERT_EQ(reports.size(), kMaxLineReports + 1);
  const LineReport& summary = reports.back();
  EXPECT_EQ(summary.line_number, int(kMaxLineReports) + 1);
  EXPECT_EQ(summary.text, "");
  EXPECT_EQ(summary.unlisted_dropped, 2);
  EXPECT_EQ(summary.unlisted_warned, 3);
  EXPECT_EQ(summary.errors, Texts{"2 more lines with errors were dropped"});
  EXPECT_EQ(summary.warnings, Texts{"3 more lines had warnings"});
  EXPECT_TRUE(summary.dropped());
  // The last listed report is still an ordinary one; the counts belong to the summary alone.
  EXPECT_EQ(reports[kMaxLineReports - 1].unlisted_dropped, 0);

  // Counts the report headings in the log, to show that it is held to the same limit as the
  // caller's list.
  size_t logged_reports = 0;
  for (size_t at = logged.find("While parsing"); at != std::string::npos;
       at = logged.find("While parsing", at + 1))
    logged_reports++;
  EXPECT_EQ(logged_reports, kMaxLineReports + 1);
  // The summary has to close the log, as it is complete only once the whole program has been read.
  EXPECT_EQ(logged.substr(logged.size() - report_text(summary).size()), report_text(summary));
}

// Text in memory is read only within its view: bytes past its end (the rest
// of a larger buffer) are no part of the program.
TEST(GCodeParserTest, TextInMemoryEndsWhereItsViewEnds) {
  const char buffer[] = "G1 X1\nG1 X2Y3\nG1 X4";
  // 11 bytes are "G1 X1\n" and "G1 X2", so the view ends right before "Y3". Reading on to the NUL
  // or the newline would add a Y to the second block and a third block after it.
  const std::vector<GCodeBlock> blocks = parse_gcode(std::string_view(buffer, 11));
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[1].params.present(), 1u);
  EXPECT_EQ(blocks[1].params.get(ParamName::X), 2.0f);
  EXPECT_TRUE(parse_gcode(std::string_view(buffer, 0)).empty());
}

}  // namespace
}  // namespace qvd

/*
 * Pins the lookups between the G-code enumerators and their texts, letters, stages and value
 * slots. The tests cast loop counters to the enumerations, so they fix the numeric order of the
 * enumerators as well as the texts. An unknown stage or letter gives an empty text or the invalid
 * value, while a command or parameter value outside its enumeration ends the process.
 */
#include "motion/gcode_enums.h"

#include <gtest/gtest.h>

#include <string>

#include "motion/block_params.h"

namespace qvd {
namespace {

TEST(GCodeEnumsTest, EveryCommandHasItsTextAndStage) {
  // The whole table, in command order: text and stage number (-1 = none).
  struct Case {
    const char* text;
    int stage;
  };
  const Case kCases[kGCommandCount] = {
      {"noop", -1},  {"G00", 10},   {"G01", 10},   {"G02", 10},   {"G03", 10},   {"G04", 3},
      {"G10", 10},   {"G17", 4},    {"G18", 4},    {"G19", 4},    {"G20", 5},    {"G21", 5},
      {"G28", 10},   {"G28.1", 10}, {"G28.2", 10}, {"G28.3", 10}, {"G28.4", 10}, {"G30", 10},
      {"G30.1", 10}, {"G38.2", 10}, {"G53", 9},    {"G54", 6},    {"G55", 6},    {"G56", 6},
      {"G57", 6},    {"G58", 6},    {"G59", 6},    {"G59.1", 6},  {"G59.2", 6},  {"G59.3", 6},
      {"G61", 7},    {"G61.1", 7},  {"G64", 7},    {"G90", 8},    {"G91", 8},    {"G93", 0},
      {"G94", 0},    {"M00", 12},   {"M01", 12},   {"M02", 12},   {"M03", 2},    {"M04", 2},
      {"M05", 2},    {"M06", 1},    {"M07", 11},   {"M08", 11},   {"M09", 11},   {"M30", 12},
  };
  for (int i = 0; i < kGCommandCount; i++) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(to_string(GCommand(i)), kCases[i].text);
    EXPECT_EQ(int(get_command_type(GCommand(i))), kCases[i].stage);
  }
}

TEST(GCodeEnumsTest, StageTextsLeaveThePlaneAndUnknownStagesEmpty) {
  // M07 to M09 have stage 11, whose text is "noop", while the command noop has stage -1 and
  // therefore an empty text.
  const char* const kTexts[] = {"feedrate", "tool_change", "spindle", "dwell", "", "units",
                                "coordinate_selection", "path_control", "distance_mode",
                                "absolute_override", "offsets_and_motion", "noop", "stop"};
  for (int i = 0; i < kGCommandStageCount; i++) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(stage_name(GCommandStage(i)), kTexts[i]);
  }
  EXPECT_STREQ(stage_name(GCommandStage(-1)), "");
  EXPECT_STREQ(stage_name(GCommandStage(13)), "");
  EXPECT_STREQ(command_stage_name(GCommand::G18), "");
  EXPECT_STREQ(command_stage_name(GCommand::noop), "");
  EXPECT_STREQ(command_stage_name(GCommand::G38_2), "offsets_and_motion");
  EXPECT_STREQ(command_stage_name(GCommand::M30), "stop");
}

TEST(GCodeEnumsTest, LettersMapInEitherCaseAndOthersAreInvalid) {
  // The string is in enumerator order, X = 0 to M = 16, so the index is also the expected value.
  const std::string letters = "XYZABCFIJKLPRSTGM";
  for (int i = 0; i < int(letters.size()); i++) {
    SCOPED_TRACE(letters[i]);
    EXPECT_EQ(param_from_letter(letters[i]), ParamName(i));
    EXPECT_EQ(param_from_letter(char(letters[i] - 'A' + 'a')), ParamName(i));
    EXPECT_EQ(to_char(ParamName(i)), letters[i]);
  }
  // The last two characters are negative where char is signed, so the lookup must not use the raw
  // character as an index.
  for (char c : std::string("DEHNOQUVWdehnoquvw7#(; \x80\xff")) {
    SCOPED_TRACE(int(c));
    EXPECT_EQ(param_from_letter(c), ParamName::invalid);
  }
  EXPECT_EQ(to_char(ParamName::invalid), '?');
}

TEST(GCodeEnumsTest, ValueLettersHaveSlotsAndCommandLettersNone) {
  // The value letters come first, X = 0 to T = 14, so their slot equals the enumerator value; G
  // and M follow.
  for (int i = 0; i <= int(ParamName::T); i++) EXPECT_EQ(BlockParams::slot_index(ParamName(i)), i);
  EXPECT_EQ(BlockParams::slot_index(ParamName::G), -1);
  EXPECT_EQ(BlockParams::slot_index(ParamName::M), -1);
  EXPECT_EQ(BlockParams::slot_index(ParamName::invalid), -1);
}

TEST(GCodeEnumsDeathTest, ValuesOutsideTheEnumerationsAreFatal) {
  // EXPECT_DEATH runs the call in a child process and matches its error output. 48 is the first
  // value past the command table.
  EXPECT_DEATH(to_string(GCommand(48)), "Invalid GCommand value 48");
  EXPECT_DEATH(get_command_type(GCommand(200)), "Invalid GCommand value 200");
  EXPECT_DEATH(to_char(ParamName(18)), "Invalid ParamName value 18");
  EXPECT_DEATH(BlockParams::slot_index(ParamName(18)), "Invalid ParamName value 18");
  BlockParams params;
  EXPECT_DEATH(params.set(ParamName::G, 1), "no value slot");
}

}  // namespace
}  // namespace qvd

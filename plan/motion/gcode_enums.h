// The vocabulary of the G-code dialect: commands, modal stages and word letters.
#pragma once

#include <cstdint>
#include <string>

namespace qvd {

// Every command the dialect knows; noop is what an empty stage holds. One byte:
// blocks hold thirteen of them and programs hold many blocks.
enum class GCommand : uint8_t {
  noop,
  G00, G01, G02, G03, G04, G10, G17, G18, G19, G20, G21,
  G28, G28_1, G28_2, G28_3, G28_4, G30, G30_1, G38_2,
  G53, G54, G55, G56, G57, G58, G59, G59_1, G59_2, G59_3,
  G61, G61_1, G64, G90, G91, G93, G94,
  M00, M01, M02, M03, M04, M05, M06, M07, M08, M09, M30,
};
constexpr int kGCommandCount = 48;

// The modal stages; a block holds at most one command per stage and runs them
// in this order.
enum class GCommandStage : int32_t {
  none = -1,
  feedrate = 0,
  tool_change,
  spindle,
  dwell,
  plane,
  units,
  coordinate_selection,
  path_control,
  distance_mode,
  absolute_override,
  offsets_and_motion,
  noop,
  stop,
};
constexpr int kGCommandStageCount = 13;

// Word letters; the first fifteen carry values (see BlockParams).
enum class ParamName : int32_t { X, Y, Z, A, B, C, F, I, J, K, L, P, R, S, T, G, M, invalid };
constexpr int kParamNameCount = 18;

// Text of a command ("noop", "G00", "G28.1", ...). Fatal for values above 47.
const char* to_string(GCommand command);
// Stage of a command; GCommandStage::none for noop. Fatal for values above 47.
GCommandStage get_command_type(GCommand command);
// Text of a stage; empty for the plane stage and for values outside 0..12.
const char* stage_name(GCommandStage stage);
// Text of a command's stage; empty for noop and the plane commands.
const char* command_stage_name(GCommand command);
// Letter of a word ('?' for invalid). Fatal for values above 17.
char to_char(ParamName name);
// The word letter of a character in either case; invalid for anything else.
ParamName param_from_letter(char c);

}  // namespace qvd

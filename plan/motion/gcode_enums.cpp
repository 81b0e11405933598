/*
 * Translates commands to their text and stage, and word letters to ParamName and back, through
 * constant tables indexed by enum value. The tables must follow the order of their enums, so a new
 * command needs its place in the enum, in both command tables and in kGCommandCount. Out-of-range
 * commands and ParamName values are fatal, while an unknown stage or character gets an empty text
 * or invalid.
 */
#include "motion/gcode_enums.h"

#include "geode/core/error.h"
#include "geode/core/format.h"

namespace qvd {
namespace {

// Too many entries fail to compile, but too few leave null pointers at the end here and stage 0,
// feedrate, in the table below.
constexpr const char* kCommandTexts[kGCommandCount] = {
    "noop",
    "G00", "G01", "G02", "G03", "G04", "G10", "G17", "G18", "G19", "G20", "G21",
    "G28", "G28.1", "G28.2", "G28.3", "G28.4", "G30", "G30.1", "G38.2",
    "G53", "G54", "G55", "G56", "G57", "G58", "G59", "G59.1", "G59.2", "G59.3",
    "G61", "G61.1", "G64", "G90", "G91", "G93", "G94",
    "M00", "M01", "M02", "M03", "M04", "M05", "M06", "M07", "M08", "M09", "M30",
};

// Stage of each command; 13 stands for no stage.
constexpr int8_t kCommandStages[kGCommandCount] = {
    13,
    10, 10, 10, 10, 3, 10, 4, 4, 4, 5, 5,
    10, 10, 10, 10, 10, 10, 10, 10,
    9, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    7, 7, 7, 8, 8, 0, 0,
    12, 12, 12, 2, 2, 2, 1, 11, 11, 11, 12,
};

constexpr const char* kStageTexts[kGCommandStageCount] = {
    "feedrate", "tool_change", "spindle", "dwell", "", "units", "coordinate_selection",
    "path_control", "distance_mode", "absolute_override", "offsets_and_motion", "noop", "stop",
};

// In ParamName order; the final '?' stands for invalid.
constexpr char kLetters[] = "XYZABCFIJKLPRSTGM?";

// Letter value of each upper-case character, built once at compile time.
struct LetterTable {
  ParamName names[26];
  constexpr LetterTable() : names() {
    // Letters without a ParamName, such as H and D, keep this value.
    for (ParamName& name : names) name = ParamName::invalid;
    // Stops before the '?', which lies below 'A' and would give index -2.
    for (int i = 0; i < kParamNameCount - 1; i++) names[kLetters[i] - 'A'] = ParamName(i);
  }
};
constexpr LetterTable kLetterTable;

// Callers pass their own name and line, so the fatal error points to the lookup that got the bad
// value.
void check_command(GCommand command, const char* function, unsigned line) {
  if (unsigned(command) >= unsigned(kGCommandCount))
    geode::fatal_error(function, __FILE__, line,
                       geode::format("Invalid GCommand value %d", int(command)));
}

}  // namespace

const char* to_string(GCommand command) {
  check_command(command, __PRETTY_FUNCTION__, __LINE__);
  return kCommandTexts[int(command)];
}

GCommandStage get_command_type(GCommand command) {
  check_command(command, __PRETTY_FUNCTION__, __LINE__);
  const int stage = kCommandStages[int(command)];
  // 13 is one past the last stage, so it must not get out as an index.
  return stage == 13 ? GCommandStage::none : GCommandStage(stage);
}

const char* stage_name(GCommandStage stage) {
  // The unsigned cast turns none (-1) into a huge value, so one comparison rejects both ends.
  return unsigned(stage) < unsigned(kGCommandStageCount) ? kStageTexts[int(stage)] : "";
}

const char* command_stage_name(GCommand command) {
  return stage_name(get_command_type(command));
}

char to_char(ParamName name) {
  if (unsigned(name) >= unsigned(kParamNameCount))
    GEODE_FATAL_ERROR(geode::format("Invalid ParamName value %d", int(name)));
  return kLetters[int(name)];
}

ParamName param_from_letter(char c) {
  // ASCII upper-casing: word letters must not depend on the process locale.
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return c >= 'A' && c <= 'Z' ? kLetterTable.names[c - 'A'] : ParamName::invalid;
}

}  // namespace qvd

/*
 * Expresses a modal state in two forms: as the G-code blocks that lead a controller to it, and as
 * labelled text. For the blocks, each selected field is compared with the previous state, and a
 * field that differs goes through one of two helpers, which append a block holding a single
 * command or a single word. The blocks therefore come out in the order of the tests. Neither form
 * changes the state.
 */
#include "motion/canonical_machine_state.h"

#include <ostream>

#include "motion/number_text.h"

namespace qvd {
namespace {

// True when there is no previous state or it holds another value (NaN always differs).
template<class T>
bool differs(const CanonicalMachineState& state, const CanonicalMachineState* previous,
             T CanonicalMachineState::*field) {
  // The null test must come first, since the comparison dereferences previous.
  return !previous || !(state.*field == previous->*field);
}

void add_command(std::vector<GCodeBlock>& blocks, GCommand command) {
  // A mode that maps to noop adds no block, even when it differs from the previous state.
  if (command != GCommand::noop) blocks.emplace_back(command);
}

void add_word(std::vector<GCodeBlock>& blocks, ParamName name, double value) {
  // The word gets a new block of its own, and its value is narrowed from double to float.
  blocks.emplace_back();
  blocks.back().params.set(name, float(value));
}

}  // namespace

std::vector<GCodeBlock> state_to_blocks(const CanonicalMachineState& state, unsigned what,
                                        const CanonicalMachineState* previous) {
  using S = CanonicalMachineState;
  std::vector<GCodeBlock> blocks;
  if (what & kStateModalGroups) {
    if (differs(state, previous, &S::motion_mode))
      add_command(blocks, mode_to_command(state.motion_mode));
    if (differs(state, previous, &S::spindle_mode))
      add_command(blocks, mode_to_command(state.spindle_mode));
    if (differs(state, previous, &S::feedrate_mode))
      add_command(blocks, mode_to_command(state.feedrate_mode));
    if (differs(state, previous, &S::distance_mode))
      add_command(blocks, mode_to_command(state.distance_mode));
    if (differs(state, previous, &S::units_mode))
      add_command(blocks, mode_to_command(state.units_mode));
    if (differs(state, previous, &S::path_mode))
      add_command(blocks, mode_to_command(state.path_mode));
    if (differs(state, previous, &S::active_plane))
      add_command(blocks, mode_to_command(state.active_plane));
    // The fixture is kept as a plain index, so the cast selects its command: 1 becomes G55.
    if (differs(state, previous, &S::active_fixture))
      add_command(blocks, mode_to_command(FixtureOffset(state.active_fixture)));
  }
  // The number is compared and written as programmed, with no conversion for units_mode.
  if ((what & kStateFeedRate) && differs(state, previous, &S::current_raw_feedrate))
    add_word(blocks, ParamName::F, state.current_raw_feedrate);
  // Compared in radians per second but written in revolutions per minute: a stored 104.72 gives
  // about S1000.
  if ((what & kStateSpindleSpeed) && differs(state, previous, &S::current_spindle_speed))
    add_word(blocks, ParamName::S, state.current_spindle_speed / kRadiansPerSecondPerRpm);
  return blocks;
}

std::ostream& operator<<(std::ostream& out, const CanonicalMachineState& state) {
  // The spindle speed is printed as stored, in radians per second, unlike the S word above.
  out << "motion_mode: " << state.motion_mode << "\n"
      << "spindle_mode: " << state.spindle_mode << "\n"
      << "feedrate_mode: " << state.feedrate_mode << "\n"
      << "distance_mode: " << state.distance_mode << "\n"
      << "units_mode: " << state.units_mode << "\n"
      << "path_mode: " << state.path_mode << "\n"
      << "active_plane: " << state.active_plane << "\n"
      << "current_raw_feedrate: " << number_text(state.current_raw_feedrate) << "\n"
      << "current_spindle_speed: " << number_text(state.current_spindle_speed) << "\n"
      << "feedrate_override: " << number_text(state.feedrate_override) << "\n"
      << "spindle_speed_override: " << number_text(state.spindle_speed_override) << "\n"
      << "active_fixture: " << FixtureOffset(state.active_fixture) << "\n"
      << "next_tool: " << std::to_string(state.next_tool) << "\n"
      << "offset_enabled: " << (state.offset_enabled ? "1" : "0") << "\n"
      << "origin_offset: " << state.origin_offset << "\n"
      << "g28_home: " << state.g28_home << "\n"
      << "g30_home: " << state.g30_home << "\n";
  // Indexed by fixture number, so the order must match fixture_offsets; a larger kFixtureCount
  // without a new label would leave a null pointer here.
  static const char* const kFixtureLabels[kFixtureCount] = {
      "G54", "G55", "G56", "G57", "G58", "G59", "G59_1", "G59_2", "G59_3"};
  for (int i = 0; i < kFixtureCount; i++)
    out << "fixture_offsets[" << kFixtureLabels[i] << "]: " << state.fixture_offsets[i] << "\n";
  return out;
}

}  // namespace qvd

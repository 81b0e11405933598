// The modal state of the simulated controller, and its G-code form.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "motion/gcode_block.h"
#include "motion/machine_coordinates.h"
#include "motion/machine_modes.h"

namespace qvd {

// Spindle speeds: S words are revolutions per minute, the state keeps radians
// per second (2 pi / 60).
constexpr double kRadiansPerSecondPerRpm = 0.10471975511965977;

struct CanonicalMachineState {
  MotionMode motion_mode = MotionMode::no_motion;
  SpindleMode spindle_mode = SpindleMode::off;
  FeedrateMode feedrate_mode = FeedrateMode::units_per_minute;
  DistanceMode distance_mode = DistanceMode::absolute_distance;
  UnitsMode units_mode = UnitsMode::mm;
  PathMode path_mode = PathMode::continuous_path;
  ActivePlane active_plane = ActivePlane::xy;
  double current_raw_feedrate = 0;   // last F word as written
  double current_spindle_speed = 0;  // last S word, radians per second
  double feedrate_override = 1.0;
  double spindle_speed_override = 1.0;
  int32_t active_fixture = 0;        // 0..8 = G54 .. G59.3
  int32_t next_tool = 1;             // last T word
  bool offset_enabled = false;       // whether origin_offset is added to the work origin
  MachineCoordinates origin_offset;
  MachineCoordinates g28_home;
  MachineCoordinates g30_home;
  MachineCoordinates fixture_offsets[kFixtureCount];
};

// Parts of a state that state_to_blocks writes.
enum StateParts : unsigned {
  kStateFeedRate = 1,
  kStateSpindleSpeed = 2,
  kStateModalGroups = 4,
  kStateAll = 7,
};

// Blocks that bring a controller into state: one block per selected item (the
// modal groups in the order motion, spindle, feed mode, distance, units, path,
// plane, fixture; then F; then S in revolutions per minute), each only when
// previous is null or differs there. Values without a command write nothing.
std::vector<GCodeBlock> state_to_blocks(const CanonicalMachineState& state, unsigned what,
                                        const CanonicalMachineState* previous = nullptr);

// One "label: value\n" line per field.
std::ostream& operator<<(std::ostream& out, const CanonicalMachineState& state);

}  // namespace qvd

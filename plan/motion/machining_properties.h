// The cutting settings of one tool on one machine model.
#pragma once

#include <cstdint>

namespace qvd {

struct MachiningProperties {
  double reference_radius = 0;  // mm, radius of the tool the record was made for
  double xy_feed_rate = 0;      // mm per minute
  double z_feed_rate = 0;       // mm per minute, plunging
  int32_t spindle_speed = 0;    // revolutions per minute
  int32_t tool_number = 0;
  double stepover = 0;          // a fraction
  double pass_depth = 0;        // mm
  double ramp_angle = 0;        // degrees
  double extra_value = 0;
};

// Field by field; a NaN field is never equal, so a record with one differs
// even from itself.
bool operator==(const MachiningProperties& a, const MachiningProperties& b);
bool operator!=(const MachiningProperties& a, const MachiningProperties& b);

}  // namespace qvd

/*
 * Compares two setting records exactly, with no tolerance; a field added to the struct must be
 * added to operator== as well, or records differing only there compare equal.
 */
#include "motion/machining_properties.h"

namespace qvd {

bool operator==(const MachiningProperties& a, const MachiningProperties& b) {
  return a.reference_radius == b.reference_radius && a.xy_feed_rate == b.xy_feed_rate &&
         a.z_feed_rate == b.z_feed_rate && a.spindle_speed == b.spindle_speed &&
         a.tool_number == b.tool_number && a.stepover == b.stepover &&
         a.pass_depth == b.pass_depth && a.ramp_angle == b.ramp_angle &&
         a.extra_value == b.extra_value;
}

bool operator!=(const MachiningProperties& a, const MachiningProperties& b) { return !(a == b); }

}  // namespace qvd

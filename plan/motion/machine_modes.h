// The interpreter's modal states, their texts, and the commands that select them.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "geode/math/vector.h"
#include "motion/gcode_enums.h"

namespace qvd {

enum class FeedrateMode : int32_t { inverse_time, units_per_minute, units_per_revolution };
enum class DistanceMode : int32_t { absolute_distance, incremental_distance };
enum class UnitsMode : int32_t { mm, in };
enum class SpindleMode : int32_t { off, ccw, cw };
enum class MotionMode : int32_t {
  no_motion,
  straight_feed,
  straight_traverse,
  cw_arc_feed,
  ccw_arc_feed,
};
enum class PathMode : int32_t { exact_stop, exact_path, continuous_path };
// zx: the plane's first axis is Z and its second X.
enum class ActivePlane : int32_t { xy, zx, yz };
enum class FixtureOffset : int32_t { G54, G55, G56, G57, G58, G59, G59_1, G59_2, G59_3 };
constexpr int kFixtureCount = 9;

// Texts of the values; a value outside its enumeration gives its
// "uninitilized_..." (or "uninitialize_...") text and never fails.
const char* to_string(FeedrateMode mode);
const char* to_string(DistanceMode mode);
const char* to_string(UnitsMode mode);
const char* to_string(SpindleMode mode);
const char* to_string(MotionMode mode);
const char* to_string(PathMode mode);
const char* to_string(ActivePlane plane);
const char* to_string(FixtureOffset fixture);

std::ostream& operator<<(std::ostream& out, FeedrateMode mode);
std::ostream& operator<<(std::ostream& out, DistanceMode mode);
std::ostream& operator<<(std::ostream& out, UnitsMode mode);
std::ostream& operator<<(std::ostream& out, SpindleMode mode);
std::ostream& operator<<(std::ostream& out, MotionMode mode);
std::ostream& operator<<(std::ostream& out, PathMode mode);
std::ostream& operator<<(std::ostream& out, ActivePlane plane);
std::ostream& operator<<(std::ostream& out, FixtureOffset fixture);

// Millimetres per program unit: 1 for mm, 25.4 for in; fatal for other values.
double mm_per_units(UnitsMode units);

// The command that selects a modal value; noop where none does (no_motion,
// units_per_revolution, values outside the enumeration).
GCommand mode_to_command(FeedrateMode mode);
GCommand mode_to_command(DistanceMode mode);
GCommand mode_to_command(UnitsMode mode);
GCommand mode_to_command(SpindleMode mode);
GCommand mode_to_command(MotionMode mode);
GCommand mode_to_command(PathMode mode);
GCommand mode_to_command(ActivePlane plane);
GCommand mode_to_command(FixtureOffset fixture);

// (x, y, z) -> (u, v, w): the plane's first axis, its second axis, its normal.
geode::Vec3 permute_for_plane(const geode::Vec3& v, ActivePlane plane);
// The inverse of permute_for_plane.
geode::Vec3 unpermute_for_plane(const geode::Vec3& v, ActivePlane plane);

}  // namespace qvd

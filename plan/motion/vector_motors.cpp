/*
 * Records a run as joined polylines of stored points; the last stored point plus the offset is the
 * position the interpreter sees. Each move turns its target into a stored point and goes through
 * add_points, which extends the current polyline or opens another. Homing and zeroing also rewrite
 * the axis's offset, so points already drawn keep their places.
 */
#include "motion/vector_motors.h"

#include <limits>

#include "motion/arc_subdivision.h"

namespace qvd {

VectorMotors::VectorMotors(const MachineCoordinates& start)
    : box_min(std::numeric_limits<double>::max() * geode::Vec3(1, 1, 1)), box_max(-box_min) {
  // The start goes in directly, because last_point() and kinds.back() need an element to read from
  // the first move on.
  paths.append(geode::Array<MachineCoordinates>{start});
  kinds.append(kStartPath);
}

// After zeroing at stored X 10 the offset is -10, so a target of X 5 is stored as 5 - (-10) = 15.
MachineCoordinates VectorMotors::stored_target(const MachineCoordinates& target) const {
  MachineCoordinates moved = current_position();
  moved.update(target);
  return moved - offset;
}

void VectorMotors::add_points(geode::RawArray<const MachineCoordinates> points, PathKind kind) {
  if (points.empty()) return;
  if (kinds.back() != kind) {
    // Copied before append_empty, since growing the storage can move the point that last_point()
    // refers to.
    const MachineCoordinates join = last_point();
    paths.append_empty();
    paths.append_to_back(join);
    kinds.append(kind);
  }
  paths.extend_back(points);
  if (kind == kFeedPath || kind == kArcPath)
    for (const MachineCoordinates& point : points) {
      box_min = cwise_min(box_min, point.xyz);
      box_max = cwise_max(box_max, point.xyz);
    }
}

void VectorMotors::add_point(MachineCoordinates point, PathKind kind) {
  add_points(geode::RawArray<const MachineCoordinates>(&point, 1), kind);
}

void VectorMotors::home_axis(ParamName axis) {
  MachineCoordinates home = last_point();
  home[axis] = 0;
  add_point(home, kHomingPath);
  offset[axis] = 0;
}

void VectorMotors::assume_at_zero(ParamName axis) {
  const MachineCoordinates here = last_point();
  add_point(here, kAssumeAtZeroPath);
  // The machine stays; the interpreter's position on the axis becomes 0.
  offset[axis] = -here[axis];
}

void VectorMotors::straight_feed(const MachineCoordinates& target, double) {
  add_point(stored_target(target), kFeedPath);
}

void VectorMotors::straight_probe(const MachineCoordinates& target, double) {
  straight_traverse(target);
}

void VectorMotors::straight_traverse(const MachineCoordinates& target) {
  add_point(stored_target(target), kTraversePath);
}

void VectorMotors::arc_feed(double q, const MachineCoordinates& end, double, ActivePlane plane) {
  const geode::Array<MachineCoordinates> points =
      subdivide_arc_piece(last_point(), stored_target(end), q, plane);
  add_points(points, kArcPath);
}

void VectorMotors::dwell(double) { add_point(last_point(), kDwellPath); }

}  // namespace qvd

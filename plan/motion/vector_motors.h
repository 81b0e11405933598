// The sink that keeps a program's path as polylines, one per run of moves of
// the same kind.
#pragma once

#include <cstdint>

#include "geode/math/nested.h"
#include "geode/math/vector.h"
#include "motion/canonical_motors.h"

namespace qvd {

// Kinds of the polylines of a VectorMotors.
enum PathKind : int32_t {
  kStartPath = 0,  // the start point alone
  kFeedPath = 1,
  kTraversePath = 2,  // also probes
  kArcPath = 3,
  kHomingPath = 4,
  kAssumeAtZeroPath = 5,
  kDwellPath = 6,
};

// Stored points are machine positions; current position = last point +
// offset. Consecutive polylines join: each starts with the last point of the
// one before. Built for one run, used by one thread at a time.
class VectorMotors : public CanonicalMotors {
 public:
  explicit VectorMotors(const MachineCoordinates& start);

  MachineCoordinates offset;     // stored point + offset = the interpreter's position
  double spindle_velocity = 0;  // radians per second
  geode::Nested<MachineCoordinates> paths;
  geode::Array<int32_t> kinds;  // one PathKind per polyline of paths
  // Box of the points of feeds and arcs; empty (largest double, its negative)
  // until the first.
  geode::Vec3 box_min, box_max;

  const MachineCoordinates& last_point() const { return paths.flat.back(); }

  MachineCoordinates current_position() const override { return last_point() + offset; }
  void home_axis(ParamName axis) override;
  void assume_at_zero(ParamName axis) override;
  void straight_feed(const MachineCoordinates& target, double seconds) override;
  void straight_probe(const MachineCoordinates& target, double seconds) override;
  // The piece is drawn within kArcDrawTolerance.
  void arc_feed(double q, const MachineCoordinates& end, double seconds,
                ActivePlane plane) override;
  void straight_traverse(const MachineCoordinates& target) override;
  void dwell(double seconds) override;
  void set_spindle_velocity(double radians_per_second) override {
    spindle_velocity = radians_per_second;
  }
  void tool_change(int) override {}

 private:
  // The stored point that a target (NaN components stay) moves to.
  MachineCoordinates stored_target(const MachineCoordinates& target) const;
  void add_points(geode::RawArray<const MachineCoordinates> points, PathKind kind);
  // By value: the point may be one of the stored ones, which adding can move.
  void add_point(MachineCoordinates point, PathKind kind);
};

}  // namespace qvd

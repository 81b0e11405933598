// The timed sink that reports every move, for the 3D preview.
#pragma once

#include <cstdint>

#include "geode/math/array.h"
#include "motion/timed_motors.h"

namespace qvd {

// A machine position and the running time (seconds since the start) there.
struct MotionSample {
  MachineCoordinates position;
  double time = 0;
};

// Kinds of the moves reported to a MotionHistory.
enum MotionKind : int32_t {
  kFeedMotion = 1,  // also homing moves
  kTraverseMotion = 2,
  kArcMotion = 3,   // the polyline points of an arc piece
  kProbeMotion = 4,
};

// Receives the moves of a run in program order with non-decreasing times.
// Not owned by the sink, so not deleted through this interface.
class MotionHistory {
 public:
  virtual void add_move(const MotionSample& from, int32_t kind, const MotionSample& to) = 0;
  // An arc piece as polyline points (the start left out). By default the
  // points share the time equally, each reported through add_move.
  virtual void add_arc(const MotionSample& from, int32_t kind,
                       geode::RawArray<const MachineCoordinates> points, double end_time);

 protected:
  ~MotionHistory() = default;
};

// TimedMotors that reports every move with its machine positions and times.
// Arc pieces are drawn within kArcDrawTolerance.
class RecordingMotors : public TimedMotors {
 public:
  // history must outlive the sink.
  RecordingMotors(const MachineCoordinates& start, const MachineCoordinates& max_traverse_rates,
                  const MachineCoordinates& max_feed_rates, MotionHistory& history);

  void home_axis(ParamName axis) override;
  void straight_feed(const MachineCoordinates& target, double seconds) override;
  void straight_probe(const MachineCoordinates& target, double seconds) override;
  void arc_feed(double q, const MachineCoordinates& end, double seconds,
                ActivePlane plane) override;
  void straight_traverse(const MachineCoordinates& target) override;

  MotionHistory* history;  // not owned

 private:
  MotionSample sample() const { return {machine_position(), running_time}; }
};

}  // namespace qvd

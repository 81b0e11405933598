// A motion sink that only follows the position, so the benchmark and the
// fuzzer exercise the interpreter rather than a motion model.
#pragma once

#include "motion/canonical_motors.h"

namespace qvd {

class NullMotors : public CanonicalMotors {
 public:
  MachineCoordinates position;

  MachineCoordinates current_position() const override { return position; }
  void home_axis(ParamName axis) override { position[axis] = 0; }
  void assume_at_zero(ParamName axis) override { position[axis] = 0; }
  void straight_feed(const MachineCoordinates& target, double) override {
    position.update(target);
  }
  void straight_probe(const MachineCoordinates& target, double) override {
    position.update(target);
  }
  void arc_feed(double, const MachineCoordinates& end, double, ActivePlane) override {
    position.update(end);
  }
  void straight_traverse(const MachineCoordinates& target) override { position.update(target); }
  void dwell(double) override {}
  void set_spindle_velocity(double) override {}
  void tool_change(int) override {}
};

}  // namespace qvd

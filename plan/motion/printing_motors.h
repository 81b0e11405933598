// The sink that writes one text line per action: a trace of a program's motion.
#pragma once

#include <iostream>

#include "motion/canonical_motors.h"

namespace qvd {

// Lines such as "Feeding from [[0,0,0], [0,0,0]] to [[1,nan,nan], [nan,nan,nan]]
// over duration of 0.6 seconds", each flushed; numbers in the stream's
// default format whatever the locale.
class PrintingMotors : public CanonicalMotors {
 public:
  // out must outlive the sink.
  explicit PrintingMotors(std::ostream& out = std::cout) : out(&out) {}

  MachineCoordinates position;
  double spindle_velocity = 0;

  MachineCoordinates current_position() const override { return position; }
  void home_axis(ParamName axis) override;
  void assume_at_zero(ParamName axis) override;
  void straight_feed(const MachineCoordinates& target, double seconds) override;
  void straight_probe(const MachineCoordinates& target, double seconds) override;
  void arc_feed(double q, const MachineCoordinates& end, double seconds,
                ActivePlane plane) override;
  void straight_traverse(const MachineCoordinates& target) override;
  void dwell(double seconds) override;
  void set_spindle_velocity(double radians_per_second) override;
  void tool_change(int tool_number) override;

 private:
  std::ostream* out;
};

// Diagnostic entry: runs the program on standard input through a default
// controller over PrintingMotors, so its motion trace goes to standard output.
void print_program();

}  // namespace qvd

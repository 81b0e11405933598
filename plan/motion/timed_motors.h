// The motion sink that estimates running time and the region the tool reaches.
#pragma once

#include <vector>

#include "motion/canonical_machine_state.h"
#include "motion/canonical_motors.h"
#include "motion/gcode_block.h"

namespace qvd {

// Every move takes the longer of its programmed duration and the time its
// slowest axis needs at that axis's maximum rate; no acceleration; dwells add
// their time. A plain value built on the caller's stack for one run and used
// by one thread at a time.
class TimedMotors : public CanonicalMotors {
 public:
  // Both rate sets are units per second, per axis.
  TimedMotors(const MachineCoordinates& start, const MachineCoordinates& max_traverse_rates,
              const MachineCoordinates& max_feed_rates);

  MachineCoordinates position;            // the interpreter's terms; all six specified
  MachineCoordinates offset;              // position + offset = machine position
  MachineCoordinates max_traverse_rates;  // rapid moves
  MachineCoordinates max_feed_rates;      // feed, probe, homing and arc moves
  MachineCoordinates extents_min;         // lowest machine X, Y, Z reached (A, B, C: the start)
  MachineCoordinates extents_max;         // highest
  double running_time = 0;                // seconds

  // Seconds to move from one position to the other with each axis at its
  // rate: the larger of the slowest rotary and the slowest linear axis. Axes
  // whose time is not a number (0 / 0: no rate and no movement) are skipped.
  // A rotary time above 999999 s (a zero rotary rate on a moving axis) writes
  // "!!! bogus clamped_travel_time ..." to standard output and is dropped.
  static double clamped_travel_time(const MachineCoordinates& from, const MachineCoordinates& to,
                                    const MachineCoordinates& rates);

  MachineCoordinates current_position() const override { return position; }
  void home_axis(ParamName axis) override;
  void assume_at_zero(ParamName axis) override;
  void straight_feed(const MachineCoordinates& target, double seconds) override;
  // The simulated probe touches at machine Z -50 and stops there.
  void straight_probe(const MachineCoordinates& target, double seconds) override;
  // Times the piece by its chord at the feed rates; the first piece faster
  // than its slower in-plane axis allows warns once per process.
  void arc_feed(double q, const MachineCoordinates& end, double seconds,
                ActivePlane plane) override;
  void straight_traverse(const MachineCoordinates& target) override;
  void dwell(double seconds) override { running_time += seconds; }
  void set_spindle_velocity(double) override {}
  void tool_change(int) override {}

 protected:
  MachineCoordinates machine_position() const { return position + offset; }

 private:
  // Moves to target (NaN components stay) and adds max(axis time, seconds).
  void feed_to(const MachineCoordinates& target, double seconds,
               const MachineCoordinates& rates);
  void update_extents();
};

// Running time in seconds of the blocks on a default controller that starts
// in state over a TimedMotors (0 for no blocks). O(blocks).
double program_running_time(const std::vector<GCodeBlock>& blocks,
                            const MachineCoordinates& start,
                            const MachineCoordinates& max_traverse_rates,
                            const MachineCoordinates& max_feed_rates,
                            const CanonicalMachineState& state);

// Diagnostic entry: times the program on standard input (start at zero, 25
// units per second on X, Y and Z, none on A, B and C) and writes
// "Estimated time to execute: <seconds> seconds" to standard output.
void print_running_time();

}  // namespace qvd

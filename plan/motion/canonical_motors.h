// The motion sink of the simulated controller: time, extents, previews, traces.
#pragma once

#include "motion/gcode_enums.h"
#include "motion/machine_coordinates.h"
#include "motion/machine_modes.h"

namespace qvd {

// Positions are in the interpreter's terms (millimetres, rotary axes as
// programmed). In targets, a NaN component leaves that axis where it is.
class CanonicalMotors {
 public:
  virtual ~CanonicalMotors() = default;
  // All six components specified; the position targets are measured in.
  virtual MachineCoordinates current_position() const = 0;
  // axis is X, Y, Z or A; the axis ends at 0.
  virtual void home_axis(ParamName axis) = 0;
  // The axis is declared to be at 0 without moving.
  virtual void assume_at_zero(ParamName axis) = 0;
  // seconds is the programmed duration.
  virtual void straight_feed(const MachineCoordinates& target, double seconds) = 0;
  // As straight_feed; the sink may stop short at contact.
  virtual void straight_probe(const MachineCoordinates& target, double seconds) = 0;
  // One arc piece of at most 120 degrees from the current position to end in
  // plane; q = tan(angle / 4), positive counter-clockwise in the plane's (u, v).
  virtual void arc_feed(double q, const MachineCoordinates& end, double seconds,
                        ActivePlane plane) = 0;
  virtual void straight_traverse(const MachineCoordinates& target) = 0;
  virtual void dwell(double seconds) = 0;
  // Negative is clockwise.
  virtual void set_spindle_velocity(double radians_per_second) = 0;
  virtual void tool_change(int tool_number) = 0;
};

}  // namespace qvd

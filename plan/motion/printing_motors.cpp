/*
 * Writes machine actions as lines of text, keeping just the state needed to word later lines: the
 * position and the spindle velocity. A move prints the stored position as its start and then
 * updates it from the target, so printing has to come first. print_program connects the parser, a
 * controller and this sink.
 */
#include "motion/printing_motors.h"

#include <string>

#include "motion/default_controller.h"
#include "motion/gcode_parser.h"
#include "motion/number_text.h"

namespace qvd {
namespace {

// Values other than zx and yz read as XY, in line with the default case of permute_for_plane.
const char* plane_name(ActivePlane plane) {
  switch (plane) {
    case ActivePlane::zx: return "ZX";
    case ActivePlane::yz: return "YZ";
    default: return "XY";
  }
}

}  // namespace

void PrintingMotors::home_axis(ParamName axis) {
  *out << "Homing " << to_char(axis) << std::endl;
  position[axis] = 0;
}

void PrintingMotors::assume_at_zero(ParamName axis) {
  *out << "Assuming at zero " << to_char(axis) << std::endl;
  // Has the same effect on the stored position as homing; only the printed line differs.
  position[axis] = 0;
}

// The target is printed as received, before it is merged into the position, so its nan coordinates
// show in the trace.
void PrintingMotors::straight_feed(const MachineCoordinates& target, double seconds) {
  *out << "Feeding from " << position << " to " << target << " over duration of "
       << number_text(seconds) << " seconds" << std::endl;
  position.update(target);
}

void PrintingMotors::straight_probe(const MachineCoordinates& target, double seconds) {
  *out << "Probing from " << position << " to " << target << " over duration of "
       << number_text(seconds) << " seconds" << std::endl;
  position.update(target);
}

void PrintingMotors::arc_feed(double q, const MachineCoordinates& end, double seconds,
                              ActivePlane plane) {
  *out << "Arc feed from " << position << " to " << end << " with q = " << number_text(q)
       << " over duration of " << number_text(seconds) << " seconds in " << plane_name(plane)
       << " plane" << std::endl;
  position.update(end);
}

void PrintingMotors::straight_traverse(const MachineCoordinates& target) {
  *out << "Traverse from " << position << " to " << target << std::endl;
  position.update(target);
}

void PrintingMotors::dwell(double seconds) {
  *out << "Dwell for " << number_text(seconds) << " seconds" << std::endl;
}

void PrintingMotors::set_spindle_velocity(double radians_per_second) {
  *out << "Set spindle velocity from " << number_text(spindle_velocity) << " to "
       << number_text(radians_per_second) << " rads per second." << std::endl;
  // Stored after printing, so that the next line can name this value as the old velocity.
  spindle_velocity = radians_per_second;
}

void PrintingMotors::tool_change(int tool_number) {
  *out << "Switching to tool in slot " << std::to_string(tool_number) << std::endl;
}

void print_program() {
  // Declared before the controller that uses it, so it is also destroyed after it.
  PrintingMotors motors;
  DefaultController controller(motors, CanonicalMachineState());
  parse_gcode(std::cin, &controller);
}

}  // namespace qvd

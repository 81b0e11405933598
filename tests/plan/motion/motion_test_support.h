// Small helpers shared by the motion tests.
#pragma once

#include <limits>
#include <sstream>
#include <string>

#include "geode/math/vector.h"
#include "motion/gcode_block.h"
#include "motion/machine_coordinates.h"
#include "support/not_a_number.h"

namespace qvd::test {

using test_support::kNaN;

inline MachineCoordinates coords(double x, double y, double z, double a = 0, double b = 0, double c = 0) {
  return MachineCoordinates(geode::Vec3(x, y, z), geode::Vec3(a, b, c));
}

// A block as its stream output writes it.
inline std::string block_text(const GCodeBlock& block) {
  std::ostringstream out;
  out << block;
  return out.str();
}

}  // namespace qvd::test

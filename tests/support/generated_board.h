// A generated 100 x 80 mm board for the benchmarks of board planning: twelve
// rows of eighteen pads, each row joined by a trace, and a ground area along
// the bottom.
#pragma once

#include "motion/machining_properties.h"
#include "plan/geometry/geometry_test_support.h"

namespace qvd::testing {

// An end mill for the board benchmarks: radius and tool number, fixed feeds.
inline MachiningProperties trace_tool(real radius, int number) {
  MachiningProperties tool;
  tool.reference_radius = radius;
  tool.xy_feed_rate = 300;
  tool.z_feed_rate = 100;
  tool.spindle_speed = 12000;
  tool.tool_number = number;
  tool.stepover = 0.4;
  tool.pass_depth = 0.2;
  tool.extra_value = 2;
  return tool;
}

inline Nested<CircleArc> generated_board_outline() { return nested({square(0, 0, 100, 80)}); }

inline Nested<CircleArc> generated_board_copper() {
  Nested<CircleArc> copper;
  for (int row = 0; row < 12; row++) {
    const real y = 20 + 5 * row;
    copper.append(square(5, y - 0.15, 95, y + 0.15));
    for (int column = 0; column < 18; column++) copper.append(disc(Vec2(7.5 + 5 * column, y), 0.8));
  }
  copper.append(square(3, 3, 97, 14));
  return copper;
}

}  // namespace qvd::testing

// A generated 100 x 80 mm board for the benchmarks of board planning: twelve
// rows of eighteen pads, each row joined by a trace, and a ground area along
// the bottom.
#pragma once

#include "plan/geometry/geometry_test_support.h"

namespace qvd::testing {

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

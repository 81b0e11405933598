// A region like the area a circuit board's isolation clears: the board's
// outline with the copper (pads and traces) cut out as holes.
#pragma once

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"

namespace qvd::testing {

// width x height from the origin, counter-clockwise; pads of radius 0.8 on a
// grid of the given pitch, every other row of pads joined by 0.4 wide traces;
// the copper runs clockwise (holes may overlap one another).
inline geode::Nested<geode::CircleArc> board_clearing_region(geode::real width, geode::real height,
                                                             geode::real pitch) {
  using geode::CircleArc;
  using geode::real;
  geode::Nested<CircleArc> region;
  region.append({CircleArc(0, 0, 0), CircleArc(width, 0, 0), CircleArc(width, height, 0), CircleArc(0, height, 0)});
  int row = 0;
  for (real y = pitch; y < height - pitch / 2; y += pitch, row++) {
    for (real x = pitch; x < width - pitch / 2; x += pitch) {
      region.append({CircleArc(x + 0.8, y, -1), CircleArc(x - 0.8, y, -1)});
      if (row % 2 == 0 && x + pitch < width - pitch / 2)
        region.append({CircleArc(x, y - 0.2, 0), CircleArc(x, y + 0.2, 0), CircleArc(x + pitch, y + 0.2, 0),
                       CircleArc(x + pitch, y - 0.2, 0)});
    }
  }
  return region;
}

}  // namespace qvd::testing

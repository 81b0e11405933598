/*
 * Builds the spiral from the inside out: it sizes the innermost lap so that it still has positive
 * or zero sides, then grows both sides by one spacing per lap until the shorter one reaches its
 * limit. The last lap's corners are reported even when it is not appended, so a caller can draw
 * its own.
 */
#include "operations/rectangular_spiral.h"

#include <algorithm>
#include <cmath>

#include "geode/core/error.h"
#include "geode/core/format.h"

namespace qvd {

RectangularSpiral rectangular_spiral(double width, double height, const geode::Vec2& center, double r,
                                     double f, bool clamp_both, bool hold_back_last) {
  if (!(r > 0 && std::isfinite(r) && f > 0 && std::isfinite(f)))
    throw geode::ValueError(geode::format(
        "A spiral needs a positive tool radius and stepover, not %g and %g.", r, f));
  if (!(std::isfinite(width) && std::isfinite(height)))
    throw geode::ValueError("A spiral needs a box of finite size.");
  const double spacing = 2 * f * r;
  const double n = std::floor(std::min(width, height) * 0.5 / (f * r));
  // Laps so many that the spacing vanishes beside their size never end.
  if (!(n < 1e7))
    throw geode::ValueError(geode::format("A spiral of laps %g apart over %g by %g needs too many laps.",
                                          spacing, width, height));
  // For a 20 by 10 box with r = 1.5 and f = 0.4 the spacing is 1.2 and n is 8, so the first lap is
  // 10.4 by 0.4.
  double a = width - n * spacing, b = height - n * spacing;
  RectangularSpiral spiral;
  for (;;) {
    bool last;
    if (width >= height) {
      // In that example b reaches 7.6 on the seventh lap and is cut back to 10 - 3 = 7. The small
      // allowance keeps a lap that falls just short of the limit from being followed by a nearly
      // identical one.
      last = height - 2 * r < b + 0.00025;
      if (last) b = height - 2 * r;
    } else {
      last = width - 2 * r < a + 0.00025;
      if (last) a = width - 2 * r;
    }
    if (last && clamp_both) {
      // The longer side would be 17.6 there; clamping makes it 17.
      a = std::min(a, width - 2 * r);
      b = std::min(b, height - 2 * r);
    }
    const SpiralLap lap{center.x - a / 2, center.x + a / 2, center.y - b / 2, center.y + b / 2};
    if (last) spiral.last = lap;
    if (last && hold_back_last) break;
    for (const geode::Vec2& corner : {geode::Vec2(lap.x_lo, lap.y_lo), geode::Vec2(lap.x_lo, lap.y_hi),
                                      geode::Vec2(lap.x_hi, lap.y_hi), geode::Vec2(lap.x_hi, lap.y_lo),
                                      geode::Vec2(lap.x_lo, lap.y_lo)})
      spiral.path.append(geode::CircleArc(corner, 0));
    if (last) break;
    a += spacing;
    b += spacing;
  }
  return spiral;
}

}  // namespace qvd

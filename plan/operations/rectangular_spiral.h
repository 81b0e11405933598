// The rectangular spiral that faces a box and clears a rectangular pocket.
#pragma once

#include "geode/shapes/circle_arc.h"
#include "geode/math/vector.h"

namespace qvd {

// One lap's corners.
struct SpiralLap {
  double x_lo = 0, x_hi = 0, y_lo = 0, y_hi = 0;
};

// Laps 2 f r apart (f: stepover as a fraction of the diameter 2r) around
// the centre, from the innermost one out to the last, which keeps the
// shorter side r from the box's edges (size minus 2r); when clamp_both is
// set its longer side too. Each lap runs up its left side first (clockwise
// seen from above) from its lower-left corner back to it; laps are joined by
// a straight step outwards, all in one open path of straight edges.
struct RectangularSpiral {
  geode::Array<geode::CircleArc> path;  // every lap but the last when the last is held back
  SpiralLap last;                       // the last lap's corners
};

// Throws geode::ValueError unless r and f are positive finite numbers and the
// box's sides finite. With hold_back_last the last lap is not appended.
RectangularSpiral rectangular_spiral(double width, double height, const geode::Vec2& center, double r,
                                     double f, bool clamp_both, bool hold_back_last);

}  // namespace qvd

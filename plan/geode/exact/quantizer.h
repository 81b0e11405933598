// The map from design coordinates to the integer grid of the exact arrangement.
#pragma once

#include <cmath>

#include "geode/shapes/box.h"
#include "geode/shapes/circle_arc.h"
#include "geode/math/vector.h"

namespace geode {

// Grid coordinates are scale * (x - center), rounded to integers for the
// arrangement; inverse maps grid coordinates back. The scale is a power of
// two, so both directions lose nothing beyond the final rounding.
template<class T, int d> struct Quantizer {
  Vector<T, d> center;
  T scale = 1;
  T inverse_scale = 1;

  // Unrounded grid coordinates.
  Vector<T, d> operator()(const Vector<T, d>& x) const { return (x - center) * scale; }
  // The nearest grid point (halves away from zero).
  Vector<long long, d> quantize(const Vector<T, d>& x) const {
    const Vector<T, d> y = (*this)(x);
    Vector<long long, d> r;
    for (int i = 0; i < d; i++) r[i] = std::llround(y[i]);
    return r;
  }
  Vector<T, d> inverse(const Vector<T, d>& y) const { return center + y * inverse_scale; }
};

// Largest grid coordinate make_arc_quantizer gives to a point of its box.
// Twice this still leaves the exact predicates in their fast 128-bit range,
// so offsets may grow a region well beyond its box.
constexpr long long kQuantizedBound = 1ll << 32;

// A quantizer whose grid spans the box with coordinates below
// kQuantizedBound: its unit is at most 2^-31 of the box's larger half size,
// 0.25 nm on a 1 m design. The unit is a power of two and the grid contains
// the origin, so boxes of similar size share one grid. An empty box gives
// the identity grid; a box with a non-finite corner or size throws
// ValueError.
Quantizer<real, 2> make_arc_quantizer(const Box2& box);

// A box that holds every arc of the contours (each read as closed).
Box2 approximate_bounding_box(const Nested<CircleArc>& arcs);

}  // namespace geode

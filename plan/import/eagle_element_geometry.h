// Contours and copper sizes of single EAGLE items in their own coordinates:
// wire centre lines and outlines, pad and via copper, thermal reach.
#pragma once

#include <array>

#include "geode/math/array.h"
#include "geode/shapes/circle_arc.h"
#include "geode/core/constants.h"
#include "import/eagle_model.h"

namespace qvd {
namespace eagle {

// A contour of at most N vertices, built without allocation.
template<int N> struct FixedContour {
  int size = 0;
  std::array<geode::CircleArc, N> arcs;

  void add(double x, double y, double q) { arcs[size++] = geode::CircleArc(x, y, q); }
  void add(const geode::Vec2& x, double q) { arcs[size++] = geode::CircleArc(x, q); }
  geode::RawArray<const geode::CircleArc> view() const { return {arcs.data(), size}; }
};

// Whether every point and bulge is finite; absent attributes give NaN.
bool contour_is_finite(geode::RawArray<const geode::CircleArc> contour);

// The file's degrees in radians (with the file format's value of pi).
inline double radians(double degrees) { return degrees * geode::pi / 180; }

// Bulge of an arc sweeping `degrees`; 0 for NaN.
double bulge_of_degrees(double degrees);

// The arc out and back: (x1, y1) with bulge q, (x2, y2) with -q.
FixedContour<2> wire_centerline(const Wire& wire);
// The area a wire covers, grown by `extra` on each side (NaN for none):
// a counter-clockwise contour of 4 vertices, or none when the total width is
// not above 0. Straight wires always get round ends.
FixedContour<4> wire_outline(const Wire& wire, double extra);

// Outer copper diameter of a via (one rule set for all layers).
double via_restring(const Via& via, const DesignRules& rules);

}  // namespace eagle
}  // namespace qvd

/*
 * Reorients, measures and maps arc contours in terms of their vertices and bulges. The region
 * transforms that keep or scale the shape go through one helper that maps the flat vertex array,
 * while mirroring works in place and changes the bulges too.
 */
#include "geometry/arc_transforms.h"

#include "geode/core/error.h"

namespace qvd {

using geode::Array;
using geode::CircleArc;
using geode::Nested;
using geode::RawArray;
using geode::real;
using geode::Vec2;

namespace {

template<class Map> Nested<CircleArc> map_vertices(Nested<CircleArc> region, Map map) {
  for (CircleArc& arc : region.flat) arc.x = map(arc.x);
  return region;
}

}  // namespace

// The strict comparison leaves a contour of zero area as it is, here and in orient_arcs_cw.
void orient_arcs_ccw(RawArray<CircleArc> contour) {
  if (geode::circle_arc_area(contour) < 0) geode::reverse_arcs(contour);
}

void orient_arcs_cw(RawArray<CircleArc> contour) {
  if (geode::circle_arc_area(contour) > 0) geode::reverse_arcs(contour);
}

void orient_arcs_ccw(Nested<CircleArc>& region) {
  for (const auto contour : region) orient_arcs_ccw(contour);
}

void orient_arcs_cw(Nested<CircleArc>& region) {
  for (const auto contour : region) orient_arcs_cw(contour);
}

geode::Box2 arcs_bounding_box(const Nested<CircleArc>& region) {
  return geode::bounding_box(region);
}

geode::Box2 arcs_bounding_box(RawArray<const CircleArc> contour) {
  return geode::bounding_box(contour);
}

Nested<CircleArc> transform_arcs(const geode::Frame2& frame, const Nested<CircleArc>& region) {
  return map_vertices(region, [&](const Vec2& x) { return frame * x; });
}

Array<CircleArc> transform_arcs(const geode::Frame2& frame, RawArray<const CircleArc> contour) {
  Array<CircleArc> result(contour);
  for (CircleArc& arc : result) arc.x = frame * arc.x;
  return result;
}

Nested<CircleArc> translate_arcs(Nested<CircleArc> region, const Vec2& offset) {
  return map_vertices(std::move(region), [&](const Vec2& x) { return x + offset; });
}

// A bulge is the ratio of sagitta to half chord, which scaling leaves alone; a negative factor
// adds a half turn and so keeps the orientation.
Nested<CircleArc> scale_arcs(const Nested<CircleArc>& region, real factor) {
  return map_vertices(region, [&](const Vec2& x) { return x * factor; });
}

Nested<CircleArc> rotate_arcs(const Nested<CircleArc>& region, real angle) {
  const auto rotation = geode::Rotation<Vec2>::from_angle(angle);
  return map_vertices(region, [&](const Vec2& x) { return rotation * x; });
}

void mirror_arcs(Nested<CircleArc>& region, const Vec2& p, int axis) {
  GEODE_ASSERT(axis == 0 || axis == 1);
  for (CircleArc& arc : region.flat) {
    // With p[axis] = 3 a coordinate of 5 becomes 1.
    arc.x[axis] = 2 * p[axis] - arc.x[axis];
    // The mirror image bends to the other side of its chord.
    arc.q = -arc.q;
  }
}

}  // namespace qvd

// Unions of many drawn shapes and images built from dark and clear layers,
// computed place by place so that no single region operation meets every
// overlapping pair of a dense board at once.
#pragma once

#include <vector>

#include "geode/shapes/box.h"
#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"

namespace qvd {

// Drawn shapes in drawing order, each one or more contours of a flat list.
struct ShapeList {
  geode::Nested<geode::CircleArc> contours;
  std::vector<int> ends;     // shape k holds contours [ends[k - 1], ends[k])
  std::vector<char> simple;  // one counter-clockwise contour that never meets itself

  void add(const geode::Nested<geode::CircleArc>& shape, bool is_simple = false);
  void add(geode::RawArray<const geode::CircleArc> contour, bool is_simple = false);
  void pop_back();
  bool empty() const { return ends.empty(); }
  int size() const { return int(ends.size()); }
  void clear();
};

// The area where the winding number of the shapes is above zero, as
// geode::split_circle_arcs gives it, for shapes without negative winding
// overlapping other shapes (a shape's own holes are kept). Shapes are
// grouped along a space-filling curve and united in a tree of unions, so the
// cost grows with the size of the partial unions, near-linearly for boards,
// instead of with every pair of overlapping arcs (a long line of many short
// strokes, dense fills). Small shapes wholly inside the union of much larger
// ones (a fill of strokes over a solid, pads on a pour) are left out first.
// Uses the hardware threads for large lists.
geode::Nested<geode::CircleArc> union_of_shapes(const ShapeList& shapes);

// Whether the straight polygon through the vertices of the contour (bulges
// not looked at; repeats of a point in a row ignored) is simple: no edge
// meets another except its neighbours at their shared corner, and no edge
// turns straight back. Quadratic, so polygons of more than 256 corners count
// as not simple.
bool is_simple_polygon(geode::RawArray<const geode::CircleArc> contour);

// The bounding box of the closed contour's arcs, padded beyond its rounding:
// for telling shapes that cannot meet apart.
geode::Box2 loose_arc_box(geode::RawArray<const geode::CircleArc> contour);

// Whether the segments a0-a1 and b0-b1 lie farther apart than d (d >= 0):
// false where they cross or a coordinate is not a number.
bool segments_farther_than(const geode::Vec2& a0, const geode::Vec2& a1, const geode::Vec2& b0,
                           const geode::Vec2& b1, double d);

// One layer of an image: the union of its shapes, drawn or cleared.
struct ExposureLayer {
  bool clears = false;
  geode::Nested<geode::CircleArc> area;  // contours that do not overlap
};

// The image of the layers applied in order (each drawn layer adds its area,
// each clear one removes it). Built as a balanced tree of merges, each
// keeping what its layers draw and the area they decide, so many layers
// cost near-linearly in their sizes instead of one operation on the whole
// image per layer.
geode::Nested<geode::CircleArc> apply_exposure_layers(const std::vector<ExposureLayer>& layers);

}  // namespace qvd

// Outlines of standard Gerber apertures, centred on the flash point.
#pragma once

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"

namespace qvd {

// Appends the hole of an aperture as a clockwise contour: none when a is 0,
// a round hole of diameter a when b is 0, else an a x b rectangle.
void add_aperture_hole(geode::Nested<geode::CircleArc>& outline, float a, float b);

// A counter-clockwise circle of two half arcs, and an axis-aligned
// counter-clockwise rectangle.
geode::Array<geode::CircleArc> circle_outline(const geode::Vec2& center, double diameter);
geode::Array<geode::CircleArc> rectangle_outline(const geode::Vec2& center, double width, double height);

// A region of the one contour.
geode::Nested<geode::CircleArc> one_contour(const geode::Array<geode::CircleArc>& contour);

// The largest vertex count of a polygon aperture or primitive.
constexpr int kMaxPolygonVertices = 1000;

}  // namespace qvd

// A closed surface swept by a profile about the z axis.
#pragma once

#include "geode/math/array.h"
#include "geode/math/vector.h"

namespace geode {

struct RevolvedSurface {
  Array<Vec3i> triangles;  // vertex-index triples
  Array<Vec3> X;           // vertex positions
};

// Revolves the profile, (radius, height) pairs, about z in `resolution`
// equal steps. Ends off the axis are closed by flat caps, so the surface is
// a closed solid. Traversed from the bottom up (the profile counter-
// clockwise in the (radius, height) half-plane) the triangles face outward.
// A point on the axis becomes one vertex; segments of zero length are
// skipped. Fewer than two points or fewer than three steps give an empty
// surface. O(points × resolution).
RevolvedSurface surface_of_revolution(RawArray<const Vec2> profile, int resolution);

}  // namespace geode

// Normals for every corner of a triangle list (three per triangle, in order).
#pragma once

#include <vector>

#include "geode/math/array.h"
#include "geode/math/vector.h"

namespace qvd {

// Corner normals averaged over the faces around each corner's vertex,
// weighted by corner angle, until a face turns more than 0.6 radians away
// from the corner's own face or the walk meets a boundary. A zero sum, and
// every corner of a zero-area triangle, gets (1, 0, 0). Linear in corners
// times valence. Triangles with an index outside the points are left out.
std::vector<geode::Vec3> smooth_corner_normals(geode::RawArray<const geode::Vec3i> triangles,
                                               geode::RawArray<const geode::Vec3> points);

// Each triangle's own normal at its three corners; (1, 0, 0) for zero area.
// Triangles with an index outside the points are left out.
std::vector<geode::Vec3> flat_corner_normals(geode::RawArray<const geode::Vec3i> triangles,
                                             geode::RawArray<const geode::Vec3> points);

// The triangles both functions keep, in order.
bool triangle_in_range(const geode::Vec3i& triangle, int pointCount);

}  // namespace qvd

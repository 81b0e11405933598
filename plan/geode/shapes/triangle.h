// Triangles in space and their distance and ray queries.
#pragma once

#include <ostream>

#include "geode/shapes/box.h"
#include "geode/shapes/ray.h"
#include "geode/math/tuple.h"
#include "geode/math/vector.h"

namespace geode {

template<class TV> struct Triangle;

template<> struct Triangle<Vec3> {
  Vec3 n;  // unit normal, by the right hand from x0 over x1 to x2
  Vec3 x0, x1, x2;

  Triangle() = default;
  // A degenerate triangle, whose normal has no direction, gets (1, 0, 0).
  Triangle(const Vec3& x0, const Vec3& x1, const Vec3& x2);

  real area() const { return real(0.5) * magnitude(cross(x1 - x0, x2 - x0)); }
  Vec3 center() const { return (x0 + x1 + x2) * 0.3333333333333333; }
  Box3 bounding_box() const { return geode::bounding_box(x0, x1, x2); }
  Vec3 point(const Vec3& weights) const { return x0 * weights.x + x1 * weights.y + x2 * weights.z; }

  // The point of the triangle nearest to p, and its barycentric weights.
  // Degenerate triangles give the nearest point of their edges.
  Tuple<Vec3, Vec3> closest_point(const Vec3& p) const;
  real distance(const Vec3& p) const { return magnitude(p - closest_point(p).x); }

  // Whether the ray passes within thickness of the triangle (the triangle
  // thickened into a rounded slab). t is where the ray crosses the
  // triangle, or else where it first comes within thickness of it.
  bool intersection(const Ray<Vec3>& ray, real thickness, real& t) const;
};


// Where a ray that misses the triangle itself passes within thickness of
// it, for Triangle::intersection.
bool ray_triangle_near_miss(const Ray<Vec3>& ray, const Vec3& x0, const Vec3& x1, const Vec3& x2,
                            real thickness, real& t);

// Where the ray crosses the triangle given by a corner and its two edges
// from it (x1 - x0, x2 - x0), by Moeller and Trumbore's method; searches
// that test many triangles keep them in this form. Written out in scalars,
// in the order of the vector operations (cross, dot from 0 up), because it
// is the inner loop of ray picking; a crossing beyond an edge (u outside
// [0, 1]) is rejected before the rest is computed.
inline bool ray_triangle_crossing(const Ray<Vec3>& ray, const Vec3& x0, const Vec3& e1, const Vec3& e2, real& t) {
  const Vec3& d = ray.direction;
  const real px = d.y * e2.z - d.z * e2.y, py = d.z * e2.x - d.x * e2.z, pz = d.x * e2.y - d.y * e2.x;
  const real det = real(0) + e1.x * px + e1.y * py + e1.z * pz;
  if (det == 0) return false;
  const real inverse = 1 / det;
  const real sx = ray.start.x - x0.x, sy = ray.start.y - x0.y, sz = ray.start.z - x0.z;
  const real u = (real(0) + sx * px + sy * py + sz * pz) * inverse;
  // u + v <= 1 with v >= 0 needs u <= 1.
  if (!(u >= 0) || u > 1) return false;
  const real qx = sy * e1.z - sz * e1.y, qy = sz * e1.x - sx * e1.z, qz = sx * e1.y - sy * e1.x;
  const real v = (real(0) + d.x * qx + d.y * qy + d.z * qz) * inverse;
  const real crossing = (real(0) + e2.x * qx + e2.y * qy + e2.z * qz) * inverse;
  if (v >= 0 && u + v <= 1 && crossing >= 0 && crossing <= ray.t_max) {
    t = crossing;
    return true;
  }
  return false;
}

// Triangle::intersection on bare corners, for searches that need no normal.
inline bool ray_triangle_intersection(const Ray<Vec3>& ray, const Vec3& x0, const Vec3& x1, const Vec3& x2,
                                      real thickness, real& t) {
  return ray_triangle_crossing(ray, x0, x1 - x0, x2 - x0, t) ||
         (thickness > 0 && ray_triangle_near_miss(ray, x0, x1, x2, thickness, t));
}

inline std::ostream& operator<<(std::ostream& out, const Triangle<Vec3>& t) {
  return out << '[' << t.x0 << ',' << t.x1 << ',' << t.x2 << ']';
}

}  // namespace geode

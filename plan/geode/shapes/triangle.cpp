#include "geode/shapes/triangle.h"

#include <algorithm>
#include <cmath>

#include "geode/shapes/segment.h"

namespace geode {

Triangle<Vec3>::Triangle(const Vec3& x0, const Vec3& x1, const Vec3& x2) : x0(x0), x1(x1), x2(x2) {
  const Vec3 c = cross(x1 - x0, x2 - x0);
  const real length = magnitude(c);
  n = length > 0 ? c / length : Vec3(1, 0, 0);
}

// By the Voronoi regions of corners, edges and face (Ericson, Real-Time
// Collision Detection, 5.1.5).
Tuple<Vec3, Vec3> Triangle<Vec3>::closest_point(const Vec3& p) const {
  using Result = Tuple<Vec3, Vec3>;
  const Vec3 ab = x1 - x0, ac = x2 - x0, ap = p - x0;
  const real d1 = dot(ab, ap), d2 = dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return Result(x0, Vec3(1, 0, 0));
  const Vec3 bp = p - x1;
  const real d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return Result(x1, Vec3(0, 1, 0));
  const real vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) {
    const real v = d1 / (d1 - d3);
    return Result(x0 + ab * v, Vec3(1 - v, v, 0));
  }
  const Vec3 cp = p - x2;
  const real d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return Result(x2, Vec3(0, 0, 1));
  const real vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) {
    const real w = d2 / (d2 - d6);
    return Result(x0 + ac * w, Vec3(1 - w, 0, w));
  }
  const real va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    const real w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
    return Result(x1 + (x2 - x1) * w, Vec3(0, 1 - w, w));
  }
  const real sum = va + vb + vc;
  if (sum > 0) {
    const real v = vb / sum, w = vc / sum;
    return Result(x0 + ab * v + ac * w, Vec3(1 - v - w, v, w));
  }
  // Degenerate (collinear corners): the nearest of the three edges.
  Result best;
  real best_distance = -1;
  const Vec3 corners[3] = {x0, x1, x2};
  for (int i = 0; i < 3; i++) {
    const int j = (i + 1) % 3;
    const auto [q, s] = segment_closest_point(Segment<Vec3>(corners[i], corners[j]), p);
    const real d = sqr_magnitude(p - q);
    if (best_distance < 0 || d < best_distance) {
      best_distance = d;
      Vec3 weights;
      weights[i] = 1 - s;
      weights[j] = s;
      best = Result(q, weights);
    }
  }
  return best;
}

namespace {

// Nearest approach of the ray part [0, t_max] and the segment a-b: the ray
// parameter and the squared distance (Ericson 5.1.9, the ray's range
// scaled to [0, t_max]).
Tuple<real, real> ray_segment_approach(const Ray<Vec3>& ray, const Vec3& a, const Vec3& b) {
  const Vec3 e = b - a, r = ray.start - a;
  const real ee = dot(e, e), f = dot(e, r), c = dot(ray.direction, r), bd = dot(ray.direction, e);
  const auto clamp_t = [&](real t) { return std::min(std::max(t, real(0)), ray.t_max); };
  real s, u;
  if (!(ee > 0)) {
    u = 0;
    s = clamp_t(-c);
  } else {
    const real denominator = ee - bd * bd;
    s = denominator > 0 ? clamp_t((bd * f - c * ee) / denominator) : 0;
    u = (bd * s + f) / ee;
    if (u < 0) {
      u = 0;
      s = clamp_t(-c);
    } else if (u > 1) {
      u = 1;
      s = clamp_t(bd - c);
    }
  }
  return Tuple<real, real>(s, sqr_magnitude(ray.point(s) - (a + e * u)));
}

}  // namespace

bool Triangle<Vec3>::intersection(const Ray<Vec3>& ray, real thickness, real& t) const {
  return ray_triangle_intersection(ray, x0, x1, x2, thickness, t);
}

// A ray that misses the triangle comes nearest to it at its border, or at
// an end of the ray that lies over the face.
bool ray_triangle_near_miss(const Ray<Vec3>& ray, const Vec3& x0, const Vec3& x1, const Vec3& x2,
                            real thickness, real& t) {
  const real bound = thickness * thickness;
  const Triangle<Vec3> triangle(x0, x1, x2);
  real best_t = 0, best = sqr_magnitude(ray.start - triangle.closest_point(ray.start).x);
  if (std::isfinite(ray.t_max)) {
    const Vec3 end = ray.point(ray.t_max);
    const real d = sqr_magnitude(end - triangle.closest_point(end).x);
    if (d < best) {
      best = d;
      best_t = ray.t_max;
    }
  }
  const Vec3 corners[3] = {x0, x1, x2};
  for (int i = 0; i < 3; i++) {
    const auto [s, d] = ray_segment_approach(ray, corners[i], corners[(i + 1) % 3]);
    if (d < best) {
      best = d;
      best_t = s;
    }
  }
  if (!(best <= bound)) return false;
  // The distance along the ray is convex, so the points within thickness
  // form one stretch; bisect for where it begins.
  const auto within = [&](real s) {
    const Vec3 p = ray.point(s);
    return sqr_magnitude(p - triangle.closest_point(p).x) <= bound;
  };
  real outside = 0;
  if (within(outside)) {
    t = 0;
    return true;
  }
  for (int i = 0; i < 64 && best_t - outside > thickness * 1e-9; i++) {
    const real middle = (outside + best_t) / 2;
    (within(middle) ? best_t : outside) = middle;
  }
  t = best_t;
  return true;
}

}  // namespace geode

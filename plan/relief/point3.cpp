/*
 * Measures lengths, angles, distances and closest points, treating values below the active
 * tolerance as zero. The segment and line functions compare that tolerance with squared lengths
 * and dot products, so the default 1e-13 accepts a point about 3e-7 away from a line.
 */
#include "relief/point3.h"

#include <algorithm>
#include <cmath>

namespace qvd::CT_Geometry {

bool equalWithin(const Vector3& a, const Vector3& b, double epsilon) {
  return std::abs(a.x - b.x) < epsilon && std::abs(a.y - b.y) < epsilon && std::abs(a.z - b.z) < epsilon;
}

Vector3 normalized(double x, double y, double z, const Tolerance& t) {
  const double length = std::sqrt(x * x + y * y + z * z);
  if (length < t.active()) return Vector3();
  return Vector3(x / length, y / length, z / length);
}

bool normalize(Vector3& v, const Tolerance& t) {
  const double length = std::sqrt(dot(v, v));
  if (length < t.active()) return false;
  v /= length;
  return true;
}

double triangleArea(const Point3& a, const Point3& b, const Point3& c, Vector3& normal, const Tolerance& t) {
  const Vector3 n = cross(b - a, c - a);
  // Only the normal depends on t: a sliver can get a zero normal and still report its area.
  normal = normalized(n, t);
  return 0.5 * std::sqrt(dot(n, n));
}

double segmentDistanceSquared(const Point3& p, const Point3& a, const Point3& b, bool clamp, const Tolerance& tol) {
  const double w = tol.active();
  const Vector3 d = b - a;
  const double length = dot(d, d);
  const double t = dot(p - a, d);
  if (clamp) {
    if (t <= w) return squaredDistance(p, a);
    if (t >= length - w) return squaredDistance(p, b);
  }
  // Also catches a == b, where length is 0 and the division below would be 0 / 0.
  if (std::abs(t) < w) return squaredDistance(p, a);
  // Pythagoras: a = (0, 0, 0), b = (2, 0, 0) and p = (1, 3, 0) give 10 - 2 * 2 / 4 = 9.
  const double r = squaredDistance(p, a) - t * t / length;
  return std::abs(r) < w ? 0 : r;
}

bool lineParameter(const Point3& p, const Point3& a, const Point3& b, double& parameter, const Tolerance& tol) {
  const double w = tol.active();
  if (!(segmentDistanceSquared(p, a, b, false, tol) < w)) return false;
  const double l = squaredDistance(p, a);
  if (l < w) {
    parameter = 0;
    return true;
  }
  const double h = squaredDistance(b, a);
  if (std::abs(l - h) < w) {
    parameter = 1;
    return true;
  }
  const double m = squaredDistance(p, b);
  parameter = std::sqrt(l / h);
  // With a at 0, b at 2 and p at -1 on one axis, l = 1, h = 4 and m = 9, so 0.5 becomes -0.5.
  if (m > l && (l > h || m > h)) parameter = -parameter;  // p lies behind a
  return true;
}

bool closestSegmentPoints(const Point3& a, const Point3& b, const Point3& c, const Point3& d, bool clamp, double& s,
                          double& t, const Tolerance& tolerance) {
  const double w = tolerance.active();
  const auto limit = [clamp](double v) { return clamp ? std::clamp(v, 0.0, 1.0) : v; };
  const Vector3 u = b - a, v = d - c, r = a - c;
  const double A = dot(u, u), E = dot(v, v), F = dot(v, r);
  if (A < w) {
    s = 0;
    t = E < w ? 0 : limit(F / E);
    return true;
  }
  const double C = dot(u, r);
  if (E < w) {
    t = 0;
    s = limit(-C / A);
    return true;
  }
  const double B = dot(u, v);
  const double den = A * E - B * B;
  // den equals |u x v| squared, which vanishes for parallel lines; s and t are then left
  // unwritten.
  if (std::abs(den) < w) return false;
  s = (B * F - C * E) / den;
  if (!clamp) {
    t = (F + B * s) / E;
    return true;
  }
  // Clamping s shifts the best t, and clamping t shifts the best s, so each is derived again from
  // the other.
  s = limit(s);
  t = (B * s + F) / E;
  if (t < -w) {
    t = 0;
    s = limit(-C / A);
  } else if (t - w > 1) {
    t = 1;
    s = limit((B - C) / A);
  }
  return true;
}

double angleBetween(const Vector3& a, const Vector3& b, Vector3& axis, const Tolerance& t) {
  const double w = t.active();
  if (std::sqrt(dot(a, a)) < w || std::sqrt(dot(b, b)) < w) return -1;
  const Vector3 n = cross(a, b);
  axis = normalized(n, t);
  // atan2 stays accurate near 0 and pi, where an arc cosine loses digits; parallel vectors leave
  // axis zero.
  const double angle = std::atan2(std::sqrt(dot(n, n)), dot(a, b));
  return angle < w ? 0 : angle;
}

}  // namespace qvd::CT_Geometry

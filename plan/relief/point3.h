// Points, vectors and tolerances of the relief engine's mesh geometry.
#pragma once

namespace qvd::CT_Geometry {

// A point and a vector share one layout and one set of operations.
struct Vector3 {
  double x = 0, y = 0, z = 0;

  Vector3() = default;
  Vector3(double x, double y, double z) : x(x), y(y), z(z) {}

  Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
  // No check for zero: a zero divisor gives infinities as in plain arithmetic.
  Vector3& operator/=(double s) { x /= s; y /= s; z /= s; return *this; }
  double operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
};
using Point3 = Vector3;

inline Vector3 operator+(Vector3 a, const Vector3& b) { return a += b; }
inline Vector3 operator-(Vector3 a, const Vector3& b) { return a -= b; }
inline Vector3 operator-(const Vector3& a) { return Vector3(-a.x, -a.y, -a.z); }
inline Vector3 operator*(Vector3 a, double s) { return a *= s; }
inline Vector3 operator/(Vector3 a, double s) { return a /= s; }
inline double dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 cross(const Vector3& a, const Vector3& b) {
  return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline double squaredDistance(const Point3& a, const Point3& b) {
  const Vector3 d = a - b;
  return dot(d, d);
}

// Selects one of two tolerances; comparisons are strictly below the active one.
struct Tolerance {
  bool useFirst = false;
  double first = 1e-7;
  double second = 1e-13;
  double active() const { return useFirst ? first : second; }
};

// The library's default settings record; its tolerance is 1e-13.
struct ToleranceSettings {
  Tolerance tolerance;
  double largeValue = 1e8;
  double hugeValue = 1e14;
  int maxCount = 1000000;
  int unset = -1;
};

// Every component differs by less than epsilon.
bool equalWithin(const Vector3& a, const Vector3& b, double epsilon);
inline bool operator==(const Vector3& a, const Vector3& b) { return equalWithin(a, b, 1e-10); }
inline bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }
inline bool equal(const Vector3& a, const Vector3& b, const Tolerance& t) { return equalWithin(a, b, t.active()); }

// (x, y, z) / length, or the zero vector when the length is below the tolerance.
Vector3 normalized(double x, double y, double z, const Tolerance& t = Tolerance());
inline Vector3 normalized(const Vector3& v, const Tolerance& t = Tolerance()) { return normalized(v.x, v.y, v.z, t); }
// In place; false and no change when the length is below the tolerance.
bool normalize(Vector3& v, const Tolerance& t = Tolerance());

// Half the length of (b - a) x (c - a); the normalized cross product goes to normal.
double triangleArea(const Point3& a, const Point3& b, const Point3& c, Vector3& normal,
                    const Tolerance& t = Tolerance());
// Squared distance from p to the segment a-b (clamp) or to the line through a and b.
double segmentDistanceSquared(const Point3& p, const Point3& a, const Point3& b, bool clamp,
                              const Tolerance& t = Tolerance());
// True and the parameter of p along a->b when p lies on that line.
bool lineParameter(const Point3& p, const Point3& a, const Point3& b, double& parameter,
                   const Tolerance& t = Tolerance());
// Parameters s on a->b and t on c->d of the closest points; false for parallel lines.
bool closestSegmentPoints(const Point3& a, const Point3& b, const Point3& c, const Point3& d, bool clamp,
                          double& s, double& t, const Tolerance& tolerance = Tolerance());
// atan2(|a x b|, a . b) with the normalized a x b as axis; -1 (axis untouched)
// when either vector is shorter than the tolerance.
double angleBetween(const Vector3& a, const Vector3& b, Vector3& axis, const Tolerance& t = Tolerance());

}  // namespace qvd::CT_Geometry

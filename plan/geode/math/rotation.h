// Rotations: a unit complex number (cos, sin) in 2D, a unit quaternion in 3D.
#pragma once

#include <cmath>
#include <ostream>

#include "geode/math/matrix.h"
#include "geode/math/vector.h"

namespace geode {

// A turn about the origin by angle(), stored as (cos, sin).
template<class T> struct Rotation<Vector<T, 2>> {
  using TV = Vector<T, 2>;

  // The identity (1, 0).
  Rotation() : c_(1), s_(0) {}

  // From a complex number, normalised; the zero vector gives the identity.
  static Rotation from_complex(const TV& c) {
    if (sqr_magnitude(c) == T(1)) return Rotation(c.x, c.y);
    const T length = magnitude(c);
    return length > 0 ? Rotation(c.x / length, c.y / length) : Rotation();
  }
  // Counter-clockwise by the angle in radians.
  static Rotation from_angle(T angle) { return Rotation(std::cos(angle), std::sin(angle)); }
  // The turn that carries the direction of a onto the direction of b.
  static Rotation from_rotated_vector(const TV& a, const TV& b) {
    return from_complex(TV(dot(a, b), cross(a, b)));
  }

  T cos() const { return c_; }
  T sin() const { return s_; }
  TV complex() const { return TV(c_, s_); }
  // In (-pi, pi].
  T angle() const { return std::atan2(s_, c_); }

  Rotation inverse() const { return Rotation(c_, -s_); }
  TV operator*(const TV& v) const { return TV(c_ * v.x - s_ * v.y, s_ * v.x + c_ * v.y); }
  TV inverse_times(const TV& v) const { return inverse() * v; }
  Rotation operator*(const Rotation& r) const {
    return Rotation(c_ * r.c_ - s_ * r.s_, s_ * r.c_ + c_ * r.s_);
  }
  Matrix<T, 2> matrix() const { return Matrix<T, 2>(c_, -s_, s_, c_); }

  friend bool operator==(const Rotation& a, const Rotation& b) { return a.c_ == b.c_ && a.s_ == b.s_; }
  friend bool operator!=(const Rotation& a, const Rotation& b) { return !(a == b); }

 private:
  Rotation(T c, T s) : c_(c), s_(s) {}
  T c_, s_;
};

// A turn in space as the unit quaternion s + v (scalar part s, vector part v).
// q and -q describe the same rotation; equality here compares components.
template<class T> struct Rotation<Vector<T, 3>> {
  using TV = Vector<T, 3>;

  // The identity (1, 0, 0, 0).
  Rotation() : s_(1), v_() {}

  // From quaternion components (s, x, y, z), normalised; zero gives the identity.
  static Rotation from_quaternion(const Vector<T, 4>& q) {
    if (sqr_magnitude(q) == T(1)) return Rotation(q.x, TV(q.y, q.z, q.w));
    const T length = magnitude(q);
    if (!(length > 0)) return Rotation();
    return Rotation(q.x / length, TV(q.y, q.z, q.w) / length);
  }
  // Counter-clockwise by the angle (radians) about the axis (any length but zero).
  static Rotation from_angle_axis(T angle, const TV& axis) {
    return Rotation(std::cos(angle / 2), normalized(axis) * std::sin(angle / 2));
  }
  // About +x, +y or +z.
  static Rotation about_x(T angle) { return from_angle_axis(angle, TV(1, 0, 0)); }
  static Rotation about_y(T angle) { return from_angle_axis(angle, TV(0, 1, 0)); }
  static Rotation about_z(T angle) { return from_angle_axis(angle, TV(0, 0, 1)); }
  // The shortest-arc turn that carries the direction of a onto that of b.
  // Opposite directions turn half way about some axis perpendicular to a.
  static Rotation from_rotated_vector(const TV& a, const TV& b) {
    const TV u = normalized(a), w = normalized(b);
    const T c = dot(u, w);
    if (c < T(-1) + T(1e-12)) {
      TV axis = cross(u, TV(1, 0, 0));
      if (sqr_magnitude(axis) < T(1e-12)) axis = cross(u, TV(0, 1, 0));
      return Rotation(T(0), normalized(axis));
    }
    return from_quaternion(Vector<T, 4>(1 + c, cross(u, w).x, cross(u, w).y, cross(u, w).z));
  }
  // From an orthogonal matrix with determinant 1.
  static Rotation from_matrix(const Matrix<T, 3>& a);

  T s() const { return s_; }
  TV v() const { return v_; }
  // (s, x, y, z).
  Vector<T, 4> quaternion() const { return Vector<T, 4>(s_, v_.x, v_.y, v_.z); }
  // In [0, pi] for a quaternion with s >= 0.
  T angle() const { return 2 * std::atan2(magnitude(v_), s_); }
  TV axis() const { return normalized(v_); }

  Rotation inverse() const { return Rotation(s_, -v_); }
  Rotation operator*(const Rotation& r) const {
    return Rotation(s_ * r.s_ - dot(v_, r.v_), s_ * r.v_ + r.s_ * v_ + cross(v_, r.v_));
  }
  TV operator*(const TV& x) const {
    const TV t = T(2) * cross(v_, x);
    return x + s_ * t + cross(v_, t);
  }
  TV inverse_times(const TV& x) const { return inverse() * x; }
  Matrix<T, 3> matrix() const {
    const T s = s_, x = v_.x, y = v_.y, z = v_.z;
    return Matrix<T, 3>(1 - 2 * (y * y + z * z), 2 * (x * y - s * z), 2 * (x * z + s * y),
                        2 * (x * y + s * z), 1 - 2 * (x * x + z * z), 2 * (y * z - s * x),
                        2 * (x * z - s * y), 2 * (y * z + s * x), 1 - 2 * (x * x + y * y));
  }

  friend bool operator==(const Rotation& a, const Rotation& b) { return a.s_ == b.s_ && a.v_ == b.v_; }
  friend bool operator!=(const Rotation& a, const Rotation& b) { return !(a == b); }

 private:
  Rotation(T s, const TV& v) : s_(s), v_(v) {}
  T s_;
  TV v_;
};

// Shepperd's method: take the largest of the four candidate components first.
template<class T> Rotation<Vector<T, 3>> Rotation<Vector<T, 3>>::from_matrix(const Matrix<T, 3>& a) {
  const T trace = a(0, 0) + a(1, 1) + a(2, 2);
  Vector<T, 4> q;
  if (trace >= a(0, 0) && trace >= a(1, 1) && trace >= a(2, 2)) {
    const T r = std::sqrt(1 + trace);
    q = Vector<T, 4>(r / 2, (a(2, 1) - a(1, 2)) / (2 * r), (a(0, 2) - a(2, 0)) / (2 * r),
                     (a(1, 0) - a(0, 1)) / (2 * r));
  } else if (a(0, 0) >= a(1, 1) && a(0, 0) >= a(2, 2)) {
    const T r = std::sqrt(1 + a(0, 0) - a(1, 1) - a(2, 2));
    q = Vector<T, 4>((a(2, 1) - a(1, 2)) / (2 * r), r / 2, (a(0, 1) + a(1, 0)) / (2 * r),
                     (a(0, 2) + a(2, 0)) / (2 * r));
  } else if (a(1, 1) >= a(2, 2)) {
    const T r = std::sqrt(1 - a(0, 0) + a(1, 1) - a(2, 2));
    q = Vector<T, 4>((a(0, 2) - a(2, 0)) / (2 * r), (a(0, 1) + a(1, 0)) / (2 * r), r / 2,
                     (a(1, 2) + a(2, 1)) / (2 * r));
  } else {
    const T r = std::sqrt(1 - a(0, 0) - a(1, 1) + a(2, 2));
    q = Vector<T, 4>((a(1, 0) - a(0, 1)) / (2 * r), (a(0, 2) + a(2, 0)) / (2 * r),
                     (a(1, 2) + a(2, 1)) / (2 * r), r / 2);
  }
  return from_quaternion(q);
}

template<class TV> inline std::ostream& operator<<(std::ostream& out, const Rotation<TV>& r) {
  if constexpr (TV::m == 2) return out << r.complex();
  else return out << r.quaternion();
}

}  // namespace geode

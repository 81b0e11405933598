// Small fixed-size vectors (2, 3 and 4 components) with the usual arithmetic.
#pragma once

#include <cmath>
#include <cstddef>
#include <functional>
#include <ostream>
#include <type_traits>

#include "geode/core/forward.h"

namespace geode {

// Declared ahead because VectorMembers calls these with the geode:: qualifier, and qualified names
// are looked up where the template is defined, not where it is instantiated.
template<class T, int d> T dot(const Vector<T, d>& a, const Vector<T, d>& b);
template<class T, int d> T magnitude(const Vector<T, d>& a);
template<class T, int d> T sqr_magnitude(const Vector<T, d>& a);
template<class T, int d> Vector<T, d> normalized(const Vector<T, d>& a);
template<class T, int d> T min_component(const Vector<T, d>& a);
template<class T, int d> T max_component(const Vector<T, d>& a);

// True only for a plain Vector type; a const or reference-qualified one falls to this false case.
template<class T> struct is_vector : std::false_type {};
template<class T, int d> struct is_vector<Vector<T, d>> : std::true_type {};

namespace detail {
// Member forms of the free functions below, shared by the three sizes.
template<class V, class T> struct VectorMembers {
  // The qualifier is required: inside the class a bare magnitude would find this member and not
  // the free function.
  T magnitude() const { return geode::magnitude(self()); }
  T sqr_magnitude() const { return geode::sqr_magnitude(self()); }
  V normalized() const { return geode::normalized(self()); }
  T dot(const V& b) const { return geode::dot(self(), b); }
  T min() const { return geode::min_component(self()); }
  T max() const { return geode::max_component(self()); }

 private:
  // The cast holds because each Vector derives from VectorMembers instantiated with itself as V.
  const V& self() const { return static_cast<const V&>(*this); }
};
}  // namespace detail

template<class T> struct Vector<T, 2> : detail::VectorMembers<Vector<T, 2>, T> {
  using Scalar = T;
  // The dimension as a compile-time constant; Frame and Rotation code sizes its loops and matrices
  // by TV::m.
  static constexpr int m = 2;
  // Keep the components adjacent, in this order and of one type, because operator[] and data()
  // count on from x.
  T x, y;

  constexpr Vector() : x(), y() {}
  constexpr Vector(T x, T y) : x(x), y(y) {}
  // Explicit because converting can lose information: 1.7 becomes 1 when T is int.
  template<class S> constexpr explicit Vector(const Vector<S, 2>& v) : x(T(v.x)), y(T(v.y)) {}

  // There is no bounds check; i must lie in 0 .. m-1.
  T& operator[](int i) { return (&x)[i]; }
  const T& operator[](int i) const { return (&x)[i]; }
  T* data() { return &x; }
  const T* data() const { return &x; }

  // Quarter turns: left is counter-clockwise.
  constexpr Vector rotate_left_90() const { return Vector(-y, x); }
  // Takes (1, 0) to (0, -1), where the left turn gives (0, 1).
  constexpr Vector rotate_right_90() const { return Vector(y, -x); }
};

template<class T> struct Vector<T, 3> : detail::VectorMembers<Vector<T, 3>, T> {
  using Scalar = T;
  static constexpr int m = 3;
  T x, y, z;

  constexpr Vector() : x(), y(), z() {}
  constexpr Vector(T x, T y, T z) : x(x), y(y), z(z) {}
  constexpr Vector(const Vector<T, 2>& xy, T z) : x(xy.x), y(xy.y), z(z) {}
  template<class S>
  constexpr explicit Vector(const Vector<S, 3>& v) : x(T(v.x)), y(T(v.y)), z(T(v.z)) {}

  T& operator[](int i) { return (&x)[i]; }
  const T& operator[](int i) const { return (&x)[i]; }
  T* data() { return &x; }
  const T* data() const { return &x; }
  constexpr Vector<T, 2> xy() const { return Vector<T, 2>(x, y); }
};

template<class T> struct Vector<T, 4> : detail::VectorMembers<Vector<T, 4>, T> {
  using Scalar = T;
  static constexpr int m = 4;
  T x, y, z, w;

  constexpr Vector() : x(), y(), z(), w() {}
  constexpr Vector(T x, T y, T z, T w) : x(x), y(y), z(z), w(w) {}
  // With w = 1 this lifts a 3D point to homogeneous form, as Matrix::homogeneous_times does.
  constexpr Vector(const Vector<T, 3>& xyz, T w) : x(xyz.x), y(xyz.y), z(xyz.z), w(w) {}
  template<class S>
  constexpr explicit Vector(const Vector<S, 4>& v)
      : x(T(v.x)), y(T(v.y)), z(T(v.z)), w(T(v.w)) {}

  T& operator[](int i) { return (&x)[i]; }
  const T& operator[](int i) const { return (&x)[i]; }
  T* data() { return &x; }
  const T* data() const { return &x; }
  // Drops w without dividing by it; a caller wanting the projected point must divide itself.
  constexpr Vector<T, 3> xyz() const { return Vector<T, 3>(x, y, z); }
};

// Component-wise helpers; every operation below is defined through them.
namespace detail {
// A scalar argument that takes no part in deduction, so v * 2 works for Vec2.
template<class T> struct ScalarOf { using type = T; };
// A type nested in ScalarOf<T> cannot be deduced, so T comes from the vector alone and the scalar
// is converted to it. For an int vector, v * 0.5 therefore multiplies by 0.
template<class T> using Scalar = typename ScalarOf<T>::type;

// The result keeps the component type T, so whatever f returns is converted back to T.
template<class T, int d, class F> inline Vector<T, d> map(const Vector<T, d>& a, F f) {
  Vector<T, d> r;
  for (int i = 0; i < d; i++) r[i] = f(a[i]);
  return r;
}
template<class T, int d, class F>
inline Vector<T, d> zip(const Vector<T, d>& a, const Vector<T, d>& b, F f) {
  Vector<T, d> r;
  for (int i = 0; i < d; i++) r[i] = f(a[i], b[i]);
  return r;
}
}  // namespace detail

template<class T, int d> inline Vector<T, d> operator-(const Vector<T, d>& a) {
  return detail::map(a, [](T u) { return -u; });
}
template<class T, int d> inline Vector<T, d> operator+(const Vector<T, d>& a, const Vector<T, d>& b) {
  return detail::zip(a, b, [](T u, T v) { return u + v; });
}
template<class T, int d> inline Vector<T, d> operator-(const Vector<T, d>& a, const Vector<T, d>& b) {
  return detail::zip(a, b, [](T u, T v) { return u - v; });
}
// Component-wise product and quotient.
template<class T, int d> inline Vector<T, d> operator*(const Vector<T, d>& a, const Vector<T, d>& b) {
  return detail::zip(a, b, [](T u, T v) { return u * v; });
}
// Divisors are not checked. A zero gives infinity or NaN for floating-point components, but is
// undefined for integers.
template<class T, int d> inline Vector<T, d> operator/(const Vector<T, d>& a, const Vector<T, d>& b) {
  return detail::zip(a, b, [](T u, T v) { return u / v; });
}
template<class T, int d> inline Vector<T, d> operator*(const Vector<T, d>& a, detail::Scalar<T> s) {
  return detail::map(a, [s](T u) { return u * s; });
}
template<class T, int d> inline Vector<T, d> operator*(detail::Scalar<T> s, const Vector<T, d>& a) { return a * s; }
template<class T, int d> inline Vector<T, d> operator/(const Vector<T, d>& a, detail::Scalar<T> s) {
  return detail::map(a, [s](T u) { return u / s; });
}

// The compound forms build the whole result before assigning it, so a and b may be the same
// vector.
template<class T, int d> inline Vector<T, d>& operator+=(Vector<T, d>& a, const Vector<T, d>& b) { return a = a + b; }
template<class T, int d> inline Vector<T, d>& operator-=(Vector<T, d>& a, const Vector<T, d>& b) { return a = a - b; }
template<class T, int d> inline Vector<T, d>& operator*=(Vector<T, d>& a, const Vector<T, d>& b) { return a = a * b; }
template<class T, int d> inline Vector<T, d>& operator/=(Vector<T, d>& a, const Vector<T, d>& b) { return a = a / b; }
template<class T, int d> inline Vector<T, d>& operator*=(Vector<T, d>& a, detail::Scalar<T> s) { return a = a * s; }
// s is a copy, so v /= v.x divides every component by the old x: (2, 4) becomes (1, 2).
template<class T, int d> inline Vector<T, d>& operator/=(Vector<T, d>& a, detail::Scalar<T> s) { return a = a / s; }

// Exact comparison; a NaN component is never equal.
template<class T, int d> inline bool operator==(const Vector<T, d>& a, const Vector<T, d>& b) {
  for (int i = 0; i < d; i++)
    if (!(a[i] == b[i])) return false;
  return true;
}
template<class T, int d> inline bool operator!=(const Vector<T, d>& a, const Vector<T, d>& b) { return !(a == b); }
// Lexicographic order, for sorting and ordered containers.
template<class T, int d> inline bool operator<(const Vector<T, d>& a, const Vector<T, d>& b) {
  // The first differing component decides: (1, 5) < (2, 0) through x, and (1, 5) < (1, 7) through
  // y.
  for (int i = 0; i < d; i++) {
    if (a[i] < b[i]) return true;
    // When neither test holds, the components tie and the next one is tried. A NaN ties with
    // everything, so vectors containing NaN do not order consistently and must not be used as
    // sorted keys.
    if (b[i] < a[i]) return false;
  }
  return false;
}
template<class T, int d> inline bool operator>(const Vector<T, d>& a, const Vector<T, d>& b) { return b < a; }
// Defined as "not greater", so with NaN it can hold although == does not: (NaN, 0) <= (1, 0) is
// true.
template<class T, int d> inline bool operator<=(const Vector<T, d>& a, const Vector<T, d>& b) { return !(b < a); }
template<class T, int d> inline bool operator>=(const Vector<T, d>& a, const Vector<T, d>& b) { return !(a < b); }

template<class T, int d> inline T dot(const Vector<T, d>& a, const Vector<T, d>& b) {
  // The sum is kept in T, so for integer vectors the products and their total must fit that type.
  T s = T();
  for (int i = 0; i < d; i++) s += a[i] * b[i];
  return s;
}
// The z component of the 3D cross product: positive when b is counter-clockwise from a.
template<class T> inline T cross(const Vector<T, 2>& a, const Vector<T, 2>& b) {
  // For (1, 0) and (0, 1) this is 1 * 1 - 0 * 0 = 1; swapping them gives -1, and parallel vectors
  // give 0.
  return a.x * b.y - a.y * b.x;
}
// Right-handed: x cross y gives z, as (1, 0, 0) and (0, 1, 0) give (0, 0, 1). Swapping the
// arguments flips the sign.
template<class T> inline Vector<T, 3> cross(const Vector<T, 3>& a, const Vector<T, 3>& b) {
  return Vector<T, 3>(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

template<class T, int d> inline T sqr_magnitude(const Vector<T, d>& a) { return dot(a, a); }
template<class T, int d> inline T magnitude(const Vector<T, d>& a) {
  // hypot avoids overflow in the intermediate squares. The other sizes square first, so double
  // components near 1e200 give infinity there but not in 2D. The cast back to T truncates for
  // integers: (1, 1) has magnitude 1.
  if constexpr (d == 2) return T(std::hypot(a.x, a.y));
  else return T(std::sqrt(sqr_magnitude(a)));
}
// Unit vector in the direction of a; the zero vector stays zero.
template<class T, int d> inline Vector<T, d> normalized(const Vector<T, d>& a) {
  const T length = magnitude(a);
  // The test guards the division by zero. A NaN length fails it too and so also yields the zero
  // vector.
  return length > 0 ? a / length : Vector<T, d>();
}
template<class T, int d> inline T distance(const Vector<T, d>& a, const Vector<T, d>& b) { return magnitude(b - a); }
// Skips the square root, which is enough for comparing distances; compare against a squared limit.
template<class T, int d> inline T sqr_distance(const Vector<T, d>& a, const Vector<T, d>& b) { return sqr_magnitude(b - a); }

template<class T> inline Vector<T, 2> rotate_left_90(const Vector<T, 2>& a) { return a.rotate_left_90(); }
template<class T> inline Vector<T, 2> rotate_right_90(const Vector<T, 2>& a) { return a.rotate_right_90(); }
// Angle of a 2D vector from the x axis, in (-pi, pi].
template<class T> inline T angle(const Vector<T, 2>& a) { return std::atan2(a.y, a.x); }
// Signed angle from a to b, positive counter-clockwise, in (-pi, pi].
template<class T> inline T angle_between(const Vector<T, 2>& a, const Vector<T, 2>& b) {
  // Lengths need no normalising, since they scale both arguments alike: (1, 0) and (0, 2) give
  // atan2(2, 0) = pi/2. If either vector is zero, both arguments are zero and carry no direction.
  return std::atan2(cross(a, b), dot(a, b));
}
// Unit vector at the given angle.
inline Vec2 polar(real angle) { return Vec2(std::cos(angle), std::sin(angle)); }

// Component-wise minimum and maximum. A NaN component of b is ignored.
template<class T, int d> inline Vector<T, d> cwise_min(const Vector<T, d>& a, const Vector<T, d>& b) {
  // Operand order matters: a comparison with NaN is false and keeps u, so a NaN in a stays in the
  // result while one in b is passed over.
  return detail::zip(a, b, [](T u, T v) { return v < u ? v : u; });
}
template<class T, int d> inline Vector<T, d> cwise_max(const Vector<T, d>& a, const Vector<T, d>& b) {
  return detail::zip(a, b, [](T u, T v) { return u < v ? v : u; });
}
// These two return a vector, unlike the members min() and max(), which return a single component.
template<class T, int d> inline Vector<T, d> min(const Vector<T, d>& a, const Vector<T, d>& b) { return cwise_min(a, b); }
template<class T, int d> inline Vector<T, d> max(const Vector<T, d>& a, const Vector<T, d>& b) { return cwise_max(a, b); }
template<class T, int d> inline Vector<T, d> abs(const Vector<T, d>& a) {
  return detail::map(a, [](T u) { return u < 0 ? -u : u; });
}
// Smallest and largest component.
template<class T, int d> inline T min_component(const Vector<T, d>& a) {
  // Starting from a[0] means a NaN there survives to the end, while a later NaN loses its
  // comparison and is skipped.
  T r = a[0];
  for (int i = 1; i < d; i++) r = a[i] < r ? a[i] : r;
  return r;
}
template<class T, int d> inline T max_component(const Vector<T, d>& a) {
  T r = a[0];
  for (int i = 1; i < d; i++) r = r < a[i] ? a[i] : r;
  return r;
}

template<class T, int d> inline bool is_nan(const Vector<T, d>& a) {
  // The cast to double lets integer vectors use the same test; they never report NaN.
  for (int i = 0; i < d; i++)
    if (std::isnan(double(a[i]))) return true;
  return false;
}
// Stricter than !is_nan: a vector with an infinite component and no NaN is false under both tests.
template<class T, int d> inline bool is_finite(const Vector<T, d>& a) {
  for (int i = 0; i < d; i++)
    if (!std::isfinite(double(a[i]))) return false;
  return true;
}

template<class T, int d> inline std::ostream& operator<<(std::ostream& out, const Vector<T, d>& a) {
  out << '[';
  for (int i = 0; i < d; i++) out << (i ? "," : "") << a[i];
  return out << ']';
}

// Hash of the exact components, for unordered containers keyed by vectors.
struct Hasher {
  template<class T, int d> size_t operator()(const Vector<T, d>& a) const {
    size_t h = 0;
    // Multiplication binds tighter than ^, so the running hash is scaled before the next component
    // is mixed in. That makes order count: (1, 2) and (2, 1) normally hash differently. Unsigned
    // wraparound is harmless here. Components 0.0 and -0.0 hash alike, in agreement with ==.
    for (int i = 0; i < d; i++) h = h * 1000003u ^ std::hash<T>()(a[i]);
    return h;
  }
};

}  // namespace geode

// Inheriting the call operator makes Hasher the default hash, so std::unordered_map and
// std::unordered_set accept Vector keys without naming a hasher.
template<class T, int d> struct std::hash<geode::Vector<T, d>> : geode::Hasher {};

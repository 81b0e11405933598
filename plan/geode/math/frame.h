// Rigid transforms: a rotation followed by a translation.
#pragma once

#include <ostream>

#include "geode/math/rotation.h"

namespace geode {

// Maps x to r * x + t. Default is the identity.
template<class TV> struct Frame {
  using T = typename TV::Scalar;
  TV t;
  Rotation<TV> r;

  Frame() = default;
  Frame(const TV& t, const Rotation<TV>& r) : t(t), r(r) {}
  explicit Frame(const TV& t) : t(t) {}
  explicit Frame(const Rotation<TV>& r) : r(r) {}

  // Composition: (a * b)(x) = a(b(x)).
  Frame operator*(const Frame& b) const { return Frame(t + r * b.t, r * b.r); }
  TV operator*(const TV& x) const { return r * x + t; }
  Frame inverse() const {
    const Rotation<TV> ri = r.inverse();
    return Frame(-(ri * t), ri);
  }
  // inverse() * x, without building the inverse.
  TV inverse_times(const TV& x) const { return r.inverse_times(x - t); }
  // Rotation only, for directions.
  TV rotate(const TV& v) const { return r * v; }

  // The homogeneous matrix (d+1 by d+1).
  Matrix<T, TV::m + 1> matrix() const {
    Matrix<T, TV::m + 1> a;
    const auto rotation = r.matrix();
    for (int i = 0; i < TV::m; i++) {
      for (int j = 0; j < TV::m; j++) a(i, j) = rotation(i, j);
      a(i, TV::m) = t[i];
    }
    a(TV::m, TV::m) = T(1);
    return a;
  }

  friend bool operator==(const Frame& a, const Frame& b) { return a.t == b.t && a.r == b.r; }
  friend bool operator!=(const Frame& a, const Frame& b) { return !(a == b); }
};

template<class TV> inline std::ostream& operator<<(std::ostream& out, const Frame<TV>& f) {
  return out << '{' << f.t << ',' << f.r << '}';
}

}  // namespace geode

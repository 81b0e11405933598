// Rays: a start point, a unit direction and a length.
#pragma once

#include <limits>

#include "geode/math/vector.h"

namespace geode {

template<class TV> struct Ray {
  using T = typename TV::Scalar;
  TV start;
  TV direction;  // unit length
  T t_max;       // the ray ends at start + t_max * direction

  // The direction is normalised; a zero direction becomes the first axis.
  Ray(const TV& start, const TV& direction, T t_max = std::numeric_limits<T>::infinity())
      : start(start), direction(unit(direction)), t_max(t_max) {}

  TV point(T t) const { return start + direction * t; }

 private:
  static TV unit(const TV& v) {
    const T length = magnitude(v);
    if (length > 0) return v / length;
    TV axis;
    axis[0] = T(1);
    return axis;
  }
};

}  // namespace geode

// Planes in space.
#pragma once

#include "geode/shapes/segment.h"
#include "geode/math/vector.h"

namespace geode {

template<class T> struct Plane {
  using TV = Vector<T, 3>;
  TV n;   // unit normal; the positive side is where it points
  TV x0;  // a point of the plane

  Plane() = default;
  Plane(const TV& n, const TV& x0) : n(n), x0(x0) {}

  // Signed distance of p: positive on the side the normal points to.
  T phi(const TV& p) const { return dot(p - x0, n); }
  // The reflection of p in the plane.
  TV mirrored(const TV& p) const { return p - n * (2 * phi(p)); }
  // Where the line through the segment crosses the plane, by the ends'
  // distances. A segment parallel to the plane gives its middle.
  TV segment_intersection(const Segment<TV>& s) const {
    const T d0 = phi(s.x0), d1 = phi(s.x1);
    if (d0 == d1) return s.point(T(0.5));
    return s.point(d0 / (d0 - d1));
  }
};

}  // namespace geode

// Straight segments and their distance queries.
#pragma once

#include <ostream>

#include "geode/shapes/box.h"
#include "geode/math/tuple.h"
#include "geode/math/vector.h"

namespace geode {

template<class TV> struct Segment {
  using T = typename TV::Scalar;
  TV x0, x1;

  Segment() = default;
  Segment(const TV& x0, const TV& x1) : x0(x0), x1(x1) {}

  T length() const { return magnitude(x1 - x0); }
  TV vector() const { return x1 - x0; }
  // The point at parameter t: x0 for 0, x1 for 1.
  TV point(T t) const { return x0 + (x1 - x0) * t; }
  Box<TV> bounding_box() const { return geode::bounding_box(x0, x1); }
};

// The closest point of the segment to p, and its parameter in [0, 1]. A
// degenerate segment (x0 = x1) gives x0 and parameter 0.
template<class TV>
inline Tuple<TV, typename TV::Scalar> segment_closest_point(const Segment<TV>& s, const TV& p) {
  using T = typename TV::Scalar;
  const TV d = s.x1 - s.x0;
  const T length2 = sqr_magnitude(d);
  if (!(length2 > 0)) return Tuple<TV, T>(s.x0, T(0));
  const T t = dot(p - s.x0, d) / length2;
  if (t <= 0) return Tuple<TV, T>(s.x0, T(0));
  if (t >= 1) return Tuple<TV, T>(s.x1, T(1));
  return Tuple<TV, T>(s.x0 + d * t, t);
}

// Distance from p to the nearest point of the segment.
template<class TV>
inline typename TV::Scalar segment_point_distance(const Segment<TV>& s, const TV& p) {
  return magnitude(p - segment_closest_point(s, p).x);
}
template<class TV>
inline typename TV::Scalar segment_point_sqr_distance(const Segment<TV>& s, const TV& p) {
  return sqr_magnitude(p - segment_closest_point(s, p).x);
}

template<class TV> inline std::ostream& operator<<(std::ostream& out, const Segment<TV>& s) {
  return out << '[' << s.x0 << ',' << s.x1 << ']';
}

}  // namespace geode

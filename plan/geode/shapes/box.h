// Axis-aligned boxes.
#pragma once

#include <iterator>
#include <limits>
#include <type_traits>
#include <utility>

#include "geode/math/vector.h"

namespace geode {

// A box from min to max. Over vectors the default box is empty: min is the
// largest and max the lowest finite value, so enlarging it by anything gives
// that thing. A box with min above max, or a NaN corner, is empty. Other
// corner types (six-axis coordinates) only store the two corners.
template<class TV> struct Box {
  TV min, max;

  Box() : min(empty_min()), max(empty_max()) {}
  Box(const TV& min, const TV& max) : min(min), max(max) {}
  // The box of one point.
  explicit Box(const TV& point) : min(point), max(point) {}

  static Box empty_box() { return Box(); }
  // The box that contains everything.
  static Box full_box() { return Box(-empty_min(), empty_min()); }

  // True when some axis has min above max or a NaN corner.
  bool empty() const {
    for (int i = 0; i < TV::m; i++)
      if (!(min[i] <= max[i])) return true;
    return false;
  }
  auto center() const { return (min + max) / typename TV::Scalar(2); }
  TV sizes() const { return max - min; }
  auto volume() const {
    auto v = typename TV::Scalar(1);
    for (int i = 0; i < TV::m; i++) v *= max[i] - min[i];
    return empty() ? typename TV::Scalar(0) : v;
  }

  // Grows the box to hold the point or box; NaN components are ignored.
  void enlarge(const TV& point) {
    min = cwise_min(min, point);
    max = cwise_max(max, point);
  }
  void enlarge(const Box& box) {
    min = cwise_min(min, box.min);
    max = cwise_max(max, box.max);
  }
  // The box grown by d on every side (shrunk for negative d).
  template<class S> Box thickened(S d) const {
    const TV delta = typename TV::Scalar(d) * ones();
    return Box(min - delta, max + delta);
  }

  // Closed-box tests; an empty box contains and meets nothing.
  bool contains(const TV& point) const {
    for (int i = 0; i < TV::m; i++)
      if (!(min[i] <= point[i] && point[i] <= max[i])) return false;
    return true;
  }
  bool contains(const Box& box) const {
    return !box.empty() && contains(box.min) && contains(box.max);
  }
  bool intersects(const Box& box) const {
    for (int i = 0; i < TV::m; i++)
      if (!(min[i] <= box.max[i] && box.min[i] <= max[i])) return false;
    return true;
  }

  // Closest point of a non-empty box to the point.
  TV clamp(const TV& point) const { return cwise_min(cwise_max(point, min), max); }
  // Squared distance from the point to a non-empty box (0 inside).
  auto sqr_distance(const TV& point) const { return sqr_magnitude(clamp(point) - point); }

 private:
  static TV empty_min() {
    if constexpr (is_vector<TV>::value) {
      TV v;
      for (int i = 0; i < TV::m; i++) v[i] = std::numeric_limits<typename TV::Scalar>::max();
      return v;
    } else {
      return TV();
    }
  }
  static TV empty_max() {
    if constexpr (is_vector<TV>::value) return -empty_min();
    else return TV();
  }
  static TV ones() {
    TV v;
    for (int i = 0; i < TV::m; i++) v[i] = typename TV::Scalar(1);
    return v;
  }
};

template<class TV> inline bool operator==(const Box<TV>& a, const Box<TV>& b) {
  return a.min == b.min && a.max == b.max;
}
template<class TV> inline bool operator!=(const Box<TV>& a, const Box<TV>& b) { return !(a == b); }

// Smallest box holding both boxes.
template<class TV> inline Box<TV> union_box(const Box<TV>& a, const Box<TV>& b) {
  Box<TV> r = a;
  r.enlarge(b);
  return r;
}
// Common part of two boxes (empty when they do not meet).
template<class TV> inline Box<TV> intersection(const Box<TV>& a, const Box<TV>& b) {
  return Box<TV>(cwise_max(a.min, b.min), cwise_min(a.max, b.max));
}

template<class T, int d> inline Box<Vector<T, d>> bounding_box(const Vector<T, d>& a, const Vector<T, d>& b) {
  return Box<Vector<T, d>>(cwise_min(a, b), cwise_max(a, b));
}
template<class T, int d>
inline Box<Vector<T, d>> bounding_box(const Vector<T, d>& a, const Vector<T, d>& b, const Vector<T, d>& c) {
  Box<Vector<T, d>> r = bounding_box(a, b);
  r.enlarge(c);
  return r;
}
// Box of a range of points (anything iterable); empty for no points.
template<class Points, class TV = std::decay_t<decltype(*std::begin(std::declval<const Points&>()))>,
         std::enable_if_t<is_vector<TV>::value, int> = 0>
inline Box<TV> bounding_box(const Points& points) {
  Box<TV> r;
  for (const auto& p : points) r.enlarge(p);
  return r;
}

template<class TV> inline std::ostream& operator<<(std::ostream& out, const Box<TV>& box) {
  return out << '[' << box.min << ',' << box.max << ']';
}

}  // namespace geode

#include "import/svg_stroke_outline.h"

#include <cmath>

#include "geode/shapes/circle_arc.h"
#include "geode/exact/split.h"
#include "geometry/arc_fitting.h"

namespace qvd {

namespace {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;

enum { kButt = 0, kRoundCap = 1, kSquare = 2 };
enum { kMiter = 0, kRoundJoin = 1, kBevel = 2 };

Vec2 left(const Vec2& v) { return Vec2(-v.y, v.x); }

// A zero-length difference counts as the direction (1, 0).
Vec2 direction(const Vec2& from, const Vec2& to) {
  const Vec2 d = to - from;
  const double length = geode::magnitude(d);
  return length > 0 ? d / length : Vec2(1, 0);
}

struct StrokeStyle {
  double half_width;
  double tolerance;
  double miter_limit;
  int cap;
  int join;
  bool as_arcs;  // round joins: the contours keep their arcs until the union
};

// The geometry at one vertex p between the incoming direction a and the
// outgoing direction b, and the pieces it adds to the segment contours.
struct StrokeJoin {
  Vec2 miter;  // NaN when cut off or not a miter join
  Vec2 left_in, right_in, left_out, right_out;
  bool left_turn;
  double bulge;  // of the round join's arc
  int join;

  StrokeJoin(const Vec2& p, const Vec2& a, const Vec2& b, const StrokeStyle& style) : join(style.join) {
    const double h = style.half_width;
    const Vec2 na = left(a), nb = left(b);
    const double cross = geode::cross(a, b);
    left_in = p + h * na;
    right_in = p - h * na;
    left_out = p + h * nb;
    right_out = p - h * nb;
    left_turn = cross >= 0;
    bulge = std::tan(std::abs(std::atan2(-cross, geode::dot(a, b))) / 4);
    miter = Vec2(NAN, NAN);
    if (join != kMiter) return;
    Vec2 m;
    const Vec2 sum = na + nb;
    if (geode::magnitude(sum) >= 1) {
      m = sum / geode::magnitude(sum);
    } else {
      const Vec2 e = std::signbit(cross) ? nb - na : na - nb;
      const double length = geode::magnitude(e);
      m = length > 0 ? left(e) / length : Vec2(1, 0);
    }
    const double cosine = geode::dot(m, na);
    const double k = 1 / cosine;
    if (cosine > 0 && style.miter_limit > k) miter = left_turn ? p - h * k * m : p + h * k * m;
  }

  bool has_miter() const { return !std::isnan(miter.x); }

  // Closes the incoming segment's contour.
  void append_end(Nested<CircleArc>& contours) const {
    const auto add = [&](const Vec2& x, double q = 0) { contours.append_to_back(CircleArc(x, q)); };
    if (join == kRoundJoin) {
      if (left_turn) add(right_in, bulge), add(right_out), add(left_in);
      else add(right_in), add(left_out, bulge), add(left_in);
    } else if (join == kBevel) {
      if (left_turn) add(right_in), add(right_out), add(left_in);
      else add(right_in), add(left_out), add(left_in);
    } else if (left_turn) {
      if (has_miter()) add(miter);
      else add(right_in), add(right_out);
      add(left_in);
    } else {
      add(right_in);
      if (has_miter()) add(miter);
      else add(left_out), add(left_in);
    }
  }

  // Opens the outgoing segment's contour.
  void append_start(Nested<CircleArc>& contours) const {
    contours.append_empty();
    const auto add = [&](const Vec2& x, double q = 0) { contours.append_to_back(CircleArc(x, q)); };
    if (join == kRoundJoin) {
      if (left_turn) add(left_out), add(right_in, bulge), add(right_out);
      else add(left_out, bulge), add(left_in), add(right_out);
    } else if (join == kBevel) {
      if (left_turn) add(left_out), add(right_in), add(right_out);
      else add(left_out), add(left_in), add(right_out);
    } else if (left_turn) {
      add(left_out);
      if (has_miter()) add(miter);
      else add(right_in), add(right_out);
    } else {
      if (has_miter()) add(miter);
      else add(left_out), add(left_in);
      add(right_out);
    }
  }
};

// The two cap vertices at p, n pointing to the left of the way into the cap:
// a half circle, two corners half a width beyond, or a straight end.
void append_cap(const Vec2& p, const Vec2& n, const StrokeStyle& style, Nested<CircleArc>& contours) {
  const double h = style.half_width;
  if (style.cap == kSquare) {
    contours.append_to_back(CircleArc(p + h * (n + left(n)), 0));
    contours.append_to_back(CircleArc(p + h * (left(n) - n), 0));
  } else if (style.cap == kRoundCap && style.as_arcs) {
    contours.append_to_back(CircleArc(p + h * n, 1));
    contours.append_to_back(CircleArc(p - h * n, 0));
  } else if (style.cap == kRoundCap) {
    const CircleArc half_circle[] = {CircleArc(p + h * n, 1), CircleArc(p - h * n, 0)};
    for (const Vec2& x : arcs_to_polyline(geode::RawArray<const CircleArc>(half_circle, 2), false, style.tolerance))
      contours.append_to_back(CircleArc(x, 0));
  } else {
    contours.append_to_back(CircleArc(p + h * n, 0));
    contours.append_to_back(CircleArc(p - h * n, 0));
  }
}

}  // namespace

geode::Array<Vec2> prepare_stroke_points(geode::RawArray<const Vec2> points, double tolerance, bool closed) {
  geode::Array<Vec2> kept;
  for (const Vec2& p : points)
    if (kept.empty() || !(geode::distance(kept.back(), p) < tolerance)) kept.append(p);
  if (closed && kept.size() >= 2 && geode::distance(kept.back(), kept.front()) < tolerance) kept.pop();
  return kept;
}

Nested<Vec2> stroke_outline(double width, geode::RawArray<const Vec2> points, bool closed, int cap, int join,
                            double miter_limit, double tolerance) {
  if (points.empty() || !(width > 0) || !std::isfinite(width) || join < kMiter || join > kBevel) return {};
  const geode::Array<Vec2> p = prepare_stroke_points(points, tolerance, closed);
  const int n = p.size();
  if (n == 1 && cap == kButt) return {};
  const StrokeStyle style{width / 2, tolerance, miter_limit, cap, join, join == kRoundJoin};
  const auto at = [&](int i) { return p[(i % n + n) % n]; };

  Nested<CircleArc> contours;
  if (closed) {
    // Segment i runs from vertex i to vertex i + 1; every vertex has a join.
    for (int i = 0; i < n; i++) {
      StrokeJoin(at(i), direction(at(i - 1), at(i)), direction(at(i), at(i + 1)), style).append_start(contours);
      StrokeJoin(at(i + 1), direction(at(i), at(i + 1)), direction(at(i + 1), at(i + 2)), style)
          .append_end(contours);
    }
  } else {
    const int segments = n == 1 ? 1 : n - 1;  // a lone point is a segment of no length
    for (int i = 0; i < segments; i++) {
      const Vec2 start = p[i], end = at(std::min(i + 1, n - 1));
      const Vec2 d = direction(start, end);
      if (i == 0) {
        contours.append_empty();
        append_cap(start, left(d), style, contours);
      } else {
        StrokeJoin(start, direction(p[i - 1], start), d, style).append_start(contours);
      }
      if (i == segments - 1) append_cap(end, -left(d), style, contours);
      else StrokeJoin(end, d, direction(end, p[i + 2]), style).append_end(contours);
    }
  }

  if (style.as_arcs) return arcs_to_polylines(geode::split_circle_arcs(contours, 0), true, tolerance);
  return geode::split_polygons(geode::arc_vertices(contours), 0);
}

}  // namespace qvd

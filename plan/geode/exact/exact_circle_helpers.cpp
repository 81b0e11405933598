/*
 * Answers questions about arcs on the exact curves: whether a point lies on one, where two meet,
 * what box holds one, and how arcs convert between grid circles and the end point and q form.
 * Membership and intersections rest on the exact order of points along a curve, so rounding cannot
 * change their result. Boxes, angles and conversions use floating point, and the boxes make up for
 * it with tolerances and padding. An arc running against its curve's direction has its ends
 * swapped first, so the code can reason in one direction.
 */
#include "geode/exact/exact_circle_helpers.h"

#include <algorithm>
#include <cmath>

#include "geode/core/constants.h"

namespace geode {
namespace {

// Circles from this radius on are taken as lines, as the quantization does.
constexpr long double kMaxRadius = 0x1p58L;

// Whether p lies on the arc; its end points count when with_ends is set.
bool on_arc(const ExactArcView& arc, const ExactPoint& p, bool with_ends) {
  const ExactCircle& c = *arc.circle;
  // A full circle has src as its one end, so without ends every other point of the circle counts.
  if (arc.full) return with_ends || compare_along(c, arc.src, p) != 0;
  // From s to e in the curve's own direction.
  const ExactPoint& s = arc.positive ? arc.src : arc.dst;
  const ExactPoint& e = arc.positive ? arc.dst : arc.src;
  const int sp = compare_along(c, s, p);
  if (sp == 0) return with_ends;
  const int pe = compare_along(c, p, e);
  if (pe == 0) return with_ends;
  if (c.is_line()) return sp < 0 && pe < 0;
  const int se = compare_along(c, s, e);
  if (se == 0) return false;  // an arc of no length
  // With se > 0 the arc passes the +x direction, where the order starts again, and one condition
  // is enough. From 300 to 60 degrees, 10 is inside because it comes before e; 180 comes after e
  // and before s and is outside.
  return se < 0 ? sp < 0 && pe < 0 : sp < 0 || pe < 0;
}

void enlarge(Box2& box, const ExactPoint& p) {
  // Both corners of the enclosure go in, so the exact point is covered wherever it lies between
  // them.
  box.enlarge(Vec2(p.x.lo(), p.y.lo()));
  box.enlarge(Vec2(p.x.hi, p.y.hi));
}

}  // namespace

double quarter_turns(const Vec2& v) {
  // Rises with the counter-clockwise angle without trigonometry: the axes +x, +y, -x, -y give 0,
  // 1, 2, 3, and the diagonal (1, 1) gives 0.5. The zero vector gives 0.
  if (v.y >= 0) {
    if (v.x >= 0) return v.x + v.y > 0 ? v.y / (v.x + v.y) : 0;
    return 1 - v.x / (v.y - v.x);
  }
  return v.x < 0 ? 2 - v.y / (-v.x - v.y) : 3 + v.x / (v.x - v.y);
}

double swept_angle(const ExactCircle& c, const ExactPoint& from, const ExactPoint& to) {
  const Vec2 p(from.x.mid(), from.y.mid()), q(to.x.mid(), to.y.mid());
  const double radius = double(c.radius), chord = magnitude(q - p);
  // A short chord gives the angle without subtracting a far centre, which would cost a huge circle
  // its digits. The exact turn then picks the side: radius 10 and chord 6 give about 0.609, or
  // 5.674 when to lies clockwise of from. Turn 0 means equal points, as opposite ones have a chord
  // of twice the radius.
  if (chord < radius) {
    const int turn = turn_sign(c, from, to);
    const double minor = 2 * std::asin(chord / (2 * radius));
    return turn > 0 ? minor : turn < 0 ? 2 * pi - minor : 0;
  }
  const Vec2 center(double(c.center.x), double(c.center.y));
  const double angle = std::atan2(cross(p - center, q - center), dot(p - center, q - center));
  return angle >= 0 ? angle : angle + 2 * pi;
}

ExactArcView arc_view(const VertexSet& vertices, const ExactArc& arc) {
  ExactArcView view;
  // The view points into the vertex set, so it must not outlive the circle stored there.
  view.circle = &vertices.circle(arc.circle);
  view.src = vertices.point(arc.src);
  view.dst = vertices.point(arc.dst);
  view.positive = arc.positive;
  view.full = arc.is_full_circle() && !view.circle->is_line();
  return view;
}

ExactIntersection::ExactIntersection(const ExactPoint& point)
    : kind_(point.kind), root_(point.root), grid_(point.given), x_(point.x), y_(point.y) {
  GEODE_ASSERT(point.kind != ExactPoint::Hit, "a ray hit is not kept apart from its source");
  if (point.kind == ExactPoint::Crossing) {
    // The curves are copied, so the stored crossing no longer depends on those the given point
    // refers to.
    a_ = *point.a;
    b_ = *point.b;
  }
}

ExactPoint ExactIntersection::point() const {
  ExactPoint p;
  p.kind = kind_;
  p.root = root_;
  p.given = grid_;
  if (kind_ == ExactPoint::Crossing) {
    // The returned point refers to the copies inside this object and is valid only while the
    // object lives and is not moved.
    p.a = &a_;
    p.b = &b_;
  }
  p.x = x_;
  p.y = y_;
  return p;
}

ExactCrossings intersections_if_any(const ExactCircle& a, const ExactCircle& b) {
  ExactCrossings r;
  const int count = intersection_count(a, b);
  if (count == 0) return r;
  // A crossing names the circle before the line.
  const bool swap = a.is_line() && !b.is_line();
  const ExactCircle& first = swap ? b : a;
  const ExactCircle& second = swap ? a : b;
  if (count == 1) {
    // Root 0 names the single point of a tangent pair or of two lines. The crossings keep the
    // addresses of a and b, which must outlive the result.
    r.points[r.count++] = ExactPoint::crossing(first, second, 0);
  } else {
    r.points[r.count++] = ExactPoint::crossing(first, second, -1);
    r.points[r.count++] = ExactPoint::crossing(first, second, 1);
  }
  return r;
}

ExactCrossings intersections_if_any(const ExactArcView& a, const ExactArcView& b) {
  ExactCrossings r;
  // Arcs of one curve may share a whole stretch, and intersection_count refuses equal curves, so
  // the ends of either arc that lie on the other stand for the shared part, at most two of them.
  if (*a.circle == *b.circle) {
    const auto add_if_on = [&](const ExactArcView& arc, const ExactPoint& p) {
      if (r.count < 2 && contains(arc, p)) r.points[r.count++] = p;
    };
    add_if_on(b, a.src);
    if (!a.full) add_if_on(b, a.dst);
    add_if_on(a, b.src);
    if (!b.full) add_if_on(a, b.dst);
    return r;
  }
  for (const ExactPoint& p : intersections_if_any(*a.circle, *b.circle))
    if (contains(a, p) && contains(b, p)) r.points[r.count++] = p;
  return r;
}

bool contains(const ExactArcView& arc, const ExactPoint& p) { return on_arc(arc, p, true); }

bool interior_contains(const ExactArcView& arc, const ExactPoint& p) { return on_arc(arc, p, false); }

Box2 bounding_box(const ExactArcView& arc) {
  Box2 box;
  enlarge(box, arc.src);
  enlarge(box, arc.dst);
  const ExactCircle& c = *arc.circle;
  if (!c.is_line()) {
    // Which axis extremes the arc passes, from the pseudo-angles of its ends in
    // doubles; extremes near an end are taken, as the doubles may misplace
    // them a little (a box only needs to be large enough, and the arrangement
    // builds one for every arc).
    const Vec2 center(double(c.center.x), double(c.center.y));
    const ExactPoint& from = arc.positive ? arc.src : arc.dst;
    const ExactPoint& to = arc.positive ? arc.dst : arc.src;
    const double start = quarter_turns(Vec2(from.x.mid(), from.y.mid()) - center);
    double sweep = quarter_turns(Vec2(to.x.mid(), to.y.mid()) - center) - start;
    // A negative difference means the arc passes the +x direction; 4 is a full turn in quarter
    // turns.
    if (sweep < 0) sweep += 4;
    // The extremes in integers: a huge circle's centre is too far out for
    // centre + radius in doubles.
    const Vec2i64 extremes[4] = {c.center + Vec2i64(c.radius, 0), c.center + Vec2i64(0, c.radius),
                                 c.center - Vec2i64(c.radius, 0), c.center - Vec2i64(0, c.radius)};
    for (int k = 0; k < 4; k++) {
      double offset = k - start;
      if (offset < 0) offset += 4;
      // Extreme k sits at pseudo-angle k. From 0.5 to 1.5 the sweep is 1: k = 1 has offset 0.5 and
      // is taken, k = 0 has 3.5 and is not. The last test catches an extreme just before the
      // start. A full circle needs its own test, since its equal ends give sweep 0.
      if (arc.full || offset <= sweep + 1e-9 || offset >= 4 - 1e-9) box.enlarge(Vec2(extremes[k]));
    }
  }
  // Huge circles have extremes beyond the doubles' integers.
  const double pad = 1 + 1e-12 * std::max(max_component(abs(box.min)), max_component(abs(box.max)));
  return box.thickened(pad);
}

std::optional<ExactCircle> grid_circle_of_arc(const Vec2& x0, const Vec2& x1, real q) {
  using L = long double;
  // q is the tangent of a quarter of the swept angle, and k the centre's distance from the chord's
  // midpoint in chord lengths. From (0, 0) to (2, 0) with q = 1, a half circle, k is 0, the centre
  // (1, 0) and the radius 1.
  const L lq = q, k = (1 - lq * lq) / (4 * lq);
  const L dx = L(x1.x) - x0.x, dy = L(x1.y) - x0.y;
  const L cx = (L(x0.x) + x1.x) / 2 - dy * k, cy = (L(x0.y) + x1.y) / 2 + dx * k;
  const L radius = std::sqrt(dx * dx + dy * dy) * (1 + lq * lq) / (4 * std::abs(lq));
  // Tested before rounding, as std::llround needs results that fit 64 bits. The radius is raised
  // to at least 1 because 0 would mean a line.
  if (radius < kMaxRadius && std::abs(cx) < kMaxRadius && std::abs(cy) < kMaxRadius)
    return ExactCircle::circle(Vec2i64(std::llround(cx), std::llround(cy)), std::max(std::llround(radius), 1ll));
  return std::nullopt;
}

std::optional<ExactCircle> construct_circle_center_and_radius(const Vec2i64& x0, const Vec2i64& x1, real q) {
  // Equal points define no line. Otherwise q = 0, or a circle too large for the grid, falls
  // through to the straight line.
  if (x0 == x1) return std::nullopt;
  if (q != 0)
    if (const auto circle = grid_circle_of_arc(Vec2(x0), Vec2(x1), q)) return circle;
  return ExactCircle::line(x0, x1);
}

CircleArc unquantize_arc(const Quantizer<real, 2>& quantizer, const ExactArcView& arc) {
  GEODE_ASSERT(!arc.full, "a full circle is no single CircleArc");
  const Vec2 start = quantizer.inverse(Vec2(arc.src.x.mid(), arc.src.y.mid()));
  if (arc.circle->is_line()) return CircleArc(start, 0);
  // The sweep is measured counter-clockwise, so a clockwise arc is measured from its end and q
  // gets a minus sign: a half circle gives 1 or -1.
  const double q = std::tan(swept_angle(*arc.circle, arc.positive ? arc.src : arc.dst,
                                       arc.positive ? arc.dst : arc.src) / 4);
  return CircleArc(start, arc.positive ? q : -q);
}

}  // namespace geode

// Quantization of CircleArc contours into exact contours on the grid.
#include <cmath>

#include "geode/exact/exact_circle_helpers.h"
#include "geode/core/format.h"
#include "geode/exact/vertex_set.h"

namespace geode {
namespace {

// Arcs with a shorter chord (in grid units) become straight: their joins may
// move their ends by up to constructed_arc_endpoint_error_bound(), which must
// never reverse an arc.
constexpr double kMinArcChord = 24;
// Major arcs with a shorter chord are halved first, so that both halves have
// chords long against the joins.
constexpr double kMinMajorArcChord = 64;

// One arc of a contour in grid coordinates, before it becomes exact.
struct Piece {
  Vec2 x0, x1;  // unrounded ends
  Vec2i64 v0, v1;  // rounded ends
  real q;
  int curve = -1;
};

Vec2i64 round_point(const Vec2& x) {
  GEODE_ASSERT(std::abs(x.x) < 0x1p40 && std::abs(x.y) < 0x1p40, "point far outside the quantizer's box");
  return Vec2i64(std::llround(x.x), std::llround(x.y));
}

double chord(const Piece& p) { return magnitude(Vec2(p.v1 - p.v0)); }

double distance_to_line(const ExactCircle& line, const Vec2& p) {
  const Vec2 u(line.direction);
  return std::abs(double(line.offset) - cross(u, p)) / magnitude(u);
}

class ContourQuantizer {
 public:
  explicit ContourQuantizer(VertexSet& vertices) : vertices_(vertices) {}

  void run(Array<Piece>& pieces, bool open, ArcContours& contours) {
    for (Piece& p : pieces) p.curve = vertices_.add_circle(curve_of(p));
    const int n = pieces.size();
    contours.start_contour();
    if (n == 0) {
      if (!open) contours.end_closed_contour();
      return;
    }
    // Join i lies between piece i - 1 and piece i (joins 0 and n of an open
    // contour are its ends).
    Array<Join> joins(n + 1);
    for (int i = 0; i <= n; i++) {
      if (open && (i == 0 || i == n)) joins[i] = end_join(pieces[i == 0 ? 0 : n - 1], i == 0);
      else if (i < n) joins[i] = join(pieces[(i + n - 1) % n], pieces[i]);
    }
    if (!open) joins[n] = joins[0];
    for (int i = 0; i < n; i++) {
      const int start = joins[i].start, end = joins[i + 1].end;
      const ExactCircle& c = vertices_.circle(pieces[i].curve);
      bool positive = pieces[i].q > 0;
      // A straight piece runs the way its ends lie on the line: the joins may
      // have moved them, even onto one point.
      if (c.is_line()) positive = compare_along(c, vertices_.point(start), vertices_.point(end)) <= 0;
      if (start != end) contours.append_arc(ExactArc{pieces[i].curve, start, end, positive, false});
      append_joins(joins[i + 1], contours, i + 1 < n || !open);
    }
    if (!open) contours.end_closed_contour();
  }

 private:
  // Where piece a ends and piece b starts, with the constructed arcs between.
  struct Join {
    int end = -1, start = -1;
    Array<ExactArc> connectors;
  };

  ExactCircle curve_of(const Piece& p) const {
    const double length = chord(p);
    if (p.q != 0 && length >= kMinArcChord && std::abs(p.q) * length / 2 >= 0.5)
      if (const auto circle = grid_circle_of_arc(p.x0, p.x1, p.q)) return *circle;
    return ExactCircle::line(p.v0, p.v1);
  }

  // The point of a curve at grid vertex v: v itself on a line (every line
  // passes through its grid ends) or on a circle through v; otherwise where a
  // nearly radial line through v meets the circle next to v.
  int foot(int curve, const Vec2i64& v, int* radial_line) {
    const ExactCircle c = vertices_.circle(curve);
    *radial_line = -1;
    const Vec2i64 d = v - c.center;
    if (c.is_line() || ExactWide(d.x) * d.x + ExactWide(d.y) * d.y == ExactWide(c.radius) * c.radius)
      return vertices_.add_grid_vertex(v);
    const Vec2 unit = normalized(Vec2(d));
    const Vec2i64 direction(std::llround(unit.x * 0x1p20), std::llround(unit.y * 0x1p20));
    *radial_line = vertices_.add_circle(ExactCircle::line_through(v, direction));
    GEODE_ASSERT(intersection_count(c, vertices_.circle(*radial_line)) == 2, "a radial line misses its circle");
    // The line runs through v and within a few units of the centre, so the
    // crossing on v's side of the centre is the near one: root 1 lies along
    // the line's direction.
    const Vec2i64 u = vertices_.circle(*radial_line).direction;
    const ExactWide along = ExactWide(u.x) * d.x + ExactWide(u.y) * d.y;
    return vertices_.add_crossing(curve, *radial_line, along > 0 ? 1 : -1);
  }

  // The root of the crossings of two different curves, not both lines, that
  // lies on p's side: they lie mirrored about the line through the centres
  // (root 1 on its left), or about the foot of the centre on a line (root 1
  // along the line's direction).
  int root_toward(int a, int b, const Vec2& p) const {
    const ExactCircle &ca = vertices_.circle(a), &cb = vertices_.circle(b);
    if (ca.is_line() || cb.is_line()) {
      const ExactCircle &line = ca.is_line() ? ca : cb, &circle = ca.is_line() ? cb : ca;
      return dot(p - Vec2(circle.center), Vec2(line.direction)) >= 0 ? 1 : -1;
    }
    return cross(Vec2(cb.center - ca.center), p - Vec2(ca.center)) >= 0 ? 1 : -1;
  }

  // The crossing of two curves nearest to v within max_distance, or -1;
  // only that one is worked out.
  int nearest_crossing(int a, int b, const Vec2i64& v, double max_distance) {
    const int count = intersection_count(vertices_.circle(a), vertices_.circle(b));
    if (count == 0) return -1;
    const VertexSet::Crossing crossing = vertices_.find_crossing(a, b, count == 1 ? 0 : root_toward(a, b, Vec2(v)));
    const ExactVertex& x = crossing.index >= 0 ? vertices_.vertex(crossing.index) : crossing.vertex;
    if (sqr_magnitude(x.approximate() - Vec2(v)) > max_distance * max_distance) return -1;
    return crossing.index >= 0 ? crossing.index : vertices_.add_vertex(crossing.vertex);
  }

  // Two curves that meet nearly tangentially (a stroke's side or arc and its
  // end cap) cross far from v: about sqrt(2 r d) away for a lens of depth d
  // between them. The curves stay within max(d, v's distance from them) of
  // each other up to there, so when both are within the bound and the move
  // is short against both pieces, the contour turns at a crossing without
  // joins. Either crossing keeps the contour simple (the other side of the
  // lens is left out); the one toward a line's far end, or else toward the
  // first piece's start, is taken.
  int tangent_crossing(const Piece& a, const Piece& b, const Vec2i64& v) {
    const ExactCircle &ca = vertices_.circle(a.curve), &cb = vertices_.circle(b.curve);
    if (ca.is_line() && cb.is_line()) return -1;
    const double bound = double(constructed_arc_endpoint_error_bound());
    const auto off_curve = [&](const ExactCircle& c) {
      if (c.is_line()) return distance_to_line(c, Vec2(v));
      return std::abs(magnitude(Vec2(v) - Vec2(c.center)) - double(c.radius));
    };
    double depth;
    if (ca.is_line() || cb.is_line()) {
      const ExactCircle &l = ca.is_line() ? ca : cb, &c = ca.is_line() ? cb : ca;
      depth = double(c.radius) - distance_to_line(l, Vec2(c.center));
    } else {
      const double d = magnitude(Vec2(cb.center - ca.center)), ra = double(ca.radius), rb = double(cb.radius);
      depth = std::min(d - std::abs(ra - rb), ra + rb - d);
    }
    if (depth < 0 || depth > bound || off_curve(ca) > bound || off_curve(cb) > bound) return -1;
    if (intersection_count(ca, cb) != 2) return -1;
    const Vec2 toward(cb.is_line() ? b.v1 : a.v0);
    const VertexSet::Crossing best = vertices_.find_crossing(a.curve, b.curve, root_toward(a.curve, b.curve, toward));
    const ExactVertex& x = best.index >= 0 ? vertices_.vertex(best.index) : best.vertex;
    const double reach = std::min(chord(a), chord(b)) / 4;
    if (sqr_magnitude(x.approximate() - Vec2(v)) > reach * reach) return -1;
    return best.index >= 0 ? best.index : vertices_.add_vertex(best.vertex);
  }

  Join join(const Piece& a, const Piece& b) {
    Join j;
    const Vec2i64 v = a.v1;
    const bool lines = vertices_.circle(a.curve).is_line() && vertices_.circle(b.curve).is_line();
    int unused;
    if (a.curve == b.curve || lines) {
      j.end = j.start = foot(a.curve, v, &unused);
      return j;
    }
    int crossing = tangent_crossing(a, b, v);
    if (crossing < 0) crossing = nearest_crossing(a.curve, b.curve, v, double(constructed_arc_endpoint_error_bound()));
    if (crossing >= 0) {
      j.end = j.start = crossing;
      return j;
    }
    // The curves miss each other next to v: join through v.
    int line_a, line_b;
    j.end = foot(a.curve, v, &line_a);
    j.start = foot(b.curve, v, &line_b);
    const int grid = vertices_.add_grid_vertex(v);
    add_connector(j, line_a, j.end, grid);
    add_connector(j, line_b, grid, j.start);
    return j;
  }

  Join end_join(const Piece& p, bool first) {
    Join j;
    int unused;
    j.end = j.start = foot(p.curve, first ? p.v0 : p.v1, &unused);
    return j;
  }

  void add_connector(Join& j, int line, int from, int to) {
    if (line < 0 || from == to) return;
    const int order = compare_along(vertices_.circle(line), vertices_.point(from), vertices_.point(to));
    if (order != 0) j.connectors.append(ExactArc{line, from, to, order < 0, true});
  }

  // The joins after a piece; at the end of an open contour there are none.
  static void append_joins(const Join& j, ArcContours& contours, bool inner) {
    if (!inner) return;
    for (const ExactArc& arc : j.connectors) contours.append_arc(arc);
  }

  VertexSet& vertices_;
};

// Splits a major arc with a short chord at its midpoint, and so an arc too
// flat for a grid circle (its radius beyond the predicates' range) that
// still bends by half a grid unit or more: its halves bend a quarter as
// much and end as straight pieces within half a grid unit of it, where a
// chord across the whole grid would miss it by up to 64 units.
void append_piece(Array<Piece>& pieces, const Vec2& x0, const Vec2& x1, real q) {
  Piece p;
  p.x0 = x0;
  p.x1 = x1;
  p.v0 = round_point(x0);
  p.v1 = round_point(x1);
  p.q = q;
  const real length = magnitude(x1 - x0);
  const bool too_flat = q != 0 && length >= kMinArcChord && std::abs(q) * length / 2 >= 0.5 &&
                        std::abs(q) <= 1 && !grid_circle_of_arc(x0, x1, q);
  if ((std::abs(q) > 1 && length < kMinMajorArcChord) || too_flat) {
    const Vec2 mid = ArcSegment(x0, x1, q).midpoint();
    const real half = q / (1 + std::sqrt(1 + q * q));
    append_piece(pieces, x0, mid, half);
    append_piece(pieces, mid, x1, half);
    return;
  }
  if (p.v0 != p.v1) pieces.append(p);
}

}  // namespace

void VertexSet::quantize_circle_arcs(const Quantizer<real, 2>& quantizer, const Nested<CircleArc>& arcs,
                                     ArcContours& contours, bool open) {
  UpwardRounding rounding;
  ContourQuantizer contour_quantizer(*this);
  Array<Piece> pieces;
  for (const auto contour : arcs) {
    const int n = contour.size(), arc_count = open ? n - 1 : n;
    pieces.clear();
    for (int i = 0; i < n; i++) {
      const CircleArc& a = contour[i];
      if (!is_finite(a.x) || (i < arc_count && !std::isfinite(a.q)))
        throw ValueError(format("non-finite arc vertex (%g, %g) with bulge %g", a.x.x, a.x.y, a.q));
    }
    for (int i = 0; i < arc_count; i++)
      append_piece(pieces, quantizer(contour[i].x), quantizer(contour[(i + 1) % n].x), contour[i].q);
    contour_quantizer.run(pieces, open, contours);
  }
}

}  // namespace geode

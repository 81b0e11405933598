// The area a disc of radius d sweeps along exact contours, as exact pieces.
//
// Each arc of circle (c, r) sweeps a band between two radii about c, each
// segment a band between two lines parallel to it, between two side lines at
// its ends; a disc around a corner fills the wedge between the sides that
// meet there. For a path the band reaches d to both sides. For a region's
// boundary only one side counts, since every point within d of the region
// and outside it lies within d of a boundary point along that point's
// outward normal, or of a convex corner: the band reaches d outward (or
// inward when shrinking) from the edge, and only corners that turn away from
// the swept side get a disc.
//
// All pieces are grid curves: offset circles keep the arc's centre, offset
// lines the segment's direction, the side of an arc is the line through its
// centre and the rounded corner, the side of a segment the perpendicular
// through the rounded corner. Corner discs have radius d + 1: the rounded
// corner lies within 0.71 of the exact one, so every corner of a band lies
// strictly inside its disc and the boundary of the union runs from an offset
// curve into the disc and out again without a step.
//
// Where two pieces meet at a tangent, or nearly (as at the corners of an
// earlier offset, where an offset curve runs into a disc), a disc would stand
// out of both bands by up to a grid unit and add two vertices to the
// boundary, and offsetting that boundary again would double them every time.
// Such joints share one side line instead of a disc: the line through both
// centres (radial for both pieces), the perpendicular from the centre onto
// the segment, or the perpendicular of the later of two segments. That moves
// the boundary by at most kJointError grid units. Bands joined so are one
// contour, without the shared sides; a closed contour whose joints are all
// so is swept by a band between two loops, and the loop at the far side
// alone stands for the contour with its band added or taken away.
//
// Edges with a short chord (the joins quantization adds, the steps such
// joints leave) get no band: the bands and discs around them cover it.
#include "geode/offset_sweeps.h"

#include <cmath>

#include "geode/exact_interval.h"
#include "geode/interrupts.h"
#include "geode/offset_sweep_builder.h"

namespace geode {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Chord (grid units) below which an edge gets no band of its own.
constexpr double kShortChord = 8;
// The largest change (grid units) of the boundary a joint without a disc may make.
constexpr double kJointError = 4;
// A turn (radians) at a corner clearly towards the swept side.
constexpr double kClearTurn = 0.1;
// Contours of the result narrower than this (grid units: twice the area
// over the perimeter) are slivers.
constexpr double kSliverWidth = kShortChord;

Vec2 approximate(const Vec2i64& p) { return Vec2(double(p.x), double(p.y)); }
Vec2i64 rounded(const Vec2& p) { return Vec2i64(std::llround(p.x), std::llround(p.y)); }

// The point of a circle on the line through its centre with this direction,
// on the side of `near`.
Vec2 circle_point_towards(const ExactCircle& circle, const Vec2i64& direction, const Vec2& near) {
  const Vec2 c = approximate(circle.center), u = normalized(approximate(direction));
  return c + u * (double(circle.radius) * (dot(near - c, u) < 0 ? -1 : 1));
}

// The crossing of two lines that are not parallel.
Vec2 line_crossing(const ExactCircle& a, const ExactCircle& b) {
  const Vec2 u = approximate(a.direction), w = approximate(b.direction);
  const double o = double(a.offset), k = double(b.offset);
  return Vec2(o * w.x - u.x * k, o * w.y - u.y * k) / cross(u, w);
}

}  // namespace

Vec2 OffsetEdge::tangent(const Vec2& x) const {
  const Vec2 t = line() ? approximate(curve.direction) : (x - center()).rotate_left_90();
  return normalized(t) * (arc.positive ? 1. : -1.);
}

OffsetSweepBuilder::OffsetSweepBuilder(VertexSet& vertices, OffsetContours& out, long long distance,
                                       OffsetSides sides)
    : vertices_(vertices),
      out_(out),
      d_(distance),
      sides_(sides),
      near_(sides == OffsetSides::Right ? 0 : -distance),
      far_(sides == OffsetSides::Left ? 0 : distance),
      weight_(sides == OffsetSides::Left ? -1 : 1) {
  GEODE_ASSERT(distance > 0, "a sweep needs a positive distance");
}

OffsetEdge OffsetSweepBuilder::edge(const ExactArc& arc) const {
  OffsetEdge e;
  e.arc = arc;
  e.curve = vertices_.circle(arc.circle);
  e.x0 = vertices_.vertex(arc.src).approximate();
  e.x1 = vertices_.vertex(arc.dst).approximate();
  if (!e.line()) e.angle = 4 * std::atan(arc.q_and_opp_q(vertices_).x);
  e.is_short = !arc.is_full_circle() && e.chord() < kShortChord && (e.line() || e.angle <= kPi);
  return e;
}

void OffsetSweepBuilder::contour(RawArray<const ExactArc> arcs, bool closed, bool boundary) {
  check_interrupts();
  const int n = arcs.size();
  if (!n) return;
  if (arcs[0].src == arcs[n - 1].dst) closed = true;  // a path back to its start has no ends
  const auto copy = [&] {
    if (boundary) emit(arcs, 1);
  };
  Array<OffsetEdge> edges;
  Array<int> pieces;  // the edges with a band of their own
  edges.reserve(n);
  for (int i = 0; i < n; i++) {
    edges.append(edge(arcs[i]));
    if (!edges.back().is_short) pieces.append(i);
  }
  const int m = pieces.size();
  if (!m) {
    for (const OffsetEdge& e : edges) {
      disc(rounded(e.x0));
      disc(rounded(e.x1));
    }
    return copy();
  }
  if (closed && m == 1 && edges[pieces[0]].arc.is_full_circle()) {
    if (!ring(edges[pieces[0]], boundary)) copy();
    return;
  }
  // The sides at every joint, and whether it is a shared one.
  Array<OffsetSide> start(n), end(n);
  Array<char> shared(n, 0);
  for (int k = 0; k < (closed ? m : m - 1); k++) {
    const int a = pieces[k], b = pieces[(k + 1) % m];
    if (!(a + 1 == b || (a == n - 1 && b == 0)) || needs_disc(edges[a], edges[b])) {
      if (shared_sides(edges[a], edges[b], end[a], start[b])) {
        shared[a] = 1;
        continue;
      }
      joint_discs(edges, a, b);
    }
    end[a] = own_side(edges[a], edges[a].x1);
    start[b] = own_side(edges[b], edges[b].x0);
  }
  if (!closed) {  // the path's ends: discs at every vertex before the first piece and after the last
    const int first = pieces[0], last = pieces[m - 1];
    start[first] = own_side(edges[first], edges[first].x0);
    end[last] = own_side(edges[last], edges[last].x1);
    for (int i = 0; i <= first; i++) {
      disc(rounded(edges[i].x0));
      if (i < first) disc(rounded(edges[i].x1));
    }
    for (int i = last; i < n; i++) {
      disc(rounded(edges[i].x1));
      if (i > last) disc(rounded(edges[i].x0));
    }
  }
  // Bands, in runs joined by shared sides; pieces of their own otherwise.
  Array<OffsetBand> bands(n);
  Array<char> banded(n, 0);
  for (const int i : pieces) {
    banded[i] = !edges[i].arc.is_full_circle() && band(edges[i], start[i], end[i], bands[i]);
    if (!banded[i]) piece(edges[i], start[i], end[i]);
  }
  const auto linked = [&](int k) {  // piece k and the next form one band
    const int a = pieces[k], b = pieces[(k + 1) % m];
    return (closed || k + 1 < m) && shared[a] && banded[a] && banded[b];
  };
  int first = 0;  // a piece that starts a run
  while (closed && first < m && linked((first + m - 1) % m)) first++;
  if (first == m) {  // joined all round
    Array<OffsetBand> loop;
    for (const int i : pieces) loop.append(bands[i]);
    const bool replaces = boundary && sides_ != OffsetSides::Both;
    run(loop, true, replaces);
    if (!replaces) copy();
    return;
  }
  Nested<int> runs;  // the edges of each run
  for (int k = 0; k < m; k++) {
    const int i = pieces[(first + k) % m];
    if (!banded[i]) continue;
    if (k == 0 || !linked((first + k - 1) % m)) runs.append_empty();
    runs.append_to_back(i);
  }
  if (boundary && sides_ != OffsetSides::Both) return detoured(arcs, runs, bands);
  Array<OffsetBand> run_bands;
  for (const auto r : runs) {
    run_bands.clear();
    for (const int i : r) run_bands.append(bands[i]);
    run(run_bands, false, false);
  }
  copy();
}

// A region's boundary contour with its runs of bands added (or taken away):
// each run's edges make way for a detour from the run's first edge out along
// its start side, along the far curves and back along its end side. The
// bands' own edges follow the contour's curves but for steps of a few grid
// units at shared sides, so this differs from the contour and the bands only
// in slivers.
void OffsetSweepBuilder::detoured(RawArray<const ExactArc> arcs, const Nested<int>& runs,
                                  RawArray<const OffsetBand> bands) {
  const int n = arcs.size();
  const bool right = sides_ == OffsetSides::Right;
  Array<int> run_at(n, -1);
  for (int r = 0; r < runs.size(); r++) run_at[runs(r, 0)] = r;
  Array<ExactArc> out;
  const int begin = runs.size() ? runs(0, 0) : 0;
  for (int step = 0; step < n;) {
    const int i = (begin + step) % n, r = run_at[i];
    if (r < 0) {
      out.append(arcs[i]);
      step++;
      continue;
    }
    const auto edges = runs[r];
    const int last = edges.back();
    const OffsetBand &first_band = bands[i], &last_band = bands[last];
    const int near_start = right ? first_band.left_start : first_band.right_start;
    const int near_end = right ? last_band.left_end : last_band.right_end;
    on_curve(arcs[i].circle, arcs[i].src, near_start, out);
    along(first_band.start.line, near_start, right ? first_band.right_start : first_band.left_start, out);
    for (int k = 0; k < edges.size(); k++) {
      const OffsetBand& b = bands[edges[k]];
      const int far = right ? b.right : b.left, from = right ? b.right_start : b.left_start;
      const int to = right ? b.right_end : b.left_end;
      out.append(ExactArc{far, from, to, b.forward, false});
      const int next = k + 1 < edges.size() ? edges[k + 1] : -1;
      along(b.end.line, to, next < 0 ? near_end : right ? bands[next].right_start : bands[next].left_start, out);
    }
    on_curve(arcs[last].circle, near_end, arcs[last].dst, out);
    step += (last - i + n) % n + 1;
  }
  emit(out, 1);
}

// Whether the joint from a to b turns away from the swept side, or not
// clearly towards it. The sides of the two bands cross at the rounded corner,
// which leaves a pinhole between them and the edges as wide as the rounding
// and about as long as that divided by the turn: kClearTurn keeps it below
// kSliverWidth.
bool OffsetSweepBuilder::needs_disc(const OffsetEdge& a, const OffsetEdge& b) const {
  const Vec2 ta = a.tangent(a.x1), tb = b.tangent(b.x0);
  const double turn = std::atan2(cross(ta, tb), dot(ta, tb));
  return sides_ == OffsetSides::Both || (sides_ == OffsetSides::Right ? turn > -kClearTurn : turn < kClearTurn);
}

// Discs at every vertex from the end of edge a to the start of edge b.
void OffsetSweepBuilder::joint_discs(RawArray<const OffsetEdge> edges, int a, int b) {
  for (int i = a;;) {
    disc(rounded(edges[i].x1));
    i = (i + 1) % edges.size();
    disc(rounded(edges[i].x0));
    if (i == b) return;
  }
}

void OffsetSweepBuilder::disc(const Vec2i64& center) {
  if (discs_.insert(center).second) emit({full_circle(center, d_ + 1, true)});
}

OffsetSide OffsetSweepBuilder::own_side(const OffsetEdge& e, const Vec2& corner) {
  const Vec2i64 pivot = rounded(corner);
  if (e.line())
    return OffsetSide{vertices_.add_circle(ExactCircle::line_through(pivot, e.curve.direction.rotate_left_90())),
                      corner};
  GEODE_ASSERT(pivot != e.curve.center, "an arc's corner rounds to its centre");
  return OffsetSide{vertices_.add_circle(ExactCircle::line(e.curve.center, pivot)), corner};
}

// The side line shared by a joint between a and b that needs no disc: the
// turn there is small enough that the disc would add at most kJointError, the
// curves of a and b are that close where the line meets them, and it meets
// them near the joint.
bool OffsetSweepBuilder::shared_sides(const OffsetEdge& a, const OffsetEdge& b, OffsetSide& end_a,
                                      OffsetSide& start_b) {
  if (a.arc.is_full_circle() || b.arc.is_full_circle()) return false;
  const Vec2 x1 = a.x1, x2 = b.x0;
  if (magnitude(x2 - x1) > kShortChord) return false;
  const Vec2 ta = a.tangent(x1), tb = b.tangent(x2);
  const double turn = std::atan2(cross(ta, tb), dot(ta, tb));
  if (double(d_) * turn * turn / 2 > kJointError) return false;
  ExactCircle side;
  Vec2 pa, pb;  // where the side meets the curves of a and b
  if (!a.line() && !b.line()) {
    if (a.curve.center == b.curve.center) return false;
    side = ExactCircle::line(a.curve.center, b.curve.center);
    pa = circle_point_towards(a.curve, side.direction, x1);
    pb = circle_point_towards(b.curve, side.direction, x2);
  } else if (!a.line()) {
    side = ExactCircle::line_through(a.curve.center, b.curve.direction.rotate_left_90());
    pa = circle_point_towards(a.curve, side.direction, x1);
    pb = line_crossing(b.curve, side);
  } else if (!b.line()) {
    side = ExactCircle::line_through(b.curve.center, a.curve.direction.rotate_left_90());
    pa = line_crossing(a.curve, side);
    pb = circle_point_towards(b.curve, side.direction, x2);
  } else {
    side = ExactCircle::line_through(rounded(x2), b.curve.direction.rotate_left_90());
    if (cross(approximate(a.curve.direction), approximate(side.direction)) == 0) return false;
    pa = line_crossing(a.curve, side);
    pb = line_crossing(b.curve, side);
  }
  if (magnitude(pa - pb) > kJointError || magnitude(pa - x1) > a.chord() / 4 || magnitude(pb - x2) > b.chord() / 4)
    return false;
  const int line = vertices_.add_circle(side);
  end_a = OffsetSide{line, pa};
  start_b = OffsetSide{line, pb};
  return true;
}

// One contour around bands joined at shared sides: the right curves with
// travel, the left ones back. A cyclic run is two loops instead; when it
// replaces its contour, the loop at the far side alone, with travel.
void OffsetSweepBuilder::run(RawArray<const OffsetBand> bands, bool cyclic, bool replaces_contour) {
  const int k = bands.size();
  Array<ExactArc> right, left;
  for (int i = 0; i < k; i++) {
    const OffsetBand& b = bands[i];
    right.append(ExactArc{b.right, b.right_start, b.right_end, b.forward, false});
    if (i + 1 < k || cyclic) along(b.end.line, b.right_end, bands[(i + 1) % k].right_start, right);
  }
  for (int i = k - 1; i >= 0; i--) {
    const OffsetBand& b = bands[i];
    left.append(ExactArc{b.left, b.left_end, b.left_start, !b.forward, false});
    if (i > 0 || cyclic) along(b.start.line, b.left_start, bands[(i + k - 1) % k].left_end, left);
  }
  if (cyclic && replaces_contour) {
    if (sides_ == OffsetSides::Right) return emit(right, 1);
    Array<ExactArc> forward;
    for (int i = left.size() - 1; i >= 0; i--) forward.append(left[i].reversed());
    return emit(forward, 1);
  }
  if (cyclic) {
    emit(right, weight_);
    return emit(left, weight_);
  }
  along(bands[k - 1].end.line, bands[k - 1].right_end, bands[k - 1].left_end, right);
  right.extend(left);
  along(bands[0].start.line, bands[0].left_start, bands[0].right_start, right);
  emit(right, weight_);
}

// The piece of a line between two of its points, left out when they coincide.
void OffsetSweepBuilder::along(int line, int from, int to, Array<ExactArc>& arcs) const {
  if (from == to) return;
  const int order = compare_along(vertices_.circle(line), vertices_.point(from), vertices_.point(to));
  if (order) arcs.append(ExactArc{line, from, to, order < 0, false});
}

// The short piece of a curve between two of its points (the shorter way
// round a circle), left out when they coincide.
void OffsetSweepBuilder::on_curve(int curve, int from, int to, Array<ExactArc>& arcs) const {
  const ExactCircle& c = vertices_.circle(curve);
  if (c.is_line()) return along(curve, from, to, arcs);
  if (from == to) return;
  const int turn = turn_sign(c, vertices_.point(from), vertices_.point(to));
  if (turn) arcs.append(ExactArc{curve, from, to, turn > 0, false});
}

void OffsetSweepBuilder::emit(RawArray<const ExactArc> arcs, signed char weight) {
  out_.contours.start_contour();
  for (const ExactArc& a : arcs) out_.contours.append_arc(a);
  out_.contours.end_closed_contour();
  out_.weights.append(weight);
}

OffsetContours offset_region_contours(VertexSet& vertices, const ArcContours& boundary, long long d) {
  OffsetContours out;
  if (!d) {
    out.contours = boundary;
    out.weights = Array<signed char>(boundary.size(), 1);
    return out;
  }
  OffsetSweepBuilder builder(vertices, out, std::abs(d), d > 0 ? OffsetSides::Right : OffsetSides::Left);
  for (int i = 0; i < boundary.size(); i++) builder.contour(boundary[i], true, true);
  return out;
}

OffsetContours offset_path_contours(VertexSet& vertices, const ArcContours& paths, RawArray<const Vec2i64> points,
                                    long long d) {
  OffsetContours out;
  OffsetSweepBuilder builder(vertices, out, d, OffsetSides::Both);
  for (int i = 0; i < paths.size(); i++) builder.contour(paths[i], paths.is_closed(i), false);
  for (const Vec2i64& p : points) builder.disc(p);
  return out;
}

Nested<HalfedgeId> remove_offset_slivers(const PlanarArcGraph& graph, const Nested<HalfedgeId>& contours) {
  const VertexSet& vertices = graph.vertices();
  Nested<HalfedgeId> kept;
  for (const auto contour : contours) {
    // About the contour's first vertex, so that a small contour far from the
    // origin keeps the digits of its area.
    const Vec2 origin = vertices.vertex(graph.src(contour[0])).approximate();
    real area = 0, perimeter = 0;
    for (const HalfedgeId h : contour) {
      const ExactArc arc = graph.arc(h);
      const Vec2 x0 = vertices.vertex(arc.src).approximate() - origin;
      const Vec2 x1 = vertices.vertex(arc.dst).approximate() - origin;
      const ExactCircle& circle = vertices.circle(arc.circle);
      const real r = real(circle.radius);
      if (arc.is_full_circle()) {
        area += (arc.positive ? 1 : -1) * kPi * r * r;
        perimeter += 2 * kPi * r;
        continue;
      }
      const real q = circle.is_line() ? 0 : (arc.positive ? 1 : -1) * arc.q_and_opp_q(vertices).x;
      area += cross(x0, x1) / 2 + arc_segment_area(x0, x1, q);
      perimeter += arc_length(x0, x1, q);
    }
    if (2 * std::abs(area) >= kSliverWidth * perimeter) kept.append(contour);
  }
  return kept;
}

}  // namespace geode

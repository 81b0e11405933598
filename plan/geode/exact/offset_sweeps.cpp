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
// through the rounded corner. Corner discs have radius d + 1 (and a little
// more where short edges lie between two bands): the rounded corner lies
// within 0.71 of the exact one, so every corner of a band lies strictly
// inside its disc and the boundary of the union runs from an offset curve
// into the disc and out again without a step.
//
// Where two pieces meet at a tangent, or nearly (as at the corners of an
// earlier offset, where an offset curve runs into a disc), a disc would stand
// out of both bands by up to a grid unit and add two vertices to the
// boundary, and offsetting that boundary again would double them every time.
// Such joints share one side line instead of a disc: the line through both
// centres (radial for both pieces), the perpendicular from the centre onto
// the segment, or the perpendicular of the later of two segments. That moves
// the boundary by at most kJointError grid units. Bands joined so are one
// contour, without the shared sides. Along a region's boundary the contour
// and its bands are one contour too: each run of joined bands takes the
// place of its stretch of the contour with a detour along their far curves
// (so that a contour joined all round becomes its far loop); the bands' near
// curves follow the contour but for the steps at shared sides, so this
// changes the result only in slivers.
//
// Edges with a short chord (the joins quantization adds, the steps such
// joints leave) get no band: the bands and discs around them cover it.
#include "geode/exact/offset_sweeps.h"

#include <cmath>

#include "geode/core/interrupts.h"
#include "geode/exact/offset_sweep_builder.h"

namespace geode {
namespace {

using offset_detail::approximate;
using offset_detail::rounded;

// Chord (grid units) below which an edge gets no band of its own.
constexpr double kShortChord = 8;
// The largest change (grid units) of the boundary a joint without a disc may make.
constexpr double kJointError = 4;
// Turns (radians) this close to half a circle are cusps, whose side is unsure.
constexpr double kCuspTurn = 0.01;
// Contours of the result narrower than this (grid units: twice the area
// over the perimeter) are slivers.
constexpr double kSliverWidth = kShortChord;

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
  e.is_short = !arc.is_full_circle() && e.chord() < kShortChord && (e.line() || e.angle <= pi);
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
    Array<Vec2> corners;
    for (const OffsetEdge& e : edges) corners.extend(Array<Vec2>{e.x0, e.x1});
    corner_discs(corners);
    return copy();
  }
  if (closed && m == 1 && edges[pieces[0]].arc.is_full_circle()) {
    if (!ring(edges[pieces[0]], boundary)) copy();
    return;
  }
  Array<OffsetSide> start(n), end(n);
  Array<char> shared(n, 0);
  joint_sides(edges, pieces, closed, start, end, shared);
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
  const bool closed_up = first == m;  // joined all round
  Nested<int> runs;  // the edges of each run
  for (int k = 0; k < m; k++) {
    const int i = pieces[(first + k) % m];
    if (!banded[i]) continue;
    if (k == 0 || (!closed_up && !linked((first + k - 1) % m))) runs.append_empty();
    runs.append_to_back(i);
  }
  if (boundary && sides_ != OffsetSides::Both) return detoured(arcs, runs, bands, closed_up);
  Array<OffsetBand> run_bands;
  for (const auto r : runs) {
    run_bands.clear();
    for (const int i : r) run_bands.append(bands[i]);
    run(run_bands, closed_up);
  }
  copy();
}

// The sides of the pieces at every joint: a shared side where the joint
// allows one, else their own sides with discs where the joint needs them; at
// the ends of a path, their own sides and discs at every vertex.
void OffsetSweepBuilder::joint_sides(RawArray<const OffsetEdge> edges, RawArray<const int> pieces, bool closed,
                                     RawArray<OffsetSide> start, RawArray<OffsetSide> end, RawArray<char> shared) {
  const int n = edges.size(), m = pieces.size();
  for (int k = 0; k < (closed ? m : m - 1); k++) {
    const int a = pieces[k], b = pieces[(k + 1) % m];
    if ((a + 1) % n != b || needs_disc(edges[a], edges[b])) {
      if (shared_sides(edges[a], edges[b], end[a], start[b])) {
        shared[a] = 1;
        continue;
      }
      Array<Vec2> corners{edges[a].x1};
      for (int i = (a + 1) % n; i != b; i = (i + 1) % n) corners.extend(Array<Vec2>{edges[i].x0, edges[i].x1});
      corners.append(edges[b].x0);
      corner_discs(corners);
    }
    end[a] = own_side(edges[a], edges[a].x1);
    start[b] = own_side(edges[b], edges[b].x0);
  }
  if (closed) return;
  const int first = pieces[0], last = pieces[m - 1];
  start[first] = own_side(edges[first], edges[first].x0);
  end[last] = own_side(edges[last], edges[last].x1);
  Array<Vec2> start_corners{edges[first].x0}, end_corners{edges[last].x1};  // outwards from the bands
  for (int i = first - 1; i >= 0; i--) start_corners.extend(Array<Vec2>{edges[i].x1, edges[i].x0});
  for (int i = last + 1; i < n; i++) end_corners.extend(Array<Vec2>{edges[i].x0, edges[i].x1});
  corner_discs(start_corners);
  corner_discs(end_corners);
}

// Whether the joint from a to b turns away from the swept side, or not
// clearly towards it: a disc is left out only where the two bands overlap
// by at least a grid unit at their far side, which no rounding of the turn
// can undo. Their sides cross at the rounded corner, which may leave a thin
// pinhole (as wide as the rounding) between them and the edges; it goes with
// the slivers. At a cusp (a turn of nearly half a circle either way) the
// sign of the turn is lost to rounding, and a spike needs the disc: it gets
// one either way, which costs a notch nothing but a few vertices.
bool OffsetSweepBuilder::needs_disc(const OffsetEdge& a, const OffsetEdge& b) const {
  const Vec2 ta = a.tangent(a.x1), tb = b.tangent(b.x0);
  const double turn = std::atan2(cross(ta, tb), dot(ta, tb)), clear = 1 / double(d_);
  if (sides_ == OffsetSides::Both || std::abs(turn) > pi - kCuspTurn) return true;
  return sides_ == OffsetSides::Right ? turn > -clear : turn < clear;
}

// Discs for the corners of a joint, given in order along the contour: one
// for each stretch of corners within kShortChord of its first, about that
// corner rounded and reaching the band corners at the others, which lie
// within d + 0.71 of each one rounded. Discs about nearby rounded corners
// would meet at a point that every later offset would turn into another disc.
void OffsetSweepBuilder::corner_discs(RawArray<const Vec2> corners) {
  for (int first = 0, next; first < corners.size(); first = next) {
    const Vec2i64 center = rounded(corners[first]);
    double reach = 0;
    for (next = first + 1; next < corners.size(); next++) {
      const double distance = magnitude(approximate(rounded(corners[next]) - center));
      if (distance > kShortChord) break;
      reach = std::max(reach, distance);
    }
    disc(center, d_ + 1 + (long long)std::ceil(reach));
  }
}

void OffsetSweepBuilder::disc(const Vec2i64& center) { disc(center, d_ + 1); }

void OffsetSweepBuilder::disc(const Vec2i64& center, long long radius) {
  const auto [it, added] = discs_.emplace(center, radius);
  if (!added && it->second >= radius) return;
  it->second = radius;
  emit({full_circle(center, radius, true)});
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
        area += (arc.positive ? 1 : -1) * pi * r * r;
        perimeter += 2 * pi * r;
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

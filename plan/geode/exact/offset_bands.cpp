// The pieces of an offset's sweep: the band of an edge between two side
// lines, the sectors of a band that reaches past its arc's centre, rings and
// discs (see offset_sweeps.cpp).
#include <algorithm>
#include <cmath>

#include "geode/exact/offset_sweep_builder.h"

namespace geode {
namespace {

using offset_detail::approximate;
using offset_detail::rounded;
ExactWide wide_cross(const Vec2i64& a, const Vec2i64& b) { return ExactWide(a.x) * b.y - ExactWide(a.y) * b.x; }
ExactWide wide_dot(const Vec2i64& a, const Vec2i64& b) { return ExactWide(a.x) * b.x + ExactWide(a.y) * b.y; }

// How the sides of an arc bound its angle.
enum class Sweep { Angle, Circle, Crossed };

// The rays from an arc's centre towards the corners of its start and end
// sides (each side's direction or the opposite), counter-clockwise, and how
// they bound the arc: rounding moves the sides by a fraction of a grid unit,
// so it decides, exactly, only between nearly nothing and nearly a full turn.
Sweep arc_rays(const VertexSet& vertices, const OffsetEdge& e, OffsetSide& start, OffsetSide& end, Vec2i64& from,
               Vec2i64& to) {
  if (!e.arc.positive) std::swap(start, end);
  const auto ray = [&](const OffsetSide& s) {
    const Vec2i64 u = vertices.circle(s.line).direction;
    return dot(s.near - e.center(), approximate(u)) < 0 ? -u : u;
  };
  from = ray(start);
  to = ray(end);
  const ExactWide turn = wide_cross(from, to);
  if (e.angle > 3 * pi / 2 && turn >= 0) return Sweep::Circle;
  if ((e.angle < pi / 2 && turn <= 0) || (turn == 0 && wide_dot(from, to) > 0)) return Sweep::Crossed;
  return Sweep::Angle;
}

}  // namespace

bool OffsetSweepBuilder::band(const OffsetEdge& e, const OffsetSide& start, const OffsetSide& end, OffsetBand& b) {
  b.start = start;
  b.end = end;
  b.forward = e.arc.positive;
  return e.line() ? segment_band(e, start, end, b) : arc_band(e, start, end, b);
}

// Right of travel is outward on a counter-clockwise arc: the band lies
// between radii r + near and r + far, or r - far and r - near. False when it
// reaches past the centre, or the sides do not bound the arc.
bool OffsetSweepBuilder::arc_band(const OffsetEdge& e, const OffsetSide& start, const OffsetSide& end,
                                  OffsetBand& b) {
  const long long sense = e.arc.positive ? 1 : -1, r = e.curve.radius;
  const long long right = r + sense * far_, left = r + sense * near_;
  OffsetSide s = start, t = end;
  Vec2i64 from, to;
  if (right <= 0 || left <= 0 || arc_rays(vertices_, e, s, t, from, to) != Sweep::Angle) return false;
  b.right = vertices_.add_circle(ExactCircle::circle(e.curve.center, right));
  b.left = vertices_.add_circle(ExactCircle::circle(e.curve.center, left));
  // The rays were taken counter-clockwise; the corners are in travel order.
  const Vec2i64 start_ray = e.arc.positive ? from : to, end_ray = e.arc.positive ? to : from;
  const auto corner = [&](int circle, const OffsetSide& side, const Vec2i64& ray) {
    return vertices_.add_crossing(circle, side.line, ray == vertices_.circle(side.line).direction ? 1 : -1);
  };
  b.right_start = corner(b.right, start, start_ray);
  b.right_end = corner(b.right, end, end_ray);
  b.left_start = corner(b.left, start, start_ray);
  b.left_end = corner(b.left, end, end_ray);
  return true;
}

// The band lines lie floor(d |u|) / |u| to the side, within a grid unit of
// d, for a line of direction u. False when the sides do not both cross them
// in the segment's order.
bool OffsetSweepBuilder::segment_band(const OffsetEdge& e, const OffsetSide& start, const OffsetSide& end,
                                      OffsetBand& b) {
  const ExactCircle line = e.curve;
  const Vec2i64 u = line.direction;
  if (!wide_cross(u, vertices_.circle(start.line).direction) || !wide_cross(u, vertices_.circle(end.line).direction))
    return false;
  const long double length = std::sqrt((long double)u.x * u.x + (long double)u.y * u.y);
  const auto parallel = [&](long long x) {  // the line x to the right of travel
    ExactCircle l = line;
    const ExactWide shift = ExactWide(std::floor(std::abs(x) * length));
    l.offset += (x < 0) == e.arc.positive ? shift : -shift;
    return vertices_.add_circle(l);
  };
  b.right = parallel(far_);
  b.left = parallel(near_);
  b.right_start = vertices_.add_crossing(b.right, start.line, 0);
  b.right_end = vertices_.add_crossing(b.right, end.line, 0);
  b.left_start = vertices_.add_crossing(b.left, start.line, 0);
  b.left_end = vertices_.add_crossing(b.left, end.line, 0);
  const int order = e.arc.positive ? -1 : 1;
  return compare_along(vertices_.circle(b.right), vertices_.point(b.right_start), vertices_.point(b.right_end)) ==
             order &&
         compare_along(vertices_.circle(b.left), vertices_.point(b.left_start), vertices_.point(b.left_end)) == order;
}

// An edge whose sweep is not one band: a whole circle, an arc whose band
// reaches past its centre, or an edge whose shared sides cross within it,
// which gets its own sides and corner discs instead.
void OffsetSweepBuilder::piece(const OffsetEdge& e, const OffsetSide& start, const OffsetSide& end) {
  if (e.arc.is_full_circle()) {
    ring(e, false);
    return;
  }
  OffsetBand b;
  if (e.line() ? band(e, start, end, b) : sectors(e, start, end)) {
    if (e.line()) run(RawArray<const OffsetBand>(&b, 1), false);
    return;
  }
  disc(rounded(e.x0));
  disc(rounded(e.x1));
  const OffsetSide s = own_side(e, e.x0), t = own_side(e, e.x1);
  const bool made = e.line() ? band(e, s, t, b) : sectors(e, s, t);
  GEODE_ASSERT(made, "the sides of an edge cross");
  if (e.line()) run(RawArray<const OffsetBand>(&b, 1), false);
}

// The band of an arc as counter-clockwise sectors: out from the centre, and
// the opposite sector beyond it, when the band reaches past the centre.
bool OffsetSweepBuilder::sectors(const OffsetEdge& e, OffsetSide start, OffsetSide end) {
  Vec2i64 from, to;
  const Sweep sweep = arc_rays(vertices_, e, start, end, from, to);
  if (sweep == Sweep::Crossed) return false;
  if (sweep == Sweep::Circle) {
    ring(e, false);
    return true;
  }
  const long long sense = e.arc.positive ? 1 : -1, r = e.curve.radius;
  const long long right = r + sense * far_, left = r + sense * near_;
  const long long inner = std::min(right, left), outer = std::max(right, left);
  sector(e.curve.center, std::max(inner, 0ll), outer, start, end, from, to);
  if (inner < 0) sector(e.curve.center, 0, -inner, start, end, -from, -to);
  return true;
}

// The counter-clockwise sector between radii inner (0: from the centre) and
// outer, from the ray `from` on the start side to the ray `to` on the end side.
void OffsetSweepBuilder::sector(const Vec2i64& center, long long inner, long long outer, const OffsetSide& start,
                                const OffsetSide& end, const Vec2i64& from, const Vec2i64& to) {
  const auto with_line = [&](const OffsetSide& s, const Vec2i64& r) {
    return r == vertices_.circle(s.line).direction;
  };
  const auto corner = [&](int curve, const OffsetSide& s, const Vec2i64& r) {
    return vertices_.add_crossing(curve, s.line, with_line(s, r) ? 1 : -1);
  };
  const int far = vertices_.add_circle(ExactCircle::circle(center, outer));
  const int xs = corner(far, start, from), xe = corner(far, end, to);
  // Inwards along a side runs against its ray.
  if (inner > 0) {
    const int near = vertices_.add_circle(ExactCircle::circle(center, inner));
    const int ys = corner(near, start, from), ye = corner(near, end, to);
    emit({{far, xs, xe, true}, {end.line, xe, ye, !with_line(end, to)}, {near, ye, ys, false},
          {start.line, ys, xs, with_line(start, from)}});
  } else {
    const int apex = vertices_.add_grid_vertex(center);
    emit({{far, xs, xe, true},
          {end.line, xe, apex, !with_line(end, to)},
          {start.line, apex, xs, with_line(start, from)}});
  }
}

// The sweep of a whole circle: a ring, or a disc when it reaches the centre.
// A ring of a region's boundary circle is replaced by its far circle, which
// stands for the circle with its ring added or taken away.
bool OffsetSweepBuilder::ring(const OffsetEdge& e, bool replaces_contour) {
  const long long sense = e.arc.positive ? 1 : -1, r = e.curve.radius;
  const long long right = r + sense * far_, left = r + sense * near_;
  if (replaces_contour && right > 0 && left > 0) {
    emit({full_circle(e.curve.center, sides_ == OffsetSides::Right ? right : left, e.arc.positive)}, 1);
    return true;
  }
  emit({full_circle(e.curve.center, std::max(right, left), true)});
  if (std::min(right, left) > 0) emit({full_circle(e.curve.center, std::min(right, left), false)});
  return false;
}

ExactArc OffsetSweepBuilder::full_circle(const Vec2i64& center, long long radius, bool positive) {
  const int circle = vertices_.add_circle(ExactCircle::circle(center, radius));
  const int vertex = vertices_.add_grid_vertex(center + Vec2i64(radius, 0));
  return ExactArc{circle, vertex, vertex, positive, false};
}

// The right (or left) curves of bands joined at shared sides, in the
// direction of travel, with the steps between them along the shared sides;
// round to the first band again when cyclic.
void OffsetSweepBuilder::chain(RawArray<const OffsetBand> bands, bool right, bool cyclic,
                               Array<ExactArc>& arcs) const {
  const int k = bands.size();
  for (int i = 0; i < k; i++) {
    const OffsetBand& b = bands[i];
    const int end = right ? b.right_end : b.left_end;
    arcs.append(ExactArc{right ? b.right : b.left, right ? b.right_start : b.left_start, end, b.forward, false});
    if (i + 1 < k || cyclic) {
      const OffsetBand& next = bands[(i + 1) % k];
      along(b.end.line, end, right ? next.right_start : next.left_start, arcs);
    }
  }
}

// The contour around bands joined at shared sides: the right curves with
// travel, the left ones back; two loops when the bands close up.
void OffsetSweepBuilder::run(RawArray<const OffsetBand> bands, bool cyclic) {
  Array<ExactArc> right, left, back;
  chain(bands, true, cyclic, right);
  chain(bands, false, cyclic, left);
  for (int i = left.size() - 1; i >= 0; i--) back.append(left[i].reversed());
  if (cyclic) {
    emit(right, weight_);
    return emit(back, weight_);
  }
  along(bands.back().end.line, bands.back().right_end, bands.back().left_end, right);
  right.extend(back);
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

// A region's boundary contour with its bands added (or taken away): the far
// loop alone when the bands close up; otherwise the contour, where each run
// of bands makes way for a detour from its first edge out along its start
// side, along the far curves and back along its end side to its last edge.
// The bands follow the edges' curves but for steps of a few grid units at
// shared sides, so this differs from the contour and its bands only in
// slivers.
void OffsetSweepBuilder::detoured(RawArray<const ExactArc> arcs, const Nested<int>& runs,
                                  RawArray<const OffsetBand> bands, bool closed_up) {
  const bool right = sides_ == OffsetSides::Right;
  Array<ExactArc> out;
  Array<OffsetBand> run_bands;
  const auto gather = [&](RawArray<const int> edges) {
    run_bands.clear();
    for (const int i : edges) run_bands.append(bands[i]);
  };
  if (closed_up) {
    gather(runs[0]);
    chain(run_bands, right, true, out);
    return emit(out, 1);
  }
  const int n = arcs.size();
  Array<int> run_at(n, -1);
  for (int r = 0; r < runs.size(); r++) run_at[runs(r, 0)] = r;
  const int begin = runs.size() ? runs(0, 0) : 0;
  for (int step = 0; step < n;) {
    const int i = (begin + step) % n, r = run_at[i];
    if (r < 0) {
      out.append(arcs[i]);
      step++;
      continue;
    }
    gather(runs[r]);
    const OffsetBand &first = run_bands[0], &last = run_bands.back();
    const int near_start = right ? first.left_start : first.right_start;
    const int near_end = right ? last.left_end : last.right_end;
    on_curve(arcs[i].circle, arcs[i].src, near_start, out);
    along(first.start.line, near_start, right ? first.right_start : first.left_start, out);
    chain(run_bands, right, false, out);
    along(last.end.line, right ? last.right_end : last.left_end, near_end, out);
    const int j = runs[r].back();
    on_curve(arcs[j].circle, near_end, arcs[j].dst, out);
    step += (j - i + n) % n + 1;
  }
  emit(out, 1);
}

}  // namespace geode

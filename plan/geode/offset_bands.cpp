// The pieces of an offset's sweep: the band of an edge between two side
// lines, the sectors of a band that reaches past its arc's centre, rings and
// discs (see offset_sweeps.cpp).
#include <algorithm>
#include <cmath>

#include "geode/offset_sweep_builder.h"

namespace geode {
namespace {

constexpr double kPi = 3.14159265358979323846;

Vec2 approximate(const Vec2i64& p) { return Vec2(double(p.x), double(p.y)); }
Vec2i64 rounded(const Vec2& p) { return Vec2i64(std::llround(p.x), std::llround(p.y)); }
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
  if (e.angle > 3 * kPi / 2 && turn >= 0) return Sweep::Circle;
  if ((e.angle < kPi / 2 && turn <= 0) || (turn == 0 && wide_dot(from, to) > 0)) return Sweep::Crossed;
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
    if (e.line()) run(RawArray<const OffsetBand>(&b, 1), false, false);
    return;
  }
  disc(rounded(e.x0));
  disc(rounded(e.x1));
  const OffsetSide s = own_side(e, e.x0), t = own_side(e, e.x1);
  const bool made = e.line() ? band(e, s, t, b) : sectors(e, s, t);
  GEODE_ASSERT(made, "the sides of an edge cross");
  if (e.line()) run(RawArray<const OffsetBand>(&b, 1), false, false);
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

}  // namespace geode

#include "geode/exact/vertex_set.h"

#include <cmath>
#include <unordered_map>

#include "geode/core/constants.h"
#include "geode/exact/exact_circle_helpers.h"

namespace geode {
namespace {

// Output arcs sweeping more than this (q above 16) are halved.
constexpr double kNearlyFull = 2 * pi - 0.25;
// Arcs of one circle merge only while they sweep this much less than a
// whole turn, or close on their start exactly: near a whole turn the sum of
// approximate angles cannot tell a nearly whole arc from one that wraps.
constexpr double kMinMergedGap = 1e-6;

// The angle an arc sweeps, in [0, 2 pi].
double swept_angle(const VertexSet& vertices, const ExactArc& arc) {
  if (arc.is_full_circle()) return 2 * pi;
  const int from = arc.positive ? arc.src : arc.dst, to = arc.positive ? arc.dst : arc.src;
  return swept_angle(vertices.circle(arc.circle), vertices.point(from), vertices.point(to));
}

// Appends a closed contour, cut into loops where distinct exact points round
// to the same double (so no contour repeats a point), leaving out loops
// without area: fewer than two points, or two joined by straight segments.
void append_loops(const Array<CircleArc>& points, Nested<CircleArc>& result) {
  const auto append = [&](RawArray<const CircleArc> loop) {
    if (loop.size() < 2 || (loop.size() == 2 && loop[0].q == 0 && loop[1].q == 0)) return;
    result.append(loop);
  };
  std::unordered_map<Vec2, int, Hasher> place;
  Array<CircleArc> path;
  for (const CircleArc& p : points) {
    const auto found = place.find(p.x);
    if (found != place.end()) {
      const int start = found->second;
      append(path.slice(start, path.size()));
      for (int i = start; i < path.size(); i++) place.erase(path[i].x);
      path.resize(start);
    }
    place[p.x] = path.size();
    path.append(p);
  }
  append(path.raw());
}

bool mergeable(const ExactArc& a, const ExactArc& b) {
  return a.circle == b.circle && a.positive == b.positive && !a.constructed && !b.constructed &&
         a.dst == b.src;
}

}  // namespace

Vector<double, 2> ExactArc::q_and_opp_q(const VertexSet& vertices) const {
  if (vertices.circle(circle).is_line()) return Vector<double, 2>(0, INFINITY);
  UpwardRounding rounding;
  const double angle = swept_angle(vertices, *this);
  return Vector<double, 2>(std::tan(angle / 4), std::tan((2 * pi - angle) / 4));
}

ArcContours reversed_contours(const ArcContours& contours) {
  ArcContours r;
  for (int i = 0; i < contours.size(); i++) {
    r.start_contour();
    const auto arcs = contours[i];
    for (int j = arcs.size() - 1; j >= 0; j--) r.append_arc(arcs[j].reversed());
    if (contours.is_closed(i)) r.end_closed_contour();
  }
  return r;
}

int VertexSet::add_circle(const ExactCircle& circle) {
  const int found = circle_ids_.find_or_insert(
      ExactCircleHash()(circle), [&](int i) { return circles_[i] == circle; }, circles_.size());
  if (found >= 0) return found;
  circles_.append(circle);
  return circles_.size() - 1;
}

int VertexSet::add_grid_vertex(const Vec2i64& p) {
  const int found = grid_ids_.find_or_insert(
      Hasher()(p), [&](int i) { return vertices_[i].grid == p; }, vertices_.size());
  if (found >= 0) return found;
  const ExactPoint point = ExactPoint::grid(p);
  ExactVertex v;
  v.grid = p;
  v.x = point.x;
  v.y = point.y;
  vertices_.append(v);
  return vertices_.size() - 1;
}

namespace {

uint64_t crossing_key(const ExactVertex& v) {
  return (uint64_t(unsigned(v.circle0)) << 34) ^ (uint64_t(unsigned(v.circle1)) << 2) ^ uint64_t(v.root + 1);
}

bool same_crossing(const ExactVertex& a, const ExactVertex& b) {
  return a.circle0 == b.circle0 && a.circle1 == b.circle1 && a.root == b.root;
}

}  // namespace

bool VertexSet::canonical_crossing(int circle0, int circle1, int root, ExactVertex& v) const {
  GEODE_ASSERT(circle0 != circle1);
  const ExactCircle *a = &circles_[circle0], *b = &circles_[circle1];
  // Canonical order: a circle before a line, otherwise by index; swapping two
  // circles turns the roots around.
  const bool swap = a->is_line() != b->is_line() ? a->is_line() : circle0 > circle1;
  if (swap) {
    std::swap(circle0, circle1);
    std::swap(a, b);
    if (!a->is_line() && !b->is_line()) root = -root;
  }
  if (a->is_line()) {
    if (grid_crossing_of_lines(*a, *b, v.grid)) return true;
    root = 0;
  }
  v.circle0 = circle0;
  v.circle1 = circle1;
  v.root = static_cast<signed char>(root);
  return false;
}

void VertexSet::enclose(ExactVertex& v) const {
  const ExactPoint point =
      v.is_grid() ? ExactPoint::grid(v.grid) : ExactPoint::crossing(circles_[v.circle0], circles_[v.circle1], v.root);
  v.x = point.x;
  v.y = point.y;
}

int VertexSet::find_or_number_crossing(const ExactVertex& v) {
  return crossing_ids_.find_or_insert(
      crossing_key(v), [&](int i) { return same_crossing(vertices_[i], v); }, vertices_.size());
}

int VertexSet::add_crossing(int circle0, int circle1, int root) {
  ExactVertex v;
  if (canonical_crossing(circle0, circle1, root, v)) return add_grid_vertex(v.grid);
  const int found = find_or_number_crossing(v);
  if (found >= 0) return found;
  enclose(v);
  vertices_.append(v);
  return vertices_.size() - 1;
}

VertexSet::Crossing VertexSet::find_crossing(int circle0, int circle1, int root) const {
  Crossing found;
  ExactVertex& v = found.vertex;
  if (canonical_crossing(circle0, circle1, root, v)) {
    found.index = grid_ids_.find(Hasher()(v.grid), [&](int i) { return vertices_[i].grid == v.grid; });
  } else {
    found.index = crossing_ids_.find(crossing_key(v), [&](int i) { return same_crossing(vertices_[i], v); });
  }
  if (found.index < 0) enclose(v);
  return found;
}

int VertexSet::add_vertex(const ExactVertex& v) {
  if (v.is_grid()) return add_grid_vertex(v.grid);
  const int found = find_or_number_crossing(v);
  if (found >= 0) return found;
  vertices_.append(v);
  return vertices_.size() - 1;
}

void VertexSet::combine_concentric_arcs(ArcContours& contours) const {
  UpwardRounding rounding;
  // One location can carry two vertices (a grid point that is also a
  // crossing); arcs merged round to it form a whole circle.
  const auto same_point = [this](int a, int b) {
    const ExactVertex &p = vertex(a), &q = vertex(b);
    // Enclosures that lie apart decide without the exact comparison.
    if (p.x.lo() > q.x.hi || q.x.lo() > p.x.hi || p.y.lo() > q.y.hi || q.y.lo() > p.y.hi) return false;
    return compare_xy(point(a), point(b)) == 0;
  };
  const auto close_full_circle = [&](ExactArc& arc) {
    if (arc.dst != arc.src && same_point(arc.src, arc.dst)) arc.dst = arc.src;
  };
  ArcContours combined;
  for (int i = 0; i < contours.size(); i++) {
    const auto arcs = contours[i];
    const int n = arcs.size();
    const bool closed = contours.is_closed(i);
    // A closed contour starts at an arc that does not continue its predecessor.
    int start = 0;
    if (closed)
      while (start < n && mergeable(arcs[(start + n - 1) % n], arcs[start])) start++;
    combined.start_contour();
    if (n == 0) {
      // an empty contour stays empty
    } else if (start == n) {  // one circle all round
      ExactArc full = arcs[0];
      full.dst = full.src;
      combined.append_arc(full);
    } else {
      ExactArc current = arcs[start];
      const auto sweep_of = [this](const ExactArc& arc) {
        return circle(arc.circle).is_line() ? 0. : swept_angle(*this, arc);
      };
      double sweep = sweep_of(current);
      for (int k = 1; k < n; k++) {
        const ExactArc& next = arcs[(start + k) % n];
        // Arcs that go round once or more (a path round a whole circle and
        // on) stay apart: one arc would lose the turn. Closing exactly on
        // the start makes a whole circle.
        const double merged = sweep + sweep_of(next);
        if (mergeable(current, next) &&
            (merged < 2 * pi - kMinMergedGap || same_point(current.src, next.dst))) {
          current.dst = next.dst;
          close_full_circle(current);
          sweep = merged;
        } else {
          combined.append_arc(current);
          current = next;
          sweep = sweep_of(current);
        }
      }
      if (n) combined.append_arc(current);
    }
    if (closed) combined.end_closed_contour();
  }
  contours = std::move(combined);
}

Nested<CircleArc> VertexSet::unquantize_circle_arcs(const Quantizer<real, 2>& quantizer,
                                                    const ArcContours& contours) const {
  UpwardRounding rounding;
  Nested<CircleArc> result;
  Array<CircleArc> points;
  for (int i = 0; i < contours.size(); i++) {
    const auto arcs = contours[i];
    const bool closed = contours.is_closed(i);
    points.clear();
    const auto add = [&](int vertex, real q) {
      const Vec2 x = unquantized(quantizer, vertex);
      if (!points.empty() && points.back().x == x) points.back().q = q;  // a zero-length arc
      else points.append(CircleArc(x, q));
    };
    for (const ExactArc& arc : arcs) {
      if (arc.constructed) continue;
      if (circle(arc.circle).is_line()) {
        add(arc.src, 0);
        continue;
      }
      const real angle = swept_angle(*this, arc), sense = arc.positive ? 1 : -1;
      if (angle < kNearlyFull) {
        add(arc.src, sense * std::tan(angle / 4));
        continue;
      }
      // A full or nearly full circle is halved at its middle: a short chord
      // and a bulge over 16 would carry its circle poorly.
      const ExactCircle& c = circle(arc.circle);
      const Vec2 center(double(c.center.x), double(c.center.y));
      const Vec2 start = vertex(arc.src).approximate() - center;
      const Vec2 middle = center + double(c.radius) * polar(std::atan2(start.y, start.x) + sense * angle / 2);
      add(arc.src, sense * std::tan(angle / 8));
      points.append(CircleArc(quantizer.inverse(middle), sense * std::tan(angle / 8)));
    }
    if (!closed && !arcs.empty()) {
      // The end of an open contour: the last arc's end, or the end of a
      // trailing constructed join.
      add(arcs.back().dst, 0);
    }
    if (closed) {
      while (points.size() > 1 && points.back().x == points.front().x) points.pop();
      append_loops(points, result);
    } else if (!points.empty()) {
      result.append(points);
    }
  }
  return result;
}

}  // namespace geode

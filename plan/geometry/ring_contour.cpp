#include "geometry/ring_contour.h"

#include <cmath>
#include <optional>

namespace qvd {

using geode::Array;
using geode::ExactArc;
using geode::ExactArcView;
using geode::ExactCircle;
using geode::ExactPoint;
using geode::RawArray;
using geode::real;
using geode::Vec2;
using geode::Vec2i64;

namespace {

// The nearest grid point (halves away from zero).
Vec2i64 round_to_grid(const Vec2& p) { return Vec2i64(std::llround(p.x), std::llround(p.y)); }

Vec2 approximate(const ExactPoint& p) { return Vec2(p.x.mid(), p.y.mid()); }

// Squared distance from p to the whole curve: no point of an arc is nearer.
real sqr_distance_to_curve(const ExactCircle& curve, const Vec2& p) {
  if (curve.is_line()) {
    const Vec2 u(curve.direction);
    const real d = cross(u, p) - real(curve.offset);
    return d * d / sqr_magnitude(u);
  }
  const real d = magnitude(p - Vec2(curve.center)) - real(curve.radius);
  return d * d;
}

// The grid line through p's projection onto the curve that meets the curve
// at right angles there: through the circle's centre, or perpendicular to a
// line. None when the projection is undefined (p at the centre) or the
// circle is one of the tiny circles of constructed points.
std::optional<ExactCircle> normal_line(const ExactCircle& curve, const Vec2& p) {
  if (curve.is_line()) {
    const Vec2i64 u = curve.direction;
    return ExactCircle::line_through(round_to_grid(p), Vec2i64(-u.y, u.x));
  }
  const real r = real(curve.radius);
  if (r < real(geode::constructed_arc_endpoint_error_bound())) return std::nullopt;
  const Vec2 c(curve.center);
  Vec2 u = p - c;
  const real largest = std::max(std::abs(u.x), std::abs(u.y));
  if (largest == 0) return std::nullopt;
  u = u / largest;
  const Vec2 foot = c + r * u / std::hypot(u.x, u.y);
  return geode::construct_circle_center_and_radius(round_to_grid(foot), curve.center, 0);
}

// Depth-first descent with an explicit stack into the nodes that enter(box)
// accepts; visit(prim) returns true to end the search.
template<class Enter, class Visit>
void descend(const geode::BoxTree<Vec2>& tree, Enter&& enter, Visit&& visit) {
  if (tree.size() == 0) return;
  Array<int> stack{tree.root()};
  while (!stack.empty()) {
    const int node = stack.pop();
    if (!enter(tree.box(node))) continue;
    if (!tree.is_leaf(node)) {
      stack.append(tree.children(node).y);
      stack.append(tree.children(node).x);
      continue;
    }
    for (const int prim : tree.prims(node))
      if (visit(prim)) return;
  }
}

}  // namespace

geode::Ref<geode::BoxTree<Vec2>> contour_box_tree(const geode::PlanarArcGraph& graph,
                                                  RawArray<const ExactArc> arcs) {
  Array<geode::Box2> boxes(arcs.size());
  for (int i = 0; i < arcs.size(); i++) boxes[i] = geode::bounding_box(geode::arc_view(graph.vertices(), arcs[i]));
  return geode::new_<geode::BoxTree<Vec2>>(boxes.raw(), 1);
}

bool nearest_point_on_contour(const RingContour& contour, const Vec2& point, real& best_sqr_distance,
                              RingEntry& best) {
  const geode::VertexSet& vertices = contour.graph->vertices();
  bool found = false;
  const auto offer = [&](int arc, int vertex, const ExactPoint& candidate) {
    const real d = sqr_magnitude(approximate(candidate) - point);
    if (!(d < best_sqr_distance)) return;
    best_sqr_distance = d;
    best = RingEntry{arc, vertex, geode::ExactIntersection(candidate)};
    found = true;
  };
  descend(
      *contour.tree, [&](const geode::Box2& box) { return box.sqr_distance(point) <= best_sqr_distance; },
      [&](int i) {
        const ExactArc& arc = contour.arcs[i];
        const ExactCircle& curve = vertices.circle(arc.circle);
        if (best_sqr_distance <= sqr_distance_to_curve(curve, point)) return false;
        offer(i, arc.src, vertices.point(arc.src));
        offer(i, arc.dst, vertices.point(arc.dst));
        const std::optional<ExactCircle> normal = normal_line(curve, point);
        if (!normal) return false;
        const ExactArcView view = geode::arc_view(vertices, arc);
        for (const ExactPoint& x : geode::intersections_if_any(curve, *normal))
          if (geode::interior_contains(view, x)) offer(i, -1, x);
        return false;
      });
  return found;
}

LinkArc::LinkArc(const Vec2& from, const Vec2& to) {
  const Vec2i64 a = round_to_grid(from), b = round_to_grid(to);
  if (a == b) return;
  const long long e = geode::constructed_arc_endpoint_error_bound();
  line_ = *geode::construct_circle_center_and_radius(a, b, 0);
  const ExactPoint a_point = ExactPoint::grid(a), b_point = ExactPoint::grid(b);
  positive_ = compare_along(line_, a_point, b_point) < 0;
  // Each small circle meets the line through its centre twice; the
  // connection runs between the crossings that face each other.
  const auto crossing_towards = [&](const ExactCircle& around, const ExactPoint& center, bool forward) {
    const geode::ExactCrossings crossings = geode::intersections_if_any(around, line_);
    GEODE_ASSERT(crossings.count == 2, "a line through a circle's centre crosses it twice");
    const bool first_forward = compare_along(line_, center, crossings.points[0]) < 0;
    return geode::ExactIntersection(crossings.points[first_forward == forward ? 0 : 1]);
  };
  start_ = crossing_towards(ExactCircle::circle(a, 4 + e), a_point, positive_);
  end_ = crossing_towards(ExactCircle::circle(b, e), b_point, !positive_);
  const int order = compare_along(line_, start_.point(), end_.point());
  empty_ = positive_ ? order >= 0 : order <= 0;
  if (!empty_) box_ = geode::bounding_box(view());
}

ExactArcView LinkArc::view() const {
  ExactArcView v;
  v.circle = &line_;
  v.src = start_.point();
  v.dst = end_.point();
  v.positive = positive_;
  return v;
}

bool link_crosses_contour(const RingContour& contour, const LinkArc& link) {
  if (link.empty()) return false;
  const geode::VertexSet& vertices = contour.graph->vertices();
  const ExactArcView connection = link.view();
  bool hit = false;
  descend(
      *contour.tree, [&](const geode::Box2& box) { return box.intersects(link.box()); },
      [&](int i) {
        hit = geode::intersections_if_any(connection, geode::arc_view(vertices, contour.arcs[i])).count > 0;
        return hit;
      });
  return hit;
}

}  // namespace qvd

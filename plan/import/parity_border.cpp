#include "import/parity_border.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geode/core/constants.h"
#include "geode/exact/offset.h"
#include "geometry/arc_transforms.h"

namespace qvd {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;

namespace {

// Beyond this many edges the pairwise test of the edges costs more than it saves.
constexpr int kMaxEdges = 1024;

// One edge of the contour.
struct Edge {
  Vec2 a, b;
  double q = 0;
  bool straight = true;  // within the tolerance of its chord
  Vec2 centre;
  double radius = 0, start = 0, sweep = 0;  // of the arc's circle

  // Whether the point lies within the arc's angles, further than `margin`
  // (along the circle) from its ends.
  bool spans(const Vec2& p, double margin) const {
    const Vec2 r = p - centre;
    double t = std::atan2(r.y, r.x) - start;
    if (sweep < 0) t = -t;
    t = std::fmod(t, 2 * geode::pi);
    if (t < 0) t += 2 * geode::pi;
    const double m = margin / radius;
    return t > m && t < std::abs(sweep) - m;
  }
};

// Whether two edges share a piece longer than the tolerance, within it.
bool run_along(const Edge& e, const Edge& f, double tolerance) {
  if (e.straight != f.straight) return false;
  if (e.straight) {
    const Vec2 d = e.b - e.a;
    const double length = d.magnitude();
    const Vec2 u = d / length;
    if (std::abs(cross(u, f.a - e.a)) > tolerance || std::abs(cross(u, f.b - e.a)) > tolerance) return false;
    const double s = dot(u, f.a - e.a), t = dot(u, f.b - e.a);
    return std::min(length, std::max(s, t)) - std::max(0.0, std::min(s, t)) > tolerance;
  }
  if ((e.centre - f.centre).magnitude() > tolerance || std::abs(e.radius - f.radius) > tolerance) return false;
  const Vec2 e_mid = geode::ArcSegment(e.a, e.b, e.q).midpoint();
  const Vec2 f_mid = geode::ArcSegment(f.a, f.b, f.q).midpoint();
  return e.spans(f.a, tolerance) || e.spans(f.b, tolerance) || e.spans(f_mid, tolerance) ||
         f.spans(e.a, tolerance) || f.spans(e.b, tolerance) || f.spans(e_mid, tolerance);
}

// Whether the point, off the contour and off the line of every chord, lies
// inside by parity. The contour is its polygon of chords plus, for each arc,
// the circular segment between chord and arc (the part of the disc on the
// arc's side of the chord; none for an arc within the tolerance of its
// chord, which lies further than that from the point).
bool inside_by_parity(const std::vector<Edge>& edges, const Vec2& p) {
  bool inside = false;
  for (const Edge& e : edges) {
    const bool left = cross(e.b - e.a, p - e.a) > 0;
    if ((e.a.y <= p.y) != (e.b.y <= p.y) && left == (e.b.y > e.a.y)) inside = !inside;
    if (!e.straight && left == (e.q < 0) && (p - e.centre).sqr_magnitude() < e.radius * e.radius) inside = !inside;
  }
  return inside;
}

// A vertex or arc middle of the piece that lies further than the tolerance
// from the line of every chord, where the side tests cannot fail.
std::optional<Vec2> clear_point(geode::RawArray<const CircleArc> piece, const std::vector<Edge>& edges,
                                double tolerance) {
  for (int k = 0; k < 2 * piece.size(); k++) {
    const CircleArc& v = piece[k / 2];
    const Vec2 p = k % 2 ? geode::ArcSegment(v.x, piece[(k / 2 + 1) % piece.size()].x, v.q).midpoint() : v.x;
    bool clear = true;
    for (const Edge& e : edges)
      if (std::abs(cross(e.b - e.a, p - e.a)) <= tolerance * (e.b - e.a).magnitude()) clear = false;
    if (clear) return p;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Nested<CircleArc>> grown_parity_region(geode::RawArray<const CircleArc> contour, double d) {
  const int n = contour.size();
  if (n < 2 || n > kMaxEdges || !(d > 0)) return std::nullopt;
  const geode::Box2 box = arcs_bounding_box(contour);
  const double extent = std::max(box.sizes().x, box.sizes().y);
  const double tolerance = 1e-8 * extent + 1e-12;
  // The disc tests of the parity lose about 1e-9 of the extent.
  if (d < 1e-7 * extent) return std::nullopt;
  std::vector<Edge> edges;
  for (int k = 0; k < n; k++) {
    Edge e;
    e.a = contour[k].x;
    e.b = contour[(k + 1) % n].x;
    e.q = contour[k].q;
    if (e.a == e.b) {
      if (e.q != 0) return std::nullopt;
      continue;
    }
    if (e.q != 0) {
      const geode::ArcSegment arc(e.a, e.b, e.q);
      e.centre = arc.center();
      e.radius = arc.radius();
      e.sweep = arc.angle();
      const Vec2 r = e.a - e.centre;
      e.start = std::atan2(r.y, r.x);
      e.straight = std::abs(e.q) * (e.b - e.a).magnitude() / 2 <= tolerance;
    }
    edges.push_back(e);
  }
  if (edges.empty()) return std::nullopt;
  for (size_t i = 0; i < edges.size(); i++)
    for (size_t j = i + 1; j < edges.size(); j++)
      if (run_along(edges[i], edges[j], tolerance)) return std::nullopt;
  // The band along the contour, closed at its first vertex. Its holes lie
  // at least d from the contour: each is wholly inside the area or outside.
  Nested<CircleArc> path;
  path.append(contour);
  path.append_to_back(CircleArc(contour[0].x, 0));
  const Nested<CircleArc> band = geode::offset_open_arcs(path, d);
  Nested<CircleArc> grown;
  for (const auto piece : band) {
    if (geode::circle_arc_area(piece) > 0) {
      grown.append(piece);
      continue;
    }
    const std::optional<Vec2> p = clear_point(piece, edges, tolerance);
    if (!p) return std::nullopt;
    if (!inside_by_parity(edges, *p)) grown.append(piece);
  }
  return grown;
}

}  // namespace qvd

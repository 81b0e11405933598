#include "import/eagle_element_geometry.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "geode/exact/offset.h"
#include "geode/exact/split.h"
#include "geometry/arc_simplification.h"
#include "import/parity_border.h"

namespace qvd {
namespace eagle {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;

namespace {

// max(diameter, drill + 2 restring), the restring being the drill ratio
// limited to [minimum, maximum] (the minimum wins when they cross).
double copper_diameter(double drill, double diameter, double minimum, double maximum, double ratio) {
  const double restring = std::max(minimum, std::min(maximum, ratio * drill));
  return std::max(diameter, drill + 2 * restring);
}

Vec2 right_normal(const Vec2& direction) { return Vec2(direction.y, -direction.x); }

bool region_is_finite(const Nested<CircleArc>& region) { return contour_is_finite(region.flat.raw()); }

}  // namespace

bool contour_is_finite(geode::RawArray<const CircleArc> contour) {
  for (const CircleArc& arc : contour)
    if (!std::isfinite(arc.x.x) || !std::isfinite(arc.x.y) || !std::isfinite(arc.q)) return false;
  return true;
}

double bulge_of_degrees(double degrees) {
  return std::isnan(degrees) ? 0 : std::tan(radians(degrees) / 4);
}

FixedContour<2> wire_centerline(const Wire& wire) {
  const double q = bulge_of_degrees(wire.curve);
  FixedContour<2> contour;
  contour.add(wire.x1, wire.y1, q);
  contour.add(wire.x2, wire.y2, -q);
  return contour;
}

FixedContour<4> wire_outline(const Wire& wire, double extra) {
  FixedContour<4> contour;
  const bool has_extra = !std::isnan(extra);
  const double total = has_extra ? wire.width + 2 * extra : wire.width;
  if (!(total > 0)) return contour;
  const double h = total / 2;
  const Vec2 start(wire.x1, wire.y1), end(wire.x2, wire.y2);
  const double length = magnitude(end - start);
  const Vec2 u = length > 0 ? (end - start) / length : Vec2(1, 0);
  const double q = bulge_of_degrees(wire.curve);
  if (q == 0) {
    const Vec2 n = length > 0 ? h * Vec2(-u.y, u.x) : Vec2(h, 0);
    contour.add(start - n, 0);
    contour.add(end - n, 1);
    contour.add(end + n, 0);
    contour.add(start + n, 1);
    return contour;
  }
  // The tangents turn by half the swept angle from the chord at either end.
  const auto half_turn = geode::Rotation<Vec2>::from_angle(2 * std::atan(q));
  const Vec2 n_start = h * right_normal(half_turn.inverse() * u);
  const Vec2 n_end = h * right_normal(half_turn * u);
  const double cap = has_extra || wire.cap == WireCap::round ? 1 : 0;
  contour.add(start + n_start, q);
  contour.add(end + n_end, cap);
  contour.add(end - n_end, -q);
  contour.add(start - n_start, cap);
  return contour;
}

double Pad::elongation(const DesignRules& rules) const {
  if (shape == PadShape::long_) return rules.elongation_long();
  if (shape == PadShape::offset) return rules.elongation_offset();
  return 100;
}

double Pad::outer_diameter(const DesignRules& rules, bool bottom) const {
  return bottom ? copper_diameter(drill, diameter, rules.min_pad_bottom(), rules.max_pad_bottom(),
                                  rules.pad_bottom_ratio())
                : copper_diameter(drill, diameter, rules.min_pad_top(), rules.max_pad_top(), rules.pad_top_ratio());
}

std::array<double, 4> Pad::thermal_reach(const DesignRules& rules, bool bottom) const {
  const double d = outer_diameter(rules, bottom);
  const double reach = rules.thermal_isolate() + d / 2;
  std::array<double, 4> result{reach, reach, reach, reach};
  if (shape == PadShape::long_) {
    result[0] = result[2] = reach + d / 2 * rules.elongation_long() / 100;
  } else if (shape == PadShape::offset) {
    result[0] = reach + d / 2 * rules.elongation_offset() / 50;
  }
  return result;
}

double via_restring(const Via& via, const DesignRules& rules) {
  return copper_diameter(via.drill, via.diameter, rules.min_via_outer(), rules.max_via_outer(),
                         rules.via_outer_ratio());
}

// Polygons of this many vertices are simplified before use.
constexpr int kSimplifiedPolygonVertices = 1000;

// A polygon with a missing coordinate keeps its raw contour (no geometry call
// on NaN); the board geometry drops such contours and says so.
const Nested<CircleArc>& Polygon::region() const {
  if (vertices.empty() || !region_cache_.empty()) return region_cache_;
  Nested<CircleArc> contour;
  contour.append_empty();
  for (const Vertex& vertex : vertices)
    contour.append_to_back(CircleArc(vertex.x, vertex.y, bulge_of_degrees(vertex.curve)));
  if (!region_is_finite(contour)) return region_cache_ = contour;
  // Outlines traced from drawings come with many thousands of tiny edges;
  // every border or clearance band around them would meet hundreds of its
  // neighbours. Within a micrometre they become a few long arcs.
  if (contour.flat.size() >= kSimplifiedPolygonVertices) contour = simplify_arcs(contour, 0.001, true);
  region_cache_ = geode::split_arcs_by_parity(contour);
  return region_cache_;
}

const Nested<CircleArc>& Polygon::covered_region() const {
  const Nested<CircleArc>& area = region();
  if (!(width > 0) || !region_is_finite(area)) return area;
  if (covered_region_cache_.empty()) {
    // Below the simplification the area is the parity area of the raw
    // vertices, whose band is far cheaper than the area's own offset.
    std::optional<Nested<CircleArc>> grown;
    if (int(vertices.size()) < kSimplifiedPolygonVertices) {
      std::vector<CircleArc> contour;
      for (const Vertex& vertex : vertices)
        contour.emplace_back(vertex.x, vertex.y, bulge_of_degrees(vertex.curve));
      grown = grown_parity_region(contour, width / 2);
    }
    covered_region_cache_ = grown ? *std::move(grown) : geode::offset_arcs(area, width / 2);
  }
  return covered_region_cache_;
}

Nested<CircleArc> Polygon::grown_region(double extra) const {
  if (!(extra >= 0)) return {};
  const Nested<CircleArc>& area = region();
  // An absent width draws no border (as in covered_region).
  const double distance = (std::isnan(width) ? 0 : width / 2) + extra;
  if (!region_is_finite(area) || !std::isfinite(distance)) return area;
  return geode::offset_arcs(area, distance);
}

}  // namespace eagle
}  // namespace qvd

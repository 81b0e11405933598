#include "import/eagle_pour.h"

#include <cmath>
#include <vector>

#include "geode/exact/offset.h"
#include "geometry/arc_region_boolean.h"
#include "geometry/region_operations.h"
#include "import/shape_union.h"

namespace qvd {
namespace eagle {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;

const char* const kSimplifiedPoursMessage =
    "The board has copper pours drawn hatched or set to remove orphans; they are milled as solid pours that keep "
    "every island.";

namespace {

// The contours of a set whose boxes meet the box: an item that lies wholly
// outside a pour's area cannot change it, and a hole of a kept item that
// lies outside only removes what the pour never covers.
Nested<CircleArc> within(const Nested<CircleArc>& set, const geode::Box2& box, std::vector<int>* kept = nullptr) {
  Nested<CircleArc> near;
  for (int i = 0; i < set.size(); ++i) {
    if (!loose_arc_box(set[i]).intersects(box)) continue;
    near.append(set[i]);
    if (kept) kept->push_back(i);
  }
  return near;
}

// The box of a pour's area.
geode::Box2 area_box(const Nested<CircleArc>& area) {
  geode::Box2 box = geode::Box2::empty_box();
  for (const auto contour : area) box.enlarge(loose_arc_box(contour));
  return box;
}

// Keeps only the items of the context within reach of the area's box, so
// that a panel of many boards pours each board's polygons with that board's
// items.
void keep_within_reach(PourContext& context, const geode::Box2& box) {
  context.obstacles = within(context.obstacles, box);
  context.thermal_pads = within(context.thermal_pads, box);
  context.thermal_reliefs = within(context.thermal_reliefs, box);
  std::vector<int> spokes;
  context.spokes = within(context.spokes, box, &spokes);
  std::vector<double> widths;
  for (const int i : spokes) widths.push_back(context.spoke_widths[i]);
  context.spoke_widths = std::move(widths);
}

// The box within which items may reach the area: grown by the largest
// clearance any item can ask (thermal gaps included) and the pour's half
// width, twice over, for shapes whose corners move further than their sides.
// On a panel, a board's pours gather that board's items instead of every
// board's.
geode::Box2 reach_box(const PourContext& context, geode::Box2 box) {
  const Board& board = context.board;
  const DesignRules& rules = board.designrules;
  double clearance = std::fmax(0.0, context.isolate);
  for (const auto& pair : board.class_clearances) clearance = std::fmax(clearance, pair.second);
  for (const double rule :
       {rules.wire_wire(), rules.wire_pad(), rules.wire_via(), rules.copper_dimension(), rules.thermal_isolate()})
    clearance = std::fmax(clearance, rule);
  const double reach = 2 * (clearance + std::fmax(0.0, context.half_width)) + 0.01;
  box.enlarge(box.min - geode::Vec2(reach, reach));
  box.enlarge(box.max + geode::Vec2(reach, reach));
  return box;
}

// A bar 2m wide along the spoke path from p to e.
void append_wide_spoke(Nested<CircleArc>& set, const Vec2& p, const Vec2& e, double m) {
  const double length = magnitude(e - p);
  const Vec2 u = length > 0 ? (e - p) / length : Vec2(1, 0);
  const Vec2 n = m * Vec2(-u.y, u.x);
  const CircleArc bar[] = {{p - n, 0}, {e - n, 0}, {e + n, 0}, {p + n, 0}};
  set.append(geode::RawArray<const CircleArc>(bar, 4));
}

// The poured copper of one polygon: its area less the grown obstacles and
// thermal gaps, joined to its own pads by the spokes that nothing cuts.
Nested<CircleArc> pour(CopperSide& copper, const std::string& signal, const Placement& placement,
                       const Polygon& polygon) {
  PourContext context(copper.board, polygon, signal, placement.mirror);
  Nested<CircleArc> area;
  copper.left_out.append(area, &polygon, placement,
                         [&](Nested<CircleArc>& set) { append_placed_region(placement, set, polygon.region()); });
  // Pours meet the items they gather: an unusable one counts once for the
  // board. Without an area, every item is gathered, as it is counted.
  if (area.empty()) {
    pour_obstacles(copper.board, context);
    copper.left_out.merge(context.left_out);
    return {};
  }
  const geode::Box2 box = area_box(area);
  if (!copper.extents) copper.extents = pour_extents(copper.board, copper.side);
  const PourReach reach{*copper.extents, reach_box(context, box)};
  pour_obstacles(copper.board, context, &reach);
  copper.left_out.merge(context.left_out);
  keep_within_reach(context, box);

  const Nested<CircleArc> obstacles = union_arcs(context.obstacles);
  const Nested<CircleArc> reliefs = union_arcs(context.thermal_reliefs);
  const Nested<CircleArc> blocked = geode::concatenate(obstacles, reliefs);
  const Nested<CircleArc> allowed = subtract_arcs(area, blocked);
  const auto kept = combine_arcs_exact_with_edges(allowed, context.spokes, kClipWholePaths);
  const Nested<CircleArc> fill =
      subtract_arcs(area, geode::concatenate(obstacles, union_arcs(context.thermal_pads)));

  const double w = polygon.width;
  Nested<CircleArc> thin, wide;
  for (int k = 0; k < kept.first.size(); ++k) {
    const auto path = kept.first[k];
    const double m = (context.spoke_widths[kept.second[k]] - w) * 0.5;
    if (m <= 0.001)
      thin.append(path);
    else
      append_wide_spoke(wide, path.front().x, path.back().x, m);
  }
  const Nested<CircleArc> cut = union_arcs(blocked);
  const Nested<CircleArc> wide_spokes = subtract_arcs(union_arcs(wide), cut);
  const Nested<CircleArc> thin_spokes = combine_arcs_exact(cut, thin, kClipPieces);
  if (w > 0)
    return union_arcs(geode::concatenate(geode::offset_arcs(geode::concatenate(fill, wide_spokes), w / 2),
                                         geode::offset_open_arcs(thin_spokes, w / 2)));
  return union_arcs(
      geode::concatenate(geode::concatenate(geode::offset_open_arcs(thin_spokes, 0.001), fill), wide_spokes));
}

}  // namespace

void pour_polygon(CopperSide& copper, const std::string& signal, const Placement& placement, const Polygon& polygon) {
  const int layer = placement.mirror ? mirror_layer(polygon.layer) : polygon.layer;
  if (polygon.rank == 0) {
    if (copper.has_layer(layer))
      copper.left_out.append(copper.copper, &polygon, placement, [&](Nested<CircleArc>& set) {
        append_placed_region(placement, set, polygon.covered_region());
      });
    return;
  }
  if (layer != copper.copper_layer()) return;
  if (polygon.pour == PourKind::hatch || !polygon.orphans) copper.simplified_pours = true;
  copper.copper.extend(pour(copper, signal, placement, polygon));
}

}  // namespace eagle
}  // namespace qvd

/*
 * Derives the regions for cutting out a circuit board from its outline, holes and traces. The
 * board region joins outline and holes, its contours are sorted by direction into exterior and
 * cutouts, the exterior is grown into the trace area, and the clearing region is that area less
 * the copper. A stage reads the one before it through its cached Compute, not by calling the
 * method, so exterior and cutouts share one board region.
 */
#include "operations/pcb_cut_builder.h"

#include <algorithm>
#include <cmath>

#include "geode/exact/offset.h"
#include "geode/exact/split.h"
#include "geometry/arc_simplification.h"
#include "geometry/arc_transforms.h"
#include "geometry/region_operations.h"

namespace qvd {
namespace {

using geode::CircleArc;
using geode::Compute;
using geode::Nested;
using geode::new_;
using Region = PCBCutBuilder::Region;

constexpr double kOutlineTolerance = 0.0025;

// The limit is set on the manager's own prop, so it also binds other users of that prop.
geode::Ref<geode::Prop<double>> bounded_below_by_zero(geode::Ref<geode::Prop<double>> prop) {
  prop->set_min(0);
  return prop;
}

// The contours of the region whose signed area has the wanted sign, each
// turned counter-clockwise, united.
Region united_contours_of_sign(const Region& region, int sign) {
  Region kept;
  for (int i = 0; i < region.size(); i++) {
    const double area = geode::circle_arc_area(region[i]);
    if (sign > 0 ? area > 0 : area < 0) kept.append(region[i]);
  }
  // Clockwise contours wind negatively and the split at depth 0 would drop them, so they are
  // reversed first.
  if (sign < 0) geode::reverse_arcs(kept);
  return geode::split_circle_arcs(kept, 0);
}

}  // namespace

PCBCutBuilder::PCBCutBuilder(geode::PropManager& manager)
    : manager(manager),
      outline(manager.get_or_add<Region>("outline", Region())),
      traces(manager.get_or_add<Region>("traces", Region())),
      holes(manager.get_or_add<Region>("holes", Region())),
      min_trace_tool_radius(
          manager.get_or_add<double>("min_trace_tool_radius", std::numeric_limits<double>::infinity())),
      trace_clearance(bounded_below_by_zero(manager.get_or_add<double>("trace_clearance", 0.6))),
      thin_feature_threshold(bounded_below_by_zero(manager.get_or_add<double>("thin_feature_threshold", 0.1))),
      clearing_region_value(new_<Compute<Region>>([this] { return clearing_region(); })),
      exterior_region_value(new_<Compute<Region>>([this] { return exterior_region(); })),
      interior_cutouts_value(new_<Compute<Region>>([this] { return interior_cutouts(); })),
      trace_area_value(new_<Compute<Region>>([this] { return trace_area(); })),
      board_region_value(new_<Compute<Region>>([this] { return board_region(); })) {}

PCBCutBuilder::~PCBCutBuilder() = default;

Region PCBCutBuilder::board_region() const {
  Region region = simplify_arcs(outline->pull(), kOutlineTolerance, true);
  // Winding numbers add up: a clockwise hole inside the outline gives 1 - 1 = 0 and becomes an
  // opening, while a counter-clockwise one gives 2 and stays filled.
  region.extend(holes->pull());
  return geode::split_circle_arcs(region, 0);
}

Region PCBCutBuilder::exterior_region() const { return united_contours_of_sign(board_region_value->pull(), 1); }

Region PCBCutBuilder::interior_cutouts() const {
  return united_contours_of_sign(board_region_value->pull(), -1);
}

Region PCBCutBuilder::trace_area() const {
  return geode::offset_arcs(exterior_region_value->pull(), 2.5 * min_trace_tool_radius->pull());
}

Region PCBCutBuilder::clearing_region() const {
  const double clearance = trace_clearance->pull();
  const double threshold = thin_feature_threshold->pull();
  const Region& copper = traces->pull();
  const Region& area = trace_area_value->pull();
  if (std::isfinite(clearance)) {
    const geode::Box2 box = arcs_bounding_box(area);
    const geode::Vec2 size = box.max - box.min;
    if (clearance < 0.5 * std::min(size.x, size.y)) {
      // With the default clearance 0.6, a 0.1 radius keeps 0.6 (2.5 * 0.1 is less), while a 0.4
      // radius widens the band to 1.0.
      Region band = geode::offset_arcs(copper, std::max(clearance, 2.5 * min_trace_tool_radius->pull()));
      if (threshold > 0) band = round_trip_offset_arcs(band, threshold);
      // Depth 1 keeps only what lies in both area and band.
      return subtract_arcs(geode::split_circle_arcs(geode::concatenate(area, band), 1), copper);
    }
  }
  return subtract_arcs(area, copper);
}

}  // namespace qvd

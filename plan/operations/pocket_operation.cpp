/*
 * Turns a region and a list of tools into ring paths, one set per tool in list order. The
 * constructor wraps plan_rings in a cached value, from which toolpaths() takes the paths alone and
 * plan() also builds the swept area. Inside plan_rings the uncut region is handed from tool to
 * tool, so the order of the list decides what each one cuts.
 */
#include "operations/pocket_operation.h"

#include <cmath>

#include "geode/core/error.h"
#include "geode/core/format.h"
#include "geode/exact/offset.h"
#include "geode/exact/split.h"
#include "geometry/arc_simplification.h"
#include "geometry/clearing_offsets.h"
#include "geometry/region_operations.h"

namespace qvd {
namespace {

using geode::CircleArc;
using geode::Nested;

// A later tool's work region reaches this far past two of its radii.
constexpr double kWorkMargin = 0.00075;
constexpr double kPocketRingTolerance = 0.00025;
// The swept area is the cutter's footprint grown by this (13/12000 mm).
constexpr double kPocketSweptMargin = 0.0010833333333333333;

void check_clearing_tool(const MachiningProperties& tool) {
  const double r = tool_radius(tool);
  // Written as a negated test so that a NaN radius, which fails every comparison, is rejected too.
  if (!(r > 0 && std::isfinite(r)))
    throw geode::ValueError(geode::format(
        "The radius %g of tool T%d must be a positive number to clear a pocket.", r,
        tool.tool_number));
  if (!(tool.stepover > 0 && std::isfinite(tool.stepover)))
    throw geode::ValueError(geode::format(
        "The stepover %g of tool T%d must be a positive number to clear a pocket.",
        tool.stepover, tool.tool_number));
}

}  // namespace

PocketOperation::PocketOperation(geode::PropManager& manager)
    : ClearedRegionOperation(manager),
      rings_(geode::new_<geode::Compute<Rings>>(
          [this] { return plan_rings(geometry->pull(), tools->pull(), reverse_paths); })) {}

PocketOperation::~PocketOperation() = default;

PocketOperation::Rings PocketOperation::plan_rings(const Nested<CircleArc>& geometry,
                                                   const geode::Array<MachiningProperties>& tool_list,
                                                   bool reverse) {
  const Nested<CircleArc> simplified = simplify_arcs(geometry, kGeometryTolerance, false);
  // The whole list is checked before any rings are planned, so a bad last tool fails at once.
  for (const MachiningProperties& tool : tool_list) check_clearing_tool(tool);

  Nested<CircleArc> remaining = simplified;
  Rings result;
  for (int i = 0; i < tool_list.size(); i++) {
    const MachiningProperties& tool = tool_list[i];
    const double r = tool_radius(tool);
    // A later tool: the region within two radii of what is left.
    const Nested<CircleArc> work =
        i == 0 ? remaining
               : geode::split_circle_arcs(
                     concatenate(simplified, geode::offset_arcs(remaining, 2 * r + kWorkMargin)), 1);
    // The step is counted in radii: a stepover of 0.4 gives 0.8, which for r = 1.5 puts the rings
    // 1.2 mm apart, 0.4 of the diameter.
    Nested<CircleArc> rings =
        offset_closed_exact(work, r, 2 * tool.stepover, -1, max_link_distance(tool), kPocketRingTolerance);
    if (i + 1 < tool_list.size()) {
      const Nested<CircleArc> swept = geode::offset_open_arcs(rings, r + kPocketSweptMargin);
      remaining = subtract_arcs(remaining, swept);
      result.earlier_swept.extend(swept);
    } else {
      // No later tool needs this sweep, so only its inputs are kept and plan() does the costly
      // offset.
      result.last_rings = rings;
      result.last_reach = r + kPocketSweptMargin;
    }
    result.paths.push_back(std::move(rings));
  }
  if (reverse)
    for (Nested<CircleArc>& tool_paths : result.paths) geode::reverse_arcs(tool_paths);
  return result;
}

Toolpaths PocketOperation::toolpaths() const { return rings_->pull().paths; }

PlannedToolpaths PocketOperation::plan() const {
  const Rings& rings = rings_->pull();
  Nested<CircleArc> swept_areas = rings.earlier_swept;
  // Without tools there are no last rings and the reach is still 0, so the offset is skipped.
  if (!rings.paths.empty()) swept_areas.extend(geode::offset_open_arcs(rings.last_rings, rings.last_reach));
  // Depth 0 keeps what at least one sweep covers, merging the overlapping sweeps of all tools into
  // one region.
  Nested<CircleArc> cleared = geode::split_circle_arcs(swept_areas, 0);
  return PlannedToolpaths(rings.paths, std::move(cleared));
}

}  // namespace qvd

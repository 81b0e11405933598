/*
 * Plans one set of boundary rings per tool together with the area they leave uncut. Both come out
 * of a single plan() run cached in plan_toolpaths; toolpaths() and uncleared_region each read
 * their half of it, so asking for either computes both.
 */
#include "operations/profile_operation.h"

#include "geometry/offset_rings.h"
#include "geometry/region_operations.h"

namespace qvd {
namespace {

using geode::CircleArc;
using geode::Compute;
using geode::Nested;
using geode::new_;

// Rings are flattened within a third of this and fitted within two thirds.
constexpr double kProfileRingTolerance = 0.0025;

}  // namespace

ProfileOperation::ProfileOperation(geode::PropManager& manager)
    : MillingOperation(manager),
      exterior(manager.get_or_add<bool>("exterior", true)),
      plan_toolpaths(new_<Compute<PlannedToolpaths>>([this] { return plan(); })),
      uncleared_region(new_<Compute<Nested<CircleArc>>>([this] { return plan_toolpaths->pull().y; })) {}

ProfileOperation::~ProfileOperation() = default;

Toolpaths ProfileOperation::toolpaths() const { return plan_toolpaths->pull().x; }

PlannedToolpaths ProfileOperation::plan() const {
  const Nested<CircleArc>& region = geometry->pull();
  const geode::Array<MachiningProperties>& tool_list = tools->pull();
  const bool outside = exterior->pull();
  // With nothing to cut, the whole region counts as uncleared.
  if (tool_list.empty()) return PlannedToolpaths(Toolpaths(), region);

  // One entry per tool even outside, where the sets after the first stay empty.
  Toolpaths rings(size_t(tool_list.size()));
  Nested<CircleArc> uncleared;
  if (outside) {
    Nested<CircleArc> covered;
    rings[0] = offset_rings(region, tool_radius(tool_list[0]), kProfileRingTolerance, &covered);
    uncleared = subtract_arcs(covered, region);
  } else {
    uncleared = region;
    for (int i = 0; i < tool_list.size(); i++) {
      Nested<CircleArc> covered;
      // The negative radius offsets inwards. With radii 3 and 1, the second tool rings only what
      // the first left, 1 mm inside that remainder.
      rings[size_t(i)] = offset_rings(uncleared, -tool_radius(tool_list[i]), kProfileRingTolerance, &covered);
      uncleared = subtract_arcs(uncleared, covered);
    }
  }
  for (Nested<CircleArc>& tool_rings : rings) geode::reverse_arcs(tool_rings);
  return PlannedToolpaths(std::move(rings), std::move(uncleared));
}

}  // namespace qvd

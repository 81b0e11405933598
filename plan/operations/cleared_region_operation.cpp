/*
 * Derives the toolpaths and both regions from one computed plan, so they agree with each other.
 * The lambdas call the virtual plan() only when a value is pulled, which must wait until the
 * subclass is constructed.
 */
#include "operations/cleared_region_operation.h"

#include "geometry/region_operations.h"

namespace qvd {

using geode::CircleArc;
using geode::Compute;
using geode::Nested;
using geode::new_;

ClearedRegionOperation::ClearedRegionOperation(geode::PropManager& manager)
    : MillingOperation(manager),
      plan_toolpaths(new_<Compute<PlannedToolpaths>>([this] { return plan(); })),
      cleared_region(new_<Compute<Nested<CircleArc>>>([this] { return plan_toolpaths->pull().y; })),
      uncleared_region(new_<Compute<Nested<CircleArc>>>(
          [this] { return subtract_arcs(geometry->pull(), cleared_region->pull()); })) {}

ClearedRegionOperation::~ClearedRegionOperation() = default;

Toolpaths ClearedRegionOperation::toolpaths() const { return plan_toolpaths->pull().x; }

}  // namespace qvd

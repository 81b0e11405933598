// Operations that report the region their tools clear.
#pragma once

#include "geode/math/tuple.h"
#include "operations/milling_operation.h"

namespace qvd {

// The toolpaths of every tool and the region they clear.
using PlannedToolpaths = geode::Tuple<Toolpaths, geode::Nested<geode::CircleArc>>;

// Holds the computed values that these operations share by name; subclasses
// supply plan().
class ClearedRegionOperation : public MillingOperation {
 public:
  const geode::Ref<geode::Compute<PlannedToolpaths>> plan_toolpaths;
  // Element y of plan_toolpaths.
  const geode::Ref<geode::Compute<geode::Nested<geode::CircleArc>>> cleared_region;
  // "geometry" minus the cleared region (subtract_arcs).
  const geode::Ref<geode::Compute<geode::Nested<geode::CircleArc>>> uncleared_region;

  // Element x of plan_toolpaths.
  Toolpaths toolpaths() const override;

 protected:
  explicit ClearedRegionOperation(geode::PropManager& manager);
  ~ClearedRegionOperation() override;

  virtual PlannedToolpaths plan() const = 0;
};

}  // namespace qvd

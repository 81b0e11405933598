// Cutting along a region's boundary with the tool offset outside or inside.
#pragma once

#include "operations/cleared_region_operation.h"

namespace qvd {

// Exterior: the first tool rings the region at its radius outside; later
// tools cut nothing. Interior: each tool rings, at its radius inside, what
// the earlier tools left. Rings are open paths that end on their start,
// reversed from the region's orientation.
class ProfileOperation : public MillingOperation {
 public:
  // "exterior", shared by name: cut outside the region when true.
  const geode::Ref<geode::Prop<bool>> exterior;
  // x: the rings of each tool; y: the area left uncut (exterior: the
  // notches outside the region the cutter cannot enter; interior: the part
  // of the region no tool's rings swept).
  const geode::Ref<geode::Compute<PlannedToolpaths>> plan_toolpaths;
  const geode::Ref<geode::Compute<geode::Nested<geode::CircleArc>>> uncleared_region;

  Toolpaths toolpaths() const override;

 protected:
  GEODE_NEW_FRIEND
  explicit ProfileOperation(geode::PropManager& manager);
  ~ProfileOperation() override;

 private:
  PlannedToolpaths plan() const;
};

}  // namespace qvd

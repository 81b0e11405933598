// Boring a round hole with a smaller end mill along helices.
#pragma once

#include "operations/cleared_region_operation.h"

namespace qvd {

// Helices about the program origin (moved by the machining frame's
// translation) of radius r, 2r, ... up to "holeRadius" minus r, r being the
// first tool's radius; each descends from Z 1.25 by tan(ramp angle) times its
// radius per turn down to the cut depth and ends with a full circle there.
class HelixingOperation : public ClearedRegionOperation {
 public:
  const geode::Ref<geode::Prop<double>> hole_radius;  // "holeRadius"

  // At most one program, for the first tool; none when the hole is not
  // wider than the tool by 0.125 mm or there is no tool. Throws
  // geode::ValueError for a tool radius that is not positive or a ramp angle
  // outside (0, 90) degrees.
  Programs gcode() const override;

 protected:
  GEODE_NEW_FRIEND
  explicit HelixingOperation(geode::PropManager& manager);
  ~HelixingOperation() override;

  // [geometry simplified within 1/1200 mm], cleared whole, when the hole is
  // wider than the tool by more than 0.125 mm; otherwise nothing.
  PlannedToolpaths plan() const override;
};

}  // namespace qvd

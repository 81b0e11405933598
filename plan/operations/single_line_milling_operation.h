// Engraving along paths with the tool centre on them.
#pragma once

#include "operations/cleared_region_operation.h"

namespace qvd {

// Each contour of "geometry" is an open path from its first vertex to its
// last (a closed figure repeats its first vertex). One program, with the
// settings of the last tool, flat or wrapped onto the rotary axis.
class SingleLineMillingOperation : public ClearedRegionOperation {
 public:
  // At most one program: empty without tools or paths.
  Programs gcode() const override;

 protected:
  GEODE_NEW_FRIEND
  explicit SingleLineMillingOperation(geode::PropManager& manager);
  ~SingleLineMillingOperation() override;

  // One path set, the geometry simplified within 1/1200 mm; the cleared
  // region is the geometry itself, so nothing is left uncleared.
  PlannedToolpaths plan() const override;
};

}  // namespace qvd

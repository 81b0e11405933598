// Shaving a layer off the stock over the box of a region.
#pragma once

#include <cstdint>

#include "operations/cleared_region_operation.h"

namespace qvd {

// Spiral: one program of rectangular laps from the box's centre outwards.
// SingleDirection: passes in +x from the top of the box down, one tool
// radius apart. Bidirectional: laps of a pass in +x and one back in -x, one
// radius above it. The passes run from leadIn before the box to leadOut
// past it; spacings come from the first tool, every tool gets the same set.
class FacingOperation : public ClearedRegionOperation {
 public:
  enum FacingType : int32_t { Spiral = 0, SingleDirection = 1, Bidirectional = 2 };

  const geode::Ref<geode::Prop<FacingType>> facing_type;  // "facingType"
  const geode::Ref<geode::Prop<double>> lead_in;          // "leadIn"
  const geode::Ref<geode::Prop<double>> lead_out;         // "leadOut"

  // Spiral: at most one program; the passes: one per tool through the base
  // writer; any other type: none.
  Programs gcode() const override;

 protected:
  GEODE_NEW_FRIEND
  explicit FacingOperation(geode::PropManager& manager);
  ~FacingOperation() override;

  // The passes of the two pass kinds, one identical set per tool (one empty
  // set without tools; none for the spiral). The cleared region is the
  // geometry simplified within 1/1200 mm. Throws geode::ValueError for a
  // first tool radius that is not a positive finite number.
  PlannedToolpaths plan() const override;

 private:
  Programs spiral_program() const;
};

}  // namespace qvd

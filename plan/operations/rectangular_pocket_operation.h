// Clearing a rectangular pocket from the program origin with the spiral of
// the facing operation, with relief loops in its corners when asked.
#pragma once

#include "operations/cleared_region_operation.h"

namespace qvd {

// The pocket spans (0, 0) to (X, Y) before the machining frame. The spiral's
// last lap keeps the tool's radius from all four walls; with undercuts it is
// replaced by a lap whose corners swing out in loops that let the cutter's
// edge reach past the square corners.
class RectangularPocketOperation : public ClearedRegionOperation {
 public:
  const geode::Ref<geode::Prop<double>> x_dimension;              // "rectangularPocketXDimension"
  const geode::Ref<geode::Prop<double>> y_dimension;              // "rectangularPocketYDimension"
  const geode::Ref<geode::Prop<bool>> is_generate_undercuts;      // "isGenerateUndercuts"

  // At most one program, for the first tool; none without tools. Throws
  // geode::ValueError when a side is narrower than the tool's diameter (the
  // tool would cut into the walls) and for a bad stepover or pass depth.
  Programs gcode() const override;

 protected:
  GEODE_NEW_FRIEND
  explicit RectangularPocketOperation(geode::PropManager& manager);
  ~RectangularPocketOperation() override;

  // [geometry simplified within 1/1200 mm] when both sides hold the tool's
  // diameter, with the cleared region that geometry grown by 13/12000 mm
  // (without undercuts its inner corners rounded by the tool's radius);
  // otherwise nothing.
  PlannedToolpaths plan() const override;
};

}  // namespace qvd

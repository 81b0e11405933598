// Wall finishing of a relief: contours in vertical planes, one per slice.
#pragma once

#include <string>
#include <vector>

#include "operations/pocket_operation.h"

namespace qvd {

// Plain members, set before write_gcode; it reads "tools" (the last one),
// "machining_origin_frame" and "spindle_start_dwell_time".
class FinishingOperation : public PocketOperation {
 public:
  double slice_spacing = 0;  // between neighbouring slice planes
  double offset_x = 0, offset_y = 0, offset_z = 0;

  // Slice i's contours, of (horizontal coordinate, z) vertices, lie in the
  // plane Y = (i + 1) slice_spacing + offset_y when along_x (X otherwise);
  // empty slices keep their plane. With reverse, slice 0's contours run
  // backwards. The machining frame's translation moves the walls and the
  // start (the start is the first wall's first point); a frame that turns is
  // refused, as walls cannot turn out of their planes. Empty without tools or
  // without a vertex. Throws geode::ValueError also for a slice spacing that
  // is zero or not finite.
  std::string write_gcode(std::vector<geode::Nested<geode::CircleArc>> slices, bool along_x, bool reverse);

 protected:
  GEODE_NEW_FRIEND
  explicit FinishingOperation(geode::PropManager& manager);
  ~FinishingOperation() override;
};

}  // namespace qvd

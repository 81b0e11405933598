// Level-by-level clearing of a relief from the regions of its Z levels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "operations/pocket_operation.h"

namespace qvd {

// Millimetres a relief level may lose at its edges to keep its rings cheap.
inline constexpr double kReliefLevelTolerance = 0.01;

// The level shrunk by the tolerance, then simplified within it: it lies
// inside the level and loses at most twice the tolerance at its edges, and a
// curve keeps the vertices the tolerance needs however finely it was
// faceted. An empty level comes back as it is.
geode::Nested<geode::CircleArc> coarse_relief_level(const geode::Nested<geode::CircleArc>& level);

// Pockets each level's coarse region with the pocket rings of the first tool; the
// top level first, several times when the model lies below the stock top.
// Plain members, set before write_gcode; it reads "tools",
// "machining_origin_frame" and "spindle_start_dwell_time", not "depth".
class RoughingOperation : public PocketOperation {
 public:
  double level_spacing = 0;  // Z distance between levels
  double offset_z = 0;       // Z of the model's top (negative: below the stock top)
  double step_down = 0;      // most removed above the model in one pass; the writer changes it
  double stock_size_z = 0;   // stock thickness: no cut goes below -stock_size_z
  int32_t pass_count = 0;    // passes above the model, set by the writer

  // The roughing program; level L is the region to clear at level L. Empty
  // without tools or levels; an empty level writes nothing. Throws
  // geode::ValueError for a level spacing that is not a positive number, and
  // for a step down that is not one where the model's top is off the stock
  // top.
  std::string write_gcode(const std::vector<geode::Nested<geode::CircleArc>>& levels, bool reverse);

 protected:
  GEODE_NEW_FRIEND
  explicit RoughingOperation(geode::PropManager& manager);
  ~RoughingOperation() override;
};

}  // namespace qvd

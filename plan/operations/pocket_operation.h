// Clearing the inside of a region with contour-parallel rings.
#pragma once

#include "operations/cleared_region_operation.h"

namespace qvd {

// The first tool clears what it can of the region (simplified within 1/1200
// mm); every later tool works only within two of its radii of the material
// the earlier tools left. Rings of one tool lie k tool diameters apart (k its
// stepover) and are linked into paths where they come closer than the tool's
// link distance. The cleared region is the area the rings sweep, grown by
// 13/12000 mm.
class PocketOperation : public ClearedRegionOperation {
 public:
  // Not part of the value graph: changing it does not recompute paths that
  // are cached already. When true every tool's paths run backwards.
  bool reverse_paths = false;

  // The rings alone: the cleared region is only built when asked for.
  Toolpaths toolpaths() const override;

 protected:
  GEODE_NEW_FRIEND
  explicit PocketOperation(geode::PropManager& manager);
  ~PocketOperation() override;

  // Every tool's rings, and what the cleared region is built from.
  struct Rings {
    Toolpaths paths;
    geode::Nested<geode::CircleArc> earlier_swept;  // swept by every tool but the last
    geode::Nested<geode::CircleArc> last_rings;     // the last tool's, never reversed
    double last_reach = 0;                          // its radius grown by the swept margin
  };
  // A pure function of its arguments, so it may run on any thread. Throws
  // geode::ValueError for a tool whose radius or stepover is not a positive
  // finite number (the rings would never run out).
  static Rings plan_rings(const geode::Nested<geode::CircleArc>& geometry,
                          const geode::Array<MachiningProperties>& tools, bool reverse);

  // Errors of plan_rings.
  PlannedToolpaths plan() const override;

 private:
  const geode::Ref<geode::Compute<Rings>> rings_;
};

}  // namespace qvd

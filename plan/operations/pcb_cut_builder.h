// The regions a board side's cutting profiles follow: the board's outer
// shape and the openings inside it, plus the copper a clearing tool would
// remove around the traces.
#pragma once

#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"
#include "geode/values/prop.h"

namespace qvd {

// Regions in millimetres; counter-clockwise contours are material, clockwise
// ones holes. Every result is computed on its first pull after a parameter
// it reads changed. Used by one thread at a time.
class PCBCutBuilder : public geode::Object {
 public:
  using Region = geode::Nested<geode::CircleArc>;

  const geode::Ref<geode::PropManager> manager;
  // "outline", "traces", "holes": the side's regions.
  const geode::Ref<geode::Prop<Region>> outline;
  const geode::Ref<geode::Prop<Region>> traces;
  const geode::Ref<geode::Prop<Region>> holes;
  // "min_trace_tool_radius": the smallest trace tool radius (+inf: none).
  const geode::Ref<geode::Prop<double>> min_trace_tool_radius;
  // "trace_clearance": width of the band cleared around the traces (>= 0).
  const geode::Ref<geode::Prop<double>> trace_clearance;
  // "thin_feature_threshold": gaps in the band narrower than twice this are
  // closed (>= 0; 0 closes nothing).
  const geode::Ref<geode::Prop<double>> thin_feature_threshold;

  const geode::Ref<geode::Compute<Region>> clearing_region_value;
  const geode::Ref<geode::Compute<Region>> exterior_region_value;
  const geode::Ref<geode::Compute<Region>> interior_cutouts_value;
  const geode::Ref<geode::Compute<Region>> trace_area_value;
  const geode::Ref<geode::Compute<Region>> board_region_value;

  // The simplified outline united with the holes.
  Region board_region() const;
  // The counter-clockwise contours of board_region, united: openings filled.
  Region exterior_region() const;
  // The clockwise contours of board_region, reversed into material, united.
  Region interior_cutouts() const;
  // exterior_region grown by 2.5 times the smallest trace tool radius.
  Region trace_area() const;
  // trace_area minus the traces, limited to a band around the traces unless
  // the clearance is infinite or at least half the area's shorter side.
  Region clearing_region() const;

 protected:
  GEODE_NEW_FRIEND
  explicit PCBCutBuilder(geode::PropManager& manager);
  ~PCBCutBuilder() override;
};

}  // namespace qvd

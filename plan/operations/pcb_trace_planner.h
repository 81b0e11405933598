// Isolating and clearing one board side's copper with a list of tools: one
// clearing step per tool, each working on what the steps before it left.
#pragma once

#include <string>
#include <vector>

#include "geode/math/array.h"
#include "geode/shapes/circle_arc.h"
#include "geode/math/frame.h"
#include "geode/math/nested.h"
#include "geode/values/prop.h"
#include "motion/machining_properties.h"

namespace qvd {

// Regions in millimetres; counter-clockwise contours are material. Nothing is
// computed before the first pull, and a pull recomputes only what read a
// value that really changed. Used by one thread at a time.
class PCBTracePlanner : public geode::Object {
 public:
  using Region = geode::Nested<geode::CircleArc>;
  class TraceClearingStep;
  using Steps = std::vector<geode::Ref<TraceClearingStep>>;

  // The parameters; free-standing, so two planners never share one.
  const geode::Ref<geode::Prop<Region>> outlines;
  const geode::Ref<geode::Prop<Region>> holes;
  const geode::Ref<geode::Prop<Region>> traces;
  // Signed Z of the cut (below the work surface: negative).
  const geode::Ref<geode::Prop<double>> trace_depth;
  // One step per record, in order; setting a different list retools the steps.
  const geode::Ref<geode::Prop<geode::Array<MachiningProperties>>> tools;
  const geode::Ref<geode::Prop<double>> min_trace_clearance;
  // Later tools clear only what the earlier ones left unisolated.
  const geode::Ref<geode::Prop<bool>> detail_tool_only_for_isolation;
  // Gaps in a clearing area narrower than twice this are closed (0: none).
  const geode::Ref<geode::Prop<double>> thin_feature_threshold;
  const geode::Ref<geode::Prop<double>> spindle_start_dwell_time;
  const geode::Ref<geode::Prop<geode::Frame2>> machining_origin_frame;

  const geode::Ref<geode::Compute<std::vector<std::string>>> gcode_value;
  const geode::Ref<geode::Compute<Region>> unisolated_region_value;
  const geode::Ref<geode::Compute<Region>> board_area_value;
  const geode::Ref<geode::Compute<Region>> trace_union_value;
  const geode::Ref<geode::Compute<Region>> board_traces_value;
  const geode::Ref<geode::Compute<Region>> drilled_area_value;

  // The clearing steps, changed in place so that the steps that stay keep
  // their cached regions.
  const geode::Ref<geode::Prop<Steps>> steps;

  // One program per step, in step order (an empty text for a step that cuts
  // nothing). Throws geode::ValueError when board_area is empty (no outline):
  // empty programs would tell the user that all is well; and when it is
  // larger than 1 m on a side (a design read in the wrong unit).
  std::vector<std::string> gcode() const;
  // The copper that, after the last step, still joins two separate traces.
  // Throws as gcode for an empty or too large board_area.
  Region unisolated_region() const;
  // The outlines minus the holes, within the outlines: clockwise holes (as
  // the board plans pass them) stay board area where they lie on the board.
  Region board_area() const;
  // The traces united.
  Region trace_union() const;
  // The traces within board_area.
  Region board_traces() const;
  // What the drills remove: every hole contour as material, whatever its
  // direction, united. No ring is cut inside it.
  Region drilled_area() const;

 protected:
  GEODE_NEW_FRIEND
  PCBTracePlanner();
  ~PCBTracePlanner() override;

 private:
  // Makes "steps" match "tools": new steps for new records, changed records
  // set on the existing steps, surplus steps released. "steps" signals even
  // when this throws.
  void update_steps();
  void retool_steps();
  // Why board_area cannot be planned (empty or too large), or nothing.
  std::string board_area_problem() const;
  void expect_board_area() const;

  const geode::Ref<geode::Listen> tools_listener_;
};

// One tool's share: a single isolation ring around the traces, or
// contour-parallel clearing near them, of what earlier steps left.
class PCBTracePlanner::TraceClearingStep : public geode::Object {
 public:
  // A value computed from the step whose readers recompute only when it
  // really changes: they read the held copy, which is set only when the
  // source comes out different (for doubles: neither less nor greater).
  template<class T>
  class StabilizedValueRef {
   public:
    const geode::Ref<geode::Compute<T>> source;
    const geode::Ref<geode::Prop<T>> held;

    explicit StabilizedValueRef(std::function<T()> evaluate);
    const T& pull() const { return held->pull(); }

   private:
    const geode::Ref<geode::Listen> listener_;
  };

  // The owning planner (not counted: it owns its steps, and a counted link
  // back would keep both alive for ever).
  const PCBTracePlanner& planner;
  const geode::Ptr<const TraceClearingStep> previous;
  const geode::Ref<geode::Prop<MachiningProperties>> tool;

  const geode::Ref<geode::Compute<Region>> toolpaths_value;
  const geode::Ref<geode::Compute<Region>> cleared_region_value;
  const geode::Ref<geode::Compute<Region>> unisolated_region_value;

  const StabilizedValueRef<double> tool_radius;
  const StabilizedValueRef<double> tool_stepover;
  const StabilizedValueRef<double> max_cut_connection_length;
  // max(2.5 × tool radius, the planner's minimum clearance).
  const StabilizedValueRef<double> clearing_width;
  // Nothing cut before and the tool's diameter alone gives the clearance.
  const StabilizedValueRef<bool> isolation_pass;

  // The open toolpaths of this step.
  Region toolpaths() const;
  // The area swept by this step and all before it.
  Region cleared_region() const;
  // The copper on the board still joining two separate traces.
  Region unisolated_region() const;

 protected:
  GEODE_NEW_FRIEND
  TraceClearingStep(const PCBTracePlanner& planner, const MachiningProperties& tool,
                    const TraceClearingStep* previous);
  ~TraceClearingStep() override;
};

}  // namespace qvd

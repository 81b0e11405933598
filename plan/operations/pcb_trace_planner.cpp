/*
 * Plans the isolation and clearing of a board's copper as a chain of steps, one per tool. Setting
 * the tools runs a listener that edits the step list at once, while regions and programs wait
 * until they are pulled. The steps read the planner's board, trace and drill regions, and the
 * planner in turn pulls their toolpaths to write the programs.
 */
#include "operations/pcb_trace_planner.h"

#include "geode/core/error.h"
#include "geode/core/format.h"
#include "geode/exact/split.h"
#include "geometry/arc_transforms.h"
#include "geometry/design_limits.h"
#include "geometry/region_operations.h"
#include "operations/milling_operation.h"

namespace qvd {
namespace {

using geode::Compute;
using geode::new_;
using geode::Prop;
using Region = PCBTracePlanner::Region;

}  // namespace

// The listener comes last because its callback edits the steps: they exist before it starts and
// outlive it on destruction.
PCBTracePlanner::PCBTracePlanner()
    : outlines(new_<Prop<Region>>("outlines", Region())),
      holes(new_<Prop<Region>>("holes", Region())),
      traces(new_<Prop<Region>>("traces", Region())),
      trace_depth(new_<Prop<double>>("trace_depth", 0.15)),
      tools(new_<Prop<geode::Array<MachiningProperties>>>("tools", geode::Array<MachiningProperties>())),
      min_trace_clearance(new_<Prop<double>>("min_trace_clearance", 0.0)),
      detail_tool_only_for_isolation(new_<Prop<bool>>("detail_tool_only_for_isolation", false)),
      thin_feature_threshold(new_<Prop<double>>("thin_feature_threshold", 0.1)),
      spindle_start_dwell_time(new_<Prop<double>>("spindle_start_dwell_time", 1.0)),
      machining_origin_frame(new_<Prop<geode::Frame2>>("machining_origin_frame", geode::Frame2())),
      gcode_value(new_<Compute<std::vector<std::string>>>([this] { return gcode(); })),
      unisolated_region_value(new_<Compute<Region>>([this] { return unisolated_region(); })),
      board_area_value(new_<Compute<Region>>([this] { return board_area(); })),
      trace_union_value(new_<Compute<Region>>([this] { return trace_union(); })),
      board_traces_value(new_<Compute<Region>>([this] { return board_traces(); })),
      drilled_area_value(new_<Compute<Region>>([this] { return drilled_area(); })),
      steps(new_<Prop<Steps>>("steps", Steps())),
      tools_listener_(geode::listen(*tools, [this] { update_steps(); })) {}

PCBTracePlanner::~PCBTracePlanner() = default;

std::vector<std::string> PCBTracePlanner::gcode() const {
  // A step returns no paths for an unusable board instead of failing, so the check has to be made
  // here.
  expect_board_area();
  const double depth = trace_depth->pull();
  const double dwell = spindle_start_dwell_time->pull();
  const geode::Frame2& frame = machining_origin_frame->pull();
  std::vector<std::string> programs;
  for (const geode::Ref<TraceClearingStep>& step : steps->pull())
    programs.push_back(MillingOperation::write_tool_program(step->toolpaths_value->pull(), depth, frame,
                                                            step->tool->pull(), dwell));
  return programs;
}

Region PCBTracePlanner::unisolated_region() const {
  expect_board_area();
  const Steps& list = steps->pull();
  // The last step is enough, since its cleared region includes those of the steps before it.
  // Without tools the result is empty, whatever the traces.
  return list.empty() ? Region() : list.back()->unisolated_region_value->pull();
}

Region PCBTracePlanner::board_area() const {
  // A clockwise hole is reversed into a disc and united with the outline; a
  // disc off the board would make the copper in it board copper, ringed
  // past the board's edge. So the result is kept within the outline.
  const Region& outline = outlines->pull();
  // Depth 1 needs both parts to cover a point. Under a clockwise hole on the board both do (1 + 1
  // = 2, kept); off the board only the second does (1, dropped); a counter-clockwise hole leaves
  // only the first (1, cut out).
  return geode::split_circle_arcs(geode::concatenate(geode::split_circle_arcs(outline, 0),
                                                     subtract_arcs(outline, holes->pull())),
                                  1);
}

// Uniting first matters to board_traces: two overlapping traces would otherwise reach winding 2
// and pass its depth 1 test even off the board.
Region PCBTracePlanner::trace_union() const { return geode::split_circle_arcs(traces->pull(), 0); }

Region PCBTracePlanner::board_traces() const {
  return geode::split_circle_arcs(geode::concatenate(trace_union_value->pull(), board_area_value->pull()), 1);
}

Region PCBTracePlanner::drilled_area() const {
  Region drilled = holes->pull();
  // A clockwise contour would wind to -1 and vanish in the split at depth 0.
  orient_arcs_ccw(drilled);
  return geode::split_circle_arcs(drilled, 0);
}

// Returns text instead of throwing, so that a step can quietly yield no paths while
// expect_board_area turns the same text into an error.
std::string PCBTracePlanner::board_area_problem() const {
  const Region& board = board_area_value->pull();
  if (board.empty())
    return "The board has no outline, so there is nothing to plan: add the board's outline layer (its edge cuts).";
  // A board of metres is a design read in the wrong unit; its rings alone
  // would need more memory than planning can have.
  const geode::Vec2 size = arcs_bounding_box(board).sizes();
  // The negated form also catches a NaN that reaches the comparison.
  if (!(std::max(size.x, size.y) <= kLargestBoard))
    return geode::format("The board measures %.0f by %.0f mm, too large to plan: check the units of the design files.",
                         size.x, size.y);
  return std::string();
}

void PCBTracePlanner::expect_board_area() const {
  const std::string problem = board_area_problem();
  if (!problem.empty()) throw geode::ValueError(problem);
}

void PCBTracePlanner::update_steps() {
  try {
    retool_steps();
  } catch (...) {
    // A failure may come after some steps were already changed, so readers must be told before the
    // error goes on.
    steps->signal();
    throw;
  }
  steps->signal();
}

// Matches steps to records by position. Going from tools A, B, C to A, D leaves step 0 alone, sets
// D on step 1 and drops step 2.
void PCBTracePlanner::retool_steps() {
  const geode::Array<MachiningProperties>& records = tools->pull();
  Steps& list = steps->mutable_value();
  const size_t n = size_t(records.size());
  for (size_t k = 0; k < n; k++) {
    const MachiningProperties& record = records[int(k)];
    if (list.size() <= k) {
      // The list holds exactly k steps here, so the last one is the predecessor.
      const TraceClearingStep* previous = k == 0 ? nullptr : list[k - 1].get();
      list.push_back(new_<TraceClearingStep>(*this, record, previous));
    } else if (!(list[k]->tool->pull() == record)) {
      list[k]->tool->set(record);
    }
  }
  // Only the tail is cut, and links point backwards, so no remaining step refers to a removed one.
  if (list.size() > n) list.erase(list.begin() + std::ptrdiff_t(n), list.end());
}

}  // namespace qvd

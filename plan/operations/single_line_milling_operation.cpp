/*
 * Uses the geometry itself as the tool's path. plan() only simplifies it, without looking at the
 * tools, and gcode() takes the resulting set from computed_toolpaths and hands it to the flat or
 * the wrapped program writer.
 */
#include "operations/single_line_milling_operation.h"

#include "geometry/arc_simplification.h"

namespace qvd {
namespace {

using geode::CircleArc;
using geode::Nested;

}  // namespace

SingleLineMillingOperation::SingleLineMillingOperation(geode::PropManager& manager)
    : ClearedRegionOperation(manager) {}

SingleLineMillingOperation::~SingleLineMillingOperation() = default;

PlannedToolpaths SingleLineMillingOperation::plan() const {
  const Nested<CircleArc>& paths = geometry->pull();
  // The cleared region is the geometry as given, not its simplified copy.
  return PlannedToolpaths(Toolpaths{simplify_arcs(paths, kGeometryTolerance, false)}, paths);
}

Programs SingleLineMillingOperation::gcode() const {
  const Toolpaths& paths = computed_toolpaths->pull();
  const geode::Array<MachiningProperties>& tool_list = tools->pull();
  // This test also guards the calls to back() and paths[0] below.
  if (tool_list.empty() || paths.empty() || paths[0].total_size() == 0) return Programs();
  const MachiningProperties& tool = tool_list.back();
  const double cut_depth = depth->pull();
  const geode::Frame2& frame = machining_origin_frame->pull();
  const double dwell = spindle_start_dwell_time->pull();
  // The radius and the plan offset are read only for a wrapped program.
  if (is_4th_axis_support_enabled->pull())
    return {write_wrapped_program(paths[0], cut_depth, frame, tool, dwell, radius->pull(),
                                  plan_offset_for_4th_axis->pull())};
  return {write_tool_program(paths[0], cut_depth, frame, tool, dwell)};
}

}  // namespace qvd

/*
 * Faces the bounding box of a region rather than its outline. The two pass kinds go through
 * plan(), whose sets the base gcode() pulls and writes as one program per tool. The spiral
 * bypasses that route and is written directly for the first tool. The region reported as cleared
 * is the simplified geometry, not the area of the passes.
 */
#include "operations/facing_operation.h"

#include <cmath>

#include "geode/core/error.h"
#include "geode/core/format.h"
#include "geometry/arc_simplification.h"
#include "geometry/arc_transforms.h"
#include "operations/rectangular_spiral.h"

namespace qvd {
namespace {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;

// For y from 0 to 10 and r = 3 the passes lie at 10, 7, 4 and 1. The strip left below the last
// pass is narrower than r, so the tool's own radius covers it.
Nested<CircleArc> single_direction_passes(const geode::Box2& box, double r, double lead_in, double lead_out) {
  Nested<CircleArc> passes;
  const double x0 = box.min.x - lead_in, x1 = box.max.x + lead_out;
  for (double y = box.max.y; y >= box.min.y; y -= r)
    passes.append(geode::Array<CircleArc>{CircleArc(x0, y, 0), CircleArc(x1, y, 0)});
  return passes;
}

// Each lap takes two levels, hence the step of 2r. For y from 0 to 10 and r = 2, laps start at -2,
// 2, 6 and 10 and return at 0, 4, 8 and 12.
Nested<CircleArc> bidirectional_passes(const geode::Box2& box, double r, double lead_in, double lead_out) {
  Nested<CircleArc> passes;
  const double x0 = box.min.x - lead_in, x1 = box.max.x + lead_out;
  for (double y = box.min.y - r; y <= box.max.y; y += 2 * r)
    passes.append(geode::Array<CircleArc>{CircleArc(x0, y, 0), CircleArc(x1, y, 0), CircleArc(x1, y + r, 0),
                                          CircleArc(x0, y + r, 0)});
  return passes;
}

}  // namespace

FacingOperation::FacingOperation(geode::PropManager& manager)
    : ClearedRegionOperation(manager),
      facing_type(manager.get_or_add<FacingType>("facingType", SingleDirection)),
      lead_in(manager.get_or_add<double>("leadIn", 5.0)),
      lead_out(manager.get_or_add<double>("leadOut", 5.0)) {}

FacingOperation::~FacingOperation() = default;

PlannedToolpaths FacingOperation::plan() const {
  const Nested<CircleArc>& region = geometry->pull();
  Nested<CircleArc> cleared = simplify_arcs(region, kGeometryTolerance, false);
  const geode::Array<MachiningProperties>& tool_list = tools->pull();
  const FacingType type = facing_type->pull();
  const double in = lead_in->pull(), out = lead_out->pull();
  if (tool_list.empty()) return PlannedToolpaths(Toolpaths(1), std::move(cleared));
  if (type != SingleDirection && type != Bidirectional) return PlannedToolpaths(Toolpaths(), std::move(cleared));

  const double r = tool_radius(tool_list[0]);
  // The negated test also refuses a radius that is not a number. A radius of zero would leave y
  // unchanged and the pass loops endless.
  if (!(r > 0 && std::isfinite(r)))
    throw geode::ValueError(geode::format("The radius %g of tool T%d must be a positive number to face.", r,
                                          tool_list[0].tool_number));
  const geode::Box2 box = arcs_bounding_box(region);
  // Passes so close beside the box's size that the step vanishes never end.
  if (!((box.max.y - box.min.y) / r < 1e7))
    throw geode::ValueError(geode::format("Facing %g mm with passes %g mm apart needs too many passes.",
                                          box.max.y - box.min.y, r));
  const Nested<CircleArc> passes = type == SingleDirection ? single_direction_passes(box, r, in, out)
                                                           : bidirectional_passes(box, r, in, out);
  return PlannedToolpaths(Toolpaths(size_t(tool_list.size()), passes), std::move(cleared));
}

Programs FacingOperation::gcode() const {
  switch (facing_type->pull()) {
    // The base writer asserts at least one toolpath set per tool and plan() gives none for the
    // spiral, so this case must not reach it.
    case Spiral:
      return spiral_program();
    case SingleDirection:
    case Bidirectional:
      return MillingOperation::gcode();
  }
  // Reached when the property holds a value outside the three enumerators.
  return Programs();
}

Programs FacingOperation::spiral_program() const {
  const Nested<CircleArc>& region = geometry->pull();
  const geode::Array<MachiningProperties>& tool_list = tools->pull();
  if (tool_list.empty()) return Programs();
  const MachiningProperties& tool = tool_list[0];
  const double r = tool_radius(tool);
  const geode::Box2 box = arcs_bounding_box(region);
  const Vec2 size = box.max - box.min;
  // One short side is enough: a box 3 wide and 50 high gives no program for a tool of radius 4.
  if (r > size.x || r > size.y) return Programs();

  const RectangularSpiral spiral =
      rectangular_spiral(size.x, size.y, (box.min + box.max) / 2, r, tool.stepover, false, false);
  Nested<CircleArc> path;
  path.append(spiral.path);
  return {write_tool_program(path, depth->pull(), machining_origin_frame->pull(), tool,
                             spindle_start_dwell_time->pull())};
}

}  // namespace qvd

/*
 * Produces a rectangular pocket in two independent ways. plan() takes its outline and cleared
 * region from the geometry, while gcode() builds a spiral from the two dimensions and writes it
 * out. The geometry and the dimensions therefore have to describe the same rectangle for the two
 * results to agree. Both use the first tool only.
 */
#include "operations/rectangular_pocket_operation.h"

#include <cmath>

#include "geode/core/error.h"
#include "geode/core/format.h"
#include "geode/exact/offset.h"
#include "geometry/arc_simplification.h"
#include "operations/rectangular_spiral.h"

namespace qvd {
namespace {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;

// 1/1200 + 0.00025.
constexpr double kClearedMargin = 13.0 / 12000;

// Whether a tool of radius r fits both sides (a pass of width 2r at least).
bool fits(double r, double x, double y) { return 2 * r <= x && 2 * r <= y; }

// The last lap with a clockwise relief loop leaving each corner: each loop's
// far point lies r/2 beyond the lap's corner along the diagonal.
void append_relief_lap(geode::Array<CircleArc>& path, const SpiralLap& lap, double r) {
  // The loop's chord runs from b before the corner to b after it, so its length is b * sqrt(2) =
  // r.
  const double b = r / 1.4142135623730951;
  // The bulge comes out as -2: negative for clockwise, with an arc height of 2 * (r / 2) = r. The
  // chord's middle lies r / 2 inside the corner, so the far point lies r / 2 outside it. The
  // cutter's edge then reaches 1.5 r from the lap's corner, just past the wall corner at 1.414 r.
  const double q = -2 * r / magnitude(Vec2(b, b));
  for (const CircleArc& vertex :
       {CircleArc(lap.x_lo, lap.y_lo, 0), CircleArc(lap.x_lo, lap.y_hi - b, q), CircleArc(lap.x_lo + b, lap.y_hi, 0),
        CircleArc(lap.x_hi - b, lap.y_hi, q), CircleArc(lap.x_hi, lap.y_hi - b, 0),
        CircleArc(lap.x_hi, lap.y_lo + b, q), CircleArc(lap.x_hi - b, lap.y_lo, 0),
        CircleArc(lap.x_lo + b, lap.y_lo, q), CircleArc(lap.x_lo, lap.y_lo + b, 0)})
    path.append(vertex);
}

}  // namespace

RectangularPocketOperation::RectangularPocketOperation(geode::PropManager& manager)
    : ClearedRegionOperation(manager),
      x_dimension(manager.get_or_add<double>("rectangularPocketXDimension", 20.0)),
      y_dimension(manager.get_or_add<double>("rectangularPocketYDimension", 10.0)),
      is_generate_undercuts(manager.get_or_add<bool>("isGenerateUndercuts", true)) {}

RectangularPocketOperation::~RectangularPocketOperation() = default;

PlannedToolpaths RectangularPocketOperation::plan() const {
  const Nested<CircleArc> pocket = simplify_arcs(geometry->pull(), kGeometryTolerance, false);
  const geode::Array<MachiningProperties>& tool_list = tools->pull();
  const double x = x_dimension->pull(), y = y_dimension->pull();
  const bool undercuts = is_generate_undercuts->pull();
  // A pocket too narrow for the tool gives an empty plan here, whereas gcode() throws for it.
  if (tool_list.empty() || !fits(tool_radius(tool_list[0]), x, y))
    return PlannedToolpaths(Toolpaths(), Nested<CircleArc>());
  const double r = tool_radius(tool_list[0]);
  // Without undercuts the region is shrunk by almost r and grown by r again, which rounds its
  // corners but moves straight walls out by the margin alone. For r = 1.5 that is 1.5 - 1.498917 =
  // 0.001083 mm.
  Nested<CircleArc> cleared = undercuts ? geode::offset_arcs(pocket, kClearedMargin)
                                        : geode::offset_arcs(geode::offset_arcs(pocket, kClearedMargin - r), r);
  return PlannedToolpaths(Toolpaths{pocket}, std::move(cleared));
}

Programs RectangularPocketOperation::gcode() const {
  const geode::Array<MachiningProperties>& tool_list = tools->pull();
  if (tool_list.empty()) return Programs();
  const MachiningProperties& tool = tool_list[0];
  const double r = tool_radius(tool);
  const double x = x_dimension->pull(), y = y_dimension->pull();
  if (!fits(r, x, y))
    throw geode::ValueError(geode::format(
        "A pocket of %g by %g mm is narrower than the %g mm diameter of tool T%d.", x, y, 2 * r, tool.tool_number));
  const bool undercuts = is_generate_undercuts->pull();
  // Centring on half the sides puts the pocket's lower-left corner on the origin. With undercuts
  // the last lap is held back, because the relief lap appended next takes its place.
  RectangularSpiral spiral = rectangular_spiral(x, y, Vec2(x / 2, y / 2), r, tool.stepover, true, undercuts);
  if (undercuts) append_relief_lap(spiral.path, spiral.last, r);

  Nested<CircleArc> path;
  path.append(spiral.path);
  return {write_tool_program(path, depth->pull(), machining_origin_frame->pull(), tool,
                             spindle_start_dwell_time->pull())};
}

}  // namespace qvd

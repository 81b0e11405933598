#include "operations/helixing_operation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "geode/core/constants.h"
#include "geode/core/error.h"
#include "geode/core/format.h"
#include "geometry/arc_simplification.h"
#include "motion/cut_manager.h"

namespace qvd {
namespace {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;

// The hole must be wider than the tool by more than this.
constexpr double kMinimumClearance = 0.125;
// Each helix starts this far above the stock top.
constexpr double kHelixTop = 1.25;

// The value as "%.3f" writes it, in thousandths.
int64_t written_thousandths(double value) {
  std::ostringstream text;
  write_numbers(text, "%.3f", {value});
  double written = 0;
  const std::string digits = text.str();
  std::from_chars(digits.data(), digits.data() + digits.size(), written);
  return std::llround(written * 1000);
}

// A counter-clockwise arc to end at height z. The radius written is at least
// half the chord between the start and end as written, so that rounding never
// leaves a half circle's chord longer than its diameter.
void write_arc(std::ostream& out, double feed, const Vec2& start, const Vec2& end, double z, double radius) {
  const double chord = std::hypot(double(written_thousandths(end.x) - written_thousandths(start.x)),
                                  double(written_thousandths(end.y) - written_thousandths(start.y)));
  const double thousandths = std::max(double(written_thousandths(radius)), std::ceil(chord / 2));
  write_numbers(out, "G03 F%.0f x%.3f y%.3f z%.3f R%.3f\n", {feed, end.x, end.y, z, thousandths / 1000});
}

}  // namespace

HelixingOperation::HelixingOperation(geode::PropManager& manager)
    : ClearedRegionOperation(manager), hole_radius(manager.get_or_add<double>("holeRadius", 2.0)) {}

HelixingOperation::~HelixingOperation() = default;

PlannedToolpaths HelixingOperation::plan() const {
  Nested<CircleArc> hole = simplify_arcs(geometry->pull(), kGeometryTolerance, false);
  const geode::Array<MachiningProperties>& tool_list = tools->pull();
  const double radius = hole_radius->pull();
  if (tool_list.empty() || !(tool_radius(tool_list[0]) + kMinimumClearance < radius))
    return PlannedToolpaths(Toolpaths(), Nested<CircleArc>());
  return PlannedToolpaths(Toolpaths{hole}, hole);
}

Programs HelixingOperation::gcode() const {
  const geode::Array<MachiningProperties>& tool_list = tools->pull();
  const double hole = hole_radius->pull();
  if (tool_list.empty()) return Programs();
  const MachiningProperties& tool = tool_list[0];
  const double r = tool_radius(tool);
  if (!(r > 0 && std::isfinite(r)))
    throw geode::ValueError(geode::format("The radius %g of tool T%d must be a positive number to bore a hole.",
                                          r, tool.tool_number));
  if (!(r + kMinimumClearance < hole)) return Programs();
  if (!(tool.ramp_angle > 0 && tool.ramp_angle < 90))
    throw geode::ValueError(geode::format("The ramp angle %g of tool T%d must lie between 0 and 90 degrees.",
                                          tool.ramp_angle, tool.tool_number));
  const double cut_depth = depth->pull();
  const FormatterSettings settings = tool_program_settings(tool, cut_depth, spindle_start_dwell_time->pull());
  const double bottom = -std::abs(cut_depth);
  const double final_radius = hole - r;
  // Only the translation: a turn about the hole's own centre changes nothing.
  const Vec2 center = machining_origin_frame->pull().t;
  const double feed = settings.cutting_feed;

  std::ostringstream out;
  write_program_header(settings, out, center, tool.tool_number);
  for (double k = r; k <= hole;) {
    k = std::min(final_radius, k);
    write_reapproach(settings, out, center);
    // The drop per turn is the radius (not the circumference) times the
    // ramp's tangent: never steeper than the ramp.
    const double drop = std::tan(tool.ramp_angle * geode::pi / 180) * k;
    if (!((std::abs(cut_depth) + kHelixTop) / drop < 1e7))
      throw geode::ValueError(geode::format("A helix dropping %g mm per turn needs too many turns.", drop));
    const Vec2 east = center + Vec2(k, 0), west = center - Vec2(k, 0);
    Vec2 at = center;
    // Turns while the turn's level is above the depth; every half circle
    // stops at the bottom and the last one ends on it.
    for (double level = -kHelixTop; std::abs(cut_depth) > level; level += drop) {
      const bool last = !(std::abs(cut_depth) > level + drop);
      write_arc(out, feed, at, east, std::max(bottom, -level), k);
      write_arc(out, feed, east, west, last ? bottom : std::max(bottom, -(drop / 2 + level)), k);
      at = west;
    }
    write_numbers(out, "G03 F%.0f i%.3f\n", {feed, k});
    if (k == final_radius) break;
    k += r;
  }
  write_program_footer(settings, out);
  return {out.str()};
}

}  // namespace qvd

#include "operations/roughing_operation.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "geode/error.h"
#include "geode/format.h"
#include "geometry/arc_transforms.h"

namespace qvd {
namespace {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;

// Single-precision constants of the pass count above the model.
constexpr double kPassRounding = double(0.95f);
constexpr double kTopAllowance = double(0.004f);

}  // namespace

RoughingOperation::RoughingOperation(geode::PropManager& manager) : PocketOperation(manager) {}

RoughingOperation::~RoughingOperation() = default;

std::string RoughingOperation::write_gcode(const std::vector<Nested<CircleArc>>& levels, bool reverse) {
  reverse_paths = reverse;
  const geode::Array<MachiningProperties>& tool_list = tools->pull();
  const geode::Frame2 frame = machining_origin_frame->pull();
  if (tool_list.empty() || levels.empty()) return std::string();
  if (!(level_spacing > 0 && std::isfinite(level_spacing)))
    throw geode::ValueError(geode::format("The level spacing %g of roughing must be a positive number.",
                                          level_spacing));
  if (offset_z != 0 && !(step_down > 0 && std::isfinite(step_down)))
    throw geode::ValueError(geode::format("The step down %g of roughing must be a positive number.", step_down));
  const MachiningProperties tool = tool_list[0];
  FormatterSettings settings = tool_settings(tool, spindle_start_dwell_time->pull());
  settings.total_depth = level_spacing;

  // The sets of a level's rings, moved by the frame; nothing past the last level.
  auto level_paths = [&](size_t level) {
    geometry->set(level < levels.size() ? levels[level] : Nested<CircleArc>());
    Toolpaths paths = computed_toolpaths->pull();
    for (Nested<CircleArc>& set : paths) set = transform_arcs(frame, set);
    return paths;
  };
  auto has_vertex = [](const Toolpaths& paths) { return !paths.empty() && paths[0].total_size() > 0; };
  std::ostringstream out;
  // Every set after a reapproach to the first set's start.
  auto write_sets = [&](const Toolpaths& paths) {
    if (!has_vertex(paths)) return;
    for (const Nested<CircleArc>& set : paths) {
      write_reapproach(settings, out, first_vertex(paths[0]));
      write_contours(settings, out, set);
    }
  };

  size_t first;
  double base;
  if (offset_z == 0) {
    first = 1;
    settings.start_depth = -2 * level_spacing;
    base = -level_spacing;
  } else {
    first = offset_z > 0 ? size_t(std::min(double(levels.size()), std::trunc(offset_z / level_spacing))) : 0;
    settings.start_depth = -2 * step_down;
    base = offset_z - level_spacing;
  }
  const Toolpaths top = level_paths(first);
  // Without rings on the first level the program starts over the origin.
  write_program_header(settings, out, has_vertex(top) ? first_vertex(top[0]) : frame.t, tool.tool_number);
  for (const Nested<CircleArc>& set : top) write_contours(settings, out, set);

  // Passes above a model whose top lies below the stock top (none, or a
  // count of 0 or below, otherwise); the step down only changes with passes.
  pass_count = 0;
  if (offset_z != 0) {
    const double passes = std::trunc(-offset_z / step_down + kPassRounding);
    if (!(std::abs(passes) < std::numeric_limits<int32_t>::max()))
      throw geode::ValueError(geode::format(
          "Roughing %g mm above the model in steps of %g mm takes too many passes.", -offset_z, step_down));
    pass_count = int32_t(passes);
  }
  if (pass_count > 0) {
    const double reach = -offset_z - kTopAllowance;
    step_down = std::min(reach / pass_count, reach);
  }
  for (int k = 1; k < pass_count; k++) {
    const Toolpaths paths = level_paths(0);
    settings.start_depth = -(k + 2) * step_down;
    write_sets(paths);
  }

  for (size_t level = first + 1; level < levels.size(); level++) {
    const Toolpaths paths = level_paths(level);
    const bool below_stock = stock_size_z + settings.start_depth < 0;
    settings.start_depth = below_stock ? -stock_size_z - level_spacing : base - double(level) * level_spacing;
    write_sets(paths);
    write_retract(settings, out);
    if (below_stock) break;
  }
  write_program_footer(settings, out);
  return out.str();
}

}  // namespace qvd

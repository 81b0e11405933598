#include "operations/roughing_operation.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include "geode/core/error.h"
#include "geode/core/format.h"
#include "geode/core/parallel.h"
#include "geode/exact/offset.h"
#include "geometry/arc_simplification.h"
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

// Every ring costs an arrangement of about as many arcs as the level has
// vertices, and a level cut from a mesh has as many as the mesh is fine (a
// housing of 7,400 facets took 53 CPU s and 1.35 GB).
Nested<CircleArc> coarse_relief_level(const Nested<CircleArc>& level) {
  if (!level.total_size()) return level;
  return simplify_arcs(geode::offset_arcs(level, -kReliefLevelTolerance), kReliefLevelTolerance, false);
}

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

  // Passes above a model whose top lies below the stock top (none, or a
  // count of 0 or below, otherwise); the step down only changes with passes.
  const double passes = offset_z != 0 ? std::trunc(-offset_z / step_down + kPassRounding) : 0;
  // Refused before any level is planned.
  if (!(std::abs(passes) < std::numeric_limits<int32_t>::max())) {
    pass_count = 0;
    throw geode::ValueError(geode::format(
        "Roughing %g mm above the model in steps of %g mm takes too many passes.", -offset_z, step_down));
  }
  const int32_t passes_above = int32_t(passes);
  const double reach = -offset_z - kTopAllowance;
  const double pass_step = passes_above > 0 ? std::min(reach / passes_above, reach) : step_down;

  // The start depth of every level after the first, down to the first one
  // below the stock.
  std::vector<std::pair<size_t, double>> level_depths;
  double depth = passes_above > 1 ? -(passes_above + 1) * pass_step : settings.start_depth;
  for (size_t level = first + 1; level < levels.size(); level++) {
    const bool below_stock = stock_size_z + depth < 0;
    depth = below_stock ? -stock_size_z - level_spacing : base - double(level) * level_spacing;
    level_depths.emplace_back(level, depth);
    if (below_stock) break;
  }

  // The rings of every level cut, planned up front with the levels in
  // parallel (equal levels once); nothing past the last level.
  std::vector<size_t> wanted{first};
  if (passes_above > 1) wanted.push_back(0);
  for (const auto& level_depth : level_depths) wanted.push_back(level_depth.first);
  const Nested<CircleArc> none;
  const auto region = [&](size_t level) -> const Nested<CircleArc>& {
    return level < levels.size() ? levels[level] : none;
  };
  std::vector<size_t> distinct, plan_of(wanted.size());
  for (size_t w = 0; w < wanted.size(); w++) {
    size_t d = 0;
    while (d < distinct.size() && !(region(distinct[d]) == region(wanted[w]))) d++;
    if (d == distinct.size()) distinct.push_back(wanted[w]);
    plan_of[w] = d;
  }
  struct Planned {
    Toolpaths paths;
    std::exception_ptr error;
  };
  const std::vector<Planned> planned = geode::parallel_map(distinct.size(), [&](size_t d) {
    Planned result;
    try {
      result.paths = plan_rings(coarse_relief_level(region(distinct[d])), tool_list, reverse).paths;
    } catch (...) {
      result.error = std::current_exception();
    }
    return result;
  });
  // The sets of a level's rings, moved by the frame, in the order of
  // `wanted`; the geometry steps through the levels as they are written.
  size_t next_wanted = 0;
  auto level_paths = [&](size_t level) {
    geometry->set(region(level));
    const Planned& plan = planned[plan_of[next_wanted++]];
    if (plan.error) std::rethrow_exception(plan.error);
    Toolpaths paths = plan.paths;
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

  const Toolpaths top = level_paths(first);
  // Without rings on the first level the program starts over the origin.
  write_program_header(settings, out, has_vertex(top) ? first_vertex(top[0]) : frame.t, tool.tool_number);
  for (const Nested<CircleArc>& set : top) write_contours(settings, out, set);

  pass_count = passes_above;
  step_down = pass_step;
  if (pass_count > 1) {
    const Toolpaths paths = level_paths(0);
    for (int k = 1; k < pass_count; k++) {
      settings.start_depth = -(k + 2) * step_down;
      write_sets(paths);
    }
  }

  for (const auto& level_depth : level_depths) {
    const Toolpaths paths = level_paths(level_depth.first);
    settings.start_depth = level_depth.second;
    write_sets(paths);
    write_retract(settings, out);
  }
  write_program_footer(settings, out);
  return out.str();
}

}  // namespace qvd

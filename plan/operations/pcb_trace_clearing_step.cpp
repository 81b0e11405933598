#include <algorithm>
#include <cmath>

#include "geode/exact/offset.h"
#include "geode/exact/split.h"
#include "geometry/arc_region_boolean.h"
#include "geometry/arc_transforms.h"
#include "geometry/clearing_offsets.h"
#include "geometry/region_operations.h"
#include "geometry/separating_region.h"
#include "operations/milling_operation.h"
#include "operations/pcb_trace_planner.h"

namespace qvd {
namespace {

using geode::Compute;
using geode::new_;
using geode::Prop;
using Region = PCBTracePlanner::Region;
using Step = PCBTracePlanner::TraceClearingStep;

// Simplification of the rings, as open paths.
constexpr double kPathTolerance = 0.00025;
// The programs write an arc whose sagitta is at most 0.002 mm as a straight
// line, which cuts up to that much closer to the copper around it; the paths
// keep this much more than the tool radius from the copper, so that no cut
// comes closer to it than the radius less 0.001 mm.
constexpr double kCopperMargin = 0.002;
// Margins so that a clearing area reaches just past a tool's own width, and a
// swept area overlaps its neighbours.
constexpr double kClearingGrowthMargin = 0.00075;
constexpr double kTraceSweptMargin = 0.0025;

// The paths less those wholly inside the drilled area: around a hole in the
// copper the ring runs inside the hole, which the drill takes out anyway.
Region without_paths_in(const Region& paths, const Region& drilled) {
  if (drilled.empty() || paths.empty()) return paths;
  const geode::Array<int> inside = combine_arcs_exact_with_edges(drilled, paths, 1).second;
  std::vector<bool> drop(size_t(paths.size()), false);
  for (const int i : inside) drop[size_t(i)] = true;
  Region kept;
  for (int i = 0; i < paths.size(); i++)
    if (!drop[size_t(i)]) kept.append(paths[i]);
  return kept;
}

// The paths along which a tool of radius r reaches into the area.
Region paths_reaching(const Region& paths, const Region& area, double r) {
  if (paths.empty()) return paths;
  const geode::Array<int> away =
      combine_arcs_exact_with_edges_outside(geode::offset_arcs(area, r), paths, 1).second;
  std::vector<bool> drop(size_t(paths.size()), false);
  for (const int i : away) drop[size_t(i)] = true;
  Region kept;
  for (int i = 0; i < paths.size(); i++)
    if (!drop[size_t(i)]) kept.append(paths[i]);
  return kept;
}

bool same_value(double a, double b) { return !(a < b) && !(a > b); }
bool same_value(bool a, bool b) { return a == b; }

}  // namespace

template<class T>
Step::StabilizedValueRef<T>::StabilizedValueRef(std::function<T()> evaluate)
    : source(new_<Compute<T>>(std::move(evaluate))),
      held(new_<Prop<T>>(std::string(), source->pull())),
      listener_(geode::listen(*source, [source = source.get(), held = held.get()] {
        const T value = source->pull();
        if (!same_value(value, held->pull())) held->set(value);
      })) {}

Step::TraceClearingStep(const PCBTracePlanner& planner, const MachiningProperties& tool,
                        const TraceClearingStep* previous)
    : planner(planner),
      previous(previous),
      tool(new_<Prop<MachiningProperties>>("tool", tool)),
      toolpaths_value(new_<Compute<Region>>([this] { return toolpaths(); })),
      cleared_region_value(new_<Compute<Region>>([this] { return cleared_region(); })),
      unisolated_region_value(new_<Compute<Region>>([this] { return unisolated_region(); })),
      tool_radius([this] { return qvd::tool_radius(this->tool->pull()); }),
      tool_stepover([this] { return this->tool->pull().stepover; }),
      max_cut_connection_length([this] { return max_link_distance(this->tool->pull()); }),
      clearing_width([this] { return std::max(2.5 * tool_radius.pull(), this->planner.min_trace_clearance->pull()); }),
      isolation_pass([this] {
        if (this->previous && !this->previous->cleared_region_value->pull().empty()) return false;
        return 2 * tool_radius.pull() >= this->planner.min_trace_clearance->pull();
      }) {}

Step::~TraceClearingStep() = default;

Region Step::toolpaths() const {
  const double r = tool_radius.pull(), s = tool_stepover.pull(), L = max_cut_connection_length.pull();
  // Nothing for a board that cannot be planned; the planner's programs
  // report why.
  if (!planner.board_area_problem().empty()) return Region();
  const Region& board_traces = planner.board_traces_value->pull();
  // Isolation rings are linked only through the area outside them, never
  // across the band within the radius of the copper (as across the neck
  // between two pieces of copper closer than the tool's diameter).
  if (isolation_pass.pull())
    return without_paths_in(offset_closed_exact(board_traces, -(r + kCopperMargin), 1, 1, L, kPathTolerance),
                            planner.drilled_area_value->pull());

  const Region& board = planner.board_area_value->pull();
  const Region& traces = planner.trace_union_value->pull();
  const Region& drilled = planner.drilled_area_value->pull();
  Region area;
  if (previous && planner.detail_tool_only_for_isolation->pull()) {
    area = previous->unisolated_region_value->pull();
  } else {
    area = subtract_arcs(board, traces);
    if (!drilled.empty()) area = subtract_arcs(area, drilled);
    if (previous) area = subtract_arcs(area, previous->cleared_region_value->pull());
  }
  const double t = 2 * r + kClearingGrowthMargin;
  const double w = clearing_width.pull();
  if (std::isfinite(w)) {
    const geode::Box2 box = arcs_bounding_box(board);
    const geode::Vec2 size = box.max - box.min;
    if (0.5 * std::min(size.x, size.y) > w) {
      area.extend(geode::offset_arcs(board_traces, std::max(0.0, w - t)));
      area = geode::split_circle_arcs(area, 1);
    }
  }
  Region clearing = geode::offset_arcs(area, t);
  const double u = planner.thin_feature_threshold->pull();
  if (u > 0) clearing = round_trip_offset_arcs(clearing, u);
  clearing = subtract_arcs(clearing, traces);
  if (!drilled.empty()) clearing = subtract_arcs(clearing, drilled);
  // The first ring a little farther in, the later ones 2 r s apart as ever.
  const double d = r + kCopperMargin;
  const Region paths = offset_closed_exact(clearing, d, 2 * s * r / d, -1, L, kPathTolerance);
  // A path whose tool never reaches the area to clear only cuts again what
  // is cut already (as beside a gap too narrow for the tool): it costs a
  // plunge and clears nothing.
  return paths_reaching(paths, area, r);
}

Region Step::cleared_region() const {
  Region swept = geode::offset_open_arcs(toolpaths_value->pull(), tool_radius.pull() + kTraceSweptMargin);
  if (!previous) return swept;
  swept.extend(previous->cleared_region_value->pull());
  return geode::split_circle_arcs(swept, 0);
}

Region Step::unisolated_region() const {
  return arcs_region_boolean3(planner.trace_union_value->pull(), cleared_region_value->pull(),
                              planner.board_area_value->pull());
}

template class Step::StabilizedValueRef<double>;
template class Step::StabilizedValueRef<bool>;

}  // namespace qvd

#include "plans/OPCBPlanner.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "geometry/arc_transforms.h"
#include "motion/gcode_parser.h"

namespace {

using Region = geode::Nested<geode::CircleArc>;

OPCBPlanner::SideOperations makeSideOperations() {
  const geode::Ref<geode::PropManager> interiorManager = geode::new_<geode::PropManager>();
  const geode::Ref<geode::PropManager> exteriorManager = geode::new_<geode::PropManager>();
  OPCBPlanner::SideOperations side{geode::new_<qvd::PCBTracePlanner>(),
                                   geode::new_<qvd::ProfileOperation>(*interiorManager),
                                   geode::new_<qvd::ProfileOperation>(*exteriorManager)};
  side.interiorProfile->exterior->set(false);
  side.exteriorProfile->exterior->set(true);
  return side;
}

geode::Ref<qvd::PCBCutBuilder> makeCutBuilder() {
  const geode::Ref<geode::PropManager> manager = geode::new_<geode::PropManager>();
  return geode::new_<qvd::PCBCutBuilder>(*manager);
}

// Turns the four regions by the rotation about the centre of the extent.
void rotateDesign(OPCBPlannerArgs& args) {
  const geode::Vec2 center = (args.extent.min + args.extent.max) / 2;
  const bool moved = center != geode::Vec2();
  for (Region* region : {&args.topTraces, &args.bottomTraces, &args.holes, &args.outline}) {
    Region turned = moved ? qvd::translate_arcs(std::move(*region), -center) : std::move(*region);
    turned = qvd::rotate_arcs(turned, args.rotation);
    *region = moved ? qvd::translate_arcs(std::move(turned), center) : std::move(turned);
  }
}

// The board turned over about the Y axis: mirrored across x = 0, then
// reversed so that material stays counter-clockwise.
Region turnedOver(Region region) {
  qvd::mirror_arcs(region, geode::Vec2(0, 0), 0);
  geode::reverse_arcs(region);
  return region;
}

}  // namespace

OPCBPlanner::OPCBPlanner()
    : m_sides{makeSideOperations(), makeSideOperations()}, m_cutBuilder(makeCutBuilder()) {
  registerMetaTypes();
}

OPCBPlanner::~OPCBPlanner() = default;

void OPCBPlanner::registerMetaTypes() {
  qRegisterMetaType<OPCBPlannerArgs>("OPCBPlannerArgs");
  qRegisterMetaType<OPCBPlanner::BoardSide>("OPCBPlanner::BoardSide");
  qRegisterMetaType<OPCBPlanner::BoardSidePlan>("OPCBPlanner::BoardSidePlan");
}

void OPCBPlanner::start(OPCBPlannerArgs args, OPCBPlanner::BoardSide sideToPlanFirst) {
  if (isPlanning())
    return;
  if (!updateProgress(1))
    return;
  rotateDesign(args);
  double minTraceToolRadius = std::numeric_limits<double>::infinity();
  for (const qvd::MachiningProperties& tool : args.traceTools)
    minTraceToolRadius = std::min(minTraceToolRadius, tool.reference_radius);

  // A face's share of the progress follows its copper, which most of the
  // time goes into: a face without copper is done in a moment.
  const BoardSide faces[] = {sideToPlanFirst, sideToPlanFirst == Top ? Bottom : Top};
  const auto weight = [&args](BoardSide face) {
    return 1.0 + double((face == Top ? args.topTraces : args.bottomTraces).total_size());
  };
  const double firstShare = weight(faces[0]) / (weight(faces[0]) + weight(faces[1]));
  const double firstEnd = 1 + 98 * firstShare;
  const std::pair<double, double> bands[] = {{1, firstEnd}, {firstEnd, 99}};
  for (int k = 0; k < 2; ++k) {
    if (!planFace(faces[k], args, minTraceToolRadius, bands[k].first, bands[k].second))
      return;
    if (!updateProgress(k == 0 ? int(bands[k].second) : 100))
      return;
  }
}

bool OPCBPlanner::planFace(BoardSide face, const OPCBPlannerArgs& args, double minTraceToolRadius, double from,
                           double to) {
  // After each part of the work, its end as a share of the face's time on
  // a large board (measured: the clearing steps take most of it).
  const auto reached = [this, from, to](double share) { return updateProgress(int(from + (to - from) * share)); };
  BoardSidePlan result;
  const bool bottom = face == Bottom;
  const Region copper = bottom ? turnedOver(args.bottomTraces) : args.topTraces;
  const Region holes = bottom ? turnedOver(args.holes) : args.holes;
  const Region outline = bottom ? turnedOver(args.outline) : args.outline;

  m_cutBuilder->traces->set(copper);
  m_cutBuilder->outline->set(outline);
  m_cutBuilder->holes->set(holes);
  m_cutBuilder->trace_clearance->set(args.traceClearance);
  m_cutBuilder->min_trace_tool_radius->set(minTraceToolRadius);

  qvd::PCBTracePlanner& traces = *m_sides[face].tracePlanner;
  traces.outlines->set(outline);
  traces.holes->set(holes);
  traces.traces->set(copper);
  traces.trace_depth->set(-args.traceDepth);
  traces.tools->set(args.traceTools);
  traces.machining_origin_frame->set(args.machiningOriginFrame);
  traces.min_trace_clearance->set(args.traceClearance);
  traces.detail_tool_only_for_isolation->set(!args.useDetailToolEverywhere);
  traces.spindle_start_dwell_time->set(args.spindleStartDwellTime);
  if (!reached(0.02))
    return false;

  // The isolation's parts are pulled one by one; a pull that finds its
  // value computed costs nothing. An empty board computes nothing here:
  // the program's pull below says why it cannot be planned.
  const bool plannable = !traces.board_area_value->pull().empty();
  if (!reached(0.06))
    return false;
  if (plannable) {
    traces.trace_union_value->pull();
    if (!reached(0.10))
      return false;
    traces.board_traces_value->pull();
    traces.drilled_area_value->pull();
    if (!reached(0.14))
      return false;
  }
  // Each tool's step: its paths, then what it clears and leaves.
  const qvd::PCBTracePlanner::Steps& steps = traces.steps->pull();
  const double stepShare = 0.76 / double(std::max<size_t>(1, steps.size()));
  for (size_t k = 0; k < steps.size() && plannable; ++k) {
    steps[k]->toolpaths_value->pull();
    if (!reached(0.14 + stepShare * (double(k) + 0.2)))
      return false;
    steps[k]->unisolated_region_value->pull();
    if (!reached(0.14 + stepShare * double(k + 1)))
      return false;
  }
  result[Traces].program = qvd::parse_gcode(traces.gcode_value->pull());
  result[Traces].uncut = traces.unisolated_region_value->pull();
  if (!reached(0.94))
    return false;

  SectionPlan holesPlan =
      cutSection(*m_sides[face].interiorProfile, m_cutBuilder->interior_cutouts_value->pull(), args);
  if (!reached(0.97))
    return false;

  SectionPlan outlinePlan =
      cutSection(*m_sides[face].exteriorProfile, m_cutBuilder->exterior_region_value->pull(), args);
  if (!reached(0.99))
    return false;

  result[Holes] = std::move(holesPlan);
  result[Outline] = std::move(outlinePlan);
  emit finished(face, result);
  return true;
}

OPCBPlanner::SectionPlan OPCBPlanner::cutSection(qvd::ProfileOperation& profile, const Region& contours,
                                                 const OPCBPlannerArgs& args) {
  profile.geometry->set(contours);
  profile.depth->set(-args.boardThickness);
  profile.tools->set(args.cutTools);
  profile.spindle_start_dwell_time->set(args.spindleStartDwellTime);
  profile.machining_origin_frame->set(args.machiningOriginFrame);
  SectionPlan plan;
  plan.uncut = profile.uncleared_region->pull();
  plan.program = qvd::parse_gcode(profile.computed_gcode->pull());
  return plan;
}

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

  const BoardSide faces[] = {sideToPlanFirst, sideToPlanFirst == Top ? Bottom : Top};
  int base = 0;
  for (BoardSide face : faces) {
    if (!planFace(face, args, minTraceToolRadius, base))
      return;
    base += 50;
    if (!updateProgress(base))
      return;
  }
}

bool OPCBPlanner::planFace(BoardSide face, const OPCBPlannerArgs& args, double minTraceToolRadius, int base) {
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
  if (!updateProgress(base + 2))
    return false;

  // The isolation's parts are pulled one by one, each followed by a report
  // at the share of a face's time it takes on a large board; a pull that
  // finds its value computed costs nothing. An empty or oversized board
  // computes nothing here: the program's pull below says why.
  const bool plannable = !traces.board_area_value->pull().empty();
  if (!updateProgress(base + 4))
    return false;
  if (plannable) {
    traces.trace_union_value->pull();
    if (!updateProgress(base + 7))
      return false;
    traces.board_traces_value->pull();
    traces.drilled_area_value->pull();
    if (!updateProgress(base + 10))
      return false;
  }
  // Each tool's clearing step: its paths, then what it clears and leaves.
  const qvd::PCBTracePlanner::Steps& steps = traces.steps->pull();
  const int stepCount = int(steps.size());
  constexpr int kStepsShare = 25;
  for (int k = 0; k < stepCount && plannable; ++k) {
    steps[size_t(k)]->toolpaths_value->pull();
    if (!updateProgress(base + 10 + (2 * k + 1) * kStepsShare / (2 * stepCount)))
      return false;
    steps[size_t(k)]->unisolated_region_value->pull();
    if (!updateProgress(base + 10 + (k + 1) * kStepsShare / stepCount))
      return false;
  }
  result[Traces].program = qvd::parse_gcode(traces.gcode_value->pull());
  result[Traces].uncut = traces.unisolated_region_value->pull();
  if (!updateProgress(base + 38))
    return false;

  SectionPlan holesPlan =
      cutSection(*m_sides[face].interiorProfile, m_cutBuilder->interior_cutouts_value->pull(), args);
  if (!updateProgress(base + 44))
    return false;

  SectionPlan outlinePlan =
      cutSection(*m_sides[face].exteriorProfile, m_cutBuilder->exterior_region_value->pull(), args);
  if (!updateProgress(base + 49))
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

/*
 * Computes the engraving and cut-out programs of a placed SVG design, together with the regions
 * the tools leave uncut. A run goes through either the basic handling, which treats the drawing as
 * one region, or the advanced one, which sorts shapes by colour class. Both set the inputs of a
 * milling operation, pull its G-code and uncleared region, and collect them in one result under
 * key 0 for engraving, 1 for cut-out and 2 for single lines. Each progress step can end the run,
 * in which case finished is not emitted.
 */
#include "plans/OSVGPlanner.h"

#include <QFile>
#include <algorithm>
#include <limits>
#include <string>

#include "geode/exact/offset.h"
#include "geode/exact/split.h"
#include "geometry/arc_transforms.h"
#include "geometry/region_operations.h"
#include "motion/gcode_parser.h"
#include "plans/MakeOperation.h"
#include "plans/OSVGPlan.h"
#include "plans/OutputFolder.h"
#include "plans/PlansLogging.h"
#include "plans/RectangleRegion.h"

namespace {

using Region = geode::Nested<geode::CircleArc>;

// Colour classes of the layered handling.
constexpr int kOuterCutout = 0;
constexpr int kInnerCutout = 1;
constexpr int kEngraving = 2;
constexpr int kSingleLine = 3;

// A positive distance grows a counter-clockwise region and a negative one shrinks it, so callers
// orient the contours first.
Region offsetRegion(const Region& region, double distance) {
  return distance == 0 ? region : geode::offset_arcs(region, distance);
}

// The contours of every region of the class, in order, unchanged.
Region regionsOfClass(const std::vector<qvd::ColorRegion>& regions, int colorClass) {
  Region contours;
  for (const qvd::ColorRegion& region : regions)
    if (region.color_class() == colorClass)
      contours.extend(region.arcs());
  return contours;
}

}  // namespace

// The operations live as long as the planner and are reused by each run. An input keeps its last
// value, so a run must set whatever its result depends on.
OSVGPlanner::OSVGPlanner(QObject* parent)
    : OGeneratedPlanner(parent),
      m_profile(makeOperation<qvd::ProfileOperation>()),
      m_pocket(makeOperation<qvd::PocketOperation>()),
      m_singleLine(makeOperation<qvd::SingleLineMillingOperation>()) {
  registerMetaTypes();
}

OSVGPlanner::~OSVGPlanner() = default;

void OSVGPlanner::registerMetaTypes() {
  qRegisterMetaType<geode::Frame2>("geode::Frame2");
  qRegisterMetaType<OSVGPlannerGeometry>("OSVGPlannerGeometry");
  qRegisterMetaType<OSVGPlannerArgs>("OSVGPlannerArgs");
  qRegisterMetaType<OSVGPlannerResult>("OSVGPlannerResult");
}

void OSVGPlanner::start(OSVGPlannerArgs args) {
  if (isPlanning())
    return;
  OSVGPlannerResult result;
  const bool done = args.experimentalFlags.useNewSvgHandlingLogic() ? runAdvanced(args, result)
                                                                    : runBasic(args, result);
  // The last point at which a run can still be stopped; after it the result is delivered.
  if (!done || !updateProgress(95))
    return;
  emit finished(result);
  updateProgress(100);
}

void OSVGPlanner::setCommon(qvd::MillingOperation& operation, double depth,
                            const geode::Array<qvd::MachiningProperties>& tools, const OSVGPlannerArgs& args) {
  // Callers pass a positive depth and the operation gets a negative one: 0.15 becomes -0.15.
  operation.depth->set(-depth);
  operation.machining_origin_frame->set(args.g55FromLoaded);
  operation.tools->set(tools);
  operation.spindle_start_dwell_time->set(args.spindleStartDwellTime);
}

void OSVGPlanner::setFourthAxis(qvd::MillingOperation& operation, const OSVGPlannerArgs& args) {
  const ExperimentalFlags& flags = args.experimentalFlags;
  // Set even when it is off, because an earlier run may have left it on. The values below are then
  // left as they were.
  operation.is_4th_axis_support_enabled->set(flags.enable4thAxisSupport());
  if (!flags.enable4thAxisSupport())
    return;
  operation.radius->set(flags.fourthAxisRadius());
  operation.z_of_4th_axis_centerline->set(flags.fourthAxisCenterlineZ());
  operation.wrapped_gcode_output_file->set(flags.wrappedGcodeOutputFile());
  operation.plan_offset_for_4th_axis->set(args.planOffsetFor4thAxis);
}

// Joins the operation's texts into one program before parsing, and replaces what the key held
// before. The unparsed texts are returned for the wrapped file.
qvd::Programs OSVGPlanner::storePrograms(qvd::MillingOperation& operation, int key, OSVGPlannerResult& result) {
  const qvd::Programs texts = operation.computed_gcode->pull();
  std::string all;
  for (const std::string& text : texts)
    all += text;
  result.programs.insert(key, {qvd::parse_gcode(all)});
  return texts;
}

void OSVGPlanner::takeUncut(const Region& uncut, const OSVGPlannerArgs& args, OSVGPlannerResult& result) {
  result.uncutRegion.extend(qvd::transform_arcs(args.placementFrame, uncut));
}

bool OSVGPlanner::runBasic(const OSVGPlannerArgs& args, OSVGPlannerResult& result) {
  if (!updateProgress(1))
    return false;
  const Region& design = args.design.designRegion;
  Region outline = design;
  // With each contour turned counter-clockwise, the split at depth 0 gives the union of their
  // insides, which fills the holes: a ring becomes a full disc, the outline to cut around.
  qvd::orient_arcs_ccw(outline);
  outline = geode::split_circle_arcs(outline, 0);
  if (!args.cutoutTools.empty() && args.cutoutPlacement != OSVGPlan::Outside) {
    const double r = args.cutoutTools[0].reference_radius;
    // The profile runs outside the contour, so the contour is shrunk to bring the tool inwards.
    // With a radius of 1.5, Middle shrinks it by 1.5, so that the tool's centre follows the drawn
    // line, and Inside by 3, so that the whole tool stays within it.
    outline = offsetRegion(outline, args.cutoutPlacement == OSVGPlan::Middle ? -r : -2 * r);
  }
  if (!updateProgress(5))
    return false;

  if (args.cutCutout && !args.cutoutTools.empty() && !args.experimentalFlags.enable4thAxisSupport()) {
    qvd::ProfileOperation& profile = *m_profile;
    profile.depth->set(-args.stockThickness);
    profile.exterior->set(true);
    profile.geometry->set(outline);
    profile.machining_origin_frame->set(args.g55FromLoaded);
    profile.tools->set(args.cutoutTools);
    profile.spindle_start_dwell_time->set(args.spindleStartDwellTime);
    storePrograms(profile, 1, result);
    takeUncut(profile.uncleared_region->pull(), args, result);
  }
  if (!updateProgress(50))
    return false;

  if (args.cutEngraving && !args.engravingTools.empty()) {
    qvd::PocketOperation& pocket = *m_pocket;
    setCommon(pocket, args.engravingDepth, args.engravingTools, args);
    setFourthAxis(pocket, args);
    // For a ring-shaped design, WithinCutout clears only the hole, Everywhere clears the whole
    // stock except the ring, and the default clears the ring itself.
    switch (args.invertMode) {
      case OSVGPlan::WithinCutout:
        pocket.geometry->set(qvd::subtract_arcs(outline, design));
        break;
      case OSVGPlan::Everywhere:
        // The stock box is turned back by the inverse placement into the design's own coordinates,
        // because the subtraction needs both regions in the same frame.
        pocket.geometry->set(
            qvd::subtract_arcs(qvd::transform_arcs(args.placementFrame.inverse(), rectangleRegion(args.stockBox)),
                               design));
        break;
      default:
        pocket.geometry->set(design);
        break;
    }
    storePrograms(pocket, 0, result);
    takeUncut(pocket.uncleared_region->pull(), args, result);
  }
  return true;
}

bool OSVGPlanner::runAdvanced(const OSVGPlannerArgs& args, OSVGPlannerResult& result) {
  if (!updateProgress(1))
    return false;
  const ExperimentalFlags& flags = args.experimentalFlags;
  const bool wrapping = flags.enable4thAxisSupport() && !flags.wrappedGcodeOutputFile().empty();
  qvd::Programs wrapped;

  if (args.cutCutout && !args.cutoutTools.empty() && !flags.enable4thAxisSupport()) {
    // The smallest radius of the cut-out tools sets the offsets here, while the basic handling
    // takes the first tool's. The list is not empty at this point, so infinity does not remain.
    double r = std::numeric_limits<double>::infinity();
    for (const qvd::MachiningProperties& tool : args.cutoutTools)
      r = std::min(r, tool.reference_radius);
    Region outer;
    Region inner;
    for (const qvd::ColorRegion& region : args.design.colorRegions) {
      const int colorClass = region.color_class();
      if (colorClass != kOuterCutout && colorClass != kInnerCutout)
        continue;
      Region contours = region.arcs();
      qvd::orient_arcs_ccw(contours);
      if (colorClass == kOuterCutout) {
        const int placement = args.outerCutoutPlacement;
        outer.extend(offsetRegion(contours, placement == OSVGPlan::Outside  ? 0
                                            : placement == OSVGPlan::Middle ? -r
                                                                            : -2 * r));
      } else {
        const int placement = args.innerCutoutPlacement;
        // The reverse of the outer case, since this profile runs inside the contour: with r = 1,
        // Outside grows it by 2, Middle by 1 and Inside leaves it as drawn.
        inner.extend(offsetRegion(contours, placement == OSVGPlan::Outside  ? 2 * r
                                            : placement == OSVGPlan::Middle ? r
                                                                            : 0));
      }
    }
    qvd::ProfileOperation& profile = *m_profile;
    setCommon(profile, args.stockThickness, args.cutoutTools, args);
    profile.exterior->set(true);
    profile.geometry->set(outer);
    std::string outerTexts;
    for (const std::string& text : profile.computed_gcode->pull())
      outerTexts += text;
    takeUncut(profile.uncleared_region->pull(), args, result);
    // The same operation now serves the inner contours. Its G-code and uncleared region for the
    // outer ones had to be pulled before this, as the new inputs replace them.
    profile.exterior->set(false);
    profile.geometry->set(inner);
    std::string innerTexts;
    for (const std::string& text : profile.computed_gcode->pull())
      innerTexts += text;
    // Kept apart: each ends the job, and one tool's two would otherwise
    // become one workplan that stops halfway.
    result.programs.insert(1, {qvd::parse_gcode(outerTexts), qvd::parse_gcode(innerTexts)});
    takeUncut(profile.uncleared_region->pull(), args, result);
  }
  if (!updateProgress(50))
    return false;

  planEngraving(*m_pocket, kEngraving, 0, args, result, wrapping ? &wrapped : nullptr);
  if (flags.enableSingleLineMilling()) {
    if (!updateProgress(80))
      return false;
    planEngraving(*m_singleLine, kSingleLine, 2, args, result, wrapping ? &wrapped : nullptr);
  }

  if (wrapping)
    writeWrappedFile(wrapped, args);
  return true;
}

void OSVGPlanner::planEngraving(qvd::ClearedRegionOperation& operation, int colorClass, int key,
                                const OSVGPlannerArgs& args, OSVGPlannerResult& result, qvd::Programs* wrapped) {
  if (!args.cutEngraving || args.engravingTools.empty())
    return;
  setCommon(operation, args.engravingDepth, args.engravingTools, args);
  setFourthAxis(operation, args);
  operation.geometry->set(regionsOfClass(args.design.colorRegions, colorClass));
  const qvd::Programs texts = storePrograms(operation, key, result);
  // Adds to the list, so that the single-line texts follow the engraving's in the one wrapped
  // file.
  if (wrapped)
    wrapped->insert(wrapped->end(), texts.begin(), texts.end());
  takeUncut(operation.uncleared_region->pull(), args, result);
}

void OSVGPlanner::writeWrappedFile(const qvd::Programs& texts, const OSVGPlannerArgs& args) {
  const QString name =
      OutputFolder::resolve(QString::fromStdString(args.experimentalFlags.wrappedGcodeOutputFile()));
  QFile file(name);
  // After the first failure nothing more is written. The failure is only logged, and the run still
  // delivers its result.
  bool written = !name.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  for (const std::string& text : texts)
    written = written && file.write(text.data(), qint64(text.size())) == qint64(text.size());
  if (!written)
    qCWarning(lcPlans) << "Cannot write the wrapped program" << name;
}

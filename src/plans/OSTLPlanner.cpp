/*
 * Turns a prepared relief engine into G-code for up to two passes, roughing and finishing. The
 * arguments are gathered from the plan when they are constructed; start then works on its own copy
 * of them. Each pass has the engine compute regions, sets up its operation, writes the program
 * text and parses it into the result, which the finished signal hands back to the plan.
 */
#include "plans/OSTLPlanner.h"

#include <QFile>
#include <memory>
#include <stdexcept>

#include "motion/gcode_parser.h"
#include "plans/MakeOperation.h"
#include "plans/OSTLPlan.h"
#include "plans/OutputFolder.h"
#include "plans/PlacementFrame.h"
#include "plans/PlansLogging.h"

namespace {

// The engine reports rather than throws; a refusal ends the run with its reason.
void check(const qvd::CT_Geometry::Status& status) {
  if (!status.ok())
    throw std::runtime_error(status.message);
}

// A failed write is logged; the program still reaches the plan.
void writeReliefFile(const char* name, const std::string& text) {
  const QString path = OutputFolder::resolve(QString::fromLatin1(name));
  QFile file(path);
  // The empty path is tested first, so open is not tried without a resolved location; a short
  // write counts as failed too.
  if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(text.data(), qint64(text.size())) != qint64(text.size()))
    qCWarning(lcPlans) << "Cannot write the relief file" << (path.isEmpty() ? QString::fromLatin1(name) : path)
                       << file.errorString();
}

}  // namespace

// The tools are taken at the depth member, so depth must be declared before tools: members
// initialize in declaration order, not in the order listed here.
OSTLPlannerArgs::OSTLPlannerArgs(OSTLPlan& plan)
    : depth(OSTLPlan::kDepth),
      tools(plan.toolsForPlanning(depth, [](OMillTool*) { return true; })),
      spindleStartDwellTime(plan.versionFactor()),
      // A relief has no extent of its own: it turns about the origin.
      originFrame(originFrameOnStock(plan, geode::Box2::empty_box(), plan.rotationDegrees())),
      stlPath(plan.fileUrl().toLocalFile().toStdString()) {}

OSTLPlanner::OSTLPlanner(QObject* parent)
    : OGeneratedPlanner(parent),
      m_roughing(makeOperation<qvd::RoughingOperation>()),
      m_finishing(makeOperation<qvd::FinishingOperation>()) {
  registerMetaTypes();
}

OSTLPlanner::~OSTLPlanner() = default;

void OSTLPlanner::registerMetaTypes() {
  qRegisterMetaType<OSTLPlannerArgs>("OSTLPlannerArgs");
  qRegisterMetaType<OSTLPlannerResult>("OSTLPlannerResult");
}

void OSTLPlanner::start(OSTLPlannerArgs args) {
  if (isPlanning())
    return;
  OSTLPlannerResult result;
  if (!updateProgress(1))
    return;
  if (args.doRoughing && !args.tools.empty()) {
    const auto levels = std::make_shared<qvd::ReliefRegions>();
    check(args.engine.computeRoughing(levels));
    const qvd::ReliefSettings& settings = *args.engine.settings();
    qvd::RoughingOperation& roughing = *m_roughing;
    roughing.level_spacing = args.engine.roughingStep();
    // Depth is a positive distance in the arguments and negative here: 0.15 becomes -0.15.
    roughing.depth->set(-args.depth);
    roughing.machining_origin_frame->set(args.originFrame);
    // The plan's clearing tool comes first in the list and its contouring tool last; with a single
    // tool, front and back are the same one.
    args.roughingTools.append(args.tools.front());
    roughing.tools->set(args.roughingTools);
    roughing.spindle_start_dwell_time->set(args.spindleStartDwellTime);
    roughing.offset_z = settings.offsetZ();
    roughing.step_down = settings.stepDown();
    roughing.stock_size_z = settings.stockSizeZ();
    const std::string text = roughing.write_gcode(*levels, args.millingType);
    // The key tells the plan which pass this is: finishPlan puts key 1 after all others, so
    // roughing at 0 is cut first.
    result.programs.insert(0, qvd::parse_gcode(text));
    writeReliefFile(kRoughingFile, text);
  }

  if (args.doFinishing && !args.tools.empty()) {
    const auto passes = std::make_shared<qvd::ReliefRegions>();
    check(args.engine.computeFinishing(passes));
    const qvd::ReliefSettings& settings = *args.engine.settings();
    qvd::FinishingOperation& finishing = *m_finishing;
    finishing.slice_spacing = args.engine.finishingStep();
    finishing.machining_origin_frame->set(args.originFrame);
    args.finishingTools.append(args.tools.back());
    finishing.tools->set(args.finishingTools);
    finishing.spindle_start_dwell_time->set(args.spindleStartDwellTime);
    finishing.offset_x = settings.offsetX();
    finishing.offset_y = settings.offsetY();
    finishing.offset_z = settings.offsetZ();
    const std::string text = finishing.write_gcode(*passes, args.finishingAlongX, args.millingType);
    result.programs.insert(1, qvd::parse_gcode(text));
    writeReliefFile(kFinishingFile, text);
  }

  // A false return ends the run without finished, so the plan receives no result. With both passes
  // skipped, finished still goes out with no programs.
  if (!updateProgress(50) || !updateProgress(95))
    return;
  emit finished(result);
  updateProgress(100);
}

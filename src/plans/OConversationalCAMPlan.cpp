#include "plans/OConversationalCAMPlan.h"

#include <QUuid>

#include "libraries/OMillTool.h"
#include "libraries/OMillToolLibrary.h"
#include "machine/OMillStock.h"
#include "plans/OGeomMarker.h"

namespace {

// The built-in 1/8" four-flute and 1/4" two-flute flat end mills.
const QUuid kSmallToolUuid("B5D88C4F-4FA2-4D0A-B6C2-1485F3CAB73B");
const QUuid kHoleToolUuid("706639E2-1ED3-48BE-A210-64EA9B6CCC90");

// The numbers a new plan of the type starts with: the parameters of the
// other operations read -1; text keeps them all.
OConversationalCAMPlannerArgs initialArgs(OConversationalCAMPlan::ConversationalCAMType type) {
  using Plan = OConversationalCAMPlan;
  OConversationalCAMPlannerArgs args;
  args.conversationalCAMType = type;
  args.facingDepth = 0.15;
  args.facingType = qvd::FacingOperation::SingleDirection;
  args.facingLeadIn = args.facingLeadOut = 5.0;
  args.holeRadius = 15.0;
  args.holeDepth = 5.0;
  args.pocketXDimension = 40.0;
  args.pocketYDimension = 15.0;
  args.pocketDepth = 2.5;
  args.generatePocketUndercuts = false;
  args.slotThickness = 25.0;
  args.slotDepth = 5.0;
  if (type == Plan::TEXT)
    return args;
  if (type != Plan::FACING)
    args.facingDepth = args.facingLeadIn = args.facingLeadOut = -1.0;
  if (type != Plan::HOLE_USING_HELIXING)
    args.holeRadius = args.holeDepth = -1.0;
  if (type != Plan::RECTANGULAR_POCKET)
    args.pocketXDimension = args.pocketYDimension = args.pocketDepth = -1.0;
  if (type != Plan::SLOT)
    args.slotThickness = args.slotDepth = -1.0;
  return args;
}

}  // namespace

OConversationalCAMPlan::OConversationalCAMPlan(ConversationalCAMType type, QObject* parent)
    : OGeneratedPlan(parent), m_args(initialArgs(type)) {
  OConversationalCAMPlanner::registerMetaTypes();
  if (type == FACING || type == HOLE_USING_HELIXING || type == RECTANGULAR_POCKET) {
    OToolListModel::Entry only;
    only.key = 0;
    tools()->setKeys({only});
  }
  // The mapping runs onToolChanged, which makes the planner.
  if (type != TEXT)
    tools()->setMapping(
        0, OMillToolLibrary::instance()->toolForUuid(type == HOLE_USING_HELIXING ? kHoleToolUuid : kSmallToolUuid));
  connect(this, &OPlan::visibleChanged, this, &OConversationalCAMPlan::rebuildMarkerList);
  connect(this, &OGeneratedPlan::hasUncuttableGeometryChanged, this, &OConversationalCAMPlan::recalculateWarnings);
}

OConversationalCAMPlan::~OConversationalCAMPlan() {
  geomMarkers()->clear();
  delete m_uncutMarker;
}

template<class T, class V, class Signal> void OConversationalCAMPlan::change(T& member, V value, Signal signal) {
  if (member == T(value))
    return;
  member = T(value);
  emit(this->*signal)(value);
  setInputsChanged(true);
  schedulePlan();
}

void OConversationalCAMPlan::setFacingDepth(double v) {
  change(m_args.facingDepth, v, &OConversationalCAMPlan::facingDepthChanged);
}
void OConversationalCAMPlan::setFacingType(qvd::FacingOperation::FacingType v) {
  change(m_args.facingType, v, &OConversationalCAMPlan::facingTypeChanged);
}
void OConversationalCAMPlan::setFacingTypeFromInt(uint v) {
  setFacingType(v == 0   ? qvd::FacingOperation::Spiral
                : v == 2 ? qvd::FacingOperation::Bidirectional
                         : qvd::FacingOperation::SingleDirection);
}
void OConversationalCAMPlan::setFacingLeadIn(double v) {
  change(m_args.facingLeadIn, v, &OConversationalCAMPlan::facingLeadInChanged);
}
void OConversationalCAMPlan::setFacingLeadOut(double v) {
  change(m_args.facingLeadOut, v, &OConversationalCAMPlan::facingLeadOutChanged);
}
void OConversationalCAMPlan::setHoleRadius(double v) {
  change(m_args.holeRadius, v, &OConversationalCAMPlan::holeRadiusChanged);
}
void OConversationalCAMPlan::setHoleDepth(double v) {
  change(m_args.holeDepth, v, &OConversationalCAMPlan::holeDepthChanged);
}
void OConversationalCAMPlan::setPocketXDimension(double v) {
  change(m_args.pocketXDimension, v, &OConversationalCAMPlan::pocketXDimensionChanged);
}
void OConversationalCAMPlan::setPocketYDimension(double v) {
  change(m_args.pocketYDimension, v, &OConversationalCAMPlan::pocketYDimensionChanged);
}
void OConversationalCAMPlan::setPocketDepth(double v) {
  change(m_args.pocketDepth, v, &OConversationalCAMPlan::pocketDepthChanged);
}
void OConversationalCAMPlan::setGeneratePocketUndercuts(bool v) {
  change(m_args.generatePocketUndercuts, v, &OConversationalCAMPlan::generatePocketUndercutsChanged);
}
void OConversationalCAMPlan::setSlotThickness(double v) {
  change(m_args.slotThickness, v, &OConversationalCAMPlan::slotThicknessChanged);
}
void OConversationalCAMPlan::setSlotDepth(double v) {
  change(m_args.slotDepth, v, &OConversationalCAMPlan::slotDepthChanged);
}

double OConversationalCAMPlan::typeDepth() const {
  switch (conversationalCAMType()) {
    case FACING:
      return m_args.facingDepth;
    case HOLE_USING_HELIXING:
      return m_args.holeDepth;
    case RECTANGULAR_POCKET:
      return m_args.pocketDepth;
    case SLOT:
      return m_args.slotDepth;
    default:
      return 0;
  }
}

bool OConversationalCAMPlan::cutsIntoTheStock() const {
  return conversationalCAMType() == TEXT || typeDepth() > 0;
}

QString OConversationalCAMPlan::nothingToMillMessage() const {
  if (!cutsIntoTheStock()) {
    static const char* const kDepthNames[] = {"Facing Depth", "Hole Depth", "Pocket Depth", "Slot Depth"};
    return QStringLiteral("Nothing to mill - %1 must be greater than 0")
        .arg(QLatin1String(kDepthNames[conversationalCAMType()]));
  }
  if (needsGCodeRegenerated())
    return notGeneratedMessage();
  return OGeneratedPlan::nothingToMillMessage();
}

OConversationalCAMPlannerArgs OConversationalCAMPlan::buildPlannerArgs() {
  OConversationalCAMPlannerArgs args = m_args;
  if (conversationalCAMType() != TEXT)
    args.tools = toolsForPlanning(typeDepth(), [](OMillTool*) { return true; });
  args.spindleStartDwellTime = versionFactor();
  if (OMillStock* stock = parentStock())
    args.stockBox.max = geode::Vec2(stock->size().x, stock->size().y);
  return args;
}

OGeneratedPlanner* OConversationalCAMPlan::createPlanner() {
  auto* planner = new OConversationalCAMPlanner;
  connect(this, &OConversationalCAMPlan::readyToPlan, planner, &OConversationalCAMPlanner::start);
  connect(planner, &OConversationalCAMPlanner::finished, this, &OConversationalCAMPlan::finishPlan);
  return planner;
}

bool OConversationalCAMPlan::load() {
  setProgress(0);
  schedulePlan();
  setProgress(100);
  setInputsChanged(true);
  return true;
}

void OConversationalCAMPlan::startPlan() {
  deleteGeomMarker(m_uncutMarker);
  rebuildMarkerList();
  if (!beginPlanRun())
    return;
  emit readyToPlan(buildPlannerArgs());
}

void OConversationalCAMPlan::takeBackMarks() {
  if (beginMarksRun())
    emit readyToPlan(buildPlannerArgs());
}

void OConversationalCAMPlan::finishPlan(OConversationalCAMPlannerResult result) {
  setHasUncuttableGeometry(!result.uncutRegion.empty());
  deleteGeomMarker(m_uncutMarker);
  if (hasUncuttableGeometry()) {
    m_uncutMarker = new OGeomMarker(result.uncutRegion, 0);
    m_uncutMarker->setOrigin(origin());
  }
  rebuildMarkerList();
  if (!runGivesMarksOnly())
    sortAndSetWorkplans(toolWorkplansFromProgram(result.program, 0));
  recalculateWarnings();
}

void OConversationalCAMPlan::rebuildMarkerList() {
  geomMarkers()->clear();
  if (visible() && m_uncutMarker)
    geomMarkers()->append(m_uncutMarker);
}

void OConversationalCAMPlan::recalculateWarnings() {
  OGeneratedPlan::recalculateWarnings();
  addDefaultToolWarning();
  if (conversationalCAMType() == RECTANGULAR_POCKET || conversationalCAMType() == SLOT)
    addWideStepoverWarning();
}

void OConversationalCAMPlan::onParentStockSizeChanged() {
  setInputsChanged(true);
  schedulePlan();
}

void OConversationalCAMPlan::onParentStockLaminateChanged() { recalculateWarnings(); }

void OConversationalCAMPlan::onToolChanged() {
  sortTools(typeDepth());
  setInputsChanged(true);
  schedulePlan();
}

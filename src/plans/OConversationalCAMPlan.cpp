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

}  // namespace

OConversationalCAMPlan::OConversationalCAMPlan(ConversationalCAMType type, QObject* parent)
    : OGeneratedPlan(parent), m_type(type) {
  OConversationalCAMPlanner::registerMetaTypes();
  // The parameters of the other operations read -1; text keeps them all.
  if (type != TEXT) {
    if (type != FACING)
      m_facingDepth = m_facingLeadIn = m_facingLeadOut = -1.0;
    if (type != HOLE_USING_HELIXING)
      m_holeRadius = m_holeDepth = -1.0;
    if (type != RECTANGULAR_POCKET)
      m_pocketXDimension = m_pocketYDimension = m_pocketDepth = -1.0;
    if (type != SLOT)
      m_slotThickness = m_slotDepth = -1.0;
  }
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

template<class T, class Signal> void OConversationalCAMPlan::change(T& member, T value, Signal signal) {
  if (member == value)
    return;
  member = value;
  emit(this->*signal)(value);
  setInputsChanged(true);
  schedulePlan();
}

void OConversationalCAMPlan::setFacingDepth(double v) { change(m_facingDepth, v, &OConversationalCAMPlan::facingDepthChanged); }
void OConversationalCAMPlan::setFacingType(qvd::FacingOperation::FacingType v) {
  change(m_facingType, v, &OConversationalCAMPlan::facingTypeChanged);
}
void OConversationalCAMPlan::setFacingTypeFromInt(uint v) {
  setFacingType(v == 0   ? qvd::FacingOperation::Spiral
                : v == 2 ? qvd::FacingOperation::Bidirectional
                         : qvd::FacingOperation::SingleDirection);
}
void OConversationalCAMPlan::setFacingLeadIn(double v) { change(m_facingLeadIn, v, &OConversationalCAMPlan::facingLeadInChanged); }
void OConversationalCAMPlan::setFacingLeadOut(double v) {
  change(m_facingLeadOut, v, &OConversationalCAMPlan::facingLeadOutChanged);
}
void OConversationalCAMPlan::setHoleRadius(double v) { change(m_holeRadius, v, &OConversationalCAMPlan::holeRadiusChanged); }
void OConversationalCAMPlan::setHoleDepth(double v) { change(m_holeDepth, v, &OConversationalCAMPlan::holeDepthChanged); }
void OConversationalCAMPlan::setPocketXDimension(double v) {
  change(m_pocketXDimension, v, &OConversationalCAMPlan::pocketXDimensionChanged);
}
void OConversationalCAMPlan::setPocketYDimension(double v) {
  change(m_pocketYDimension, v, &OConversationalCAMPlan::pocketYDimensionChanged);
}
void OConversationalCAMPlan::setPocketDepth(double v) { change(m_pocketDepth, v, &OConversationalCAMPlan::pocketDepthChanged); }
void OConversationalCAMPlan::setGeneratePocketUndercuts(bool v) {
  change(m_generatePocketUndercuts, v, &OConversationalCAMPlan::generatePocketUndercutsChanged);
}
void OConversationalCAMPlan::setSlotThickness(double v) {
  change(m_slotThickness, v, &OConversationalCAMPlan::slotThicknessChanged);
}
void OConversationalCAMPlan::setSlotDepth(double v) { change(m_slotDepth, v, &OConversationalCAMPlan::slotDepthChanged); }

double OConversationalCAMPlan::typeDepth() const {
  switch (m_type) {
    case FACING:
      return m_facingDepth;
    case HOLE_USING_HELIXING:
      return m_holeDepth;
    case RECTANGULAR_POCKET:
      return m_pocketDepth;
    case SLOT:
      return m_slotDepth;
    default:
      return 0;
  }
}

OConversationalCAMPlannerArgs OConversationalCAMPlan::buildPlannerArgs() {
  OConversationalCAMPlannerArgs args;
  if (m_type != TEXT)
    args.tools = toolsForPlanning(typeDepth(), [](OMillTool*) { return true; });
  args.spindleStartDwellTime = versionFactor();
  if (OMillStock* stock = parentStock())
    args.stockBox.max = geode::Vec2(stock->size().x, stock->size().y);
  args.conversationalCAMType = m_type;
  args.facingDepth = m_facingDepth;
  args.facingType = m_facingType;
  args.facingLeadIn = m_facingLeadIn;
  args.facingLeadOut = m_facingLeadOut;
  args.holeRadius = m_holeRadius;
  args.holeDepth = m_holeDepth;
  args.pocketXDimension = m_pocketXDimension;
  args.pocketYDimension = m_pocketYDimension;
  args.pocketDepth = m_pocketDepth;
  args.generatePocketUndercuts = m_generatePocketUndercuts;
  args.slotThickness = m_slotThickness;
  args.slotDepth = m_slotDepth;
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

void OConversationalCAMPlan::finishPlan(OConversationalCAMPlannerResult result) {
  setHasUncuttableGeometry(!result.uncutRegion.empty());
  deleteGeomMarker(m_uncutMarker);
  if (hasUncuttableGeometry()) {
    m_uncutMarker = new OGeomMarker(result.uncutRegion, 0);
    m_uncutMarker->setOrigin(origin());
  }
  rebuildMarkerList();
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

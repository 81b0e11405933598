/*
 * Keeps the numbers of one simple milling operation and turns changes to them, the tools, the
 * stock or the rotary axis into planner runs and messages. A change marks the inputs and schedules
 * a run; startPlan() emits readyToPlan with a completed copy of m_args, and finishPlan() turns the
 * result into the uncut marker and the workplans. After construction only the setters alter
 * m_args, while placement, tools and stock size are added to the copy. The planner's frame and
 * footprint() both come from placementFrame(), so that the outline judged is the one that is cut.
 */
#include "plans/OConversationalCAMPlan.h"

#include <QUuid>
#include <algorithm>

#include "libraries/OMillTool.h"
#include "libraries/OMillToolLibrary.h"
#include "machine/OCylindricalStock.h"
#include "machine/OMillStock.h"
#include "plans/LengthText.h"
#include "plans/OGeomMarker.h"

namespace {

// The built-in 1/8" four-flute and 1/4" two-flute flat end mills.
const QUuid kEighthInchToolUuid("B5D88C4F-4FA2-4D0A-B6C2-1485F3CAB73B");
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
  // Each test blanks the numbers of one foreign operation, so a hole plan keeps 15 and 5 while its
  // facing, pocket and slot numbers read -1. The facing type and the undercut flag keep their
  // values for every type.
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
  // A queued connection can only carry argument types that are registered, so this has to come
  // before any run is sent to the worker thread.
  OConversationalCAMPlanner::registerMetaTypes();
  // These types get a single tool entry, under the same key 0 that is mapped below.
  if (type == FACING || type == HOLE_USING_HELIXING || type == RECTANGULAR_POCKET) {
    OToolListModel::Entry only;
    only.key = 0;
    tools()->setKeys({only});
  }
  // The mapping runs onToolChanged, which makes the planner.
  if (type != TEXT)
    tools()->setMapping(
        0, OMillToolLibrary::instance()->toolForUuid(type == HOLE_USING_HELIXING ? kHoleToolUuid : kEighthInchToolUuid));
  connect(this, &OPlan::visibleChanged, this, &OConversationalCAMPlan::rebuildMarkerList);
  connect(this, &OGeneratedPlan::hasUncuttableGeometryChanged, this, &OConversationalCAMPlan::recalculateWarnings);
  // Where the plan lies on the stock is told anew wherever it moves.
  connect(origin(), &OLocatableOrigin::referenceFromLocalChanged, this, &OConversationalCAMPlan::recalculateWarnings);
}

OConversationalCAMPlan::~OConversationalCAMPlan() {
  // The base's origin and the cylinder may still signal while the base goes.
  disconnect(origin(), nullptr, this, nullptr);
  disconnect(m_cylinderConnection);
  // The list points at the marker, so it is emptied before the marker is deleted.
  geomMarkers()->clear();
  delete m_uncutMarker;
}

// The member is assigned before the signal goes out: a listener that reads the property sees the
// new value, and one that writes the same value back stops at the comparison instead of looping.
// The comparison is made in the member's own type, which may differ from the signal's.
template<class T, class V, class Signal> void OConversationalCAMPlan::change(T& member, V value, Signal signal) {
  if (member == T(value))
    return;
  member = T(value);
  emit(this->*signal)(value);
  setInputsChanged(true);
  schedulePlan();
  // What the card says of the plan on its stock follows the typed size at once.
  recalculateWarnings();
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

// Picks the depth that belongs to the type, since the others start at -1 for an operation that is
// not theirs. The tool choice, the card and cutsIntoTheStock() all go by this value.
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

// A NaN depth fails the comparison and so counts as cutting nothing.
bool OConversationalCAMPlan::cutsIntoTheStock() const {
  return conversationalCAMType() == TEXT || typeDepth() > 0;
}

QString OConversationalCAMPlan::nothingToMillMessage() const {
  if (!cutsIntoTheStock()) {
    // Indexed by the enum's values 0 to 3, so the order must follow ConversationalCAMType. Text
    // would read past the end, but cutsIntoTheStock() is true for it and it never gets here.
    static const char* const kDepthNames[] = {"Facing Depth", "Hole Depth", "Pocket Depth", "Slot Depth"};
    return QStringLiteral("Nothing to mill - %1 must be greater than 0")
        .arg(QLatin1String(kDepthNames[conversationalCAMType()]));
  }
  return OGeneratedPlan::nothingToMillMessage();
}

bool OConversationalCAMPlan::flatStockOnly() const {
  return conversationalCAMType() == FACING || conversationalCAMType() == SLOT;
}

// The hole is drawn about its centre, so a radius of 15 puts the centre at x = -15 and the circle
// spans -30 to 0. The pocket is drawn from its lower corner, so 40 by 15 moves by (-40, -7.5) and
// spans -40 to 0 along the axis and -7.5 to 7.5 across it.
geode::Frame2 OConversationalCAMPlan::placementFrame() const {
  if (!onCylinder())
    return geode::Frame2();
  switch (conversationalCAMType()) {
    case HOLE_USING_HELIXING:
      return geode::Frame2(geode::Vec2(-m_args.holeRadius, 0));
    case RECTANGULAR_POCKET:
      return geode::Frame2(geode::Vec2(-m_args.pocketXDimension, -m_args.pocketYDimension / 2));
    default:
      return geode::Frame2();
  }
}

// Describes the same outline that the planner builds, so the two must change together. A hole of
// radius 15 gives (-15, -15) to (15, 15) on flat stock and (-30, -15) to (0, 15) on the rotary
// axis.
geode::Box2 OConversationalCAMPlan::footprint() const {
  const geode::Vec2 at = placementFrame().t;
  switch (conversationalCAMType()) {
    case HOLE_USING_HELIXING: {
      const geode::Vec2 reach(m_args.holeRadius, m_args.holeRadius);
      return geode::Box2(at - reach, at + reach);
    }
    case RECTANGULAR_POCKET:
      return geode::Box2(at, at + geode::Vec2(m_args.pocketXDimension, m_args.pocketYDimension));
    default:
      return geode::Box2::empty_box();
  }
}

// The operation's own reason goes first, so the chuck is named only when the operation itself
// could be cut.
QString OConversationalCAMPlan::stockRefusal() const {
  const QString refusal = operationRefusal();
  return refusal.isEmpty() ? chuckRefusal() : refusal;
}

QString OConversationalCAMPlan::operationRefusal() const {
  if (!onCylinder())
    return QString();
  if (conversationalCAMType() == FACING)
    return QStringLiteral("Surface facing mills the flat top of a rectangular stock and cannot follow round stock on "
                          "the rotary axis. Remove the rotary axis in MATERIAL SETUP to face flat stock.");
  if (conversationalCAMType() == SLOT)
    return QStringLiteral("A slot is milled along the side of a rectangular stock and cannot follow round stock on "
                          "the rotary axis. Remove the rotary axis in MATERIAL SETUP to mill a slot in flat stock.");
  // The cylinder's size().x is taken as its radius, here as in followCylinder(): 25 means a
  // diameter of 50.
  const double diameter = 2 * cylindricalStock()->size().x;
  // The negated less-than also refuses an equal diameter and a NaN radius. On stock of diameter 50
  // a radius of 25 is refused and 24.9 passes.
  if (conversationalCAMType() == HOLE_USING_HELIXING && !(2 * m_args.holeRadius < diameter))
    return QStringLiteral("The hole (diameter %1) is not narrower than the round stock (diameter %2), so it would "
                          "not be a hole. Set a Hole Diameter below %2.")
        .arg(mm(2 * m_args.holeRadius), mm(diameter));
  return QString();
}

QString OConversationalCAMPlan::cutRefusal() const {
  const QString refusal = stockRefusal();
  return refusal.isEmpty() ? OGeneratedPlan::cutRefusal() : refusal;
}

void OConversationalCAMPlan::addStockMessages() {
  // Where the plan lies on round stock the base tells.
  const QString refusal = operationRefusal();
  if (!refusal.isEmpty())
    messages()->addMessage(OPlanMessage(OPlanMessage::Failure, refusal, this));
  // This runs at every recalculation, so the last text is kept and the signal goes out only when
  // it differs. The compared text includes the chuck's refusal, although the message above leaves
  // that one out.
  if (stockRefusal() != m_stockRefusal) {
    m_stockRefusal = stockRefusal();
    emit stockRefusalChanged();
  }
  const StockBody body = stockBody();
  // Round stock has been judged in operationRefusal(), and without a body there is no width to
  // compare with.
  if (onCylinder() || body.shape == StockBody::None)
    return;
  // The narrower side decides. On stock of 100 by 30 a hole of radius 15 just passes, while 15.1
  // is 30.2 across and gets the message.
  const double width = std::min(body.max.x - body.min.x, body.max.y - body.min.y);
  if (conversationalCAMType() == HOLE_USING_HELIXING && 2 * m_args.holeRadius > width)
    messages()->addMessage(OPlanMessage(
        OPlanMessage::Problem,
        QStringLiteral("The hole (diameter %1) is wider than the stock (%2 across), so it would not be a hole. "
                       "Set a smaller Hole Diameter, or the stock's size in MATERIAL SETUP.")
            .arg(mm(2 * m_args.holeRadius), mm(width)),
        this));
}

// Another cylinder size only changes the lift and the warnings. A run is scheduled just when the
// rotary axis comes or goes, because placementFrame() depends on that and not on the cylinder's
// size.
void OConversationalCAMPlan::followCylinder() {
  setOriginLift(onCylinder() ? cylindricalStock()->size().x : 0);
  // The outline is placed differently on the rotary axis.
  if (onCylinder() != m_placedOnCylinder) {
    m_placedOnCylinder = onCylinder();
    setInputsChanged(true);
    schedulePlan();
  }
  recalculateWarnings();
}

// The base goes first, so that followCylinder() works with the state it leaves.
void OConversationalCAMPlan::updateAaxisMode() {
  OGeneratedPlan::updateAaxisMode();
  followCylinder();
}

// The old connection is dropped first, or a replaced cylinder would go on driving this plan.
// Without a cylinder nothing is connected, but followCylinder() still runs to take the lift back
// to 0.
void OConversationalCAMPlan::onCylindricalStockChanged() {
  disconnect(m_cylinderConnection);
  if (OCylindricalStock* stock = cylindricalStock())
    m_cylinderConnection =
        connect(stock, &OCylindricalStock::sizeChanged, this, &OConversationalCAMPlan::followCylinder);
  followCylinder();
}

OConversationalCAMPlannerArgs OConversationalCAMPlan::buildPlannerArgs() {
  // A copy, so the switch to TEXT below lasts for this run only and the plan keeps its type and
  // numbers.
  OConversationalCAMPlannerArgs args = m_args;
  // An operation for flat stock plans nothing on the rotary axis.
  if (onCylinder() && flatStockOnly())
    args.conversationalCAMType = TEXT;
  if (args.conversationalCAMType != TEXT)
    args.tools = toolsForPlanning(typeDepth(), [](OMillTool*) { return true; });
  // One frame serves both the program and the uncut region, which keeps the marker over the place
  // that is cut.
  args.machiningOriginFrame = args.uncutFrame = placementFrame();
  args.spindleStartDwellTime = versionFactor();
  // Only the far corner is set; the near one keeps its default, and so does the whole box when
  // there is no parent stock.
  if (OMillStock* stock = parentStock())
    args.stockBox.max = geode::Vec2(stock->size().x, stock->size().y);
  return args;
}

// The planner gets no parent because a QObject that has one cannot be moved to another thread.
// Once it lives on the worker thread, these automatic connections queue the arguments and the
// result as copies.
OGeneratedPlanner* OConversationalCAMPlan::createPlanner() {
  auto* planner = new OConversationalCAMPlanner;
  connect(this, &OConversationalCAMPlan::readyToPlan, planner, &OConversationalCAMPlanner::start);
  connect(planner, &OConversationalCAMPlanner::finished, this, &OConversationalCAMPlan::finishPlan);
  return planner;
}

// There is no design to read, so the progress goes straight from 0 to 100 and loading amounts to
// scheduling a run.
bool OConversationalCAMPlan::load() {
  setProgress(0);
  schedulePlan();
  setProgress(100);
  setInputsChanged(true);
  return true;
}

void OConversationalCAMPlan::startPlan() {
  // The last run's marker is removed before beginPlanRun() is asked, so it is gone even when no
  // run starts.
  deleteGeomMarker(m_uncutMarker);
  rebuildMarkerList();
  if (!beginPlanRun())
    return;
  emit readyToPlan(buildPlannerArgs());
}

// Sends the same arguments as a full run. finishPlan() tells the two apart by runGivesMarksOnly()
// and then leaves the workplans as they are.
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

// A hidden plan keeps its marker and only takes it off the list, so showing the plan again needs
// no new run.
void OConversationalCAMPlan::rebuildMarkerList() {
  geomMarkers()->clear();
  if (visible() && m_uncutMarker)
    geomMarkers()->append(m_uncutMarker);
}

// stockRefusalChanged is emitted from within this pass, so whatever changes the size, the place or
// the stock has to end here for the refusal shown to stay current.
void OConversationalCAMPlan::recalculateWarnings() {
  OGeneratedPlan::recalculateWarnings();
  addStockMessages();
  addDefaultToolWarning();
  if (conversationalCAMType() == RECTANGULAR_POCKET || conversationalCAMType() == SLOT)
    addWideStepoverWarning();
}

// The stock's size is among the planner's arguments, so it needs a new run; a laminate change
// below only touches the warnings.
void OConversationalCAMPlan::onParentStockSizeChanged() {
  setInputsChanged(true);
  schedulePlan();
}

void OConversationalCAMPlan::onParentStockLaminateChanged() { recalculateWarnings(); }

// m_args holds no tools: buildPlannerArgs() fetches them when the run starts, so sorting and
// scheduling is enough here.
void OConversationalCAMPlan::onToolChanged() {
  sortTools(typeDepth());
  setInputsChanged(true);
  schedulePlan();
}

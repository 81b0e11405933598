#include "plans/OPCBPlan.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "frame/BackgroundWork.h"
#include "geometry/arc_transforms.h"
#include "libraries/OMillToolLibrary.h"
#include "machine/OMillStock.h"
#include "motion/rotation_about_z.h"
#include "plans/BoardStocks.h"
#include "plans/OGeomMarker.h"
#include "plans/PlansLogging.h"

namespace {

// The built-in 1/32" flat end mill, the first tool of a new board.
const QUuid kDefaultToolUuid("FFC3953B-A29D-4C22-8263-975B2722ADBC");

constexpr double kShallowTraceDepth = 0.15;
// Engraving bits are V-shaped: deeper for a useful width.
constexpr double kEngravingTraceDepth = 0.2;

// Millimetres to a tenth, in any locale: "101.6", "187". Rounded up, a size
// that must be reached reads as enough.
QString tenths(double mm, bool up = false) {
  const double scaled = mm * 10;
  return QString::number((up ? std::ceil(scaled - 1e-6) : std::round(scaled)) / 10, 'g', 10);
}

}  // namespace

bool OPCBPlan::BoardRegions::operator==(const BoardRegions& other) const {
  return topTraces == other.topTraces && bottomTraces == other.bottomTraces && holes == other.holes &&
         outline == other.outline && hasBottomTraces == other.hasBottomTraces;
}

OPCBPlan::OPCBPlan(QObject* parent) : OGeneratedPlan(parent) {
  OPCBPlanner::registerMetaTypes();
  m_traceDepth = defaultTraceDepth();
  // Runs onToolChanged at once: tools sorted, defaults applied, planner made.
  tools()->setMapping(0, OMillToolLibrary::instance()->toolForUuid(kDefaultToolUuid));
  connect(this, &OPlan::visibleChanged, this, &OPCBPlan::updateUncutWarnings);
  connect(this, &OGeneratedPlan::hasUncuttableGeometryChanged, this, &OPCBPlan::recalculateWarnings);
  // A turned board may no longer fit its stock.
  connect(this, &OGeneratedPlan::rotationDegreesChanged, this, &OPCBPlan::recalculateWarnings);
}

OPCBPlan::~OPCBPlan() {
  for (auto& side : m_uncutMarkers)
    for (OGeomMarker* marker : side)
      delete marker;
}

double OPCBPlan::defaultTraceDepth() const {
  const QList<OMillTool*> mapped = tools()->mappedTools();
  return std::any_of(mapped.begin(), mapped.end(), isEngraving) ? kEngravingTraceDepth : kShallowTraceDepth;
}

OMillStock* OPCBPlan::suggestedStock() { return BoardStocks::instance().stock(m_board.hasBottomTraces); }

void OPCBPlan::markStaleAndSchedule() {
  setInputsChanged(true);
  schedulePlan();
}

void OPCBPlan::setSection(Section section, bool on) {
  const unsigned bit = 1u << section;
  if (bool(m_sections & bit) == on)
    return;
  m_sections = on ? m_sections | bit : m_sections & ~bit;
  setWorkplansForActiveSections();
  updateUncutWarnings();
  recalculateWarnings();
  // Every section of both sides is planned anyway: nothing to schedule.
  setInputsChanged(true);
  switch (section) {
    case OPCBPlanner::Traces:
      emit cutTracesChanged(on);
      break;
    case OPCBPlanner::Holes:
      emit cutHolesChanged(on);
      break;
    case OPCBPlanner::Outline:
      emit cutOutlineChanged(on);
      break;
  }
}

void OPCBPlan::setTraceDepth(double traceDepth) {
  if (traceDepth == m_traceDepth)
    return;
  storeTraceDepth(traceDepth);
}

void OPCBPlan::storeTraceDepth(double traceDepth) {
  m_traceDepth = traceDepth;
  emit traceDepthChanged(traceDepth);
  onToolChanged();
  markStaleAndSchedule();
}

void OPCBPlan::setTraceClearance(double traceClearance) {
  if (traceClearance == m_traceClearance)
    return;
  storeTraceClearance(traceClearance);
}

void OPCBPlan::storeTraceClearance(double traceClearance) {
  m_traceClearance = traceClearance;
  emit traceClearanceChanged(traceClearance);
  markStaleAndSchedule();
}

void OPCBPlan::setHasCustomTraceDepth(bool hasCustomTraceDepth) {
  if (hasCustomTraceDepth == m_hasCustomTraceDepth)
    return;
  if (!hasCustomTraceDepth && defaultTraceDepth() != m_traceDepth)
    storeTraceDepth(defaultTraceDepth());
  m_hasCustomTraceDepth = hasCustomTraceDepth;
  emit hasCustomTraceDepthChanged(hasCustomTraceDepth);
}

void OPCBPlan::setHasCustomTraceClearance(bool hasCustomTraceClearance) {
  if (hasCustomTraceClearance == m_hasCustomTraceClearance)
    return;
  if (!hasCustomTraceClearance && m_traceClearance != kDefaultTraceClearance)
    storeTraceClearance(kDefaultTraceClearance);
  m_hasCustomTraceClearance = hasCustomTraceClearance;
  emit hasCustomTraceClearanceChanged(hasCustomTraceClearance);
}

void OPCBPlan::setUseDetailToolEverywhere(bool useDetailToolEverywhere) {
  if (useDetailToolEverywhere == m_useDetailToolEverywhere)
    return;
  m_useDetailToolEverywhere = useDetailToolEverywhere;
  emit useDetailToolEverywhereChanged(useDetailToolEverywhere);
  markStaleAndSchedule();
}

void OPCBPlan::onToolChanged() {
  sortTools(m_traceDepth);
  if (!m_hasCustomTraceClearance && m_traceClearance != kDefaultTraceClearance)
    storeTraceClearance(kDefaultTraceClearance);
  // The nested onToolChanged of storeTraceDepth finds the depth in place.
  if (!m_hasCustomTraceDepth && defaultTraceDepth() != m_traceDepth)
    storeTraceDepth(defaultTraceDepth());
  markStaleAndSchedule();
}

void OPCBPlan::onParentStockSizeChanged() {
  // Width and depth only decide whether the board fits.
  recalculateWarnings();
  const double thickness = parentStock() ? parentStock()->size().z : kDefaultBoardThickness;
  if (thickness == m_boardThickness)
    return;
  m_boardThickness = thickness;
  markStaleAndSchedule();
}

void OPCBPlan::updateSideFacingUp() {
  const BoardSide side =
      parentStock() && parentStock()->placement()->anchorRight() ? OPCBPlanner::Bottom : OPCBPlanner::Top;
  if (side == m_sideFacingUp)
    return;
  m_sideFacingUp = side;
  // The other side's program is not the one planned instead of a saved one.
  forgetSavedProgramProblem();
  const bool restored = holdsRestoredProgram();
  if (!restored)
    detachWorkplans();
  placement()->setAnchorRight(side == OPCBPlanner::Bottom);
  setWorkplansForActiveSections();
  updateUncutWarnings();
  // The restored program was made for the other side.
  if (restored)
    setInputsChanged(true);
}

bool OPCBPlan::load() {
  setProgress(0);
  BoardRegions board;
  m_loadingWarnings.clear();
  try {
    // A large board takes seconds to read: the window keeps drawing.
    board = runInBackground(fileUrl().fileName(), [this] {
      BoardRegions read = loadBoard();
      // An empty outline has no corner to move to the origin, and nothing
      // would be cut out.
      if (read.outline.empty())
        throw std::runtime_error("The board has no outline.");
      return read;
    });
  } catch (const std::runtime_error& error) {
    messages()->addMessage(OPlanMessage(OPlanMessage::Failure, QString::fromUtf8(error.what()), this));
    return false;
  }
  m_readerWarnings = std::move(m_loadingWarnings);
  m_loadingWarnings.clear();
  if (board == m_board) {
    setProgress(100);
  } else {
    m_board = std::move(board);
    schedulePlan();
  }
  m_designBounds = qvd::arcs_bounding_box(m_board.outline);
  moveBoardToOrigin();
  setInputsChanged(true);
  recalculateWarnings();
  return true;
}

void OPCBPlan::addReaderWarnings(const QString& fileName, const std::vector<std::string>& warnings) {
  const QString prefix = fileName.isEmpty() ? QString() : fileName + QStringLiteral(": ");
  const int listed = std::min(int(warnings.size()), kReaderWarningsPerFile);
  for (int k = 0; k < listed; ++k)
    m_loadingWarnings << prefix + QString::fromStdString(warnings[size_t(k)]);
  if (int(warnings.size()) > listed)
    m_loadingWarnings << prefix + QStringLiteral("%1 more warnings are not listed.").arg(int(warnings.size()) - listed);
}

void OPCBPlan::recalculateWarnings() {
  OGeneratedPlan::recalculateWarnings();
  for (const QString& warning : qAsConst(m_readerWarnings))
    messages()->addMessage(OPlanMessage(OPlanMessage::Warning, warning, this));
  const QString tooLarge = stockTooSmallWarning();
  if (!tooLarge.isEmpty())
    messages()->addMessage(OPlanMessage(OPlanMessage::Warning, tooLarge, this));
}

QString OPCBPlan::stockTooSmallWarning() const {
  const OMillStock* stock = parentStock();
  if (!stock || m_designBounds.empty())
    return QString();
  // The box of the board as turned on the stock.
  const geode::Vec2 size = m_designBounds.sizes();
  const double angle = rotationDegrees() * M_PI / 180;
  const double c = std::abs(std::cos(angle)), s = std::abs(std::sin(angle));
  const geode::Vec2 footprint(c * size.x + s * size.y, s * size.x + c * size.y);
  // Rounding of the turn and of the files' numbers is no misfit.
  constexpr double kSlack = 1e-6;
  const geode::Vec3 stockSize = stock->size();
  if (footprint.x <= stockSize.x + kSlack && footprint.y <= stockSize.y + kSlack)
    return QString();
  const QString board =
      tenths(footprint.x, true) + QStringLiteral(" x ") + tenths(footprint.y, true) + QStringLiteral(" mm");
  return QStringLiteral("The board (%1) is larger than its stock (%2 x %3 mm), so it cannot be milled whole: "
                        "choose a material size of at least %1 in Material Setup.")
      .arg(board, tenths(stockSize.x), tenths(stockSize.y));
}

void OPCBPlan::moveBoardToOrigin() {
  const geode::Vec2 corner = m_designBounds.min;
  if (corner == geode::Vec2(0, 0))
    return;
  for (geode::Nested<geode::CircleArc>* region :
       {&m_board.outline, &m_board.holes, &m_board.topTraces, &m_board.bottomTraces})
    *region = qvd::translate_arcs(std::move(*region), -corner);
  m_designBounds.max -= corner;
  m_designBounds.min = geode::Vec2(0, 0);
}

void OPCBPlan::startPlan() {
  // The previous run's results go: listed or kept aside, they are deleted,
  // as is a restored program.
  QList<OWorkplan*> forgotten = holdsRestoredProgram() ? workplans() : QList<OWorkplan*>();
  for (QMultiMap<int, OWorkplan*>& sections : m_sectionWorkplans) {
    forgotten << sections.values();
    sections.clear();
  }
  detachWorkplans();
  for (OWorkplan* workplan : qAsConst(forgotten))
    workplan->deleteLater();
  for (auto& side : m_uncutMarkers)
    for (OGeomMarker*& marker : side)
      deleteGeomMarker(marker);

  // A run in progress is stopped first, so that none of its results arrive
  // after this.
  if (!beginPlanRun())
    return;
  if (tools()->mappedTools().isEmpty()) {
    setProgress(100);
    return;
  }
  emit readyToPlan(buildPlannerArgs(), m_sideFacingUp);
}

OPCBPlannerArgs OPCBPlan::buildPlannerArgs() {
  OPCBPlannerArgs args;
  args.topTraces = m_board.topTraces;
  args.bottomTraces = m_board.bottomTraces;
  args.holes = m_board.holes;
  args.outline = m_board.outline;
  args.hasBottomTraces = m_board.hasBottomTraces;
  args.boardThickness = m_boardThickness;
  args.traceDepth = m_traceDepth;
  // A stock thinner than the depth is cut through, no deeper.
  if (OMillStock* stock = parentStock())
    args.traceDepth = std::min(m_traceDepth, stock->size().z);
  args.traceTools = toolsForPlanning(m_traceDepth, [](OMillTool*) { return true; });
  args.cutTools = toolsForPlanning(m_boardThickness, [](OMillTool* tool) { return !isEngraving(tool); });
  args.spindleStartDwellTime = versionFactor();
  args.traceClearance = m_traceClearance;
  args.useDetailToolEverywhere = m_useDetailToolEverywhere;
  args.rotation = rotationDegrees() * M_PI / 180;
  args.extent = scaledExtent();
  if (parentStock())
    args.machiningOriginFrame =
        geode::Frame2(geode::Vec2(0, 0), qvd::rotation_about_z(origin()->referenceFromLocal().r).second);
  return args;
}

OGeneratedPlanner* OPCBPlan::createPlanner() {
  auto* planner = new OPCBPlanner;
  connect(this, &OPCBPlan::readyToPlan, planner, &OPCBPlanner::start);
  connect(planner, &OPCBPlanner::finished, this, &OPCBPlan::finishPlan);
  return planner;
}

void OPCBPlan::takeBackMarks() {
  if (!tools()->mappedTools().isEmpty() && beginMarksRun())
    emit readyToPlan(buildPlannerArgs(), m_sideFacingUp);
}

void OPCBPlan::finishPlan(OPCBPlanner::BoardSide sideId, OPCBPlanner::BoardSidePlan side) {
  qCDebug(lcPlans) << "Updating PCB workplans for" << name() << "side" << int(sideId);
  // Of a run for a restored program only the markers are taken: the program
  // stays whole, with no sections.
  const bool marksOnly = runGivesMarksOnly();
  // A side's result replaces what that side had: a result that was on its
  // way when a new run began must not add to the new run's workplans.
  QMultiMap<int, OWorkplan*>& sections = m_sectionWorkplans[sideId];
  if (!marksOnly && !sections.isEmpty()) {
    const QList<OWorkplan*> replaced = sections.values();
    sections.clear();
    detachWorkplans();
    for (OWorkplan* workplan : replaced)
      workplan->deleteLater();
  }
  for (int section = 0; section < OPCBPlanner::kSectionCount; ++section) {
    const OPCBPlanner::SectionPlan& plan = side[section];
    OGeomMarker*& marker = m_uncutMarkers[sideId][section];
    deleteGeomMarker(marker);
    if (!plan.uncut.empty()) {
      marker = new OGeomMarker(plan.uncut, 0);
      marker->setOrigin(origin());
    }
    if (marksOnly)
      continue;
    // The cut-out comes last, after both sides' other work.
    for (OWorkplan* workplan : toolWorkplansFromProgram(plan.program, section == OPCBPlanner::Outline ? 1 : 0))
      sections.insert(section, workplan);
  }
  if (!marksOnly)
    setWorkplansForActiveSections();
  updateUncutWarnings();
}

bool OPCBPlan::holdsRestoredProgram() const {
  return m_sectionWorkplans[OPCBPlanner::Top].isEmpty() && m_sectionWorkplans[OPCBPlanner::Bottom].isEmpty() &&
         !workplans().isEmpty();
}

void OPCBPlan::setWorkplansForActiveSections() {
  // A restored program has no sections to choose from: it stays whole until
  // the plan is generated again.
  if (holdsRestoredProgram())
    return;
  const QMultiMap<int, OWorkplan*> sections = m_sectionWorkplans[m_sideFacingUp];
  QList<OWorkplan*> active;
  QSet<OWorkplan*> traces;
  for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
    if (it.key() == OPCBPlanner::Traces)
      traces.insert(it.value());
    if (m_sections & (1u << it.key()))
      active << it.value();
  }
  // For one tool, the isolation goes before the holes and the outline.
  sortAndSetWorkplans(active, [traces](OWorkplan* a, OWorkplan* b) {
    return a->toolNumber() == b->toolNumber() && traces.contains(a) && !traces.contains(b);
  });
}

void OPCBPlan::updateUncutWarnings() {
  geomMarkers()->clear();
  bool shown = false;
  if (visible()) {
    for (int section = 0; section < OPCBPlanner::kSectionCount; ++section) {
      OGeomMarker* marker = m_uncutMarkers[m_sideFacingUp][section];
      if (marker && (m_sections & (1u << section))) {
        geomMarkers()->append(marker);
        shown = true;
      }
    }
  }
  setHasUncuttableGeometry(shown);
}

double OPCBPlan::cardDepth() const {
  if ((cutHoles() || cutOutline()) && parentStock())
    return std::max(m_traceDepth, parentStock()->size().z);
  return m_traceDepth;
}

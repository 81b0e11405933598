/*
 * Holds a plan's workplans in cutting order, works out where the plan lies on its stock and
 * decides whether it may be cut. Parsed G-code is split into workplans by tool, and each one
 * appended is wired so that a change in its results rebuilds the plan's whole message list.
 * Preview states run down the list: the first workplan starts from the expected machine state,
 * each later one from the end snapshot of the one before, so order matters. Changes of stock,
 * cylinder or anchor move the origin or simulate the workplans again, and the round stock checks
 * read the outcome.
 */
#include "plans/OPlan.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "libraries/OMillTool.h"
#include "libraries/OMillToolLibrary.h"
#include "libraries/OSettings.h"
#include "machine/OCylindricalStock.h"
#include "machine/OMillStock.h"
#include "motion/gcode_enums.h"
#include "plans/CylinderReach.h"
#include "plans/LengthText.h"
#include "plans/PlansLogging.h"
#include "plans/WorkplanSimulation.h"

namespace {

// The support article on collision warnings, on the host the settings name
// when the message is made.
QUrl collisionHelpUrl() {
  return OSettings().supportArticleUrl(QStringLiteral("/hc/en-us/articles/115001656453-Collision-Warnings"));
}

// One block may carry several commands, so M06 counts wherever it stands among them.
bool holdsToolChange(const qvd::GCodeBlock& block) {
  for (qvd::GCommand command : block.commands)
    if (command == qvd::GCommand::M06)
      return true;
  return false;
}

// The integer part of a T word, kept within int (huge or NaN words are no tool).
int toolNumberOf(double value) {
  // Written as a negation so that NaN, for which both comparisons are false, is turned away too;
  // casting it to int would be undefined. T3.7 gives 3, and the -1 returned here is also what
  // workplansFromProgram uses for no tool yet.
  if (!(value > -2147483648.0 && value < 2147483647.0))
    return -1;
  return int(std::floor(value));
}

// A job runs in one work offset, where its plan is placed; a program that
// names several would have its parts cut on top of each other.
QString severalWorkOffsetsSentence(int workOffsets) {
  // Bit i of the mask stands for the command i places after G54, which needs the enumerators from
  // G54 to G59_3 to stay consecutive. A mask of 0b101 names G54 and the command two places after
  // it.
  QStringList named;
  for (int bit = 0; bit <= int(qvd::GCommand::G59_3) - int(qvd::GCommand::G54); bit++)
    if (workOffsets & (1 << bit))
      named << QString::fromLatin1(qvd::to_string(qvd::GCommand(int(qvd::GCommand::G54) + bit)));
  return QStringLiteral("The program selects more than one work offset (%1), but a job cuts only where its plan "
                        "is placed. Keep one work offset in the program and open it again.")
      .arg(named.join(QStringLiteral(", ")));
}

// How much deeper than the card's depth a cut may go on round stock: the
// programs' rounding.
constexpr double kDepthTolerance = 0.005;

QString flatProgramSentence(double deepest, double cardDepth) {
  QString cuts;
  if (deepest > kDepthTolerance) {
    cuts = QStringLiteral(" and would cut %1 below the cylinder's surface").arg(mm(deepest));
    // A plan kind that states no depth has NaN here, and the comparison with the card is then left
    // out of the sentence.
    if (std::isfinite(cardDepth))
      cuts += QStringLiteral(", where the card says %1").arg(mm(cardDepth));
  }
  return QStringLiteral("The plan is made for flat stock and cannot follow round stock on the rotary axis: its "
                        "program never turns the axis%1. Remove the rotary axis in MATERIAL SETUP to cut it on flat "
                        "stock.")
      .arg(cuts);
}

QString tooDeepSentence(double deepest, double cardDepth) {
  return QStringLiteral("The program cuts %1 below the round stock's surface, deeper than the %2 the card says. "
                        "Generate it again for the stock in MATERIAL SETUP, or check its depths on the card.")
      .arg(mm(deepest), mm(cardDepth));
}

}  // namespace

// The tool list gets no parent, so the destructor deletes it. Of the two slots on
// anchorRightChanged, the offset's is connected first and so runs first: the messages are computed
// with the origin already moved.
OPlan::OPlan(QObject* parent) : QObject(parent), m_tools(new OToolListModel) {
  connect(&m_placement, &OLocatablePlacement::currentAnchorChanged, this,
          [this](const OLocatableOrigin* anchor) { m_origin.setParentOrigin(const_cast<OLocatableOrigin*>(anchor)); });
  connect(&m_placement, &OLocatablePlacement::offsetChanged, this, &OPlan::updateOriginOffset);
  connect(&m_placement, &OLocatablePlacement::anchorRightChanged, this, &OPlan::updateOriginOffset);
  connect(&m_placement, &OLocatablePlacement::anchorRightChanged, this, [this] { recalculateWarnings(); });
  connect(m_tools, &OToolListModel::hasUnknownToolsChanged, this, [this] { recalculateWarnings(); });
  connect(m_tools, &OToolListModel::mapped, this, &OPlan::updateConnectedTools);
  connect(this, &OPlan::parentStockChanged, this, [this] { onParentStockChangedPlan(); });
  // A plan kind adds its own Failures after the base's messages: readiness
  // is told again with each, or pages would keep offering a refused plan.
  connect(&m_messages, &OPlanMessageMap::failuresChanged, this, &OPlan::readyToCutChanged);
}

OPlan::~OPlan() { delete m_tools; }

// Warnings and Problems do not hold a plan back; a Failure, unfinished progress or an empty
// workplan list does.
bool OPlan::readyToCut() const {
  return m_progress == 100 && !m_messages.hasFailures() && !m_workplans.isEmpty();
}

bool OPlan::stockOutOfReach() const {
  return std::any_of(m_workplans.begin(), m_workplans.end(),
                     [](const OWorkplan* workplan) { return workplan->stockOutOfReach(); });
}

// The first refusal in cutting order speaks for the whole plan; empty when no workplan has one.
QString OPlan::refusedMove() const {
  for (OWorkplan* workplan : m_workplans)
    if (!workplan->refusedMove().isEmpty())
      return workplan->refusedMove();
  return QString();
}

void OPlan::setFileUrl(const QUrl& url) {
  if (url == m_fileUrl)
    return;
  m_fileUrl = url;
  emit fileUrlChanged(url);
}

void OPlan::setSourceUrl(const QUrl& url) {
  if (url == m_sourceUrl)
    return;
  m_sourceUrl = url;
  emit sourceUrlChanged(url);
}

void OPlan::setName(const QString& name) {
  if (name == m_name)
    return;
  m_name = name;
  emit nameChanged(name);
}

void OPlan::setVisible(bool visible) {
  if (visible == m_visible)
    return;
  m_visible = visible;
  emit visibleChanged(visible);
}

// The value is kept in one byte, so callers must stay within 0 to 255; 100 means finished.
void OPlan::setProgress(int progress) {
  if (progress == m_progress)
    return;
  m_progress = std::uint8_t(progress);
  // Rebuilt before progressChanged goes out, so a listener that reacts to 100 finds the messages
  // of the finished plan.
  if (progress == 100)
    recalculateWarnings();
  emit progressChanged(progress);
  emit readyToCutChanged();
}

// Null takes the plan off its stock. The new stock's own connections are not made here but in
// onParentStockChangedPlan, which parentStockChanged reaches once m_parentStock already holds the
// new value.
void OPlan::setParentStock(OMillStock* stock) {
  if (stock == m_parentStock)
    return;
  if (stock)
    m_placement.setParentOrigins(stock->top(), stock->topRight(), stock->topBack(), stock->topBackRight());
  else
    m_origin.detachParent();
  if (m_parentStock) {
    // Drops every connection from the old stock to this plan, whoever made it. Without this the
    // old stock's size or anchor would go on triggering simulations and messages here.
    disconnect(m_parentStock, nullptr, this, nullptr);
    disconnect(m_parentStock->placement(), nullptr, this, nullptr);
  }
  m_parentStock = stock;
  emit parentStockChanged(stock);
}

// With null the plan counts as lying on flat stock again, since onCylinder needs the cylinder. The
// workplans are simulated again in either case, after listeners have heard of the change.
void OPlan::setCylindricalStock(OCylindricalStock* stock) {
  if (stock == m_cylindricalStock)
    return;
  if (m_cylindricalStock)
    disconnect(m_cylindricalStock, nullptr, this, nullptr);
  m_cylindricalStock = stock;
  if (stock)
    connect(stock, &OCylindricalStock::sizeChanged, this, &OPlan::resimulateForStock);
  emit cylindricalStockChanged(stock);
  resimulateForStock();
}

// Must run once per stock: the lambda connection cannot be made unique, and setParentStock removes
// both connections when the stock changes. The anchor is settled before the workplans are
// simulated, so they run with the origin in its new place.
void OPlan::onParentStockChangedPlan() {
  updateAaxisMode();
  if (m_parentStock) {
    connect(m_parentStock->placement(), &OLocatablePlacement::anchorCenterYZChanged, this,
            [this] { updateAaxisMode(); });
    connect(m_parentStock, &OLocatableBox::sizeChanged, this, &OPlan::resimulateForStock);
  }
  resimulateForStock();
}

bool OPlan::onCylinder() const {
  return m_parentStock && m_cylindricalStock && m_parentStock->placement()->anchorCenterYZ();
}

// The order sets which reason is told when several hold: a refused move, then the chuck, then the
// round stock. All three are worked out before the first is looked at.
QString OPlan::cutRefusal() const {
  for (const QString& refusal : {refusedMove(), chuckRefusal(), roundStockRefusal()})
    if (!refusal.isEmpty())
      return refusal;
  return QString();
}

// NaN stands for no stated depth. Comparisons with it are false, so the depth limit in
// roundStockRefusal never applies to such a plan.
double OPlan::cardDepth() const { return std::numeric_limits<double>::quiet_NaN(); }

// Sums up the plan: the deepest cut of its workplans, and a turning axis as soon as one workplan
// turns it. A flat workplan beside a turning one therefore does not make the plan count as flat.
CylinderCut OPlan::cylinderCut() const {
  CylinderCut cut;
  for (const OWorkplan* workplan : m_workplans) {
    cut.deepest = std::max(cut.deepest, workplan->cylinderCut().deepest);
    cut.turnsAxis = cut.turnsAxis || workplan->cylinderCut().turnsAxis;
  }
  return cut;
}

// Two separate grounds: a program that never turns the axis, unless it cuts from the top line or
// runs as written, and a cut deeper than the card allows. Empty off the cylinder or without
// workplans.
QString OPlan::roundStockRefusal() const {
  if (!onCylinder() || m_workplans.isEmpty())
    return QString();
  const CylinderCut cut = cylinderCut();
  const double depth = cardDepth();
  if (!cut.turnsAxis && !cutFromTopLine() && !programAsWritten())
    return flatProgramSentence(cut.deepest, depth);
  // With a card depth of 1.5 the limit is 1.505: a cut of 1.504 passes and one of 1.506 is
  // refused.
  if (cut.deepest > depth + kDepthTolerance)
    return tooDeepSentence(cut.deepest, depth);
  return QString();
}

// The milder counterpart of the flat program refusal, for programs run as written: the refusal
// leaves these out and this takes them alone, so a plan never gets both. Cuts within the depth
// tolerance say nothing.
QString OPlan::roundStockWarning() const {
  if (!onCylinder() || m_workplans.isEmpty() || !programAsWritten())
    return QString();
  const CylinderCut cut = cylinderCut();
  if (cut.turnsAxis || !(cut.deepest > kDepthTolerance))
    return QString();
  return QStringLiteral("The program never turns the rotary axis and cuts up to %1 below the cylinder's surface. "
                        "Check that it was written for round stock, with its zero on the axis's centre line, not for "
                        "flat stock.")
      .arg(mm(cut.deepest));
}

// Unlike the other round stock checks this does not ask for workplans first; the answer rests on
// the stock body and the footprint alone.
QString OPlan::chuckRefusal() const {
  if (!onCylinder())
    return QString();
  return intoChuckSentence(cylinderReach(stockBody(), footprint()));
}

// Joins the feed extents of the workplans, each widened by its tool's radius because the extent
// follows the tool's centre. A path from x 10 to 20 with a radius of 1.5 covers 8.5 to 21.5. A
// tool the library does not know adds no width, and with no feed moves the box stays empty.
geode::Box2 OPlan::programFootprint() const {
  geode::Box2 footprint = geode::Box2::empty_box();
  for (const OWorkplan* workplan : m_workplans) {
    geode::Box2 cut = workplan->feedExtent();
    if (cut.empty())
      continue;
    // The lower bound of 0 keeps a negative or NaN radius from shrinking or spoiling the box.
    if (const OMillTool* tool = OMillToolLibrary::instance()->toolForUuid(workplan->tool()))
      cut = cut.thickened(std::max(0.0, tool->radiusAtHeight(0)));
    footprint.enlarge(cut);
  }
  return footprint;
}

// The stock as seen from the plan's origin. Without a stock, or with a corner or size that is not
// finite yet, the body is returned with its default shape, so callers must cope with that.
StockBody OPlan::stockBody() const {
  StockBody body;
  if (!m_parentStock)
    return body;
  const geode::Vec3 corner = m_origin.relativeOriginOf(m_parentStock->minOrigin());
  const geode::Vec3 size = m_parentStock->size();
  // A stock not placed yet has no place to look in.
  for (int axis = 0; axis < 3; axis++)
    if (!std::isfinite(corner[axis]) || !std::isfinite(size[axis]))
      return body;
  if (!onCylinder()) {
    body.shape = StockBody::Box;
    body.min = corner;
    body.max = corner + size;
    return body;
  }
  // Centred on the axis, which the stock's section is centred on; from the
  // chuck along the cylinder's length.
  const double radius = m_cylindricalStock->size().x;
  // The cylinder's size holds its radius in x and its length in y. With the corner at y -20, z -40
  // and a section of 40 by 40, the axis lies at y 0, z -20, and a radius of 20 spans y -20 to 20
  // and z -40 to 0.
  const geode::Vec3 axis = corner + geode::Vec3(0, size.y / 2, size.z / 2);
  body.shape = StockBody::Cylinder;
  body.min = geode::Vec3(corner.x, axis.y - radius, axis.z - radius);
  body.max = geode::Vec3(corner.x + m_cylindricalStock->size().y, axis.y + radius, axis.z + radius);
  return body;
}

// Nothing is collected here: new results come back through the workplan signals that
// appendWorkplan connected.
void OPlan::resimulateForStock() {
  for (OWorkplan* workplan : qAsConst(m_workplans))
    workplan->simulate(false);
}

// The lift is kept apart from the placement's offset and added to z in updateOriginOffset, so the
// offset the placement reports does not contain it.
void OPlan::setOriginLift(double lift) {
  if (lift == m_originLift)
    return;
  m_originLift = lift;
  updateOriginOffset();
}

// Without a stock the anchor stays as it was.
void OPlan::updateAaxisMode() {
  if (!m_parentStock)
    return;
  m_placement.setAnchorRight(m_parentStock->placement()->anchorCenterYZ());
  qCDebug(lcPlans) << "A-axis mode, anchored right:" << m_placement.anchorRight();
  // Called even when the anchor did not change, because onCylinder reads the stock's placement
  // directly and the messages depend on it.
  recalculateWarnings();
}

void OPlan::updateOriginOffset() {
  geode::Vec3 offset = m_placement.offset();
  // Anchored right, the offset counts leftwards from the right edge, so its x changes sign. An
  // offset of (10, 5, 0) with a lift of 2 becomes (-10, 5, 2).
  if (m_placement.anchorRight())
    offset.x = -offset.x;
  offset.z += m_originLift;
  m_origin.setOffset(offset);
  // Where the plan lies on round stock follows its offset.
  if (onCylinder())
    recalculateWarnings();
}

// Keeps the signal connections in step with the mapping. A tool mapped under several keys appears
// once in the set and is connected once; tools no longer mapped are let go, so their edits stop
// reaching this plan.
void OPlan::updateConnectedTools() {
  const QList<OMillTool*> mapped = m_tools->mappedTools();
  const QSet<OMillTool*> current(mapped.begin(), mapped.end());
  for (OMillTool* tool : m_connectedTools)
    if (!current.contains(tool))
      disconnect(tool, nullptr, this, nullptr);
  for (OMillTool* tool : current) {
    if (m_connectedTools.contains(tool))
      continue;
    connect(tool, &OMillTool::profileChanged, this, &OPlan::onToolGeometryChanged, Qt::UniqueConnection);
    connect(tool, &QObject::destroyed, this, &OPlan::onConnectedToolDestroyed, Qt::UniqueConnection);
  }
  m_connectedTools = current;
}

// By the time destroyed is sent the OMillTool part is gone, so the pointer is only compared by
// address and never used as a tool.
void OPlan::onConnectedToolDestroyed(QObject* object) {
  for (OMillTool* tool : m_connectedTools) {
    if (static_cast<QObject*>(tool) != object)
      continue;
    // Taken out before the mapping is cleared: a mapping change can run updateConnectedTools,
    // which must not find the dying tool and disconnect it. Removal also invalidates the loop's
    // iterator, hence the return below.
    m_connectedTools.remove(tool);
    const QVariant key = m_tools->keyForTool(tool);
    if (key.isValid())
      m_tools->setMapping(key, nullptr);
    return;
  }
}

// Rebuilds the messages from nothing, so it may be called at any time and repeated calls do not
// pile up. Whatever a plan kind adds of its own is cleared here as well and has to be added again
// afterwards.
void OPlan::recalculateWarnings() {
  m_messages.clear();
  std::uint8_t collisions = 0;
  QString outOfReach;
  QStringList controllerErrors;
  int workOffsets = 0;
  for (OWorkplan* workplan : qAsConst(m_workplans)) {
    workOffsets |= workplan->workOffsets();
    if (!workplan->gcodeWarning().isEmpty())
      m_messages.addMessage(OPlanMessage(OPlanMessage::Warning, workplan->gcodeWarning(), this));
    const QString error = workplan->controllerError();
    // The same controller error from several workplans is shown once.
    if (!error.isEmpty() && !controllerErrors.contains(error)) {
      controllerErrors << error;
      m_messages.addMessage(OPlanMessage(OPlanMessage::Problem, error, this));
    }
    // Cutting the rest without the refused move would put every later move
    // somewhere else: the plan is not cut at all.
    if (!workplan->refusedMove().isEmpty())
      m_messages.addMessage(OPlanMessage(OPlanMessage::Failure, workplan->refusedMove(), this));
    // With the tool's length unknown, a collision counts only if it occurs at the assumed, the
    // shorter and the longer length alike: flags 0b011, 0b001 and 0b101 leave 0b001.
    if (workplan->toolLengthUnknown())
      collisions |= workplan->collisionFlags() & workplan->shorterToolCollisionFlags() &
                    workplan->longerToolCollisionFlags();
    else
      collisions |= workplan->collisionFlags();
    // The first workplan out of reach supplies the sentence for the whole plan.
    if (outOfReach.isEmpty() && workplan->stockOutOfReach())
      outOfReach = stockOutOfReachSentence(workplan->stockAboveReach());
  }
  if (collisions & kRapidIntoStock)
    m_messages.addMessage(OPlanMessage(OPlanMessage::Problem, rapidIntoStockSentence(), this, collisionHelpUrl()));
  // A bed collision hides the message on descending too far, and in the next pair stock out of
  // reach hides the one on retracting too far.
  if (collisions & kCollisionBed)
    m_messages.addMessage(
        OPlanMessage(OPlanMessage::Problem, "Toolpaths may cause collision with bed", this, collisionHelpUrl()));
  else if (collisions & kDescendTooFar)
    m_messages.addMessage(OPlanMessage(OPlanMessage::Problem, "Toolpath may cause spindle to descend too far", this,
                                       collisionHelpUrl()));
  if (collisions & kStockOutOfReach)
    m_messages.addMessage(OPlanMessage(OPlanMessage::Problem, outOfReach, this, collisionHelpUrl()));
  else if (collisions & kRetractTooFar)
    m_messages.addMessage(OPlanMessage(OPlanMessage::Problem, "Toolpath may cause spindle to retract too far", this,
                                       collisionHelpUrl()));
  if (collisions & kCollisionFrame)
    m_messages.addMessage(
        OPlanMessage(OPlanMessage::Problem, "Toolpaths may cause collision with frame", this, collisionHelpUrl()));
  // Where the plan lies on round stock and how deep it cuts, the same for
  // every kind of plan.
  if (onCylinder()) {
    const QString roundStock = roundStockRefusal();
    if (!roundStock.isEmpty())
      m_messages.addMessage(OPlanMessage(OPlanMessage::Failure, roundStock, this));
    const QString asWritten = roundStockWarning();
    if (!asWritten.isEmpty())
      m_messages.addMessage(OPlanMessage(OPlanMessage::Problem, asWritten, this));
    const CylinderReach reach = cylinderReach(stockBody(), footprint());
    const QString intoChuck = intoChuckSentence(reach);
    if (!intoChuck.isEmpty())
      m_messages.addMessage(OPlanMessage(OPlanMessage::Failure, intoChuck, this));
    // Lying past the free end or beside the stock is told only when the plan stays clear of the
    // chuck; otherwise the Failure above stands alone.
    for (const QString& offMaterial : {pastFreeEndSentence(reach), besideStockSentence(reach)})
      if (intoChuck.isEmpty() && !offMaterial.isEmpty())
        m_messages.addMessage(OPlanMessage(OPlanMessage::Problem, offMaterial, this));
  }
  // Clearing the lowest set bit leaves something only when two or more are set: 0b0100 & 0b0011 is
  // 0, while 0b0110 & 0b0101 is 0b0100. A mask of 0 passes too.
  if (workOffsets & (workOffsets - 1))
    m_messages.addMessage(OPlanMessage(OPlanMessage::Failure, severalWorkOffsetsSentence(workOffsets), this));
  if (m_tools->hasUnknownTools())
    m_messages.addMessage(OPlanMessage(OPlanMessage::Failure, "Milling tool(s) not selected", this));
  emit readyToCutChanged();
}

// The workplans returned are children of the plan but not yet in its list; the caller appends
// them. For the blocks G21, T1 M06, a cut, T2 M06, a cut, the result is tool 1 with blocks 0 to 2
// and tool 2 with blocks 3 and 4. An empty program gives an empty list.
QList<OWorkplan*> OPlan::workplansFromProgram(std::vector<qvd::GCodeBlock> blocks) {
  // First where each workplan starts and its tool; then the workplans share
  // the program, each holding its own run of blocks.
  struct Segment {
    size_t begin;
    int tool;
  };
  std::vector<Segment> segments;
  int currentTool = -1;
  int previousTool = -1;
  int segmentTool = -1;
  size_t begin = 0;
  for (size_t index = 0; index < blocks.size(); index++) {
    const qvd::GCodeBlock& block = blocks[index];
    // Tracked for every T word, also one standing in an earlier block than its M06. The split
    // happens at the block with M06, so blocks between the two stay with the old tool.
    if (block.params.has(qvd::ParamName::T)) {
      previousTool = currentTool;
      currentTool = toolNumberOf(block.params.get(qvd::ParamName::T));
    }
    // Calling the same tool again, as in T1 M06 followed later by T1 M06, leaves both tool values
    // equal and does not split.
    if (holdsToolChange(block) && currentTool != previousTool) {
      // Before the first tool change segmentTool is still -1, so the opening blocks, such as units
      // and modes, are not cut off but join the first tool's workplan.
      if (index > begin && segmentTool != -1) {
        segments.push_back({begin, segmentTool});
        begin = index;
      }
      segmentTool = currentTool;
    }
  }
  // The last run has no tool change after it to close it. A program without any change becomes one
  // workplan with the last T word's tool, or -1 without one.
  if (begin < blocks.size())
    segments.push_back({begin, segmentTool != -1 ? segmentTool : currentTool});

  std::vector<size_t> counts;
  std::vector<OWorkplan::PreparedBlocks> prepared;
  for (size_t i = 0; i < segments.size(); i++) {
    const size_t end = i + 1 < segments.size() ? segments[i + 1].begin : blocks.size();
    counts.push_back(end - segments[i].begin);
    // Must happen before the blocks are moved into the shared program below; after that the vector
    // can no longer be read, which is why the counts are stored too.
    prepared.push_back(OWorkplan::prepareBlocks(blocks.data() + segments[i].begin, counts.back()));
  }
  const qvd::SharedBlocks program(std::move(blocks));
  QList<OWorkplan*> result;
  for (size_t i = 0; i < segments.size(); i++) {
    auto* workplan = new OWorkplan(this);
    workplan->setToolNumber(segments[i].tool);
    workplan->setPreparedBlocks(program.part(segments[i].begin, counts[i]), prepared[i]);
    result << workplan;
  }
  return result;
}

PreviewSnapshot OPlan::expectedStart() const {
  PreviewSnapshot snapshot;
  snapshot.state = m_expectedStartState;
  snapshot.position = m_expectedStartPosition;
  snapshot.previewOrigin = m_previewOrigin;
  snapshot.bedHeight = m_bedHeight;
  snapshot.loadedTool = m_loadedTool;
  snapshot.loadedToolOffset = m_loadedToolOffset;
  snapshot.defaultToolOffset = m_defaultToolOffset;
  snapshot.allowedBounds = m_allowedBounds;
  return snapshot;
}

// The index must be valid, and the workplan before it must already be up to date, since its end
// snapshot is read here.
void OPlan::updatePreviewStartAt(int index) {
  m_workplans[index]->updatePreviewStart(index == 0 ? expectedStart() : m_workplans[index - 1]->endSnapshot());
}

// appendWorkplan leaves the messages alone, so code that adds many workplans can append them all
// and rebuild the messages once.
void OPlan::addWorkplan(OWorkplan* workplan) {
  appendWorkplan(workplan);
  recalculateWarnings();
}

void OPlan::appendWorkplan(OWorkplan* workplan) {
  m_workplans.append(workplan);
  // Done before the connections below, so signals the workplan sends during this call do not reach
  // the plan; the running time is therefore added up explicitly at the end.
  updatePreviewStartAt(m_workplans.size() - 1);
  connect(workplan, &OWorkplan::runningTimeChanged, this, &OPlan::recalculateRuntimes);
  connect(workplan, &OWorkplan::gcodeWarningChanged, this, [this] { recalculateWarnings(); });
  connect(workplan, &OWorkplan::controllerErrorChanged, this, [this] { recalculateWarnings(); });
  connect(workplan, &OWorkplan::refusedMoveChanged, this, [this] { recalculateWarnings(); });
  connect(workplan, &OWorkplan::collisionsChanged, this, [this] { recalculateWarnings(); });
  emit workplanAdded(this, workplan);
  emit workplansChanged();
  recalculateRuntimes();
}

void OPlan::clearWorkplans() {
  // Copied because detachWorkplans empties the member list.
  const QList<OWorkplan*> removed = m_workplans;
  detachWorkplans();
  // Every listener has let go of them by now; replanning must not pile them up.
  for (OWorkplan* workplan : removed)
    workplan->deleteLater();
}

// Takes the workplans off the plan without deleting them; that is left to the caller, as
// clearWorkplans does. Each removal is announced while the list is still complete, and
// workplansChanged comes last, when running time and messages already fit the empty list.
void OPlan::detachWorkplans() {
  if (m_workplans.isEmpty())
    return;
  const QList<OWorkplan*> removed = m_workplans;
  for (OWorkplan* workplan : removed) {
    disconnect(workplan, nullptr, this, nullptr);
    emit workplanAboutToBeRemoved(this, workplan);
  }
  m_workplans.clear();
  recalculateRuntimes();
  recalculateWarnings();
  emit workplansChanged();
}

void OPlan::recalculateRuntimes() {
  double total = 0;
  for (OWorkplan* workplan : qAsConst(m_workplans))
    total += workplan->runningTime();
  m_runningTime = total;
  qCDebug(lcPlans) << "Running time" << total;
  emit runningTimeChanged(total);
}

// Has to go upwards from 0: each step reads the end snapshot the step before has just renewed.
void OPlan::recalculatePlanStates() {
  for (int index = 0; index < m_workplans.size(); index++)
    updatePreviewStartAt(index);
  qCDebug(lcPlans) << "Updated states";
}

void OPlan::setAllowedBounds(geode::Box<qvd::MachineCoordinates> bounds) {
  m_allowedBounds = bounds;
  recalculatePlanStates();
}

// All five values are stored before the single recalculation, so no workplan is previewed from a
// mix of old and new start values.
void OPlan::setExpectedStartInfo(qvd::MachineCoordinates newExpectedStartPosition,
                                 OTouchoffRelativePoint newPreviewOrigin, QUuid newLoadedTool,
                                 OToolOffset newLoadedToolOffset, OToolOffset defaultToolOffset) {
  m_expectedStartPosition = newExpectedStartPosition;
  m_previewOrigin = newPreviewOrigin;
  m_loadedTool = newLoadedTool;
  m_loadedToolOffset = newLoadedToolOffset;
  m_defaultToolOffset = defaultToolOffset;
  recalculatePlanStates();
}

void OPlan::setBedHeight(double bedHeight) {
  if (bedHeight == m_bedHeight)
    return;
  m_bedHeight = bedHeight;
  recalculatePlanStates();
}

// Writes the workplans' blocks one after another, a line per block. QSaveFile replaces the target
// only on commit, so a failed save leaves an existing file as it was.
bool OPlan::saveGcodeToFile(const QUrl& url) {
  if (m_workplans.isEmpty()) {
    qCWarning(lcPlans) << "OPlan saveGcodeToFile called with no workplans";
    return false;
  }
  // Unbuffered: a buffered save file can commit a truncated file on a full disk.
  QSaveFile file(url.toLocalFile());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    qCWarning(lcPlans) << "Failed to open file in OPlan saveGcodeToFile.";
    return false;
  }
  bool written = true;
  for (OWorkplan* workplan : qAsConst(m_workplans)) {
    std::ostringstream text;
    for (const qvd::GCodeBlock& block : workplan->blocks())
      text << block << '\n';
    const std::string bytes = text.str();
    // After the first short write the condition skips all later ones, and the failure is handled
    // once after the loop.
    written = written && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
  }
  // A failed write keeps commit from being called at all, so a partial program never takes the
  // target's place.
  if (!written || !file.commit()) {
    qCWarning(lcPlans) << "Failed to write" << url.toLocalFile() << ":" << file.errorString();
    file.cancelWriting();
    return false;
  }
  return true;
}

// An empty result means either an empty file or one that could not be opened; callers cannot tell
// the two apart.
QByteArray OPlan::readFileBytes(const QUrl& url) {
  QFile file(url.toLocalFile());
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  return file.readAll();
}

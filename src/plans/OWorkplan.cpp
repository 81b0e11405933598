/*
 * Keeps the G-code blocks of one tool's part of a job, dry-runs them on simulated motors and turns
 * the outcome into an extent, a running time, collision warnings and a handover to the next part.
 * New blocks are first renumbered and their work-offset selects rewritten, then stored under the
 * mutex, then simulated. A simulation covers the shortest and longest tool the travel allows and
 * the tool at hand, and reuses earlier results while the inputs stay equal. The end of one part
 * becomes the start of the next, so a change travels on until an end stays the same.
 */
#include "plans/OWorkplan.h"

#include <QMutexLocker>
#include <cmath>
#include <sstream>

#include "link/OGCodeRunnable.h"
#include "machine/OMillSetup.h"
#include "motion/default_controller.h"
#include "motion/gcode_enums.h"
#include "motion/timed_motors.h"
#include "plans/OPlan.h"
#include "plans/WorkplanSimulation.h"

namespace {

// A job runs in G55, which carries its plan's placement: a program's own
// work-offset select (G54 to G59.3) is run as G55, so that the cut lands where
// the plan was placed. Returns the selects the program named (bit i: G54 + i)
// and the warning that tells of the first one mapped.
int mapWorkOffsetSelects(qvd::GCodeBlock* blocks, size_t count, QString* warning) {
  constexpr int kFirst = int(qvd::GCommand::G54);
  constexpr int kLast = int(qvd::GCommand::G59_3);
  int named = 0;
  *warning = QStringLiteral("");
  for (size_t index = 0; index < count; index++) {
    qvd::GCommand& select = blocks[index].commands[int(qvd::GCommandStage::coordinate_selection)];
    const int command = int(select);
    if (command < kFirst || command > kLast)
      continue;
    // Recorded before the G55 test below, so a program's own G55 is in the mask too. A program
    // with G54 and G56 gives 1 | 4 = 5.
    named |= 1 << (command - kFirst);
    if (select == qvd::GCommand::G55)
      continue;
    // Later selects are still rewritten, but the text keeps naming the first one. The index counts
    // from 0, the line in the message from 1.
    if (warning->isEmpty())
      *warning = QStringLiteral("%1 (line %2) runs in the job's work offset, where the plan is placed")
                     .arg(qvd::to_string(select))
                     .arg(index + 1);
    select = qvd::GCommand::G55;
  }
  return named;
}

QString blockText(const qvd::GCodeBlock& block) {
  std::ostringstream out;
  out << block;
  return QString::fromStdString(out.str());
}

// Compares both ends on all six axes; one differing number is enough for simulate to take the
// extent as changed.
bool sameBox(const OWorkplan::MachineBox& a, const OWorkplan::MachineBox& b) {
  for (int axis = 0; axis < 6; axis++)
    if (!sameNumber(a.min[axis], b.min[axis]) || !sameNumber(a.max[axis], b.max[axis]))
      return false;
  return true;
}

// Names each block in its messages by the line it was read from, not by
// its place in the workplan (a tool's part starts again at 0).
class SourceLineController : public qvd::DefaultController {
 public:
  SourceLineController(qvd::CanonicalMotors& motors, const qvd::CanonicalMachineState& state,
                       const std::vector<int32_t>& sourceLines)
      : DefaultController(motors, state), m_sourceLines(sourceLines) {}
  // Takes a block's place in the workplan and passes on its source line. With source lines {120,
  // 121}, index 1 becomes 121; an index outside the table, or one whose entry is negative, goes
  // through as it is.
  void set_line(int32_t index) override {
    const bool known = index >= 0 && size_t(index) < m_sourceLines.size() && m_sourceLines[size_t(index)] >= 0;
    DefaultController::set_line(known ? m_sourceLines[size_t(index)] : index);
  }

 private:
  // A reference, not a copy: the table must outlive the controller and stay unchanged during the
  // run.
  const std::vector<int32_t>& m_sourceLines;
};

// The first text, with a count of the others; null for none.
QString firstOf(const std::vector<std::string>& texts) {
  if (texts.empty())
    return QString();
  QString text = QString::fromStdString(texts.front());
  // Three texts give the first one followed by "(and 2 more)".
  if (texts.size() > 1)
    text += QStringLiteral(" (and %1 more)").arg(texts.size() - 1);
  return text;
}

// Notes a rapid move that ends inside the stock, the stock given in work
// coordinates about the work origin, and the plane box that the cutting
// moves sweep about that origin: feed moves that end below the stock's top
// (any feed move without a stock), not those in the air over it.
class RapidWatchingMotors : public qvd::TimedMotors {
 public:
  // Entry 1 of the fixture offsets is the G55 origin that inputFor fills in. It is taken once at
  // the start, so stock tests and the feed extent refer to that origin throughout the run.
  RapidWatchingMotors(const SimulationInput& input, const StockBody& body)
      : TimedMotors(input.position, input.traverseRates, input.feedRates),
        m_body(body),
        m_workOrigin(input.state.fixture_offsets[1].xyz) {}
  // The base makes the move first, so the position tested is where the rapid ends. The flag stays
  // set for the rest of the run.
  void straight_traverse(const qvd::MachineCoordinates& target) override {
    TimedMotors::straight_traverse(target);
    if (insideStock(m_body, machine_position().xyz - m_workOrigin))
      rapidIntoStock = true;
  }
  void straight_feed(const qvd::MachineCoordinates& target, double seconds) override {
    sweep([&] { TimedMotors::straight_feed(target, seconds); });
  }
  void arc_feed(double q, const qvd::MachineCoordinates& end, double seconds, qvd::ActivePlane plane) override {
    sweep([&] { TimedMotors::arc_feed(q, end, seconds, plane); });
  }
  bool rapidIntoStock = false;
  geode::Box2 feedExtent = geode::Box2::empty_box();

 private:
  // The one move's extents, as the base keeps them for the whole run.
  template<class Move> void sweep(const Move& move) {
    // The base keeps one running extent for the whole run. It is set aside and shrunk to the
    // current point, so that after the move it holds that move alone.
    const geode::Vec3 low = extents_min.xyz, high = extents_max.xyz;
    extents_min.xyz = extents_max.xyz = machine_position().xyz;
    move();
    // With the stock's top at work z 0, a feed ending at z 1 is left out and one ending at z -2
    // counts.
    if (m_body.shape == StockBody::None || machine_position().xyz.z - m_workOrigin.z < m_body.max.z)
      for (const geode::Vec3& corner : {extents_min.xyz, extents_max.xyz}) {
        const geode::Vec3 work = corner - m_workOrigin;
        feedExtent.enlarge(geode::Vec2(work.x, work.y));
      }
    // Puts the run's extent back together with the move's: 0 to 50 before and 50 to 60 for the
    // move give 0 to 60. Without this the box returned by runSimulation would lose the earlier
    // moves.
    extents_min.xyz = cwise_min(low, extents_min.xyz);
    extents_max.xyz = cwise_max(high, extents_max.xyz);
  }

  const StockBody m_body;
  const geode::Vec3 m_workOrigin;
};

// A larger offset value puts the work origin lower: an origin z of -20 with an offset of 60 gives
// -80. The rotary axes get no offset.
qvd::MachineCoordinates workOriginOf(const OTouchoffRelativePoint& origin, const OToolOffset& offset) {
  return qvd::MachineCoordinates(geode::Vec3(origin.x, origin.y, origin.z - offset.value()), geode::Vec3());
}

}  // namespace

OWorkplan::OWorkplan(QObject* parent) : QObject(parent) {}

// Null when the parent is not a plan; simulate then does nothing.
OPlan* OWorkplan::plan() const { return qobject_cast<OPlan*>(parent()); }

// Hands over the start state of the last simulation with the tool at hand, not its end state, so a
// simulation must have filled m_simulationInput before. The new object is returned as a plain
// pointer without a parent being set here.
OGCodeRunnable* OWorkplan::createRunnable() const {
  auto* runnable = new OGCodeRunnable(m_blocks, m_simulationInput.state, 3);
  runnable->verificationJob = uuid();
  runnable->toolId = m_tool;
  return runnable;
}

void OWorkplan::setTool(QUuid arg) {
  if (arg == m_tool)
    return;
  m_tool = arg;
  // Not forced, as the blocks are the same: a rerun happens if the new tool changes the offset or
  // the start height. It comes before the signal, so listeners find the results for the new tool.
  simulate(false);
  emit toolChanged(arg);
}

void OWorkplan::setToolNumber(int arg) {
  if (arg == m_toolNumber)
    return;
  // The number does not enter the simulation, so nothing is run again.
  m_toolNumber = arg;
  emit toolNumberChanged(arg);
}

// Works on a copy because preparing rewrites the blocks in place; the caller's vector stays as it
// was.
void OWorkplan::setBlocks(const std::vector<qvd::GCodeBlock>& arg) { setBlocks(std::vector<qvd::GCodeBlock>(arg)); }

void OWorkplan::setBlocks(std::vector<qvd::GCodeBlock>&& arg) {
  // Must come before the move below, which takes the vector's contents away.
  const PreparedBlocks prepared = prepareBlocks(arg.data(), arg.size());
  setPreparedBlocks(qvd::SharedBlocks(std::move(arg)), prepared);
}

OWorkplan::PreparedBlocks OWorkplan::prepareBlocks(qvd::GCodeBlock* first, size_t count) {
  PreparedBlocks prepared;
  prepared.sourceLines.reserve(count);
  for (size_t index = 0; index < count; index++) {
    prepared.sourceLines.push_back(first[index].line_number);
    first[index].line_number = int32_t(index);
    first[index].set_n_number(-1);
  }
  prepared.workOffsets = mapWorkOffsetSelects(first, count, &prepared.warning);
  return prepared;
}

// The blocks must already have been through prepareBlocks, and the prepared data must belong to
// them: line numbers index the source-line table, and the controller names messages by it.
void OWorkplan::setPreparedBlocks(qvd::SharedBlocks blocks, const PreparedBlocks& prepared) {
  bool warningChanged = false;
  {
    QMutexLocker lock(&m_mutex);
    m_blocks = std::move(blocks);
    m_sourceLines = prepared.sourceLines;
    // The plan looks at both when it is told of a change.
    if (prepared.warning != m_gcodeWarning || prepared.workOffsets != m_workOffsets) {
      m_gcodeWarning = prepared.warning;
      m_workOffsets = prepared.workOffsets;
      warningChanged = true;
    }
  }
  // Called after the lock's scope has ended, since simulate locks the same mutex. Forced, because
  // new blocks can leave the inputs equal and the old results would then be kept.
  simulate(true);
  emit blocksChanged();
  if (warningChanged)
    emit gcodeWarningChanged(m_gcodeWarning);
}

void OWorkplan::updatePreviewStart(PreviewSnapshot newPreviewStart) {
  // An equal start ends the chain here: the parts after this one are not simulated again.
  if (newPreviewStart == m_previewStart)
    return;
  m_previewStart = newPreviewStart;
  simulate(false);
  emit previewStartChanged();
}

// A null string for an index past the end.
QString OWorkplan::getBlock(size_t index) const {
  if (index >= m_blocks.size())
    return QString();
  return blockText(m_blocks[index]);
}

// Gives the blocks as they are stored, with work-offset selects already turned into G55. Each
// block's text is followed by a line break, the last one's too; without blocks the result is null.
QString OWorkplan::getAllBlocks() const {
  if (m_blocks.empty())
    return QString();
  QString text;
  for (const qvd::GCodeBlock& block : m_blocks)
    text += blockText(block) + QLatin1Char('\n');
  return text;
}

SimulationInput OWorkplan::inputFor(const OToolOffset& offset, bool keepZ) const {
  SimulationInput input;
  input.position = m_previewStart.position;
  // Starts from machine z 0 unless the caller wants the height at which the previous part ended.
  if (!keepZ)
    input.position.xyz.z = 0;
  input.state = m_previewStart.state;
  // Must follow the copy of the state, which would otherwise overwrite this origin.
  input.state.fixture_offsets[1] = workOriginOf(m_previewStart.previewOrigin, offset);
  input.traverseRates = m_previewStart.traverseRates;
  input.feedRates = m_previewStart.feedRates;
  return input;
}

// Runs all blocks on fresh motors and a fresh controller, so one run leaves nothing behind for the
// next. Each result pointer may be null, and that result is then dropped; the extent is the return
// value.
OWorkplan::MachineBox OWorkplan::runSimulation(const SimulationInput& input, qvd::CanonicalMachineState* endState,
                                               qvd::MachineCoordinates* endPosition, double* seconds,
                                               QString* controllerError, QString* refusedMove,
                                               const StockBody& body, bool* rapidIntoStock,
                                               geode::Box2* feedExtent) const {
  RapidWatchingMotors motors(input, body);
  SourceLineController controller(motors, input.state, m_sourceLines);
  for (const qvd::GCodeBlock& block : m_blocks)
    block.execute(controller);
  if (rapidIntoStock)
    *rapidIntoStock = motors.rapidIntoStock;
  if (feedExtent)
    *feedExtent = motors.feedExtent;
  if (controllerError)
    *controllerError = firstOf(controller.errors);
  if (refusedMove)
    *refusedMove = firstOf(controller.refused_moves);
  if (endState)
    *endState = controller.state;
  if (endPosition)
    *endPosition = motors.position + motors.offset;
  if (seconds)
    *seconds = motors.running_time;
  return MachineBox(motors.extents_min, motors.extents_max);
}

// Without force, a run is repeated if its input changed, or, for the tool at hand, the stock. The
// collision flags and sentences are worked out anew on every call, as they also depend on the
// limits and the bed height.
void OWorkplan::simulate(bool force) {
  OPlan* owner = plan();
  if (!owner)
    return;
  const QList<OWorkplan*>& siblings = owner->workplans();
  const int index = siblings.lastIndexOf(this);
  // A workplan that is not in its plan's list has no neighbours to take its start from or pass its
  // end to.
  if (index < 0)
    return;

  const OPosLimits& allowed = m_previewStart.allowedBounds;
  // The default travel stands in for empty limits just to find the tool range; the collision
  // checks below still get the limits as they were given.
  const OPosLimits& travel = OMillSetup::isEmptyPosLimits(allowed) ? OMillSetup::defaultPosLimits() : allowed;
  // The offset values put the work origin at the ends of the z travel. With travel from -100 to 0
  // and a preview origin at z 0, the shortest tool has offset 100 and origin z -100, the longest
  // has offset 0 and origin z 0.
  const OToolOffset shortest(-travel.min.xyz.z);
  const OToolOffset longest(-travel.max.xyz.z);
  const SimulationInput shorterInput = inputFor(shortest, false);
  const SimulationInput longerInput = inputFor(longest, false);

  bool flagsChanged = false;
  bool boxChanged = false;
  bool timeChanged = false;
  bool errorChanged = false;
  bool refusalChanged = false;
  bool endChanged = false;
  bool cutChanged = false;
  QString newWarning;
  bool warningChanged = false;
  {
    QMutexLocker lock(&m_mutex);
    if (force || shorterInput != m_shorterToolInput) {
      m_shorterToolInput = shorterInput;
      m_shorterToolBox = runSimulation(shorterInput, nullptr, nullptr, nullptr);
    }
    if (force || longerInput != m_longerToolInput) {
      m_longerToolInput = longerInput;
      m_longerToolBox = runSimulation(longerInput, nullptr, nullptr, nullptr);
    }
    // Outside the input tests above: the limits or the bed can change while the simulated box
    // stays the same.
    std::uint8_t shorterFlags = collisionFlagsOf(m_shorterToolBox, allowed, m_previewStart.previewOrigin,
                                                 m_shorterToolInput.state.fixture_offsets[1], m_previewStart.bedHeight);
    std::uint8_t longerFlags = collisionFlagsOf(m_longerToolBox, allowed, m_previewStart.previewOrigin,
                                                m_longerToolInput.state.fixture_offsets[1], m_previewStart.bedHeight);

    // Known means that this part's tool is set, is the one loaded in the start snapshot and has a
    // valid offset. Otherwise the default offset is used and the start height is not kept.
    const bool toolKnown = !m_tool.isNull() && m_tool == m_previewStart.loadedTool &&
                           m_previewStart.loadedToolOffset.valid();
    m_simulationToolOffset = toolKnown ? m_previewStart.loadedToolOffset : m_previewStart.defaultToolOffset;
    m_toolLengthUnknown = !toolKnown;
    // The previous part's end lies where its own tool offset put it; after a
    // tool change the machine starts from the top instead, as for an unknown
    // tool (kept, that z would put this tool's tip below the bed).
    const bool afterToolChange = index > 0 && siblings[index - 1]->tool() != m_tool;
    // The first part has no predecessor, so with a known tool it keeps the height from its start
    // snapshot.
    const SimulationInput fullInput = inputFor(m_simulationToolOffset, toolKnown && !afterToolChange);

    // Starts as a copy of the start, so whatever the run does not set, such as the limits, the bed
    // height and the loaded tool, passes to the next part unchanged.
    PreviewSnapshot end = m_previewStart;
    const StockBody body = owner->stockBody();
    // The stock is compared as well, because the rapid check, the feed extent and the cylinder cut
    // depend on it.
    if (force || fullInput != m_simulationInput || body != m_stockBody) {
      m_simulationInput = fullInput;
      m_stockBody = body;
      double seconds = 0;
      QString error;
      QString refusal;
      const MachineBox extents = runSimulation(fullInput, &end.state, &end.position, &seconds, &error, &refusal,
                                               body, &m_rapidIntoStock, &m_feedExtent);
      const CylinderCut cut = cylinderCutOf(m_blocks, fullInput, body);
      cutChanged = cut.deepest != m_cylinderCut.deepest || cut.turnsAxis != m_cylinderCut.turnsAxis;
      m_cylinderCut = cut;
      if (error != m_controllerError) {
        m_controllerError = error;
        errorChanged = true;
      }
      if (refusal != m_refusedMove) {
        m_refusedMove = refusal;
        refusalChanged = true;
      }
      // Rounded up before the comparison, so small differences raise no signal: 61.2 and 61.7 both
      // count as 62.
      const double estimate = std::ceil(runningTimeEstimate(seconds));
      if (estimate != m_runningTime) {
        m_runningTime = estimate;
        timeChanged = true;
      }
      // Two empty boxes count as equal whatever numbers they hold, so a part without motion does
      // not signal a change.
      if (!sameBox(extents, m_boundingBox) &&
          !(OMillSetup::isEmptyPosLimits(extents) && OMillSetup::isEmptyPosLimits(m_boundingBox))) {
        m_boundingBox = extents;
        boxChanged = true;
      }
    } else {
      // Nothing was run, so the state and position come from the last run, while the other fields
      // still carry the current start to the next part.
      end.state = m_endSnapshot.state;
      end.position = m_endSnapshot.position;
    }
    std::uint8_t flags = collisionFlagsOf(m_boundingBox, allowed, m_previewStart.previewOrigin,
                                          m_simulationInput.state.fixture_offsets[1], m_previewStart.bedHeight);
    // Where a rapid ends in work coordinates does not hang on the tool's
    // length: no other tool would help.
    if (m_rapidIntoStock) {
      flags |= kRapidIntoStock;
      shorterFlags |= kRapidIntoStock;
      longerFlags |= kRapidIntoStock;
    }
    // Compared before the assignments below, which would make the two sides equal.
    flagsChanged = shorterFlags != m_shorterToolCollisionFlags || longerFlags != m_longerToolCollisionFlags ||
                   flags != m_collisionFlags;
    m_shorterToolCollisionFlags = shorterFlags;
    m_longerToolCollisionFlags = longerFlags;
    m_collisionFlags = flags;
    // How far the work origin lies above the top of the allowed travel: an origin at z 3 with a
    // limit of 0 gives 3.
    m_stockAboveReach = m_simulationInput.state.fixture_offsets[1].xyz.z - allowed.max.xyz.z;
    if (end != m_endSnapshot) {
      m_endSnapshot = end;
      endChanged = true;
    }
    // Out of reach, the rest follows from it: the retract is left out.
    const std::uint8_t others =
        stockOutOfReach() ? std::uint8_t(m_collisionFlags & ~kRetractTooFar) : m_collisionFlags;
    newWarning = collisionSentence(others, m_shorterToolCollisionFlags, m_longerToolCollisionFlags);
    // Sentences are put in front, so the last one added reads first: stock out of reach, then the
    // rapid into the stock, then the other collisions, each on its own line.
    if (m_rapidIntoStock)
      newWarning = rapidIntoStockSentence() + (newWarning.isEmpty() ? QString() : "\n" + newWarning);
    if (stockOutOfReach())
      newWarning = stockOutOfReachSentence(m_stockAboveReach) + (newWarning.isEmpty() ? QString() : "\n" + newWarning);
    warningChanged = newWarning != m_collisionWarning;
    if (warningChanged)
      m_collisionWarning = newWarning;
  }

  // Done after the mutex is released and before this part's own signals, so their listeners find
  // the later parts already updated. The next part simulates in turn and hands on its own end.
  if (endChanged && index + 1 < siblings.size())
    siblings[index + 1]->updatePreviewStart(m_endSnapshot);
  if (warningChanged)
    emit collisionWarningChanged(m_collisionWarning);
  // Also sent when the flags and the text stay the same but the depth of the cylinder cut or its
  // turning of the axis changed.
  if (flagsChanged || warningChanged || cutChanged)
    emit collisionsChanged();
  if (boxChanged)
    emit boundingBoxChanged(m_boundingBox);
  if (timeChanged)
    emit runningTimeChanged(m_runningTime);
  if (errorChanged)
    emit controllerErrorChanged(m_controllerError);
  if (refusalChanged)
    emit refusedMoveChanged(m_refusedMove);
}

// The machine object's commands, the answers it gives the driver before a
// job, and the recording of tools.
#include <QDebug>
#include <QFileInfo>
#include <QProcess>
#include <cmath>
#include <sstream>

#include "libraries/OMillToolLibrary.h"
#include "libraries/OSettings.h"
#include "link/OGCodeRunnable.h"
#include "link/OTemplatedRunnable.h"
#include "machine/mill/OQuarvelin.h"
#include "motion/canonical_machine_state.h"
#include "plans/OPlan.h"
#include "plans/OWorkplan.h"

namespace {

constexpr int kCommandPriority = OTinyG::kCommandPriority;
constexpr int kWorkOriginPriority = OTinyG::kEmergencyPriority;
constexpr int kAutomaticToolChangerModel = 11;
constexpr int kToolLengthCorrectedModel = 1;
// Model 1 touches tools off on a plate of this thickness.
constexpr double kModel1TouchOffCorrection = 0.13;
// How often one job's work origin is sent before the job is given up.
constexpr int kWorkOriginAttempts = 2;

const QString kNoToolMessage = QStringLiteral("Cannot cut a workplan list that contains unknown tools.");

// A raw job in the interpreter's default state.
OMachineRunnable::UPtr rawJob(const QString& text, int flags, OMachineRunnable::Callback callback = {}) {
  return std::make_unique<OMachineRunnable>(text, qvd::CanonicalMachineState(), flags, std::move(callback));
}

bool isFinite(const OTouchoffRelativePoint& point) {
  return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

// The axis of a jog; an unknown name is refused with a warning.
std::optional<int> jogAxisIndex(const QString& axis) {
  const std::optional<int> index = OQuarvelin::axisIndexFromName(axis);
  if (!index) qWarning() << "no jog of unknown axis" << axis;
  return index;
}

// The G word of a fixture: 0 to 5 are G54 to G59, 6 to 8 G59.1 to G59.3.
QString fixtureWord(int fixture) {
  return fixture < 6 ? QStringLiteral("G%1").arg(54 + fixture) : QStringLiteral("G59.%1").arg(fixture - 5);
}

}  // namespace

qvd::MachineCoordinates touchoffWorkOrigin(const OTouchoffRelativePoint& point, double toolOffset) {
  return qvd::MachineCoordinates({point.x, point.y, point.z - toolOffset}, {0, 0, 0});
}

std::optional<int> OQuarvelin::axisIndexFromName(const QString& axis) {
  static const QString kAxes[6] = {"x", "y", "z", "a", "b", "c"};
  for (int i = 0; i < 6; i++)
    if (axis == kAxes[i]) return i;
  return std::nullopt;
}

// Commands.

void OQuarvelin::syncHome() {
  enqueueRunnable(rawJob(QStringLiteral("{\"hom\":null}\n"), OMachineRunnable::CompletionMark,
                         [this] { emit homingFinished(); }),
                  kCommandPriority);
}

// The banner may show the application's own message or notice, which the
// controller's answer would not clear.
void OQuarvelin::clearError() {
  clearMessages();
  enqueueRunnable(rawJob(QStringLiteral("{\"clr\":n}\n"), 0), kCommandPriority);
}

void OQuarvelin::clearMessages() {
  m_tinyg.tinygState()->setErrorMessage(QString());
  m_gcodeState.setErrorMessage(QString());
  m_gcodeState.setNotice(QString());
}

void OQuarvelin::refreshStatus() {
  enqueueRunnable(OTemplatedRunnable::fromResource(QStringLiteral("RefreshStatus"), {}, 0), kCommandPriority);
}

// One block per line: the controller reads a line as one block.
void OQuarvelin::setDefaultControllerState() {
  std::vector<qvd::GCodeBlock> blocks =
      qvd::state_to_blocks(qvd::CanonicalMachineState(), qvd::kStateAll, nullptr);
  std::ostringstream text;
  for (qvd::GCodeBlock& block : blocks) {
    block.line_number = -2;
    block.set_n_number(-1);
    text << block << '\n';
  }
  enqueueRunnable(rawJob(QString::fromStdString(text.str()), OMachineRunnable::CompletionMark), kCommandPriority);
  enqueueRunnable(OTemplatedRunnable::fromResource(QStringLiteral("RequestCoordinates"), {},
                                                   OMachineRunnable::CompletionMark),
                  kCommandPriority);
}

void OQuarvelin::enqueueJog(const QString& axis, double pos) {
  enqueueRunnable(OTemplatedRunnable::fromResource(QStringLiteral("Jog"),
                                                   {{QStringLiteral("axis"), axis}, {QStringLiteral("pos"), pos}},
                                                   OMachineRunnable::CompletionMark | OMachineRunnable::Jog),
                  kCommandPriority);
}

// The axis text goes into a JSON key: only the six axis names may.
void OQuarvelin::startJog(const QString& axis, int direction) {
  const std::optional<int> index = jogAxisIndex(axis);
  if (!index) return;
  const OPosLimits& limits = travelLimits();
  enqueueJog(axis, direction >= 0 ? limits.max[*index] : limits.min[*index]);
}

void OQuarvelin::startJogIncremental(const QString& axis, double increment) {
  const std::optional<int> index = jogAxisIndex(axis);
  if (!index) return;
  const OPosLimits& limits = travelLimits();
  double pos = m_gcodeState.mpos()->component(*index) + increment;
  // A NaN position goes to the minimum too.
  if (!(pos > limits.min[*index])) pos = limits.min[*index];
  if (!(limits.max[*index] > pos)) pos = limits.max[*index];
  enqueueJog(axis, pos);
}

// Refused without a measured tool length: the origin's z would be NaN.
void OQuarvelin::setWorkOrigin(const OTouchoffRelativePoint& origin, OGCodeState::CoordSystem system) {
  const OToolOffset offset = m_gcodeState.toolOffset();
  if (!offset.valid()) {
    showError(tr("The tool's length is not known. Touch off the tool before setting a work origin."));
    return;
  }
  if (!isFinite(origin)) {
    showError(tr("The work origin is not known, so it was not set."));
    return;
  }
  const qvd::MachineCoordinates work = touchoffWorkOrigin(origin, offset.value());
  const QVariantMap variables{{QStringLiteral("x"), work[0]},
                              {QStringLiteral("y"), work[1]},
                              {QStringLiteral("z"), work[2]},
                              {QStringLiteral("coord"), int(system) + 1}};
  enqueueRunnable(OTemplatedRunnable::fromResource(QStringLiteral("SetWorkOrigin"), variables,
                                                   OMachineRunnable::Sandbox | OMachineRunnable::CompletionMark),
                  kWorkOriginPriority);
  enqueueRunnable(rawJob(QStringLiteral("{\"g55\":null}\n"), OMachineRunnable::CompletionMark,
                         [this] { m_tinyg.setWorkOriginFinished(); }),
                  kWorkOriginPriority);
}

void OQuarvelin::setWorkOrigin(const OTouchoffRelativePoint& origin) { setWorkOrigin(origin, OGCodeState::G55); }

// A job that cannot run ends the run with a message: otherwise the
// timeline would wait for it forever.
void OQuarvelin::cut(const OWorkplan* workplan) {
  if (!workplan) {
    abortJob(tr("There is nothing to cut."));
    return;
  }
  if (workplan->tool().isNull()) {
    qWarning().noquote() << kNoToolMessage;
    abortJob(kNoToolMessage);
    return;
  }
  OPlan* plan = workplan->plan();
  // A program with a move beyond the travel, or one that lost a line, is not
  // cut at all: without the move every later one lands elsewhere, so not even
  // its earlier parts go.
  if (plan && !plan->cutRefusal().isEmpty()) {
    abortJob(tr("The plan \u201c%1\u201d cannot be cut. %2").arg(plan->name(), plan->cutRefusal()));
    return;
  }
  OMachineRunnable::UPtr job(workplan->createRunnable());
  job->workOrigin = m_millSetup.touchoffRelativePoint(plan ? plan->origin() : nullptr);
  // The axis stays where the last job left it, and a plan that sends no A
  // word would be cut at that angle: every job on round stock starts at A0,
  // in the job's own coordinates. Part of the job, the turn goes out only
  // once its questions are answered (a job declined there moves nothing),
  // and with the tool lifted first.
  if (plan && plan->onCylinder())
    job->setLeadIn(QStringLiteral("G90 %1 G0 A0").arg(fixtureWord(job->jobState().active_fixture)));
  enqueueRunnable(std::move(job), kCutPriority);
}

void OQuarvelin::cancel(bool flushQueue, bool retractZ) {
  m_jogActive = false;
  m_workOriginRequests = 0;
  m_tinyg.cancel(flushQueue, retractZ);
  emit canceled();
}

void OQuarvelin::cancel(bool flushQueue) { cancel(flushQueue, true); }
void OQuarvelin::cancel() { cancel(true, true); }
void OQuarvelin::pause() { m_tinyg.pause(); }
void OQuarvelin::resume() {
  m_hold.resumeSent();
  m_tinyg.resume();
}

// Screen rotation: a fixed script run through sudo without a shell and
// without a password prompt, detached so the interface never waits for it.

QString OQuarvelin::rotateScriptPath(const QString& script) const {
  return OSettings().rotateScriptFolder() + QLatin1Char('/') + script;
}

bool OQuarvelin::rotateScriptPresent(const QString& script) const {
  const QFileInfo file(rotateScriptPath(script));
  return file.isFile() && file.isExecutable();
}

void OQuarvelin::runRotateScript(const QString& script) {
  const QString path = rotateScriptPath(script);
  if (!rotateScriptPresent(script)) {
    qWarning() << "no screen rotation script" << path;
    return;
  }
  if (!QProcess::startDetached(QStringLiteral("sudo"), {QStringLiteral("-n"), path}))
    qWarning() << "could not start" << path;
}

bool OQuarvelin::canRotateLeftMount() const { return rotateScriptPresent(QStringLiteral("rotateLeft.sh")); }
bool OQuarvelin::canRotateRightMount() const { return rotateScriptPresent(QStringLiteral("rotateRight.sh")); }
bool OQuarvelin::canRotateTopMount() const { return rotateScriptPresent(QStringLiteral("rotateTop.sh")); }

void OQuarvelin::rotateLeftMount() {
  qDebug() << "trying rotate left from button";
  runRotateScript(QStringLiteral("rotateLeft.sh"));
}

void OQuarvelin::rotateRightMount() {
  qDebug() << "trying rotate right from button";
  runRotateScript(QStringLiteral("rotateRight.sh"));
}

void OQuarvelin::rotateTopMount() {
  qDebug() << "trying rotate top from button";
  runRotateScript(QStringLiteral("rotateTop.sh"));
}

// The driver's questions.

bool OQuarvelin::needsToolChange(const QUuid& tool) {
  if (tool.isNull()) return false;
  const OMillTool* spindleTool = m_gcodeState.tool();
  return !spindleTool || spindleTool->uuid() != tool;
}

bool OQuarvelin::needsSetWorkOrigin(const OTouchoffRelativePoint& origin, OTinyGState::CoordSystem system) {
  if (std::isnan(origin.x) || std::isnan(origin.y) || std::isnan(origin.z)) return false;
  const qvd::MachineCoordinates expected = touchoffWorkOrigin(origin, m_gcodeState.toolOffset().value());
  const OMachineCoordinates* stored = m_gcodeState.coordinatesFor(OGCodeState::convertCoordSystem(system));
  if (!stored) return false;
  for (int axis = 0; axis < 3; axis++)
    if (!OTinyGCoord::nearlyEqual(expected[axis], stored->component(axis))) return true;
  return false;
}

bool OQuarvelin::needsUserVerification(const OWorkplanID& job) {
  if (job.isNull()) return false;
  return job.getWorkplan()->hasCollisionWarning() && job != m_confirmedJob;
}

// The driver's requests.

void OQuarvelin::onToolChangeRequested(const QUuid& toolId) {
  // A job whose controller has gone asks for nothing: it ends with the
  // connection, and the user learns why from that.
  if (!m_tinyg.isOpen()) return;
  OMillTool* tool = OMillToolLibrary::instance()->toolForUuid(toolId);
  if (!tool) {
    abortJob(tr("The job needs a tool that is not in the tool library (%1), so it was stopped.")
                 .arg(toolId.toString()));
    return;
  }
  if (tool == m_gcodeState.tool()) {
    // Already in the spindle: let the driver ask again.
    emit toolChangeFinished();
    return;
  }
  qDebug() << "tool change to" << tool->name();
  if (m_millSetup.millVersion() != kAutomaticToolChangerModel) {
    emit requestToolChange(tool);
    return;
  }
  if (m_configuration.setToolFromATC(tool, true)) {
    emit toolChangeFinished();
    return;
  }
  abortJob(QStringLiteral("Error: Could not find requested tool in ATC"));
}

void OQuarvelin::onWorkOriginRequested(const OTouchoffRelativePoint& origin, OTinyGState::CoordSystem system) {
  if (!m_gcodeState.toolOffset().valid()) {
    abortJob(tr("The tool's length is not known. Touch off the tool before running the job."));
    return;
  }
  // Asked again for the same job: the controller did not keep what was set.
  // One more try, then the job stops instead of sending it without end.
  if (++m_workOriginRequests > kWorkOriginAttempts) {
    abortJob(tr("The controller did not keep the work origin that was sent to it, so the job was stopped "
                "before it began. Check the machine and the connection, then run the job again."));
    return;
  }
  setWorkOrigin(origin, OGCodeState::convertCoordSystem(system));
}

void OQuarvelin::confirmJob(const OWorkplanID& job) {
  m_confirmedJob = job;
  m_tinyg.userVerificationFinished();
}

// Tools.

void OQuarvelin::setTool(OMillTool* tool, double touchOffMpos) {
  if (std::isnan(touchOffMpos)) return;
  OToolOffset offset;
  if (tool)
    offset = OToolOffset(m_millSetup.millVersion() == kToolLengthCorrectedModel
                             ? -(touchOffMpos + kModel1TouchOffCorrection)
                             : -touchOffMpos);
  m_configuration.setToolOffset(offset);
  m_configuration.setTool(tool);
}

void OQuarvelin::moveToolOffsetReference(double dz) {
  const OToolOffset offset = m_configuration.toolOffset();
  if (!offset.valid() || !std::isfinite(dz) || dz == 0) return;
  m_configuration.setToolOffset(OToolOffset(offset.value() - dz));
}

void OQuarvelin::setATCTool(OMillTool* tool, double touchOffMpos, int slot) {
  if (!std::isnan(touchOffMpos)) setTool(tool, touchOffMpos);
  const OToolOffset slotOffset = tool ? OToolOffset(-touchOffMpos) : OToolOffset();
  m_configuration.setATCToolOffset(slot, slotOffset);
  m_configuration.setATCTool(slot, tool);
}

void OQuarvelin::onSpoilboardPtrChanged(const OSpoilboard*) { onInvalidateTool(); }

void OQuarvelin::onInvalidateTool() {
  m_configuration.setToolOffset(OToolOffset());
  m_configuration.setTool(nullptr);
}

OMillTool* OQuarvelin::getAtcTool(int slot) const { return m_configuration.atcTool(slot); }
bool OQuarvelin::isAtcToolValid(int slot) const { return getAtcTool(slot) != nullptr; }

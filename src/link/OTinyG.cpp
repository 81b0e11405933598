#include "link/OTinyG.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QDebug>
#include <QTimer>
#include <mutex>
#include <utility>

#include "frame/OPowerBackend.h"
#include "frame/OSleepWatcher.h"
#include "link/OLinkLogging.h"
#include "link/OTemplatedRunnable.h"
#include "link/TinyGProtocol.h"

namespace {

constexpr int kEdgePart2DelayMs = 250;
constexpr int kQuitCheckMs = 10;
using TinyGProtocol::kHomed;
constexpr int kLastRestState = 4;  // machine states 0 to 4 are at rest
constexpr int kProgramStopState = 3;  // M0 or M1: the controller waits for cycle start

using TinyGProtocol::kStatusRequest;

bool isEdgeType(OTinyGType type) { return type == TinyGSingle || type == TinyGMk3 || type == TinyGVurdo; }

bool isG2Type(OTinyGType type) { return type == TinyGDualOld || type == TinyGDual; }

// A line that sets the feed, traverse or spindle override, and nothing else.
bool isOverrideCommand(const QString& line) {
  const QJsonObject command = QJsonDocument::fromJson(line.toUtf8()).object();
  if (command.isEmpty()) return false;
  for (auto member = command.begin(); member != command.end(); ++member) {
    if (!member.value().isDouble()) return false;
    if (member.key() != QLatin1String("fro") && member.key() != QLatin1String("tro") &&
        member.key() != QLatin1String("spo"))
      return false;
  }
  return true;
}

}  // namespace

OTinyG::OTinyG(QObject* parent) : OTinyG(OPowerBackend::system(), OSleepWatcher::instance(), parent) {}

OTinyG::OTinyG(OPowerBackend& power, OSleepWatcher* sleepWatcher, QObject* parent)
    : QObject(parent), m_writer(&m_connection, &m_status), m_wakeLock(power) {
  qRegisterMetaType<OTinyGCoord>("OTinyGCoord");
  qRegisterMetaType<OTinyGState::CoordSystem>("OTinyGState::CoordSystem");

  connect(&m_writer, &OTinyGWriter::didWriteLine, this, [this](const QString& line, bool comment) {
    m_commandLog.addLine(line, comment ? OCommandLog::Info : OCommandLog::Sent);
    if (!comment) m_programStops.noteWritten(line);
    if (m_restartingIntoBootLoader && !comment && line.trimmed() == m_rebootCommand) closeForReboot();
  });
  connect(&m_writer, &OTinyGWriter::didReadLine, this, &OTinyG::handleReceivedLine);
  connect(&m_writer, &OTinyGWriter::didReceiveJson, this, &OTinyG::handleReceivedJson);
  connect(&m_writer, &OTinyGWriter::readyWrite, this, &OTinyG::getNextLine);
  connect(&m_writer, &OTinyGWriter::restartBannerRead, this, &OTinyG::handleControllerRestart);
  connect(&m_writer, &OTinyGWriter::controllerSilent, this, [this] {
    endConnection(tr("The controller stopped answering, so the connection to it was closed. "
                     "Check its cable and power, then connect again."));
  });
  connect(&m_writer, &OTinyGWriter::lineCannotGo, this, [this] {
    m_writer.setNextLine({});
    failAllJobs(tr("The controller took no further line and showed no progress, so the job was stopped "
                   "before its end. Check the machine, then run the job again."));
  });
  m_writer.setDriverWork([this] {
    return OTinyGWriter::DriverWork{!m_queue.isEmpty(), m_queue.hasJobsAwaitingMark(), m_requestPending,
                                    !m_marksAwaitingRest.isEmpty()};
  });
  connect(&m_connection, &OUSBConnection::failed, this, &OTinyG::endConnection);
  connect(this, &OTinyG::typeChanged, &m_writer, &OTinyGWriter::setType);
  connect(&m_status, &OTinyGState::homingStateChanged, &m_machineState,
          [this](int homingState) { m_machineState.setHomed(homingState == kHomed); });
  connect(&m_status, &OTinyGState::markMessage, this, &OTinyG::onMark);
  connect(&m_status, &OTinyGState::stateChanged, this, &OTinyG::updateProgramStop);
  connect(&m_status, &OTinyGState::lineNumberChanged, this, &OTinyG::updateProgramStop);
  connect(&m_commandLog, &OCommandLog::requestSendLine, this, &OTinyG::sendLine);
  if (sleepWatcher)
    connect(sleepWatcher, &OSleepWatcher::goingToSleep, this, &OTinyG::prepareForSleep, Qt::DirectConnection);
}

OTinyG::~OTinyG() { m_connection.close(); }

void OTinyG::enqueue(OMachineRunnable::UPtr job, int priority) {
  if (!job || job->totalLines() == 0) {
    qCWarning(lcJob) << "Refusing to enqueue empty job";
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_queue.mutex());
    m_queue.enqueue(std::move(job), priority);
  }
  getNextLine();
}

void OTinyG::enqueueText(const QString& text, int priority) {
  enqueue(std::make_unique<OMachineRunnable>(text, 0), priority);
}

void OTinyG::sendLine(const QString& line) {
  // An override is what a user reaches for when a cut sounds wrong: it
  // does not wait behind the job's lines.
  if (isOverrideCommand(line)) {
    if (m_connection.isOpen()) m_writer.sendCommand(line);
    return;
  }
  enqueueText(line, kConsolePriority);
}

void OTinyG::requestStatusReport() { enqueueText(kStatusRequest, kCommandPriority); }

OTinyG::Question OTinyG::askDelegate(const OMachineRunnable& job) const {
  if (m_delegate->needsToolChange(job.toolId)) return Question::ToolChange;
  if (m_delegate->needsSetWorkOrigin(job.workOrigin, job.coordinateSystem)) return Question::WorkOrigin;
  if (m_delegate->needsUserVerification(job.verificationJob)) return Question::UserVerification;
  return Question::None;
}

void OTinyG::emitRequest(Question question, const OMachineRunnable& job) {
  // Copies: a handler may flush the queue and with it the job.
  const QUuid tool = job.toolId;
  const OTouchoffRelativePoint origin = job.workOrigin;
  const OTinyGState::CoordSystem system = job.coordinateSystem;
  const OWorkplanID workplan = job.verificationJob;
  m_requestPending = true;
  switch (question) {
    case Question::ToolChange: emit requestToolChange(tool); break;
    case Question::WorkOrigin: emit requestSetWorkOrigin(origin, system); break;
    case Question::UserVerification: emit requestUserVerification(workplan); break;
    case Question::None: break;
  }
}

// Signals go out with the lock released; after jobStarted the fetch starts
// over, because its handler may have changed the queue (and a nested fetch
// may already have handed a line over).
void OTinyG::getNextLine() {
  for (;;) {
    std::unique_lock<std::mutex> lock(m_queue.mutex());
    if (m_queue.isEmpty()) {
      lock.unlock();
      updateWakeLock();
      return;
    }
    m_wakeLock.keepAwake();
    OMachineRunnable& job = m_queue.top();
    if (job.currentIndex == 0 && !m_queue.isTopAnnounced()) {
      // A job that asked for a tool change waits for the answer, even when
      // the delegate's state already says go (a tool stored before its
      // change has ended). Other questions are settled by the state alone:
      // their handlers answer by changing it.
      if (m_requestPending && m_queue.isTopAsking()) return;
      const Question question = m_delegate ? askDelegate(job) : Question::None;
      if (question != Question::None) {
        if (!m_requestPending && question == Question::ToolChange) m_queue.setTopAsking();
        lock.unlock();
        if (!m_requestPending) emitRequest(question, job);
        return;
      }
      // Announced right before the hand-over, so that it is not refused.
      if (m_writer.hasPendingLine()) return;
      m_queue.setTopAnnounced();
      lock.unlock();
      emit jobStarted(job);
      continue;
    }
    const OMachineRunnable::LineTuple line = job.currentLine();
    lock.unlock();
    // Held moves wait here, where they leave the writer free for commands.
    if (line.kind == OMachineRunnable::GCode && m_writer.linesHeld()) return;
    if (m_writer.setNextLine(line)) {
      lock.lock();
      m_queue.advance();
    }
    return;
  }
}

void OTinyG::updateWakeLock() {
  if (m_queue.isEmpty() && !m_queue.hasJobsAwaitingMark())
    m_wakeLock.permitSleep();
  else
    m_wakeLock.keepAwake();
}

void OTinyG::onMark(const QString& mark) {
  const OMachineRunnable* job = m_queue.awaitingJob(mark);
  if (!job) return;
  if (isG2Type(m_type) && job->hasGCode()) {
    // These controllers may answer a message comment when they read it, before
    // the motion gets there: the job ends with a later report of rest.
    if (!m_marksAwaitingRest.contains(mark)) m_marksAwaitingRest << mark;
    requestStatusReport();
    return;
  }
  finishThroughMark(mark);
}

void OTinyG::finishThroughMark(const QString& mark) {
  const std::vector<OMachineRunnable::UPtr> jobs = m_queue.takeThroughMark(mark);
  for (const OMachineRunnable::UPtr& job : jobs) {
    if (job->callback) m_commandLog.addLine(QStringLiteral("<callback>"), OCommandLog::Info);
    emit jobFinished(*job);
  }
  updateWakeLock();
}

void OTinyG::updateProgramStop() {
  const int line = m_status.lineNumber();
  m_machineState.setProgramStop(m_status.state() == kProgramStopState && m_programStops.contains(line),
                                m_programStops.messageAt(line));
}

void OTinyG::confirmMarksAtRest() {
  const int state = m_status.state();
  const bool atRest = state >= 0 && state <= kLastRestState && m_status.motionState() == 0;
  if (m_marksAwaitingRest.isEmpty() || !atRest) return;
  for (const QString& mark : std::exchange(m_marksAwaitingRest, {})) finishThroughMark(mark);
}

std::vector<OMachineRunnable::UPtr> OTinyG::takeAllJobs() {
  std::vector<OMachineRunnable::UPtr> jobs;
  std::lock_guard<std::mutex> lock(m_queue.mutex());
  while (!m_queue.isEmpty()) jobs.push_back(m_queue.takeTop());
  m_queue.clear();
  m_requestPending = false;
  return jobs;
}

void OTinyG::announceFlushed(const std::vector<OMachineRunnable::UPtr>& jobs) {
  updateWakeLock();
  for (const OMachineRunnable::UPtr& job : jobs) emit jobFlushed(*job);
}

void OTinyG::flushQueue() {
  // What was written is gone with the queue: no stop of it is waited at.
  m_programStops.clear();
  updateProgramStop();
  announceFlushed(takeAllJobs());
}

void OTinyG::failAllJobs(const QString& message) {
  std::vector<OMachineRunnable::UPtr> jobs;
  {
    std::lock_guard<std::mutex> lock(m_queue.mutex());
    jobs = m_queue.takeAwaitingJobs();
  }
  for (OMachineRunnable::UPtr& job : takeAllJobs()) jobs.push_back(std::move(job));
  m_marksAwaitingRest.clear();
  m_commandLog.addLine(message, OCommandLog::TinyGError);
  updateWakeLock();
  for (const OMachineRunnable::UPtr& job : jobs) {
    emit jobFailed(*job, message);
    emit jobFlushed(*job);
  }
  emit controllerError(message);
}

void OTinyG::endConnection(const QString& message) {
  if (!m_machineState.connected()) return;
  if (m_restartingIntoBootLoader) {
    qCInfo(lcTinyG) << "the controller left for its boot loader";
    m_connection.close();
    connectionClosed();
    return;
  }
  qCWarning(lcTinyG).noquote() << message;
  m_connection.close();
  markClosed();
  failAllJobs(message);
}

void OTinyG::machineRemoved(const OMachineInfo& info) {
  if (info.primaryPortName != m_portName) return;
  endConnection(tr("The controller on %1 was unplugged, so the connection to it was closed. "
                    "Plug it in, then connect again.")
                    .arg(info.primaryPortName));
}

void OTinyG::handleControllerRestart(bool afterAnswers) {
  m_commandLog.addLine(QStringLiteral("controller restarted"), OCommandLog::Info);
  if (!afterAnswers) {
    m_writer.controllerRestarted();
    return;
  }
  m_writer.setNextLine({});
  // Lines of the job written before the banner was read may have reached
  // the restarted controller: the kill clears its queue, and what the port
  // still holds is thrown away, before anything else goes.
  m_writer.cancelMotion();
  m_writer.controllerRestarted();
  failAllJobs(tr("The controller restarted, so the running job was stopped. The machine has lost its "
                 "position: home it before going on."));
  // It forgot its report settings too.
  machineInit();
}

void OTinyG::pause() {
  if (!m_queue.isEmpty()) {
    const OMachineRunnable& job = m_queue.top();
    qCDebug(lcJob) << "jobPaused:" << job;
    emit jobPaused(job);
  }
  m_writer.enterFeedhold();
}

void OTinyG::resume() {
  if (!m_queue.isEmpty()) {
    const OMachineRunnable& job = m_queue.top();
    qCDebug(lcJob) << "jobResumed:" << job;
    emit jobResumed(job);
  }
  m_writer.exitFeedhold();
  getNextLine();
}

void OTinyG::holdLines() {
  m_writer.holdLines();
  // The job's next move goes back to the job, so that commands (overrides,
  // status questions) still pass the writer while the user decides.
  std::lock_guard<std::mutex> lock(m_queue.mutex());
  const OMachineRunnable::LineTuple unsent = m_writer.unsentLine();
  if (m_queue.isEmpty() || unsent.kind != OMachineRunnable::GCode) return;
  OMachineRunnable& job = m_queue.top();
  if (job.currentIndex == 0 || job.lineAt(job.currentIndex - 1).text != unsent.text) return;
  m_writer.setNextLine({});
  --job.currentIndex;
}

void OTinyG::answerReceived() {
  m_requestPending = false;
  emit requestFinished();
  getNextLine();
}

void OTinyG::resumeAfterRequest() { answerReceived(); }
void OTinyG::toolChangeFinished() { answerReceived(); }
void OTinyG::setWorkOriginFinished() { answerReceived(); }
void OTinyG::userVerificationFinished() { answerReceived(); }

void OTinyG::setType(OTinyGType type) {
  if (type == m_type) return;
  m_type = type;
  emit typeChanged(type);
}

void OTinyG::setSubtype(OMachineSubtype subtype) { m_subtype = subtype; }

void OTinyG::setDelegate(OJobRunnerDelegate* arg) {
  if (arg == m_delegate) return;
  m_delegate = arg;
  emit delegateChanged(arg);
}

void OTinyG::openUSB(const OMachineInfo& info) {
  setType(info.type);
  setSubtype(info.subtype);
  m_portName = info.primaryPortName;
  if (m_connection.open(info.primaryPortName, info.secondaryPortName)) connectionOpened();
}

void OTinyG::closeUSB() {
  m_connection.close();
  connectionClosed();
}

void OTinyG::connectionOpened() {
  m_restartingIntoBootLoader = false;
  m_machineState.reset();
  m_status.reset();
  m_status.setState(0);
  m_commandLog.addLine(QDateTime::currentDateTime().toString(Qt::TextDate), OCommandLog::Info);
  m_commandLog.addLine(QStringLiteral("Opening connection to %1 device")
                           .arg(m_type == TinyGBridge ? QStringLiteral("AVR") : QStringLiteral("ARM")),
                       OCommandLog::Info);
  flushQueue();
  m_marksAwaitingRest.clear();
  m_writer.start();
  m_machineState.setConnected(true);
  if (m_restorePending) {
    m_restorePending = false;
    restoreDefaultSettings();
  }
  machineInit();
}

void OTinyG::connectionClosed() {
  markClosed();
  flushQueue();
}

void OTinyG::markClosed() {
  // A line held for the ended connection would later count as one the
  // controller never took, and its message would hide the real cause.
  m_writer.setNextLine({});
  m_commandLog.addLine(QStringLiteral("connection closed"), OCommandLog::Info);
  m_machineState.disconnected();
  m_status.disconnected();
  m_firmwareVersion = kFirmwareVersionUnknown;
  emit firmwareVersionChanged(m_firmwareVersion);
  m_firmwareVersionText = QStringLiteral("");
  emit firmwareVersionDetailedChanged(m_firmwareVersionText);
}

void OTinyG::prepareForSleep() {
  // Without a port the kill could only fail.
  if (m_connection.isOpen()) m_writer.cancelMotion(true);
  m_connection.close();
  connectionClosed();
}

void OTinyG::finishBeforeQuit(int timeoutMs) {
  const auto hasWork = [this] {
    return m_connection.isOpen() && (!m_queue.isEmpty() || m_queue.hasJobsAwaitingMark() ||
                                     !m_marksAwaitingRest.isEmpty() || m_writer.hasPendingLine());
  };
  QDeadlineTimer deadline(timeoutMs);
  QEventLoop loop;
  QTimer check;
  connect(&check, &QTimer::timeout, &loop, [&] {
    if (!hasWork() || deadline.hasExpired()) loop.quit();
  });
  check.start(kQuitCheckMs);
  if (hasWork()) loop.exec();
  if (hasWork()) qCWarning(lcTinyG) << "quitting before the controller took every line";
  if (m_connection.isOpen()) m_connection.drain();
}

void OTinyG::enqueueTemplate(const QString& name, const QVariantMap& variables, int flags,
                             OMachineRunnable::Callback callback) {
  enqueue(OTemplatedRunnable::fromResource(name, variables, flags, std::move(callback)), kCommandPriority);
}

void OTinyG::machineInit() {
  m_machineState.setInitializing(true);
  if (isEdgeType(m_type)) {
    enqueueTemplate(QStringLiteral("MachineInit_edge"), {}, OMachineRunnable::CompletionMark, [this] {
      m_machineState.setInitializing(false);
      QTimer::singleShot(kEdgePart2DelayMs, this, [this] {
        enqueueTemplate(QStringLiteral("MachineInit_edge_part2"), {}, OMachineRunnable::CompletionMark);
      });
    });
    return;
  }
  enqueueTemplate(QStringLiteral("MachineInit"), {{QStringLiteral("g2"), isG2Type(m_type)}},
                  OMachineRunnable::CompletionMark, [this] { m_machineState.setInitializing(false); });
}

void OTinyG::rebootToBootloader() {
  if (!m_connection.isOpen()) return;
  const bool bootCommand = m_type >= TinyGBridge && m_type <= TinyGDual;
  m_rebootCommand = bootCommand ? QStringLiteral("{\"boot\":1}") : QStringLiteral("{\"flash\":1}");
  m_restartingIntoBootLoader = true;
  // The port closes only once the command has left: closed before, it
  // would never reach the controller.
  enqueueText(m_rebootCommand, kConsolePriority);
}

void OTinyG::closeForReboot() {
  m_connection.primaryChannel()->closeForReboot(m_type != TinyGVurdo);
  // The connection is over once the port closes, whether or not the
  // device has left the bus by then.
  QTimer::singleShot(OUSBChannel::kRebootCloseDelayMs, this, [this] {
    if (m_restartingIntoBootLoader) endConnection(QString());
  });
}

void OTinyG::restoreDefaultSettings() {
  if (!m_connection.isOpen()) {
    m_restorePending = true;
    return;
  }
  enqueueText(QStringLiteral("{\"defa\":1}"), kCommandPriority);
  enqueueText(kStatusRequest, kCommandPriority);
  enqueueTemplate(QStringLiteral("RequestSettings"), {}, OMachineRunnable::CompletionMark);
}

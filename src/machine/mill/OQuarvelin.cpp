// Construction, connection, job bookkeeping, firmware texts and model
// detection of the machine object.
#include "machine/mill/OQuarvelin.h"

#include <QCoreApplication>
#include <QDebug>
#include <cmath>

#include "frame/OPowerBackend.h"
#include "frame/OSleepWatcher.h"
#include "link/ControllerRefusals.h"
#include "machine/mill/MillModelDetection.h"
#include "services/FirmwareImageTable.h"

namespace {

constexpr int kLastRestState = 4;  // controller states 0 to 4 are at rest
// How long a quit waits for the clean-up after the kill's block.
constexpr int kQuitCleanUpLimitMs = 2000;

}  // namespace

OQuarvelin::OQuarvelin(QObject* parent) : QObject(parent), m_configuration(&m_tinyg) { wireUp(); }

OQuarvelin::OQuarvelin(OPowerBackend& power, OSleepWatcher* sleepWatcher,
                       OMachineWatcher::EnumeratorFactory ports, QObject* parent)
    : QObject(parent),
      m_tinyg(power, sleepWatcher),
      m_configuration(&m_tinyg),
      m_machineWatcher(std::move(ports), sleepWatcher) {
  wireUp();
}

OQuarvelin::~OQuarvelin() { m_tinyg.setDelegate(nullptr); }

void OQuarvelin::wireUp() {
  qRegisterMetaType<OWorkplanID>("OWorkplanID");
  qRegisterMetaType<OMachineInfo>("OMachineInfo");
  qRegisterMetaType<OTouchoffRelativePoint>("OTouchoffRelativePoint");
  qRegisterMetaType<geode::Box<qvd::MachineCoordinates>>("geode::Box<qvd::MachineCoordinates>");

  QObject::connect(&m_tinyg, &OTinyG::requestToolChange, this, &OQuarvelin::onToolChangeRequested);
  QObject::connect(&m_tinyg, &OTinyG::requestSetWorkOrigin, this, &OQuarvelin::onWorkOriginRequested);

  m_commandLog = new QSortFilterProxyModel(this);
  m_commandLog->setSourceModel(m_tinyg.commandLog());
  m_commandLog->setFilterKeyColumn(0);
  m_commandLog->setFilterCaseSensitivity(Qt::CaseInsensitive);
  m_commandLog->setFilterRole(Qt::DisplayRole);

  QObject::connect(&m_tinyg, &OTinyG::jobStarted, this, &OQuarvelin::onJobStarted);
  QObject::connect(&m_tinyg, &OTinyG::jobPaused, this, &OQuarvelin::onJobPaused);
  QObject::connect(&m_tinyg, &OTinyG::jobResumed, this, &OQuarvelin::onJobResumed);
  QObject::connect(&m_tinyg, &OTinyG::jobFinished, this, &OQuarvelin::onJobFinished);
  QObject::connect(&m_tinyg, &OTinyG::jobFlushed, this, &OQuarvelin::onJobFlushed);
  QObject::connect(&m_tinyg, &OTinyG::firmwareVersionChanged, this, &OQuarvelin::setFirmwareVersionString);
  QObject::connect(&m_tinyg, &OTinyG::firmwareVersionDetailedChanged, this,
                   &OQuarvelin::setFirmwareVersionDetailedString);
  // A link fault ends the jobs with a sentence for the user.
  QObject::connect(&m_tinyg, &OTinyG::jobFailed, this,
                   [this](const OMachineRunnable&, const QString& reason) { showError(reason); });
  QObject::connect(&m_tinyg, &OTinyG::controllerError, this, &OQuarvelin::showError);
  // A refusal never hides the message that says why (lines in flight are
  // refused after a restart); it shows when nothing else does.
  QObject::connect(&m_tinyg, &OTinyG::commandRefused, this, [this](const QString& message) {
    if (m_gcodeState.errorMessage().isEmpty()) showError(message);
  });

  QObject::connect(&m_tinyg, &OTinyG::lineRefused, this, &OQuarvelin::onLineRefused);

  OTinyGState* status = m_tinyg.tinygState();
  QObject::connect(status, &OTinyGState::stateChanged, this, &OQuarvelin::onStateChanged);
  QObject::connect(status, &OTinyGState::jogStarted, this, &OQuarvelin::onJogStarted);
  // A short jog can start and end between two status reports: its state
  // then never changes, but its position does. Queued, so that the check
  // reads the state of the whole report, not the one before it.
  QObject::connect(status, &OTinyGState::mposChanged, this, &OQuarvelin::checkJogFinished, Qt::QueuedConnection);

  OMachineState* flags = m_tinyg.machineState();
  QObject::connect(flags, &OMachineState::connectedChanged, this, &OQuarvelin::onConnectedChanged);
  QObject::connect(flags, &OMachineState::initializingChanged, this, &OQuarvelin::updateHardwareVersion);

  m_tinyg.setDelegate(this);

  QObject::connect(this, &OQuarvelin::toolChangeFinished, &m_tinyg, &OTinyG::toolChangeFinished);
  QObject::connect(&m_tinyg, &OTinyG::requestUserVerification, this, &OQuarvelin::requestUserVerification);

  QObject::connect(&m_millSetup, &OMillSetup::posLimitsChanged, this, &OQuarvelin::posLimitsChanged);
  QObject::connect(&m_millSetup, &OMillSetup::colletOffsetChanged, this, &OQuarvelin::colletOffsetChanged);
  QObject::connect(&m_millSetup, &OMillSetup::spoilboardPtrChanged, this, &OQuarvelin::onSpoilboardPtrChanged);
  QObject::connect(&m_millSetup, &OMillSetup::invalidateTool, this, &OQuarvelin::onInvalidateTool);

  m_gcodeState.connectControllerState(status);
  m_gcodeState.connectConfiguration(&m_configuration);
  m_millSetup.bracket()->connectToConfiguration(&m_configuration);
  m_millSetup.aaxis()->connectToConfiguration(&m_configuration);
  m_millSetup.lpv()->connectToConfiguration(&m_configuration);

  m_gcodeState.mpos()->setY(travelLimits().max[1]);

  QObject::connect(m_gcodeState.mpos(), &OMachineCoordinates::anyChanged, this, &OQuarvelin::updateInitialMPos);
  QObject::connect(flags, &OMachineState::idleChanged, this, &OQuarvelin::updateInitialMPos);

  m_firmwareImageBuild = [](OMillVersion model) -> std::optional<double> {
    if (!hasFirmwareImage(model)) return std::nullopt;
    return firmwareImageFor(model).build;
  };
  // A new firmware starts from the controller's default settings.
  QObject::connect(&m_firmwareFlasher, &OFirmwareFlasherEngine::success, &m_tinyg, &OTinyG::restoreDefaultSettings);

  QObject::connect(&m_machineWatcher, &OMachineWatcher::machineDiscovered, this, &OQuarvelin::onMachineDiscovered);
  // The driver fails the running job with the reason before the port closes.
  QObject::connect(&m_machineWatcher, &OMachineWatcher::machineRemoved, &m_tinyg, &OTinyG::machineRemoved);
  QObject::connect(&m_machineWatcher, &OMachineWatcher::machineRemoved, this, &OQuarvelin::onMachineRemoved);
  m_machineWatcher.start();

  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                   &OQuarvelin::cleanupBeforeQuit);
  QObject::connect(&m_configuration, &OMillConfigurationManager::milledTimeChanged, this,
                   &OQuarvelin::totalMilledTimeChanged);
}

void OQuarvelin::enqueueRunnable(OMachineRunnable::UPtr job, int priority) {
  m_tinyg.enqueue(std::move(job), priority);
}

bool OQuarvelin::firmwareAtLeast100() const {
  bool ok = false;
  const double build = m_firmwareVersionString.toDouble(&ok);
  return ok && build >= 100;
}

void OQuarvelin::setFirmwareImageBuild(FirmwareImageBuild lookup) {
  m_firmwareImageBuild = std::move(lookup);
  checkForOutOfDateFirmware();
}

// Connection and discovery.

void OQuarvelin::onMachineDiscovered(const OMachineInfo& info) {
  if (info.type == TinyGBootloader) return;  // the firmware flasher's
  qDebug() << "New machine!" << info.toString();
  connect(info);
}

// Only our own controller's departure ends the connection: another one
// going away says nothing about ours.
void OQuarvelin::onMachineRemoved(const OMachineInfo& info) {
  if (info.type == TinyGBootloader) return;
  qDebug() << "Disconnected" << info.toString();
  if (info.primaryPortName == m_machine.primaryPortName && m_tinyg.isOpen()) m_tinyg.closeUSB();
}

void OQuarvelin::connect(const OMachineInfo& info) {
  m_machine = info;
  m_tinyg.openUSB(info);
}
void OQuarvelin::disconnect() { m_tinyg.closeUSB(); }
void OQuarvelin::rebootToBootloader() { m_tinyg.rebootToBootloader(); }

void OQuarvelin::onConnectedChanged(bool connected) {
  if (connected) return;
  m_gcodeState.markUnknown();
  m_hardwareVersion = 0;
  emit hardwareVersionChanged();
}

void OQuarvelin::cleanupBeforeQuit() {
  if (!m_tinyg.machineState()->connected()) return;
  emit quitting();
  m_tinyg.cancel(true, false);
  // After the kill's flush, which would drop them (the time, a tool that a
  // tool change has just forgotten); the clean-up's wait below covers them.
  m_configuration.sendUnsentTime();
  m_configuration.sendUnsentTool();
  // The application's event loop has ended: the kill and the clean-up
  // (spindle off) must be on the wire before the port closes, or a running
  // job goes on from the controller's buffer.
  m_tinyg.finishBeforeQuit(OTinyGWriter::kKillBlockMs + kQuitCleanUpLimitMs);
}

void OQuarvelin::showError(const QString& message) {
  qDebug().noquote() << "error for the user:" << message;
  m_tinyg.tinygState()->setErrorMessage(message);
}

void OQuarvelin::abortJob(const QString& message) {
  showError(message);
  m_jogActive = false;
  m_tinyg.cancel(true, true);
  emit canceled();
  emit forceCancel();
}

// Job bookkeeping.

bool OQuarvelin::atRest() { return m_tinyg.tinygState()->state() <= kLastRestState; }

void OQuarvelin::changeCurrentJob(const OWorkplanID& job) {
  m_currentJob = job;
  m_confirmedJob = OWorkplanID();
  updateIdle();
  checkJogFinished();
  emit currentJobChanged(job);
}

void OQuarvelin::updateIdle() { m_tinyg.machineState()->setIdle(atRest() && m_currentJob.isNull()); }

void OQuarvelin::checkJogFinished() {
  if (!m_jogActive || !atRest()) return;
  m_jogActive = false;
  emit jogFinished();
}

void OQuarvelin::setCurrentJob(const OWorkplanID& job) {
  if (job == m_currentJob) return;
  changeCurrentJob(job);
}

void OQuarvelin::onJobStarted(const OMachineRunnable& job) {
  // The job that asked for its origin got it (the origin's own jobs have none).
  if (!std::isnan(job.workOrigin.x)) m_workOriginRequests = 0;
  const OWorkplanID id = job.verificationJob;
  setCurrentJob(id);
  if (id.isNull()) return;
  m_cutJob = id;
  emit jobStarted(id);
}

void OQuarvelin::onJobFinished(const OMachineRunnable& job) {
  const OWorkplanID id = job.verificationJob;
  if (id.isNull()) return;
  if (id == m_cutJob) m_cutJob = OWorkplanID();
  if (id == m_currentJob) changeCurrentJob(OWorkplanID());
  emit jobFinished(id);
}

void OQuarvelin::onJobFlushed(const OMachineRunnable& job) {
  m_workOriginRequests = 0;
  const OWorkplanID id = job.verificationJob;
  if (!id.isNull() && id == m_cutJob) m_cutJob = OWorkplanID();
  if (!id.isNull() && id == m_currentJob) changeCurrentJob(OWorkplanID());
}

// A refused line that moves nothing changes no position: the job goes on.
// A refused move leaves every later one starting elsewhere than the program
// expects: nothing more goes out before the user has seen it.
void OQuarvelin::onLineRefused(const QString& line, int status) {
  const QString refused = describeRefusedLine(line, status);
  if (m_cutJob.isNull()) {
    if (m_gcodeState.errorMessage().isEmpty()) showError(tr("The controller refused %1.").arg(refused));
    return;
  }
  m_refusedLines << refused;
  emit refusedLinesChanged();
  // Lines in flight behind a held move may be refused too (a feed rate lost
  // with it): the banner keeps the move that holds the job, the job's end
  // names them all.
  if (m_tinyg.isHoldingLines()) return;
  if (!isMotionLine(line)) {
    m_refusalMessage = tr("The controller refused %1. The line moves nothing, so the job goes on; it will not be "
                          "complete.").arg(refused);
    showError(m_refusalMessage);
    return;
  }
  m_tinyg.holdLines();
  m_refusalMessage = tr("The job is held: the controller refused %1. Every later move would start from a place "
                        "the program does not expect. RESUME JOB goes on from the next line; STOP JOB ends the job.")
                         .arg(refused);
  showError(m_refusalMessage);
  emit motionLineRefused();
}

void OQuarvelin::clearRefusedLines() {
  if (!m_refusalMessage.isEmpty() && m_gcodeState.errorMessage() == m_refusalMessage) {
    m_tinyg.tinygState()->setErrorMessage(QString());
    m_gcodeState.setErrorMessage(QString());
  }
  m_refusalMessage.clear();
  if (m_refusedLines.isEmpty()) return;
  m_refusedLines.clear();
  emit refusedLinesChanged();
}

void OQuarvelin::onJobPaused(const OMachineRunnable& job) {
  if (!job.verificationJob.isNull()) emit jobPaused(job.verificationJob);
}

void OQuarvelin::onJobResumed(const OMachineRunnable& job) {
  if (!job.verificationJob.isNull()) emit jobResumed(job.verificationJob);
}

void OQuarvelin::onStateChanged(OTinyGState::ModelState) {
  updateIdle();
  checkJogFinished();
}

void OQuarvelin::onJogStarted() {
  m_jogActive = true;
  emit jogInProgress();
}

// Initial machine position.

void OQuarvelin::updateInitialMPos() {
  if (m_freezeInitialMPos || !m_tinyg.machineState()->idle()) return;
  m_millSetup.setInitialMPos(*m_gcodeState.mpos());
}

void OQuarvelin::setFreezeInitialMPos(bool freeze) {
  if (freeze == m_freezeInitialMPos) return;
  m_freezeInitialMPos = freeze;
  updateInitialMPos();
  emit freezeInitialMPosChanged(freeze);
}

// Firmware texts.

void OQuarvelin::setFirmwareVersionString(double version) {
  const QString text =
      version == OTinyG::kFirmwareVersionUnknown ? QString() : QString::number(version, 'g', 5);
  if (text != m_firmwareVersionString) {
    m_firmwareVersionString = text;
    emit firmwareVersionStringChanged(text);
  }
  checkForOutOfDateFirmware();
}

void OQuarvelin::setFirmwareVersionDetailedString(const QString& version) {
  if (version == m_firmwareVersionDetailedString) return;
  m_firmwareVersionDetailedString = version;
  emit firmwareVersionDetailedStringChanged(version);
}

void OQuarvelin::checkForOutOfDateFirmware() {
  const double build = m_tinyg.firmwareVersion();
  bool outOfDate = false;
  if (build != OTinyG::kFirmwareVersionUnknown && m_firmwareImageBuild) {
    const std::optional<double> image = m_firmwareImageBuild(m_hardwareVersion);
    outOfDate = image && build < *image;
  }
  if (outOfDate == m_outOfDateFirmware) return;
  m_outOfDateFirmware = outOfDate;
  emit outOfDateFirmwareChanged();
}

// Milled time.

// The property reads the configuration manager, whose change is forwarded:
// that is the one notification of a new total.
void OQuarvelin::setTotalMilledTime(double seconds) {
  if (seconds != m_configuration.milledTime()) m_configuration.setMilledTime(seconds);
}

void OQuarvelin::setLastJobMillTime(double seconds) {
  if (seconds == m_lastJobMillTime) return;  // NaN always differs
  m_lastJobMillTime = seconds;
  emit lastJobMillTimeChanged(seconds);
}

// Model detection.

void OQuarvelin::updateHardwareVersion() {
  const OMillVersion remembered = lastMillVersion();
  OMillVersion model = remembered;
  OTinyGType controller = TinyGNone;
  const OMachineState* flags = m_tinyg.machineState();
  if (!flags->connected() || flags->initializing()) {
    m_hardwareVersion = 0;
    emit hardwareVersionChanged();
  } else {
    model = detectMillVersion(m_tinyg.type(), m_tinyg.subtype(), m_tinyg.tinygState()->switchState(),
                              remembered);
    controller = m_tinyg.type();
    if (model != m_hardwareVersion) {
      m_hardwareVersion = model;
      emit hardwareVersionChanged();
    }
  }
  m_millSetup.setMillVersion(model);
  m_firmwareFlasher.setVersionHint(model, controller);
  checkForOutOfDateFirmware();
}

#include "services/OFirmwareFlasherEngine.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include "link/OMachineWatcher.h"
#include "services/BootLoaderLink.h"
#include "services/FirmwareFileCheck.h"
#include "services/FirmwareImageTable.h"
#include "services/FirmwareLogging.h"

OFirmwareFlasherEngine::OFirmwareFlasherEngine(OMachineWatcher* watcher, QObject* parent)
    : QObject(parent ? parent : watcher) {
  qRegisterMetaType<OMachineInfo>("OMachineInfo");
  qRegisterMetaType<OFirmwareFlasher::Result>("OFirmwareFlasher::Result");
  if (watcher) {
    connect(watcher, &OMachineWatcher::machineDiscovered, this, &OFirmwareFlasherEngine::registerFlashableDevice);
    connect(watcher, &OMachineWatcher::machineRemoved, this, &OFirmwareFlasherEngine::deregisterFlashableDevice);
  }
  connect(&m_probe, &QFutureWatcher<OMillVersion>::finished, this, &OFirmwareFlasherEngine::onProbeFinished);
}

OFirmwareFlasherEngine::~OFirmwareFlasherEngine() {
  m_abandoned = true;
  m_probe.waitForFinished();
  // A run stops after its current step; its thread then deletes it. A
  // thread of an ended run may still be on its way out.
  for (QThread* thread : findChildren<QThread*>(QString(), Qt::FindDirectChildrenOnly)) {
    thread->quit();
    thread->wait();
  }
}

QString OFirmwareFlasherEngine::versionHintString() const {
  const OMillVersion model = effectiveModel();
  if (!hasFirmwareImage(model)) return QStringLiteral("<None>");
  return QStringLiteral("%1").arg(firmwareImageFor(model).build, 0, 'g', QLocale::FloatingPointShortest);
}

bool OFirmwareFlasherEngine::hasBuiltInImage() const { return hasFirmwareImage(effectiveModel()); }

void OFirmwareFlasherEngine::setVersionHint(OMillVersion model, OTinyGType controller) {
  m_versionHint = model;
  m_hintController = controller;
  emit versionHintChanged();
}

QString OFirmwareFlasherEngine::firmwareRefusal(const QUrl& firmwarePath) const {
  const bool builtIn = firmwarePath.isEmpty();
  const FirmwareImage row = firmwareImageFor(effectiveModel());
  if (builtIn && row.model == 0) return resultText(OFirmwareFlasher::UnsupportedMachine);
  if (builtIn && !verifyImageDigest(row)) return resultText(OFirmwareFlasher::ChecksumMismatch);
  QFile image(builtIn ? row.resourcePath : firmwarePath.toLocalFile());
  if (!image.open(QIODevice::ReadOnly)) return resultText(OFirmwareFlasher::FileOpenFailed);
  // In the boot loader the run reads the chip itself; before, the connected
  // controller tells the board, and one that cannot tell gets nothing.
  std::vector<FlashDescription> flashes;
  if (!readyToFlash()) flashes = boardFlashesFor(m_versionHint, m_hintController);
  else if (m_detectedModel != 0) flashes = boardFlashesFor(m_detectedModel, TinyGNone);
  if (flashes.empty())
    return readyToFlash() ? QString() : resultText(OFirmwareFlasher::UnsupportedMachine);
  // Every board the model may have must take it before the restart; in the
  // boot loader one is enough, the run checks the chip again.
  OFirmwareFlasher::Result refusal = OFirmwareFlasher::Success;
  for (const FlashDescription& flash : flashes) {
    const OFirmwareFlasher::Result fits = checkFirmwareImage(image, flash, builtIn);
    if (fits == OFirmwareFlasher::Success && readyToFlash()) return QString();
    if (fits != OFirmwareFlasher::Success && refusal == OFirmwareFlasher::Success) refusal = fits;
  }
  return resultText(refusal);
}

void OFirmwareFlasherEngine::registerFlashableDevice(const OMachineInfo& machine) {
  qCDebug(lcFirmware) << "Inspecting new device...";
  if (machine.type != TinyGBootloader) return;
  qCDebug(lcFirmware) << "Found a flashable device!";
  m_machine = machine;
  m_detectedModel = 0;
  ++m_probeGeneration;
  // A probe still running for an earlier device holds its port: this one is
  // probed when it has ended.
  if (!m_probe.isRunning()) startProbe();
  emit readyToFlashChanged();
}

void OFirmwareFlasherEngine::startProbe() {
  m_probedGeneration = m_probeGeneration;
  m_probe.setFuture(QtConcurrent::run(probeDevice, m_machine, &m_abandoned));
}

void OFirmwareFlasherEngine::onProbeFinished() {
  if (m_probedGeneration == m_probeGeneration) {
    m_detectedModel = m_probe.result();
    qCDebug(lcFirmware) << "Probed model" << m_detectedModel;
    emit versionHintChanged();
  } else if (m_machine.isValid()) {
    startProbe();
    return;
  }
  if (m_pendingRun) {
    const QUrl path = *m_pendingRun;
    m_pendingRun.reset();
    beginRun(path);
  }
}

void OFirmwareFlasherEngine::deregisterFlashableDevice(const OMachineInfo& machine) {
  qCDebug(lcFirmware) << "Device has vanished! :o";
  if (machine.type != TinyGBootloader) return;
  ++m_probeGeneration;
  m_machine = OMachineInfo();
  m_detectedModel = 0;
  emit readyToFlashChanged();
  emit versionHintChanged();
}

void OFirmwareFlasherEngine::startFlash() { startFlash(QUrl()); }

void OFirmwareFlasherEngine::startFlash(const QUrl& firmwarePath) {
  if (m_flasher || m_pendingRun) {
    qCWarning(lcFirmware) << "Flashing already in progress";
    return;
  }
  // The probe holds the port, and its model decides whether a run may start.
  if (m_probe.isRunning()) {
    m_pendingRun = firmwarePath;
    return;
  }
  beginRun(firmwarePath);
}

void OFirmwareFlasherEngine::beginRun(const QUrl& firmwarePath) {
  // A file the user chose needs no built-in image; the flasher checks the board itself.
  if (firmwarePath.isEmpty() && !hasFirmwareImage(effectiveModel())) {
    emit failed();
    emit finished(OFirmwareFlasher::UnsupportedMachine);
    m_lastError = OFirmwareFlasher::UnsupportedMachine;
    emit lastErrorChanged();
    return;
  }
  const QString path = firmwarePath.isEmpty() ? QString() : firmwarePath.toLocalFile();
  m_flasher = new OFirmwareFlasher(m_machine, path, nullptr, &m_abandoned);
  m_runThread = new QThread(this);
  m_flasher->moveToThread(m_runThread);
  connect(m_runThread, &QThread::finished, m_flasher, &QObject::deleteLater);
  connect(m_runThread, &QThread::finished, m_runThread, &QObject::deleteLater);
  connect(m_flasher, &OFirmwareFlasher::currentPageChanged, this, [this](int page) {
    m_currentPage = page;
    emit currentPageChanged();
  });
  connect(m_flasher, &OFirmwareFlasher::totalPagesChanged, this, [this](int pages) {
    m_totalPages = pages;
    emit totalPagesChanged();
  });
  connect(m_flasher, &OFirmwareFlasher::finished, this, &OFirmwareFlasherEngine::onRunFinished);
  m_runThread->start();
  QMetaObject::invokeMethod(m_flasher, &OFirmwareFlasher::startFlash, Qt::QueuedConnection);
}

void OFirmwareFlasherEngine::onRunFinished(OFirmwareFlasher::Result res) {
  m_lastError = res;
  emit lastErrorChanged();
  if (res != OFirmwareFlasher::Success)
    emit failed();
  else
    emit success();
  // Its run is over; its thread ends and deletes it.
  m_flasher = nullptr;
  m_runThread->quit();
  emit finished(res);
}

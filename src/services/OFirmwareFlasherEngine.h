// The firmware-update controller the pages see as Mill.firmwareFlasher: it
// watches for a controller in its SAM-BA boot loader, probes its model on a
// worker, offers the build that would be flashed and runs flashers, each on
// a thread of its own, so that a boot loader that does not answer never
// holds the window. GUI thread only.
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <QThread>
#include <QUrl>
#include <optional>

#include "libraries/OMillVersion.h"
#include "link/OMachineInfo.h"
#include "services/OFirmwareFlasher.h"

class OMachineWatcher;

class OFirmwareFlasherEngine : public QObject {
  Q_OBJECT
  Q_PROPERTY(int currentPage READ currentPage NOTIFY currentPageChanged)
  Q_PROPERTY(int totalPages READ totalPages NOTIFY totalPagesChanged)
  Q_PROPERTY(bool readyToFlash READ readyToFlash NOTIFY readyToFlashChanged)
  Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
  Q_PROPERTY(QString versionHintString READ versionHintString NOTIFY versionHintChanged)
  Q_PROPERTY(bool hasBuiltInImage READ hasBuiltInImage NOTIFY versionHintChanged)

public:
  // Follows the watcher's discovered and removed controllers; the watcher
  // is the engine's parent unless the engine is a member of another object.
  explicit OFirmwareFlasherEngine(OMachineWatcher* watcher, QObject* parent = nullptr);
  // Waits for a probe and a run still going.
  ~OFirmwareFlasherEngine() override;

  int currentPage() const { return m_currentPage; }
  int totalPages() const { return m_totalPages; }
  bool readyToFlash() const { return m_machine.isValid(); }
  QString lastError() const { return resultText(m_lastError); }
  QString versionHintString() const;
  // Whether startFlash() without a file has an image for the model.
  bool hasBuiltInImage() const;
  // The detected model when the probe found one, else the hint.
  OMillVersion effectiveModel() const { return m_detectedModel != 0 ? m_detectedModel : m_versionHint; }

  // The model the machine object derived, and the type of the controller
  // it was derived from (none when none is connected); emits
  // versionHintChanged always.
  void setVersionHint(OMillVersion model, OTinyGType controller = TinyGNone);

  // Why the file (the built-in image for an empty URL) must not go to the
  // machine, checked as a run in the boot loader would check it; empty when
  // it may. Called before a running controller is restarted into its boot
  // loader, which leaves it unusable until an image is written.
  Q_INVOKABLE QString firmwareRefusal(const QUrl& firmwarePath) const;

public slots:
  // An empty URL flashes the built-in image. Waits for a running probe.
  void startFlash(const QUrl& firmwarePath);
  void startFlash();
  void registerFlashableDevice(const OMachineInfo& machine);
  void deregisterFlashableDevice(const OMachineInfo& machine);

signals:
  void success();
  void failed();
  void finished(OFirmwareFlasher::Result arg);
  void currentPageChanged();
  void totalPagesChanged();
  void readyToFlashChanged();
  void lastErrorChanged();
  void versionHintChanged();

private:
  void startProbe();
  void onProbeFinished();
  void beginRun(const QUrl& firmwarePath);
  void onRunFinished(OFirmwareFlasher::Result res);

  // The run under way and its thread; the flasher lives there.
  OFirmwareFlasher* m_flasher = nullptr;
  QPointer<QThread> m_runThread;
  // The flasher's counts as its last signals told them.
  int m_currentPage = 0;
  int m_totalPages = 0;
  OMachineInfo m_machine;
  OMillVersion m_versionHint = 3;
  OTinyGType m_hintController = TinyGNone;
  OMillVersion m_detectedModel = 0;
  int m_lastError = OFirmwareFlasher::Success;
  QFutureWatcher<OMillVersion> m_probe;
  // Counts registrations and removals, so that the probe of a device gone
  // since is ignored (and the new device probed once it has ended).
  int m_probeGeneration = 0;
  int m_probedGeneration = 0;
  // A run asked for while the probe held the port.
  std::optional<QUrl> m_pendingRun;
  // Set as the engine goes: the probe and the run stop waiting for the
  // boot loader, so that a silent one does not hold the application's end.
  std::atomic<bool> m_abandoned{false};
};

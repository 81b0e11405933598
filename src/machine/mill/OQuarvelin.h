// The milling machine as the application layer sees it ("Mill" in QML).
#pragma once

#include <QObject>
#include <QSortFilterProxyModel>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

#include "frame/ValueMetaTypes.h"
#include "libraries/OMillConfigurationManager.h"
#include "libraries/OMillVersion.h"
#include "link/OJobRunnerDelegate.h"
#include "link/OMachineInfo.h"
#include "link/OMachineWatcher.h"
#include "link/OTinyG.h"
#include "link/OTouchoffRelativePoint.h"
#include "link/OWorkplanID.h"
#include "machine/OMillSetup.h"
#include "machine/mill/OControllerHold.h"
#include "machine/mill/OGCodeState.h"
#include "services/OFirmwareFlasherEngine.h"

class OMillTool;
class OPowerBackend;
class OSleepWatcher;
class OSpoilboard;
class OWorkplan;

// Owns the controller driver and everything that describes the machine: the
// modal state mirror, the bed setup, the settings kept in the controller and
// controller discovery. Turns user commands into controller jobs, answers
// the driver's questions before each job, derives the machine model from the
// connected board, and keeps the job, jog and firmware bookkeeping the pages
// show. Commands are fire-and-forget; results come back as signals. Faults
// that end a job are told to the user through the status model's error
// message. GUI thread only.
class OQuarvelin : public QObject, public OJobRunnerDelegate {
  Q_OBJECT
  Q_PROPERTY(OMachineState* machineState READ machineState NOTIFY machineStateChanged)
  Q_PROPERTY(OGCodeState* gcodeState READ gcodeState CONSTANT)
  Q_PROPERTY(OControllerHold* hold READ hold CONSTANT)
  Q_PROPERTY(OMillSetup* millSetup READ millSetup CONSTANT)
  Q_PROPERTY(QSortFilterProxyModel* commandLog READ commandLog CONSTANT)
  Q_PROPERTY(double totalMilledTime READ totalMilledTime NOTIFY totalMilledTimeChanged)
  Q_PROPERTY(double lastJobMillTime READ lastJobMillTime NOTIFY lastJobMillTimeChanged)
  Q_PROPERTY(geode::Box3 posLimits READ posLimits NOTIFY posLimitsChanged)
  Q_PROPERTY(double colletOffset READ colletOffset NOTIFY colletOffsetChanged)
  Q_PROPERTY(OWorkplanID currentJob READ currentJob WRITE setCurrentJob NOTIFY currentJobChanged)
  Q_PROPERTY(OMillConfigurationManager* configuration READ configuration CONSTANT)
  Q_PROPERTY(OMillVersion hardwareVersion READ hardwareVersion NOTIFY hardwareVersionChanged)
  Q_PROPERTY(QString hardwareVersionString READ hardwareVersionString NOTIFY hardwareVersionChanged)
  Q_PROPERTY(QString firmwareVersionString READ firmwareVersionString NOTIFY firmwareVersionStringChanged)
  Q_PROPERTY(QString firmwareVersionDetailedString READ firmwareVersionDetailedString NOTIFY
                 firmwareVersionDetailedStringChanged)
  Q_PROPERTY(bool outOfDateFirmware READ outOfDateFirmware NOTIFY outOfDateFirmwareChanged)
  Q_PROPERTY(OFirmwareFlasherEngine* firmwareFlasher READ firmwareFlasher CONSTANT)
  Q_PROPERTY(bool freezeInitialMPos READ freezeInitialMPos WRITE setFreezeInitialMPos NOTIFY
                 freezeInitialMPosChanged)
  // Whether the screen-rotation script is installed (machines with a
  // built-in computer); the buttons are disabled otherwise.
  // The lines of the job under way that the controller refused, each named
  // with its number, text and the meaning of the code; a job with any is not
  // complete. Emptied when the next job starts (clearRefusedLines).
  Q_PROPERTY(QStringList refusedLines READ refusedLines NOTIFY refusedLinesChanged)
  Q_PROPERTY(bool canRotateLeftMount READ canRotateLeftMount CONSTANT)
  Q_PROPERTY(bool canRotateRightMount READ canRotateRightMount CONSTANT)
  Q_PROPERTY(bool canRotateTopMount READ canRotateTopMount CONSTANT)

public:
  // The build number of the firmware image made for a model, if there is one.
  using FirmwareImageBuild = std::function<std::optional<double>(OMillVersion)>;

  // Over the system's power management, sleep watcher and udev.
  explicit OQuarvelin(QObject* parent = nullptr);
  // Tests put in their power backend, sleep watcher (may be null) and ports.
  OQuarvelin(OPowerBackend& power, OSleepWatcher* sleepWatcher,
             OMachineWatcher::EnumeratorFactory ports, QObject* parent = nullptr);
  ~OQuarvelin() override;

  OMachineState* machineState() { return m_tinyg.machineState(); }
  OGCodeState* gcodeState() { return &m_gcodeState; }
  OControllerHold* hold() { return &m_hold; }
  OMillSetup* millSetup() { return &m_millSetup; }
  QSortFilterProxyModel* commandLog() { return m_commandLog; }
  double totalMilledTime() const { return m_configuration.milledTime(); }
  double lastJobMillTime() const { return m_lastJobMillTime; }
  geode::Box3 posLimits() const { return m_millSetup.posLimitsXYZ(); }
  double colletOffset() const { return m_millSetup.colletOffset(); }
  OWorkplanID currentJob() const { return m_currentJob; }
  OMillConfigurationManager* configuration() { return &m_configuration; }
  OMillVersion hardwareVersion() const { return m_hardwareVersion; }
  QString hardwareVersionString() const { return millVersionDisplayName(m_hardwareVersion); }
  QString firmwareVersionString() const { return m_firmwareVersionString; }
  QString firmwareVersionDetailedString() const { return m_firmwareVersionDetailedString; }
  bool outOfDateFirmware() const { return m_outOfDateFirmware; }
  OFirmwareFlasherEngine* firmwareFlasher() { return &m_firmwareFlasher; }
  bool freezeInitialMPos() const { return m_freezeInitialMPos; }
  QStringList refusedLines() const { return m_refusedLines; }
  bool canRotateLeftMount() const;
  bool canRotateRightMount() const;
  bool canRotateTopMount() const;

  OTinyG* tinyg() { return &m_tinyg; }
  bool jogActive() const { return m_jogActive; }

  // Hands a job to the driver; the job is destroyed if the driver refuses it.
  void enqueueRunnable(OMachineRunnable::UPtr job, int priority);
  // The priority of a cut job among the driver's jobs.
  static constexpr int kCutPriority = 1;
  const OPosLimits& travelLimits() const { return m_millSetup.posLimits(); }
  // The firmware build read as a number is at least 100 (empty or not a
  // number reads 0).
  bool firmwareAtLeast100() const;
  // Where the out-of-date check finds the firmware images: the built-in
  // image table unless replaced; without one the firmware never counts as
  // out of date.
  void setFirmwareImageBuild(FirmwareImageBuild lookup);

  // The axis index of "x" .. "c"; none for any other text.
  static std::optional<int> axisIndexFromName(const QString& axis);

  bool needsToolChange(const QUuid& tool) override;
  bool needsSetWorkOrigin(const OTouchoffRelativePoint& origin, OTinyGState::CoordSystem system) override;
  bool needsUserVerification(const OWorkplanID& job) override;

  Q_INVOKABLE OMillTool* getAtcTool(int slot) const;
  Q_INVOKABLE bool isAtcToolValid(int slot) const;

public slots:
  void connect(const OMachineInfo& info);
  void disconnect();
  void rebootToBootloader();
  void setCurrentJob(const OWorkplanID& job);
  void setFreezeInitialMPos(bool freeze);
  void setFirmwareVersionString(double version);
  void setFirmwareVersionDetailedString(const QString& version);
  void checkForOutOfDateFirmware();
  void setTotalMilledTime(double seconds);
  void setLastJobMillTime(double seconds);

  void onJobStarted(const OMachineRunnable& job);
  void onJobPaused(const OMachineRunnable& job);
  void onJobResumed(const OMachineRunnable& job);
  void onJobFinished(const OMachineRunnable& job);
  void onJobFlushed(const OMachineRunnable& job);
  void onStateChanged(OTinyGState::ModelState state);
  void onJogStarted();
  void cleanupBeforeQuit();
  void onMachineDiscovered(const OMachineInfo& info);
  void onMachineRemoved(const OMachineInfo& info);
  // Runs on every change of the initializing flag.
  void updateHardwareVersion();

  void cut(const OWorkplan* workplan);
  void cancel(bool flushQueue, bool retractZ);
  void cancel(bool flushQueue);
  void cancel();
  void pause();
  void resume();
  void syncHome();
  void clearError();
  // A new job starts: the refusals of the last are forgotten, and the banner
  // that told of them goes.
  void clearRefusedLines();
  // The banner's word on earlier work goes (the controller's error, the
  // application's own message and notice); the controller is not told.
  void clearMessages();
  void refreshStatus();
  void setDefaultControllerState();
  void startJog(const QString& axis, int direction);
  void startJogIncremental(const QString& axis, double increment);
  void setWorkOrigin(const OTouchoffRelativePoint& origin, OGCodeState::CoordSystem system);
  void setWorkOrigin(const OTouchoffRelativePoint& origin);
  void rotateLeftMount();
  void rotateRightMount();
  void rotateTopMount();

  void confirmJob(const OWorkplanID& job);
  void setTool(OMillTool* tool, double touchOffMpos);
  void setATCTool(OMillTool* tool, double touchOffMpos, int slot);
  // The height the tool's length is measured from rose by `dz` (the
  // fixturing origin was located again): the offset follows, so that the
  // readout and work origins refer to the new height. Nothing while the
  // offset is unknown.
  void moveToolOffsetReference(double dz);
  void onSpoilboardPtrChanged(const OSpoilboard* spoilboard);
  void onInvalidateTool();

signals:
  void machineStateChanged(OMachineState* machineState);
  void commandLogChanged(OCommandLog* commandLog);
  void posLimitsChanged(geode::Box<qvd::MachineCoordinates> posLimits);
  void firmwareVersionStringChanged(QString version);
  void firmwareVersionDetailedStringChanged(QString version);
  void outOfDateFirmwareChanged();
  void totalMilledTimeChanged(double seconds);
  void lastJobMillTimeChanged(double seconds);
  void jogInProgress();
  void jogFinished();
  void homingFinished();
  void canceled();
  void requestUserVerification(OWorkplanID jobUuid);
  void requestToolChange(OMillTool* tool);
  void toolChangeFinished();
  void forceCancel();
  // The controller refused a move of the job under way: the job is held
  // (feedhold, no further line) until the user resumes or stops it; the
  // banner says which line and why.
  void motionLineRefused();
  void refusedLinesChanged();
  void currentJobChanged(OWorkplanID job);
  void jobStarted(OWorkplanID jobUuid);
  void jobPaused(OWorkplanID jobUuid);
  void jobResumed(OWorkplanID jobUuid);
  void jobFinished(OWorkplanID jobUuid);
  void colletOffsetChanged(double colletOffset);
  void hardwareVersionChanged();
  void freezeInitialMPosChanged(bool freeze);
  // The application quits while connected: the job's sequencer books the
  // running job's time now, before the controller is stopped.
  void quitting();

private:
  void wireUp();
  // The driver asks for a tool (null: the library does not know it).
  void onToolChangeRequested(const QUuid& toolId);
  void onWorkOriginRequested(const OTouchoffRelativePoint& origin, OTinyGState::CoordSystem system);
  void onConnectedChanged(bool connected);
  void onLineRefused(const QString& line, int status);
  void showError(const QString& message);
  // Ends the running job on the machine's own account: the message for the
  // user, a flushing cancel with Z retract, canceled and forceCancel.
  void abortJob(const QString& message);
  // The job's identity became current (or null).
  void changeCurrentJob(const OWorkplanID& job);
  void updateIdle();
  void checkJogFinished();
  void updateInitialMPos();
  bool atRest();
  // The template "Jog" toward pos on a checked axis.
  void enqueueJog(const QString& axis, double pos);
  void runRotateScript(const QString& script);
  bool rotateScriptPresent(const QString& script) const;
  QString rotateScriptPath(const QString& script) const;

  OTinyG m_tinyg;
  OControllerHold m_hold{m_tinyg.tinygState(), m_tinyg.machineState()};
  OGCodeState m_gcodeState;
  OMillSetup m_millSetup;
  OWorkplanID m_currentJob;
  OWorkplanID m_confirmedJob;
  QSortFilterProxyModel* m_commandLog = nullptr;
  OMillConfigurationManager m_configuration;
  OMillVersion m_hardwareVersion = 0;
  OMachineWatcher m_machineWatcher;
  // Follows the watcher for boot-loader devices; destroyed before it.
  OFirmwareFlasherEngine m_firmwareFlasher{&m_machineWatcher};
  // The controller last handed to the driver.
  OMachineInfo m_machine;
  FirmwareImageBuild m_firmwareImageBuild;
  QString m_firmwareVersionString;
  QString m_firmwareVersionDetailedString;
  bool m_outOfDateFirmware = false;
  double m_lastJobMillTime = 0;
  bool m_freezeInitialMPos = true;
  bool m_jogActive = false;
  // Work origins sent for the job waiting to start.
  int m_workOriginRequests = 0;
  // The workplan being cut: from its job's start to its mark or flush,
  // whatever other jobs (commands, overrides) start meanwhile.
  OWorkplanID m_cutJob;
  QStringList m_refusedLines;
  // The banner's sentence of the last refusal, which the next job takes away.
  QString m_refusalMessage;
};

// The work origin for a touch-off point with the tool's length offset taken
// off z; a, b, c are 0.
qvd::MachineCoordinates touchoffWorkOrigin(const OTouchoffRelativePoint& point, double toolOffset);

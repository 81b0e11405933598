// The controller driver: one per machine object. It ties the serial
// connection, the line writer, the job queue, the status model, the machine
// flags and the command log together.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>
#include <vector>

#include "frame/OWakeLock.h"
#include "link/OCommandLog.h"
#include "link/OJobQueue.h"
#include "link/OJobRunnerDelegate.h"
#include "link/OMachineInfo.h"
#include "link/OMachineRunnable.h"
#include "link/OMachineState.h"
#include "link/OProgramStops.h"
#include "link/OTinyGState.h"
#include "link/OTinyGType.h"
#include "link/OTinyGWriter.h"
#include "link/OUSBConnection.h"

class OPowerBackend;
class OSleepWatcher;

// Jobs go through a priority queue to the writer one line at a time. Before
// a job's first line the delegate is asked whether the job needs a tool
// change, a work origin or the user's confirmation; a job with flag
// CompletionMark ends when the controller echoes its mark. The wake lock is
// held while the queue has jobs to send or jobs waiting for their marks.
//
// No signal is emitted while the queue lock is held: handlers may enqueue,
// flush or cancel. The delegate's questions are asked under the lock and
// must not call back.
//
// Faults of the link end jobs with a message (jobFailed, then jobFlushed,
// for every queued job and every job waiting for its mark, and one
// controllerError): a controller restart in the middle of work (its start-up
// banner), and, closing the connection as well, a port that fails, a
// controller that stops answering, and the device removed.
//
// Disconnected (initial; after closeUSB, prepareForSleep or a failed open)
// -> connected (connectionOpened: flags reset, queue empty, writer started,
// initialisation queued, initializing true) -> initialised (the
// initialisation job's mark: initializing false) -> disconnected.
// GUI thread only.
class OTinyG : public QObject {
  Q_OBJECT
  Q_PROPERTY(OTinyGState* tinygState READ tinygState CONSTANT)
  Q_PROPERTY(OMachineState* machineState READ machineState CONSTANT)
  Q_PROPERTY(OCommandLog* commandLog READ commandLog CONSTANT)
  Q_PROPERTY(OJobRunnerDelegate* delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
  Q_PROPERTY(OTinyGType type READ type NOTIFY typeChanged)
  Q_PROPERTY(double firmwareVersion READ firmwareVersion NOTIFY firmwareVersionChanged)
  Q_PROPERTY(
      QString firmwareVersionDetailed READ firmwareVersionDetailed NOTIFY firmwareVersionDetailedChanged)

public:
  // Priorities the driver uses; higher runs first. Cutting jobs use 1.
  static constexpr int kCommandPriority = 23;
  static constexpr int kConsolePriority = 1337;
  static constexpr int kEmergencyPriority = 9001;
  static constexpr double kFirmwareVersionUnknown = -999.0;

  // Over the system's power management and the process-wide sleep watcher.
  explicit OTinyG(QObject* parent = nullptr);
  // Tests put in their own power backend; `sleepWatcher` may be null.
  OTinyG(OPowerBackend& power, OSleepWatcher* sleepWatcher, QObject* parent = nullptr);
  // Closes the port without connectionClosed and without signals; queued
  // jobs are destroyed with the queue.
  ~OTinyG() override;

  OTinyGState* tinygState() { return &m_status; }
  OMachineState* machineState() { return &m_machineState; }
  OCommandLog* commandLog() { return &m_commandLog; }
  OJobRunnerDelegate* delegate() const { return m_delegate; }
  OTinyGType type() const { return m_type; }
  OMachineSubtype subtype() const { return m_subtype; }
  double firmwareVersion() const { return m_firmwareVersion; }
  QString firmwareVersionDetailed() const { return m_firmwareVersionText; }
  bool isOpen() const { return m_connection.isOpen(); }
  // A delegate question waits for its answer; the top job sends nothing.
  bool isRequestPending() const { return m_requestPending; }
  // Tests see whether the writer holds a line back, and why.
  const OTinyGWriter& writer() const { return m_writer; }
  // holdLines holds the lines: until resume or a cancel.
  bool isHoldingLines() const { return m_writer.linesHeld(); }
  // Tests shorten the time after which a silent controller ends the connection.
  void setSilenceLimitMs(int ms) { m_writer.setSilenceLimitMs(ms); }

  // Queues the job and sends what can be sent. A job without any line is
  // refused with a warning and destroyed.
  void enqueue(OMachineRunnable::UPtr job, int priority);
  // A plain job of the text: default job state, no flags, no callback.
  void enqueueText(const QString& text, int priority);
  // A line of the console or a page: a job at priority 1337, except an
  // override ({"fro":…}, {"tro":…}, {"spo":…}), which goes ahead of every
  // queued line (OTinyGWriter::sendCommand); without a connection it is
  // dropped, as a job would be flushed when one opens.
  void sendLine(const QString& line);
  // Throws every job away: jobFlushed for each queued job in priority order;
  // jobs waiting for their marks go without a signal and without callbacks.
  void flushQueue();
  // Feedhold and resume, at once, ahead of any queued line; with a job in
  // the queue jobPaused / jobResumed first. The queue does not change.
  void pause();
  // Also lets lines held by holdLines go.
  void resume();
  // Feedhold at once, and no G-code line goes out until resume or a cancel;
  // commands still do.
  void holdLines();
  // Queues the initialisation template of the controller type;
  // initializing stays true until its mark comes back.
  void machineInit();
  void requestStatusReport();
  // Stops the running job: flushes the queue (or else only the jogs, also
  // those awaiting their marks),
  // drops the writer's pending line, kills motion (the writer then blocks
  // for a second) and queues "PostCancel" (sandboxed, with a mark) at the
  // emergency priority, so that every job queued after the cancel follows
  // it whole; it retracts Z only when asked and the machine is homed.
  void cancel(bool flushQueue = true, bool retractZ = true);

  // The parts of a received object the driver acts on. handleResponse
  // returns the status to report: 0 for status 3 with a message, else the
  // footer's status.
  int handleResponse(const QJsonObject& response, int status);
  void handleStatusReport(const QJsonObject& report);
  void handleSystemGroup(const QJsonObject& system);
  // Edge-triggered on the machine flag; only the low 8 bits of value count.
  void handleEstop(int value);
  void logKernelFaults(const QJsonObject& faultLog);

signals:
  void requestToolChange(QUuid toolUuid);
  void requestSetWorkOrigin(OTouchoffRelativePoint origin, OTinyGState::CoordSystem system);
  void requestUserVerification(OWorkplanID jobUuid);
  void requestFinished();
  void typeChanged(OTinyGType type);
  void delegateChanged(OJobRunnerDelegate* arg);
  // The job is valid only while the handler runs. jobStarted comes once per
  // job, when the writer is free to take its first line.
  void jobStarted(const OMachineRunnable& job);
  void jobPaused(const OMachineRunnable& job);
  void jobResumed(const OMachineRunnable& job);
  // The job's mark came back; its callback has run.
  void jobFinished(const OMachineRunnable& job);
  // Thrown away unfinished: flush, cancel, emergency stop, connection change.
  void jobFlushed(const OMachineRunnable& job);
  // Ended by a fault of the controller or the link, with a sentence for the
  // user; jobFlushed follows for the same job.
  void jobFailed(const OMachineRunnable& job, const QString& reason);
  void firmwareVersionChanged(double arg);
  void firmwareVersionDetailedChanged(QString arg);
  // The controller restarted, fell silent or went away: a sentence for the
  // user.
  void controllerError(QString message);
  // The controller refused a command: a sentence for the user. After a fault
  // the lines still in flight are refused too, so this is the lesser news.
  void commandRefused(QString message);
  // The controller refused this G-code line (as written, without the blanks
  // around it) with the status; commandRefused is not emitted for it.
  void lineRefused(QString line, int status);

public slots:
  void handleReceivedLine(const QString& line, bool parseError = false);
  void handleReceivedJson(const QJsonObject& json, int status);
  void resumeAfterRequest();
  // Offers the top job's next line to the writer (after every enqueue, on
  // every readyWrite and after every answer of the delegate).
  void getNextLine();
  // Before the computer suspends: kill motion, drain the port, close.
  void prepareForSleep();
  // Before the application ends, once its event loop has: runs an event loop
  // of its own until the queued jobs (a cancel's clean-up) are written and
  // their marks are back, at most `timeoutMs`, then drains the port. What is
  // still in the port's buffer when it closes never reaches the controller.
  void finishBeforeQuit(int timeoutMs);
  void onMark(const QString& mark);
  void setType(OTinyGType type);
  void setSubtype(OMachineSubtype subtype);
  // Opens the ports of `info`; a port that will not open ends it silently.
  void openUSB(const OMachineInfo& info);
  void closeUSB();
  void connectionOpened();
  void connectionClosed();
  // Discovery reports a controller gone: ends the connection if it is ours.
  void machineRemoved(const OMachineInfo& info);
  // Factory settings; remembered for the next connection while closed.
  void restoreDefaultSettings();
  void setDelegate(OJobRunnerDelegate* arg);
  void toolChangeFinished();
  void setWorkOriginFinished();
  void userVerificationFinished();
  // Only while open: the boot command, then the port closes a second later.
  void rebootToBootloader();

private:
  enum class Question { None, ToolChange, WorkOrigin, UserVerification };
  Question askDelegate(const OMachineRunnable& job) const;
  void emitRequest(Question question, const OMachineRunnable& job);
  // Empties the queue and clears the pending request; the flushed jobs, in
  // priority order, for jobFlushed after the lock is released.
  std::vector<OMachineRunnable::UPtr> takeAllJobs();
  void announceFlushed(const std::vector<OMachineRunnable::UPtr>& jobs);
  // A command template at priority 23.
  void enqueueTemplate(const QString& name, const QVariantMap& variables, int flags,
                       OMachineRunnable::Callback callback = {});
  void updateWakeLock();
  void answerReceived();
  void setFirmwareVersion(double version);
  void setFirmwareVersionDetailed(const QString& text);
  // Connection closed, before its jobs go.
  void markClosed();
  // Closes the port, fails every job with the message and closes the connection.
  void endConnection(const QString& message);
  // The restart command has been written: the port closes a second later.
  void closeForReboot();
  void failAllJobs(const QString& message);
  // The controller's start-up banner was read; `afterAnswers`: in the middle
  // of work rather than greeting a new connection.
  void handleControllerRestart(bool afterAnswers);
  // Finishes the job of the mark and every job sent before it on its channel.
  void finishThroughMark(const QString& mark);
  // Marks of types 2 and 4 wait for a status report that shows the machine at rest.
  void confirmMarksAtRest();
  // Whether the controller waits at a program stop of a line written.
  void updateProgramStop();

  OTinyGState m_status;
  OMachineState m_machineState;
  OUSBConnection m_connection;
  OJobQueue m_queue;
  OTinyGWriter m_writer;
  OCommandLog m_commandLog;
  OWakeLock m_wakeLock;
  OJobRunnerDelegate* m_delegate = nullptr;
  OTinyGType m_type = TinyGDualOld;
  OMachineSubtype m_subtype = 1;
  bool m_requestPending = false;
  double m_firmwareVersion = kFirmwareVersionUnknown;
  QString m_firmwareVersionText;
  bool m_restorePending = false;
  // The controller was asked to restart into its boot loader: its port
  // going away is that restart, not a fault.
  bool m_restartingIntoBootLoader = false;
  QString m_rebootCommand;
  QString m_portName;
  QStringList m_marksAwaitingRest;
  OProgramStops m_programStops;
};

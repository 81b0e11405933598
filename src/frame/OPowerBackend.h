#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QString>

// Traces and messages of the sleep watcher and the wake lock; warnings and
// above only, unless a logging rule turns debug on.
Q_DECLARE_LOGGING_CATEGORY(lcSleepWatcher)

// The operating system's power management as OSleepWatcher and OWakeLock see
// it. The real one is OLogindPowerBackend; tests put in a fake.
class OPowerBackend : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  // The backend of this platform, created on first use on the calling thread
  // (the GUI thread) and kept until the process ends: wake locks and the
  // watcher may still use it while the application object is torn down.
  static OPowerBackend& system();

  // Asks the system not to sleep (neither on idle nor on request) until
  // releaseInhibitor. Returns the request to hand back, or -1 when there is
  // none (refused, or no power management reachable). One blocking system
  // call.
  virtual int inhibitSleep(const QString& reason) = 0;
  // Ends a request from inhibitSleep; -1 is ignored.
  virtual void releaseInhibitor(int request) = 0;

signals:
  // true: the system is about to suspend. Receivers connected directly run
  // before the suspend proceeds, so they can stop the machine; afterwards the
  // backend lets the suspend go on. false: the system has resumed.
  void prepareForSleep(bool suspending);
};

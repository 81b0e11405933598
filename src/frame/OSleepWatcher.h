#pragma once

#include <QObject>

class OPowerBackend;

// Turns the system's suspend and resume notices into signals: before the
// computer sleeps the driver stops motion and closes the port; after it wakes
// machine discovery looks for the controllers again.
class OSleepWatcher : public QObject {
  Q_OBJECT

public:
  // The process-wide watcher over OPowerBackend::system(), created on the
  // first call (from the GUI thread) and kept until the process ends.
  static OSleepWatcher* instance();

  explicit OSleepWatcher(OPowerBackend& backend, QObject* parent = nullptr);

signals:
  // Emitted synchronously from the backend's notice: a directly connected
  // receiver runs before the suspend goes on.
  void goingToSleep();
  void wakingUp();

private:
  void onPrepareForSleep(bool suspending);
};

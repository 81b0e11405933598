/*
 * Relays the backend's suspend and resume notices as two separate signals, with one shared
 * instance for the process.
 */
#include "frame/OSleepWatcher.h"

#include "frame/OPowerBackend.h"
#include "frame/OScopeTracer.h"

OSleepWatcher* OSleepWatcher::instance() {
  static OSleepWatcher* const watcher = new OSleepWatcher(OPowerBackend::system());
  return watcher;
}

OSleepWatcher::OSleepWatcher(OPowerBackend& backend, QObject* parent) : QObject(parent) {
  OScopeTracer trace(Q_FUNC_INFO, lcSleepWatcher());
  // Direct, so goingToSleep is emitted inside the backend's own emit; a queued call could run
  // after the suspend has gone ahead.
  connect(&backend, &OPowerBackend::prepareForSleep, this, &OSleepWatcher::onPrepareForSleep,
          Qt::DirectConnection);
}

void OSleepWatcher::onPrepareForSleep(bool suspending) {
  if (suspending) {
    qCDebug(lcSleepWatcher, "Going to sleep!");
    emit goingToSleep();
  } else {
    qCDebug(lcSleepWatcher, "Waking up!");
    emit wakingUp();
  }
}

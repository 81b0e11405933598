/*
 * Defines the sleep logging category and creates one heap-allocated backend on the system bus,
 * never deleted.
 */
#include "frame/OPowerBackend.h"

#include "frame/OLogindPowerBackend.h"

#include <QDBusConnection>

Q_LOGGING_CATEGORY(lcSleepWatcher, "sleepWatcher", QtWarningMsg)

OPowerBackend& OPowerBackend::system() {
  static OPowerBackend* const backend = new OLogindPowerBackend(QDBusConnection::systemBus());
  return *backend;
}

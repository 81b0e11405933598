/*
 * Holds at most one sleep request at a time. m_held filters repeated calls, so the os_ functions
 * run, and trace, only when the state changes, while m_request carries the backend's handle from
 * one to the other.
 */
#include "frame/OWakeLock.h"

#include "frame/OPowerBackend.h"
#include "frame/OScopeTracer.h"

namespace {

const QString kReason = QStringLiteral("Korvex Tools is busy!");

}  // namespace

OWakeLock::OWakeLock() : OWakeLock(OPowerBackend::system()) {}

// Kept by reference: the backend must outlive the lock, whose destructor may still call it.
OWakeLock::OWakeLock(OPowerBackend& backend) : m_backend(backend) {
  OScopeTracer trace(Q_FUNC_INFO, lcSleepWatcher());
}

OWakeLock::~OWakeLock() {
  OScopeTracer trace(Q_FUNC_INFO, lcSleepWatcher());
  if (m_held)
    os_permitSleep();
}

void OWakeLock::keepAwake() {
  if (m_held)
    return;
  os_keepAwake();
  m_held = true;
}

void OWakeLock::permitSleep() {
  if (!m_held)
    return;
  os_permitSleep();
  m_held = false;
}

void OWakeLock::os_keepAwake() {
  OScopeTracer trace(Q_FUNC_INFO, lcSleepWatcher());
  m_request = m_backend.inhibitSleep(kReason);
}

void OWakeLock::os_permitSleep() {
  OScopeTracer trace(Q_FUNC_INFO, lcSleepWatcher());
  m_backend.releaseInhibitor(m_request);
  m_request = -1;
}

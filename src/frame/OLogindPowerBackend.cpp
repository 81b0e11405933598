#include "frame/OLogindPowerBackend.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kWho = QStringLiteral("Korvex Tools");
const QString kDelayReason = QStringLiteral("Stopping the machine before the computer sleeps");
// logind answers at once; a hung bus must not freeze the application for
// the library's default 25 s.
constexpr int kCallTimeoutMs = 5000;

}  // namespace

OLogindPowerBackend::OLogindPowerBackend(const QDBusConnection& bus, QObject* parent)
    : OPowerBackend(parent), m_bus(bus), m_isReachable(bus.isConnected()) {
  if (!m_isReachable) {
    qCWarning(lcSleepWatcher,
              "No system bus: suspend and resume are not followed, and the computer may "
              "sleep while the machine works");
    return;
  }
  if (!m_bus.connect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
                     SLOT(onPrepareForSleep(bool))))
    qCWarning(lcSleepWatcher, "Cannot follow logind's PrepareForSleep: %s",
              qUtf8Printable(m_bus.lastError().message()));
  takeSleepDelay();
}

OLogindPowerBackend::~OLogindPowerBackend() { releaseSleepDelay(); }

int OLogindPowerBackend::inhibitSleep(const QString& reason) {
  return inhibit(QStringLiteral("sleep:idle"), reason, QStringLiteral("block"));
}

void OLogindPowerBackend::releaseInhibitor(int request) {
  if (request >= 0)
    ::close(request);
}

void OLogindPowerBackend::onPrepareForSleep(bool suspending) {
  emit prepareForSleep(suspending);
  // The receivers have run: let the suspend go on, and be ready to hold up
  // the next one.
  if (suspending)
    releaseSleepDelay();
  else
    takeSleepDelay();
}

int OLogindPowerBackend::inhibit(const QString& what, const QString& why, const QString& mode) {
  if (!m_isReachable)
    return -1;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager,
                                                     QStringLiteral("Inhibit"));
  call << what << kWho << why << mode;
  const QDBusReply<QDBusUnixFileDescriptor> reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
  if (!reply.isValid()) {
    qCWarning(lcSleepWatcher, "logind refused a %s inhibitor: %s", qUtf8Printable(mode),
              qUtf8Printable(reply.error().message()));
    return -1;
  }
  // The reply closes its descriptor when it goes; keep a copy of our own, one
  // that the shell scripts we start do not inherit (they would hold the
  // inhibitor past its release).
  const int request = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
  if (request < 0)
    qCWarning(lcSleepWatcher, "Cannot keep the %s inhibitor", qUtf8Printable(mode));
  return request;
}

void OLogindPowerBackend::takeSleepDelay() {
  if (m_sleepDelay < 0)
    m_sleepDelay = inhibit(QStringLiteral("sleep"), kDelayReason, QStringLiteral("delay"));
}

void OLogindPowerBackend::releaseSleepDelay() {
  releaseInhibitor(m_sleepDelay);
  m_sleepDelay = -1;
}

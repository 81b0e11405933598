/*
 * Runs the logind backend, with the sleep watcher and wake lock on top of it, against a private
 * message bus. A call to Inhibit travels over the bus to the fake, which returns the write end of
 * a pipe; when the client closes it, the read end hangs up and isReleased sees that. Sleep notices
 * go the other way, as PrepareForSleep signals sent from the fake's connection. The fixture starts
 * the daemon first, then the service, then the client. The last test uses an address where no bus
 * can be reached.
 */
#include "frame/OLogindPowerBackend.h"
#include "frame/OSleepWatcher.h"
#include "frame/OWakeLock.h"

#include "support/log_capture.h"

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
constexpr int kWaitMs = 5000;

// Stands in for logind on a private bus: every Inhibit hands out the write end
// of a fresh pipe and keeps the read end, which hangs up once the client has
// closed every copy of its end.
class FakeLogind : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
  // Copies share the descriptor number in readEnd. FakeLogind alone closes it, so a copy must not
  // close it and is of no use after the fake is gone.
  struct Inhibitor {
    QString what, who, why, mode;
    int readEnd;
  };

  ~FakeLogind() override {
    for (const Inhibitor& inhibitor : m_inhibitors)
      ::close(inhibitor.readEnd);
  }

  std::vector<Inhibitor> inhibitors() const {
    // Inhibit appends on the fake's thread while a test reads on its own, so the list is copied
    // under the lock.
    QMutexLocker locker(&m_mutex);
    return m_inhibitors;
  }

public slots:
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                  const QString& mode) {
    int ends[2];
    // O_CLOEXEC keeps a process started meanwhile from inheriting a write end, which would hold
    // back the hang-up.
    if (::pipe2(ends, O_CLOEXEC) != 0)
      return {};
    {
      QMutexLocker locker(&m_mutex);
      // The entry is stored before the reply leaves, so a test finds it as soon as the client's
      // call has returned.
      m_inhibitors.push_back({what, who, why, mode, ends[0]});
    }
    // Since the wrapper holds a duplicate, the original has to be closed below. Left open, it
    // would keep the pipe alive and the inhibitor would never look released.
    const QDBusUnixFileDescriptor writeEnd(ends[1]);  // keeps a duplicate
    ::close(ends[1]);
    return writeEnd;
  }

private:
  mutable QMutex m_mutex;
  std::vector<Inhibitor> m_inhibitors;
};

// True once the client side of the inhibitor is gone.
bool isReleased(const FakeLogind::Inhibitor& inhibitor, int timeoutMs = 0) {
  // Nothing is ever written to the pipe, so poll wakes up only for the hang-up. A timeout of 0
  // asks about this moment; a positive one allows for a close that arrives a little later.
  pollfd poll{inhibitor.readEnd, POLLIN, 0};
  return ::poll(&poll, 1, timeoutMs) == 1 && (poll.revents & POLLHUP);
}

// A private dbus-daemon with the fake logind on it. The fake answers on a
// thread of its own, since the backend's calls block the test's thread.
class LogindPowerBackendTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address")});
    ASSERT_TRUE(m_daemon.waitForStarted(kWaitMs)) << "dbus-daemon is missing";
    ASSERT_TRUE(m_daemon.waitForReadyRead(kWaitMs));
    // The daemon prints its address as one line, and the line end must go before the text can
    // serve as an address.
    const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();

    m_logind.moveToThread(&m_logindThread);
    m_logindThread.start();
    QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("logind"));
    ASSERT_TRUE(service.isConnected());
    // The object is exported before the name is claimed, so whoever finds the service also finds
    // the object.
    ASSERT_TRUE(service.registerObject(kPath, &m_logind, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(kService));
    // A connection of its own sends the client's calls through the daemon, as between two separate
    // processes.
    m_client = QDBusConnection::connectToBus(address, QStringLiteral("client"));
    ASSERT_TRUE(m_client.isConnected());
  }

  void TearDown() override {
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    // The thread has to be finished before the fixture's members are destroyed, because the fake
    // lives on it.
    m_logindThread.quit();
    m_logindThread.wait();
    m_daemon.kill();
    m_daemon.waitForFinished(kWaitMs);
  }

  void announceSleep(bool suspending) {
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kManager,
                                                     QStringLiteral("PrepareForSleep"));
    signal << suspending;
    ASSERT_TRUE(QDBusConnection(QStringLiteral("logind")).send(signal));
  }

  QProcess m_daemon;
  QThread m_logindThread;
  FakeLogind m_logind;
  // QDBusConnection has no default constructor, so this is a placeholder until SetUp assigns the
  // real connection.
  QDBusConnection m_client{QString()};
};

TEST_F(LogindPowerBackendTest, WakeLockHoldsABlockInhibitorUntilPermitSleep) {
  OLogindPowerBackend backend(m_client);
  OWakeLock lock(backend);
  lock.keepAwake();
  const std::vector<FakeLogind::Inhibitor> inhibitors = m_logind.inhibitors();
  ASSERT_EQ(inhibitors.size(), 2u);  // the sleep delay comes first
  const FakeLogind::Inhibitor& block = inhibitors[1];
  EXPECT_EQ(block.what, "sleep:idle");
  EXPECT_EQ(block.who, "Korvex Tools");
  EXPECT_EQ(block.why, "Korvex Tools is busy!");
  EXPECT_EQ(block.mode, "block");
  EXPECT_FALSE(isReleased(block));
  lock.permitSleep();
  EXPECT_TRUE(isReleased(block, kWaitMs));
}

TEST_F(LogindPowerBackendTest, SuspendWaitsForTheReceiversAndResumeTakesANewDelay) {
  OLogindPowerBackend backend(m_client);
  OSleepWatcher watcher(backend);
  ASSERT_EQ(m_logind.inhibitors().size(), 1u);
  const FakeLogind::Inhibitor delay = m_logind.inhibitors()[0];
  EXPECT_EQ(delay.what, "sleep");
  EXPECT_EQ(delay.mode, "delay");

  // Starting at false makes the check fail both when the delay is gone too early and when the
  // receiver never runs.
  bool heldDuringReceiver = false;
  QObject::connect(&watcher, &OSleepWatcher::goingToSleep,
                   [&] { heldDuringReceiver = !isReleased(delay); });
  QSignalSpy sleeping(&watcher, &OSleepWatcher::goingToSleep);
  QSignalSpy waking(&watcher, &OSleepWatcher::wakingUp);

  announceSleep(true);
  // Waiting runs the event loop, which this thread needs for the bus signal to be delivered.
  ASSERT_TRUE(sleeping.wait(kWaitMs));
  EXPECT_TRUE(heldDuringReceiver);
  EXPECT_TRUE(isReleased(delay, kWaitMs));
  EXPECT_EQ(waking.count(), 0);

  announceSleep(false);
  ASSERT_TRUE(waking.wait(kWaitMs));
  const std::vector<FakeLogind::Inhibitor> inhibitors = m_logind.inhibitors();
  // The fake's list only grows, so the released delay is still entry 0 and the new one is entry 1.
  ASSERT_EQ(inhibitors.size(), 2u);
  EXPECT_EQ(inhibitors[1].mode, "delay");
  EXPECT_FALSE(isReleased(inhibitors[1]));
  EXPECT_EQ(sleeping.count(), 1);
}

TEST(LogindPowerBackendWithoutBusTest, WarnsOnceAndDoesNothing) {
  // Declared outside the block, the capture also catches what the destructors log.
  LogCapture capture;
  {
    OLogindPowerBackend backend(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                      QStringLiteral("nowhere")));
    OSleepWatcher watcher(backend);
    OWakeLock lock(backend);
    lock.keepAwake();
    lock.permitSleep();
    EXPECT_EQ(backend.inhibitSleep(QStringLiteral("test")), -1);
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
  const std::vector<LogCapture::Message> messages = capture.inCategory("sleepWatcher");
  // Construction, both lock calls and the direct request together may produce just this one
  // warning.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].type, QtWarningMsg);
}

}  // namespace

#include "logind_power_backend_test.moc"

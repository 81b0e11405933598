#include "link/OSerialPlatform.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QString>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace OSerialPlatform {

namespace {

bool writeOutPortBuffer(QSerialPort& port, const QDeadlineTimer& deadline) {
  port.flush();
  while (port.bytesToWrite() > 0 && !deadline.hasExpired())
    if (!port.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) break;
  return port.bytesToWrite() == 0;
}

}  // namespace

#ifdef Q_OS_WIN

bool hasUnreadInput(const QSerialPort& port) {
  COMSTAT status{};
  return ClearCommError(port.handle(), nullptr, &status) != 0 && status.cbInQue > 0;
}

bool stillAnswers(const QSerialPort& port) {
  DWORD errors = 0;
  return ClearCommError(port.handle(), &errors, nullptr) != 0;
}

bool drainTransmitQueue(QSerialPort& port, int timeoutMs) {
  if (!writeOutPortBuffer(port, QDeadlineTimer(timeoutMs))) return false;
  return FlushFileBuffers(port.handle()) != 0;
}

bool lacksDeviceAccess(const QString&) { return false; }

#else

bool hasUnreadInput(const QSerialPort& port) {
  int waiting = 0;
  return ioctl(port.handle(), FIONREAD, &waiting) == 0 && waiting > 0;
}

bool stillAnswers(const QSerialPort& port) {
  // A hung-up terminal refuses every request with EIO.
  termios settings{};
  return tcgetattr(port.handle(), &settings) == 0;
}

bool drainTransmitQueue(QSerialPort& port, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  if (!port.isOpen() || !writeOutPortBuffer(port, deadline)) return false;
  const int fd = port.handle();
  // tcdrain() waits without limit for a device that does not read, so wait
  // for the transmit queue with a deadline first.
  int queued = 0;
  while (ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && !deadline.hasExpired()) QThread::msleep(5);
  if (queued > 0) return false;
  while (tcdrain(fd) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool lacksDeviceAccess(const QString& portName) {
  // The Qt serial port takes a bare name to be a device under /dev.
  QString location = portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
  return faccessat(AT_FDCWD, location.toLocal8Bit().constData(), R_OK | W_OK, AT_EACCESS) != 0 &&
         errno == EACCES;
}

#endif

}  // namespace OSerialPlatform

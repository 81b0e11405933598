#include "link/QSerialChannel.h"

#include "link/OLinkLogging.h"
#include "link/OSerialPlatform.h"

#include <QPointer>
#include <QTextCodec>
#include <QThread>
#include <QTimer>

namespace {
constexpr int kOpenAttempts = 3;
constexpr unsigned long kOpenPauseMs = 50;
constexpr int kDrainTimeoutMs = 2000;
// The read buffer limit the Windows build needs; harmless elsewhere.
constexpr qint64 kReadBufferBytes = 16382;
}  // namespace

QSerialChannel::QSerialChannel(const QString& portName, QObject* parent)
    : OUSBChannel(parent),
      m_portName(portName),
      m_port(portName, this),
      m_decoder(QTextCodec::codecForName("UTF-8")->makeDecoder()) {
  m_port.setBaudRate(QSerialPort::Baud115200, QSerialPort::AllDirections);
  m_port.setDataBits(QSerialPort::Data8);
  m_port.setParity(QSerialPort::NoParity);
  m_port.setStopBits(QSerialPort::OneStop);
  // Direct: what the controller sent is acted on right after the read, before
  // anything else the event loop holds is written (a restart banner stops
  // the job before another line of it goes out).
  connect(&m_port, &QSerialPort::readyRead, this, &QSerialChannel::readAvailable);
  // Queued: the receivers close the port, which must not happen inside its own notification.
  connect(&m_port, &QSerialPort::errorOccurred, this, &QSerialChannel::onPortError, Qt::QueuedConnection);
  openWithRetries();
  m_port.setReadBufferSize(kReadBufferBytes);
}

QSerialChannel::~QSerialChannel() = default;

QString QSerialChannel::openFailureMessage(const QString& portName, const QString& reason,
                                           bool permissionDenied) {
  if (permissionDenied) {
    return QStringLiteral(
               "Cannot open the serial port %1: %2. Your user needs permission to use serial ports: "
               "add it to the \"dialout\" group (sudo usermod -aG dialout $USER), then log out and in again.")
        .arg(portName, reason);
  }
  return QStringLiteral("Cannot open the serial port %1: %2.").arg(portName, reason);
}

bool QSerialChannel::openWithRetries() {
  if (m_port.isOpen()) return true;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    bool opened = m_port.open(QIODevice::ReadWrite);
    // The port reports a lock held by another program as a permission error
    // too; only the device file's own permission calls for "dialout".
    bool permissionDenied = m_port.error() == QSerialPort::PermissionError &&
                            OSerialPlatform::lacksDeviceAccess(m_portName);
    QString reason = m_port.errorString();
    QThread::msleep(kOpenPauseMs);
    if (opened) {
      m_port.setDataTerminalReady(true);
      m_port.setRequestToSend(true);
      setErrorString(QString());
      return true;
    }
    setErrorString(openFailureMessage(m_portName, reason, permissionDenied));
  }
  return false;
}

bool QSerialChannel::open() { return openWithRetries(); }

bool QSerialChannel::isOpen() const { return m_port.isOpen(); }

void QSerialChannel::close() { m_port.close(); }

qint64 QSerialChannel::write(const QString& line) {
  if (!m_port.isWritable()) {
    qCDebug(lcUsb) << "port not writable";
    return -1;
  }
  return m_port.write(line.toUtf8());
}

// The kill that follows clears the controller's input, also the beginning of
// a line whose end is thrown away here.
bool QSerialChannel::flush() { return m_port.isOpen() && m_port.clear(QSerialPort::Output); }

bool QSerialChannel::hasUnreadInput() const {
  return m_port.isOpen() && (m_port.bytesAvailable() > 0 || OSerialPlatform::hasUnreadInput(m_port));
}

void QSerialChannel::closeForReboot(bool touch1200) {
  if (touch1200) m_port.setBaudRate(QSerialPort::Baud1200, QSerialPort::AllDirections);
  QTimer::singleShot(kRebootCloseDelayMs, &m_port, [this] { m_port.close(); });
}

void QSerialChannel::drain() {
  if (!OSerialPlatform::drainTransmitQueue(m_port, kDrainTimeoutMs))
    qCWarning(lcUsb) << "could not drain" << m_portName;
}

void QSerialChannel::onPortError(QSerialPort::SerialPortError error) {
  // Errors of an open attempt are reported by the open; a setting the port
  // cannot take (DTR on a pseudo-terminal) or a timeout ends nothing.
  const bool fatal = error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                     error == QSerialPort::WriteError;
  if (!fatal || !m_port.isOpen()) return;
  // The port reads with VMIN 0, so a wake-up with nothing to read reads zero
  // bytes, which the port reports as a read error, as it does the end of a
  // device that left. Only the device that no longer answers is gone.
  if (error == QSerialPort::ReadError && OSerialPlatform::stillAnswers(m_port)) {
    qCDebug(lcUsb) << "empty read on" << m_portName << "ignored";
    m_port.clearError();
    return;
  }
  qCWarning(lcUsb) << "port error on" << m_portName << error << m_port.errorString();
  // A device that leaves the bus shows as a resource or read error.
  emit failed(tr("The controller on %1 is no longer reachable: it was unplugged or lost power. "
                   "Check its cable and power, then connect again.").arg(m_portName));
}

void QSerialChannel::readAvailable() {
  // A receiver may close the port, or take what arrives meanwhile (which the
  // port then reads without a notification of its own).
  QPointer<QSerialChannel> self(this);
  while (self && m_port.isOpen() && m_port.bytesAvailable() > 0) {
    QByteArray bytes = m_port.readAll();
    // A NUL never belongs to a controller line; drop it, keep what follows.
    bytes.replace(QByteArray(1, '\0'), QByteArray());
    bufferReadData(m_decoder->toUnicode(bytes));
  }
}

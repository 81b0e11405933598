/*
 * Turns memory accesses into the monitor's text commands and collects its raw binary answers.
 * connect() has to succeed first: it opens the port and switches the monitor to binary mode, which
 * readWord() relies on when it takes four bytes as one word. Requests go out through send(),
 * answers come in through receive() or receiveLine(), and both of these wait in waitForAnswer().
 * Failures travel as SambaError, which connect() catches, closing the port and returning false.
 */
#include "services/SambaLink.h"

#include <QElapsedTimer>
#include <algorithm>

#include "services/FirmwareBytes.h"
#include "services/FirmwareLogging.h"

namespace {

constexpr int kQuietAfterLineMs = 100;
// How often a wait looks whether it was abandoned.
constexpr int kAbandonCheckMs = 50;

QByteArray hex8(uint32_t value) { return QByteArray::number(value, 16).toUpper().rightJustified(8, '0'); }

// Reading the word at 0x400E0940 gives "w400E0940,4#".
QByteArray command(char letter, uint32_t address, const QByteArray& argument) {
  return letter + hex8(address) + ',' + argument + '#';
}

}  // namespace

bool SambaLink::connect() {
  if (m_port.isOpen()) m_port.close();
  m_port.setBaudRate(QSerialPort::Baud115200);
  m_port.setDataBits(QSerialPort::Data8);
  m_port.setParity(QSerialPort::NoParity);
  m_port.setStopBits(QSerialPort::OneStop);
  m_port.setFlowControl(QSerialPort::NoFlowControl);
  if (!m_port.open(QIODevice::ReadWrite)) {
    qCDebug(lcFirmware) << "Cannot open" << m_port.portName() << m_port.errorString();
    return false;
  }
  try {
    // Bytes left over from earlier traffic would otherwise be taken for the answer to "N#".
    m_port.clear();
    send("N#");
    if (receive(2) != "\n\r") throw SambaError("no binary mode");
    send("V#");
    m_version = QString::fromLatin1(receiveLine()).trimmed();
    qCDebug(lcFirmware) << "Boot loader" << m_version;
    return true;
  } catch (const SambaError& error) {
    qCDebug(lcFirmware) << "Boot loader did not answer:" << error.what();
    m_port.close();
    return false;
  }
}

void SambaLink::close() {
  if (m_port.isOpen()) m_port.close();
}

uint32_t SambaLink::readWord(uint32_t address) {
  send(command('w', address, "4"));
  return littleEndianWord(receive(4), 0);
}

// No answer is read back, so returning means only that the bytes have left the port's write
// buffer.
void SambaLink::writeWord(uint32_t address, uint32_t value) { send(command('W', address, hex8(value))); }

void SambaLink::write(uint32_t address, const QByteArray& bytes) {
  send(command('S', address, hex8(uint32_t(bytes.size()))) + bytes);
}

QByteArray SambaLink::read(uint32_t address, uint32_t size) {
  send(command('R', address, hex8(size)));
  return receive(int(size));
}

void SambaLink::go(uint32_t address) { send('G' + hex8(address) + '#'); }

void SambaLink::send(const QByteArray& bytes) {
  if (!m_port.isOpen()) throw SambaError("port not open");
  if (m_port.write(bytes) != bytes.size()) throw SambaError("write failed");
  while (m_port.bytesToWrite() > 0)
    if (!m_port.waitForBytesWritten(kExchangeTimeoutMs)) throw SambaError("write timed out");
}

QByteArray SambaLink::receive(int size) {
  QByteArray bytes;
  while (bytes.size() < size) {
    if (!m_port.isOpen()) throw SambaError("port closed");
    // Bytes already buffered are taken first: waitForReadyRead() reports only new arrivals and
    // could time out on a complete answer.
    if (m_port.bytesAvailable() == 0 && !waitForAnswer(kExchangeTimeoutMs)) throw SambaError("no answer");
    bytes += m_port.read(size - bytes.size());
  }
  return bytes;
}

QByteArray SambaLink::receiveLine() {
  QByteArray line;
  if (m_port.bytesAvailable() == 0 && !waitForAnswer(kExchangeTimeoutMs)) throw SambaError("no version");
  while (true) {
    line += m_port.readAll();
    if (line.endsWith('\r')) return line;
    if (!m_port.waitForReadyRead(kQuietAfterLineMs)) return line;
  }
}

bool SambaLink::waitForAnswer(int timeoutMs) {
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    if (m_abandoned && m_abandoned->load()) return false;
    const qint64 left = timeoutMs - waited.elapsed();
    if (left <= 0) return false;
    // Slices of at most 50 ms let a set m_abandoned end a 2000 ms wait early; a slice that merely
    // runs out leaves TimeoutError and the loop goes on.
    if (m_port.waitForReadyRead(int(std::min<qint64>(left, kAbandonCheckMs)))) return true;
    // A port that failed (gone, closed) answers no more.
    if (m_port.error() != QSerialPort::TimeoutError) return false;
  }
}

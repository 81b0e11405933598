/*
 * Gives the link tests both ends of a serial line. TestPty creates a pseudo-terminal and plays the
 * device on its master side, while the channel under test opens the slave by path; SimClient opens
 * an existing terminal and exchanges lines of JSON with a simulator. TestPty runs the Qt event
 * loop while it waits, because the channel reads from that loop, whereas SimClient waits in
 * poll(). Failed opens and writes throw std::runtime_error.
 */
#include "link_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

TestPty::TestPty() {
  termios raw{};
  cfmakeraw(&raw);
  cfsetispeed(&raw, B9600);
  cfsetospeed(&raw, B9600);
  char name[128] = {};
  if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) throw std::runtime_error("openpty failed");
  m_path = QString::fromLocal8Bit(name);
  // Non-blocking, so that takeWritten() ends when nothing is left to read and sendRaw() gets
  // EAGAIN on a full terminal instead of blocking the thread whose event loop has to empty it.
  fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

TestPty::~TestPty() {
  ::close(m_slave);
  // hangUp() leaves -1 here; closing the old number again could hit a descriptor opened since.
  if (m_master >= 0) ::close(m_master);
}

void TestPty::hangUp() {
  ::close(m_master);
  m_master = -1;
}

void TestPty::sendRaw(const QByteArray& bytes) {
  QDeadlineTimer deadline(5000);
  qint64 written = 0;
  while (written < bytes.size()) {
    if (deadline.hasExpired()) throw std::runtime_error("the channel stopped reading");
    ssize_t n = ::write(m_master, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
    if (n > 0) written += n;
    else if (errno == EAGAIN) QCoreApplication::processEvents();  // the channel reads only from the event loop
    else if (errno != EINTR) throw std::runtime_error("pty write failed");
  }
}

void TestPty::sendChunk(const QByteArray& bytes) {
  sendRaw(bytes);
  // The terminal's input queue is shared by every descriptor of the slave.
  pumpUntil([this] {
    int waiting = 0;
    // This object never reads from the slave, so a count of 0 means that the channel took the
    // bytes, and the next chunk cannot merge with this one.
    return ioctl(m_slave, FIONREAD, &waiting) == 0 && waiting == 0;
  });
  // The channel reads through a queued connection: let it run.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

QByteArray TestPty::takeWritten() {
  QByteArray result;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(m_master, buffer, sizeof buffer)) > 0) result.append(buffer, static_cast<int>(n));
  return result;
}

speed_t TestPty::outputSpeed() const {
  termios settings{};
  tcgetattr(m_slave, &settings);
  return cfgetospeed(&settings);
}

void TestPty::makeInaccessible() { ::chmod(m_path.toLocal8Bit().constData(), 0); }

SimClient::SimClient(const QString& path) {
  // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
  m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (m_fd < 0) throw std::runtime_error("cannot open " + path.toStdString());
}

SimClient::~SimClient() { ::close(m_fd); }

void SimClient::send(std::string_view bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(m_fd, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
    } else if (errno == EAGAIN) {
      pollfd fd{m_fd, POLLOUT, 0};
      ::poll(&fd, 1, 100);
    } else if (errno != EINTR) {
      throw std::runtime_error("write to the simulator failed");
    }
  }
}

// Looks in the buffer before the deadline, so a line already received is returned even with a
// timeout of 0. Of "a\nb" it returns "a" and keeps "b" until the rest arrives.
std::optional<std::string> SimClient::readLine(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (true) {
    size_t end = m_buffer.find('\n');
    if (end != std::string::npos) {
      std::string line = m_buffer.substr(0, end);
      m_buffer.erase(0, end + 1);
      return line;
    }
    if (deadline.hasExpired()) return std::nullopt;
    pollfd fd{m_fd, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(deadline.remainingTime())) <= 0) continue;
    char buffer[4096];
    ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    if (n > 0) m_buffer.append(buffer, static_cast<size_t>(n));
  }
}

// One deadline covers all lines together. The result ends with the matching object; an empty one
// means that time ran out.
std::vector<QJsonObject> SimClient::readUntil(const std::function<bool(const QJsonObject&)>& match,
                                              int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  std::vector<QJsonObject> objects;
  while (auto line = readLine(static_cast<int>(deadline.remainingTime()))) {
    objects.push_back(parseObject(*line));
    if (match(objects.back())) return objects;
  }
  return {};
}

QJsonObject parseObject(const std::string& line) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
}

bool isResponse(const QJsonObject& object) { return object.contains(QLatin1String("r")); }

// A response without "f" gives an empty list.
std::vector<int> footer(const QJsonObject& response) {
  std::vector<int> values;
  for (const auto& value : response.value(QLatin1String("f")).toArray()) values.push_back(value.toInt());
  return values;
}

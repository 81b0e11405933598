// Helpers of the link tests: a pseudo-terminal the test drives as the
// controller side and a plain POSIX client of the simulator; the event-loop
// waits come with the simulator's client.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <termios.h>
#include <vector>

#include "support/event_loop_wait.h"

// Names as one line, separated by spaces.
inline QString text(const QStringList& names) { return names.join(' '); }

// A pseudo-terminal whose slave a channel opens; the test writes exact byte
// chunks from the master side and reads what the channel wrote.
class TestPty {
public:
  TestPty();
  ~TestPty();
  TestPty(const TestPty&) = delete;
  TestPty& operator=(const TestPty&) = delete;

  QString path() const { return m_path; }
  // Writes one chunk and runs the event loop until the channel has read it
  // and handled it, so that the next chunk arrives as a read of its own.
  void sendChunk(const QByteArray& bytes);
  // Writes bytes without waiting for the channel.
  void sendRaw(const QByteArray& bytes);
  // What the channel has written so far (not waiting).
  QByteArray takeWritten();
  speed_t outputSpeed() const;
  void makeInaccessible();  // mode 000
  // Closes the other side, as a device that leaves the bus does.
  void hangUp();

private:
  int m_master = -1;
  int m_slave = -1;
  QString m_path;
};

// A raw terminal client of a simulator port, for protocol tests.
class SimClient {
public:
  explicit SimClient(const QString& path);
  ~SimClient();
  SimClient(const SimClient&) = delete;
  SimClient& operator=(const SimClient&) = delete;

  void send(std::string_view bytes);
  std::optional<std::string> readLine(int timeoutMs = 5000);
  // Reads JSON lines until one satisfies `match`; returns every object read,
  // the match last. Empty when the time ran out first.
  std::vector<QJsonObject> readUntil(const std::function<bool(const QJsonObject&)>& match,
                                     int timeoutMs = 5000);

private:
  int m_fd = -1;
  std::string m_buffer;
};

QJsonObject parseObject(const std::string& line);
bool isResponse(const QJsonObject& object);
// The footer [protocol, status, bytes] of a response.
std::vector<int> footer(const QJsonObject& response);

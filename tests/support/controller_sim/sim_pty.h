// One port of a simulated device: a pseudo-terminal whose slave path (or a
// link to it) a serial port client opens. The simulator keeps a slave
// descriptor of its own open, so the port stays usable while clients come
// and go.
#pragma once

#include <string>
#include <string_view>
#include <termios.h>

namespace sim {

// A folder of a simulator's own for the links its clients open, in $TMPDIR
// (or /tmp); it goes at the end with them. Throws std::system_error.
class LinkFolder {
public:
  LinkFolder();
  ~LinkFolder();
  LinkFolder(const LinkFolder&) = delete;
  LinkFolder& operator=(const LinkFolder&) = delete;

  std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
  std::string m_path;
};

class Pty {
public:
  // The terminal starts at `idleSpeed`; throws std::system_error. With a
  // `link`, clients open that symbolic link to the terminal instead, which
  // goes when the device does: a terminal's number is soon taken by another
  // process, and a client still watching the path must not find that one.
  explicit Pty(speed_t idleSpeed, std::string link = {});
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  // What clients open: the link, or else the terminal.
  const std::string& path() const { return m_link.empty() ? m_path : m_link; }
  int fd() const { return m_master; }
  bool isOpen() const { return m_master >= 0; }

  // Appends what has arrived, without blocking.
  void readAvailable(std::string& into);
  // Queues bytes and writes as much as the terminal takes now.
  void send(std::string_view bytes);
  void writePending();
  bool hasPendingOutput() const { return !m_pending.empty(); }
  // A client set 1200 baud: the request to restart into the boot loader.
  bool isTouchedAt1200() const;
  // A client opened the port since the last call: the line settings left the
  // idle speed (a serial port client restores them when it closes).
  bool takeOpened();
  // The device goes away: clients see a hang-up.
  void close();

private:
  int m_master = -1;
  int m_slave = -1;
  std::string m_path;
  std::string m_link;
  std::string m_pending;
  speed_t m_idleSpeed;
  bool m_clientSeen = false;
};

}  // namespace sim

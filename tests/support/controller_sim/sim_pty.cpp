/*
 * Opens a pseudo-terminal pair, holds both ends, and moves bytes through the non-blocking master.
 * Output gathers in m_pending, which send and writePending drain in order as the terminal takes
 * it. The slave end also serves to read the line settings, from which takeOpened and
 * isTouchedAt1200 infer what a client did.
 */
#include "sim_pty.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace sim {

LinkFolder::LinkFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/serial-sim-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so it needs the string's own buffer.
  if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  m_path = pattern;
}

LinkFolder::~LinkFolder() { ::rmdir(m_path.c_str()); }

Pty::Pty(speed_t idleSpeed, std::string link) : m_link(std::move(link)), m_idleSpeed(idleSpeed) {
  termios raw{};
  cfmakeraw(&raw);
  cfsetispeed(&raw, idleSpeed);
  cfsetospeed(&raw, idleSpeed);
  char name[128] = {};
  if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
    throw std::system_error(errno, std::generic_category(), "openpty");
  m_path = name;
  fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
  fcntl(m_master, F_SETFD, FD_CLOEXEC);
  fcntl(m_slave, F_SETFD, FD_CLOEXEC);
  if (!m_link.empty() && ::symlink(m_path.c_str(), m_link.c_str()) != 0) {
    // A throwing constructor gets no destructor call, so the descriptors are closed by hand; errno
    // is kept first because closing may change it.
    const int error = errno;
    close();
    throw std::system_error(error, std::generic_category(), "symlink " + m_link);
  }
}

Pty::~Pty() { close(); }

void Pty::readAvailable(std::string& into) {
  if (m_master < 0) return;
  char buffer[4096];
  while (true) {
    ssize_t n = ::read(m_master, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;  // EAGAIN: all read
  }
}

void Pty::send(std::string_view bytes) {
  m_pending += bytes;
  writePending();
}

void Pty::writePending() {
  while (m_master >= 0 && !m_pending.empty()) {
    ssize_t n = ::write(m_master, m_pending.data(), m_pending.size());
    if (n > 0) {
      m_pending.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;  // the client is not reading: try again when the terminal takes more
  }
}

bool Pty::isTouchedAt1200() const {
  termios settings{};
  return m_slave >= 0 && tcgetattr(m_slave, &settings) == 0 && cfgetospeed(&settings) == B1200;
}

bool Pty::takeOpened() {
  termios settings{};
  if (m_slave < 0 || tcgetattr(m_slave, &settings) != 0) return false;
  // Only the step from idle to another speed counts. With an idle speed of 9600, a client at
  // 115200 gives true once, then false until the speed has been 9600 again.
  bool open = cfgetospeed(&settings) != m_idleSpeed;
  bool opened = open && !m_clientSeen;
  m_clientSeen = open;
  return opened;
}

void Pty::close() {
  // The path goes first, so that nobody finds it on another terminal.
  if (!m_link.empty() && m_master >= 0) ::unlink(m_link.c_str());
  if (m_slave >= 0) ::close(m_slave);
  if (m_master >= 0) ::close(m_master);
  // With both at -1, a second close, such as the destructor's, does nothing.
  m_slave = m_master = -1;
  m_pending.clear();
}

}  // namespace sim

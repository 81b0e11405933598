#include "sim_pty_loop.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {
namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) { g_stop = 1; }

// Standard input is watched only when someone can close it: a parent's pipe
// or a terminal. /dev/null or a file would end the simulator at once.
bool shouldWatchStdin() {
  struct stat info {};
  if (fstat(STDIN_FILENO, &info) != 0) return false;
  return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || isatty(STDIN_FILENO);
}

timespec duration(double seconds) {
  timespec t;
  t.tv_sec = static_cast<time_t>(seconds);
  t.tv_nsec = static_cast<long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
  return t;
}

}  // namespace

void catchStopSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = onSignal;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
}

int runPtyLoop(PtyDevice& device) {
  const bool watchStdin = shouldWatchStdin();
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) return 0;

  // The stop signals arrive only while waiting, so none is lost between the
  // test of the flag and the wait.
  sigset_t blocked, waiting;
  sigemptyset(&blocked);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&blocked, s);
  sigprocmask(SIG_BLOCK, &blocked, &waiting);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigdelset(&waiting, s);

  while (!g_stop) {
    std::vector<pollfd> fds;
    const short input = device.isListening() ? POLLIN : 0;
    for (Pty* port : device.ports()) {
      const short events = input | (port->hasPendingOutput() ? POLLOUT : 0);
      fds.push_back({port->isOpen() ? port->fd() : -1, events, 0});
    }
    if (watchStdin) fds.push_back({STDIN_FILENO, POLLIN, 0});
    const timespec timeout = duration(device.secondsUntilWake());
    const int ready = ppoll(fds.data(), fds.size(), &timeout, &waiting);
    if (ready < 0 && errno != EINTR) return 1;
    if (watchStdin && ready > 0 && fds.back().revents) {
      char buffer[256];
      const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (got <= 0) break;  // the parent closed it
      device.takeInput(std::string_view(buffer, static_cast<size_t>(got)));
    }
    if (!device.turn()) break;
  }
  return 0;
}

void announce(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

bool optionValue(std::string_view arg, std::string_view name, std::string& value) {
  if (arg.substr(0, name.size()) != name || arg.size() <= name.size() || arg[name.size()] != '=') return false;
  value = std::string(arg.substr(name.size() + 1));
  return true;
}

}  // namespace sim

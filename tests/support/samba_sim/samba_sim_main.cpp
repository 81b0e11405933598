// samba-sim: a controller's microcontroller sitting in its SAM-BA boot
// loader, on a pseudo-terminal, for the firmware flasher's tests.
//
// Prints "port <path>", then "ready"; then one line per event: every word
// written ("write ADDR VALUE"), "page N" per programmed page, "erase P",
// "boot 0|1", "reset", "unplugged" (then "unplugged-at-ms T", T on the
// monotonic clock), and at the end "traffic IN OUT" (bytes
// received and sent). Ends on SIGTERM/SIGINT/SIGHUP, when the
// parent dies, and when standard input (a pipe) closes; writes the flash to
// --flash-out when the device goes away and at the end.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>

#include "samba_chip.h"
#include "samba_monitor.h"
#include "sim_pty.h"
#include "sim_pty_loop.h"

namespace {

using sim::announce;
using sim::optionValue;

constexpr const char* kUsage =
    "usage: samba-sim [options]\n"
    "  --chip=HEX            chip identifier (default 285E0A60, a SAM3X8E; A1120C01 reads the board word)\n"
    "  --board-word=HEX      the word at 0x00450000 (default FFFFFFFF)\n"
    "  --pins=LIST           board-strap pins that read high, of a14,a15,b21 (default none)\n"
    "  --scenario=NAME       flip: one bit of page --scenario-after's read-back flips;\n"
    "                        unplug: the device goes away after --scenario-after pages;\n"
    "                        silence: nothing is ever answered\n"
    "  --scenario-after=N    pages before the scenario (default 0)\n"
    "  --flash-out=PATH      where the flash content is written\n";

struct Options {
  sim::SambaChip::Options chip;
  std::string scenario;
  int scenarioAfter = 0;
  std::string flashOut;
};

bool hexValue(const std::string& text, uint32_t& value) {
  char* end = nullptr;
  const unsigned long parsed = std::strtoul(text.c_str(), &end, 16);
  if (text.empty() || *end != '\0') return false;
  value = uint32_t(parsed);
  return true;
}

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string value;
    if (optionValue(arg, "--chip", value)) {
      if (!hexValue(value, options.chip.chipId)) return false;
    } else if (optionValue(arg, "--board-word", value)) {
      if (!hexValue(value, options.chip.boardWord)) return false;
    } else if (optionValue(arg, "--pins", value)) {
      options.chip.a14 = value.find("a14") != std::string::npos;
      options.chip.a15 = value.find("a15") != std::string::npos;
      options.chip.b21 = value.find("b21") != std::string::npos;
    } else if (optionValue(arg, "--scenario", value)) {
      if (value != "flip" && value != "unplug" && value != "silence") return false;
      options.scenario = value;
    } else if (optionValue(arg, "--scenario-after", value)) {
      options.scenarioAfter = std::atoi(value.c_str());
    } else if (optionValue(arg, "--flash-out", value)) {
      options.flashOut = value;
    } else {
      return false;
    }
  }
  return true;
}

class Simulator : public sim::PtyDevice {
public:
  explicit Simulator(const Options& options)
      : m_options(options),
        m_chip(options.chip, announce),
        m_monitor(m_chip, {options.scenario == "flip" ? options.scenarioAfter : -1}),
        m_port(B115200, m_links.file("ttyACM0")) {}

  int run() {
    announce("port " + m_port.path());
    announce("ready");
    if (const int failed = sim::runPtyLoop(*this)) return failed;
    saveFlash();
    announce("traffic " + std::to_string(m_bytesIn) + " " + std::to_string(m_bytesOut));
    return 0;
  }

  std::vector<sim::Pty*> ports() override { return {&m_port}; }

  bool turn() override {
    if (!m_port.isOpen()) return true;
    std::string received;
    m_port.readAvailable(received);
    m_bytesIn += received.size();
    if (!received.empty() && m_options.scenario != "silence") {
      const std::string answer = m_monitor.receive(received);
      m_bytesOut += answer.size();
      m_port.send(answer);
    }
    m_port.writePending();
    const bool unplugDue = m_options.scenario == "unplug" && m_chip.pagesProgrammed() >= m_options.scenarioAfter;
    if (unplugDue || m_chip.resetRequested()) unplug();
    return true;
  }

private:
  // The moment goes out too, on the monotonic clock that Qt's elapsed
  // timers read, so that a test can tell how long its client took to notice.
  void unplug() {
    m_port.close();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    announce("unplugged");
    announce("unplugged-at-ms " + std::to_string(int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000));
    saveFlash();
  }

  void saveFlash() {
    if (m_options.flashOut.empty()) return;
    std::ofstream out(m_options.flashOut, std::ios::binary | std::ios::trunc);
    const std::string flash = m_chip.flashImage();
    out.write(flash.data(), std::streamsize(flash.size()));
  }

  Options m_options;
  sim::SambaChip m_chip;
  sim::SambaMonitor m_monitor;
  sim::LinkFolder m_links;  // before the port, which removes its link when it goes
  sim::Pty m_port;
  size_t m_bytesIn = 0;
  size_t m_bytesOut = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (argc > 1 && (argv[1] == std::string_view("--help") || argv[1] == std::string_view("-h"))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!parseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  sim::catchStopSignals();
  try {
    Simulator simulator(options);
    return simulator.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "samba-sim: %s\n", e.what());
    return 1;
  }
}

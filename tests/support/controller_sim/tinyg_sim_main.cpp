// tinyg-sim: a simulated motion controller of the TinyG/g2core family on
// pseudo-terminals, for tests and for trying the application without a mill.
//
// Prints "primary <path>" (and "secondary <path>" for dual-channel types),
// then "ready"; later events as single words ("stalled", "reset",
// "unplugged", "bootloader"). Ends on SIGTERM/SIGINT, when the parent dies,
// and when standard input (a pipe or a terminal) closes. Lines on standard
// input change the machine's switches while it runs (see kUsage).
#include "sim_controller.h"
#include "sim_json.h"
#include "sim_probe_solids.h"
#include "sim_profile.h"
#include "sim_pty.h"
#include "sim_pty_loop.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;
using sim::announce;
using sim::optionValue;

// This text is written by hand, apart from parseOptions and runCommand, so an option or command
// changed there must be changed here as well.
constexpr const char* kUsage =
    "usage: tinyg-sim [options]\n"
    "  --type=N             controller type: 1 (single port behind a USB serial bridge),\n"
    "                       2 or 4 (dual channel), 5, 6 or 7 (single channel); default 5\n"
    "  --state=PATH         file that keeps user data, work offsets and tool tables\n"
    "  --speed=F            simulated seconds per real second (default 1)\n"
    "  --instant            moves take no time\n"
    "  --stops-pass         a program stop (M0) ends the cycle and the lines after it\n"
    "                       run on, as on the machine; by default it holds them\n"
    "                       until cycle start (continue)\n"
    "  --scenario=NAME      misbehave after some lines: stall, garbage, reset, unplug\n"
    "  --scenario-after=N   lines taken before the scenario starts (default 10);\n"
    "                       for garbage: a garbage line after every N lines\n"
    "  --public             behave like the public firmware: timed status reports,\n"
    "                       messages answered when parsed, a 254-byte receive buffer\n"
    "                       (type 1), \"rx\" answered 254 (types 2 to 7), the planner\n"
    "                       full below 4 free buffers (types 5 to 7), single\n"
    "                       characters answered, JSON served ahead\n"
    "                       of waiting G-code, the banner on every open, ^X making a\n"
    "                       native-USB port vanish\n"
    "  --lose=P, --nan=P, --stray=P\n"
    "                       per reply to a plain line: P percent lost, spoilt with a\n"
    "                       non-JSON nan, or followed by a stray reply\n"
    "  --seed=N             seed of the random faults (default 1)\n"
    "  --lose-reply-to=LINE the reply to the first line LINE (as received) is lost\n"
    "  --verbose            traffic on standard error\n"
    "  --status-interval=MS the automatic status reports' interval, the setting si\n"
    "                       (default 250)\n"
    "  --build=TEXT         report this firmware build instead of the type's own\n"
    "  --bed=Z              probes touch the bed's top face at machine Z\n"
    "  --stock=X0,Y0,Z0,X1,Y1,Z1\n"
    "                       probes touch a stock box (machine coordinates, repeatable)\n"
    "  --solid=KIND:VALUES  probes touch a solid (repeatable): box:X0,Y0,Z0,X1,Y1,Z1,\n"
    "                       boss:CX,CY,R,ZTOP, bore:X0,Y0,Z0,X1,Y1,Z1,CX,CY,R,ZFLOOR,\n"
    "                       pocket:X0,Y0,Z0,X1,Y1,Z1,PX0,PY0,PX1,PY1,ZFLOOR, rod:X0,X1,CY,CZ,R,\n"
    "                       prism:X,Y,DEG,Z0,Z1,PX1,PY1,PX2,PY2,... (a polygon turned\n"
    "                       by DEG about its own origin, placed at X, Y),\n"
    "                       pin:X0,X1,CY,CZ,R,E,PHASE (a rod turning with A, run-out E)\n"
    "  --tool-radius=R      the tool is a vertical cylinder of this shank radius\n"
    "  --input=N:V          switch input N (1 to 9) reads V (repeatable; default 0)\n"
    "  --sensor=X,Y,Z       probes touch the tool-length sensor, a 10 x 10 mm post\n"
    "                       whose top face is centred on X, Y, Z\n"
    "                       (with any of these a probe that touches nothing fails;\n"
    "                       without them every probe touches at its target)\n"
    "  --tool-length=L      the tool's tip sits L mm below the machine position\n"
    "                       (probes stop where the tip touches; default 0)\n"
    "commands on standard input, one a line, answered \"ok <command>\":\n"
    "  estop pressed | estop released   the emergency stop (pressing kills the motion)\n"
    "  cover open | cover closed        the safety cover (opening holds the motion)\n"
    "  spindle fault | spindle ok       the spindle drive (a fault holds the motion)\n"
    "  spindle stop                     the spindle stops, with no fault and no hold\n"
    "  feed hold                        the machine's own feed hold button\n"
    "  unplug                           the device goes away now\n"
    "  stall                            stop answering (as --scenario=stall)\n"
    "  reset                            restart now, also when stalled (as\n"
    "                                   --scenario=reset): what waits on the ports is\n"
    "                                   taken and answered first, and the replies go out\n"
    "                                   in one write with the banner\n"
    "  continue                         the cycle-start button: ends a program stop (M0)\n"
    "  stops hold | stops pass          program stops from now on hold until continue,\n"
    "                                   or pass (as --stops-pass)\n"
    "  homed                            the axes count as homed where they stand\n"
    "  homed at X,Y,Z                   the axes stand at machine X, Y, Z, homed\n"
    "                                   (refused while anything moves)\n"
    "  speed F                          simulated seconds per real second from now on\n"
    "  speed F from TEXT                the same from the next G-code line that starts\n"
    "                                   with TEXT on (taken as it is acted on)\n"
    "  lose reply to LINE               as --lose-reply-to, from now on\n"
    "  hold reply to LINE               the reply to the next line LINE waits (the line\n"
    "                                   is acted on at once) until release replies\n"
    "  release replies                  the held replies go out\n"
    "  refuse TEXT with CODE            the next G-code line that holds TEXT is\n"
    "                                   refused with status CODE and not acted on\n"
    "  receive peak                     answered \"receive peak N\": the most bytes that\n"
    "                                   ever waited in the receive buffer\n";

// What a confused controller might send: blank lines, control bytes, a NUL,
// invalid UTF-8 and the start of a JSON object, ended by a newline.
constexpr std::string_view kGarbage = "\n\n\x01\x7f#@garb\0age\xff\xfe\xc3 {\"r\":{\n"sv;

// The parsed command line. Type and build shape the profile, controller is handed on whole, and
// scenarioAfter has an effect only when scenario is not empty.
struct Options {
  int type = 5;
  std::string stateFile;
  sim::Controller::Options controller;
  std::string scenario;
  long scenarioAfter = 10;
  std::string build;
};

// Text that is not a number becomes -1, which the range test then refuses.
bool percent(const std::string& text, double& value) {
  value = sim::parseNumber(text).value_or(-1);
  return value >= 0 && value <= 100;
}

// Exactly `count` numbers separated by commas.
bool numbers(const std::string& text, size_t count, std::vector<double>& values) {
  values.clear();
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // For the last piece comma is npos, and the length npos - start is far past the end, so substr
    // takes whatever is left. "1,2,3" gives "1", "2" and then "3".
    const std::optional<double> value = sim::parseNumber(text.substr(start, comma - start));
    if (!value) return false;
    values.push_back(*value);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // The count is tested only here, so after a failure values may hold some numbers; callers must
  // go by the result.
  return values.size() == count;
}

// Arguments are taken from left to right: a repeated single value replaces the earlier one, while
// stock, solids and inputs add up. The first argument that fails ends the parse and leaves options
// partly filled. Since optionValue wants "=" right after the name, "--lose" does not catch
// "--lose-reply-to=..." and the order of these branches does not matter.
bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string value;
    if (arg == "--instant") {
      options.controller.instant = true;
    } else if (arg == "--stops-pass") {
      options.controller.stopsPass = true;
    } else if (arg == "--verbose") {
      options.controller.verbose = true;
    } else if (arg == "--public") {
      options.controller.publicFirmware = true;
    } else if (optionValue(arg, "--lose", value)) {
      if (!percent(value, options.controller.lostReplyPercent)) return false;
    } else if (optionValue(arg, "--nan", value)) {
      if (!percent(value, options.controller.nanReplyPercent)) return false;
    } else if (optionValue(arg, "--stray", value)) {
      if (!percent(value, options.controller.strayReplyPercent)) return false;
    } else if (optionValue(arg, "--lose-reply-to", value)) {
      options.controller.loseReplyTo = value;
    } else if (optionValue(arg, "--seed", value)) {
      // An unreadable seed falls back to the default instead of being refused.
      options.controller.seed = static_cast<unsigned>(sim::parseNumber(value).value_or(1));
    } else if (optionValue(arg, "--tool-length", value)) {
      const std::optional<double> length = sim::parseNumber(value);
      if (!length) return false;
      options.controller.toolLengthMm = *length;
    } else if (optionValue(arg, "--build", value)) {
      // The text must read as a number because the settings report it under "fb" as one, but it is
      // kept as text for "fbs".
      if (!sim::parseNumber(value)) return false;
      options.build = value;
    } else if (optionValue(arg, "--type", value)) {
      // Unreadable text becomes 0, a type profileForType does not know, so main reports it and not
      // the usage text.
      options.type = static_cast<int>(sim::parseNumber(value).value_or(0));
    } else if (optionValue(arg, "--state", value)) {
      options.stateFile = value;
    } else if (optionValue(arg, "--speed", value)) {
      // Unreadable text becomes 0 and is refused together with zero and negative speeds.
      options.controller.speed = sim::parseNumber(value).value_or(0);
      if (options.controller.speed <= 0) return false;
    } else if (optionValue(arg, "--scenario", value)) {
      if (value != "stall" && value != "garbage" && value != "reset" && value != "unplug") return false;
      options.scenario = value;
    } else if (optionValue(arg, "--bed", value)) {
      std::vector<double> z;
      if (!numbers(value, 1, z)) return false;
      options.controller.scene.setBed(z[0]);
    } else if (optionValue(arg, "--stock", value)) {
      std::vector<double> c;
      if (!numbers(value, 6, c)) return false;
      // The two corners may come in any order: 10,0,0,0,20,-5 becomes the box from 0,0,-5 to
      // 10,20,0.
      options.controller.scene.addStock(sim::Box3{{std::min(c[0], c[3]), std::min(c[1], c[4]), std::min(c[2], c[5])},
                                                  {std::max(c[0], c[3]), std::max(c[1], c[4]), std::max(c[2], c[5])}});
    } else if (optionValue(arg, "--solid", value)) {
      std::unique_ptr<sim::Solid> solid = sim::parseSolid(value);
      if (!solid) return false;
      options.controller.scene.addSolid(std::move(solid));
    } else if (optionValue(arg, "--input", value)) {
      const size_t colon = value.find(':');
      // Without a colon this reads the whole text, but level is then empty and the option is
      // refused. "3:1" gives input 3 at level 1.
      const std::optional<double> input = sim::parseNumber(value.substr(0, colon));
      const std::optional<double> level =
          colon == std::string::npos ? std::nullopt : sim::parseNumber(value.substr(colon + 1));
      // The range is tested before the fraction is cut off, so 9.5 is refused while 1.5 means
      // input 1.
      if (!input || !level || *input < 1 || *input > 9) return false;
      options.controller.switchInputs.emplace_back(static_cast<int>(*input), static_cast<int>(*level));
    } else if (optionValue(arg, "--tool-radius", value)) {
      const std::optional<double> radius = sim::parseNumber(value);
      // Written as a negated comparison so that a NaN, which compares false with everything, is
      // refused too.
      if (!radius || !(*radius >= 0)) return false;
      options.controller.scene.setToolRadius(*radius);
    } else if (optionValue(arg, "--sensor", value)) {
      std::vector<double> c;
      if (!numbers(value, 3, c)) return false;
      options.controller.scene.addSensor(c[0], c[1], c[2]);
    } else if (optionValue(arg, "--status-interval", value)) {
      options.controller.statusIntervalMs = static_cast<int>(sim::parseNumber(value).value_or(0));
      if (options.controller.statusIntervalMs < 1) return false;
    } else if (optionValue(arg, "--scenario-after", value)) {
      options.scenarioAfter = static_cast<long>(sim::parseNumber(value).value_or(-1));
      if (options.scenarioAfter < 1) return false;
    } else {
      return false;
    }
  }
  return true;
}

// Joins one controller to its one or two ports and runs as the loop's device. Each turn reads the
// ports into the controller, lets it act up to the present time, and sends its output. Port 0 is
// the primary and carries all replies; a second port only brings data in. Two flags steer the
// flow: m_stalled stops reading and serving until a reset command, and m_unplugged is final.
// Commands on standard input reach the controller between turns.
class Simulator : public sim::PtyDevice {
public:
  Simulator(const Options& options, const sim::Profile& profile)
      : m_options(options), m_controller(profile, options.stateFile, options.controller) {
    // The public firmware greets every client: an open shows as a change of
    // the line settings away from this marker speed.
    const speed_t idleSpeed = options.controller.publicFirmware ? B9600 : B115200;
    // The link names are fixed, but they lie in a folder of this process's own, so several
    // simulators can run side by side.
    for (int i = 0; i < (profile.dualChannel ? 2 : 1); ++i)
      m_ports.push_back(std::make_unique<sim::Pty>(idleSpeed, m_links.file("ttyACM" + std::to_string(i))));
    // Without a scenario no budget is set here, and serve has no misbehaviour to carry out.
    if (!options.scenario.empty()) m_controller.setLineBudget(options.scenarioAfter);
  }

  // The links exist since construction, and "ready" comes last, so a reader that waits for it has
  // seen each path and can open it.
  int run() {
    announce("primary " + m_ports[0]->path());
    if (m_ports.size() > 1) announce("secondary " + m_ports[1]->path());
    announce("ready");
    return sim::runPtyLoop(*this);
  }

  std::vector<sim::Pty*> ports() override {
    std::vector<sim::Pty*> ports;
    for (auto& port : m_ports) ports.push_back(port.get());
    return ports;
  }

  // While this is false the loop does not ask for input on the ports, so unread bytes do not wake
  // it over and over. They stay in the terminal, where a reset after a stall finds them.
  bool isListening() const override { return !m_stalled && !m_unplugged; }

  double secondsUntilWake() override {
    double wait = kIdleTickS;
    if (isListening()) {
      // A negative answer leaves the idle tick in force, and a later wake is cut to it: 0.01 waits
      // 10 ms, 3 waits 50 ms. The cap matters because changed line settings raise no event on the
      // ports, so opens are noticed only by looking regularly.
      const double wake = m_controller.secondsUntilWake(elapsedSeconds());
      if (wake >= 0 && wake < wait) wait = wake;
    }
    return wait;
  }

  void takeInput(std::string_view bytes) override {
    for (char c : bytes) {
      if (c != '\n') {
        // A line may arrive in several reads, so its start is kept between calls. Characters past
        // the 64th are dropped up to the newline, and what was kept is then run.
        if (m_command.size() < 64) m_command += c;
        continue;
      }
      runCommand(m_command);
      m_command.clear();
    }
  }

  bool turn() override {
    // Read once, so that all the steps of a turn agree on the moment.
    const double now = elapsedSeconds();
    const bool serving = isListening();
    // takeOpened changes its own state when asked, so it stands last in the condition: an open
    // during a stall is not used up and still brings the banner after a reset.
    if (serving && m_options.controller.publicFirmware && m_ports[0]->takeOpened())
      m_controller.announceStartup();
    if (serving) {
      // The time that passed belongs to the motion queued before these
      // bytes: a move they start begins now, not at the last wake.
      m_controller.service(now);
      receiveAvailable();
      serve(now);
    }
    // Runs while stalled as well, so replies given before the stall still drain to a slow reader.
    // Closed ports are passed over inside writePending.
    for (auto& port : m_ports) port->writePending();
    if (bootDue(now)) {
      announce("bootloader");
      // Ending the loop lets run return, and the destructors then close the ports and remove the
      // links.
      return false;
    }
    return true;
  }

private:
  static constexpr double kIdleTickS = 0.05;    // also how soon a 1200-baud touch is seen
  static constexpr double kBootDelayS = 0.2;    // lets the last answer out first
  // Queue flush, kill and reset: each throws away the input waiting.
  static constexpr const char* kClearingCharacters = "%\x04\x18";

  // A steady clock, so setting the system time cannot make simulated motion jump.
  double elapsedSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
  }

  // Bytes waiting on the data port were delivered before this turn, so a
  // queue flush, kill or reset read now from the primary port acts on them
  // too: the data comes in ahead of the primary's bytes from that character on.
  void receiveAvailable() {
    std::vector<std::string> received(m_ports.size());
    // All the ports are read before anything is passed on, so the order below is decided on one
    // picture of what was waiting.
    for (size_t i = 0; i < m_ports.size(); ++i) m_ports[i]->readAvailable(received[i]);
    // If the primary holds "?\n%M2" and the data port "G1X5\n", the split is at index 2: the
    // controller gets "?\n", then "G1X5\n", then "%M2", and the flush finds the move. Without such
    // a character all the primary's bytes go first.
    const size_t clearing = received[0].find_first_of(kClearingCharacters);
    const size_t primaryFirst = clearing == std::string::npos ? received[0].size() : clearing;
    if (primaryFirst > 0) m_controller.receive(0, std::string_view(received[0]).substr(0, primaryFirst));
    for (size_t i = 1; i < m_ports.size(); ++i)
      if (!received[i].empty()) m_controller.receive(static_cast<int>(i), received[i]);
    if (primaryFirst < received[0].size()) m_controller.receive(0, std::string_view(received[0]).substr(primaryFirst));
  }

  // Lets the controller act on what it has received, plays the scenario when the line budget is
  // used up, and sends the output unless the device has gone.
  void serve(double now) {
    m_controller.service(now);
    // A loop, because garbage starts a new budget and serves again, and many waiting lines can use
    // that one up within the same turn. Stall and unplug end it through their flags.
    while (m_controller.budgetExhausted() && !m_stalled && !m_unplugged) {
      if (m_options.scenario == "stall") {
        // Only the flag changes: the send at the end still runs, so replies to the lines before
        // the stall reach the client.
        m_stalled = true;
        announce("stalled");
      } else if (m_options.scenario == "garbage") {
        m_controller.emitRaw(kGarbage);
        m_controller.setLineBudget(m_options.scenarioAfter);
        m_controller.service(now);
      } else if (m_options.scenario == "reset") {
        m_controller.powerCycle();
        // Not started again with scenarioAfter, as garbage is; -1 is a value the command line
        // refuses as a count.
        m_controller.setLineBudget(-1);
        announce("reset");
        m_controller.service(now);
      } else {
        unplug();
      }
    }
    if (m_controller.portVanished() && !m_unplugged) unplug();
    // unplug has already taken the output and closed the ports, so there is nothing to send after
    // it.
    if (!m_unplugged) m_ports[0]->send(m_controller.takeOutput());
  }

  // Runs one line from standard input. A branch that succeeds falls through to the "ok" at the
  // end; one that refuses answers for itself and returns, so each line gets one closing answer.
  void runCommand(const std::string& command) {
    sim::Machine& machine = m_controller.machine();
    // Fixed commands are compared whole, those with arguments by prefix, and the numbers passed to
    // substr are prefix lengths. "refuse G1 with 130" finds " with " at 9, so the text is the 2
    // characters from 7 and the code starts at 15. The last " with " counts there, so the text may
    // contain that word; in "speed 2 from G1" the first " from " counts, for the same reason.
    if (command == "estop pressed") machine.setEstop(true);
    else if (command == "estop released") machine.setEstop(false);
    else if (command == "cover open") machine.setCoverOpen(true);
    else if (command == "cover closed") machine.setCoverOpen(false);
    else if (command == "spindle fault") machine.setSpindleFault(true);
    else if (command == "spindle ok") machine.setSpindleFault(false);
    else if (command == "spindle stop") machine.stopSpindle();
    else if (command == "feed hold") machine.feedhold();
    else if (command == "unplug" && !m_unplugged) unplug();
    else if (command == "stall") m_stalled = true;
    else if (command == "reset") {
      // A board that hung comes back too.
      if (!m_unplugged) {
        // Cleared so that the following turns read and serve again. After an unplug this block is
        // skipped, yet the command is still answered "ok".
        m_stalled = false;
        restartNow();
      }
    }
    else if (command == "continue") {
      // Refused unless held at a stop, so a test counts only stops it ended.
      if (!machine.continueProgram()) {
        announce("refused " + command);
        return;
      }
    }
    else if (command == "stops hold") machine.setStopsHold(true);
    else if (command == "stops pass") machine.setStopsHold(false);
    else if (command == "homed") machine.markHomed();
    else if (command.rfind("homed at ", 0) == 0) {
      std::vector<double> at;
      // markHomedAt is reached only when exactly three numbers were read, so a badly written
      // position leaves the machine as it was.
      if (!numbers(command.substr(9), 3, at) || !machine.markHomedAt(at[0], at[1], at[2])) {
        announce("refused " + command);
        return;
      }
    }
    else if (command.rfind("lose reply to ", 0) == 0) m_controller.loseReplyTo(command.substr(14));
    else if (command.rfind("hold reply to ", 0) == 0) m_controller.holdReplyTo(command.substr(14));
    else if (command == "release replies") m_controller.releaseReplies();
    else if (const size_t with = command.rfind(" with "); command.rfind("refuse ", 0) == 0 &&
             with != std::string::npos && with > 7 && sim::parseNumber(command.substr(with + 6)).value_or(0) > 0)
      m_controller.refuseLine(command.substr(7, with - 7), static_cast<int>(*sim::parseNumber(command.substr(with + 6))));
    else if (command == "receive peak") announce("receive peak " + std::to_string(m_controller.receivePeakBytes()));
    else if (const size_t from = command.find(" from "); command.rfind("speed ", 0) == 0 &&
             from != std::string::npos && from + 6 < command.size() &&
             sim::parseNumber(command.substr(6, from - 6)).value_or(0) > 0)
      m_controller.setSpeedFrom(*sim::parseNumber(command.substr(6, from - 6)), command.substr(from + 6));
    else if (command.rfind("speed ", 0) == 0 && sim::parseNumber(command.substr(6)).value_or(0) > 0)
      m_controller.setSpeed(*sim::parseNumber(command.substr(6)));
    else if (command != "unplug") {
      // A second "unplug" matches no branch above but is kept out of here, so it is answered "ok"
      // and changes nothing.
      announce("unknown command " + command);
      return;
    }
    // Printed after the command was carried out, so whoever reads it can rely on the new state.
    announce("ok " + command);
  }

  // A test that holds the driver still learns that the banner is on its way
  // once this has returned: nothing is left to arrive separately.
  void restartNow() {
    const double now = elapsedSeconds();
    // Motion is brought up to the present before new bytes come in, as in turn. Those bytes are
    // then served before the power cycle. This goes around serve, so no scenario starts here.
    m_controller.service(now);
    receiveAvailable();
    m_controller.service(now);
    m_controller.powerCycle();
    m_ports[0]->send(m_controller.takeOutput());
  }

  // What was answered goes out, then the device is gone.
  void unplug() {
    // The send must come before the closing, which throws away whatever the terminal did not take.
    // The event is announced last, so its reader finds the links already gone.
    m_ports[0]->send(m_controller.takeOutput());
    for (auto& port : m_ports) port->close();
    m_unplugged = true;
    announce("unplugged");
  }

  // Asked in every turn, stalled or not, so a 1200-baud touch also works on a stalled device.
  // After an unplug only the controller's own request counts.
  bool bootDue(double now) {
    bool requested = m_controller.bootRequested() || (!m_unplugged && m_ports[0]->isTouchedAt1200());
    // The first request fixes the time and later ones do not move it, even if the client restores
    // the speed meanwhile. A touch seen at 3.0 s ends the loop in the first turn at or after 3.2
    // s.
    if (requested && m_bootAtS < 0) m_bootAtS = now + kBootDelayS;
    return m_bootAtS >= 0 && now >= m_bootAtS;
  }

  Options m_options;
  sim::Controller m_controller;
  // Members are destroyed in reverse order, and rmdir removes only an empty folder, so the links
  // in it have to go first.
  sim::LinkFolder m_links;  // before the ports, which remove their links when they go
  std::vector<std::unique_ptr<sim::Pty>> m_ports;
  std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
  bool m_stalled = false;
  bool m_unplugged = false;
  // When to leave for the boot loader, in seconds since m_start; negative while nobody has asked.
  double m_bootAtS = -1;
  std::string m_command;  // a runtime command line being read
};

}  // namespace

// Returns 0 after help or a normal end, 2 for arguments or a type it cannot use, and 1 when
// setting up or waiting failed.
int main(int argc, char** argv) {
  Options options;
  // Help is looked for only as the first argument; further along it counts as an unknown option.
  if (argc > 1 && (argv[1] == "--help"sv || argv[1] == "-h"sv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!parseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  auto profile = sim::profileForType(options.type);
  if (!profile) {
    std::fprintf(stderr, "tinyg-sim: controller type %d is not simulated\n", options.type);
    return 2;
  }
  // Has to happen before the Simulator is built, because the settings take their factory values
  // from the profile at construction.
  if (!options.build.empty()) profile->build = options.build;
  // From here a stop signal only sets a flag. Set up before the folder and links are made, it
  // leaves the destructors the chance to remove them.
  sim::catchStopSignals();
  try {
    // Making the folder, a terminal or its link can throw; what was built until then is taken down
    // before the message is printed.
    Simulator simulator(options, *profile);
    return simulator.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tinyg-sim: %s\n", e.what());
    return 1;
  }
}

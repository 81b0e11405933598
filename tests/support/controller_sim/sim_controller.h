// The protocol side of the simulated controller: bytes in from one or two
// ports, real-time characters acted on as they arrive, lines answered with
// "r" and the footer "f":[1,status,bytes], automatic status ("sr") and queue
// ("qr") reports without a footer, exception reports ("er").
//
// Every line other than a blank one or a single character gets exactly one
// response. G-code lines are answered when they enter the planner, so a full
// planner holds the answers back and a line-mode sender runs out of credits;
// a "(MSG...)" line is answered when the motion reaches it.
//
// With Options::publicFirmware it behaves as the public firmware does
// instead: status reports only on their timer (two marks close together
// arrive as one report with the later mark), "(MSG...)" answered when it is
// parsed, a 254-byte receive buffer on the 8-bit build, "rx" answered 254
// (bytes, not line slots) on the native-USB builds, whose planner counts as
// full below kPublicPlannerHeadroom free buffers, single characters
// answered as lines, JSON lines served ahead of G-code waiting for planner
// room, and ^X making a native-USB port vanish. The fault options lose,
// spoil (a non-JSON "nan") or invent replies at random.
#pragma once

#include "sim_machine.h"
#include "sim_profile.h"
#include "sim_settings.h"

#include <cstdint>
#include <utility>
#include <deque>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Controller {
public:
  struct Options {
    double speed = 1;      // simulated seconds per real second
    bool instant = false;  // moves take no time
    bool verbose = false;  // traffic on standard error
    bool publicFirmware = false;
    // Chances in percent per reply to a plain line (never a message's).
    double lostReplyPercent = 0;
    double nanReplyPercent = 0;
    double strayReplyPercent = 0;
    unsigned seed = 1;
    std::string loseReplyTo;  // the reply to the first line with this text is lost
    ProbeScene scene;         // empty: every probe touches at its target
    double toolLengthMm = 0;  // the tool's tip below the machine position
    // Switch inputs ("in" group) that read other than 0 (the model's
    // straps), input number to value.
    std::vector<std::pair<int, int>> switchInputs;
    bool stopsPass = false;   // program stops end the cycle without holding
    int statusIntervalMs = 0; // automatic status reports' interval (si); 0: the firmware's 250
  };

  Controller(const Profile& profile, std::string stateFile, Options options);

  // Bytes that arrived on port 0 (primary) or 1 (secondary).
  void receive(int port, std::string_view bytes);
  // Runs the machine up to `nowS` (real seconds), answers what can be answered.
  void service(double nowS);
  // Everything to send on the primary port since the last call.
  std::string takeOutput();
  // Real seconds until service() has something to do by itself; negative: nothing.
  double secondsUntilWake(double nowS) const;

  // Scenario hooks: stop taking lines after `lines` more (negative: never).
  void setLineBudget(long lines) { m_lineBudget = lines; }
  bool budgetExhausted() const { return m_lineBudget == 0; }
  void powerCycle();
  void emitRaw(std::string_view bytes) { m_output += bytes; }
  bool bootRequested() const { return m_bootRequested; }
  // The start-up banner, as after a power cycle.
  void announceStartup();
  // Changed at run time (the simulator's standard input).
  void setSpeed(double speed) { m_options.speed = speed; }
  // The speed changes once a G-code line starting with `prefix` is taken,
  // with no time run at the old speed after it.
  void setSpeedFrom(double speed, std::string prefix) {
    m_speedFrom = speed;
    m_speedFromPrefix = std::move(prefix);
  }
  void loseReplyTo(std::string line) { m_options.loseReplyTo = std::move(line); }
  // The reply to the first line with this text waits until releaseReplies
  // (a controller that answers late); the line itself is acted on at once.
  void holdReplyTo(std::string line) { m_holdReplyTo = std::move(line); }
  void releaseReplies() { m_output += std::exchange(m_heldReplies, {}); }
  // The next G-code line that holds `text` is refused with `status` and not
  // acted on, as a controller refuses a word it lacks, a move without a feed
  // rate or an arc it cannot make.
  void refuseLine(std::string text, int status) {
    m_refuseText = std::move(text);
    m_refuseStatus = status;
  }
  Machine& machine() { return m_machine; }
  // A native-USB build was reset: its port is gone.
  bool portVanished() const { return m_portVanished; }
  // The most bytes that ever waited in a port's receive buffer.
  int receivePeakBytes() const { return m_receivePeakBytes; }

private:
  struct Line {
    std::string text;
    int bytes = 0;  // with its terminator
    bool tooLong = false;
  };
  struct Port {
    std::string partial;
    int partialBytes = 0;
    std::deque<Line> lines;
    std::uint64_t waitingMessage = 0;  // front line waits for its message to execute
    std::string waitingText;
    int waitingStatus = 0;
    int bufferedBytes() const;
  };
  enum class Outcome { Answered, Blocked, Waiting };
  // When an automatic status report goes out: when due (a state change or
  // the report interval), now (before a message), or now with the mark.
  enum class Report { Due, Now, Mark };

  void run(double simulatedS);
  void realTime(char c);
  void clearInput();
  bool processLines();
  // Answers the JSON lines behind a line that waits (public firmware).
  bool serveJsonAhead(Port& port);
  Outcome handleLine(Port& port, const Line& line);
  Outcome handleJson(const Line& line);
  Outcome handleGCode(Port& port, const Line& line);
  void handleEvents(const std::vector<MachineEvent>& events, double nowS);
  void respond(const Json& body, int status, int bytes);
  // A response to a line, exposed to the fault options.
  void reply(const Json& body, int status, const Line& line);
  bool chance(double percent);
  void emit(const std::string& line);
  void emitException(int status, const std::string& message);
  Json reportValue(const std::string& key) const;
  Json statusReport() const;
  void emitAutoReports(double nowS, Report when);
  std::vector<std::string> defaultReportKeys() const;
  // Free room, not counting the line being answered.
  int rxFree(const Line* answering) const;
  // Reports a native-USB receive buffer holding more than it can.
  void noteLineModeOverfill(const Port& port);

  Profile m_profile;
  Options m_options;
  SettingsStore m_settings;
  Machine m_machine;
  std::vector<Port> m_ports;
  std::string m_output;
  std::vector<std::string> m_reportKeys;
  Json m_lastReport = Json::object();
  double m_lastReportS = -1e9;
  int m_lastQueueReport;
  double m_lastServiceS = 0;
  long m_lineBudget = -1;
  bool m_bootRequested = false;
  bool m_overflowReported = false;
  bool m_overfillReported = false;
  bool m_portVanished = false;
  int m_receivePeakBytes = 0;
  std::string m_holdReplyTo;
  std::string m_heldReplies;
  std::string m_refuseText;
  int m_refuseStatus = 0;
  double m_speedFrom = 1;
  std::string m_speedFromPrefix;
  std::mt19937 m_random;
};

}  // namespace sim

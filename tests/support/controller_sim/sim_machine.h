// The machine behind the protocol: the modal G-code state, the planner buffer
// and the motion that drains it in simulated time. Modal words act when a
// line is read; moves, dwells, spindle changes, stops, marks and messages go
// through the planner and act in order as the motion reaches them.
#pragma once

#include "sim_gcode.h"
#include "sim_json.h"
#include "sim_probe_scene.h"
#include "sim_profile.h"
#include "sim_settings.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// "stat": the machine states as the firmware numbers them. After a state,
// the ones that may follow:
enum MachineState : int {
  kStatInitializing = 0,  // -> ready (after a power cycle)
  kStatReady = 1,         // -> run, homing, probe, jog, hold
  kStatAlarm = 2,         // not produced here
  kStatProgramStop = 3,   // M0/M1 or the end of a cycle -> run (on "~" or new motion)
  kStatProgramEnd = 4,    // M2/M30 or a kill -> run, homing, probe, jog
  kStatRun = 5,           // -> hold, program stop, program end
  kStatHold = 6,          // "!" -> run ("~"), program stop ("%" then "~")
  kStatProbe = 7,         // G38.2/G38.3 -> program stop
  kStatCycle = 8,         // not produced here
  kStatHoming = 9,        // G28.2 -> program stop
  kStatJog = 10,          // "jogx"... -> program stop
  kStatInterlock = 11,    // not produced here
  kStatShutdown = 12,     // not produced here
  kStatPanic = 13,        // not produced here
};

enum class Cycle { Machining, Homing, Probe, Jog };

struct MachineEvent {
  enum class Kind { Message, Mark, Probe, Settings };
  Kind kind;
  std::uint64_t messageId = 0;  // Message: the line waiting for its response
  std::string text;             // Message: its text; Mark: the mark identifier
  Json settings;                // Settings: the other members of an M100 object
  bool probeTouched = false;    // Probe: the probe touched something
};

class Machine {
public:
  // The scene decides where probes touch; it must outlive the machine.
  Machine(const Profile& profile, SettingsStore& settings, bool instant, const ProbeScene& scene);
  // How far the tool's tip sits below the machine position (default 0).
  void setToolLength(double mm) { m_toolLengthMm = mm; }
  // Whether a program stop (M0) holds the lines after it until cycle start
  // (default), or only ends the cycle and lets them run, as the machine's
  // firmware does with the stop that closes a one-off program.
  void setStopsHold(bool hold) { m_stopsHold = hold; }

  struct Outcome {
    int status = 0;
    bool blocked = false;             // no planner room: try the same line again later
    std::uint64_t messageId = 0;      // non-zero: answer when this message executes
    bool entersBody = false;      // a plain move (no probe) ends inside or passes through something of the scene
  };
  Outcome interpret(const GCodeLine& line);
  Outcome jog(int axis, double machinePosition);

  // Runs the planner for up to `seconds` of simulated time. Stops right after
  // an entry that has something to report, so that reports show the machine
  // as it was at that point; `seconds` keeps the time not yet run.
  std::vector<MachineEvent> advance(double& seconds);
  // Simulated seconds until the running entry ends; negative when nothing runs.
  double secondsToNextEvent() const;

  void feedhold();
  void resume();
  // The cycle-start button: ends a program stop (M0), nothing else; false
  // when the machine was not held at one.
  bool continueProgram();
  bool flushIfHeld();  // "%": empty the planner while holding
  void kill();         // stop at once, empty the planner, end the program
  void powerCycle();
  // The axes count as homed where they stand (a test that needs no homing).
  void markHomed() { m_homed.fill(true); }
  // The same, with the axes standing at `at` (machine X, Y, Z) first, as
  // if jogged there: a test that starts where a person would have jogged.
  // False while anything moves or waits in the planner.
  bool markHomedAt(double x, double y, double z) {
    if (m_running || !m_planner.empty()) return false;
    m_planned[0] = m_position[0] = x;
    m_planned[1] = m_position[1] = y;
    m_planned[2] = m_position[2] = z;
    markHomed();
    return true;
  }
  // Switch inputs changed at run time. Pressing the emergency stop kills
  // the motion; opening the safety cover or a spindle drive fault holds a
  // running one.
  void setEstop(bool pressed);
  void acknowledgeEstop() { m_estop &= ~kEstopUnacknowledged; }
  void setCoverOpen(bool open);
  void setSpindleFault(bool fault);
  void stopSpindle() { m_spindleMode = 0; }

  int plannerFree() const;
  // The planner takes no more blocks while fewer than `buffers` are free
  // (default 1: only when none is).
  void setPlannerHeadroom(int buffers) { m_plannerHeadroom = buffers; }
  bool plannerFull() const { return plannerFree() < m_plannerHeadroom; }
  int state() const;
  bool isRunning() const { return m_running && m_hold == Hold::None; }
  // Value of a status-report key; null when the key is not a machine value.
  Json statusValue(std::string_view key) const;
  Json homingReport() const;

private:
  enum class Hold { None, Feedhold, ProgramStop };

  struct Entry {
    Cycle cycle = Cycle::Machining;
    Axes start{};
    Axes target{};
    bool moves = false;
    double durationS = 0;
    double elapsedS = 0;
    double feedMmPerMin = 0;
    int line = 0;
    std::optional<int> spindleMode;
    std::optional<double> spindleSpeed;
    unsigned homeAxes = 0;  // bit per axis
    bool setsPosition = false;
    bool probe = false;
    bool probeTouched = false;
    bool stop = false;
    bool end = false;
    std::optional<std::string> mark;
    std::optional<Json> settings;
    std::uint64_t messageId = 0;
  };

  struct Modal {
    int units = 1;  // 0 inches, 1 millimetres
    int coord = 1;  // 0 G53, 1 G54 ... 6 G59
    int distance = 0;
    int plane = 0;
    int path = 2;
    int feedMode = 0;  // 0 units per minute, 1 inverse time
    int motionMode = 0;
    double feedMmPerMin = 0;
    double speed = 0;
    int line = 0;
  };

  int validate(const GCodeLine& line) const;
  Axes offsets(int coord) const;
  double rapidFeed() const;
  double moveDuration(const Entry& entry, const GCodeLine& line, int motion) const;
  void finish(Entry& entry, std::vector<MachineEvent>& events);
  Axes position() const;
  void programEnd();

  Profile m_profile;
  SettingsStore& m_settings;
  bool m_instant;
  int m_plannerHeadroom = 1;
  const ProbeScene& m_scene;
  double m_toolLengthMm = 0;
  bool m_stopsHold = true;
  Modal m_modal;
  Axes m_planned{};   // machine position at the end of the queued motion
  Axes m_position{};  // machine position of the motion that has executed
  std::deque<Entry> m_planner;
  bool m_running = false;  // the front entry has started
  Hold m_hold = Hold::None;
  int m_idleState = kStatReady;
  int m_line = 0;
  int m_spindleMode = 0;
  double m_spindleSpeed = 0;
  std::array<bool, kAxisCount> m_homed{};
  int m_probeState = 0;
  Json m_lastMark = Json::integer(0);
  std::uint64_t m_nextMessageId = 1;
  // "estp": 1 pressed, 2 not yet acknowledged ({"estpc":...}); "safe": the
  // cover's interlock bit and the spindle drive's fault bit.
  static constexpr int kEstopUnacknowledged = 2;
  static constexpr int kSafeCoverOpen = 1;
  static constexpr int kSafeSpindleFault = 32;
  int m_estop = 0;
  int m_safe = 0;
};

}  // namespace sim

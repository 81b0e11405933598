/*
 * Simulates a motion controller that reads G-code ahead of carrying it out. interpret checks a
 * line, applies its modal words and offset settings at once, and queues what takes effect later as
 * an Entry; jog queues its moves the same way. advance then plays the queue against simulated
 * time, and finish applies each completed entry and emits its events. Two positions result:
 * m_planned is where the queue will end, m_position where the last finished entry ended. Holds
 * freeze the queue, and flushIfHeld and kill empty it and bring the two positions together again.
 * The status methods read this state without changing it.
 */
#include "sim_machine.h"
#include "sim_tool_tip.h"

#include "sim_status.h"

#include <cmath>
#include <cstring>

namespace sim {

namespace {

// This order fixes the axis index used throughout: 0 to 2 are linear, 3 to 5 rotary, and bit i of
// homeAxes is axis i.
constexpr char kAxisLetters[kAxisCount] = {'X', 'Y', 'Z', 'A', 'B', 'C'};
constexpr const char* kAxisKeys[kAxisCount] = {"x", "y", "z", "a", "b", "c"};
constexpr double kMmPerInch = 25.4;
constexpr double kHomingSeconds = 2.0;
constexpr double kTwoPi = 6.283185307179586;
// A plain move that takes the tool deeper than this into something, at its
// end or on its way, is a collision the trace reports; a contact's rounding
// stays well within it.
constexpr double kInsideBodyDepthMm = 0.01;

constexpr double kSupportedG[] = {0,  1,  2,    3,    4,  10, 17, 18, 19,   20,   21, 28, 28.2, 28.3,
                                  30, 38.2, 38.3, 53, 54, 55, 56, 57, 58, 59, 61, 61.1, 64, 90,
                                  91, 90.1, 91.1, 92, 92.1, 93, 94};
// A code listed here passes validate even when interpret has no branch for it: M7 is accepted and
// queues nothing.
constexpr int kSupportedM[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 30, 60, 100};
constexpr const char* kLetters = "ABCFGIJKLMNPRSTXYZ";

bool isLinear(int axis) { return axis < 3; }

// Matches a key made of the prefix and exactly one axis letter: "mpoy" with prefix "mpo" gives 1,
// while "mpo" alone or a longer key gives -1.
int axisIndex(std::string_view key, std::string_view prefix) {
  if (key.size() != prefix.size() + 1 || key.substr(0, prefix.size()) != prefix) return -1;
  for (int i = 0; i < kAxisCount; ++i)
    if (key.back() == kAxisKeys[i][0]) return i;
  return -1;
}

// Code numbers such as 38.2 have no exact binary form, so they are compared with a tolerance.
bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }

}  // namespace

Machine::Machine(const Profile& profile, SettingsStore& settings, bool instant, const ProbeScene& scene)
    : m_profile(profile), m_settings(settings), m_instant(instant), m_scene(scene) {}

int Machine::plannerFree() const {
  return m_profile.plannerSize - static_cast<int>(m_planner.size());
}

// Sums the stored offset of the coordinate system and the G92 offset, which applies on top of all
// six. Coord 1 reads group "g54" and coord 6 "g59"; a number outside that range gives zeros.
Axes Machine::offsets(int coord) const {
  Axes result{};
  if (coord < 1 || coord > 6) return result;
  std::string group = "g5" + std::to_string(3 + coord);
  for (int i = 0; i < kAxisCount; ++i)
    result[i] = m_settings.number(group, kAxisKeys[i]) + m_settings.number("g92", kAxisKeys[i]);
  return result;
}

// Rapid moves along any axis use the X axis maximum velocity.
double Machine::rapidFeed() const { return m_settings.number("x", "vm"); }

// Returns the first problem found and changes nothing, so interpret can refuse a line before it
// touches modal state or settings.
int Machine::validate(const GCodeLine& line) const {
  if (!line.valid) return kStatusGCodeInputError;
  for (const auto& word : line.words) {
    if (!std::strchr(kLetters, word.letter)) return kStatusGCodeInputError;
    if (word.letter == 'G') {
      bool known = false;
      for (double g : kSupportedG) known = known || near(g, word.value);
      if (!known) return kStatusGCodeUnsupported;
    }
    if (word.letter == 'M') {
      bool known = false;
      for (int m : kSupportedM) known = known || near(m, word.value);
      if (!known || (near(word.value, 100) && !m_profile.m100Marks)) return kStatusMCodeUnsupported;
    }
  }
  if (line.hasCode('G', 10)) {
    // A missing L counts as 2 and a missing P as 0, the same defaults interpret uses; P0 means the
    // active coordinate system.
    double l = line.value('L').value_or(2), p = line.value('P').value_or(0);
    if ((!near(l, 2) && !near(l, 20)) || p < 0 || p > 6 || !near(p, std::round(p)))
      return kStatusGCodeInputError;
  }
  if (line.hasCode('M', 100)) {
    // Parsing here as well lets interpret dereference the parsed object later without a check of
    // its own.
    auto json = line.m100Json ? Json::parse(*line.m100Json) : std::nullopt;
    if (!json || !json->isObject()) return kStatusMalformedCommand;
  }
  return kStatusOk;
}

// Returns seconds. interpret must have set the entry's target and feed before the call, and the
// modal units, plane and feed mode must be those of this line.
double Machine::moveDuration(const Entry& entry, const GCodeLine& line, int motion) const {
  double linear = 0;
  double rotary = 0;
  for (int i = 0; i < kAxisCount; ++i) {
    double d = entry.target[i] - entry.start[i];
    (isLinear(i) ? linear : rotary) += d * d;
  }
  // Linear axes alone set the length when at least one moves; otherwise the rotary distance in
  // degrees counts. X3 Y4 is 5 mm, which at 300 mm/min takes 1 second.
  double length = linear > 0 ? std::sqrt(linear) : std::sqrt(rotary);
  if (motion == 2 || motion == 3) {
    // Arc length in the selected plane, plus the helical rise.
    static constexpr int kPlaneAxes[3][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
    // The offset letters follow the axis order of the table above, whose third column is the axis
    // of the helical rise.
    static constexpr char kOffsetLetters[3][2] = {{'I', 'J'}, {'K', 'I'}, {'J', 'K'}};
    const int* axes = kPlaneAxes[m_modal.plane];
    // Entry positions are already in millimetres, but R, I, J and K come straight from the line
    // and still need converting.
    double scale = m_modal.units == 0 ? kMmPerInch : 1;
    double s0 = entry.start[axes[0]], s1 = entry.start[axes[1]];
    double t0 = entry.target[axes[0]], t1 = entry.target[axes[1]];
    double rise = entry.target[axes[2]] - entry.start[axes[2]];
    double chord = std::hypot(t0 - s0, t1 - s1);
    double sweep = 0, radius = 0;
    if (auto r = line.value('R')) {
      radius = std::fabs(*r) * scale;
      // The chord fixes the angle: chord 10 with radius 5 gives 2 * asin(1), half a turn. The
      // clamp keeps asin in its domain when the radius is shorter than half the chord.
      sweep = radius > 0 ? 2 * std::asin(std::min(1.0, chord / (2 * radius))) : 0;
      // A negative R selects the longer of the two arcs with that radius.
      if (*r < 0) sweep = kTwoPi - sweep;
    } else {
      // The centre is given relative to the start point, and a missing letter counts as 0.
      double c0 = s0 + line.value(kOffsetLetters[m_modal.plane][0]).value_or(0) * scale;
      double c1 = s1 + line.value(kOffsetLetters[m_modal.plane][1]).value_or(0) * scale;
      radius = std::hypot(s0 - c0, s1 - c1);
      double from = std::atan2(s1 - c1, s0 - c0), to = std::atan2(t1 - c1, t0 - c0);
      // G3 runs counterclockwise, so its angle grows; G2 swaps the terms to get a positive sweep.
      // The loop below lifts a negative result into range: G3 from 0 to -90 degrees becomes 270.
      sweep = motion == 3 ? to - from : from - to;
      while (sweep <= 1e-9) sweep += kTwoPi;  // equal end points: a full circle
    }
    length = std::hypot(sweep * radius, rise);
  }
  if (m_instant) return 0;
  // In inverse time mode F is one over the minutes for the move, so F2 takes 30 seconds whatever
  // the length. Rapids keep their own feed, and interpret has already refused an F of zero or less
  // for the other moves.
  if (m_modal.feedMode == 1 && motion != 0) return 60.0 / entry.feedMmPerMin;
  return entry.feedMmPerMin > 0 ? length / entry.feedMmPerMin * 60.0 : 0;
}

// Handles one line in a fixed order: modal words, then codes that use the axis words for
// themselves, then motion, then dwell, M codes and message. The parts add to a single Entry, so a
// line queues at most one.
Machine::Outcome Machine::interpret(const GCodeLine& line) {
  // Works because the OK status converts to false.
  if (int status = validate(line)) return {status};
  bool hasAxes = false;
  for (char letter : kAxisLetters) hasAxes = hasAxes || line.has(letter);
  bool queues = hasAxes || line.message || line.has('S') || line.hasCode('G', 4) ||
                line.hasCode('G', 28.2) || line.has('M');
  // Planner space is tested before modal state changes, so a line turned away here has had no
  // effect and can be sent again as it is.
  if (queues && plannerFull()) return {kStatusOk, true};

  Entry entry;
  // Starting from the planned end leaves axes the line does not name where they are, and makes an
  // entry without motion end where it began.
  entry.start = m_planned;
  entry.target = m_planned;
  bool queue = false;

  // Modal words first, in the order the language applies them.
  if (auto n = line.value('N')) m_modal.line = static_cast<int>(*n);
  entry.line = m_modal.line;
  if (line.hasCode('G', 93)) m_modal.feedMode = 1;
  if (line.hasCode('G', 94)) m_modal.feedMode = 0;
  if (line.hasCode('G', 20)) m_modal.units = 0;
  if (line.hasCode('G', 21)) m_modal.units = 1;
  // Taken after G20 and G21 so that a unit change already applies to the F and axis words of the
  // same line.
  double scale = m_modal.units == 0 ? kMmPerInch : 1;
  // An inverse time F is not a length per minute and stays unscaled; otherwise G20 F10 is stored
  // as 254 mm/min.
  if (auto f = line.value('F')) m_modal.feedMmPerMin = m_modal.feedMode == 1 ? *f : *f * scale;
  if (auto s = line.value('S')) {
    m_modal.speed = *s;
    entry.spindleSpeed = *s;
    queue = true;
  }
  for (int code : {3, 4, 5}) {
    if (line.hasCode('M', code)) {
      // M3 becomes 1, M4 becomes 2 and M5 becomes 0. The entry carries the mode so that the
      // spindle changes when the queue gets there, not when the line is read.
      entry.spindleMode = code == 5 ? 0 : code - 2;
      queue = true;
    }
  }
  for (auto [g, plane] : {std::pair{17.0, 0}, {18.0, 1}, {19.0, 2}})
    if (line.hasCode('G', g)) m_modal.plane = plane;
  // Numbered as the firmware reports "path": G61 0, G61.1 1, G64 2.
  for (auto [g, path] : {std::pair{61.0, 0}, {61.1, 1}, {64.0, 2}})
    if (line.hasCode('G', g)) m_modal.path = path;
  if (line.hasCode('G', 90)) m_modal.distance = 0;
  if (line.hasCode('G', 91)) m_modal.distance = 1;
  for (int coord = 1; coord <= 6; ++coord)
    if (line.hasCode('G', 53 + coord)) m_modal.coord = coord;
  // The motion mode persists, so a line with axis words alone repeats the last G0 to G3.
  int motion = m_modal.motionMode;
  for (int g = 0; g <= 3; ++g)
    if (line.hasCode('G', g)) motion = m_modal.motionMode = g;

  // Axis words in millimetres (rotary axes in degrees).
  std::array<std::optional<double>, kAxisCount> given;
  for (int i = 0; i < kAxisCount; ++i)
    if (auto v = line.value(kAxisLetters[i])) given[i] = *v * (isLinear(i) ? scale : 1);

  // Stays true for the codes below that use the axis words themselves; otherwise the same words
  // would also cause a move.
  bool axesConsumed = true;
  bool entersBody = false;
  // Read after G54 to G59, so "G55 X0" is already measured in the new system.
  Axes origin = offsets(m_modal.coord);
  if (line.hasCode('G', 10)) {
    int l = static_cast<int>(line.value('L').value_or(2));
    int p = static_cast<int>(line.value('P').value_or(0));
    std::string group = "g5" + std::to_string(3 + (p == 0 ? m_modal.coord : p));
    for (int i = 0; i < kAxisCount; ++i) {
      if (!given[i]) continue;
      double g92 = m_settings.number("g92", kAxisKeys[i]);
      // L20 picks the offset that makes the planned position read as the given value: planned 50,
      // no G92 and X10 store 40, since 50 - 40 = 10. L2 stores the word itself. The setting
      // changes at once, ahead of entries still queued.
      double value = l == 20 ? m_planned[i] - g92 - *given[i] : *given[i];
      if (m_profile.singlePrecision) value = static_cast<float>(value);
      m_settings.setNumber(group, kAxisKeys[i], value);
    }
  } else if (line.hasCode('G', 92.1)) {
    for (int i = 0; i < kAxisCount; ++i) m_settings.setNumber("g92", kAxisKeys[i], 0);
  } else if (line.hasCode('G', 92)) {
    for (int i = 0; i < kAxisCount; ++i) {
      if (!given[i]) continue;
      double coordOffset = origin[i] - m_settings.number("g92", kAxisKeys[i]);
      // Solves for the G92 offset that makes the planned position read as given. With planned 50,
      // coordinate offset 20 and X5 it stores 25, and 50 - 20 - 25 = 5.
      m_settings.setNumber("g92", kAxisKeys[i], m_planned[i] - coordOffset - *given[i]);
    }
  } else if (line.hasCode('G', 28.3)) {
    for (int i = 0; i < kAxisCount; ++i)
      if (given[i]) entry.target[i] = *given[i];
    // The position is declared, not travelled: the target is taken over when the entry finishes,
    // and moves is left unset.
    entry.setsPosition = queue = true;
  } else if (line.hasCode('G', 28.2)) {
    entry.cycle = Cycle::Homing;
    // Without axis words X, Y and Z are homed. The bits chosen here set the zero targets below and
    // later tell finish which axes to mark as homed.
    for (int i = 0; i < kAxisCount; ++i)
      if (given[i] || (!hasAxes && i < 3)) entry.homeAxes |= 1u << i;
    for (int i = 0; i < kAxisCount; ++i)
      if (entry.homeAxes & (1u << i)) entry.target[i] = 0;
    entry.durationS = m_instant ? 0 : kHomingSeconds;
    entry.moves = queue = true;
  } else if (line.hasCode('G', 28) || line.hasCode('G', 30)) {
    std::string group = line.hasCode('G', 28) ? "g28" : "g30";
    // The stored position is approached directly on all axes, and axis words on the line have no
    // influence on the target.
    for (int i = 0; i < kAxisCount; ++i) entry.target[i] = m_settings.number(group, kAxisKeys[i]);
    entry.feedMmPerMin = rapidFeed();
    entry.durationS = moveDuration(entry, line, 0);
    entry.moves = queue = true;
  } else {
    axesConsumed = false;
  }

  if (hasAxes && !axesConsumed) {
    bool probe = line.hasCode('G', 38.2) || line.hasCode('G', 38.3);
    // G53 measures from machine zero, and in the loop below it also overrides incremental mode.
    Axes base = line.hasCode('G', 53) ? Axes{} : origin;
    for (int i = 0; i < kAxisCount; ++i) {
      if (!given[i]) continue;
      // With planned 10 and origin 20, X5 leads to 15 in incremental mode and to 25 in absolute
      // mode.
      entry.target[i] = m_modal.distance == 1 && !line.hasCode('G', 53) ? m_planned[i] + *given[i]
                                                                         : base[i] + *given[i];
    }
    // A probe counts as a straight feed move whatever the modal motion, so it needs a feed rate
    // and is never timed as an arc.
    int moveMode = probe ? 1 : motion;
    entry.feedMmPerMin = moveMode == 0 ? rapidFeed() : m_modal.feedMmPerMin;
    // Nothing is queued and m_planned stays put, but the modal words of the line have already
    // taken effect.
    if (moveMode != 0 && m_modal.feedMmPerMin <= 0) return {kStatusFeedrateNotSpecified};
    entry.probe = probe;
    if (probe) {
      entry.cycle = Cycle::Probe;
      // A probe stops where it touches; without a scene it touches at its target.
      const std::optional<Axes> contact =
          m_scene.empty() ? std::optional<Axes>(entry.target)
                          : machineAtFirstContact(m_scene, m_toolLengthMm, m_planned, entry.target);
      entry.probeTouched = contact.has_value();
      // Shortening the target before the duration is computed makes the probe take just the time
      // to the contact, and later lines are planned from there. Without contact it runs to its
      // full target.
      if (contact) entry.target = *contact;
    } else if (!m_scene.empty()) {
      // The straight path, a turn of the axis included: a move that only
      // passes through something is a collision too.
      entersBody = machineSweepsThroughBody(m_scene, m_toolLengthMm, m_planned, entry.target, kInsideBodyDepthMm);
    }
    entry.durationS = moveDuration(entry, line, moveMode);
    entry.moves = queue = true;
  }
  if (auto p = line.value('P'); p && line.hasCode('G', 4)) {
    // P is in seconds and is added, so a dwell on a line with a move follows that move within one
    // entry.
    entry.durationS += m_instant ? 0 : *p;
    queue = true;
  }
  if (line.hasCode('M', 100)) {
    Json object = *Json::parse(*line.m100Json);
    Json rest = Json::object();
    // The mark is kept apart from the other members, which travel together as settings and reach
    // the caller as an event of their own.
    for (const auto& [key, value] : object.members()) {
      // A non-string mark is kept as its dumped text, which preserves all digits of a long number.
      if (key == "mark") entry.mark = value.isString() ? value.text() : value.dump();
      else rest.set(key, value);
    }
    if (!rest.empty()) entry.settings = rest;
    queue = true;
  }
  if (line.hasCode('M', 0) || line.hasCode('M', 1) || line.hasCode('M', 60)) entry.stop = queue = true;
  if (line.hasCode('M', 2) || line.hasCode('M', 30)) {
    entry.end = queue = true;
    // Modal state is reset while reading, so the next line already sees it; the spindle stops
    // later, when finish handles the entry.
    programEnd();
  }
  Outcome outcome;
  outcome.entersBody = entersBody;
  if (line.message) {
    // The caller gets the id now and can match it to the Message event that finish emits when the
    // queue reaches this line.
    entry.messageId = outcome.messageId = m_nextMessageId++;
    queue = true;
  }
  if (queue) {
    // Copied before the entry is moved into the queue. Lines that queue nothing leave the planned
    // position alone.
    m_planned = entry.target;
    m_planner.push_back(std::move(entry));
  }
  return outcome;
}

// Takes an absolute machine position for one axis and uses that axis's own feed setting. The modal
// state is left as it is.
Machine::Outcome Machine::jog(int axis, double machinePosition) {
  if (plannerFull()) return {kStatusOk, true};
  Entry entry;
  entry.cycle = Cycle::Jog;
  entry.start = entry.target = m_planned;
  entry.target[axis] = machinePosition;
  entry.feedMmPerMin = m_settings.number(kAxisKeys[axis], "fr");
  entry.durationS = m_instant || entry.feedMmPerMin <= 0
                        ? 0
                        : std::fabs(machinePosition - m_planned[axis]) / entry.feedMmPerMin * 60.0;
  entry.moves = true;
  entry.line = m_modal.line;
  m_planned = entry.target;
  m_planner.push_back(std::move(entry));
  return {};
}

// Returns to the default coordinate system from the settings, absolute distances, the first plane,
// feed per minute and G1. Units, feed value and path mode are kept.
void Machine::programEnd() {
  m_modal.coord = static_cast<int>(m_settings.number("sys", "gco"));
  m_modal.distance = 0;
  m_modal.plane = 0;
  m_modal.feedMode = 0;
  m_modal.motionMode = 1;
}

// Applies an entry's results, then appends its events in the order probe, settings, mark, message.
// An entry without any of these completes silently.
void Machine::finish(Entry& entry, std::vector<MachineEvent>& events) {
  m_position = entry.target;
  for (int i = 0; i < kAxisCount; ++i)
    if (entry.homeAxes & (1u << i)) m_homed[i] = true;
  // The reference points into the vector and is valid until the next push, so each caller fills in
  // its field right away.
  auto event = [&events](MachineEvent::Kind kind) -> MachineEvent& {
    events.push_back(MachineEvent{kind, 0, {}, {}});
    return events.back();
  };
  if (entry.probe) {
    // The probe state that status reports carry: 1 touched, 0 failed.
    m_probeState = entry.probeTouched ? 1 : 0;
    event(MachineEvent::Kind::Probe).probeTouched = entry.probeTouched;
  }
  if (entry.settings) event(MachineEvent::Kind::Settings).settings = *entry.settings;
  if (entry.mark) {
    // Reading the text as JSON lets a numeric mark be reported as a number; text that does not
    // parse, such as "abc", is reported as a string.
    m_lastMark = Json::parse(*entry.mark).value_or(Json::string(*entry.mark));
    event(MachineEvent::Kind::Mark).text = *entry.mark;
  }
  if (entry.messageId) event(MachineEvent::Kind::Message).messageId = entry.messageId;
  // The default after each entry; a program end replaces it below.
  m_idleState = kStatProgramStop;
  if (entry.stop && m_stopsHold) m_hold = Hold::ProgramStop;
  if (entry.end) {
    m_idleState = kStatProgramEnd;
    m_spindleMode = 0;
  }
}

// Consumes time from seconds and returns at the first entry that yields events, leaving the unused
// time in seconds. The caller can act on the events at their moment and call again with the rest.
std::vector<MachineEvent> Machine::advance(double& seconds) {
  std::vector<MachineEvent> events;
  while (events.empty()) {
    if (m_hold != Hold::None || m_planner.empty()) {
      seconds = 0;  // time passes without motion
      break;
    }
    Entry& entry = m_planner.front();
    if (!m_running) {
      m_running = true;
      // Start state is applied once per entry, here. The start comes from the actual position, so
      // that position() interpolates from where the machine really is.
      entry.start = m_position;
      m_line = entry.line;
      if (entry.spindleMode) m_spindleMode = *entry.spindleMode;
      if (entry.spindleSpeed) m_spindleSpeed = *entry.spindleSpeed;
      if (entry.probe) m_probeState = 2;
    }
    // With a duration of 2 and 0.5 elapsed, 1 second moves elapsed to 1.5 and is used up, while 2
    // seconds finish the entry and leave 0.5.
    double remaining = entry.durationS - entry.elapsedS;
    // The strict comparison lets an entry finish exactly on time, and lets entries of zero
    // duration finish even when seconds is 0.
    if (seconds < remaining) {
      entry.elapsedS += seconds;
      seconds = 0;
      break;
    }
    seconds -= remaining;
    // Has to run before pop_front, because entry refers to the front of the queue.
    finish(entry, events);
    m_planner.pop_front();
    m_running = false;
  }
  return events;
}

// Gives the time to the end of the front entry, or -1 when held or empty, since waiting alone
// would then bring no progress.
double Machine::secondsToNextEvent() const {
  if (m_hold != Hold::None || m_planner.empty()) return -1;
  const Entry& entry = m_planner.front();
  return m_running ? entry.durationS - entry.elapsedS : entry.durationS;
}

void Machine::feedhold() {
  // A program stop is not replaced by a feedhold, so continueProgram still recognises it.
  if (m_hold == Hold::None) m_hold = Hold::Feedhold;
}

void Machine::resume() { m_hold = Hold::None; }

// Releases a program stop and nothing else; a feedhold needs resume, which clears either kind.
bool Machine::continueProgram() {
  if (m_hold != Hold::ProgramStop) return false;
  m_hold = Hold::None;
  return true;
}

bool Machine::flushIfHeld() {
  if (m_hold == Hold::None) return false;
  // position() interpolates from the front entry, so it must be read before the queue is cleared
  // and m_running reset. The hold itself stays in force.
  m_position = position();
  m_planned = m_position;
  m_planner.clear();
  m_running = false;
  m_idleState = kStatProgramStop;
  return true;
}

void Machine::kill() {
  // Sets a hold so that flushIfHeld does its work even on a moving machine. The idle state is
  // assigned afterwards because the flush sets its own.
  m_hold = Hold::Feedhold;
  flushIfHeld();
  m_hold = Hold::None;
  m_idleState = kStatProgramEnd;
  m_spindleMode = 0;
}

// Resets the run state, including homing and the planned position, but leaves the settings store
// alone.
void Machine::powerCycle() {
  m_modal = Modal{};
  m_planned = m_position = Axes{};
  m_planner.clear();
  m_running = false;
  m_hold = Hold::None;
  m_idleState = kStatReady;
  m_line = 0;
  m_spindleMode = 0;
  m_spindleSpeed = 0;
  m_homed = {};
  m_probeState = 0;
  m_lastMark = Json::integer(0);
  m_estop = 0;
  m_safe = 0;
}

void Machine::setEstop(bool pressed) {
  // Acts on the change to pressed, so reporting the same press twice does not kill again.
  if (pressed && !m_estop) kill();
  m_estop = pressed ? 1 | kEstopUnacknowledged : 0;
}

void Machine::setCoverOpen(bool open) {
  // Opening the cover during a run holds the motion. Closing it clears the flag, but the hold
  // remains until it is released separately.
  if (open && isRunning()) feedhold();
  m_safe = open ? m_safe | kSafeCoverOpen : m_safe & ~kSafeCoverOpen;
}

void Machine::setSpindleFault(bool fault) {
  if (fault) {
    if (isRunning()) feedhold();
    // Clearing the fault later does not bring the spindle back; that takes a new spindle entry.
    m_spindleMode = 0;
  }
  m_safe = fault ? m_safe | kSafeSpindleFault : m_safe & ~kSafeSpindleFault;
}

Axes Machine::position() const {
  if (!m_running) return m_position;
  const Entry& entry = m_planner.front();
  // Interpolates by time along the straight line from start to target: from 10 to 30 after a
  // quarter of the duration reads 15. An entry of zero duration counts as complete.
  double fraction = entry.durationS > 0 ? entry.elapsedS / entry.durationS : 1;
  Axes result{};
  for (int i = 0; i < kAxisCount; ++i)
    result[i] = entry.start[i] + (entry.target[i] - entry.start[i]) * fraction;
  return result;
}

// A hold takes precedence over the cycle, and the front entry determines the state even before it
// has started.
int Machine::state() const {
  if (m_hold == Hold::ProgramStop) return kStatProgramStop;
  if (m_hold == Hold::Feedhold) return kStatHold;
  if (m_planner.empty()) return m_idleState;
  switch (m_planner.front().cycle) {
    case Cycle::Homing: return kStatHoming;
    case Cycle::Probe: return kStatProbe;
    case Cycle::Jog: return kStatJog;
    case Cycle::Machining: return kStatRun;
  }
  return kStatRun;
}

Json Machine::homingReport() const {
  Json hom = Json::object();
  // The overall flag needs X, Y and Z homed; the loop below reports those three and A.
  hom.set("e", Json::integer(m_homed[0] && m_homed[1] && m_homed[2] ? 1 : 0));
  for (int i = 0; i < 4; ++i) hom.set(kAxisKeys[i], Json::integer(m_homed[i] ? 1 : 0));
  return hom;
}

// Looks a key up in the current state. Keys with an axis letter are tried first, then fixed names;
// an unknown key gives a null value.
Json Machine::statusValue(std::string_view key) const {
  Axes machine = position();
  Axes origin = offsets(m_modal.coord);
  double scale = m_modal.units == 0 ? kMmPerInch : 1;
  if (int i = axisIndex(key, "mpo"); i >= 0) return Json::number(machine[i], 3);
  if (int i = axisIndex(key, "pos"); i >= 0)
    return Json::number((machine[i] - origin[i]) / (isLinear(i) ? scale : 1), 3);
  if (int i = axisIndex(key, "ofs"); i >= 0) return Json::number(origin[i], 3);
  for (int coord = 4; coord <= 9; ++coord) {
    std::string group = "g5" + std::to_string(coord);
    // Reports the stored offset alone, in contrast to the "ofs" keys, which include G92.
    if (int i = axisIndex(key, group); i >= 0) return Json::number(m_settings.number(group, kAxisKeys[i]), 3);
  }
  bool moving = m_running && m_hold == Hold::None && m_planner.front().moves;
  // Shifted by one so that 0 can mean an empty queue.
  int cycle = m_planner.empty() ? 0 : static_cast<int>(m_planner.front().cycle) + 1;
  if (key == "line") return Json::integer(m_line);
  if (key == "stat") return Json::integer(state());
  // Unlike "stat", this key keeps reporting a run while a feedhold is in force.
  if (key == "macs") return Json::integer(state() == kStatHold ? kStatRun : state());
  if (key == "cycs") return Json::integer(cycle);
  if (key == "mots") return Json::integer(m_hold == Hold::Feedhold ? 2 : moving ? 1 : 0);
  if (key == "hold") return Json::integer(m_hold == Hold::Feedhold ? 4 : 0);
  if (key == "vel") return Json::number(moving ? m_planner.front().feedMmPerMin / scale : 0, 3);
  // An inverse time feed was stored unscaled, so it is reported unscaled as well.
  if (key == "feed") return Json::number(m_modal.feedMmPerMin / (m_modal.feedMode ? 1 : scale), 3);
  if (key == "unit") return Json::integer(m_modal.units);
  if (key == "coor") return Json::integer(m_modal.coord);
  if (key == "dist") return Json::integer(m_modal.distance);
  // The firmware's "frmo": 0 inverse time (G93), 1 units per minute (G94).
  if (key == "frmo") return Json::integer(m_modal.feedMode == 1 ? 0 : 1);
  if (key == "momo") return Json::integer(m_modal.motionMode);
  if (key == "plan") return Json::integer(m_modal.plane);
  if (key == "path") return Json::integer(m_modal.path);
  if (key == "home") return Json::integer(m_homed[0] && m_homed[1] && m_homed[2] ? 1 : 0);
  if (key == "prbe") return Json::integer(m_probeState);
  if (key == "spc") return Json::integer(m_spindleMode);
  if (key == "sps") return Json::number(m_spindleMode ? m_spindleSpeed : 0, 1);
  if (key == "ilck") return Json::integer(m_safe & kSafeCoverOpen ? 1 : 0);
  if (key == "safe") return Json::integer(m_safe);
  if (key == "estp" || key == "estpc") return Json::integer(m_estop);
  if (key == "mark" && m_profile.m100Marks) return m_lastMark;
  return Json();
}

}  // namespace sim

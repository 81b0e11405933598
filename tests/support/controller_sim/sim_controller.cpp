/*
 * Turns received bytes into lines, answers them, and reports the machine's state as JSON text
 * collected in one output buffer. receive() acts on real-time characters at once and queues
 * finished lines per port. run() then alternates between advancing the machine and taking lines
 * until neither makes progress, so a line held back by a full planner is tried again once room
 * appears. Answers to plain lines go through reply(), which applies the fault options, while
 * messages go straight to respond(). service() needs a clock that does not run backwards, because
 * it runs the machine for the time since its previous call.
 */
#include "sim_controller.h"

#include "sim_status.h"

#include <algorithm>
#include <cstdio>

namespace sim {

namespace {

constexpr char kFeedhold = '!';
constexpr char kResume = '~';
constexpr char kQueueFlush = '%';
constexpr char kKillJob = 0x04;
constexpr char kReset = 0x18;

// Both {"fv":null} and {"fv":""} ask for a value; anything else assigns one.
bool isQuery(const Json& value) {
  return value.isNull() || (value.isString() && value.text().empty());
}

bool isJsonLine(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  return first != std::string::npos && text[first] == '{';
}

// One UTF-8 character and nothing else (a watchdog ping, a stray key).
bool isSingleCharacter(const std::string& text) {
  if (text.empty()) return false;
  auto lead = static_cast<unsigned char>(text[0]);
  // The lead byte tells the length: 0xC3 shifted right by 5 is 6, so a two-byte text starting with
  // it is one character. The bytes after the lead are not checked.
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
  return text.size() == length;
}

// The index doubles as the axis number given to Machine::jog(); -1 means the key is no jog key.
int jogAxis(std::string_view key) {
  static constexpr std::string_view kJogKeys[] = {"jogx", "jogy", "jogz", "joga", "jogb", "jogc"};
  for (int i = 0; i < 6; ++i)
    if (key == kJogKeys[i]) return i;
  return -1;
}

}  // namespace

// A queued line counts until it is removed, so lines waiting for planner room or for their message
// still occupy the buffer.
int Controller::Port::bufferedBytes() const {
  int total = partialBytes;
  for (const auto& line : lines) total += line.bytes;
  return total;
}

// Members are initialised in the order the class declares them, so m_settings exists before it is
// handed to m_machine.
Controller::Controller(const Profile& profile, std::string stateFile, Options options)
    : m_profile(profile),
      m_options(options),
      m_settings(profile, std::move(stateFile)),
      m_machine(profile, m_settings, options.instant, m_options.scene),
      m_ports(profile.dualChannel ? 2 : 1),
      m_reportKeys(defaultReportKeys()),
      m_lastQueueReport(profile.plannerSize),
      m_random(options.seed) {
  // Changes only this object's copy; the machine was already given the caller's profile above.
  if (options.publicFirmware) m_profile.serialBufferBytes = kPublicSerialBufferBytes;
  if (options.publicFirmware && !profile.byteCountedRx && !profile.dualChannel)
    m_machine.setPlannerHeadroom(kPublicPlannerHeadroom);
  m_machine.setToolLength(options.toolLengthMm);
  for (const auto& [input, value] : options.switchInputs) m_settings.setNumber("in", std::to_string(input), value);
  m_machine.setStopsHold(!options.stopsPass);
  if (options.statusIntervalMs > 0) m_settings.setNumber("sys", "si", options.statusIntervalMs);
  // Later automatic reports send only what differs from this one, so it is taken after the options
  // have been applied.
  m_lastReport = statusReport();
}

std::vector<std::string> Controller::defaultReportKeys() const {
  std::vector<std::string> keys = {"line", "posx", "posy", "posz", "posa", "feed", "vel",
                                   "unit", "coor", "dist", "frmo", "momo", "stat"};
  if (m_profile.m100Marks) keys.push_back("mark");
  return keys;
}

// Real-time characters are picked out before any buffering, so they work in the middle of a line
// and with a full buffer, and are not counted as line bytes. A port index the profile does not
// have throws from at().
void Controller::receive(int portIndex, std::string_view bytes) {
  Port& port = m_ports.at(static_cast<size_t>(portIndex));
  bool overflow = false;
  for (char c : bytes) {
    if (c == kFeedhold || c == kResume || c == kQueueFlush || c == kReset ||
        (c == kKillJob && m_profile.killCharacter)) {
      realTime(c);
      continue;
    }
    if (c == kKillJob) continue;  // older builds do not know it
    // Lines pile up only while the planner holds the parser back; then the
    // serial buffer fills, and the bridge has no back pressure: bytes are lost.
    if (m_profile.byteCountedRx && !port.lines.empty() && port.bufferedBytes() >= m_profile.serialBufferBytes) {
      // Any byte is dropped here, a line end too, so the remains of one line can run into the
      // next.
      overflow = true;
      continue;
    }
    // Counts every byte, terminator included, while the stored text stops growing at
    // kLineBufferBytes. That bounds the text and still lets the line be recognised as too long.
    ++port.partialBytes;
    if (c != '\r' && c != '\n') {
      if (port.partialBytes <= kLineBufferBytes) port.partial += c;
      continue;
    }
    // A count of 1 is a terminator alone. "G0\r\n" gives one line of 3 bytes at the carriage
    // return, and the line feed after it is dropped without an answer.
    if (port.partialBytes > 1) {
      bool tooLong = port.partialBytes > kLineBufferBytes;
      // "<-r" marks a line ended by a carriage return: a sender's query.
      if (m_options.verbose) std::fprintf(stderr, "%s %s\n", c == '\r' ? "<-r" : "<-", port.partial.c_str());
      port.lines.push_back({std::move(port.partial), port.partialBytes, tooLong});
    }
    // The whole line is in before any of it is read.
    m_receivePeakBytes = std::max(m_receivePeakBytes, port.bufferedBytes());
    port.partial.clear();
    port.partialBytes = 0;
    run(0);  // lines are taken as they arrive, in order with real-time characters
  }
  m_receivePeakBytes = std::max(m_receivePeakBytes, port.bufferedBytes());
  // One report per episode: a further call that loses bytes stays quiet, and a call that loses
  // none arms the report again.
  if (overflow && !m_overflowReported) emitException(kStatusBufferFullFatal, "Serial buffer overflow");
  m_overflowReported = overflow;
  if (!m_profile.byteCountedRx) noteLineModeOverfill(port);
}

// A native-USB build would hold the rest back in the computer, real-time
// characters included; the simulator takes it but says so, once per episode.
void Controller::noteLineModeOverfill(const Port& port) {
  const int waiting = port.bufferedBytes();
  const bool overfilled = waiting > kLineModeReceiveBufferBytes;
  if (overfilled && !m_overfillReported) {
    if (m_options.verbose)
      std::fprintf(stderr, "-- receive buffer overfilled: %zu lines, %d bytes waiting\n", port.lines.size(), waiting);
    emitException(kStatusBufferFullFatal, "Receive buffer overfilled");
  }
  m_overfillReported = overfilled;
}

void Controller::realTime(char c) {
  if (m_options.verbose) std::fprintf(stderr, "<- real-time 0x%02x\n", static_cast<unsigned char>(c));
  switch (c) {
    case kFeedhold: m_machine.feedhold(); break;
    case kResume: m_machine.resume(); break;
    case kQueueFlush:
      // The queued lines go only if the machine really flushed; otherwise they stay and are still
      // answered.
      if (m_machine.flushIfHeld()) clearInput();
      break;
    case kKillJob:
      m_machine.kill();
      clearInput();
      emitException(kStatusJobKilled, "Kill job");
      break;
    case kReset:
      powerCycle();
      // A native-USB board leaves the bus when it restarts.
      if (m_options.publicFirmware && m_profile.killCharacter) m_portVanished = true;
      break;
  }
}

// Drops partial lines, queued lines and the wait for a message, so none of these lines gets an
// answer. The ports are overwritten in place, which keeps the Port reference valid that receive()
// holds while it calls realTime().
void Controller::clearInput() {
  for (auto& port : m_ports) port = Port{};
}

void Controller::powerCycle() {
  if (m_options.verbose) std::fprintf(stderr, "-- restarted\n");
  m_machine.powerCycle();
  m_settings.resetVolatile();
  clearInput();
  m_reportKeys = defaultReportKeys();
  // Taken after the machine, settings and key list are reset, so the restart itself does not show
  // up as a change in the next automatic report.
  m_lastReport = statusReport();
  m_lastQueueReport = m_machine.plannerFree();
  announceStartup();
}

void Controller::announceStartup() {
  Json banner = Json::object();
  for (const char* key : {"fv", "fb", "hp", "hv", "id"}) banner.set(key, m_settings.query(key).value);
  banner.set("msg", Json::string("SYSTEM READY"));
  // The byte count is 0 because the banner answers no line.
  respond(banner, kStatusOk, 0);
}

void Controller::emit(const std::string& line) {
  if (m_options.verbose) std::fprintf(stderr, "-> %s\n", line.c_str());
  m_output += line;
  m_output += m_settings.number("sys", "ec") != 0 ? "\r\n" : "\n";
}

// An empty body with status 0 for a 9-byte line gives {"r":{},"f":[1,0,9]}. No fault option
// applies at this level.
void Controller::respond(const Json& body, int status, int bytes) {
  emit("{\"r\":" + body.dump() + ",\"f\":[1," + std::to_string(status) + "," + std::to_string(bytes) + "]}");
}

// Draws a number only when percent is above 0, so a disabled fault does not shift the random
// sequence of the enabled ones.
bool Controller::chance(double percent) {
  return percent > 0 && std::uniform_real_distribution<double>(0, 100)(m_random) < percent;
}

// At most one of holding, losing and spoiling applies to a reply, tested in that order. A stray
// reply may follow in each case, even after a lost one.
void Controller::reply(const Json& body, int status, const Line& line) {
  const int bytes = line.bytes;
  if (!m_holdReplyTo.empty() && line.text == m_holdReplyTo) {
    m_holdReplyTo.clear();
    // Output already collected is set aside so that respond() writes into an empty buffer. The
    // second exchange moves just this reply to m_heldReplies and puts the earlier output back.
    std::string earlier = std::exchange(m_output, {});
    respond(body, status, bytes);
    m_heldReplies += std::exchange(m_output, std::move(earlier));
    if (m_options.verbose) std::fprintf(stderr, "-- reply held\n");
  } else if (!m_options.loseReplyTo.empty() && line.text == m_options.loseReplyTo) {
    // Cleared so that only the first matching line loses its reply.
    m_options.loseReplyTo.clear();
    if (m_options.verbose) std::fprintf(stderr, "-- reply lost\n");
  } else if (chance(m_options.lostReplyPercent)) {
    if (m_options.verbose) std::fprintf(stderr, "-- reply lost\n");
  } else if (chance(m_options.nanReplyPercent)) {
    // The firmware prints a non-finite value as nan, which is not JSON.
    std::string text = body.dump();
    // Inserted right after the opening brace; the comma is needed only if members follow. "{}" has
    // size 2 and becomes {"vel":nan}.
    text.insert(1, text.size() > 2 ? "\"vel\":nan," : "\"vel\":nan");
    emit("{\"r\":" + text + ",\"f\":[1," + std::to_string(status) + "," + std::to_string(bytes) + "]}");
  } else {
    respond(body, status, bytes);
  }
  if (chance(m_options.strayReplyPercent)) respond(Json::object(), kStatusOk, 0);
}

void Controller::emitException(int status, const std::string& message) {
  Json er = Json::object();
  er.set("fb", m_settings.query("fb").value);
  er.set("st", Json::integer(status));
  er.set("msg", Json::string(message));
  Json report = Json::object();
  report.set("er", er);
  emit(report.dump());
}

std::string Controller::takeOutput() { return std::exchange(m_output, {}); }

// The line being answered is still queued, so its share is given back. With a 254-byte buffer, 30
// bytes waiting and 10 of them in that line, the answer is 254 - 30 + 10 = 234. Builds that count
// lines do the same with slots and never go below 0.
int Controller::rxFree(const Line* answering) const {
  const Port& port = m_ports.front();
  if (m_profile.byteCountedRx)
    return m_profile.serialBufferBytes - port.bufferedBytes() + (answering ? answering->bytes : 0);
  if (m_options.publicFirmware) return kPublicLineModeRxAnswer;
  int waiting = static_cast<int>(port.lines.size()) - (answering ? 1 : 0);
  return std::max(0, kLineModeSlots - waiting);
}

Json Controller::reportValue(const std::string& key) const {
  Json value = m_machine.statusValue(key);
  if (value.isNull() && (key == "fro" || key == "spo" || key == "tro")) value = m_settings.query(key).value;
  return value;
}

Json Controller::statusReport() const {
  Json report = Json::object();
  for (const auto& key : m_reportKeys) {
    Json value = reportValue(key);
    // A key without a value is left out instead of being sent as null.
    if (!value.isNull()) report.set(key, value);
  }
  return report;
}

bool Controller::processLines() {
  bool progress = false;
  for (auto& port : m_ports) {
    // A negative budget sets no limit, and 0 stops all line taking. A port whose front line waits
    // for its message takes no further lines here.
    while (!port.lines.empty() && !port.waitingMessage && m_lineBudget != 0) {
      Outcome outcome = handleLine(port, port.lines.front());
      // The line stays at the front unanswered, and a later pass handles it again from the start.
      if (outcome == Outcome::Blocked) break;
      progress = true;
      if (m_lineBudget > 0) --m_lineBudget;
      // Also stays at the front; handleEvents() answers and removes it when its message event
      // arrives.
      if (outcome == Outcome::Waiting) break;
      port.lines.pop_front();
    }
    if (m_options.publicFirmware && !port.lines.empty()) progress = serveJsonAhead(port) || progress;
  }
  return progress;
}

bool Controller::serveJsonAhead(Port& port) {
  bool progress = false;
  // Starts behind the front line, which is the one that waits. After an erase the next line has
  // moved to index i, so i advances only past lines that are left in place.
  for (size_t i = 1; i < port.lines.size() && m_lineBudget != 0;) {
    const Line& line = port.lines[i];
    if (line.tooLong || !isJsonLine(line.text) || handleJson(line) == Outcome::Blocked) {
      ++i;
      continue;
    }
    port.lines.erase(port.lines.begin() + static_cast<std::ptrdiff_t>(i));
    if (m_lineBudget > 0) --m_lineBudget;
    progress = true;
  }
  return progress;
}

Controller::Outcome Controller::handleLine(Port& port, const Line& line) {
  if (line.tooLong) {
    // Only the start of the text was kept, so the line is refused without being read.
    reply(Json::object(), kStatusInputTooLong, line);
    return Outcome::Answered;
  }
  if (isSingleCharacter(line.text)) {
    if (m_options.publicFirmware) reply(Json::object(), kStatusOk, line);
    return Outcome::Answered;
  }
  if (isJsonLine(line.text)) return handleJson(line);
  return handleGCode(port, line);
}

Controller::Outcome Controller::handleJson(const Line& line) {
  auto request = Json::parse(line.text);
  if (!request || !request->isObject()) {
    reply(Json::object(), kStatusJsonSyntaxError, line);
    return Outcome::Answered;
  }
  // Checked before any member is acted on, because a blocked line is handled again as a whole.
  // Otherwise a setting in front of a jog key would be assigned on every try.
  for (const auto& [key, value] : request->members())
    if (jogAxis(key) >= 0 && m_machine.plannerFull()) return Outcome::Blocked;

  Json body = Json::object();
  int status = kStatusOk;
  // Keeps the first error. The remaining members are still carried out and appear in the body.
  auto fail = [&status](int s) {
    if (status == kStatusOk) status = s;
  };
  for (const auto& [key, value] : request->members()) {
    if (key == "sr") {
      if (value.isObject()) {
        // An object replaces the whole key list: {"sr":{"posx":true,"vel":false}} leaves posx
        // alone. Any other value just asks for a report.
        m_reportKeys.clear();
        for (const auto& [name, wanted] : value.members())
          if (wanted.asBool()) m_reportKeys.push_back(name);
      }
      body.set(key, statusReport());
      // What was just answered counts as reported, so the next automatic report carries only later
      // changes.
      m_lastReport = statusReport();
    } else if (key == "qr") {
      body.set(key, Json::integer(m_machine.plannerFree()));
    } else if (key == "rx") {
      body.set(key, Json::integer(rxFree(&line)));
    } else if (key == "hom") {
      body.set(key, m_machine.homingReport());
    } else if (key == "boot" || key == "flash") {
      m_bootRequested = true;
      body.set(key, value);
    } else if (key == "defa") {
      if (value.asBool()) {
        m_settings.restoreDefaults();
        m_reportKeys = defaultReportKeys();
      }
      body.set(key, value);
    } else if (key == "msg") {
      body.set(key, value);
    } else if (int axis = jogAxis(key); axis >= 0) {
      // A value that is no number moves nothing but is still echoed, with the error in the footer.
      if (!value.isNumber()) fail(kStatusBadNumberFormat);
      else m_machine.jog(axis, value.asDouble());
      body.set(key, value);
    } else if (key == "estpc") {
      m_machine.acknowledgeEstop();
      body.set(key, m_machine.statusValue("estp"));
    } else if (key == "clr" || key == "clear") {
      body.set(key, Json());
    } else if (!isQuery(value)) {
      auto result = m_settings.assign(key, value);
      fail(result.status);
      body.set(key, result.value);
    } else if (auto result = m_settings.query(key); result.status == kStatusOk) {
      body.set(key, result.value);
    } else if (Json reported = reportValue(key); !reported.isNull()) {
      // Names the settings do not know may still be machine values, such as posx.
      body.set(key, reported);
    } else {
      fail(kStatusUnrecognizedName);
      body.set(key, value);
    }
  }
  // A message (a job's mark) is never lost.
  if (body.find("msg")) respond(body, status, line.bytes);
  else reply(body, status, line);
  return Outcome::Answered;
}

Controller::Outcome Controller::handleGCode(Port& port, const Line& line) {
  // Acts once, and before the line is interpreted, so the new speed holds even if the planner then
  // blocks the line. run() rescales the time still to run.
  if (!m_speedFromPrefix.empty() && line.text.rfind(m_speedFromPrefix, 0) == 0) {
    m_speedFromPrefix.clear();
    m_options.speed = m_speedFrom;
  }
  // Tested before interpret(), so the machine never sees the refused line. The text is cleared and
  // the next match goes through.
  if (!m_refuseText.empty() && line.text.find(m_refuseText) != std::string::npos) {
    m_refuseText.clear();
    reply(Json::object(), m_refuseStatus, line);
    return Outcome::Answered;
  }
  GCodeLine gcode = readGCodeLine(line.text);
  Machine::Outcome outcome = m_machine.interpret(gcode);
  if (outcome.blocked) return Outcome::Blocked;
  if (outcome.entersBody && m_options.verbose) std::fprintf(stderr, "-- inside a body: %s\n", line.text.c_str());
  if (outcome.messageId && m_options.publicFirmware) {
    Json body = Json::object();
    body.set("msg", Json::string(*gcode.message));
    // A line with a message and no words reports kStatusNoop instead of the machine's status.
    respond(body, gcode.words.empty() ? kStatusNoop : outcome.status, line.bytes);
    return Outcome::Answered;
  }
  if (outcome.messageId) {
    // The id links this port to the later message event; text and status are stored because the
    // parsed line is gone by then. Reading *gcode.message relies on interpret() giving an id only
    // to a line that has a message.
    port.waitingMessage = outcome.messageId;
    port.waitingText = *gcode.message;
    port.waitingStatus = gcode.words.empty() ? kStatusNoop : outcome.status;
    return Outcome::Waiting;
  }
  reply(Json::object(), outcome.status, line);
  return Outcome::Answered;
}

void Controller::handleEvents(const std::vector<MachineEvent>& events, double nowS) {
  for (const auto& event : events) {
    switch (event.kind) {
      case MachineEvent::Kind::Message:
        emitAutoReports(nowS, Report::Now);  // the motion before the message first
        for (auto& port : m_ports) {
          if (port.waitingMessage != event.messageId) continue;
          Json body = Json::object();
          body.set("msg", Json::string(port.waitingText));
          // The front line is the waiting one, since nothing removes it while waitingMessage is
          // set. Its byte count is needed for the footer, so it is removed only afterwards.
          respond(body, port.waitingStatus, port.lines.front().bytes);
          port.lines.pop_front();
          port.waitingMessage = 0;
        }
        break;
      case MachineEvent::Kind::Mark:
        emitAutoReports(nowS, Report::Mark);
        break;
      case MachineEvent::Kind::Probe: {
        Json prb = Json::object();
        prb.set("e", Json::integer(event.probeTouched ? 1 : 0));
        for (const char* axis : {"x", "y", "z", "a"}) prb.set(axis, reportValue(std::string("pos") + axis));
        Json report = Json::object();
        report.set("prb", prb);
        emit(report.dump());
        break;
      }
      case MachineEvent::Kind::Settings:
        for (const auto& [key, value] : event.settings.members()) m_settings.assign(key, value);
        break;
    }
  }
}

// Sends the status values that differ from the last report, then the number of free planner
// buffers if that changed. Settings sv and qv switch the two off at 0.
void Controller::emitAutoReports(double nowS, Report when) {
  bool markExecuted = when == Report::Mark;
  if (m_settings.number("sys", "sv") > 0) {
    Json current = statusReport();
    Json changes = Json::object();
    for (const auto& [key, value] : current.members()) {
      const Json* last = m_lastReport.find(key);
      // A mark that was just executed is reported even if it equals the previous one; otherwise
      // two equal marks in a row would show only once.
      if (!last || last->dump() != value.dump() || (markExecuted && key == "mark")) changes.set(key, value);
    }
    double intervalS = m_settings.number("sys", "si") / 1000.0;
    bool timerDue = nowS - m_lastReportS >= intervalS;
    // The public firmware waits for the timer whatever happened. Otherwise a message, a mark or a
    // change of stat sends the report early. With si at 250, a report at 10.0 s makes the next one
    // due at 10.25 s.
    bool urgent = m_options.publicFirmware ? timerDue : when != Report::Due || changes.find("stat") || timerDue;
    if (!changes.empty() && urgent) {
      Json report = Json::object();
      report.set("sr", changes);
      emit(report.dump());
      // The base moves only when a report is sent, so changes held back by the timer add up and go
      // out together.
      m_lastReport = current;
      m_lastReportS = nowS;
    }
  }
  int free = m_machine.plannerFree();
  if (m_settings.number("sys", "qv") > 0 && free != m_lastQueueReport) {
    emit("{\"qr\":" + std::to_string(free) + "}");
    m_lastQueueReport = free;
  }
}

void Controller::service(double nowS) {
  // With speed 10, 0.1 real seconds become 1 simulated second.
  double simulated = m_options.instant ? 0 : (nowS - m_lastServiceS) * m_options.speed;
  // Set before run(), which passes it to handleEvents() as the current time.
  m_lastServiceS = nowS;
  run(simulated);
  emitAutoReports(nowS, Report::Due);
}

void Controller::run(double simulatedS) {
  // The machine first catches up with the time that passed, then takes new
  // lines as room frees up.
  bool progress = true;
  while (progress) {
    int free = m_machine.plannerFree();
    auto events = m_machine.advance(simulatedS);
    handleEvents(events, m_lastServiceS);
    // Motion can free planner room without producing an event, so the free count is compared as
    // well. Either change earns another pass, in which a blocked line may fit.
    progress = !events.empty() || free != m_machine.plannerFree();
    // Remembered to notice a change made by handleGCode(): 2 simulated seconds at speed 1 become
    // 20 at speed 10.
    const double speed = m_options.speed;
    // processLines() stands first so that it runs even when progress is already true.
    progress = processLines() || progress;
    // A line that changed the speed changes it for the time still to run.
    if (m_options.speed != speed) simulatedS *= m_options.speed / speed;
  }
}

// Takes the earlier of the machine's next event and the next status report, in real seconds; -1
// remains if neither is pending.
double Controller::secondsUntilWake(double nowS) const {
  double wake = -1;
  auto consider = [&wake](double s) {
    if (s >= 0 && (wake < 0 || s < wake)) wake = s;
  };
  double machine = m_machine.secondsToNextEvent();
  // 5 simulated seconds at speed 10 are 0.5 real seconds.
  if (machine >= 0) consider(m_options.instant ? 0 : machine / m_options.speed);
  // The report timer counts only while the machine runs or a change is still unreported, so an
  // idle controller asks for no wake-up.
  if (m_settings.number("sys", "sv") > 0 && (m_machine.isRunning() || statusReport().dump() != m_lastReport.dump()))
    consider(std::max(0.0, m_lastReportS + m_settings.number("sys", "si") / 1000.0 - nowS));
  return wake;
}

}  // namespace sim

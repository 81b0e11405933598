#include "link/OTinyGWriter.h"

#include "link/OLinkLogging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <iterator>
#include <utility>

#include "link/OTinyGState.h"
#include "link/OUSBConnection.h"
#include "link/TinyGProtocol.h"

namespace {

using Kind = OMachineRunnable::LineKind;

constexpr QChar kKillCharacter(0x04);
constexpr QChar kWatchdogPing(0x00AA);
constexpr int kProgramStopMachineState = 3;  // M0 or M1: the user resumes
constexpr int kHoldingMachineState = 6;

const QString kFeedhold = QStringLiteral("!\n");
const QString kResume = QStringLiteral("~\n");
const QString kKillSequence = QStringLiteral("!%~\n");
const QString kProgramEnd = QStringLiteral("M30\n");
using TinyGProtocol::kStatusRequest;

bool isKill(const QString& line, Kind kind) {
  return kind == Kind::Control && (line.contains(QLatin1Char('%')) || line.contains(kKillCharacter));
}

int utf8Length(const QString& text) { return text.toUtf8().size(); }

// What the firmware sends when it starts: its identity and "SYSTEM READY".
bool isStartupBanner(const QString& line) {
  if (!line.contains(QLatin1String("SYSTEM READY"))) return false;
  const QJsonObject response = QJsonDocument::fromJson(line.toUtf8()).object().value(QLatin1String("r")).toObject();
  return response.value(QLatin1String("msg")).toString() == QLatin1String("SYSTEM READY") &&
         (response.contains(QLatin1String("fb")) || response.contains(QLatin1String("fv")));
}

int footerBytes(const QJsonArray& footer) { return footer.size() >= 3 ? footer.at(2).toInt() : 0; }

// A reply to a line the controller took: it counts the line's bytes.
bool answersALine(const QJsonObject& object) {
  const QJsonValue response = object.value(QLatin1String("r"));
  return !response.isUndefined() && !response.isNull() &&
         OFlowControl::answersALine(footerBytes(object.value(QLatin1String("f")).toArray()));
}

// A reply to a G-code line or a mark: its body holds at most the line
// number, the line's echo and a message, where a JSON command's names its keys.
bool answersGCode(const QJsonObject& object) {
  const QJsonObject body = object.value(QLatin1String("r")).toObject();
  for (auto it = body.begin(); it != body.end(); ++it)
    if (it.key() != QLatin1String("n") && it.key() != QLatin1String("gc") && it.key() != QLatin1String("msg"))
      return false;
  return true;
}

// A number at `key` of the object, or else of its response body "r".
bool readNumber(const QJsonObject& object, const QString& key, int& value) {
  for (const QJsonValue& holder : {QJsonValue(object), object.value(QLatin1String("r"))}) {
    const QJsonValue found = holder.toObject().value(key);
    if (found.isDouble()) {
      value = found.toInt();
      return true;
    }
  }
  return false;
}

}  // namespace

OTinyGWriter::OTinyGWriter(OUSBConnection* connection, OTinyGState* status, QObject* parent)
    : QObject(parent),
      m_connection(connection),
      m_status(status),
      m_stuckWriteTimer(this),
      m_watchdogTimer(this),
      m_evidenceTimer(this) {
  m_evidenceTimer.setSingleShot(true);
  connect(&m_evidenceTimer, &QTimer::timeout, this, &OTinyGWriter::askForEvidence);
  m_stuckWriteTimer.setInterval(kStuckWriteMs);
  m_watchdogTimer.setInterval(kDefaultWatchdogMs);
  connect(m_connection, &OUSBConnection::didReadLines, this, &OTinyGWriter::readLines);
  connect(m_status, &OTinyGState::motionStateChanged, this, &OTinyGWriter::onMotionStateChanged);
  connect(m_status, &OTinyGState::wdogChanged, this, &OTinyGWriter::onWatchdogChanged);
  connect(&m_stuckWriteTimer, &QTimer::timeout, this, &OTinyGWriter::handleStuckWrites);
  connect(&m_watchdogTimer, &QTimer::timeout, this, &OTinyGWriter::sendMk3ping);
  m_sinceTraffic.start();
  m_quietListened.start();
  qCDebug(lcWriterTrace).nospace() << "Use Mk3 Timer: " << (m_pingEnabled ? 1 : 0);
}

void OTinyGWriter::start() {
  // A line held from the last connection belonged to a job that has failed
  // with it; the new controller must not get it.
  m_pending = {};
  m_pendingRest = QString();
  m_commands.clear();
  m_flow.serialFree = m_type == TinyGBridge ? 0 : OFlowControl::kSerialUntracked;
  m_flow.plannerFree = OFlowControl::kPlannerEmpty;
  m_flow.lineCredits = OFlowControl::kCreditsAfterReset;
  m_stuckWriteTimer.start();
  m_watchdogTimer.start();
  m_flow.creditQueryOutstanding = false;
  m_evidenceQueryOutstanding = false;
  m_answeredSinceRestart = false;
  m_unansweredSince.invalidate();
  m_heldSince.invalidate();
  cancelMotion(false);
  // Type 1 sends nothing before the controller has said how much room it has.
  if (m_type == TinyGBridge) sendQuery(QStringLiteral("rx"));
  emit readyWrite();
}

void OTinyGWriter::enterFeedhold() { writeLine(kFeedhold, Kind::Control); }

void OTinyGWriter::exitFeedhold() {
  writeLine(kResume, Kind::Control);
  if (!std::exchange(m_linesHeld, false)) return;
  QTimer::singleShot(0, this, &OTinyGWriter::doWrite);
}

void OTinyGWriter::holdLines() {
  m_linesHeld = true;
  enterFeedhold();
}

void OTinyGWriter::cancelMotion(bool drainPort) {
  m_connection->flush();
  writeLine(OFlowControl::usesLineCredits(m_type) ? QString(kKillCharacter) : kKillSequence, Kind::Control);
  if (drainPort) m_connection->drain();
}

void OTinyGWriter::clearFlowControlState() {
  m_flow.reset();
  // Whatever was in flight is gone: no reply names it any more.
  m_awaitedReplies.clear();
  m_linesHeld = false;
  m_evidenceQueryOutstanding = false;
  m_otherQueueQueryPending = false;
  qCDebug(lcWriterTrace).nospace() << "edgelts = " << m_flow.lineCredits;
}

void OTinyGWriter::controllerRestarted() {
  clearFlowControlState();
  m_flow.creditQueryOutstanding = false;
  m_pendingRest = QString();  // the beginning of the line is lost: send it whole
  m_answeredSinceRestart = false;
  if (m_type == TinyGBridge) {
    m_flow.serialFree = 0;
    sendQuery(QStringLiteral("rx"));
  }
  QTimer::singleShot(0, this, &OTinyGWriter::doWrite);
}

bool OTinyGWriter::setNextLine(const OMachineRunnable::LineTuple& line) {
  if (hasPendingLine() && !line.text.isNull()) return false;
  m_pending = line;
  m_pendingRest = QString();
  m_pendingSince.start();
  m_heldSince.invalidate();
  if (!line.text.isNull()) QTimer::singleShot(0, this, &OTinyGWriter::doWrite);
  return true;
}

void OTinyGWriter::sendCommand(const QString& line) {
  m_commands << line.trimmed() + QLatin1Char('\n');
  QTimer::singleShot(0, this, &OTinyGWriter::doWrite);
}

bool OTinyGWriter::writeCommands() {
  while (!m_commands.isEmpty()) {
    const QString command = m_commands.front();
    const OFlowControl::GateAnswer answer = m_flow.commandGate(m_type, utf8Length(command));
    if (answer != OFlowControl::MayWrite) {
      m_lastGateResult = answer;
      return false;
    }
    m_commands.pop_front();
    // Its reply accounts for its bytes; the next job line does not wait
    // for that reply.
    const qint64 written = writeRaw(command, Kind::Json);
    if (written > 0) m_flow.unacknowledgedBytes += static_cast<int>(written);
    if (written != utf8Length(command)) qCWarning(lcWriter) << "ERROR: send failed!";
  }
  return true;
}

void OTinyGWriter::doWrite() {
  if (!m_connection->isOpen() || (!hasPendingLine() && m_commands.isEmpty())) return;
  // What the controller sent is read first (the port's notification comes
  // before this attempt): a restart banner in it stops the line.
  if (m_connection->hasUnreadInput()) {
    QTimer::singleShot(0, this, &OTinyGWriter::doWrite);
    return;
  }
  if (!m_pendingRest.isNull()) {
    writePendingRest();
    return;
  }
  // No job line goes ahead of a command.
  if (!writeCommands() || !hasPendingLine()) return;
  m_lastGateResult = canWrite(m_pending.text, m_pending.kind);
  if (m_lastGateResult == OFlowControl::MayWrite && m_flow.needsResync(m_type) && !awaitingQueueAnswer()) {
    // The line goes once the answer is in (the query waits for its response).
    // A queue answer settles the credits of lost replies (takeEvidence).
    if (OFlowControl::usesLineCredits(m_type)) askForEvidenceWith(OFlowControl::resyncKey(m_type), false);
    else sendQuery(OFlowControl::resyncKey(m_type));
    return;
  }
  noteHeldBack(m_lastGateResult);
  if (m_lastGateResult == OFlowControl::NothingToSend) {
    lineWritten();
  } else if (m_lastGateResult == OFlowControl::MayWrite) {
    QString rest;
    if (writeLine(m_pending.text, m_pending.kind, &rest)) lineWritten();
    else m_pendingRest = rest;
  }
}

// The port took only part of the pending line: the rest goes out next, past
// the gate, because the controller already holds the beginning.
void OTinyGWriter::writePendingRest() {
  const QString wire = std::exchange(m_pendingRest, QString());
  QString rest;
  if (sendWireForm(wire, m_pending.kind, isKill(m_pending.text, m_pending.kind), false, &rest)) lineWritten();
  else m_pendingRest = rest.isNull() ? wire : rest;
}

OFlowControl::GateAnswer OTinyGWriter::canWrite(const QString& line, Kind kind) {
  if (m_linesHeld && kind == Kind::GCode) return OFlowControl::MotionHolding;
  const OFlowControl::GateAnswer answer =
      m_flow.gate(m_type, m_status->motionState(), utf8Length(wireForm(line, kind)), kind);
  if (kind == Kind::Comment && answer == OFlowControl::NothingToSend) emit didWriteLine(line, true);
  return answer;
}

QString OTinyGWriter::wireForm(const QString& line, Kind kind) const {
  // A job's mark carries its bare identifier; a message comment of a job's
  // body is already in its final form.
  if (kind != Kind::Message || line.startsWith(QLatin1Char('('))) return line;
  const QString form = OFlowControl::usesLineCredits(m_type) ? QStringLiteral("M100({mark:%1})\n")
                                                             : QStringLiteral("(MSG@mark:%1)\n");
  return form.arg(line);
}

bool OTinyGWriter::writeLine(const QString& line, Kind kind, QString* rest) {
  const bool kill = isKill(line, kind);
  if (kill) m_connection->flush();
  return sendWireForm(wireForm(line, kind), kind, kill, true, rest);
}

bool OTinyGWriter::sendWireForm(const QString& wire, Kind kind, bool kill, bool startsLine, QString* rest) {
  const QByteArray bytes = wire.toUtf8();
  const qint64 written = writeRaw(wire, kind, startsLine);
  // Whatever reached the controller comes back in a footer, also the
  // beginning of a line that the port took only in part.
  if (written > 0 && kind != Kind::Control) m_flow.unacknowledgedBytes += static_cast<int>(written);
  if (written == bytes.size()) {
    m_flow.lastWrittenKind = kind;
    if (kill) {
      clearFlowControlState();
      m_flow.killBlock = true;
      QTimer::singleShot(kKillBlockMs, this, &OTinyGWriter::afterKill);
    }
    return true;
  }
  qCWarning(lcWriter) << "ERROR: send failed!";
  if (rest && written > 0) *rest = QString::fromUtf8(bytes.mid(static_cast<int>(written)));
  return false;
}

qint64 OTinyGWriter::writeRaw(const QString& text, Kind kind, bool startsLine) {
  noteTraffic();
  m_watchdogTimer.start();
  if (!m_connection->isOpen()) return 0;
  const bool toPrimary = kind == Kind::Json || kind == Kind::Control;
  const qint64 written = m_connection->write(text, toPrimary);
  if (written < 1) {
    qCWarning(lcWriter) << "ERROR: failed to write line to connection!";
    return written;
  }
  m_flow.countWrite(m_type, kind, written, startsLine);
  if (startsLine && (kind == Kind::GCode || kind == Kind::Message)) {
    // Far more than the controller holds: only lost replies pile up.
    constexpr size_t kMostAwaited = 256;
    if (m_awaitedReplies.size() == kMostAwaited) m_awaitedReplies.pop_front();
    m_awaitedReplies.push_back({text.trimmed(), utf8Length(text)});
  }
  if (kind == Kind::Json && !text.endsWith(QLatin1Char('\r')) && text.contains(QLatin1String("qr"))) {
    m_otherQueueQueryPending = true;
    m_otherQueueQueryAt.start();
  }
  if (kind != Kind::Control && !m_unansweredSince.isValid()) m_unansweredSince.start();
  if (text.contains(kKillCharacter))
    emit didWriteLine(QStringLiteral("^d (job kill / motion cancel)"), false);
  else if (!text.contains(kWatchdogPing))
    emit didWriteLine(text, false);
  return written;
}

void OTinyGWriter::afterKill() {
  writeRaw(kProgramEnd, Kind::GCode);
  writeRaw(kStatusRequest, Kind::Json);
  m_stuckWriteTimer.start();
  m_watchdogTimer.start();
  m_flow.killBlock = false;
  doWrite();
}

void OTinyGWriter::sendQuery(const QString& key) {
  const QString query = QStringLiteral("{\"%1\":\"\"}\r").arg(key);
  writeRaw(query, Kind::Json);
  // On type 1 an "rx" answer replaces the serial count, so nothing older is
  // awaited.
  if (key == QLatin1String("rx")) {
    m_flow.noteRxQuery();
    if (m_type == TinyGBridge) m_flow.unacknowledgedBytes = query.size();
    else m_flow.unacknowledgedBytes += query.size();
  } else {
    if (key == QLatin1String("qr")) m_flow.noteQrQuery();
    m_flow.unacknowledgedBytes += query.size();
  }
  m_flow.lastWrittenKind = Kind::Json;
}

void OTinyGWriter::noteHeldBack(OFlowControl::GateAnswer answer) {
  switch (answer) {
    case OFlowControl::WaitForResponses:
    case OFlowControl::NoSerialRoom:
    case OFlowControl::NoPlannerRoom:
    case OFlowControl::MarkMustWait:
      break;
    default:
      return;
  }
  if (!m_heldSince.isValid()) m_heldSince.start();
  if (!m_evidenceTimer.isActive()) m_evidenceTimer.start(m_evidenceDelayMs);
}

bool OTinyGWriter::awaitingQueueAnswer() const {
  return (m_evidenceQueryOutstanding && m_evidenceAskedAt.elapsed() < kStuckWriteMs) ||
         (m_otherQueueQueryPending && m_otherQueueQueryAt.elapsed() < kStuckWriteMs);
}

void OTinyGWriter::askForEvidence() {
  if (!hasPendingLine() || m_flow.killBlock || !m_connection->isOpen()) return;
  if (endStuck()) return;
  // Types 5 to 7 answer a question at once, ahead of waiting G-code: one of
  // the writer's own left unanswered for the evidence delay is lost, and
  // nothing was written since that could make a second one mean otherwise.
  const bool ownQuestionLost = OFlowControl::usesLineCredits(m_type) && m_evidenceQueryOutstanding &&
                               !m_otherQueueQueryPending && m_evidenceAskedAt.elapsed() >= m_evidenceDelayMs;
  if (awaitingQueueAnswer() && !ownQuestionLost) {
    m_evidenceTimer.start(m_evidenceDelayMs);
    return;
  }
  // A hold is the user's: nothing is lost while it lasts.
  if (m_status->state() == kHoldingMachineState || m_status->motionState() == OFlowControl::kMotionHolding) return;
  const OFlowControl::GateAnswer held = m_lastGateResult;
  const bool waitsForBytes = held == OFlowControl::NoSerialRoom ||
                             (m_flow.unacknowledgedBytes > 0 && (held == OFlowControl::WaitForResponses ||
                                                                 held == OFlowControl::MarkMustWait));
  askForEvidenceWith(m_type == TinyGBridge && waitsForBytes ? QStringLiteral("rx") : QStringLiteral("qr"));
  m_evidenceDelayMs = std::max(m_quietTimeMs, std::min(2 * m_evidenceDelayMs, kStuckWriteMs));
}

void OTinyGWriter::askForEvidenceWith(const QString& key, bool afterQuietSpell) {
  m_evidenceQueryOutstanding = true;
  m_evidenceAfterQuietSpell = afterQuietSpell;
  m_otherQueueQueryPending = false;
  m_evidenceAskedAt.start();
  sendQuery(key);
}

void OTinyGWriter::takeEvidence(const QJsonObject& object, int footerBytes) {
  const QJsonObject response = object.value(QLatin1String("r")).toObject();
  const QJsonValue queue = response.value(QLatin1String("qr"));
  const bool answersQuery = queue.isDouble() || response.value(QLatin1String("rx")).isDouble();
  if (answersQuery) m_flow.noteQuestionAnswered(m_type);
  if (answersQuery && !m_evidenceQueryOutstanding) m_otherQueueQueryPending = false;
  if (answersQuery && m_evidenceQueryOutstanding) {
    m_evidenceQueryOutstanding = false;
    if (m_flow.settleFromQueueAnswer(m_type, queue.toInt(), m_evidenceAfterQuietSpell))
      m_evidenceDelayMs = m_quietTimeMs;
    if (hasPendingLine()) m_evidenceTimer.start(m_evidenceDelayMs);
    return;
  }
  // A line's reply, or a status report: the controller is getting on. Only
  // a reply ends the quiet time; reports also come while nothing moves on.
  const bool reply = !answersQuery && OFlowControl::answersALine(footerBytes);
  if (m_heldSince.isValid() && (reply || object.contains(QLatin1String("sr")))) m_heldSince.restart();
  if (reply && m_evidenceTimer.isActive()) m_evidenceTimer.start(m_evidenceDelayMs);
}

// A hold or a program stop waits for the user, however long.
bool OTinyGWriter::waitsForUser() const {
  return m_linesHeld || m_status->state() == kHoldingMachineState || m_status->state() == kProgramStopMachineState ||
         m_status->motionState() == OFlowControl::kMotionHolding;
}

bool OTinyGWriter::endStuck() {
  if (m_unansweredSince.isValid() && m_unansweredSince.elapsed() >= m_silenceLimitMs) {
    // The silence is the one report: the line it held is not reported again.
    m_unansweredSince.invalidate();
    m_heldSince.invalidate();
    emit controllerSilent();
    return true;
  }
  return endHeldTooLong();
}

bool OTinyGWriter::endHeldTooLong() {
  if (!m_heldSince.isValid() || m_heldSince.elapsed() < m_silenceLimitMs) return false;
  // A write still unanswered: the controller is silent, and the held line
  // only a consequence. The silence limit tells the cause, or an answer
  // comes and the next look ends the line.
  if (m_unansweredSince.isValid()) return false;
  if (waitsForUser()) {
    m_heldSince.restart();
    return false;
  }
  m_heldSince.invalidate();
  m_evidenceTimer.stop();
  emit lineCannotGo();
  return true;
}

void OTinyGWriter::lineWritten() {
  m_heldSince.invalidate();
  m_evidenceTimer.stop();
  m_evidenceDelayMs = m_quietTimeMs;
  if (!hasPendingLine()) return;
  m_pending = {};
  m_pendingRest = QString();
  emit readyWrite();
}

void OTinyGWriter::readLines(const QStringList& lines) {
  int banner = static_cast<int>(lines.size()) - 1;
  while (banner >= 0 && !isStartupBanner(lines[banner])) --banner;
  if (banner >= 0) {
    bool afterAnswers = m_answeredSinceRestart;
    for (int i = 0; i < banner && !afterAnswers; ++i)
      afterAnswers = answersALine(QJsonDocument::fromJson(lines[i].toUtf8()).object());
    emit restartBannerRead(afterAnswers);
  }
  for (int i = 0; i < lines.size(); ++i) read(lines[i], i < banner);
}

void OTinyGWriter::read(const QString& line, bool beforeRestart) {
  if (line.isEmpty()) return;
  noteTraffic();
  m_unansweredSince.invalidate();
  if (OMachineRunnable::lineKind(line) != Kind::Json) {
    emit didReadLine(line, false);
    return;
  }
  QJsonParseError error{};
  const QJsonObject object = QJsonDocument::fromJson(line.toUtf8(), &error).object();
  if (error.error != QJsonParseError::NoError || object.isEmpty()) {
    if (!beforeRestart) salvageFooter(line);
    emit didReadLine(line, true);
    QTimer::singleShot(0, this, &OTinyGWriter::doWrite);
    return;
  }
  const QJsonArray footer = object.value(QLatin1String("f")).toArray();
  const int status = parseFooter(footer);
  m_repliedLine = QString();
  if (!beforeRestart) takeReply(object, footer);
  emit didReceiveJson(object, status);
  emit didReadLine(line, false);
  QTimer::singleShot(0, this, &OTinyGWriter::doWrite);
}

void OTinyGWriter::takeReply(const QJsonObject& object, const QJsonArray& footer) {
  m_flow.countAcknowledged(m_type, footerBytes(footer));
  const bool reply = answersALine(object);
  if (reply && answersGCode(object)) m_repliedLine = takeRepliedLine(footerBytes(footer));
  if (reply) m_answeredSinceRestart = true;
  if (OFlowControl::usesLineCredits(m_type) && reply) m_flow.returnCredit();
  int rx = 0;
  if (readNumber(object, QStringLiteral("rx"), rx)) {
    m_flow.resyncFromRx(m_type, rx);
    if (OFlowControl::usesLineCredits(m_type) && m_flow.creditQueryOutstanding) {
      m_flow.creditQueryOutstanding = false;
      qCDebug(lcWriterTrace).nospace() << "edgelts resynchronised: " << m_flow.lineCredits << " " << rx;
    }
  }
  const int plannerBefore = m_flow.plannerFree;
  if (readNumber(object, QStringLiteral("qr"), m_flow.plannerFree)) m_flow.creditQueryOutstanding = false;
  if (m_flow.plannerFree != plannerBefore && m_heldSince.isValid()) m_heldSince.restart();
  takeEvidence(object, footerBytes(footer));
}

QString OTinyGWriter::takeRepliedLine(int bytes) {
  const auto found = std::find_if(m_awaitedReplies.begin(), m_awaitedReplies.end(),
                                  [bytes](const AwaitedReply& awaited) { return awaited.bytes == bytes; });
  if (found == m_awaitedReplies.end()) return QString();
  const QString line = found->line;
  m_awaitedReplies.erase(m_awaitedReplies.begin(), std::next(found));
  return line;
}

void OTinyGWriter::salvageFooter(const QString& line) {
  static const QRegularExpression kFooter(QStringLiteral(R"("f":\[\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+))"));
  const QRegularExpressionMatch match = kFooter.match(line);
  if (!match.hasMatch()) return;
  const int bytes = match.captured(3).toInt();
  m_flow.countAcknowledged(m_type, bytes);
  if (OFlowControl::answersALine(bytes)) m_answeredSinceRestart = true;
  if (OFlowControl::usesLineCredits(m_type) && line.startsWith(QLatin1String("{\"r\":")) &&
      OFlowControl::answersALine(bytes))
    m_flow.returnCredit();
}

int OTinyGWriter::parseFooter(const QJsonArray& footer) {
  if (footer.size() < 3) return 0;
  const int version = footer.at(0).toInt();
  if (version != 1) qCWarning(lcWriter) << "mismatched protocol version error:" << version << "expected" << 1;
  return footer.at(1).toInt();
}

void OTinyGWriter::noteTraffic() {
  m_stuckWriteTimer.start();
  m_sinceTraffic.restart();
  m_quietListened.start();
  m_nextQuietLogMs = 0;
}

void OTinyGWriter::logQuietSpell() {
  const DriverWork work = driverWork();
  if (!hasPendingLine() && !work.jobsQueued && !work.awaitingMark && !m_unansweredSince.isValid()) return;
  const qint64 quietMs = m_sinceTraffic.elapsed();
  if (quietMs < m_nextQuietLogMs) return;
  m_nextQuietLogMs = 2 * quietMs;
  const auto seconds = [](qint64 ms) { return QString::number(static_cast<double>(ms) / 1000.0, 'f', 1); };
  const auto no = [](bool yes) { return yes ? QLatin1String("") : QLatin1String("no "); };
  const QString pending =
      hasPendingLine() ? QStringLiteral("pending line \"%1\" for %2 s (%3%4)")
                             .arg(m_pending.text.trimmed().left(40), seconds(m_pendingSince.elapsed()),
                                  OFlowControl::gateName(m_lastGateResult),
                                  m_pendingRest.isNull() ? QLatin1String("") : QLatin1String(", partly written"))
                       : QStringLiteral("no pending line");
  const QString unanswered = m_unansweredSince.isValid()
                                 ? QStringLiteral("a write unanswered for %1 s").arg(seconds(m_unansweredSince.elapsed()))
                                 : QStringLiteral("every write answered");
  const QStringList parts{
      QStringLiteral("quiet for %1 s (%2 s of it listened)").arg(seconds(quietMs), seconds(m_quietListened.elapsed())),
      pending,
      QStringLiteral("connection %1").arg(m_connection->isOpen() ? QLatin1String("open") : QLatin1String("closed")),
      QStringLiteral("driver: %1jobs queued, %2jobs awaiting a mark, %3question to the user")
          .arg(no(work.jobsQueued), no(work.awaitingMark), no(work.asksUser)),
      QStringLiteral("controller %1 the user (state %2, motion %3)")
          .arg(waitsForUser() ? QLatin1String("waiting for") : QLatin1String("not waiting for"))
          .arg(m_status->state())
          .arg(m_status->motionState()),
      QStringLiteral("%1; %2 bytes unacknowledged, %3 credits, planner %4%5%6")
          .arg(unanswered)
          .arg(m_flow.unacknowledgedBytes)
          .arg(m_flow.lineCredits)
          .arg(m_flow.plannerFree)
          .arg(m_flow.killBlock ? QLatin1String(", kill block") : QLatin1String(""),
               m_evidenceQueryOutstanding ? QLatin1String(", evidence query outstanding") : QLatin1String(""))};
  qCInfo(lcWriter).noquote() << parts.join(QLatin1String("; "));
}

void OTinyGWriter::handleStuckWrites() {
  logQuietSpell();
  if (endStuck()) return;
  if (m_status->state() == kHoldingMachineState) return;
  // A query whose answer got lost no longer stands in the way.
  m_evidenceQueryOutstanding = false;
  m_otherQueueQueryPending = false;
  if (hasPendingLine() && !m_evidenceTimer.isActive()) noteHeldBack(m_lastGateResult);
  if (!hasPendingLine()) askWhetherStillThere();
  switch (m_lastGateResult) {
    case OFlowControl::NoSerialRoom:
      // Types 5 to 7 learn nothing about their receive buffer from "rx";
      // their evidence questions settle it.
      if (m_type != TinyGBridge) break;
      sendQuery(QStringLiteral("rx"));
      emit didReadLine(QStringLiteral("tx_timeout"), true);
      break;
    case OFlowControl::WaitForResponses:
    case OFlowControl::MarkMustWait:
      // A response got lost: forget what it would have acknowledged. Types
      // 5 to 7 may still hold those bytes unread; a queue answer settles them.
      if (m_flow.unacknowledgedBytes > 0 && !OFlowControl::usesLineCredits(m_type)) {
        m_flow.unacknowledgedBytes = 0;
        emit didReadLine(QStringLiteral("r_timeout"), true);
        QTimer::singleShot(0, this, &OTinyGWriter::doWrite);
      }
      break;
    case OFlowControl::NoPlannerRoom:
      if (m_flow.creditQueryOutstanding) break;
      if (OFlowControl::usesLineCredits(m_type)) {
        sendQuery(QStringLiteral("rx"));
        emit didReadLine(QStringLiteral("lts_timeout_ignored"), true);
      } else {
        sendQuery(QStringLiteral("qr"));
        emit didReadLine(QStringLiteral("qr_timeout"), true);
      }
      m_flow.creditQueryOutstanding = true;
      break;
    default:
      break;
  }
}

void OTinyGWriter::askWhetherStillThere() {
  if (m_flow.killBlock || !m_connection->isOpen()) return;
  const DriverWork work = driverWork();
  // A machine at rest reports nothing by itself, and the report asked for
  // may have been lost.
  if (work.awaitingRest) {
    sendQuery(QStringLiteral("sr"));
    return;
  }
  const bool awaiting = work.awaitingMark || (work.jobsQueued && !work.asksUser);
  // A write whose reply got lost is asked after before the controller counts
  // as silent, also while the machine waits for the user.
  if (!m_unansweredSince.isValid() && (!awaiting || waitsForUser())) return;
  askForEvidenceWith(QStringLiteral("qr"));
}

void OTinyGWriter::onMotionStateChanged(int motionState) {
  if (motionState == OFlowControl::kMotionStopped && !OFlowControl::usesLineCredits(m_type))
    sendQuery(QStringLiteral("qr"));
}

void OTinyGWriter::onWatchdogChanged(int periodS) {
  qCDebug(lcWriterTrace).nospace() << "VVV TinyGWriter setting Mk3 wdog to " << periodS;
  m_pingEnabled = periodS != 0;
  m_watchdogTimer.setInterval(m_pingEnabled ? periodS * 1000 : kDefaultWatchdogMs);
}

void OTinyGWriter::sendMk3ping() {
  if (m_type == TinyGMk3 && m_pingEnabled && m_status->spindleMode() != 0)
    writeRaw(QString(kWatchdogPing) + QLatin1Char('\n'), Kind::Control);
}

// The line writer: stands between the driver's job queue and the serial
// connection, and lets a line out only when the controller's flow control
// has room for it.
#pragma once

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

#include "link/OFlowControl.h"
#include "link/OListeningClock.h"
#include "link/OMachineRunnable.h"
#include "link/OTinyGType.h"

class OTinyGState;
class OUSBConnection;
class QJsonArray;

// Holds at most one pending line. The driver hands a line in (setNextLine),
// the writer writes it when the gate allows and asks for the next one
// (readyWrite). Every response updates the counters and retries the waiting
// line; nothing else retries it, except the stuck-write timer, which finds
// lost responses and missing credits. Real-time commands (feedhold, resume,
// kill) bypass the gate and go out at once.
//
// Against replies that get lost, spoilt or invented: a reply that is not
// JSON still returns what its footer accounts for, a reply that answers no
// line returns no credit, credits never exceed the window, and every
// kResyncEveryLines lines a query resynchronises the counters ("rx" on
// type 1, "qr" on types 5 to 7, whose answer with room to read every
// unanswered line returns the credits of lost replies at once). A line
// held back while no reply has come for a short quiet time asks for
// evidence: "qr" (type 1 "rx" while it waits for serial room or replies),
// whose answer with enough planner room shows every earlier line answered
// or lost, and so settles their bytes too.
// The quiet time doubles while the answers show nothing, up to the
// stuck-write period. A controller that answers nothing for silenceLimitMs
// after a counted write is reported silent; a line held back that long
// with no sign of progress from a controller that answers ends the job. Both limits count only time in
// which the writer could have read an answer (OListeningClock).
//
// On dual-channel controllers JSON lines, queries and real-time characters go
// to the primary port, G-code and marks to the secondary. GUI thread only.
class OTinyGWriter : public QObject {
  Q_OBJECT
  Q_PROPERTY(OTinyGType type READ type WRITE setType)

public:
  static constexpr int kKillBlockMs = 1000;
  static constexpr int kStuckWriteMs = 1500;
  static constexpr int kDefaultWatchdogMs = 100000;
  static constexpr int kSilenceLimitMs = 10000;
  // A line held back while no reply has come for this long asks for
  // evidence: a reply may be lost, or a queue report may be out of date.
  // Short, because a lost reply must not starve the planner; the doubling
  // keeps the questions few while a full planner runs long moves.
  static constexpr int kOverdueReplyMs = 25;

  // Neither is owned; both outlive the writer.
  OTinyGWriter(OUSBConnection* connection, OTinyGState* status, QObject* parent = nullptr);

  OTinyGType type() const { return m_type; }
  const OFlowControl& flowControl() const { return m_flow; }
  OFlowControl::GateAnswer lastGateResult() const { return m_lastGateResult; }
  bool hasPendingLine() const { return !m_pending.text.isNull(); }
  // The pending line while nothing of it has gone out; null otherwise.
  OMachineRunnable::LineTuple unsentLine() const { return m_pendingRest.isNull() ? m_pending : OMachineRunnable::LineTuple{}; }
  // What the driver has on the controller. A job to send (unless a question
  // to the user holds it) or one awaiting its mark waits on the controller:
  // one gone quiet meanwhile is asked whether it is still there, and the
  // quiet spell is logged with the state of both.
  struct DriverWork {
    bool jobsQueued = false;
    bool awaitingMark = false;
    bool asksUser = false;  // a question to the user holds the top job
    bool awaitingRest = false;  // a job's mark came; a report of rest ends it
  };
  void setDriverWork(std::function<DriverWork()> work) { m_driverWork = std::move(work); }
  // Tests shorten the time after which a controller counts as silent.
  void setSilenceLimitMs(int ms) { m_silenceLimitMs = ms; }
  // The G-code line or mark (as written, without the blanks around it) that the
  // reply being passed on with didReceiveJson answered; null for other
  // replies, and when it cannot be told.
  QString repliedLine() const { return m_repliedLine; }
  bool linesHeld() const { return m_linesHeld; }
  // Tests that play the controller by hand lengthen the quiet time after
  // which a held-back line asks for evidence, to see only their own traffic.
  void setQuietTimeMs(int ms) { m_quietTimeMs = m_evidenceDelayMs = ms; }

signals:
  // A line went out (comment false), or a comment was consumed unsent (true).
  void didWriteLine(QString line, bool comment);
  // A received JSON object and the status code of its footer (0 without one).
  void didReceiveJson(QJsonObject json, int status);
  // Every received line; the writer's own timeout notes with parseError true.
  void didReadLine(QString line, bool parseError = false);
  // The pending place is free: the driver hands in its next line.
  void readyWrite();
  // Nothing came back for the silence limit after a counted write.
  void controllerSilent();
  // The pending line was held back for the silence limit while the
  // controller showed no progress (its queue stayed, no status report came)
  // but answered: never while a write waits for its answer, whose silence
  // is the cause.
  void lineCannotGo();
  // A read brought the controller's start-up banner. Emitted before any line
  // of that read is passed on or frees room, and before anything more is
  // written: the receiver stops what the controller must not get. Whether a
  // reply to a counted line came since start or the last restart: the
  // controller greets a new client before it answers anything, also when it
  // notices the client only after the first lines were written.
  void restartBannerRead(bool afterAnswers);

public slots:
  void setType(OTinyGType type) { m_type = type; }
  // Begins a connection: drops a line still pending from the last one,
  // counters for the type, a kill with its block, then (type 1) the first
  // "rx" query, then readyWrite.
  void start();
  void enterFeedhold();
  // Also lets held lines go.
  void exitFeedhold();
  // Feedhold, and no G-code line goes out until exitFeedhold or a kill: the
  // controller refused a move, and the user decides how to go on.
  void holdLines();
  // Kill: flush the data channel, write the type's kill form; `drainPort`
  // waits until it has left the computer (before sleep).
  void cancelMotion(bool drainPort = false);
  void clearFlowControlState();
  // The controller restarted (its start-up banner came): whatever it held is
  // gone, the counters start over, and type 1 asks for its room again. The
  // pending line stays; the driver drops it when jobs were lost.
  void controllerRestarted();
  // Refused (false) while a line is pending, unless the text is null, which
  // drops the pending line.
  bool setNextLine(const OMachineRunnable::LineTuple& line);
  // A JSON command (an override) that must not wait behind job lines: it
  // goes out ahead of the pending line, as soon as the controller has room
  // for it (OFlowControl::commandGate), in the order given; on dual-channel
  // controllers by the control port.
  void sendCommand(const QString& line);
  // The lines of one read. The lines before its last start-up banner
  // answered a controller that has restarted since: they are passed on
  // (logged, parsed) but free no room.
  void readLines(const QStringList& lines);
  // Waits while received bytes are unread: a banner in them stops the line.
  void doWrite();
  void handleStuckWrites();
  void sendMk3ping();

private:
  OFlowControl::GateAnswer canWrite(const QString& line, OMachineRunnable::LineKind kind);
  // The kind-aware write; true when the whole line went out. When only part
  // of it did, `rest` (if given) receives what is left of the wire form.
  bool writeLine(const QString& line, OMachineRunnable::LineKind kind, QString* rest = nullptr);
  bool sendWireForm(const QString& wire, OMachineRunnable::LineKind kind, bool kill, bool startsLine,
                    QString* rest);
  // One write with the accounting; returns the bytes the port took.
  qint64 writeRaw(const QString& text, OMachineRunnable::LineKind kind, bool startsLine = true);
  void writePendingRest();
  // Writes the waiting commands the gate lets go; true when none is left.
  bool writeCommands();
  void sendQuery(const QString& key);
  void read(const QString& line, bool beforeRestart);
  // A reply's part in the flow control: room, credits, answers to questions.
  void takeReply(const QJsonObject& object, const QJsonArray& footer);
  int parseFooter(const QJsonArray& footer);
  // A reply that is not JSON: its footer still counts when one can be found.
  void salvageFooter(const QString& line);
  void lineWritten();
  // The pending line is held back: ask for evidence after a quiet time.
  void noteHeldBack(OFlowControl::GateAnswer answer);
  // The quiet time is over: "qr" or "rx" as the wait needs.
  void askForEvidence();
  // A query whose answer is taken as evidence (takeEvidence); after a quiet
  // spell no reply is on its way, so its answer may also settle bytes.
  void askForEvidenceWith(const QString& key, bool afterQuietSpell = true);
  // The answer to an evidence query, or a reply that shows progress.
  void takeEvidence(const QJsonObject& object, int footerBytes);
  // Nothing is pending, but the driver waits on the controller (a job's
  // mark, or a write's reply) and the controller has gone quiet: a queue
  // question shows whether it is still there, or a status question whether
  // a job whose mark came is at rest. A live one answers at once (settling
  // replies that got lost); a dead one leaves the question unanswered, which
  // the silence limit reports.
  void askWhetherStillThere();
  bool waitsForUser() const;
  DriverWork driverWork() const { return m_driverWork ? m_driverWork() : DriverWork{}; }
  // Nothing was read or written for a while although a line or a job
  // waits: one log line with what each side waits for, at doubling
  // intervals of the quiet spell, so that a stall explains itself.
  void logQuietSpell();
  // A line was read or written: the quiet spell is over.
  void noteTraffic();
  // Emits controllerSilent when a write went unanswered for the silence
  // limit, else lineCannotGo when the pending line has waited too long (the
  // silence comes first: a line held by a silent controller is only its
  // consequence); true when either was emitted.
  bool endStuck();
  bool endHeldTooLong();
  void afterKill();
  // Pops the awaited line whose reply counts `bytes`, with those before it
  // (their replies were lost); null, popping nothing, when none counts that.
  QString takeRepliedLine(int bytes);
  void onMotionStateChanged(int motionState);
  void onWatchdogChanged(int periodS);
  QString wireForm(const QString& line, OMachineRunnable::LineKind kind) const;

  OUSBConnection* m_connection;
  OTinyGState* m_status;
  OTinyGType m_type = TinyGDualOld;
  OFlowControl m_flow;
  OFlowControl::GateAnswer m_lastGateResult = OFlowControl::MayWrite;
  OMachineRunnable::LineTuple m_pending;
  // The part of the pending line's wire form that the port has not taken
  // yet; null while nothing of it has gone out.
  QString m_pendingRest;
  // Commands waiting to go ahead of the pending line, each ending in "\n".
  QStringList m_commands;
  bool m_pingEnabled = false;
  bool m_answeredSinceRestart = false;
  std::function<DriverWork()> m_driverWork;
  // Since the last read or write, and the quiet time from which the next
  // log line of the spell is due (the first at the spell's first tick).
  QElapsedTimer m_sinceTraffic;
  qint64 m_nextQuietLogMs = 0;
  // Since the pending line was handed in: one handed in just before the
  // log line is no stall.
  QElapsedTimer m_pendingSince;
  int m_silenceLimitMs = kSilenceLimitMs;
  // Both count only time in which the writer could read an answer.
  OListeningClock m_listening{this};
  // Runs from the first counted write that nothing has answered yet.
  OListeningStopwatch m_unansweredSince{m_listening};
  // Runs while the pending line is held back with no sign of progress.
  OListeningStopwatch m_heldSince{m_listening};
  // Runs from the last read or write: a quiet spell much longer on the
  // wall clock than listened tells of a starved or blocked thread.
  OListeningStopwatch m_quietListened{m_listening};
  // Whether a queue question of the writer's, or of a job, waits for its
  // answer (which cannot be told from the other's). One unanswered for the
  // stuck-write period counts as lost.
  bool awaitingQueueAnswer() const;
  bool m_evidenceQueryOutstanding = false;
  bool m_evidenceAfterQuietSpell = true;
  QElapsedTimer m_evidenceAskedAt;
  bool m_otherQueueQueryPending = false;
  QElapsedTimer m_otherQueueQueryAt;
  int m_quietTimeMs = kOverdueReplyMs;
  int m_evidenceDelayMs = kOverdueReplyMs;
  // G-code lines and marks written and not answered yet, oldest first: the
  // controller answers them in order, each reply counting the line's bytes.
  struct AwaitedReply {
    QString line;
    int bytes = 0;
  };
  std::deque<AwaitedReply> m_awaitedReplies;
  QString m_repliedLine;
  bool m_linesHeld = false;
  QTimer m_stuckWriteTimer;
  QTimer m_watchdogTimer;
  QTimer m_evidenceTimer;
};

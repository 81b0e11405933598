// The line writer's picture of the controller's buffers, and the gate that
// decides from it whether the next line may go out.
#pragma once

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdint>

#include "link/OMachineRunnable.h"
#include "link/OTinyGType.h"

// Three schemes by controller type: byte counting against the serial receive
// buffer plus the planner count (type 1), the planner count with a cap on
// unacknowledged bytes (types 2 to 4), line credits (types 5 to 7) within
// the bytes of their receive buffer. Lengths are UTF-8 bytes, as the
// controller counts them.
struct OFlowControl {
  using Kind = OMachineRunnable::LineKind;

  enum GateAnswer : int {
    MayWrite = 0,
    WaitForResponses = -1,  // a response is due first, or the kill block is on
    NoSerialRoom = -2,      // the controller's serial buffer is too full
    NoPlannerRoom = -3,     // no planner room, or no line credit
    MotionHolding = -4,
    NothingToSend = -5,     // the line is consumed without being written
    MarkMustWait = -7,      // until the controller is empty and stopped
  };

  // The answer's name, for the log.
  static QLatin1String gateName(GateAnswer answer);

  static constexpr int kSerialUntracked = 255;
  static constexpr int kSerialReserveBytes = 52;
  // "!%~\n": what a command must leave free in the serial buffer of type 1.
  static constexpr int kKillSequenceBytes = 4;
  static constexpr int kPlannerLowMark = 4;
  static constexpr int kPlannerEmpty = 28;
  static constexpr int kUnacknowledgedCap = 1000;
  static constexpr int kCreditsAfterReset = 15;  // also the most lines in flight
  // Types 5 to 7 answer a line when they read it from this buffer, and read
  // G-code only while their planner has room: what is written and not yet
  // answered may wait there. G-code and marks keep room free for a JSON
  // line and the writer's own questions, which the controller reads ahead.
  static constexpr int kReceiveBufferBytes = 1024;
  static constexpr int kControlLineRoomBytes = 256;
  // Lines the line-mode firmware buffers; its "rx" reports the free ones.
  static constexpr int kControllerLineSlots = 4;
  // Types 1 and 5 to 7 ask again after this many lines: type 1 "rx", its
  // serial room; types 5 to 7 "qr", whose answer with planner room settles
  // the credits of replies that got lost (an "rx" answer may only lower
  // them, so a lost reply would shrink the window until the next question).
  static constexpr int kResyncEveryLines = 200;
  static constexpr int kMotionStopped = 0;
  static constexpr int kMotionHolding = 2;

  // Types 5 to 7; the others count planner buffers.
  static bool usesLineCredits(OTinyGType type) { return type >= TinyGSingle; }
  // The types whose counters a question every kResyncEveryLines lines
  // resynchronises: type 1 and types 5 to 7.
  static bool resyncsPeriodically(OTinyGType type) { return type == TinyGBridge || usesLineCredits(type); }

  int serialFree = kSerialUntracked;
  int plannerFree = kPlannerEmpty;
  int unacknowledgedBytes = 0;  // never below 0
  int lineCredits = 4;
  // Replies that answered a line since the connection began (types 5 to 7).
  std::uint64_t linesAnswered = 0;
  bool creditQueryOutstanding = false;
  Kind lastWrittenKind = Kind::Empty;
  bool killBlock = false;
  // Counted writes since the connection began, and their values when the
  // last "rx" query went out.
  std::uint64_t linesWritten = 0;
  std::uint64_t bytesWritten = 0;
  std::uint64_t linesAtRxQuery = 0;
  std::uint64_t bytesAtRxQuery = 0;
  // The same when the last "qr" query went out.
  std::uint64_t linesAtQrQuery = 0;
  std::uint64_t bytesAtQrQuery = 0;

  // Whether a line of `length` bytes and `kind` may be written now to a
  // controller of `type` in `motionState`. Comments and empty lines are
  // NothingToSend; real-time lines always MayWrite.
  GateAnswer gate(OTinyGType type, int motionState, int length, Kind kind) const;
  // Whether a JSON command of `length` bytes that goes ahead of job lines (an
  // override) may be written now. It waits for no earlier response: dual-
  // channel controllers read it on their control port at once; the others
  // need only the room it takes in their receive buffer, beside the room a
  // kill needs on type 1.
  GateAnswer commandGate(OTinyGType type, int length) const;
  // A write of `bytes` (at least 1) went out; `startsLine` is false for the
  // rest of a line that the port took only in part, which costs no credit.
  void countWrite(OTinyGType type, Kind kind, qint64 bytes, bool startsLine);
  // A response footer accounted for `bytes` bytes.
  void countAcknowledged(OTinyGType type, int bytes);
  // A response came back: one credit more, never beyond the window (a stray
  // reply must not let more lines into the controller than it takes).
  void returnCredit() {
    lineCredits = std::min(kCreditsAfterReset, lineCredits + 1);
    linesAnswered = std::min(linesWritten, linesAnswered + 1);
  }
  // Whether a reply with this footer byte count answers a line: the
  // controller counts the line's bytes. A reply without them (a stray one,
  // the start-up banner) returns no credit.
  static bool answersALine(int footerBytes) { return footerBytes > 0; }
  // An "rx" query went out.
  void noteRxQuery();
  // The question that resynchronises the counters of `type`, and whether it
  // is time for it.
  static QLatin1String resyncKey(OTinyGType type);
  bool needsResync(OTinyGType type) const;
  // The answer `rx` to the last "rx" query: the controller's free room when
  // it answered; what was written after the query had not reached it. On
  // type 1 it sets the serial count and the unacknowledged bytes. On types 5
  // to 7 it is taken only when it can be a count of free line slots (1 to
  // kControllerLineSlots; the public firmware answers 254, in bytes), and
  // then only lowers the credits: it may show lines waiting that the
  // counted replies do not, never replies that did not come, nor bytes
  // gone from the receive buffer.
  void resyncFromRx(OTinyGType type, int rx);
  // A "qr" query went out.
  void noteQrQuery();
  // The answer `queueFree` to the last "qr" query. Types 5 to 7 read a
  // question ahead of waiting G-code, and G-code only while
  // kPlannerLowMark buffers are free: only when the answer leaves room to
  // read every line written before the question and not yet answered are
  // those lines out of the receive buffer, or about to be, when anything
  // written after the answer arrives; their credits come back then. Their
  // bytes are forgotten only when the question followed a quiet spell
  // (`afterQuietSpell`): no reply was on its way, so the missing ones are
  // lost; otherwise replies still coming would free them twice. Other
  // types take any answer with room. True when it settled.
  bool settleFromQueueAnswer(OTinyGType type, int queueFree, bool afterQuietSpell);
  // An "rx" or "qr" answer came. Types 5 to 7 read JSON lines in order,
  // ahead of G-code: one written before the question was read before it,
  // so its reply came first or is lost, and the wait for it ends (the bytes
  // of a lost reply would otherwise hold the next line until a quiet spell).
  void noteQuestionAnswered(OTinyGType type);
  // Planner empty, credits full, nothing unacknowledged, no last kind, no
  // reply due for what was written before.
  void reset();
};

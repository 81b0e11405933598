#include "link/OFlowControl.h"

#include <algorithm>

QLatin1String OFlowControl::gateName(GateAnswer answer) {
  switch (answer) {
    case MayWrite: return QLatin1String("may write");
    case WaitForResponses: return QLatin1String("waits for responses");
    case NoSerialRoom: return QLatin1String("no serial room");
    case NoPlannerRoom: return QLatin1String("no planner room");
    case MotionHolding: return QLatin1String("motion holding");
    case NothingToSend: return QLatin1String("nothing to send");
    case MarkMustWait: return QLatin1String("mark must wait");
  }
  return QLatin1String("unknown");
}

OFlowControl::GateAnswer OFlowControl::gate(OTinyGType type, int motionState, int length, Kind kind) const {
  if (length == 0 || kind == Kind::Comment) return NothingToSend;
  if (kind == Kind::Control) return MayWrite;
  if (type == TinyGBridge && serialFree < kSerialUntracked && serialFree - length < kSerialReserveBytes) {
    // A line that the reserve rule would hold back even in an empty buffer
    // (the 226-byte status report setup against 254 free bytes) goes alone.
    const bool neverFits = length + kSerialReserveBytes > kSerialUntracked - 1;
    if (!neverFits || unacknowledgedBytes != 0 || length > serialFree) return NoSerialRoom;
  }
  const bool countsPlanner = !usesLineCredits(type);
  if (kind == Kind::Message && countsPlanner &&
      (unacknowledgedBytes > 0 || plannerFree < kPlannerEmpty || motionState != kMotionStopped))
    return MarkMustWait;
  // JSON lines are read ahead of waiting G-code and go one at a time, so
  // only what waits for planner room is measured against the buffer.
  if (!countsPlanner && (kind == Kind::GCode || kind == Kind::Message) &&
      unacknowledgedBytes + length > kReceiveBufferBytes - kControlLineRoomBytes)
    return NoSerialRoom;
  if (kind == Kind::GCode) {
    if (countsPlanner ? plannerFree <= kPlannerLowMark : lineCredits <= 0) return NoPlannerRoom;
    if (motionState == kMotionHolding) return MotionHolding;
  }
  // A mark, a JSON line or a query waits for its response before anything else.
  if ((lastWrittenKind == Kind::Message || lastWrittenKind == Kind::Json) && unacknowledgedBytes > 0)
    return WaitForResponses;
  if (type != TinyGBridge && countsPlanner && unacknowledgedBytes > kUnacknowledgedCap)
    return WaitForResponses;
  return killBlock ? WaitForResponses : MayWrite;
}

OFlowControl::GateAnswer OFlowControl::commandGate(OTinyGType type, int length) const {
  if (killBlock) return WaitForResponses;
  if (type == TinyGBridge && serialFree < kSerialUntracked && serialFree - length < kKillSequenceBytes)
    return NoSerialRoom;
  if (usesLineCredits(type) && unacknowledgedBytes + length > kReceiveBufferBytes) return NoSerialRoom;
  return MayWrite;
}

void OFlowControl::countWrite(OTinyGType type, Kind kind, qint64 bytes, bool startsLine) {
  if (kind == Kind::Control) return;
  if (type == TinyGBridge) serialFree = static_cast<int>(std::max<qint64>(0, serialFree - bytes));
  if (usesLineCredits(type) && startsLine) --lineCredits;
  if (startsLine) ++linesWritten;
  bytesWritten += static_cast<std::uint64_t>(bytes);
}

void OFlowControl::noteRxQuery() {
  linesAtRxQuery = linesWritten;
  bytesAtRxQuery = bytesWritten;
}

QLatin1String OFlowControl::resyncKey(OTinyGType type) {
  return usesLineCredits(type) ? QLatin1String("qr") : QLatin1String("rx");
}

bool OFlowControl::needsResync(OTinyGType type) const {
  if (!resyncsPeriodically(type)) return false;
  const std::uint64_t linesAtQuery = usesLineCredits(type) ? linesAtQrQuery : linesAtRxQuery;
  return linesWritten - linesAtQuery >= kResyncEveryLines;
}

void OFlowControl::resyncFromRx(OTinyGType type, int rx) {
  const int linesSince = static_cast<int>(linesWritten - linesAtRxQuery);
  const int bytesSince = static_cast<int>(bytesWritten - bytesAtRxQuery);
  if (type == TinyGBridge) {
    serialFree = std::clamp(rx - bytesSince, 0, kSerialUntracked);
    unacknowledgedBytes = bytesSince;
  } else if (!usesLineCredits(type)) {
    serialFree = rx;
  } else if (rx > 0 && rx <= kControllerLineSlots) {  // at 0 more lines may wait than the answer can tell
    // Answered in order: everything before the query has its reply.
    const int waiting = kControllerLineSlots - rx;
    lineCredits = std::min(lineCredits, kCreditsAfterReset - waiting - linesSince);
  }
}

void OFlowControl::noteQrQuery() {
  linesAtQrQuery = linesWritten;
  bytesAtQrQuery = bytesWritten;
}

bool OFlowControl::settleFromQueueAnswer(OTinyGType type, int queueFree, bool afterQuietSpell) {
  if (queueFree <= 0) return false;
  if (usesLineCredits(type)) {
    const std::uint64_t unanswered = linesAtQrQuery - std::min(linesAnswered, linesAtQrQuery);
    // With F free the controller reads F - kPlannerLowMark + 1 lines before it is full.
    if (static_cast<std::uint64_t>(std::max(0, queueFree - kPlannerLowMark + 1)) < unanswered) return false;
    lineCredits = kCreditsAfterReset - static_cast<int>(linesWritten - linesAtQrQuery);
    linesAnswered = std::max(linesAnswered, linesAtQrQuery);
    // Replies still on their way would take their bytes off a second time.
    if (!afterQuietSpell) return true;
  }
  unacknowledgedBytes = static_cast<int>(bytesWritten - bytesAtQrQuery);
  return true;
}

void OFlowControl::noteQuestionAnswered(OTinyGType type) {
  if (usesLineCredits(type) && lastWrittenKind == Kind::Json) lastWrittenKind = Kind::Empty;
}

void OFlowControl::countAcknowledged(OTinyGType type, int bytes) {
  if (bytes == 0) return;
  if (type == TinyGBridge) serialFree = std::min(kSerialUntracked, serialFree + bytes);
  unacknowledgedBytes = std::max(0, unacknowledgedBytes - bytes);
}

void OFlowControl::reset() {
  plannerFree = kPlannerEmpty;
  lineCredits = kCreditsAfterReset;
  unacknowledgedBytes = 0;
  lastWrittenKind = Kind::Empty;
  // What the controller held is gone: no reply is due for it.
  linesAnswered = linesWritten;
}

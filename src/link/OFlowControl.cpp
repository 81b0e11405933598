#include "link/OFlowControl.h"

#include <algorithm>

OFlowControl::GateAnswer OFlowControl::gate(OTinyGType type, int motionState, int length, Kind kind) const {
  if (length == 0 || kind == Kind::Comment) return NothingToSend;
  if (kind == Kind::Control) return MayWrite;
  if (type == TinyGBridge && serialFree < kSerialUntracked && serialFree - length < kSerialReserveBytes)
    return NoSerialRoom;
  const bool countsPlanner = !usesLineCredits(type);
  if (kind == Kind::Message && countsPlanner &&
      (unacknowledgedBytes > 0 || plannerFree < kPlannerEmpty || motionState != kMotionStopped))
    return MarkMustWait;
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

void OFlowControl::countWrite(OTinyGType type, Kind kind, qint64 bytes, bool startsLine) {
  if (kind == Kind::Control) return;
  if (type == TinyGBridge) serialFree = static_cast<int>(std::max<qint64>(0, serialFree - bytes));
  if (usesLineCredits(type) && startsLine) --lineCredits;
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
}

// The line writer's picture of the controller's buffers, and the gate that
// decides from it whether the next line may go out.
#pragma once

#include <QtGlobal>

#include "link/OMachineRunnable.h"
#include "link/OTinyGType.h"

// Three schemes by controller type: byte counting against the serial receive
// buffer plus the planner count (type 1), the planner count with a cap on
// unacknowledged bytes (types 2 to 4), line credits (types 5 to 7). Lengths
// are UTF-8 bytes, as the controller counts them.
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

  static constexpr int kSerialUntracked = 255;
  static constexpr int kSerialReserveBytes = 52;
  static constexpr int kPlannerLowMark = 4;
  static constexpr int kPlannerEmpty = 28;
  static constexpr int kUnacknowledgedCap = 1000;
  static constexpr int kCreditsAfterReset = 15;
  static constexpr int kMotionStopped = 0;
  static constexpr int kMotionHolding = 2;

  // Types 5 to 7; the others count planner buffers.
  static bool usesLineCredits(OTinyGType type) { return type >= TinyGSingle; }

  int serialFree = kSerialUntracked;
  int plannerFree = kPlannerEmpty;
  int unacknowledgedBytes = 0;  // never below 0
  int lineCredits = 4;
  bool creditQueryOutstanding = false;
  Kind lastWrittenKind = Kind::Empty;
  bool killBlock = false;

  // Whether a line of `length` bytes and `kind` may be written now to a
  // controller of `type` in `motionState`. Comments and empty lines are
  // NothingToSend; real-time lines always MayWrite.
  GateAnswer gate(OTinyGType type, int motionState, int length, Kind kind) const;
  // A write of `bytes` (at least 1) went out; `startsLine` is false for the
  // rest of a line that the port took only in part, which costs no credit.
  void countWrite(OTinyGType type, Kind kind, qint64 bytes, bool startsLine);
  // A response footer accounted for `bytes` bytes.
  void countAcknowledged(OTinyGType type, int bytes);
  // Planner empty, credits full, nothing unacknowledged, no last kind.
  void reset();
};

#include "link/OFlowControl.h"

#include <gtest/gtest.h>

namespace {

using Kind = OMachineRunnable::LineKind;
using Answer = OFlowControl::GateAnswer;

constexpr int kStopped = 0;
constexpr int kRunning = 1;
constexpr int kHolding = 2;

// Counters of a case; anything not named keeps the state after a reset of a
// started connection: serial buffer untracked, planner empty, credits full.
struct Counters {
  int serialFree = OFlowControl::kSerialUntracked;
  int plannerFree = OFlowControl::kPlannerEmpty;
  int unacknowledged = 0;
  int credits = OFlowControl::kCreditsAfterReset;
  Kind lastKind = Kind::GCode;
  bool killBlock = false;
};

OFlowControl flowWith(const Counters& c) {
  OFlowControl flow;
  flow.serialFree = c.serialFree;
  flow.plannerFree = c.plannerFree;
  flow.unacknowledgedBytes = c.unacknowledged;
  flow.lineCredits = c.credits;
  flow.lastWrittenKind = c.lastKind;
  flow.killBlock = c.killBlock;
  return flow;
}

TEST(FlowControlTest, GateAnswersByControllerType) {
  struct Case {
    const char* name;
    OTinyGType type;
    Counters counters;
    int motion;
    int length;
    Kind kind;
    Answer expected;
  };
  constexpr Kind kGCode = Kind::GCode;
  constexpr Kind kJson = Kind::Json;
  constexpr Kind kMark = Kind::Message;
  // clang-format off
  const Case kCases[] = {
      // Every type
      {"empty line is consumed", TinyGSingle, {}, kStopped, 0, kGCode, Answer::NothingToSend},
      {"comment is consumed", TinyGBridge, {0}, kStopped, 12, Kind::Comment, Answer::NothingToSend},
      {"real-time passes full buffers and the kill block", TinyGBridge, {0, 0, 500, 0, kJson, true}, kHolding, 2,
       Kind::Control, Answer::MayWrite},

      // Type 1: byte counting
      {"type 1 before the first rx answer", TinyGBridge, {0}, kStopped, 9, kGCode, Answer::NoSerialRoom},
      {"type 1 leaves 51 bytes: waits", TinyGBridge, {60}, kStopped, 9, kGCode, Answer::NoSerialRoom},
      {"type 1 leaves 52 bytes: goes", TinyGBridge, {61}, kStopped, 9, kGCode, Answer::MayWrite},
      {"type 1 JSON waits for room too", TinyGBridge, {60}, kStopped, 9, kJson, Answer::NoSerialRoom},
      {"type 1 untracked buffer", TinyGBridge, {255}, kStopped, 250, kGCode, Answer::MayWrite},
      {"type 1 planner low", TinyGBridge, {200, 4}, kStopped, 9, kGCode, Answer::NoPlannerRoom},
      {"type 1 holding", TinyGBridge, {200, 5}, kHolding, 9, kGCode, Answer::MotionHolding},
      {"type 1 JSON ignores planner and hold", TinyGBridge, {200, 0}, kHolding, 9, kJson, Answer::MayWrite},
      {"type 1 mark, bytes unacknowledged", TinyGBridge, {200, 28, 10}, kStopped, 20, kMark, Answer::MarkMustWait},
      {"type 1 mark, planner not empty", TinyGBridge, {200, 27}, kStopped, 20, kMark, Answer::MarkMustWait},
      {"type 1 mark while moving", TinyGBridge, {200}, kRunning, 20, kMark, Answer::MarkMustWait},
      {"type 1 mark, empty and stopped", TinyGBridge, {200}, kStopped, 20, kMark, Answer::MayWrite},
      {"type 1 after a query", TinyGBridge, {200, 28, 10, 0, kJson}, kStopped, 9, kGCode, Answer::WaitForResponses},
      {"type 1 has no byte cap", TinyGBridge, {255, 28, 5000}, kStopped, 9, kGCode, Answer::MayWrite},
      {"type 1 in the kill block", TinyGBridge, {200, 28, 0, 0, kGCode, true}, kStopped, 9, kGCode,
       Answer::WaitForResponses},

      // Type 2: planner count and byte cap
      {"type 2 ignores the serial count", TinyGDualOld, {10}, kStopped, 60, kGCode, Answer::MayWrite},
      {"type 2 planner low", TinyGDualOld, {255, 4}, kStopped, 9, kGCode, Answer::NoPlannerRoom},
      {"type 2 holding", TinyGDualOld, {255, 20}, kHolding, 9, kGCode, Answer::MotionHolding},
      {"type 2 mark while moving", TinyGDualOld, {}, kRunning, 20, kMark, Answer::MarkMustWait},
      {"type 2 mark, empty and stopped", TinyGDualOld, {}, kStopped, 20, kMark, Answer::MayWrite},
      {"type 2 after a mark", TinyGDualOld, {255, 28, 20, 0, kMark}, kStopped, 9, kGCode, Answer::WaitForResponses},
      {"type 2 at the byte cap", TinyGDualOld, {255, 28, 1000}, kStopped, 9, kGCode, Answer::MayWrite},
      {"type 2 over the byte cap", TinyGDualOld, {255, 28, 1001}, kStopped, 9, kGCode, Answer::WaitForResponses},
      {"type 2 JSON over the byte cap", TinyGDualOld, {255, 0, 1001}, kStopped, 9, kJson, Answer::WaitForResponses},
      {"type 2 in the kill block", TinyGDualOld, {255, 28, 0, 0, kGCode, true}, kStopped, 9, kJson,
       Answer::WaitForResponses},

      // Type 5: line credits
      {"type 5 without credit", TinyGSingle, {255, 28, 0, 0}, kStopped, 9, kGCode, Answer::NoPlannerRoom},
      {"type 5 holding", TinyGSingle, {255, 28, 0, 1}, kHolding, 9, kGCode, Answer::MotionHolding},
      {"type 5 ignores the planner count", TinyGSingle, {255, 0, 0, 1}, kStopped, 9, kGCode, Answer::MayWrite},
      {"type 5 JSON needs no credit", TinyGSingle, {255, 28, 0, 0}, kStopped, 9, kJson, Answer::MayWrite},
      {"type 5 mark goes while moving", TinyGSingle, {255, 0, 300, 0}, kRunning, 20, kMark, Answer::MayWrite},
      {"type 5 after a JSON line", TinyGSingle, {255, 28, 10, 5, kJson}, kStopped, 9, kGCode,
       Answer::WaitForResponses},
      {"type 5 G-code fills the receive buffer up to the room for JSON", TinyGSingle, {255, 28, 759, 5}, kStopped,
       9, kGCode, Answer::MayWrite},
      {"type 5 G-code past it waits", TinyGSingle, {255, 28, 760, 5}, kStopped, 9, kGCode, Answer::NoSerialRoom},
      {"type 5 mark past it waits", TinyGSingle, {255, 28, 760, 5}, kRunning, 20, kMark, Answer::NoSerialRoom},
      {"type 5 JSON is read ahead: no byte gate", TinyGSingle, {255, 28, 768, 0}, kStopped, 240, kJson,
       Answer::MayWrite},
      {"type 7 the same", TinyGVurdo, {255, 28, 5000, 5}, kStopped, 9, kGCode, Answer::NoSerialRoom},
      {"type 5 in the kill block", TinyGSingle, {255, 28, 0, 15, Kind::Empty, true}, kStopped, 9, kGCode,
       Answer::WaitForResponses},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(flowWith(c.counters).gate(c.type, c.motion, c.length, c.kind), c.expected);
  }
}

TEST(FlowControlTest, WritesAndFootersMoveTheCounters) {
  struct Case {
    const char* name;
    OTinyGType type;
    Counters before;
    Kind kind;
    int written;  // bytes of a write; 0 for none
    bool startsLine;
    int acknowledged;  // footer byte count; 0 for none
    Counters after;
  };
  // clang-format off
  const Case kCases[] = {
      {"type 1 write takes serial room, never below 0", TinyGBridge, {30}, Kind::GCode, 40, true, 0, {0}},
      {"type 1 write starts tracking the serial buffer", TinyGBridge, {255}, Kind::Json, 10, true, 0, {245}},
      {"type 1 footer returns room up to 255", TinyGBridge, {250, 28, 30}, Kind::GCode, 0, true, 10,
       {255, 28, 20}},
      {"footer never goes below 0", TinyGDualOld, {255, 28, 4}, Kind::GCode, 0, true, 10, {255, 28, 0}},
      {"type 2 write leaves serial and credits alone", TinyGDualOld, {}, Kind::GCode, 10, true, 0, {}},
      {"type 5 line costs a credit", TinyGSingle, {255, 28, 0, 1}, Kind::GCode, 10, true, 0, {255, 28, 0, 0}},
      {"type 5 query costs a credit", TinyGSingle, {255, 28, 0, 0}, Kind::Json, 10, true, 0, {255, 28, 0, -1}},
      {"rest of a line costs no credit", TinyGSingle, {255, 28, 0, 5}, Kind::GCode, 4, false, 0, {255, 28, 0, 5}},
      {"real-time is not counted", TinyGBridge, {100, 28, 0, 5}, Kind::Control, 4, true, 0, {100, 28, 0, 5}},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OFlowControl flow = flowWith(c.before);
    if (c.written) flow.countWrite(c.type, c.kind, c.written, c.startsLine);
    if (c.acknowledged) flow.countAcknowledged(c.type, c.acknowledged);
    EXPECT_EQ(flow.serialFree, c.after.serialFree);
    EXPECT_EQ(flow.plannerFree, c.after.plannerFree);
    EXPECT_EQ(flow.unacknowledgedBytes, c.after.unacknowledged);
    EXPECT_EQ(flow.lineCredits, c.after.credits);
  }
}

// An "rx" answer on types 5 to 7 counts free line slots only from 1 to 4:
// it may show lines waiting that the credits do not, never raise them nor
// free bytes. A queue answer with planner room shows every line before it
// answered.
TEST(FlowControlTest, AnswersResynchroniseTheCreditsOnlyAsFarAsTheyProve) {
  struct Case {
    const char* name;
    int credits;
    int linesAfterQuery;  // lines of 20 bytes written after the query
    int rx;               // the "rx" answer; 0 for a queue answer with room instead
    int creditsAfter;
    int unacknowledgedAfter;
  };
  // clang-format off
  const Case kCases[] = {
      {"bytes are no slot count", 2, 0, 254, 2, 100},
      {"a negative answer is no slot count", 2, 0, -1, 2, 100},
      {"free slots never raise the credits", 2, 0, 4, 2, 100},
      {"waiting lines lower them", 14, 1, 1, 11, 100},
      {"queue room settles lost replies", 2, 3, 0, 12, 60},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OFlowControl flow = flowWith({255, 28, 100, c.credits});
    if (c.rx) flow.noteRxQuery();
    else flow.noteQrQuery();
    for (int i = 0; i < c.linesAfterQuery; ++i) flow.countWrite(TinyGSingle, Kind::GCode, 20, true);
    flow.lineCredits = c.credits;  // with the replies that came so far
    if (c.rx) flow.resyncFromRx(TinyGSingle, c.rx);
    else EXPECT_TRUE(flow.settleFromQueueAnswer(TinyGSingle, 48, true));
    EXPECT_EQ(flow.lineCredits, c.creditsAfter);
    EXPECT_EQ(flow.unacknowledgedBytes, c.unacknowledgedAfter);
  }
  EXPECT_FALSE(OFlowControl::answersALine(0));  // a stray reply, the start-up banner
  EXPECT_TRUE(OFlowControl::answersALine(5));
}

// Types 5 to 7 read a question ahead of G-code that waits for planner room
// (fewer than 4 of 48 buffers free): a queue answer settles lost replies
// only when it leaves room to read every line written before it, and their
// bytes only after a quiet spell, when no reply is on its way that would
// free them a second time.
TEST(FlowControlTest, QueueAnswerSettlesOnlyLinesTheControllerCouldHaveRead) {
  struct Case {
    const char* name;
    OTinyGType type;
    int repliesBefore;  // of 10 lines of 20 bytes written before the query
    int queueFree;
    bool afterQuietSpell;
    bool settles;
    bool settlesBytes;
  };
  // clang-format off
  const Case kCases[] = {
      {"every reply came: nothing to prove", TinyGSingle, 10, 1, true, true, true},
      {"a full planner may hold lines back", TinyGSingle, 7, 3, true, false, false},
      {"room for fewer lines than unanswered", TinyGSingle, 7, 5, true, false, false},
      {"room for every unanswered line", TinyGSingle, 7, 6, true, true, true},
      {"replies may still come: credits only", TinyGSingle, 7, 48, false, true, false},
      {"type 6 the same", TinyGMk3, 0, 13, true, true, true},
      {"type 7 the same", TinyGVurdo, 0, 12, true, false, false},
      {"no room on a planner-counting type", TinyGDual, 0, 0, true, false, false},
      {"any room on a planner-counting type", TinyGDual, 0, 1, false, true, true},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OFlowControl flow;
    flow.reset();
    for (int i = 0; i < 10; ++i) flow.countWrite(c.type, Kind::GCode, 20, true);
    flow.unacknowledgedBytes = 200;
    for (int i = 0; i < c.repliesBefore; ++i) {
      flow.countAcknowledged(c.type, 20);
      if (OFlowControl::usesLineCredits(c.type)) flow.returnCredit();
    }
    flow.countWrite(c.type, Kind::Json, 10, true);  // the query and its answer
    flow.unacknowledgedBytes += 10;
    flow.noteQrQuery();
    flow.countAcknowledged(c.type, 10);
    if (OFlowControl::usesLineCredits(c.type)) flow.returnCredit();
    flow.countWrite(c.type, Kind::GCode, 20, true);  // a line after the query
    flow.unacknowledgedBytes += 20;
    const OFlowControl before = flow;

    EXPECT_EQ(flow.settleFromQueueAnswer(c.type, c.queueFree, c.afterQuietSpell), c.settles);
    EXPECT_EQ(flow.unacknowledgedBytes, c.settlesBytes ? 20 : before.unacknowledgedBytes);
    if (OFlowControl::usesLineCredits(c.type)) {
      EXPECT_EQ(flow.lineCredits, c.settles ? 14 : before.lineCredits);
    }
  }
}

// A JSON line waits for its reply before anything else. Types 5 to 7 read
// JSON lines in order, so the answer to a later question shows that reply
// came or is lost: the bytes of a lost one no longer hold the next line back.
// The other types wait for every byte.
TEST(FlowControlTest, AnswerToAQuestionEndsTheWaitForAJsonReply) {
  const struct {
    const char* name;
    OTinyGType type;
    Answer after;
  } kCases[] = {
      {"type 5", TinyGSingle, Answer::MayWrite},
      {"type 7", TinyGVurdo, Answer::MayWrite},
      {"type 2", TinyGDualOld, Answer::WaitForResponses},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    OFlowControl flow;
    flow.reset();
    flow.countWrite(c.type, Kind::Json, 20, true);  // its reply got lost
    flow.countWrite(c.type, Kind::Json, 10, true);  // the question
    flow.unacknowledgedBytes = 30;
    flow.lastWrittenKind = Kind::Json;
    flow.countAcknowledged(c.type, 10);
    EXPECT_EQ(flow.gate(c.type, kStopped, 9, Kind::GCode), Answer::WaitForResponses);
    flow.noteQuestionAnswered(c.type);
    EXPECT_EQ(flow.gate(c.type, kStopped, 9, Kind::GCode), c.after);
    EXPECT_EQ(flow.unacknowledgedBytes, 20);  // a reply may still come for all the writer knows
  }
}

// Every kResyncEveryLines lines type 1 asks for its serial room and types 5
// to 7 for the queue, whose answer can return the credits of lost replies;
// an "rx" query in between (after a stuck write) does not put theirs off.
// Types 2 to 4 never ask.
TEST(FlowControlTest, ResyncAsksTheQuestionThatSettlesTheScheme) {
  const struct {
    OTinyGType type;
    const char* key;
  } kCases[] = {{TinyGBridge, "rx"}, {TinyGDualOld, nullptr}, {TinyGSingle, "qr"}, {TinyGMk3, "qr"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    OFlowControl flow;
    for (int i = 1; i < OFlowControl::kResyncEveryLines; ++i) flow.countWrite(c.type, Kind::GCode, 20, true);
    EXPECT_FALSE(flow.needsResync(c.type));
    flow.countWrite(c.type, Kind::GCode, 20, true);
    EXPECT_EQ(flow.needsResync(c.type), c.key != nullptr);
    if (!c.key) continue;
    EXPECT_EQ(OFlowControl::resyncKey(c.type), QLatin1String(c.key));
    flow.noteRxQuery();
    EXPECT_EQ(flow.needsResync(c.type), OFlowControl::usesLineCredits(c.type));
    flow.noteQrQuery();
    EXPECT_FALSE(flow.needsResync(c.type));
  }
}

TEST(FlowControlTest, ResetEmptiesThePlannerAndRefillsCredits) {
  OFlowControl flow = flowWith({100, 3, 77, -2, Kind::Message, true});
  flow.reset();
  EXPECT_EQ(flow.plannerFree, 28);
  EXPECT_EQ(flow.lineCredits, 15);
  EXPECT_EQ(flow.unacknowledgedBytes, 0);
  EXPECT_EQ(flow.lastWrittenKind, Kind::Empty);
  EXPECT_EQ(flow.serialFree, 100);  // follows the next "rx" answer or footer
  EXPECT_TRUE(flow.killBlock);      // lifted by the writer's after-kill step

  // Lines the controller dropped with the kill are no longer awaited: a
  // queue answer afterwards settles although their replies never came.
  for (int i = 0; i < 30; ++i) flow.countWrite(TinyGSingle, Kind::GCode, 20, true);
  flow.reset();
  flow.noteQrQuery();
  flow.lineCredits = 2;
  EXPECT_TRUE(flow.settleFromQueueAnswer(TinyGSingle, 4, true));
  EXPECT_EQ(flow.lineCredits, 15);
}

}  // namespace

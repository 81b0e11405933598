// The line writer over a real serial channel on a pseudo-terminal whose other
// end the test plays as the controller, byte for byte. The simulated
// controller is its peer in writer_stream_test.cpp.
#include "link/OTinyGState.h"
#include "link/OTinyGWriter.h"
#include "link/OUSBConnection.h"
#include "link/QSerialChannel.h"
#include "link_test_support.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include "support/log_capture.h"

namespace {

using Kind = OMachineRunnable::LineKind;
using Answer = OFlowControl::GateAnswer;
using Line = OMachineRunnable::LineTuple;

Line gcode(const char* text) { return {QString::fromLatin1(text), Kind::GCode}; }
Line json(const char* text) { return {QString::fromLatin1(text), Kind::Json}; }

// A type 5 writer that has not been started has credit for four lines.
std::vector<Line> fiveMoves() {
  return {gcode("G0X1\n"), gcode("G0X2\n"), gcode("G0X3\n"), gcode("G0X4\n"), gcode("G0X5\n")};
}
const QByteArray kFirstFourMoves = "G0X1\nG0X2\nG0X3\nG0X4\n";

// A real channel whose port, for the first write, takes only the beginning
// of the line, as a non-blocking port may.
class ShortWritingChannel : public QSerialChannel {
public:
  ShortWritingChannel(const QString& port, int firstWriteBytes)
      : QSerialChannel(port), m_firstWriteBytes(firstWriteBytes) {}

  qint64 write(const QString& line) override {
    if (m_firstWriteBytes < 0) return QSerialChannel::write(line);
    return QSerialChannel::write(line.left(std::exchange(m_firstWriteBytes, -1)));
  }

private:
  int m_firstWriteBytes;
};

// One writer with its own status model and spies on its signals. The test
// plays the controller, so the writer asks for no evidence by itself.
struct WriterRig {
  WriterRig(OUSBConnection* connection, OTinyGType type) : writer(connection, &status) {
    writer.setType(type);
    writer.setQuietTimeMs(kNoEvidenceQueriesMs);
  }
  static constexpr int kNoEvidenceQueriesMs = 3600000;

  OTinyGState status;
  OTinyGWriter writer;
  QSignalSpy written{&writer, &OTinyGWriter::didWriteLine};
  QSignalSpy read{&writer, &OTinyGWriter::didReadLine};
  QSignalSpy json{&writer, &OTinyGWriter::didReceiveJson};
  QSignalSpy readyWrite{&writer, &OTinyGWriter::readyWrite};
};

class WriterOnPtyTest : public ::testing::Test {
protected:
  void SetUp() override { useChannel<QSerialChannel>(); }

  // The channel is made only once the old one has let go of the port.
  template <typename Channel, typename... Args>
  void useChannel(Args&&... args) {
    rig.reset();
    connection.setChannels(nullptr, nullptr);
    ASSERT_TRUE(connection.setChannels(std::make_unique<Channel>(pty.path(), std::forward<Args>(args)...), nullptr));
  }
  // A fresh writer, as a driver has after construction (not started).
  WriterRig& use(OTinyGType type) {
    rig.reset();
    rig = std::make_unique<WriterRig>(&connection, type);
    return *rig;
  }

  // Everything put on the wire since the last look, once it equals
  // `expected` (or the time is up).
  QByteArray wireUntil(const QByteArray& expected) {
    QByteArray wire;
    pumpUntil([&] {
      wire += pty.takeWritten();
      return wire == expected;
    }, 2000);
    return wire;
  }
  // What reaches the wire within a short while; for checking that nothing does.
  QByteArray wireSoon() {
    QByteArray wire;
    QElapsedTimer clock;
    clock.start();
    pumpUntil([&] {
      wire += pty.takeWritten();
      return clock.elapsed() > 40;
    });
    return wire;
  }
  // Hands lines in as the driver does, each once the last was taken, and
  // lets the writer try each.
  void handIn(const std::vector<Line>& lines) {
    for (const Line& line : lines) {
      ASSERT_TRUE(pumpUntil([&] { return !rig->writer.hasPendingLine(); }, 2000));
      ASSERT_TRUE(rig->writer.setNextLine(line));
      for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
  }
  void fromController(const QByteArray& bytes) { pty.sendChunk(bytes); }

  TestPty pty;
  OUSBConnection connection;
  std::unique_ptr<WriterRig> rig;
};

TEST_F(WriterOnPtyTest, SecondHandInIsRefusedAndANullLineDropsThePendingOne) {
  auto& w = use(TinyGSingle);
  EXPECT_TRUE(w.writer.setNextLine(gcode("G0X1\n")));
  EXPECT_FALSE(w.writer.setNextLine(gcode("G0X2\n")));
  EXPECT_EQ(wireUntil("G0X1\n"), QByteArray("G0X1\n"));
  EXPECT_EQ(w.readyWrite.count(), 1);

  EXPECT_TRUE(w.writer.setNextLine(gcode("G0X3\n")));
  EXPECT_TRUE(w.writer.setNextLine(Line{}));
  EXPECT_FALSE(w.writer.hasPendingLine());
  EXPECT_EQ(wireSoon(), QByteArray());
}

// A line held back when the last connection ended belongs to a job that
// failed with it.
TEST_F(WriterOnPtyTest, NewConnectionDropsALineHeldFromTheLastOne) {
  auto& w = use(TinyGSingle);
  handIn(fiveMoves());
  EXPECT_EQ(wireUntil(kFirstFourMoves), kFirstFourMoves);
  ASSERT_TRUE(w.writer.hasPendingLine());
  const int readyBefore = w.readyWrite.count();
  w.writer.start();
  EXPECT_FALSE(w.writer.hasPendingLine());
  EXPECT_EQ(w.readyWrite.count(), readyBefore + 1);
}

TEST_F(WriterOnPtyTest, CommentIsLoggedAndNeverSent) {
  auto& w = use(TinyGSingle);
  handIn({{QStringLiteral("( note )\n"), Kind::Comment}});
  EXPECT_EQ(wireSoon(), QByteArray());
  ASSERT_EQ(w.written.count(), 1);
  EXPECT_EQ(w.written.at(0).at(0).toString(), QStringLiteral("( note )\n"));
  EXPECT_TRUE(w.written.at(0).at(1).toBool());
  EXPECT_EQ(w.readyWrite.count(), 1);
}

TEST_F(WriterOnPtyTest, FeedholdAndResumeGoOutAheadOfAWaitingLine) {
  auto& w = use(TinyGSingle);  // four credits before any response
  handIn(fiveMoves());
  EXPECT_EQ(wireUntil(kFirstFourMoves), kFirstFourMoves);
  EXPECT_EQ(w.writer.lastGateResult(), Answer::NoPlannerRoom);

  w.writer.enterFeedhold();
  w.writer.exitFeedhold();
  EXPECT_EQ(wireUntil("!\n~\n"), QByteArray("!\n~\n"));
  EXPECT_TRUE(w.writer.hasPendingLine());

  fromController("{\"r\":{},\"f\":[1,0,5]}\n");
  EXPECT_EQ(wireUntil("G0X5\n"), QByteArray("G0X5\n"));
}

TEST_F(WriterOnPtyTest, MarkTakesTheControllersFormAndAMessageCommentGoesAsWritten) {
  struct Case {
    OTinyGType type;
    const char* text;
    QByteArray wire;
  };
  const Case kCases[] = {
      {TinyGBridge, "1234", "(MSG@mark:1234)\n"},
      {TinyGDualOld, "1234", "(MSG@mark:1234)\n"},
      {TinyGSingle, "1234", "M100({mark:1234})\n"},
      {TinyGMk3, "1234", "M100({mark:1234})\n"},
      {TinyGDualOld, "(MSG,tool change)\n", "(MSG,tool change)\n"},
      {TinyGSingle, "(msg,tool change)\n", "(msg,tool change)\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.wire.constData());
    auto& w = use(c.type);
    handIn({{QString::fromLatin1(c.text), Kind::Message}});
    EXPECT_EQ(wireUntil(c.wire), c.wire);
    EXPECT_EQ(w.writer.flowControl().lastWrittenKind, Kind::Message);
  }
}

TEST_F(WriterOnPtyTest, KillFormFollowsTheControllerType) {
  struct Case {
    OTinyGType type;
    QByteArray wire;
    const char* logged;
  };
  const Case kCases[] = {
      {TinyGBridge, "!%~\n", "!%~\n"},
      {TinyGDualOld, "!%~\n", "!%~\n"},
      {TinyGSingle, "\x04", "^d (job kill / motion cancel)"},
      {TinyGVurdo, "\x04", "^d (job kill / motion cancel)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    auto& w = use(c.type);
    w.writer.cancelMotion();
    EXPECT_EQ(wireUntil(c.wire), c.wire);
    ASSERT_EQ(w.written.count(), 1);
    EXPECT_EQ(w.written.at(0).at(0).toString(), QString::fromLatin1(c.logged));
    EXPECT_EQ(w.writer.flowControl().lineCredits, 15);
    EXPECT_TRUE(w.writer.flowControl().killBlock);
  }
}

TEST_F(WriterOnPtyTest, StartOnType1WaitsForRoomAndTheEndOfTheKillBlock) {
  auto& w = use(TinyGBridge);
  w.writer.start();
  EXPECT_EQ(w.readyWrite.count(), 1);
  EXPECT_EQ(wireUntil("!%~\n{\"rx\":\"\"}\r"), QByteArray("!%~\n{\"rx\":\"\"}\r"));

  handIn({gcode("G0X1\n")});
  EXPECT_EQ(w.writer.lastGateResult(), Answer::NoSerialRoom);
  fromController("{\"r\":{\"rx\":254},\"f\":[1,0,10]}\n");
  EXPECT_EQ(w.writer.flowControl().serialFree, 254);
  EXPECT_EQ(w.writer.lastGateResult(), Answer::WaitForResponses);  // the kill block

  const QByteArray afterKill = "M30\n{\"sr\":\"\"}\nG0X1\n";
  EXPECT_EQ(wireUntil(afterKill), afterKill);
  EXPECT_FALSE(w.writer.flowControl().killBlock);
  EXPECT_EQ(w.writer.flowControl().serialFree, 254 - afterKill.size());
}

TEST_F(WriterOnPtyTest, StuckWritesAskTheControllerOrForgetLostResponses) {
  struct Case {
    const char* name;
    OTinyGType type;
    QByteArray fromController;
    std::vector<Line> lines;
    Answer waiting;
    QByteArray query;
    const char* note;
  };
  // clang-format off
  const Case kCases[] = {
      {"no serial room", TinyGBridge, "{\"r\":{\"rx\":40},\"f\":[1,0,0]}\n", {gcode("G0X1\n")},
       Answer::NoSerialRoom, "{\"rx\":\"\"}\r", "tx_timeout"},
      {"no planner room", TinyGDualOld, "{\"qr\":3}\n", {gcode("G0X1\n")},
       Answer::NoPlannerRoom, "{\"qr\":\"\"}\r", "qr_timeout"},
      {"no line credit", TinyGSingle, "", fiveMoves(),
       Answer::NoPlannerRoom, "{\"rx\":\"\"}\r", "lts_timeout_ignored"},
      // Nothing is asked; the waiting line goes at once.
      {"lost response", TinyGDualOld, "", {json("{\"sr\":\"\"}\n"), gcode("G0X1\n")},
       Answer::WaitForResponses, "G0X1\n", "r_timeout"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto& w = use(c.type);
    if (!c.fromController.isEmpty()) fromController(c.fromController);
    handIn(c.lines);
    ASSERT_EQ(w.writer.lastGateResult(), c.waiting);
    wireSoon();
    w.read.clear();

    w.writer.handleStuckWrites();
    EXPECT_EQ(wireSoon(), c.query);
    ASSERT_EQ(w.read.count(), 1);
    EXPECT_EQ(w.read.at(0).at(0).toString(), QString::fromLatin1(c.note));
    EXPECT_TRUE(w.read.at(0).at(1).toBool());
    EXPECT_EQ(w.writer.hasPendingLine(), c.waiting != Answer::WaitForResponses);
    if (c.waiting == Answer::WaitForResponses) {  // only the line that went is unacknowledged
      EXPECT_EQ(w.writer.flowControl().unacknowledgedBytes, c.query.size());
    }
  }
}

TEST_F(WriterOnPtyTest, CreditQueryIsAskedOnceAndItsAnswerReturnsItsCredit) {
  auto& w = use(TinyGSingle);
  handIn(fiveMoves());
  wireUntil(kFirstFourMoves);
  w.writer.handleStuckWrites();
  EXPECT_EQ(w.writer.flowControl().lineCredits, -1);
  w.writer.handleStuckWrites();
  EXPECT_EQ(wireSoon(), QByteArray("{\"rx\":\"\"}\r"));

  fromController("{\"r\":{\"rx\":0},\"f\":[1,0,10]}\n");
  EXPECT_EQ(w.writer.flowControl().lineCredits, 0);
  EXPECT_FALSE(w.writer.flowControl().creditQueryOutstanding);
  EXPECT_TRUE(w.writer.hasPendingLine());
  fromController("{\"r\":{},\"f\":[1,0,5]}\n");
  EXPECT_EQ(wireUntil("G0X5\n"), QByteArray("G0X5\n"));
}

// The last queue report is out of date (a report got lost or came before
// the planner emptied): a mark held back by it asks for the queue again.
TEST_F(WriterOnPtyTest, MarkBehindAnOldQueueReportAsksForTheQueueAndGoesOnceItIsEmpty) {
  for (OTinyGType type : {TinyGBridge, TinyGDualOld}) {
    SCOPED_TRACE(type);
    auto& w = use(type);
    w.writer.setQuietTimeMs(OTinyGWriter::kOverdueReplyMs);
    fromController("{\"qr\":24}\n");
    ASSERT_TRUE(pumpUntil([&] { return w.writer.flowControl().plannerFree == 24; }));
    handIn({{QStringLiteral("7"), Kind::Message}});
    EXPECT_EQ(w.writer.lastGateResult(), Answer::MarkMustWait);
    EXPECT_EQ(wireUntil("{\"qr\":\"\"}\r"), QByteArray("{\"qr\":\"\"}\r"));
    fromController("{\"r\":{\"qr\":28},\"f\":[1,0,10]}\n");
    EXPECT_EQ(wireUntil("(MSG@mark:7)\n"), QByteArray("(MSG@mark:7)\n"));
  }
}

// A line that the controller keeps back without any sign of progress ends
// after the silence limit; a program stop waits for the user however long.
TEST_F(WriterOnPtyTest, LineHeldBackWithoutProgressCannotGoUnlessTheProgramStopped) {
  for (int machineState : {5, 3}) {
    SCOPED_TRACE(machineState);
    auto& w = use(TinyGBridge);
    QSignalSpy cannotGo(&w.writer, &OTinyGWriter::lineCannotGo);
    w.writer.setQuietTimeMs(OTinyGWriter::kOverdueReplyMs);
    w.writer.setSilenceLimitMs(300);
    w.status.setState(machineState);
    fromController("{\"qr\":24}\n");
    ASSERT_TRUE(pumpUntil([&] { return w.writer.flowControl().plannerFree == 24; }));
    handIn({{QStringLiteral("7"), Kind::Message}});
    // Every question gets the same answer. The stopped program is watched
    // for five silence limits.
    const bool stopped = machineState == 3;
    QElapsedTimer clock;
    clock.start();
    pumpUntil([&] {
      if (pty.takeWritten().contains("{\"qr\":\"\"}\r")) fromController("{\"r\":{\"qr\":24},\"f\":[1,0,10]}\n");
      return cannotGo.count() > 0 || (stopped && clock.elapsed() > 1500);
    }, 10000);
    EXPECT_EQ(cannotGo.count(), stopped ? 0 : 1);
    EXPECT_TRUE(w.writer.hasPendingLine());  // the driver drops it with the job
  }
}

// A controller that answers the writer's questions while a line waits for
// planner room, then answers nothing: the line held longer than the silence
// limit is only the consequence of the silence, which ends the connection on
// its own, never the line first (the wrong cause, announced for a moment).
TEST_F(WriterOnPtyTest, ALineHeldByAControllerThatFellSilentIsNotReportedBeforeTheSilence) {
  constexpr int kLimitMs = 5000;
  auto& w = use(TinyGSingle);
  w.writer.setQuietTimeMs(OTinyGWriter::kOverdueReplyMs);
  w.writer.setSilenceLimitMs(kLimitMs);
  QSignalSpy silent(&w.writer, &OTinyGWriter::controllerSilent);
  QSignalSpy cannotGo(&w.writer, &OTinyGWriter::lineCannotGo);
  handIn(fiveMoves());
  wireUntil(kFirstFourMoves);  // the fifth waits for a credit
  // Six questions answered, the planner full: their delays grow, so the
  // first unanswered one goes out long after the line began to wait. A
  // third of the limit at most, so that the held line is not yet due.
  QElapsedTimer clock;
  clock.start();
  int answered = 0;
  ASSERT_TRUE(pumpUntil([&] {
    if (pty.takeWritten().contains("{\"qr\":\"\"}\r") && answered < 6) {
      fromController("{\"r\":{\"qr\":0},\"f\":[1,0,10]}\n");
      ++answered;
    }
    return answered == 6 || clock.elapsed() > kLimitMs / 3;
  }, kLimitMs));
  ASSERT_TRUE(pumpUntil([&] { return silent.count() > 0 || cannotGo.count() > 0; }, 4 * kLimitMs));
  EXPECT_EQ(silent.count(), 1);
  EXPECT_EQ(cannotGo.count(), 0);
}

// While the writer's own thread is kept busy (a long page load or picture
// on the GUI thread), the controller's answer waits unread in the port:
// that time is neither silence nor a line held back without progress.
TEST_F(WriterOnPtyTest, TimeTheWriterCouldNotRunIsNeitherSilenceNorAHold) {
  auto& w = use(TinyGSingle);
  w.writer.setSilenceLimitMs(2500);
  QSignalSpy silent(&w.writer, &OTinyGWriter::controllerSilent);
  QSignalSpy cannotGo(&w.writer, &OTinyGWriter::lineCannotGo);
  handIn(fiveMoves());
  wireUntil(kFirstFourMoves);  // the fifth waits for a credit
  fromController("{\"r\":{},\"f\":[1,0,5]}\n");
  QThread::msleep(5000);  // twice the limit
  // The fifth goes first; a loaded machine may ask after its reply later.
  QByteArray wire;
  ASSERT_TRUE(pumpUntil([&] {
    wire += pty.takeWritten();
    return wire.contains("G0X5\n");
  }));
  EXPECT_TRUE(wire.startsWith("G0X5\n")) << wire.toStdString();
  EXPECT_EQ(silent.count(), 0);
  EXPECT_EQ(cannotGo.count(), 0);
}

// A reply with no byte count answers no line (a stray one): no credit.
TEST_F(WriterOnPtyTest, StrayReplyReturnsNoCredit) {
  auto& w = use(TinyGSingle);
  handIn(fiveMoves());
  wireUntil(kFirstFourMoves);
  fromController("{\"r\":{},\"f\":[1,0,0]}\n");
  ASSERT_TRUE(pumpUntil([&] { return w.json.count() == 1; }));
  EXPECT_EQ(w.writer.flowControl().lineCredits, 0);
  EXPECT_EQ(wireSoon(), QByteArray());
  fromController("{\"r\":{},\"f\":[1,0,5]}\n");
  EXPECT_EQ(wireUntil("G0X5\n"), QByteArray("G0X5\n"));
}

TEST_F(WriterOnPtyTest, StuckWritesWaitWhileTheMachineHolds) {
  auto& w = use(TinyGSingle);
  handIn(fiveMoves());
  wireUntil(kFirstFourMoves);
  w.status.setState(6);
  w.writer.handleStuckWrites();
  EXPECT_EQ(wireSoon(), QByteArray());
  EXPECT_EQ(w.read.count(), 0);
}

TEST_F(WriterOnPtyTest, ReceivedLinesUpdateTheCountersAndReachTheDriver) {
  constexpr int kNoJson = -1;
  struct Case {
    const char* name;
    OTinyGType type;
    const char* line;  // as received, without the newline
    bool parseError;
    int status;  // of didReceiveJson; kNoJson when there is none
    int serialFree, plannerFree, unacknowledged, credits;
  };
  // Each case follows one written line of 5 bytes ("G0X1\n").
  // clang-format off
  const Case kCases[] = {
      {"planner count in a response", TinyGDualOld, "{\"r\":{\"qr\":20},\"f\":[1,0,5]}", false, 0, 255, 20, 0, 4},
      {"queue report has no footer", TinyGDualOld, "{\"qr\":12}", false, 0, 255, 12, 5, 4},
      {"type 1 footer returns serial room", TinyGBridge, "{\"r\":{},\"f\":[1,0,5]}", false, 0, 255, 28, 0, 4},
      // Less the line written after the last "rx" query, which had not arrived when it answered.
      {"type 1 serial room reported", TinyGBridge, "{\"rx\":100}", false, 0, 95, 28, 5, 4},
      {"other protocol version counts", TinyGDualOld, "{\"r\":{},\"f\":[2,31,5]}", false, 31, 255, 28, 0, 4},
      {"short footer changes nothing", TinyGDualOld, "{\"r\":{},\"f\":[1,3]}", false, 0, 255, 28, 5, 4},
      {"response returns a credit", TinyGSingle, "{\"r\":{},\"f\":[1,0,5]}\r", false, 0, 255, 28, 0, 4},
      {"status report returns none", TinyGSingle, "{\"sr\":{\"stat\":5}}", false, 0, 255, 28, 5, 3},
      {"null response returns none", TinyGSingle, "{\"r\":null,\"f\":[1,0,5]}", false, 0, 255, 28, 0, 3},
      {"broken JSON", TinyGDualOld, "{\"r\":", true, kNoJson, 255, 28, 5, 4},
      {"empty object", TinyGDualOld, "{}", true, kNoJson, 255, 28, 5, 4},
      {"plain text", TinyGDualOld, "ok", false, kNoJson, 255, 28, 5, 4},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto& w = use(c.type);
    handIn({gcode("G0X1\n")});
    wireUntil("G0X1\n");
    ASSERT_FALSE(w.writer.hasPendingLine());
    w.read.clear();

    LogCapture log;
    QStringList order;
    QObject::connect(&w.writer, &OTinyGWriter::didReceiveJson, [&] { order << "json"; });
    QObject::connect(&w.writer, &OTinyGWriter::didReadLine, [&] { order << "line"; });
    fromController(QByteArray(c.line) + '\n');

    ASSERT_EQ(w.read.count(), 1);
    EXPECT_EQ(w.read.at(0).at(0).toString(), QString::fromLatin1(c.line));
    EXPECT_EQ(w.read.at(0).at(1).toBool(), c.parseError);
    if (c.status == kNoJson) {
      EXPECT_EQ(w.json.count(), 0);
    } else {
      ASSERT_EQ(w.json.count(), 1);
      EXPECT_EQ(w.json.at(0).at(1).toInt(), c.status);
      EXPECT_EQ(order, QStringList({"json", "line"}));
    }
    if (c.status == 31) {
      auto warnings = log.inCategory("tinyg.writer");
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0].text, QStringLiteral("mismatched protocol version error: 2 expected 1"));
    }
    EXPECT_EQ(w.writer.flowControl().serialFree, c.serialFree);
    EXPECT_EQ(w.writer.flowControl().plannerFree, c.plannerFree);
    EXPECT_EQ(w.writer.flowControl().unacknowledgedBytes, c.unacknowledged);
    EXPECT_EQ(w.writer.flowControl().lineCredits, c.credits);
  }
}

TEST_F(WriterOnPtyTest, WatchdogPingOnlyForType6WithTheSpindleOn) {
  struct Case {
    OTinyGType type;
    int watchdogS;
    int spindle;
    bool pings;
  };
  const Case kCases[] = {
      {TinyGMk3, 5, 1, true},
      {TinyGMk3, 5, 0, false},
      {TinyGMk3, 0, 1, false},
      {TinyGSingle, 5, 1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.watchdogS << " " << c.spindle);
    auto& w = use(c.type);
    w.status.setWdog(c.watchdogS);
    w.status.setSpindleMode(c.spindle);
    w.writer.sendMk3ping();
    EXPECT_EQ(wireSoon(), c.pings ? QByteArray("\xC2\xAA\n") : QByteArray());
    EXPECT_EQ(w.written.count(), 0);
  }
}

TEST_F(WriterOnPtyTest, MotionStopAsksThePlannerCountOfTypes1To4) {
  for (OTinyGType type : {TinyGBridge, TinyGDualOld, TinyGDual, TinyGSingle}) {
    SCOPED_TRACE(type);
    auto& w = use(type);
    w.status.setMotionState(1);
    w.status.setMotionState(0);
    EXPECT_EQ(wireSoon(), type == TinyGSingle ? QByteArray() : QByteArray("{\"qr\":\"\"}\r"));
  }
}

TEST_F(WriterOnPtyTest, PartlyWrittenLineContinuesWithItsRest) {
  useChannel<ShortWritingChannel>(3);
  auto& w = use(TinyGSingle);
  LogCapture log;
  handIn({gcode("G1X10Y20\n")});
  EXPECT_EQ(wireUntil("G1X"), QByteArray("G1X"));
  EXPECT_TRUE(w.writer.hasPendingLine());
  EXPECT_EQ(log.inCategory("tinyg.writer").size(), 1u);

  // The next write attempt (after any response) sends the rest, not the line again.
  fromController("{\"sr\":{\"stat\":5}}\n");
  EXPECT_EQ(wireUntil("10Y20\n"), QByteArray("10Y20\n"));
  EXPECT_FALSE(w.writer.hasPendingLine());
  EXPECT_EQ(w.writer.flowControl().lineCredits, 3);
  EXPECT_EQ(w.writer.flowControl().unacknowledgedBytes, 9);
  EXPECT_EQ(w.readyWrite.count(), 1);
}

}  // namespace

// The writer's detailed trace (credit resynchronisation, the watchdog
// period) goes to a category of its own, so that it can be switched on
// without the rest of the writer's debug output.
TEST_F(WriterOnPtyTest, DetailedTraceHasItsOwnCategory) {
  LogCapture log;
  auto& w = use(TinyGSingle);
  w.status.setWdog(5);
  handIn(fiveMoves());
  wireUntil(kFirstFourMoves);
  w.writer.handleStuckWrites();
  w.writer.handleStuckWrites();
  EXPECT_EQ(wireSoon(), QByteArray("{\"rx\":\"\"}\r"));
  fromController("{\"r\":{\"rx\":0},\"f\":[1,0,10]}\n");
  ASSERT_FALSE(w.writer.flowControl().creditQueryOutstanding);

  QStringList trace;
  for (const LogCapture::Message& message : log.inCategory("trace.tinyg.writer")) trace << message.text;
  EXPECT_TRUE(trace.contains("VVV TinyGWriter setting Mk3 wdog to 5")) << trace.join('\n').toStdString();
  EXPECT_TRUE(trace.contains("edgelts resynchronised: 0 0")) << trace.join('\n').toStdString();
  for (const LogCapture::Message& message : log.inCategory("tinyg.writer"))
    EXPECT_NE(message.type, QtDebugMsg) << message.text.toStdString();
}

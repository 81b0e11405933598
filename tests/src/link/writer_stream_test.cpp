// Streams many lines through the line writer to the simulated controller,
// in instant mode, and checks against the controller's own record that every
// line arrived exactly once and in order, with the flow control balanced.
#include "link/OTinyGState.h"
#include "link/OTinyGWriter.h"
#include "link/OUSBConnection.h"
#include "support/event_loop_wait.h"
#include "RecordingSimulator.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <string>

namespace {

using Kind = OMachineRunnable::LineKind;
using Line = OMachineRunnable::LineTuple;

constexpr int kMarkEvery = 5000;
constexpr int kQueryEvery = 1000;

// The stream: numbered moves, now and then a JSON line and a mark.
std::vector<Line> streamLines(int count, int programStopAt = -1) {
  std::vector<Line> lines;
  lines.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (i == programStopAt) lines.push_back({QStringLiteral("M0\n"), Kind::GCode});
    else if (i % kMarkEvery == kMarkEvery - 1) lines.push_back({QString::number(i), Kind::Message});
    else if (i % kQueryEvery == kQueryEvery - 1)
      lines.push_back({QStringLiteral("{\"qr\":\"\"}\n"), Kind::Json});
    else lines.push_back({QStringLiteral("N%1 G0 X%2 Y%3\n").arg(i).arg(i % 100).arg(i % 7), Kind::GCode});
  }
  return lines;
}

// A line as the controller records it: without its terminator; real-time
// characters one by one as "real-time 0xNN".
QStringList asReceived(const QString& written) {
  if (written == QLatin1String("^d (job kill / motion cancel)")) return {QStringLiteral("real-time 0x04")};
  QString text = written;
  while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
  if (OMachineRunnable::lineKind(text) != Kind::Control) return {text};
  QStringList characters;
  for (QChar c : text)
    characters << QStringLiteral("real-time 0x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
  return characters;
}

QStringList portPart(const QStringList& lines, bool control) {
  QStringList part;
  for (const QString& line : lines)
    if (RecordingSimulator::onControlPort(line) == control) part << line;
  return part;
}

// Equal lists pass; otherwise the sizes and the lines around the first
// difference, readable.
::testing::AssertionResult sameLines(const QStringList& received, const QStringList& sent) {
  if (received == sent) return ::testing::AssertionSuccess();
  int first = 0;
  while (first < received.size() && first < sent.size() && received[first] == sent[first]) ++first;
  const auto around = [first](const QStringList& lines) {
    QString shown;
    for (int i = std::max(0, first - 2); i < std::min<int>(lines.size(), first + 4); ++i)
      shown += QStringLiteral("\n  %1: %2").arg(i).arg(lines[i].trimmed());
    return shown.toStdString();
  };
  return ::testing::AssertionFailure() << received.size() << " lines received, " << sent.size()
                                       << " sent; first difference at " << first << ".\nReceived:"
                                       << around(received) << "\nSent:" << around(sent);
}

// The writer between a feeder that plays the driver and the simulator.
class StreamTest : public ::testing::Test {
protected:
  bool connect(OTinyGType type) {
    SimulatedController::Options options;
    options.type = type;
    options.instant = true;
    return connect(options);
  }

  bool connect(const SimulatedController::Options& options) {
    const auto type = static_cast<OTinyGType>(options.type);
    m_type = type;
    m_simulator = std::make_unique<RecordingSimulator>(options);
    if (!m_simulator->start()) return false;
    m_writer.setType(type);
    QObject::connect(&m_writer, &OTinyGWriter::readyWrite, [this] { feed(); });
    QObject::connect(&m_writer, &OTinyGWriter::didWriteLine, [this](const QString& line, bool comment) {
      if (comment) return;
      m_written << line;
      if (line == QLatin1String("M0\n")) m_programStopOrdinal = countedLinesWritten();
    });
    QObject::connect(&m_writer, &OTinyGWriter::didReceiveJson, [this](const QJsonObject& json, int) {
      if (!json.contains(QLatin1String("r"))) return noteMark(json.value(QLatin1String("sr")).toObject());
      ++m_responses;
      m_acknowledgedBytes += json.value(QLatin1String("f")).toArray().at(2).toInt();
      const QString message =
          json.value(QLatin1String("r")).toObject().value(QLatin1String("msg")).toString();
      if (message.startsWith(QLatin1String("@mark:"))) m_marks << message.mid(6);
    });
    return m_connection.open(m_simulator->primaryPort(), m_simulator->secondaryPort());
  }

  void noteMark(const QJsonObject& report) {
    if (report.contains(QLatin1String("mark")) && report.value(QLatin1String("mark")).toInt() != 0)
      m_marks << QString::number(report.value(QLatin1String("mark")).toInt());
  }

  void feed() {
    if (m_next >= m_lines.size() || m_next == m_pauseAt) return;
    if (m_writer.setNextLine(m_lines[m_next])) ++m_next;
  }

  // Deadlines only catch a hang: a loaded machine streams far slower than an idle one.
  static constexpr int kHangMs = 120000;

  int countedLinesWritten() const {
    int count = 0;
    for (const QString& line : m_written)
      if (OMachineRunnable::lineKind(line) != Kind::Control && !line.startsWith(QLatin1Char('^'))) ++count;
    return count;
  }

  int countedBytesWritten() const {
    int bytes = 0;
    for (const QString& line : m_written)
      if (OMachineRunnable::lineKind(line) != Kind::Control && !line.startsWith(QLatin1Char('^')))
        bytes += line.toUtf8().size();
    return bytes;
  }

  bool streamFinished() const {
    return m_next == m_lines.size() && !m_writer.hasPendingLine() && m_responses == countedLinesWritten();
  }

  // The stream lines among what the writer wrote, in the form they took
  // (the writer's own queries end in a carriage return).
  QStringList streamLinesWritten() const {
    QStringList found;
    for (const QString& line : m_written)
      if (line.startsWith(QLatin1Char('N')) || (line.startsWith(QLatin1String("{\"qr\"")) && line.endsWith('\n')) ||
          line.startsWith(QLatin1String("M0")) || line.contains(QLatin1String("mark:")))
        found << line;
    return found;
  }

  QStringList expectedStreamLines() const {
    QStringList expected;
    for (const Line& line : m_lines) {
      if (line.kind != Kind::Message) expected << line.text;
      else if (OFlowControl::usesLineCredits(m_type))
        expected << QStringLiteral("M100({mark:%1})\n").arg(line.text);
      else expected << QStringLiteral("(MSG@mark:%1)\n").arg(line.text);
    }
    return expected;
  }

  QStringList expectedMarks() const {
    QStringList marks;
    for (const Line& line : m_lines)
      if (line.kind == Kind::Message) marks << line.text;
    return marks;
  }

  // Everything written, as the controller should have recorded it.
  QStringList writtenAsReceived() const {
    QStringList lines;
    for (const QString& line : m_written) lines << asReceived(line);
    return lines;
  }

  void expectEveryLineOnceInOrder() {
    EXPECT_EQ(streamLinesWritten(), expectedStreamLines());
    const QStringList received = m_simulator->received();
    const QStringList sent = writtenAsReceived();
    EXPECT_TRUE(sameLines(portPart(received, true), portPart(sent, true)));
    EXPECT_TRUE(sameLines(portPart(received, false), portPart(sent, false)));
    if (m_simulator->secondaryPort().isEmpty()) {
      EXPECT_TRUE(sameLines(received, sent));
    }
  }

  void expectFlowControlBalanced() {
    EXPECT_EQ(m_responses, countedLinesWritten());
    EXPECT_EQ(m_acknowledgedBytes, countedBytesWritten());
    EXPECT_EQ(m_writer.flowControl().unacknowledgedBytes, 0);
    if (OFlowControl::usesLineCredits(m_type)) {
      EXPECT_EQ(m_writer.flowControl().lineCredits, 15);
    }
    EXPECT_EQ(m_marks, expectedMarks());
  }

  OTinyGType m_type = TinyGNone;
  std::unique_ptr<RecordingSimulator> m_simulator;
  OUSBConnection m_connection;
  OTinyGState m_status;
  OTinyGWriter m_writer{&m_connection, &m_status};
  std::vector<Line> m_lines;
  size_t m_next = 0;
  size_t m_pauseAt = SIZE_MAX;
  int m_programStopOrdinal = 0;  // counted lines written up to the program stop
  QStringList m_written;
  int m_responses = 0;
  int m_acknowledgedBytes = 0;
  QStringList m_marks;
};

TEST_F(StreamTest, HundredThousandLinesArriveOnceInOrderAndFeedholdOvertakesAClosedGate) {
  constexpr int kLines = 100000;
  constexpr int kProgramStop = 50000;
  ASSERT_TRUE(connect(TinyGSingle));
  m_lines = streamLines(kLines, kProgramStop);
  m_writer.start();

  // The program stop holds the planner; the lines behind it fill it and use
  // up the credits, and the gate closes on a pending line. Slow replies close
  // the gate too: the machine is at the stop once the stop's own reply came
  // (the instant machine runs to it before it reads on).
  ASSERT_TRUE(runEventLoopUntil([&] {
    return m_programStopOrdinal > 0 && m_responses >= m_programStopOrdinal && m_writer.hasPendingLine() &&
           m_writer.lastGateResult() == OFlowControl::NoPlannerRoom;
  }, kHangMs));
  const QString waiting = m_lines[m_next - 1].text;
  m_writer.enterFeedhold();
  m_writer.exitFeedhold();  // also ends the program stop

  ASSERT_TRUE(runEventLoopUntil([&] { return streamFinished(); }, kHangMs))
      << "handed " << m_next << ", responses " << m_responses << " of " << countedLinesWritten();
  ASSERT_TRUE(runEventLoopUntil([&] { return m_marks.size() == expectedMarks().size(); }, kHangMs));

  const int hold = m_written.indexOf(QStringLiteral("!\n"));
  ASSERT_GT(hold, 0);
  EXPECT_EQ(m_written.at(hold + 1), QStringLiteral("~\n"));
  // The waiting line goes next; only the writer's own queries may come first.
  int next = hold + 2;
  while (next < m_written.size() && m_written.at(next).endsWith(QLatin1Char('\r'))) ++next;
  EXPECT_EQ(m_written.value(next), waiting);
  expectEveryLineOnceInOrder();
  expectFlowControlBalanced();
}

class SchemeStreamTest : public StreamTest, public ::testing::WithParamInterface<OTinyGType> {};

TEST_P(SchemeStreamTest, EveryLineArrivesOnceInOrderWithTheCountersBalanced) {
  constexpr int kLines = 10000;
  ASSERT_TRUE(connect(GetParam()));
  m_lines = streamLines(kLines);
  m_writer.start();
  ASSERT_TRUE(runEventLoopUntil([&] { return streamFinished(); }, kHangMs))
      << "handed " << m_next << ", responses " << m_responses << " of " << countedLinesWritten();
  ASSERT_TRUE(runEventLoopUntil([&] { return m_marks.size() == expectedMarks().size(); }, kHangMs));
  expectEveryLineOnceInOrder();
  expectFlowControlBalanced();
}

INSTANTIATE_TEST_SUITE_P(ByteCountingAndPlannerCount, SchemeStreamTest,
                         ::testing::Values(TinyGBridge, TinyGDualOld));

// Against the public firmware's behaviour (timed reports that merge marks,
// its 254-byte receive buffer on type 1) with 1 % of the replies lost, 1 %
// followed by a stray reply and 0.5 % spoilt by a non-JSON nan.
class FaultStreamTest : public StreamTest, public ::testing::WithParamInterface<OTinyGType> {};

TEST_P(FaultStreamTest, HundredThousandLinesArriveOnceInOrderThroughLostSpoiltAndStrayReplies) {
  constexpr int kLines = 100000;
  SimulatedController::Options options;
  options.type = GetParam();
  options.instant = true;
  options.publicFirmware = true;
  options.lostReplyPercent = 1;
  options.strayReplyPercent = 1;
  options.nanReplyPercent = 0.5;
  ASSERT_TRUE(connect(options));
  int mostCredits = 0;
  QObject::connect(&m_writer, &OTinyGWriter::didReadLine,
                   [&] { mostCredits = std::max(mostCredits, m_writer.flowControl().lineCredits); });
  m_lines = streamLines(kLines);
  m_writer.start();

  const QStringList expected = expectedMarks();
  ASSERT_TRUE(runEventLoopUntil([&] {
    return m_next == m_lines.size() && !m_writer.hasPendingLine() && m_marks.contains(expected.last());
  }, kHangMs)) << "handed " << m_next << " of " << m_lines.size();
  expectEveryLineOnceInOrder();
  EXPECT_LE(mostCredits, OFlowControl::kCreditsAfterReset);
  // Marks come in order; a merged report skips the earlier ones.
  int previous = -1;
  for (const QString& mark : m_marks) {
    const int at = expected.indexOf(mark);
    EXPECT_GT(at, previous) << mark.toStdString();
    previous = at;
  }
}

INSTANTIATE_TEST_SUITE_P(ByteCountingAndLineCredits, FaultStreamTest, ::testing::Values(TinyGBridge, TinyGSingle));

// Against the public firmware of the single-channel types, whose planner
// takes G-code only while 4 of its 48 buffers are free and which answers a
// line when it reads it from its 1,024-byte receive buffer: a job of short
// moves keeps the planner full, so lines wait unread. What the writer has
// in flight must stay within that buffer, also when replies get lost and a
// queue question has to settle them, and with JSON lines, which the
// controller reads ahead, among the moves.
struct ReceiveBufferCase {
  OTinyGType type;
  int lines;
  double lostReplyPercent;
};

class ReceiveBufferTest : public StreamTest, public ::testing::WithParamInterface<ReceiveBufferCase> {};

TEST_P(ReceiveBufferTest, ShortMovesNeverOverfillTheReceiveBuffer) {
  const ReceiveBufferCase c = GetParam();
  SimulatedController::Options options;
  options.type = c.type;
  options.publicFirmware = true;
  options.lostReplyPercent = c.lostReplyPercent;
  options.speed = 20;  // a 1 mm move at 6,000 mm/min: 10 ms, half a millisecond here
  ASSERT_TRUE(connect(options));
  int mostInFlight = 0;
  QObject::connect(&m_writer, &OTinyGWriter::didWriteLine,
                   [&] { mostInFlight = std::max(mostInFlight, m_writer.flowControl().unacknowledgedBytes); });
  QStringList exceptions;
  QObject::connect(&m_writer, &OTinyGWriter::didReceiveJson, [&](const QJsonObject& json) {
    const QJsonObject er = json.value(QLatin1String("er")).toObject();
    if (!er.isEmpty()) exceptions << er.value(QLatin1String("msg")).toString();
  });
  for (int i = 0; i < c.lines; ++i) {
    if (i % 250 == 249) m_lines.push_back({QStringLiteral("{\"qr\":\"\"}\n"), Kind::Json});
    else m_lines.push_back({QStringLiteral("N%1 G1 F6000 X%2\n").arg(i).arg(i % 2), Kind::GCode});
  }
  m_writer.start();

  // Done when the controller has recorded every line written: the last
  // line's reply may be one of those lost.
  ASSERT_TRUE(runEventLoopUntil([&] {
    return m_next == m_lines.size() && !m_writer.hasPendingLine() &&
           m_simulator->received().size() == writtenAsReceived().size();
  }, kHangMs)) << "handed " << m_next << " of " << m_lines.size();
  expectEveryLineOnceInOrder();
  EXPECT_LE(mostInFlight, OFlowControl::kReceiveBufferBytes);
  const int peak = m_simulator->receivePeakBytes();
  EXPECT_GT(peak, 0);
  EXPECT_LE(peak, OFlowControl::kReceiveBufferBytes);
  EXPECT_EQ(exceptions, QStringList{QStringLiteral("Kill job")});  // the connection's own kill only
}

std::string receiveBufferCaseName(const ::testing::TestParamInfo<ReceiveBufferCase>& info) {
  const ReceiveBufferCase& c = info.param;
  return "Type" + std::to_string(static_cast<int>(c.type)) + "Lines" + std::to_string(c.lines) +
         (c.lostReplyPercent > 0 ? "Lost" + std::to_string(static_cast<int>(c.lostReplyPercent)) + "Percent" : "");
}

INSTANTIATE_TEST_SUITE_P(LineCreditTypes, ReceiveBufferTest,
                         ::testing::Values(ReceiveBufferCase{TinyGSingle, 1000, 0}, ReceiveBufferCase{TinyGSingle, 5000, 0},
                                           ReceiveBufferCase{TinyGMk3, 1000, 0}, ReceiveBufferCase{TinyGMk3, 5000, 0},
                                           ReceiveBufferCase{TinyGVurdo, 1000, 0}, ReceiveBufferCase{TinyGVurdo, 5000, 0},
                                           ReceiveBufferCase{TinyGSingle, 1000, 2}),
                         receiveBufferCaseName);

}  // namespace

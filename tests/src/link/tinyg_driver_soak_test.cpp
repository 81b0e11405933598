// A long cutting job through the whole link, with status reports coming in
// and console lines going out while it streams.
#include <QRegularExpression>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include "link/OGCodeRunnable.h"
#include "link_test_support.h"
#include "support/event_loop_wait.h"
#include "RecordingSimulator.h"
#include "tinyg_driver_support.h"

namespace {

constexpr int kJobLines = 50000;
constexpr int kConsoleEveryMs = 25;
// A queue question in a form the writer's own questions never take.
const QString kConsoleLine = QStringLiteral(R"({"qr":null})");

TEST_F(DriverTest, LongJobIsAcknowledgedLineByLineAndEndsByItsMarkWhileTheConsoleSpeaks) {
  RecordingSimulator simulator(TinyGSingle);
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  driver->enqueueText(R"({"si":100})", OTinyG::kConsolePriority);  // a status report every 100 ms

  QStringList text;
  for (int i = 1; i <= kJobLines; ++i)
    text << QStringLiteral("N%1 G1 X%2 Y%3 F3000").arg(i).arg(i % 97).arg(i % 13);
  auto cut = std::make_unique<OGCodeRunnable>(text.join('\n'), OMachineRunnable::defaultJobState(),
                                              OMachineRunnable::Sandbox | OMachineRunnable::CompletionMark);
  cut->label = QStringLiteral("Soak");
  QStringList expected;
  for (std::uint32_t i = 0; i < cut->bodyLineCount(); ++i) expected << cut->bodyLine(i).text.trimmed();
  ASSERT_EQ(expected.size(), kJobLines);

  int consoleLines = 0;
  QTimer console;
  QObject::connect(&console, &QTimer::timeout, [&] {
    ++consoleLines;
    emit driver->commandLog()->requestSendLine(kConsoleLine);
  });
  console.start(kConsoleEveryMs);
  driver->enqueue(std::move(cut), 1);
  ASSERT_TRUE(runEventLoopUntil([this] { return hasEvent("finished Soak"); }, 60000));
  console.stop();

  // The last console lines may still wait in the queue or in the writer when
  // the job ends: every one of them goes out, and every counted line sent
  // has its one response.
  const auto counted = [this] { return sent().filter(QRegularExpression(R"(^[^!~^])")).size(); };
  const auto responses = [this] { return logged(OCommandLog::Received).filter(R"("r":)").size(); };
  ASSERT_TRUE(pumpUntil([&] { return sent().count(kConsoleLine) == consoleLines && responses() == counted(); }))
      << sent().count(kConsoleLine) << " of " << consoleLines << " console lines sent";
  EXPECT_EQ(texts(logged(OCommandLog::TinyGError)), texts({}));
  EXPECT_EQ(events.filter("Soak").size(), 2);  // started and finished, once each

  const QStringList received = simulator.received();
  const QStringList jobLines = received.filter(QRegularExpression(R"(^N\d)"));
  EXPECT_TRUE(jobLines == expected) << "job lines at the controller differ";
  const int first = received.indexOf(expected.first());
  const int last = received.indexOf(expected.last());
  EXPECT_GT(received.mid(first, last - first).count(kConsoleLine), 1);  // interleaved
  EXPECT_EQ(received.count(kConsoleLine), consoleLines);
  EXPECT_GT(logged(OCommandLog::Received).filter(QRegularExpression(R"(^\{"sr":)")).size(), 1);
  EXPECT_FALSE(power.held);
}

}  // namespace

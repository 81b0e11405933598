// Overrides against the simulated controller at a real machine's pace: a
// change goes out ahead of the job's lines, whatever the planner holds and
// whether the machine runs or holds, and the status model shows the rate the
// controller answers with.
#include <QElapsedTimer>
#include <QRegularExpression>

#include "RecordingSimulator.h"
#include "support/event_loop_wait.h"
#include "tinyg_driver_support.h"

namespace {

constexpr int kOverrideWaitMs = 45000;
constexpr int kOverrideRunState = 5;
constexpr int kOverrideHoldState = 6;
const QString kOverride = QStringLiteral(R"({"fro":0.980})");
const QRegularExpression kOverrideJobLine(QStringLiteral("^G1X"));

enum class Planner { Full, Half, Empty };

struct OverrideCase {
  const char* name;
  OTinyGType type;
  Planner planner;
  bool held;
  bool publicFirmware = false;
};

void PrintTo(const OverrideCase& c, std::ostream* out) { *out << c.name; }

// Back and forth over 10 mm: at 2400 mm/min a quarter of a second a move.
QString backAndForth(int count, int feed) {
  QStringList lines;
  for (int i = 0; i < count; ++i) lines << (i % 2 ? QStringLiteral("G1 X0") : QStringLiteral("G1 X10 F%1").arg(feed));
  return lines.join('\n');
}

// The writer's own questions aside, whose number depends on how fast replies come.
QStringList withoutWriterQueries(const QStringList& lines) {
  static const QRegularExpression query(QStringLiteral(R"re(^\{"(qr|rx)":""\}\s*$)re"));
  QStringList kept;
  for (const QString& line : lines)
    if (!query.match(line).hasMatch()) kept << line;
  return kept;
}

class OverrideLatencyTest : public DriverTest, public ::testing::WithParamInterface<OverrideCase> {};

TEST_P(OverrideLatencyTest, GoesOutAheadOfTheJobsLinesAndShowsTheControllersAnswer) {
  const OverrideCase& c = GetParam();
  SimulatedController::Options options = simulatorOptions(c.type, false);
  options.publicFirmware = c.publicFirmware;
  RecordingSimulator simulator(options);
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(c.type, simulator.primaryPort(), simulator.secondaryPort()));
  OTinyGState* status = driver->tinygState();
  const OTinyGWriter& writer = driver->writer();

  // A full planner of short moves, or a few long ones that all fit.
  const bool full = c.planner == Planner::Full;
  const int jobLines = full ? 400 : 12;
  if (c.planner != Planner::Empty) {
    driver->enqueue(makeJob("Cut", backAndForth(jobLines, full ? 2400 : 300), OMachineRunnable::CompletionMark), 1);
    ASSERT_TRUE(pumpUntil([status] { return status->state() == kOverrideRunState; }, kOverrideWaitMs));
  }
  if (c.planner == Planner::Full) {
    ASSERT_TRUE(pumpUntil(
        [&writer] { return writer.hasPendingLine() && writer.lastGateResult() == OFlowControl::NoPlannerRoom; },
        kOverrideWaitMs));
  } else if (c.planner == Planner::Half) {
    ASSERT_TRUE(pumpUntil([&] { return simulator.received().filter(kOverrideJobLine).size() == jobLines; }, kOverrideWaitMs));
  }
  if (c.held) {
    driver->pause();
    ASSERT_TRUE(pumpUntil([status] { return status->state() == kOverrideHoldState; }, kOverrideWaitMs));
  }

  const size_t logBefore = log.size();
  const int jobLinesBefore = sent().filter(kOverrideJobLine).size();
  QElapsedTimer clock;
  clock.start();
  emit driver->commandLog()->requestSendLine(kOverride);
  ASSERT_TRUE(pumpUntil([&] { return simulator.received().contains(kOverride); }, kOverrideWaitMs));
  RecordProperty("latency_ms", static_cast<int>(clock.elapsed()));

  // Written before any job line that followed the change, and arrived so.
  EXPECT_EQ(withoutWriterQueries(sent(logBefore)).value(0).toStdString(), kOverride.toStdString());
  const QStringList received = simulator.received();
  EXPECT_LE(received.mid(0, received.indexOf(kOverride)).filter(kOverrideJobLine).size(), jobLinesBefore);
  if (c.held) {
    EXPECT_EQ(status->state(), kOverrideHoldState);  // arrived in the hold, not after it
    driver->resume();
  }
  ASSERT_TRUE(pumpUntil([status] { return qFuzzyCompare(status->feedrateOverride(), 0.98); }, kOverrideWaitMs));
}

const OverrideCase kCases[] = {
    {"Type2PlannerFullRunning", TinyGDualOld, Planner::Full, false},
    {"Type2PlannerFullHeld", TinyGDualOld, Planner::Full, true},
    {"Type2PlannerHalfRunning", TinyGDualOld, Planner::Half, false},
    {"Type2PlannerHalfHeld", TinyGDualOld, Planner::Half, true},
    {"Type2PlannerEmptyIdle", TinyGDualOld, Planner::Empty, false},
    {"Type2PlannerEmptyHeld", TinyGDualOld, Planner::Empty, true},
    {"Type5PlannerFullRunning", TinyGSingle, Planner::Full, false},
    {"Type5PlannerFullHeld", TinyGSingle, Planner::Full, true},
    {"Type5PlannerHalfRunning", TinyGSingle, Planner::Half, false},
    {"Type5PlannerHalfHeld", TinyGSingle, Planner::Half, true},
    {"Type5PlannerEmptyIdle", TinyGSingle, Planner::Empty, false},
    {"Type5PlannerEmptyHeld", TinyGSingle, Planner::Empty, true},
    {"Type2PublicFirmwarePlannerFullRunning", TinyGDualOld, Planner::Full, false, true},
    {"Type5PublicFirmwarePlannerFullHeld", TinyGSingle, Planner::Full, true, true},
};

INSTANTIATE_TEST_SUITE_P(Overrides, OverrideLatencyTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OverrideCase>& info) { return info.param.name; });

}  // namespace

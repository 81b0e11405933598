// Long jobs through the whole link against a controller that loses and
// invents replies, in the simulator's default mode and in its public mode
// (which answers "rx" as the public firmware does): every job line reaches
// the controller once and in order, the job's end is reported, and the
// controller's receive buffer never holds more than it can.
#include <QRegularExpression>

#include "link/OGCodeRunnable.h"
#include "link_test_support.h"
#include "support/event_loop_wait.h"
#include "RecordingSimulator.h"
#include "tinyg_driver_support.h"

namespace {

// Deadlines only catch a hang: a loaded machine streams far slower.
constexpr int kFaultStreamHangMs = 240000;

struct FaultStream {
  OTinyGType type;
  bool publicFirmware;
};

std::string streamName(const ::testing::TestParamInfo<FaultStream>& info) {
  return "Type" + std::to_string(info.param.type) + (info.param.publicFirmware ? "Public" : "Default");
}

class DriverFaultStreamTest : public DriverTest, public ::testing::WithParamInterface<FaultStream> {
protected:
  // Starts the simulator with the stream's faults and connects the driver.
  bool connect(SimulatedController::Options options) {
    options.type = GetParam().type;
    options.publicFirmware = GetParam().publicFirmware;
    simulator = std::make_unique<RecordingSimulator>(options);
    return simulator->start() &&
           connectTo(GetParam().type, simulator->primaryPort(), simulator->secondaryPort(), 20000);
  }

  // Runs a job of numbered lines to its end; the lines as the controller
  // must receive them come back in `expected`.
  void runJob(const QStringList& text, QStringList& expected) {
    auto job = std::make_unique<OGCodeRunnable>(text.join('\n'), OMachineRunnable::defaultJobState(),
                                                OMachineRunnable::CompletionMark);
    job->label = QStringLiteral("Stream");
    for (std::uint32_t i = 0; i < job->bodyLineCount(); ++i) expected << job->bodyLine(i).text.trimmed();
    driver->enqueue(std::move(job), 1);
    ASSERT_TRUE(runEventLoopUntil([this] { return hasEvent("finished Stream") || hasEvent("flushed Stream"); },
                                  kFaultStreamHangMs));
    EXPECT_TRUE(hasEvent("finished Stream")) << texts(events.filter("Stream")).back();
  }

  void expectEveryLineOnceInOrderAndNoOverfill(const QStringList& expected) {
    const QStringList received = simulator->received().filter(QRegularExpression(R"(^N\d)"));
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "job lines at the controller differ";
    EXPECT_EQ(texts(logged(OCommandLog::Received).filter(QRegularExpression("overf"))), texts({}));
  }

  std::unique_ptr<RecordingSimulator> simulator;
};

TEST_P(DriverFaultStreamTest, TwentyThousandLinesWithLostAndStrayRepliesArriveOnceInOrderAndTheJobEnds) {
  constexpr int kLines = 20000;
  SimulatedController::Options options;
  options.instant = true;
  options.lostReplyPercent = 1;
  options.strayReplyPercent = 1;
  options.seed = 3;
  ASSERT_TRUE(connect(options));
  QStringList text;
  for (int i = 1; i <= kLines; ++i) text << QStringLiteral("N%1 G1 X%2 Y%3 F3000").arg(i).arg(i % 97).arg(i % 13);
  QStringList expected;
  runJob(text, expected);
  expectEveryLineOnceInOrderAndNoOverfill(expected);
}

// Moves of 10 ms keep the planner full, so lines wait in the receive buffer
// while the writer resynchronises its counters now and then.
TEST_P(DriverFaultStreamTest, ShortMovesBehindAFullPlannerNeverOverfillTheReceiveBuffer) {
  constexpr int kLines = 2000;
  SimulatedController::Options options;
  options.speed = 5;
  ASSERT_TRUE(connect(options));
  QStringList text;
  for (int i = 1; i <= kLines; ++i) text << QStringLiteral("N%1 G1 X%2 F6000").arg(i).arg(i % 2);
  QStringList expected;
  runJob(text, expected);
  expectEveryLineOnceInOrderAndNoOverfill(expected);
}

INSTANTIATE_TEST_SUITE_P(ByScheme, DriverFaultStreamTest,
                         ::testing::Values(FaultStream{TinyGBridge, false}, FaultStream{TinyGBridge, true},
                                           FaultStream{TinyGDualOld, false}, FaultStream{TinyGDualOld, true},
                                           FaultStream{TinyGSingle, false}, FaultStream{TinyGSingle, true}),
                         streamName);

}  // namespace

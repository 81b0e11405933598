// Lines per second through the line writer to the simulated controller with
// instant acknowledgement: the writer's own cost, with the serial link and
// the machine out of the way (a real link at 115200 baud carries about 500
// lines a second).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>

#include "support/event_loop_wait.h"
#include "SimulatedController.h"
#include "link/OTinyGState.h"
#include "link/OTinyGWriter.h"
#include "link/OUSBConnection.h"

namespace {

constexpr int kLinesPerRun = 10000;

// arg: the controller type, which selects the flow-control scheme.
void BM_WriterLinesPerSecond(benchmark::State& state) {
  const auto type = static_cast<OTinyGType>(state.range(0));
  SimulatedController::Options options;
  options.type = type;
  options.instant = true;
  SimulatedController simulator(options);
  OUSBConnection connection;
  if (!simulator.start() || !connection.open(simulator.primaryPort(), simulator.secondaryPort())) {
    state.SkipWithError("simulator not reachable");
    return;
  }
  OTinyGState status;
  OTinyGWriter writer(&connection, &status);
  writer.setType(type);

  int handed = 0;
  int runEnd = 0;
  int responses = 0;
  // Plays the driver: the next line whenever the writer has room for one.
  const auto feed = [&] {
    if (handed == runEnd) return;
    const QString line = QStringLiteral("N%1 G0 X%2 Y%3\n").arg(handed).arg(handed % 100).arg(handed % 7);
    if (writer.setNextLine({line, OMachineRunnable::GCode})) ++handed;
  };
  QObject::connect(&writer, &OTinyGWriter::readyWrite, feed);
  QObject::connect(&writer, &OTinyGWriter::didReceiveJson, [&](const QJsonObject& json) {
    if (json.contains(QLatin1String("r"))) ++responses;
  });
  // The connection's kill and its one-second block are not part of the stream.
  writer.start();
  runEventLoopUntil([&] { return !writer.flowControl().killBlock && responses >= 2; }, 5000);

  for (auto _ : state) {
    const int expected = responses + kLinesPerRun;
    runEnd += kLinesPerRun;
    feed();
    if (!runEventLoopUntil([&] { return responses == expected; }, 60000)) {
      state.SkipWithError("stream stalled");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kLinesPerRun);
}

BENCHMARK(BM_WriterLinesPerSecond)
    ->ArgName("type")
    ->Arg(5)
    ->Arg(2)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

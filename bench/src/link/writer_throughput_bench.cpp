// Lines per second through the line writer to the simulated controller with
// instant acknowledgement: the writer's own cost, with the serial link and
// the machine out of the way (a real link at 115200 baud carries about 500
// lines a second). Each scheme runs clean and with 1 % of the replies lost,
// whose rate should stay near the clean one: a lost reply must not cost a
// reply timeout.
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

// args: the controller type, which selects the flow-control scheme, and the
// replies lost in percent.
void BM_WriterLinesPerSecond(benchmark::State& state) {
  const auto type = static_cast<OTinyGType>(state.range(0));
  SimulatedController::Options options;
  options.type = type;
  options.instant = true;
  options.lostReplyPercent = static_cast<double>(state.range(1));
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
  int runsEnded = 0;
  // Plays the driver: the next line whenever the writer has room for one. A
  // run ends with a message, whose reply the simulator never loses.
  const auto feed = [&] {
    if (handed == runEnd) return;
    const bool last = handed == runEnd - 1;
    const QString line = last ? QStringLiteral("{\"msg\":\"run end\"}\n")
                              : QStringLiteral("N%1 G0 X%2 Y%3\n").arg(handed).arg(handed % 100).arg(handed % 7);
    if (writer.setNextLine({line, last ? OMachineRunnable::Json : OMachineRunnable::GCode})) ++handed;
  };
  QObject::connect(&writer, &OTinyGWriter::readyWrite, feed);
  int queries = 0;  // the writer's own, after lost replies or for resynchronisation
  QObject::connect(&writer, &OTinyGWriter::didWriteLine, [&](const QString& line) {
    if (line.endsWith(QLatin1Char('\r'))) ++queries;
  });
  QObject::connect(&writer, &OTinyGWriter::didReceiveJson, [&](const QJsonObject& json) {
    if (!json.contains(QLatin1String("r"))) return;
    ++responses;
    if (json.value(QLatin1String("r")).toObject().value(QLatin1String("msg")) == QLatin1String("run end"))
      ++runsEnded;
  });
  // The connection's kill and its one-second block are not part of the stream.
  writer.start();
  runEventLoopUntil([&] { return !writer.flowControl().killBlock && responses >= 2; }, 5000);

  for (auto _ : state) {
    const int expected = runsEnded + 1;
    runEnd += kLinesPerRun;
    feed();
    if (!runEventLoopUntil([&] { return runsEnded == expected; }, 120000)) {
      state.SkipWithError("stream stalled");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kLinesPerRun);
  state.counters["queries_per_run"] = benchmark::Counter(queries, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_WriterLinesPerSecond)
    ->ArgNames({"type", "lost_percent"})
    ->Args({5, 0})
    ->Args({5, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Args({1, 0})
    ->Args({1, 1})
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

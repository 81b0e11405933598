// A 256 KiB image flashed onto the simulated boot loader (a SAM3X board) at
// 115200 baud, as the application does it: one page per turn of the event
// loop. Reports the whole run; the start (connect, probe, checks, erase),
// which is one turn; the longest and mean wait of the event loop for a turn
// while pages are written (a timer that asks for every turn measures the
// gaps); and the bytes on the wire with the time they would take on a
// serial line of that speed (a pseudo-terminal has no line rate).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>

#include "SambaSimulator.h"
#include "services/OFirmwareFlasher.h"
#include "support/event_loop_wait.h"

namespace {

constexpr int kImageBytes = 256 * 1024;
constexpr double kLineBytesPerSecond = 115200.0 / 10;  // 8N1: ten bits a byte

void BM_FlashImageOnSimulatedBootLoader(benchmark::State& state) {
  QTemporaryDir dir;
  const QString image = dir.filePath("image.bin");
  QProcess::execute(QStringLiteral(MAKE_TEST_FIRMWARE),
                    {image, QString::number(kImageBytes), "20088000", "00080101", "5"});
  for (auto _ : state) {
    SambaSimulator::Options options;
    options.pins = "b21,a14";
    SambaSimulator sim(options);
    if (!sim.start()) {
      state.SkipWithError(sim.errorString().toUtf8().constData());
      return;
    }
    OMachineInfo machine;
    machine.type = TinyGBootloader;
    machine.primaryPortName = sim.port();
    OFirmwareFlasher flasher(machine, image, nullptr);
    std::optional<OFirmwareFlasher::Result> result;
    QObject::connect(&flasher, &OFirmwareFlasher::finished, [&](OFirmwareFlasher::Result res) { result = res; });

    QElapsedTimer sinceTurn, run, writing;
    qint64 startMs = -1, longestTurnMs = 0, turns = 0;
    QTimer everyTurn;
    everyTurn.setInterval(0);
    QObject::connect(&everyTurn, &QTimer::timeout, [&] {
      const qint64 gap = sinceTurn.restart();
      if (startMs < 0) return;  // the start is measured on its own
      longestTurnMs = std::max(longestTurnMs, gap);
      ++turns;
    });
    QObject::connect(&flasher, &OFirmwareFlasher::totalPagesChanged, [&] {
      if (startMs >= 0) return;
      startMs = run.elapsed();
      writing.start();
    });
    run.start();
    QTimer::singleShot(0, &flasher, [&] {
      sinceTurn.start();
      everyTurn.start();
      flasher.startFlash();
    });
    runEventLoopUntil([&] { return result.has_value(); }, 600000);
    const double runSeconds = run.elapsed() / 1000.0;
    const double writingMs = writing.isValid() ? double(writing.elapsed()) : 0;
    everyTurn.stop();
    sim.stop();
    if (result != OFirmwareFlasher::Success) {
      state.SkipWithError("the run failed");
      return;
    }
    qint64 bytesIn = 0, bytesOut = 0;
    for (const QString& event : sim.events())
      if (event.startsWith("traffic ")) {
        bytesIn = event.section(' ', 1, 1).toLongLong();
        bytesOut = event.section(' ', 2, 2).toLongLong();
      }
    const double lineSeconds = (bytesIn + bytesOut) / kLineBytesPerSecond;
    const double meanTurnMs = turns ? writingMs / double(turns) : 0;
    state.counters["run_s"] = runSeconds;
    state.counters["start_ms"] = double(startMs);
    state.counters["longest_page_turn_ms"] = double(longestTurnMs);
    state.counters["mean_page_turn_ms"] = meanTurnMs;
    state.counters["wire_bytes"] = double(bytesIn + bytesOut);
    state.counters["line_s_at_115200"] = lineSeconds;
    std::printf("256 KiB image: %.2f s on the simulator; start %lld ms; while writing, the event loop "
                "waited at most %lld ms for a turn (mean %.2f ms, %lld turns); %lld bytes on the wire, "
                "%.1f s on a 115200-baud line\n",
                runSeconds, static_cast<long long>(startMs), static_cast<long long>(longestTurnMs), meanTurnMs,
                static_cast<long long>(turns), static_cast<long long>(bytesIn + bytesOut), lineSeconds);
  }
}
BENCHMARK(BM_FlashImageOnSimulatedBootLoader)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}

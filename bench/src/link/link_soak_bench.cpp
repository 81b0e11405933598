// One hour of cutting at simulated speed through the whole link, against a
// controller that behaves like the public firmware (timed reports that merge
// marks, JSON served ahead of waiting G-code) with 1 % of its replies lost,
// 1 % followed by a stray reply and 0.5 % spoilt by a non-JSON nan. Reports
// the lines sent, the jobs finished and failed, and the job lines that the
// controller did not receive exactly once and in order (all must be 0).
// Part of link_writer_bench, whose main makes the Qt application object:
// link_writer_bench --benchmark_filter=Soak
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>

#include "RecordingSimulator.h"
#include "support/event_loop_wait.h"
#include "link/OTinyG.h"

namespace {

constexpr double kSimulatedSeconds = 3600;
constexpr double kSpeed = 200;  // simulated seconds per real second
constexpr int kJobLines = 400;
constexpr int kJobsAhead = 2;

// Moves of varied length and feed, so that the planner fills and drains.
QStringList jobText(int job) {
  QStringList lines;
  for (int i = 0; i < kJobLines; ++i)
    lines << QStringLiteral("G1 X%1 Y%2 F%3").arg((job * 7 + i) % 10).arg((i * 3) % 7).arg(1500 + (i % 4) * 500);
  return lines;
}

void BM_SoakOneHourWithLinkFaults(benchmark::State& state) {
  QTemporaryDir home;  // the command log writes its daily file there
  qputenv("HOME", home.path().toUtf8());
  QStandardPaths::setTestModeEnabled(true);

  for (auto _ : state) {
    SimulatedController::Options options;
    options.type = TinyGSingle;
    options.speed = kSpeed;
    options.publicFirmware = true;
    options.lostReplyPercent = 1;
    options.strayReplyPercent = 1;
    options.nanReplyPercent = 0.5;
    options.seed = 7;
    RecordingSimulator simulator(options);
    if (!simulator.start()) {
      state.SkipWithError("simulator not reachable");
      return;
    }
    OTinyG driver;
    int finished = 0;
    int failed = 0;
    int jobsEnqueued = 0;
    QStringList expected;  // body lines of the jobs that finished, in order
    QHash<QString, QStringList> bodies;
    QObject::connect(&driver, &OTinyG::jobFinished, [&](const OMachineRunnable& job) {
      if (!bodies.contains(job.label)) return;
      ++finished;
      expected << bodies.take(job.label);
    });
    QObject::connect(&driver, &OTinyG::jobFailed, [&](const OMachineRunnable& job, const QString&) {
      if (bodies.remove(job.label)) ++failed;
    });

    OMachineInfo info;
    info.type = TinyGSingle;
    info.primaryPortName = simulator.primaryPort();
    driver.openUSB(info);
    if (!runEventLoopUntil([&] { return !driver.machineState()->initializing(); }, 10000)) {
      state.SkipWithError("initialisation did not finish");
      return;
    }
    const auto enqueueJob = [&] {
      const QString label = QStringLiteral("Job %1").arg(jobsEnqueued);
      auto job = std::make_unique<OMachineRunnable>(jobText(jobsEnqueued).join('\n'), OMachineRunnable::CompletionMark);
      job->label = label;
      QStringList body;
      for (std::uint32_t i = 0; i < job->bodyLineCount(); ++i) body << job->bodyLine(i).text.trimmed();
      bodies.insert(label, body);
      ++jobsEnqueued;
      driver.enqueue(std::move(job), 1);
    };
    QElapsedTimer clock;
    clock.start();
    const qint64 runMs = static_cast<qint64>(kSimulatedSeconds / kSpeed * 1000);
    while (clock.elapsed() < runMs) {
      while (bodies.size() < kJobsAhead) enqueueJob();
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // Every job ends, finished or failed, within a bounded time.
    const bool ended = runEventLoopUntil([&] { return bodies.isEmpty(); }, 60000);

    const QStringList received = simulator.received().filter(QRegularExpression(QStringLiteral("^G1X")));
    int mismatched = std::abs(received.size() - expected.size());
    for (int i = 0; i < std::min(received.size(), expected.size()); ++i) mismatched += received[i] != expected[i];
    state.counters["lines_sent"] = received.size();
    state.counters["jobs_finished"] = finished;
    state.counters["jobs_failed"] = failed;
    state.counters["jobs_unended"] = ended ? 0 : bodies.size();
    state.counters["lines_lost_repeated_or_reordered"] = mismatched;
    state.counters["simulated_hours"] = clock.elapsed() * kSpeed / 3600000.0;
    driver.closeUSB();
  }
}

BENCHMARK(BM_SoakOneHourWithLinkFaults)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

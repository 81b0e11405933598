// Both sides of a public two-layer Gerber panel (187 x 120 mm, 196 board
// outlines, ground pours) loaded and planned through a Gerber plan and its
// planner thread as the application does, in two set-ups: isolation (one
// 0.2 mm tool, no clearing) and clearing (0.4 mm then 1 mm tools, clearance
// 0.4). The panel's gzip'd files are not part of the repository: they are
// read from the folder in BOARD_PANEL_DIR, else ../shared/reproducers/
// board-panel beside the sources, and the benchmark is skipped without them.
// Figures: wall and processor seconds of the load and of the run, peak MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <fstream>
#include <string>

#include "libraries/OCustomTool.h"
#include "plans/OGerberPlan.h"
#include "support/bench_application.h"

namespace {

QCoreApplication& application() { return test_support::benchApplication<QCoreApplication>("board_panel_bench"); }

QString panelFolder() {
  const QByteArray set = qgetenv("BOARD_PANEL_DIR");
  return set.isEmpty() ? QString::fromUtf8(PROJECT_SOURCE_DIR "/../shared/reproducers/board-panel") : QString(set);
}

// Unpacks every name.gz of the panel folder into `into`; false when one is missing.
bool unpackPanel(const QString& into) {
  for (const char* name : {"panel.GTL", "panel.GBL", "panel.GKO", "panel.TXT"}) {
    const QString packed = QDir(panelFolder()).filePath(QString(name) + ".gz");
    const gzFile in = gzopen(QFile::encodeName(packed).constData(), "rb");
    if (!in)
      return false;
    QFile out(QDir(into).filePath(name));
    out.open(QIODevice::WriteOnly);
    char buffer[1 << 16];
    for (int got; (got = gzread(in, buffer, sizeof buffer)) > 0;)
      out.write(buffer, got);
    gzclose(in);
  }
  return true;
}

double cpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Peak resident memory since the last reset, in megabytes (Linux).
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double peakMemoryMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stod(line.substr(6)) / 1024;
  return 0;
}

// The argument: 0 the isolation set-up, 1 the clearing set-up.
void BM_PublicBoardPanelBothSides(benchmark::State& state) {
  application();
  QTemporaryDir dir;
  if (!unpackPanel(dir.path())) {
    const QString message = "the panel's files are not in " + panelFolder() + " (set BOARD_PANEL_DIR)";
    state.SkipWithError(message.toStdString().c_str());
    return;
  }
  const bool clearing = state.range(0) == 1;
  OCustomTool first(QUuid::createUuid(), OMillTool::Custom);
  first.setDiameter(clearing ? 0.4 : 0.2);
  OCustomTool second(QUuid::createUuid(), OMillTool::Custom);
  second.setDiameter(1);
  for (auto _ : state) {
    resetPeakMemory();
    OGerberPlan plan;
    plan.tools()->setMapping(0, &first);
    if (clearing) {
      plan.tools()->setMapping(1, &second);
      plan.setHasCustomTraceClearance(true);
      plan.setTraceClearance(0.4);
    }
    plan.setFileUrl(QUrl::fromLocalFile(QDir(dir.path()).filePath("panel.GTL")));
    auto wall = std::chrono::steady_clock::now();
    double cpu = cpuSeconds();
    const auto lap = [&](const char* name) {
      const auto now = std::chrono::steady_clock::now();
      state.counters[std::string(name) + " s"] = std::chrono::duration<double>(now - wall).count();
      state.counters[std::string(name) + " cpu s"] = cpuSeconds() - cpu;
      wall = now;
      cpu = cpuSeconds();
    };
    const bool loaded = plan.load();
    lap("load");
    if (!loaded) {
      state.SkipWithError(plan.messages()->joinedMessages(OPlanMessage::Failure, ' ').toStdString().c_str());
      return;
    }
    plan.generateGcodeNow();
    while (plan.progress() != 100) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::usleep(200);
    }
    lap("plan");
    state.counters["peak MB"] = peakMemoryMb();
    state.counters["workplans"] = plan.workplanCount();
    if (plan.messages()->hasFailures())
      state.SkipWithError(plan.messages()->joinedMessages(OPlanMessage::Failure, ' ').toStdString().c_str());
  }
}
BENCHMARK(BM_PublicBoardPanelBothSides)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

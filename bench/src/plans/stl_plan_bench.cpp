// A 200,000-triangle binary STL relief: reading and placing it on the GUI
// thread as the STL plan's start does (target < 0.5 s; also printed for
// 1,000,000 triangles), and a full roughing and finishing run through the
// plan's thread (printed).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>

#include "libraries/LibraryResources.h"
#include "libraries/OMillToolLibrary.h"
#include "machine/OMillStock.h"
#include "plans/OSTLPlan.h"
#include "relief/relief_engine.h"
#include "support/bench_application.h"
#include "support/stl_writer.h"

namespace {

// The height field is columns x rows units; this scale puts it on the stock.
constexpr double kScale = 0.1;
constexpr double kStock[3] = {110, 60, 10};

QApplication& application() {
  QApplication& app = test_support::benchApplication<QApplication>("stl_plan_bench");
  // The relief files go below Qt's test folders, not the user's.
  QStandardPaths::setTestModeEnabled(true);
  static const bool libraries = [] {
    initLibraryResources();
    OMillToolLibrary::instance()->loadTools(QStringLiteral(":/settings/default-tools.json"), false);
    return true;
  }();
  (void)libraries;
  return app;
}

// A wavy height field of the given number of triangles, written once.
QString model(int triangles) {
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("relief-%1.stl").arg(triangles));
  if (!QFileInfo::exists(path)) {
    const int rows = triangles == 1000000 ? 500 : 200;
    test_support::write_height_field_stl(path.toStdString(), triangles / 2 / rows, rows);
  }
  return path;
}

void BM_STLLoadModel(benchmark::State& state) {
  application();
  const std::string path = model(int(state.range(0))).toStdString();
  const std::array<float, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (auto _ : state) {
    qvd::ReliefEngine engine(path);
    const auto status = engine.loadModel(kStock[0], kStock[1], kStock[2], 1.5, 1.0, 3.175, 1.5875, kScale, 1.0,
                                         identity, 0, 0, 0);
    if (!status.ok())
      state.SkipWithError(status.message.c_str());
    benchmark::DoNotOptimize(engine.mesh());
  }
}
BENCHMARK(BM_STLLoadModel)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_STLFullRun(benchmark::State& state) {
  application();
  // A development build, so that the finishing runs too.
  QCoreApplication::setApplicationVersion(QStringLiteral("bench-dev"));
  const QString path = model(200000);
  OMillStock stock;
  stock.setSize(geode::Vec3(kStock[0], kStock[1], kStock[2]));
  for (auto _ : state) {
    OSTLPlan plan;
    plan.setParentStock(&stock);
    plan.setFileUrl(QUrl::fromLocalFile(path));
    plan.setScale(kScale);
    plan.load();
    const auto start = std::chrono::steady_clock::now();
    plan.generateGcodeNow();
    while (plan.progress() != 100 || plan.planner()->isPlanning()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::usleep(200);
    }
    const double run = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(run);
    state.counters["run s"] = run;
    state.counters["workplans"] = plan.workplanCount();
  }
}
BENCHMARK(BM_STLFullRun)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

// A generated drawing of 2,000 paths: loading it and building the planner
// geometry on the GUI thread (target < 300 ms), and a full basic run through
// the plan's thread (printed). Regenerating a 30-character text line
// (target < 30 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QThread>
#include <chrono>

#include "libraries/OCustomTool.h"
#include "plans/OGeneratedTextPlan.h"
#include "plans/OSVGPlan.h"
#include "support/bench_application.h"

namespace {

QApplication& application() { return test_support::benchApplication<QApplication>("svg_plan_bench"); }

// 2,000 small filled triangles and diamonds on a 200 x 200 mm page.
QByteArray generatedDrawing() {
  QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200mm" height="200mm" viewBox="0 0 200 200">)";
  for (int i = 0; i < 2000; ++i) {
    // Fifty shapes a row, 4 mm apart. Each is 3 mm wide, which leaves 1 mm between neighbours.
    const double x = 2 + (i % 50) * 4;
    // Integer division gives the row: i = 1999 falls in row 39, at y = 2 + 39 * 4.9 = 193.1.
    // Shapes are at most 2.5 mm high, so rows don't touch.
    const double y = 2 + (i / 50) * 4.9;
    // Odd indices give triangles, even ones diamonds. A diamond starts at its top corner, hence x
    // + 1.5, and so covers the same x to x + 3 as a triangle.
    svg += i % 2 ? QStringLiteral(R"(<path d="M %1 %2 l 3 0 l -1.5 2.5 z"/>)").arg(x).arg(y).toUtf8()
                 : QStringLiteral(R"(<path d="M %1 %2 l 1.5 1.2 l -1.5 1.2 l -1.5 -1.2 z"/>)").arg(x + 1.5).arg(y).toUtf8();
  }
  return svg + "</svg>";
}

void BM_SVGLoadAndPlannerGeometry(benchmark::State& state) {
  application();
  const QByteArray drawing = generatedDrawing();
  for (auto _ : state) {
    // A fresh plan each time, so its construction and destruction are timed along with the load.
    OSVGPlan plan;
    plan.loadSVGData(drawing);
    const OSVGPlannerGeometry geometry = plan.plannerGeometry();
    benchmark::DoNotOptimize(geometry.designRegion.size());
  }
}
BENCHMARK(BM_SVGLoadAndPlannerGeometry)->Unit(benchmark::kMillisecond);

void BM_SVGFullBasicRun(benchmark::State& state) {
  application();
  // Declared before the loop because the plans are given its address; it has to outlive each of
  // them.
  OCustomTool tool(QUuid::createUuid(), OMillTool::Custom);
  tool.setDiameter(0.8);
  const QByteArray drawing = generatedDrawing();
  for (auto _ : state) {
    OSVGPlan plan;
    plan.tools()->setMapping(0, &tool);
    plan.tools()->setMapping(1, nullptr);
    plan.loadSVGData(drawing);
    // The clock starts after loading, so only the generation is reported.
    const auto start = std::chrono::steady_clock::now();
    plan.generateGcodeNow();
    // Events are handled between polls so that work queued for this thread can run; the loop ends
    // only when progress reads 100.
    while (plan.progress() != 100) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::usleep(200);
    }
    const double run = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(run);
    state.counters["run s"] = run;
    state.counters["workplans"] = plan.workplanCount();
  }
}
BENCHMARK(BM_SVGFullBasicRun)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_TextRegeneration(benchmark::State& state) {
  application();
  OGeneratedTextPlan plan;
  plan.load();
  const QString line = QStringLiteral("The quick brown fox jumps over");  // 30 characters
  bool flip = false;
  for (auto _ : state) {
    // The case alternates, starting with capitals, so that no call repeats the text set just
    // before it.
    plan.setText(flip ? line : line.toUpper());
    flip = !flip;
  }
}
BENCHMARK(BM_TextRegeneration)->Unit(benchmark::kMillisecond);

}  // namespace

// Loading a generated 100 x 100 mm Gerber set (top and bottom copper, an
// outline drawn as a frame, a drill file) through a Gerber plan on the
// calling thread, as the application does on its GUI thread, and the parts
// of it: each layer's reader and the clip of the top copper to the outline.
// Target: < 0.5 s for the load.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "geode/exact/split.h"
#include "geometry/arc_transforms.h"
#include "import/excellon_reader.h"
#include "import/gerber_reader.h"
#include "plans/OGerberFileListModel.h"
#include "plans/OGerberPlan.h"
#include "support/bench_application.h"

namespace {

QCoreApplication& application() { return test_support::benchApplication<QCoreApplication>("gerber_plan_bench"); }

QByteArray mm(double v) { return QByteArray::number(qRound64(v * 1e6)); }
QByteArray point(double x, double y) { return "X" + mm(x) + "Y" + mm(y); }

// Eighteen rows of eighteen pads joined by a trace; the bottom side runs in
// columns.
QByteArray copperLayer(bool columns) {
  QByteArray text = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,1.6*%\n%ADD11C,0.3*%\nD11*\n";
  auto at = [&](double along, double across) { return columns ? point(across, along) : point(along, across); };
  for (int row = 0; row < 18; ++row) {
    const double y = 7.5 + 5 * row;
    text += at(5, y) + "D02*\n" + at(95, y) + "D01*\n";
  }
  text += "D10*\n";
  for (int row = 0; row < 18; ++row)
    for (int column = 0; column < 18; ++column)
      text += at(7.5 + 5 * column, 7.5 + 5 * row) + "D03*\n";
  return text + "M02*\n";
}

QByteArray outlineLayer() {
  return "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.2*%\nD10*\n" + point(0, 0) + "D02*\n" + point(100, 0) + "D01*\n" +
         point(100, 100) + "D01*\n" + point(0, 100) + "D01*\n" + point(0, 0) + "D01*\nM02*\n";
}

QByteArray drillLayer() {
  QByteArray text = "M48\nMETRIC\nT1C0.8\n%\nT1\n";
  for (int row = 0; row < 18; ++row)
    for (int column = 0; column < 18; ++column)
      text += "X" + QByteArray::number(7.5 + 5 * column, 'f', 3) + "Y" + QByteArray::number(7.5 + 5 * row, 'f', 3) +
              "\n";
  return text + "M30\n";
}

// The four files, written once.
struct GeneratedSet {
  QTemporaryDir dir;
  GeneratedSet() {
    write("board.gtl", copperLayer(false));
    write("board.gbl", copperLayer(true));
    write("board.gko", outlineLayer());
    write("board.drl", drillLayer());
  }
  void write(const QString& name, const QByteArray& bytes) const {
    QFile file(path(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
  }
  QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
  std::string file(const char* name) const { return path(name).toStdString(); }
};

const GeneratedSet& generatedSet() {
  static GeneratedSet set;
  return set;
}

void BM_GerberPlanLoad(benchmark::State& state) {
  application();
  OGerberPlan plan;
  plan.setFileUrl(QUrl::fromLocalFile(generatedSet().path("board.gtl")));
  for (auto _ : state)
    if (!plan.load())
      state.SkipWithError("the generated set did not load");
  state.counters["holes"] = plan.board().holes.size();
  state.counters["top_contours"] = plan.board().topTraces.size();
}
BENCHMARK(BM_GerberPlanLoad)->Unit(benchmark::kMillisecond);

void BM_ReadLayer(benchmark::State& state, const char* name, bool drill) {
  const std::string file = generatedSet().file(name);
  for (auto _ : state)
    benchmark::DoNotOptimize(drill ? qvd::read_excellon_file(file, qvd::kMillimetreFlag)
                                   : qvd::read_gerber_file(file, qvd::kMillimetreFlag));
}
BENCHMARK_CAPTURE(BM_ReadLayer, Top, "board.gtl", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadLayer, Bottom, "board.gbl", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadLayer, Outline, "board.gko", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadLayer, Holes, "board.drl", true)->Unit(benchmark::kMillisecond);

// The top copper kept where the outline covers it, as the plan clips it.
void BM_ClipTopCopper(benchmark::State& state) {
  const auto top = qvd::read_gerber_file(generatedSet().file("board.gtl"), qvd::kMillimetreFlag).arcs;
  auto outline = qvd::read_gerber_file(generatedSet().file("board.gko"), qvd::kMillimetreFlag).arcs;
  qvd::orient_arcs_ccw(outline);
  outline = geode::split_circle_arcs(outline, 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(geode::split_circle_arcs(geode::concatenate(outline, top), 1));
}
BENCHMARK(BM_ClipTopCopper)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

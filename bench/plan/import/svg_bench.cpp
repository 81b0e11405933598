// SVG drawings into regions at the planners' tolerance, and long stroke
// outlines. Targets: a 2,000-path drawing at 0.001 mm under 1 s; a
// 10,000-segment stroke outline under 200 ms. Small drawings show what
// starting threads costs. A stroked polyline of 10k, 40k and 160k segments
// is read into regions beside rsvg-convert rendering the same file: ours at
// most as long at every size, growing no faster than n^1.2.
// A filled path of random segments crossing each other (quadratically many
// crossings) and paths of many zero-area subpaths: the peak resident memory
// is reported beside the time.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "geode/core/constants.h"
#include "geode/core/format.h"
#include "import/svg_document.h"
#include "import/svg_geometry.h"
#include "import/svg_stroke_outline.h"
#include "support/temp_dir.h"

namespace {

// Filled blobs of four cubic curves on a 200 x 200 mm sheet, every fourth
// one also stroked, some with holes.
std::string blob_paths(int count) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> place(5, 195), size(0.5, 2.5), wobble(0.7, 1.3);
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='200mm' height='200mm' viewBox='0 0 200 200'>";
  for (int i = 0; i < count; i++) {
    const double cx = place(rng), cy = place(rng), r = size(rng);
    std::string d = geode::format("M %.4f %.4f", cx + r, cy);
    for (int k = 1; k <= 4; k++) {
      const double a0 = (k - 1) * geode::pi / 2, a1 = k * geode::pi / 2, rr = r * wobble(rng), h = 0.55 * rr;
      d += geode::format(" C %.4f %.4f %.4f %.4f %.4f %.4f", cx + r * std::cos(a0) - h * std::sin(a0),
                         cy + r * std::sin(a0) + h * std::cos(a0), cx + rr * std::cos(a1) + h * std::sin(a1),
                         cy + rr * std::sin(a1) - h * std::cos(a1), cx + r * std::cos(a1), cy + r * std::sin(a1));
    }
    d += " Z";
    if (i % 3 == 0) d += geode::format(" M %.4f %.4f h %.4f v %.4f h %.4f Z", cx - r / 4, cy - r / 4, r / 2, r / 2, -r / 2);
    svg += geode::format("<path fill='#ff0000' fill-rule='evenodd'%s d='%s'/>",
                         i % 4 == 0 ? " stroke='#0000ff' stroke-width='0.2'" : "", d);
  }
  return svg + "</svg>";
}

void BM_DrawingToRegions(benchmark::State& state) {
  const qvd::Svg::Document document = qvd::Svg::read_svg_data(blob_paths(int(state.range(0))));
  int contours = 0;
  for (auto _ : state) {
    const auto arcs = qvd::Svg::document_arcs(document, 0.001);
    contours = arcs.size();
    benchmark::DoNotOptimize(arcs);
  }
  state.counters["contours"] = contours;
}
BENCHMARK(BM_DrawingToRegions)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawingToRegions)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// A wavy line of 10,000 segments about 0.1 mm long, as curves flatten into;
// the stroke is 0.2 mm wide.
std::vector<geode::Vec2> wavy_line() {
  std::vector<geode::Vec2> points;
  for (int i = 0; i <= 10000; i++) points.emplace_back(i * 0.08, std::sin(i * 0.02) * 5);
  return points;
}

void BM_StrokeOutline(benchmark::State& state) {
  const std::vector<geode::Vec2> points = wavy_line();
  const int join = int(state.range(0));
  int polygons = 0;
  for (auto _ : state) {
    const auto outline = qvd::stroke_outline(0.2, geode::RawArray<const geode::Vec2>(points.data(), int(points.size())),
                                             false, 1, join, 4, 0.001);
    polygons = outline.size();
    benchmark::DoNotOptimize(outline);
  }
  state.counters["polygons"] = polygons;
  state.SetLabel(join == 0 ? "miter" : join == 1 ? "round" : "bevel");
}
BENCHMARK(BM_StrokeOutline)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One polyline of the given number of segments 0.1 mm long, waving along
// rows 200 mm wide and 4 mm apart, stroked 0.3 mm wide with the default
// miter joins.
std::string stroked_polyline(int segments) {
  const int per_row = 2000, rows = (segments + per_row - 1) / per_row;
  std::string points;
  for (int i = 0; i <= segments; i++) {
    const int row = i / per_row, k = i % per_row;
    const double x = row % 2 ? 200 - k * 0.1 : k * 0.1;
    points += geode::format("%.4f,%.4f ", x, 2 + row * 4 + 1.5 * std::sin(i * 0.05));
  }
  return geode::format("<svg xmlns='http://www.w3.org/2000/svg' width='200mm' height='%dmm' viewBox='0 0 200 %d'>"
                       "<polyline fill='none' stroke='#000' stroke-width='0.3' points='%s'/></svg>",
                       rows * 4 + 4, rows * 4 + 4, points);
}

void BM_StrokedPolylineToRegions(benchmark::State& state) {
  const qvd::Svg::Document document = qvd::Svg::read_svg_data(stroked_polyline(int(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(qvd::Svg::document_arcs(document, 0.001));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StrokedPolylineToRegions)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Complexity();

// The same file rendered by rsvg-convert (librsvg2-bin) at its default
// 96 dpi; skipped without it.
void BM_StrokedPolylineRsvgConvert(benchmark::State& state) {
  if (std::system("command -v rsvg-convert > /dev/null") != 0) {
    state.SkipWithError("rsvg-convert is not installed");
    return;
  }
  const test_support::TempDir dir;
  const std::string path = dir.file("polyline.svg");
  std::ofstream(path) << stroked_polyline(int(state.range(0)));
  const std::string command = "rsvg-convert -o '" + dir.file("polyline.png") + "' '" + path + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("rsvg-convert failed");
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StrokedPolylineRsvgConvert)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Complexity();

// The largest resident size of the process so far, in MiB.
double peak_resident_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// One filled path through random points of a 200 mm square: about n^2/6
// crossings. The given size is the path text's length in bytes.
std::string random_segments(int bytes) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> place(0, 200);
  std::string d = "M100 100";
  while (int(d.size()) < bytes) d += geode::format(" L%.3f %.3f", place(rng), place(rng));
  return "<svg xmlns='http://www.w3.org/2000/svg' width='200mm' height='200mm' viewBox='0 0 200 200'>"
         "<path fill='#000' d='" + d + " Z'/></svg>";
}

void BM_SelfCrossingFill(benchmark::State& state) {
  const qvd::Svg::Document document = qvd::Svg::read_svg_data(random_segments(int(state.range(0))));
  std::string outcome;
  for (auto _ : state) {
    try {
      outcome = geode::format("%d contours", qvd::Svg::document_arcs(document, 0.001).size());
    } catch (const std::exception& e) {
      outcome = e.what();
    }
  }
  state.counters["peak_MiB"] = peak_resident_mib();
  state.SetLabel(outcome.substr(0, 60));
}
BENCHMARK(BM_SelfCrossingFill)->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(10000000)->Iterations(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Paths of many "M0 0 L1 1" subpaths, filled: nothing to draw.
void BM_DegenerateSubpaths(benchmark::State& state) {
  std::string d;
  for (int i = 0; i < 10000; i++) d += "M0 0 L1 1 ";
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='200mm' height='200mm' viewBox='0 0 200 200'>";
  for (int i = 0; i < state.range(0); i++) svg += "<path d='" + d + "'/>";
  const qvd::Svg::Document document = qvd::Svg::read_svg_data(svg + "</svg>");
  int contours = 0;
  for (auto _ : state) contours = qvd::Svg::document_arcs(document, 0.001).size();
  state.counters["contours"] = contours;
  state.counters["peak_MiB"] = peak_resident_mib();
}
BENCHMARK(BM_DegenerateSubpaths)->Arg(1)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

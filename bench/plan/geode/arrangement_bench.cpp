// The exact union of a board-like copper layer against Clipper's union of the
// same shapes linearised at 0.5 um chord error, in one run; and the full
// robustness corpus of 10,000 random degenerate regions.
#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>

#include <chrono>
#include <cmath>
#include <random>

#include "geode/circle_arc.h"
#include "geode/split.h"
#include "plan/geode/split_corpus.h"

namespace geode {
namespace {

// 20,000 shapes on a 160 x 128 mm board: 30% flashed round pads (radius 0.3
// to 0.7 mm on a 0.05 mm grid), the rest stroked traces 0.2 to 0.4 mm wide
// in runs of one to four segments at multiples of 45 degrees, each run
// starting at a pad. Consecutive segments of a run share their end discs.
Nested<CircleArc> board_layer(int shapes) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<real> unit(0, 1);
  const real width = 160, height = 128;
  Nested<CircleArc> layer;
  Array<Vec2> pads;
  for (int i = 0; i < shapes * 3 / 10; i++) {
    const Vec2 c(std::round(unit(rng) * width / 0.05) * 0.05, std::round(unit(rng) * height / 0.05) * 0.05);
    pads.append(c);
    layer.append(corpus::circle(c, 0.3 + 0.4 * unit(rng)));
  }
  while (layer.size() < shapes) {
    Vec2 a = pads[int(rng() % pads.size())];
    const real w = 0.2 + 0.2 * unit(rng);
    const int segments = 1 + int(rng() % 4);
    for (int s = 0; s < segments && layer.size() < shapes; s++) {
      const Vec2 b = a + (0.5 + 3 * unit(rng)) * polar(int(rng() % 8) * corpus::kPi / 4);
      layer.append(corpus::bar(a, b, w));
      a = b;
    }
  }
  return layer;
}

// The layer as integer polygons (1 nm units) whose arcs are split into chords
// at most `tolerance` from them.
ClipperLib::Paths linearised(const Nested<CircleArc>& layer, real tolerance) {
  const real scale = 1e6;
  const auto point = [&](Vec2 p) { return ClipperLib::IntPoint(std::llround(p.x * scale), std::llround(p.y * scale)); };
  ClipperLib::Paths paths;
  for (const auto contour : layer) {
    ClipperLib::Path path;
    for (int i = 0; i < contour.size(); i++) {
      const ArcSegment arc = arc_segment(contour, i);
      path.push_back(point(arc.x0));
      if (arc.q == 0) continue;
      const real r = arc.radius(), theta = arc.angle(), a0 = angle(arc.x0 - arc.center());
      const int n = int(std::ceil(std::abs(theta) / (2 * std::acos(1 - tolerance / r))));
      for (int k = 1; k < n; k++) path.push_back(point(arc.center() + r * polar(a0 + theta * k / n)));
    }
    paths.push_back(path);
  }
  return paths;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BoardLayerUnion(benchmark::State& state) {
  const Nested<CircleArc> layer = board_layer(int(state.range(0)));
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const Nested<CircleArc> exact = split_circle_arcs(layer, 0);
    const double exact_seconds = seconds_since(start);

    start = std::chrono::steady_clock::now();
    const ClipperLib::Paths paths = linearised(layer, 0.0005);
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths united;
    clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    const double clipper_seconds = seconds_since(start);

    size_t clipper_points = 0;
    for (const auto& p : paths) clipper_points += p.size();
    state.counters["exact_s"] = exact_seconds;
    state.counters["clipper_s"] = clipper_seconds;
    state.counters["exact_over_clipper"] = exact_seconds / clipper_seconds;
    state.counters["exact_arcs"] = exact.total_size();
    state.counters["clipper_points_in"] = double(clipper_points);
    benchmark::DoNotOptimize(exact);
  }
}
BENCHMARK(BM_BoardLayerUnion)->Arg(2000)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);

// Every case of the corpus with its validity check; counts invalid results.
void BM_RobustnessCorpus(benchmark::State& state) {
  for (auto _ : state) {
    int invalid = 0;
    for (int i = 0; i < state.range(0); i++) {
      const corpus::CorpusCase c = corpus::corpus_case(i);
      const Nested<CircleArc> result = corpus::run_corpus_case(c);
      const corpus::RegionCheck check = corpus::check_region(result);
      const real tolerance = corpus::corpus_tolerance(c, result);
      invalid += std::abs(check.overlap_area) > tolerance || std::abs(check.negative_area) > tolerance ||
                 check.repeated_points;
    }
    state.counters["invalid"] = invalid;
  }
}
BENCHMARK(BM_RobustnessCorpus)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace geode

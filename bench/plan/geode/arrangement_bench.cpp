// The exact union of a board-like copper layer against Clipper's union of the
// same shapes linearised at 0.5 um chord error, in one run; and the full
// robustness corpus of 10,000 random degenerate regions.
#include <benchmark/benchmark.h>

#include "geode/shapes/circle_arc.h"
#include "geode/exact/split.h"
#include "linearised.h"
#include "plan/geode/board_layer.h"

namespace geode {
namespace {

void BM_BoardLayerUnion(benchmark::State& state) {
  const Nested<CircleArc> layer = corpus::board_contours(corpus::dense_board(int(state.range(0))));
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const Nested<CircleArc> exact = split_circle_arcs(layer, 0);
    const double exact_seconds = seconds_since(start);

    start = std::chrono::steady_clock::now();
    const ClipperLib::Paths paths = linearised(layer, 0.0005, 1e6);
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

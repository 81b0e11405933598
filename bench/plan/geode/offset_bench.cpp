// The exact offset of a board-like copper layer by a tool radius against
// Clipper's ClipperOffset of the same shapes linearised at 0.5 um chord
// error, in one run.
#include <benchmark/benchmark.h>

#include "geode/shapes/circle_arc.h"
#include "geode/exact/offset.h"
#include "linearised.h"
#include "plan/geode/board_layer.h"

namespace geode {
namespace {

// Both offsets start from the same arc contours within one iteration, so their ratio compares like
// with like. Building the board stays outside both clocks, while turning arcs into integer
// polygons counts towards Clipper's time.
constexpr real kToolRadius = 0.1;
constexpr real kChordError = 0.0005;
constexpr real kClipperScale = 1e6;  // 1 nm units

void BM_CopperLayerOffset(benchmark::State& state) {
  const Nested<CircleArc> layer = corpus::board_contours(corpus::copper_board(int(state.range(0))));
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const Nested<CircleArc> exact = offset_arcs(layer, kToolRadius);
    const double exact_seconds = seconds_since(start);

    start = std::chrono::steady_clock::now();
    const ClipperLib::Paths paths = linearised(layer, kChordError, kClipperScale);
    // Clipper works in scaled integers, so lengths handed to it are scaled as well: the arc
    // tolerance is 0.0005 * 1e6 = 500 units and the growth below is 0.1 * 1e6 = 100,000. The miter
    // limit of 2 has no effect with round joins.
    ClipperLib::ClipperOffset offset(2, kChordError * kClipperScale);
    offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    offset.Execute(grown, kToolRadius * kClipperScale);
    const double clipper_seconds = seconds_since(start);

    // Counted after the clock has stopped, so that it adds nothing to Clipper's time.
    size_t clipper_points = 0;
    for (const auto& p : paths) clipper_points += p.size();
    state.counters["arcs_in"] = layer.total_size();
    state.counters["exact_s"] = exact_seconds;
    state.counters["clipper_s"] = clipper_seconds;
    state.counters["exact_over_clipper"] = exact_seconds / clipper_seconds;
    state.counters["exact_arcs_out"] = exact.total_size();
    state.counters["clipper_points_in"] = double(clipper_points);
    benchmark::DoNotOptimize(exact);
    // Nothing else reads this result, so without this the compiler could treat it as unused.
    benchmark::DoNotOptimize(grown);
  }
}
BENCHMARK(BM_CopperLayerOffset)->Arg(5000)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace geode

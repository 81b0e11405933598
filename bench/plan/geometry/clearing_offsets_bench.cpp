// Clearing a board-sized region with exact offset rings.
#include <benchmark/benchmark.h>

#include "geometry/clearing_offsets.h"
#include "plan/geometry/board_fixture.h"

namespace {

// A 100 x 80 mm board with 63 pads and 32 traces, cleared by a tool of
// radius 0.4 mm with a 0.4 mm step, rings linked up to 0.9 mm apart.
void BM_OffsetClosedExactBoard(benchmark::State& state) {
  const geode::Nested<geode::CircleArc> board = qvd::testing::board_clearing_region(100, 80, 10);
  geode::Nested<geode::CircleArc> paths;
  for (auto _ : state) {
    paths = qvd::offset_closed_exact(board, 0.4, 1, -1, 0.9, 0.00025);
    benchmark::DoNotOptimize(paths);
  }
  // Without connections every ring contour is a path of its own.
  state.counters["rings"] = qvd::offset_closed_exact(board, 0.4, 1, -1, 0, 0.00025).size();
  state.counters["paths"] = paths.size();
  state.counters["arcs"] = paths.total_size();
}
BENCHMARK(BM_OffsetClosedExactBoard)->Unit(benchmark::kMillisecond);

}  // namespace

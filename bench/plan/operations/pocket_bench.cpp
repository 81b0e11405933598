// Pocketing a large region with a small tool: the rings, the swept and
// uncleared regions, and the program.
#include <benchmark/benchmark.h>

#include "operations/pocket_operation.h"
#include "plan/geometry/geometry_test_support.h"

namespace {

using namespace qvd;
using namespace qvd::testing;

// A 100 x 100 mm pocket around a square and a round island, cleared with a
// tool of 0.4 mm diameter at half its diameter per ring (about 250 rings).
void BM_PocketWithIslands(benchmark::State& state) {
  MachiningProperties tool;
  tool.reference_radius = 0.2;
  tool.xy_feed_rate = 600;
  tool.z_feed_rate = 120;
  tool.spindle_speed = 12000;
  tool.tool_number = 1;
  tool.stepover = 0.5;
  tool.pass_depth = 0.5;
  tool.extra_value = 25;
  const Nested<CircleArc> region =
      nested({square(0, 0, 100, 100), reversed(square(20, 20, 40, 45)), reversed(disc(Vec2(70, 65), 12))});
  size_t bytes = 0;
  int paths = 0;
  for (auto _ : state) {
    const auto manager = geode::new_<geode::PropManager>();
    const auto pocket = geode::new_<PocketOperation>(*manager);
    pocket->geometry->set(region);
    pocket->depth->set(-1);
    pocket->tools->set({tool});
    bytes = pocket->computed_gcode->pull()[0].size();
    benchmark::DoNotOptimize(pocket->uncleared_region->pull());
    paths = pocket->toolpaths()[0].size();
  }
  state.counters["paths"] = paths;
  state.counters["program bytes"] = double(bytes);
}
BENCHMARK(BM_PocketWithIslands)->Unit(benchmark::kMillisecond);

}  // namespace

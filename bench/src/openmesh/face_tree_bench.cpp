// Picking: building the face tree of a million-triangle mesh, and rays cast
// into it.
#include <random>

#include <benchmark/benchmark.h>

#include "openmesh/tri_mesh.h"

namespace {

// A sphere of 2n(n - 1) triangles: 1,001,112 for n = 708.
const geode::TriMesh& million_triangles() {
  static const geode::TriMesh mesh = [] {
    geode::TriMesh m;
    m.add_sphere(geode::Vec3(0, 0, 0), 1, 708);
    return m;
  }();
  return mesh;
}

void BM_FaceTreeBuild(benchmark::State& state) {
  const geode::TriMesh& mesh = million_triangles();
  for (auto _ : state) {
    const auto tree = mesh.face_tree();
    benchmark::DoNotOptimize(tree->node_count());
  }
  state.counters["faces"] = double(mesh.n_faces());
}
BENCHMARK(BM_FaceTreeBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

// Rays from a box around the sphere towards points near its middle, as a
// view picks: nearly all hit, a few pass by.
void BM_RayPicks(benchmark::State& state) {
  const geode::TriMesh& mesh = million_triangles();
  const auto tree = mesh.face_tree();
  std::mt19937 random(5);
  std::uniform_real_distribution<double> outside(-3, 3), middle(-0.8, 0.8);
  std::vector<geode::Ray<geode::Vec3>> rays;
  const int picks = 100000;
  for (int i = 0; i < picks; i++) {
    geode::Vec3 start(outside(random), outside(random), 3);
    const geode::Vec3 target(middle(random), middle(random), middle(random));
    rays.emplace_back(start, target - start);
  }
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const auto& ray : rays) hits += tree->first_intersection(ray).y >= 0;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hit_fraction"] = double(hits) / picks;
  state.counters["picks_per_s"] = benchmark::Counter(double(picks) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RayPicks)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same count of rays from one eye through a 316 x 316 grid of pixels,
// row by row, as when the pointer sweeps over the view: neighbouring rays
// reuse the tree nodes that the previous ones brought into the cache.
void BM_RayPicksAcrossAView(benchmark::State& state) {
  const geode::TriMesh& mesh = million_triangles();
  const auto tree = mesh.face_tree();
  const geode::Vec3 eye(0.3, -0.2, 4);
  std::vector<geode::Ray<geode::Vec3>> rays;
  const int side = 316;
  for (int row = 0; row < side; row++)
    for (int column = 0; column < side; column++)
      rays.emplace_back(eye, geode::Vec3(-1.2 + 2.4 * column / side, -1.2 + 2.4 * row / side, 0) - eye);
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const auto& ray : rays) hits += tree->first_intersection(ray).y >= 0;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hit_fraction"] = double(hits) / rays.size();
  state.counters["picks_per_s"] =
      benchmark::Counter(double(rays.size()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RayPicksAcrossAView)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

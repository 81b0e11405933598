// Smooth (crease-walking) against flat corner normals on spheres of growing
// size; the smooth pass should stay linear in the corners.
#include <benchmark/benchmark.h>

#include "openmesh/tri_mesh.h"
#include "scene/CornerNormals.h"

namespace {

struct Sphere {
  geode::Array<geode::Vec3i> triangles;
  std::vector<geode::Vec3> points;
};

Sphere sphere(int divisions) {
  geode::TriMesh mesh;
  mesh.add_sphere(geode::Vec3(0, 0, 0), 50, divisions);
  // The points are copied into a vector because the mesh is local and ends with this function.
  const auto X = mesh.X();
  return {mesh.elements(), std::vector<geode::Vec3>(X.begin(), X.end())};
}

void BM_SmoothCornerNormals(benchmark::State& state) {
  // Built outside the loop, so the mesh construction is not timed.
  const Sphere s = sphere(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(qvd::smooth_corner_normals(s.triangles, s.points));
  // Items are triangles, three corners each. If the pass is linear, the items per second stay
  // about the same for both sizes.
  state.SetItemsProcessed(state.iterations() * s.triangles.size());
}

void BM_FlatCornerNormals(benchmark::State& state) {
  const Sphere s = sphere(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(qvd::flat_corner_normals(s.triangles, s.points));
  state.SetItemsProcessed(state.iterations() * s.triangles.size());
}

// The arguments are sphere divisions, not triangle counts; both passes use the same two, so their
// times compare directly.
BENCHMARK(BM_SmoothCornerNormals)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatCornerNormals)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

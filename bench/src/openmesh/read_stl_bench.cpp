// Reading a large binary STL file: time and peak memory.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "openmesh/tri_mesh.h"
#include "support/peak_memory.h"
#include "support/stl_writer.h"

namespace {

void BM_ReadBinaryStlMillionTriangles(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("openmesh_bench_" + std::to_string(getpid()) + ".stl")).string();
  test_support::write_height_field_stl(path, 1000, 500);
  const double rss_before = test_support::peak_rss_mb();
  size_t faces = 0, vertices = 0;
  for (auto _ : state) {
    geode::TriMesh mesh;
    mesh.read(path);
    faces = mesh.n_faces();
    vertices = mesh.n_vertices();
    benchmark::DoNotOptimize(mesh.X().data());
  }
  std::filesystem::remove(path);
  state.counters["faces"] = double(faces);
  state.counters["vertices"] = double(vertices);
  state.counters["peak_rss_MB"] = test_support::peak_rss_mb();
  state.counters["rss_before_MB"] = rss_before;
}
BENCHMARK(BM_ReadBinaryStlMillionTriangles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

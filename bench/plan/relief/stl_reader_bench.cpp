// Reading a 1,000,000-facet binary STL file, against ADMesh reading the same
// file in the same run: time, ratio and peak memory.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "relief/stl_reader.h"
#include "support/command_output.h"
#include "support/peak_memory.h"
#include "support/stl_writer.h"

namespace {

using namespace qvd::CT_Geometry;

double childrenPeakRssMb() {
  rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss / 1024.0;
}

void BM_ReadBinaryStlMillionFacets(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("relief_bench_" + std::to_string(getpid()) + ".stl")).string();
  test_support::write_height_field_stl(path, 1000, 500);
  // ADMesh first, with -e (exact edge matching only, the counterpart of our
  // vertex merging).
  double admeshMs = 0, admeshPeakMb = 0;
  if (test_support::program_installed("admesh")) {
    const auto start = std::chrono::steady_clock::now();
    const int result = std::system(("admesh -e '" + path + "' > /dev/null 2>&1").c_str());
    const double admeshSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result == 0) {
      admeshMs = admeshSeconds * 1000;
      // Measured while this process is still small: the child starts as a copy of it.
      admeshPeakMb = childrenPeakRssMb();
    }
  }
  size_t triangles = 0, vertices = 0;
  double oursSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    EntitySet set;
    const Status status = readStl(path, set, Matrix4::identity());
    if (!status.ok()) state.SkipWithError(status.message.c_str());
    const auto* mesh = static_cast<const Triangulation*>(set.first());
    triangles = mesh ? mesh->triangles().size() : 0;
    vertices = mesh ? mesh->vertices().size() : 0;
    set.clear();
    oursSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  oursSeconds /= double(state.iterations());
  state.counters["facets"] = double(triangles);
  state.counters["vertices"] = double(vertices);
  state.counters["peak_rss_MB"] = test_support::peak_rss_mb();
  if (admeshMs > 0) {
    state.counters["admesh_ms"] = admeshMs;
    state.counters["admesh_peak_rss_MB"] = admeshPeakMb;
    state.counters["ours_over_admesh"] = oursSeconds * 1000 / admeshMs;
  }

  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadBinaryStlMillionFacets)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

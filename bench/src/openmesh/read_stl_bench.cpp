// Reading a large binary STL file: time and peak memory.
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "openmesh/tri_mesh.h"

namespace {

// A wavy height field of columns x rows quads, two triangles each, written
// straight to disk so that making it costs no memory.
void write_height_field_stl(const std::string& path, int columns, int rows) {
  const auto height = [](int i, int j) { return float(std::sin(i * 0.01) * std::cos(j * 0.013)); };
  std::ofstream out(path, std::ios::binary);
  char header[80] = "height field";
  out.write(header, sizeof header);
  const uint32_t count = uint32_t(2 * columns * rows);
  out.write(reinterpret_cast<const char*>(&count), 4);  // little-endian on the supported platforms
  const auto facet = [&out](const float (&a)[3], const float (&b)[3], const float (&c)[3]) {
    const float normal[3] = {0, 0, 0};
    out.write(reinterpret_cast<const char*>(normal), 12);
    out.write(reinterpret_cast<const char*>(a), 12);
    out.write(reinterpret_cast<const char*>(b), 12);
    out.write(reinterpret_cast<const char*>(c), 12);
    const uint16_t attributes = 0;
    out.write(reinterpret_cast<const char*>(&attributes), 2);
  };
  for (int j = 0; j < rows; j++)
    for (int i = 0; i < columns; i++) {
      const float p00[3] = {float(i), float(j), height(i, j)};
      const float p10[3] = {float(i + 1), float(j), height(i + 1, j)};
      const float p01[3] = {float(i), float(j + 1), height(i, j + 1)};
      const float p11[3] = {float(i + 1), float(j + 1), height(i + 1, j + 1)};
      facet(p00, p10, p11);
      facet(p00, p11, p01);
    }
}

double peak_rss_mb() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

void BM_ReadBinaryStlMillionTriangles(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("openmesh_bench_" + std::to_string(getpid()) + ".stl")).string();
  write_height_field_stl(path, 1000, 500);
  const double rss_before = peak_rss_mb();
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
  state.counters["peak_rss_MB"] = peak_rss_mb();
  state.counters["rss_before_MB"] = rss_before;
}
BENCHMARK(BM_ReadBinaryStlMillionTriangles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

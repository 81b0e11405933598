// Reading a large binary STL file: time and peak memory, against admesh
// reading the same file in the same run.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "openmesh/tri_mesh.h"
#include "support/peak_memory.h"
#include "support/stl_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// User and system time: steadier than wall time on a shared machine.
double cpu_seconds(const rusage& usage) {
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec * 1e-6;
}

double own_cpu_seconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return cpu_seconds(usage);
}

// Wall time of `admesh -c path` (read without checks), its processor time
// and peak memory in megabytes; a negative time if it cannot be run.
double admesh_seconds(const std::string& path, double& cpu, double& peak_mb) {
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execlp("admesh", "admesh", "-c", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double elapsed = seconds_since(start);
  peak_mb = usage.ru_maxrss / 1024.0;
  cpu = cpu_seconds(usage);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

void BM_ReadBinaryStlTwoMillionTrianglesAgainstAdmesh(benchmark::State& state) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("openmesh_bench_" + std::to_string(getpid()) + ".stl"))
                               .string();
  test_support::write_height_field_stl(path, 1000, 1000);
  const double file_mb = std::filesystem::file_size(path) / (1024.0 * 1024.0);
  const double rss_before = test_support::peak_rss_mb();
  size_t faces = 0, vertices = 0;
  double ours = 1e30, ours_cpu = 1e30;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const double cpu_start = own_cpu_seconds();
    geode::TriMesh mesh;
    mesh.read(path);
    ours = std::min(ours, seconds_since(start));
    ours_cpu = std::min(ours_cpu, own_cpu_seconds() - cpu_start);
    faces = mesh.n_faces();
    vertices = mesh.n_vertices();
    benchmark::DoNotOptimize(mesh.X().data());
  }
  const double peak_mb = test_support::peak_rss_mb();
  double admesh = 1e30, admesh_cpu = 1e30, admesh_mb = 0;
  for (int i = 0; i < 3; i++) {
    double cpu = 0;
    admesh = std::min(admesh, admesh_seconds(path, cpu, admesh_mb));
    admesh_cpu = std::min(admesh_cpu, cpu);
  }
  std::filesystem::remove(path);

  state.counters["faces"] = double(faces);
  state.counters["vertices"] = double(vertices);
  state.counters["file_MB"] = file_mb;
  state.counters["peak_rss_MB"] = peak_mb;
  state.counters["rss_before_MB"] = rss_before;
  state.counters["ours_s"] = ours;
  state.counters["admesh_s"] = admesh;
  state.counters["ours_cpu_s"] = ours_cpu;
  state.counters["admesh_cpu_s"] = admesh_cpu;
  std::printf("2,000,000-triangle binary STL (%.1f MB), best of 3: ours %.3f s (processor %.3f s), "
              "admesh -c %.3f s (processor %.3f s), ours/admesh %.2f (processor %.2f); "
              "our peak memory %.1f MB = %.2f x file size (admesh %.1f MB)\n",
              file_mb, ours, ours_cpu, admesh, admesh_cpu, ours / admesh, ours_cpu / admesh_cpu, peak_mb,
              peak_mb / file_mb, admesh_mb);
}
BENCHMARK(BM_ReadBinaryStlTwoMillionTrianglesAgainstAdmesh)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Reading a large binary STL file: time and peak memory, in a fresh process
// on one core against admesh reading the same file in the same run, and
// inside this process.
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// A finished child: wall and processor seconds, peak memory in megabytes,
// what it wrote to standard output; seconds < 0 if it failed.
struct Run {
  double seconds = -1, cpu = 0, peak_mb = 0;
  std::string output;
};

// Runs the program with its arguments on one core (the last this process
// may use), its standard output captured and its errors dropped.
Run run_on_one_core(const std::vector<std::string>& command) {
  Run run;
  int out[2];
  if (pipe(out) != 0) return run;
  cpu_set_t allowed;
  sched_getaffinity(0, sizeof allowed, &allowed);
  int core = CPU_SETSIZE - 1;
  while (core > 0 && !CPU_ISSET(core, &allowed)) core--;
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    sched_setaffinity(0, sizeof one, &one);
    const int null = open("/dev/null", O_WRONLY);
    dup2(out[1], 1);
    dup2(null, 2);
    close(out[0]);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, size_t(n));
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.peak_mb = usage.ru_maxrss / 1024.0;
  run.cpu = cpu_seconds(usage);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) run.seconds = seconds_since(start);
  return run;
}

std::string two_million_triangle_file() {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("openmesh_bench_" + std::to_string(getpid()) + ".stl"))
                               .string();
  test_support::write_height_field_stl(path, 1000, 1000);
  return path;
}

// The whole read, from process start to mesh ready, of a fresh process on
// one core, beside `admesh -c` (read without checks) on the same core, each
// three times in turn; the best of each. Runs first, while this process is
// small: a child's peak memory as the system counts it includes the parent
// it was forked from (ours reports its own).
void BM_FreshProcessReadsTwoMillionTrianglesAgainstAdmesh(benchmark::State& state) {
  const std::string path = two_million_triangle_file();
  const double file_mb = std::filesystem::file_size(path) / (1024.0 * 1024.0);
  Run ours, admesh;
  ours.cpu = admesh.cpu = ours.seconds = admesh.seconds = 1e30;
  double faces = 0;
  for (auto _ : state) {
    const Run a = run_on_one_core({READ_MESH_PROCESS, path});
    const Run b = run_on_one_core({"admesh", "-c", path});
    if (a.seconds < 0 || b.seconds < 0) {
      state.SkipWithError("a reader failed");
      break;
    }
    ours.seconds = std::min(ours.seconds, a.seconds);
    ours.cpu = std::min(ours.cpu, a.cpu);
    // Ours prints its face count and its own peak in kilobytes.
    faces = std::strtod(a.output.c_str(), nullptr);
    ours.peak_mb = std::max(ours.peak_mb, std::strtod(a.output.c_str() + a.output.find(' '), nullptr) / 1024.0);
    admesh.seconds = std::min(admesh.seconds, b.seconds);
    admesh.cpu = std::min(admesh.cpu, b.cpu);
    admesh.peak_mb = std::max(admesh.peak_mb, b.peak_mb);
  }
  std::filesystem::remove(path);
  state.counters["faces"] = faces;
  state.counters["file_MB"] = file_mb;
  state.counters["ours_cpu_s"] = ours.cpu;
  state.counters["admesh_cpu_s"] = admesh.cpu;
  state.counters["cpu_ratio"] = ours.cpu / admesh.cpu;
  state.counters["ours_peak_MB"] = ours.peak_mb;
  state.counters["peak_over_file"] = ours.peak_mb / file_mb;
  std::printf("fresh process on one core, 2,000,000-triangle binary STL (%.1f MB), best of 3: ours %.3f s "
              "(processor %.3f s), admesh -c %.3f s (processor %.3f s), processor ours/admesh %.2f; "
              "peak memory ours %.1f MB = %.2f x file size, admesh %.1f MB\n",
              file_mb, ours.seconds, ours.cpu, admesh.seconds, admesh.cpu, ours.cpu / admesh.cpu, ours.peak_mb,
              ours.peak_mb / file_mb, admesh.peak_mb);
}
BENCHMARK(BM_FreshProcessReadsTwoMillionTrianglesAgainstAdmesh)->Unit(benchmark::kMillisecond)->Iterations(3);

// The read inside this process, all cores, best of three; admesh's figures
// are those of the fresh-process benchmark above.
void BM_ReadBinaryStlTwoMillionTrianglesInProcess(benchmark::State& state) {
  const std::string path = two_million_triangle_file();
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
  std::filesystem::remove(path);

  state.counters["faces"] = double(faces);
  state.counters["vertices"] = double(vertices);
  state.counters["file_MB"] = file_mb;
  state.counters["peak_rss_MB"] = peak_mb;
  state.counters["rss_before_MB"] = rss_before;
  state.counters["ours_s"] = ours;
  state.counters["ours_cpu_s"] = ours_cpu;
  std::printf("in process, 2,000,000-triangle binary STL (%.1f MB), best of 3: %.3f s (processor %.3f s); "
              "peak memory %.1f MB = %.2f x file size\n",
              file_mb, ours, ours_cpu, peak_mb, peak_mb / file_mb);
}
BENCHMARK(BM_ReadBinaryStlTwoMillionTrianglesInProcess)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

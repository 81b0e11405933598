// Roughing a sphere of about 10,000, 100,000 and 1,000,000 triangles: time,
// processor time and peak memory of each, and how they grow with the
// triangle count (the exponent of the best power-law fit; 1 is linear).
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "plan/relief/stl_fixtures.h"
#include "relief/relief_engine.h"
#include "support/peak_memory.h"
#include "support/temp_dir.h"

namespace {

using namespace qvd;

struct Figures {
  size_t triangles = 0, levels = 0;
  double seconds = -1, cpuSeconds = 0, loadedMb = 0, peakMb = 0;
};

// A sphere of radius 20 on a 50 x 50 x 45 mm stock, 1 mm step-down: 40
// levels. Memory is counted from the load on, with freed memory returned
// first so that earlier work does not count.
Figures roughSphere(const std::string& path) {
  Figures f;
  malloc_trim(0);
  test_support::reset_peak_rss();
  ReliefEngine engine(path);
  const std::array<float, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  const auto loaded = engine.loadModel(50, 50, 45, 0.5, 1, 1.5, 0.5, 1, 1, identity, 5, 5, -1);
  if (!loaded.ok() || !engine.mesh()) return f;
  f.triangles = engine.mesh()->triangles().size();
  f.loadedMb = test_support::peak_rss_since_reset_mb();
  auto regions = std::make_shared<ReliefRegions>();
  const double cpuStart = test_support::process_cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  if (!engine.computeRoughing(regions).ok()) return f;
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  f.cpuSeconds = test_support::process_cpu_seconds() - cpuStart;
  f.levels = regions->size();
  f.peakMb = test_support::peak_rss_since_reset_mb();
  return f;
}

// Least-squares slope of log y over log x.
double growthExponent(const std::vector<double>& x, const std::vector<double>& y) {
  double mx = 0, my = 0;
  for (size_t i = 0; i < x.size(); i++) {
    mx += std::log(x[i]) / double(x.size());
    my += std::log(y[i]) / double(x.size());
  }
  double num = 0, den = 0;
  for (size_t i = 0; i < x.size(); i++) {
    num += (std::log(x[i]) - mx) * (std::log(y[i]) - my);
    den += (std::log(x[i]) - mx) * (std::log(x[i]) - mx);
  }
  return num / den;
}

void BM_RoughingGrowthOnSpheres(benchmark::State& state) {
  test_support::TempDir dir;
  const int rings[] = {50, 158, 500};  // 2 rings x 2 rings quads, less the poles' halves
  std::vector<double> triangles, seconds, cpuSeconds;
  for (auto _ : state) {
    triangles.clear();
    seconds.clear();
    cpuSeconds.clear();
    for (const int r : rings) {
      const std::string path = dir.file("sphere-" + std::to_string(r) + ".stl");
      relief_test::writeBinaryStl(path, relief_test::sphereFacets({20, 20, 20}, 20, r, 2 * r));
      const Figures f = roughSphere(path);
      if (f.seconds < 0) {
        state.SkipWithError("roughing failed");
        return;
      }
      std::printf("%8zu triangles: roughing %.3f s (processor %.3f s), %zu levels, peak memory %.1f MB "
                  "(%.1f MB once the model was loaded)\n",
                  f.triangles, f.seconds, f.cpuSeconds, f.levels, f.peakMb, f.loadedMb);
      const std::string n = std::to_string(f.triangles);
      state.counters["s_" + n] = f.seconds;
      state.counters["MB_" + n] = f.peakMb;
      triangles.push_back(double(f.triangles));
      seconds.push_back(f.seconds);
      cpuSeconds.push_back(f.cpuSeconds);
    }
  }
  state.counters["growth_exponent"] = growthExponent(triangles, seconds);
  state.counters["cpu_growth_exponent"] = growthExponent(triangles, cpuSeconds);
  std::printf("roughing time grows as triangles^%.2f, processor time as triangles^%.2f\n",
              growthExponent(triangles, seconds), growthExponent(triangles, cpuSeconds));
}
BENCHMARK(BM_RoughingGrowthOnSpheres)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

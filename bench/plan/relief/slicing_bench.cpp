// Slicing a 1,000,000-triangle model at 100 levels (target below 3 s), and
// roughing and finishing a 200,000-triangle relief on a 100 x 100 mm stock
// (target below 10 s), and a housing-like model of about 10,000 facets with
// pockets and bosses (targets below 5 CPU seconds and 300 MB): time, region
// size and peak memory.
#include <cmath>
#include <memory>

#include <benchmark/benchmark.h>

#include "relief/planar_slicer.h"
#include "plan/relief/relief_programs.h"
#include "plan/relief/stl_fixtures.h"
#include "support/peak_memory.h"
#include "support/stl_writer.h"
#include "support/temp_dir.h"

namespace {

using namespace qvd;
using namespace qvd::CT_Geometry;

// A wavy relief surface of columns x rows quads (two triangles each) over
// size x size millimetres.
void addRelief(Triangulation& mesh, int columns, int rows, double size, double height) {
  const auto z = [&](int i, int j) {
    return 2 + height * (0.5 + 0.25 * std::sin(i * 12.0 / columns) + 0.25 * std::cos(j * 9.0 / rows));
  };
  const auto vertex = [&](int i, int j) { return uint64_t(j) * (columns + 1) + i; };
  for (int j = 0; j <= rows; j++)
    for (int i = 0; i <= columns; i++) mesh.addVertex(Point3(size * i / columns, size * j / rows, z(i, j)));
  const auto triangle = [&](uint64_t a, uint64_t b, uint64_t c) {
    Triangle t;
    t.init(a, b, c);
    mesh.addTriangle(t);
  };
  for (int j = 0; j < rows; j++)
    for (int i = 0; i < columns; i++) {
      triangle(vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1));
      triangle(vertex(i, j), vertex(i + 1, j + 1), vertex(i, j + 1));
    }
}

void BM_SliceMillionTrianglesAtHundredLevels(benchmark::State& state) {
  Triangulation mesh;
  addRelief(mesh, 1000, 500, 100, 20);
  size_t polylines = 0;
  for (auto _ : state) {
    PlanarSlicer slicer;
    slicer.init(mesh, Vector3(1, 0, 0), 100);
    std::vector<std::unique_ptr<PLC>> out;
    PLC::sliceTriangulation(slicer, out);
    slicer.release();
    polylines = out.size();
  }
  state.counters["triangles"] = double(mesh.triangles().size());
  state.counters["polylines"] = double(polylines);
  state.counters["peak_rss_MB"] = test_support::peak_rss_mb();
}
BENCHMARK(BM_SliceMillionTrianglesAtHundredLevels)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RoughAndFinishRelief(benchmark::State& state) {
  // 200,000 facets written as a binary file and read through the engine.
  test_support::TempDir dir;
  const std::string path = dir.file("relief.stl");
  {
    Triangulation mesh;
    addRelief(mesh, 500, 200, 90, 10);
    test_support::BinaryStlWriter out(path, "relief");
    for (TriangleId t = 0; t < mesh.triangles().size(); t++) {
      float corner[3][3];
      for (int k = 0; k < 3; k++) {
        const Point3& p = mesh.triangleVertex(t, k);
        corner[k][0] = float(p.x);
        corner[k][1] = float(p.y);
        corner[k][2] = float(p.z);
      }
      out.facet(corner[0], corner[1], corner[2]);
    }
  }
  // As the STL planner runs it: engine, roughing and finishing programs.
  MachiningProperties roughingTool, finishingTool;
  roughingTool.reference_radius = 1.5;
  finishingTool.reference_radius = 0.5;
  for (MachiningProperties* tool : {&roughingTool, &finishingTool}) {
    tool->xy_feed_rate = 600;
    tool->z_feed_rate = 120;
    tool->spindle_speed = 12000;
    tool->stepover = 0.5;
    tool->pass_depth = 1;
  }
  const relief_test::ReliefParameters parameters{{100, 100, 20}, {5, 5, 0}, roughingTool, finishingTool, 0.5, 2};
  size_t programBytes = 0;
  for (auto _ : state) {
    const relief_test::Programs programs = relief_test::plan_relief(path, parameters);
    if (!programs.error.empty() || programs.roughing.empty() || programs.finishing.empty())
      state.SkipWithError("relief failed");
    programBytes = programs.roughing.size() + programs.finishing.size();
  }
  state.counters["program_bytes"] = double(programBytes);
  state.counters["peak_rss_MB"] = test_support::peak_rss_mb();
}
BENCHMARK(BM_RoughAndFinishRelief)->Unit(benchmark::kMillisecond)->Iterations(1);

// The housing on a 100 x 100 x 20 mm stock with a flat 6 mm roughing tool, a
// 2 mm ball finishing tool, 0.5 mm stepover and 2 mm step-down.
void BM_RoughAndFinishHousing(benchmark::State& state) {
  test_support::TempDir dir;
  const std::string path = dir.file("housing.stl");
  const std::vector<relief_test::Facet> facets = relief_test::housingFacets();
  relief_test::writeBinaryStl(path, facets);
  MachiningProperties roughingTool, finishingTool;
  roughingTool.reference_radius = 3;
  finishingTool.reference_radius = 1;
  for (MachiningProperties* tool : {&roughingTool, &finishingTool}) {
    tool->xy_feed_rate = 600;
    tool->z_feed_rate = 120;
    tool->spindle_speed = 12000;
    tool->stepover = 0.5;
    tool->pass_depth = 1;
  }
  const relief_test::ReliefParameters parameters{{100, 100, 20}, {10, 10, 0}, roughingTool, finishingTool, 0.5, 2};
  test_support::reset_peak_rss();
  const double cpuBefore = test_support::process_cpu_seconds();
  size_t programBytes = 0;
  for (auto _ : state) {
    const relief_test::Programs programs = relief_test::plan_relief(path, parameters);
    if (!programs.error.empty() || programs.roughing.empty() || programs.finishing.empty())
      state.SkipWithError("relief failed");
    programBytes = programs.roughing.size() + programs.finishing.size();
  }
  state.counters["triangles"] = double(facets.size());
  state.counters["program_bytes"] = double(programBytes);
  state.counters["process_cpu_s"] = test_support::process_cpu_seconds() - cpuBefore;
  state.counters["peak_rss_MB"] = test_support::peak_rss_since_reset_mb();
}
BENCHMARK(BM_RoughAndFinishHousing)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

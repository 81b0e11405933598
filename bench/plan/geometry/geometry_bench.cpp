// Throughput of fitting, simplifying, flattening and joining on fixed data.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "geometry/arc_fitting.h"
#include "geometry/arc_joining.h"
#include "geometry/arc_simplification.h"
#include "geode/core/constants.h"

namespace {

using geode::Array;
using geode::CircleArc;
using geode::Nested;
using geode::Vec2;


// A wavy closed outline of n points, radius about 50 mm.
Array<Vec2> wavy_outline(int n) {
  Array<Vec2> points;
  for (int i = 0; i < n; i++) {
    const double t = 2 * geode::pi * i / n;
    const double r = 50 + 3 * std::cos(7 * t) + std::sin(23 * t);
    points.append(r * Vec2(std::cos(t), std::sin(t)));
  }
  return points;
}

void BM_FitArcs(benchmark::State& state) {
  const Array<Vec2> points = wavy_outline(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(qvd::fit_arcs(points, 0.001, true));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FitArcs)->Arg(1000)->Arg(100000);

// The outline's points as straight arcs: every vertex is a merge candidate.
void BM_SimplifyArcs(benchmark::State& state) {
  Array<CircleArc> contour;
  for (const Vec2& p : wavy_outline(int(state.range(0)))) contour.append(CircleArc(p, 0));
  for (auto _ : state) benchmark::DoNotOptimize(qvd::simplify_arc_contour(contour, 0.01, true));
  state.SetItemsProcessed(state.iterations() * contour.size());
}
BENCHMARK(BM_SimplifyArcs)->Arg(1000)->Arg(100000);

// A circle of radius 50 mm in n equal arcs, flattened to 1 micrometre.
void BM_ArcsToPolyline(benchmark::State& state) {
  const int n = int(state.range(0));
  Array<CircleArc> contour;
  for (int i = 0; i < n; i++) {
    const double t = 2 * geode::pi * i / n;
    contour.append(CircleArc(50 * Vec2(std::cos(t), std::sin(t)), std::tan(geode::pi / (2 * n))));
  }
  for (auto _ : state) benchmark::DoNotOptimize(qvd::arcs_to_polyline(contour, true, 0.001));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ArcsToPolyline)->Arg(100)->Arg(100000);

// The outline cut into two-point pieces, shuffled and half of them reversed.
void BM_JoinArcs(benchmark::State& state) {
  const Array<Vec2> points = wavy_outline(int(state.range(0)));
  Nested<CircleArc> pieces;
  std::mt19937 random(1);
  Array<int> order;
  for (int i = 0; i < points.size(); i++) order.append(i);
  std::shuffle(order.begin(), order.end(), random);
  for (const int i : order) {
    const Vec2 a = points[i], b = points[(i + 1) % points.size()];
    pieces.append(i % 2 ? Array<CircleArc>{CircleArc(a, 0), CircleArc(b, 0)}
                        : Array<CircleArc>{CircleArc(b, 0), CircleArc(a, 0)});
  }
  for (auto _ : state) benchmark::DoNotOptimize(qvd::join_arcs(pieces));
  state.SetItemsProcessed(state.iterations() * pieces.size());
}
BENCHMARK(BM_JoinArcs)->Arg(1000)->Arg(100000);

}  // namespace

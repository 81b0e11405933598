// The exact offset of a board-like copper layer by a tool radius against
// Clipper's ClipperOffset of the same shapes linearised at 0.5 um chord
// error, in one run.
#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>

#include <chrono>
#include <cmath>
#include <random>

#include "geode/circle_arc.h"
#include "geode/offset.h"
#include "plan/geode/split_corpus.h"

namespace geode {
namespace {

constexpr real kToolRadius = 0.1;
constexpr real kChordError = 0.0005;
constexpr real kClipperScale = 1e6;  // 1 nm units

// A pad with rounded corners of radius r, counter-clockwise: eight arcs.
Array<CircleArc> rounded_pad(Vec2 center, Vec2 half, real r) {
  const Vec2 lo = center - half, hi = center + half;
  const real q = std::tan(corpus::kPi / 8);
  return {CircleArc(lo.x + r, lo.y, 0),  CircleArc(hi.x - r, lo.y, q), CircleArc(hi.x, lo.y + r, 0),
          CircleArc(hi.x, hi.y - r, q),  CircleArc(hi.x - r, hi.y, 0), CircleArc(lo.x + r, hi.y, q),
          CircleArc(lo.x, hi.y - r, 0),  CircleArc(lo.x, lo.y + r, q)};
}

// A copper layer of about `arcs` arcs on a 100 x 80 mm board: round and
// rounded rectangular pads on a 0.05 mm grid, joined by traces 0.25 mm wide
// in runs of one to three segments at multiples of 45 degrees, each run
// starting at a pad.
Nested<CircleArc> copper_layer(int arcs) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<real> unit(0, 1);
  Nested<CircleArc> layer;
  Array<Vec2> pads;
  const auto grid = [&](real size) { return std::round(unit(rng) * size / 0.05) * 0.05; };
  while (layer.total_size() < arcs) {
    const Vec2 c(grid(100), grid(80));
    pads.append(c);
    if (rng() % 2) layer.append(corpus::circle(c, 0.4 + 0.3 * unit(rng)));
    else layer.append(rounded_pad(c, Vec2(0.3 + 0.5 * unit(rng), 0.3 + 0.5 * unit(rng)), 0.1));
    Vec2 a = c;
    for (int s = 1 + int(rng() % 3); s > 0; s--) {
      const Vec2 b = a + (1 + 4 * unit(rng)) * polar(int(rng() % 8) * corpus::kPi / 4);
      layer.append(corpus::bar(a, b, 0.25));
      a = b;
    }
  }
  return layer;
}

// The layer as integer polygons whose arcs are split into chords at most
// kChordError from them.
ClipperLib::Paths linearised(const Nested<CircleArc>& layer) {
  const auto point = [](Vec2 p) {
    return ClipperLib::IntPoint(std::llround(p.x * kClipperScale), std::llround(p.y * kClipperScale));
  };
  ClipperLib::Paths paths;
  for (const auto contour : layer) {
    ClipperLib::Path path;
    for (int i = 0; i < contour.size(); i++) {
      const ArcSegment arc = arc_segment(contour, i);
      path.push_back(point(arc.x0));
      if (arc.q == 0) continue;
      const real r = arc.radius(), theta = arc.angle(), a0 = angle(arc.x0 - arc.center());
      const int n = int(std::ceil(std::abs(theta) / (2 * std::acos(1 - kChordError / r))));
      for (int k = 1; k < n; k++) path.push_back(point(arc.center() + r * polar(a0 + theta * k / n)));
    }
    paths.push_back(path);
  }
  return paths;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CopperLayerOffset(benchmark::State& state) {
  const Nested<CircleArc> layer = copper_layer(int(state.range(0)));
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const Nested<CircleArc> exact = offset_arcs(layer, kToolRadius);
    const double exact_seconds = seconds_since(start);

    start = std::chrono::steady_clock::now();
    const ClipperLib::Paths paths = linearised(layer);
    ClipperLib::ClipperOffset offset(2, kChordError * kClipperScale);
    offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    offset.Execute(grown, kToolRadius * kClipperScale);
    const double clipper_seconds = seconds_since(start);

    size_t clipper_points = 0;
    for (const auto& p : paths) clipper_points += p.size();
    state.counters["arcs_in"] = layer.total_size();
    state.counters["exact_s"] = exact_seconds;
    state.counters["clipper_s"] = clipper_seconds;
    state.counters["exact_over_clipper"] = exact_seconds / clipper_seconds;
    state.counters["exact_arcs_out"] = exact.total_size();
    state.counters["clipper_points_in"] = double(clipper_points);
    benchmark::DoNotOptimize(exact);
    benchmark::DoNotOptimize(grown);
  }
}
BENCHMARK(BM_CopperLayerOffset)->Arg(5000)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace geode

// Seeded board-like copper layers for the benchmarks: round and rounded
// rectangular pads on a 0.05 mm grid joined by traces at multiples of 45
// degrees, each run of traces starting at a pad. The shapes are kept as
// features, so a benchmark can draw them as arc contours or write them out
// in a file format.
#pragma once

#include <random>
#include <vector>

#include "plan/geode/split_corpus.h"

namespace geode {
namespace corpus {

struct BoardShape {
  enum Kind { kDisc, kRoundedPad, kTrace };
  Kind kind;
  Vec2 a;     // centre of a pad, start of a trace
  Vec2 b;     // half size of a rounded pad, end of a trace
  real size;  // radius of a disc, corner radius of a pad, width of a trace
};

// A pad with rounded corners of radius r, counter-clockwise: eight arcs.
inline Array<CircleArc> rounded_pad(Vec2 center, Vec2 half, real r) {
  const Vec2 lo = center - half, hi = center + half;
  const real q = std::tan(kPi / 8);
  return {CircleArc(lo.x + r, lo.y, 0), CircleArc(hi.x - r, lo.y, q), CircleArc(hi.x, lo.y + r, 0),
          CircleArc(hi.x, hi.y - r, q), CircleArc(hi.x - r, hi.y, 0), CircleArc(lo.x + r, hi.y, q),
          CircleArc(lo.x, hi.y - r, 0), CircleArc(lo.x, lo.y + r, q)};
}

inline Array<CircleArc> board_shape_contour(const BoardShape& s) {
  switch (s.kind) {
    case BoardShape::kDisc: return circle(s.a, s.size);
    case BoardShape::kRoundedPad: return rounded_pad(s.a, s.b, s.size);
    case BoardShape::kTrace: break;
  }
  return bar(s.a, s.b, s.size);
}

inline Nested<CircleArc> board_contours(const std::vector<BoardShape>& shapes) {
  Nested<CircleArc> layer;
  for (const BoardShape& s : shapes) layer.append(board_shape_contour(s));
  return layer;
}

// `count` shapes on a 160 x 128 mm board: 30% round pads (radius 0.3 to
// 0.7 mm), the rest traces 0.2 to 0.4 mm wide in runs of one to four
// segments. Consecutive segments of a run share their end discs.
inline std::vector<BoardShape> dense_board(int count, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<real> unit(0, 1);
  const real width = 160, height = 128;
  std::vector<BoardShape> shapes;
  Array<Vec2> pads;
  for (int i = 0; i < count * 3 / 10; i++) {
    const Vec2 c(std::round(unit(rng) * width / 0.05) * 0.05, std::round(unit(rng) * height / 0.05) * 0.05);
    pads.append(c);
    shapes.push_back({BoardShape::kDisc, c, Vec2(), 0.3 + 0.4 * unit(rng)});
  }
  while (int(shapes.size()) < count) {
    Vec2 a = pads[int(rng() % pads.size())];
    const real w = 0.2 + 0.2 * unit(rng);
    const int segments = 1 + int(rng() % 4);
    for (int s = 0; s < segments && int(shapes.size()) < count; s++) {
      const Vec2 b = a + (0.5 + 3 * unit(rng)) * polar(int(rng() % 8) * kPi / 4);
      shapes.push_back({BoardShape::kTrace, a, b, w});
      a = b;
    }
  }
  return shapes;
}

// Shapes of about `arcs` arcs in all on a 100 x 80 mm board: round and
// rounded rectangular pads, traces 0.25 mm wide in runs of one to three.
inline std::vector<BoardShape> copper_board(int arcs) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<real> unit(0, 1);
  std::vector<BoardShape> shapes;
  int total = 0;
  const auto add = [&](const BoardShape& s) {
    shapes.push_back(s);
    total += board_shape_contour(s).size();
  };
  const auto grid = [&](real size) { return std::round(unit(rng) * size / 0.05) * 0.05; };
  while (total < arcs) {
    const Vec2 c(grid(100), grid(80));
    if (rng() % 2) {
      add({BoardShape::kDisc, c, Vec2(), 0.4 + 0.3 * unit(rng)});
    } else {
      add({BoardShape::kRoundedPad, c, Vec2(0.3 + 0.5 * unit(rng), 0.3 + 0.5 * unit(rng)), 0.1});
    }
    Vec2 a = c;
    for (int s = 1 + int(rng() % 3); s > 0; s--) {
      const Vec2 b = a + (1 + 4 * unit(rng)) * polar(int(rng() % 8) * kPi / 4);
      add({BoardShape::kTrace, a, b, 0.25});
      a = b;
    }
  }
  return shapes;
}

}  // namespace corpus
}  // namespace geode

// A generated 100 x 80 mm board as dense as real ones, and panels of copies
// of a board, for the benchmarks and tests of board planning.
#pragma once

#include <algorithm>

#include "geode/exact/offset.h"
#include "geometry/region_operations.h"
#include "plan/geometry/geometry_test_support.h"

namespace qvd::testing {

constexpr real kDenseBoardPourClearance = 0.5;

inline void dense_board_trace(Nested<CircleArc>& copper, real x0, real y0, real x1, real y1, real width) {
  const real h = width / 2;
  copper.append(x0 == x1 ? square(x0 - h, std::min(y0, y1), x0 + h, std::max(y0, y1))
                         : square(std::min(x0, x1), y0 - h, std::max(x0, x1), y0 + h));
  copper.append(disc(Vec2(x0, y0), h));
  copper.append(disc(Vec2(x1, y1), h));
}

// A 100 x 80 mm board: ten 64-pin quad packages (0.3 mm pads at 0.5 mm
// pitch, fanned out by 0.25 mm traces), twelve 2 x 12 headers with a 0.3 mm
// trace between their rows (0.22 mm gaps), two buses of 0.3 mm traces
// 0.25 mm apart, a row of small two-pad parts, and a ground pour 0.5 mm
// clear of all of it, cut out around the packages and headers. 1,018 pads.
inline Nested<CircleArc> dense_board_copper(int* pad_count = nullptr) {
  Nested<CircleArc> signals, cut_outs;
  int pads = 0;
  for (int row = 0; row < 2; row++)
    for (int column = 0; column < 5; column++) {
      const Vec2 c(12.5 + 18.5 * column, 11 + 22 * row);
      cut_outs.append(square(c.x - 8.8, c.y - 8.8, c.x + 8.8, c.y + 8.8));
      for (int side = 0; side < 4; side++)
        for (int i = 0; i < 16; i++) {
          const real along = -3.75 + 0.5 * i, fan = i % 2 ? 2.5 : 1.5;
          // Pad from 4.4 to 5.6 out, then the fan-out trace.
          const Vec2 u = side == 0 ? Vec2(1, 0) : side == 1 ? Vec2(0, 1) : side == 2 ? Vec2(-1, 0) : Vec2(0, -1);
          const Vec2 v(-u.y, u.x);
          const Vec2 a = c + 4.4 * u + (along - 0.15) * v, b = c + 5.6 * u + (along + 0.15) * v;
          signals.append(square(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)));
          const Vec2 p = c + 5.6 * u + along * v, q = c + (5.6 + fan) * u + along * v;
          dense_board_trace(signals, p.x, p.y, q.x, q.y, 0.25);
          pads++;
        }
    }
  for (int k = 0; k < 8; k++) dense_board_trace(signals, 3, 20.3 + 0.55 * k, 97, 20.3 + 0.55 * k, 0.3);
  for (int row = 0; row < 4; row++)
    for (int h = 0; h < 3; h++) {
      const real x = 4.5 + 31.5 * h, y = 45 + 8 * row;
      cut_outs.append(square(x - 2.5, y - 1.5, x + 2.54 * 11 + 2.5, y + 4));
      for (int i = 0; i < 12; i++) {
        signals.append(disc(Vec2(x + 2.54 * i, y), 0.9));
        signals.append(disc(Vec2(x + 2.54 * i, y + 2.54), 0.9));
        pads += 2;
      }
      dense_board_trace(signals, x - 1.5, y + 1.27, x + 2.54 * 11 + 1.5, y + 1.27, 0.3);
    }
  for (int i = 0; i < 45; i++) {
    const real x = 4 + 2 * i;
    signals.append(square(x - 0.4, 75.2, x + 0.4, 76.1));
    signals.append(square(x - 0.4, 76.9, x + 0.4, 77.8));
    pads += 2;
  }
  for (int k = 0; k < 2; k++) dense_board_trace(signals, 3, 73.6 + 0.55 * k, 97, 73.6 + 0.55 * k, 0.3);
  if (pad_count) *pad_count = pads;
  Nested<CircleArc> copper = union_arcs(signals);
  Nested<CircleArc> keep_clear = geode::offset_arcs(copper, kDenseBoardPourClearance);
  keep_clear.extend(cut_outs);
  const Nested<CircleArc> pour = subtract_arcs(nested({square(1.5, 1.5, 98.5, 78.5)}), keep_clear);
  copper.extend(pour);
  return copper;
}

// `columns` by `rows` copies of a board's region, `pitch` apart, as a panel
// puts them.
inline Nested<CircleArc> panel_of(const Nested<CircleArc>& board, int columns, int rows, const Vec2& pitch) {
  Nested<CircleArc> panel;
  for (int row = 0; row < rows; row++)
    for (int column = 0; column < columns; column++)
      for (const auto contour : board) {
        panel.append_empty();
        for (const CircleArc& a : contour) panel.append_to_back(CircleArc(a.x + pitch * Vec2(column, row), a.q));
      }
  return panel;
}

}  // namespace qvd::testing

// The cut stock's surface as one indexed triangle strip over an N x N grid
// of height-map samples, with a skirt down the four sides and a bottom.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/OVertexAttribute.h"

// Sample x and y in [0, 1]; z 1 on the top, 0 on the bottom.
struct HeightmapGridVertex {
  float x, y, z;

  static OVertexAttributes attributes();
};
static_assert(sizeof(HeightmapGridVertex) == 12, "uploaded as is");

struct HeightmapGrid {
  // N * N top vertices row by row, then 4 (N - 1) bottom vertices walking
  // the border counter-clockwise from sample (0, 0).
  std::vector<HeightmapGridVertex> vertices;
  // One triangle strip: top rows, skirt, bottom; 2N(N-1) + 2(N-2) + 8(N-1) + 10.
  std::vector<std::uint32_t> indices;
};

// n >= 2 samples per side. Each top quad is split along the diagonal from
// (column c, row k) to (column c + 1, row k + 1). O(n^2).
HeightmapGrid buildHeightmapGrid(int n);

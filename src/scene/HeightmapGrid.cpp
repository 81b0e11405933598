/*
 * Builds the vertices and the single triangle strip of a closed block whose top is a sample grid.
 * The border list comes first, because the bottom vertices and the skirt's indices both follow its
 * order.
 */
#include "scene/HeightmapGrid.h"

OVertexAttributes HeightmapGridVertex::attributes() {
  return {{"vertex_sample_coords", 3, GL_FLOAT, false, sizeof(HeightmapGridVertex), 0}};
}

HeightmapGrid buildHeightmapGrid(int n) {
  HeightmapGrid grid;
  const std::uint32_t N = std::uint32_t(n);
  const float step = 1.0f / float(n - 1);
  const auto top = [N](std::uint32_t row, std::uint32_t column) { return row * N + column; };

  // The border walk: four edges of N - 1 samples, as (row, column).
  std::vector<std::uint32_t> border;
  border.reserve(4 * (N - 1));
  // Each edge leaves its last corner to the next one, so no corner appears twice. N = 3 gives 0,
  // 1, 2, 5, 8, 7, 6, 3.
  for (std::uint32_t j = 0; j < N - 1; j++) border.push_back(top(0, j));
  for (std::uint32_t i = 0; i < N - 1; i++) border.push_back(top(i, N - 1));
  for (std::uint32_t j = N - 1; j > 0; j--) border.push_back(top(N - 1, j));
  for (std::uint32_t i = N - 1; i > 0; i--) border.push_back(top(i, 0));

  grid.vertices.reserve(N * N + border.size());
  for (std::uint32_t i = 0; i < N; i++)
    for (std::uint32_t j = 0; j < N; j++) grid.vertices.push_back({float(j) * step, float(i) * step, 1.0f});
  for (const std::uint32_t b : border) {
    const HeightmapGridVertex& above = grid.vertices[b];
    grid.vertices.push_back({above.x, above.y, 0.0f});
  }

  std::vector<std::uint32_t>& idx = grid.indices;
  idx.reserve(2 * N * (N - 1) + 2 * (N - 2) + 8 * (N - 1) + 10);
  for (std::uint32_t k = 0; k + 1 < N; k++) {
    if (k > 0) {
      // Two degenerate triangles join the row pairs.
      idx.push_back(idx.back());
      idx.push_back(top(k + 1, 0));
    }
    for (std::uint32_t c = 0; c < N; c++) {
      idx.push_back(top(k + 1, c));
      idx.push_back(top(k, c));
    }
  }
  // Into the skirt.
  idx.push_back(idx.back());
  idx.push_back(0);
  const std::uint32_t firstBottom = N * N;
  for (std::uint32_t w = 0; w < border.size(); w++) {
    idx.push_back(border[w]);
    idx.push_back(firstBottom + w);
  }
  // Close the skirt, then the bottom face as the strip's last two triangles.
  const std::uint32_t edge = N - 1;
  // The first pair joins the skirt's end to its start. The bottom corners lie `edge` apart in the
  // border order: for N = 3 the closing triangles are 13, 11, 15 and 11, 15, 9.
  idx.insert(idx.end(), {0u, firstBottom, firstBottom, firstBottom + 2 * edge, firstBottom + 2 * edge,
                         firstBottom + edge, firstBottom + 3 * edge, firstBottom});
  return grid;
}

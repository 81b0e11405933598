// Meshes of known size for the scene benchmarks.
#pragma once

#include <cmath>

#include "openmesh/tri_mesh.h"

// A wavy height field of columns x rows quads, two triangles each, 1 mm apart.
inline geode::Ref<geode::TriMesh> heightFieldMesh(int columns, int rows) {
  std::vector<geode::Vec3> points;
  points.reserve(std::size_t(columns + 1) * (rows + 1));
  for (int j = 0; j <= rows; j++)
    for (int i = 0; i <= columns; i++) points.emplace_back(i, j, 3 * std::sin(i * 0.05) * std::cos(j * 0.07));
  std::vector<geode::Vec3i> triangles;
  triangles.reserve(std::size_t(columns) * rows * 2);
  const auto at = [columns](int i, int j) { return j * (columns + 1) + i; };
  for (int j = 0; j < rows; j++)
    for (int i = 0; i < columns; i++) {
      triangles.emplace_back(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      triangles.emplace_back(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  return geode::new_<geode::TriMesh>(triangles, points);
}

// Helpers shared by the mesh tests.
#pragma once

#include <vector>

#include "openmesh/tri_mesh.h"
#include "support/temp_dir.h"

namespace geode::test {

using test_support::TempDir;

// The positions of every live face's corners, in face and corner order: what
// a file round trip must keep even where it renumbers vertices.
inline std::vector<Vec3> corner_positions(const TriMesh& mesh) {
  std::vector<Vec3> corners;
  for (int f = 0; f < int(mesh.n_faces()); f++) {
    if (mesh.status(OpenMesh::FaceHandle(f)).deleted()) continue;
    const auto v = mesh.face_vertices(OpenMesh::FaceHandle(f));
    for (int k = 0; k < 3; k++) corners.push_back(mesh.X()[v[k].idx()]);
  }
  return corners;
}

inline Vec3 face_normal(const TriMesh& mesh, int f) {
  const auto n = mesh.calc_face_normal(OpenMesh::FaceHandle(f));
  return Vec3(n[0], n[1], n[2]);
}

}  // namespace geode::test

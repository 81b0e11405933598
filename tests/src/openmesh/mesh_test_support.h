// Helpers shared by the mesh tests.
#pragma once

#include <cmath>
#include <string>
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

// The text of the AssertionError that f raises, or "" if it raises none.
template<class F> std::string raised_assertion(F f) {
  try {
    f();
  } catch (const AssertionError& e) {
    return e.what();
  }
  return std::string();
}

// A closed torus around the z axis, faces outward: rings around the tube.
inline void add_torus(TriMesh& mesh, const Vec3& center, double major, double minor, int around, int tube) {
  const int base = int(mesh.n_vertices());
  Array<Vec3> X;
  for (int i = 0; i < around; i++)
    for (int j = 0; j < tube; j++) {
      const double u = 2 * M_PI * i / around, v = 2 * M_PI * j / tube;
      const double r = major + minor * std::cos(v);
      X.append(center + Vec3(r * std::cos(u), r * std::sin(u), minor * std::sin(v)));
    }
  mesh.add_vertices(X);
  Array<Vec3i> faces;
  const auto index = [&](int i, int j) { return base + (i % around) * tube + j % tube; };
  for (int i = 0; i < around; i++)
    for (int j = 0; j < tube; j++) {
      faces.append(Vec3i(index(i, j), index(i + 1, j), index(i + 1, j + 1)));
      faces.append(Vec3i(index(i, j), index(i + 1, j + 1), index(i, j + 1)));
    }
  mesh.add_faces(faces);
}

}  // namespace geode::test

// Helpers shared by the mesh tests.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "openmesh/tri_mesh.h"
#include "support/command_output.h"
#include "support/temp_dir.h"

namespace geode::test {

using test_support::TempDir;

// One triangle on the unit corner of the xy plane.
inline TriMesh single_triangle() {
  return TriMesh(Array<Vec3i>{Vec3i(0, 1, 2)}, Array<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)});
}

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

// What ADMesh, an independent STL tool, finds in a mesh written as STL:
// facets with an edge that no other facet shares (0 for a closed surface),
// edges two neighbours run the same way (0 for consistent orientation) and
// the enclosed volume. facets is -1 where admesh is missing.
struct AdmeshCheck {
  int facets = -1;
  int open_facets = -1;
  int backwards_edges = -1;
  double volume = NAN;
};

inline AdmeshCheck admesh_check(const TriMesh& mesh) {
  AdmeshCheck check;
  if (!test_support::program_installed("admesh")) return check;
  TempDir dir;
  TriMesh collected(mesh);
  collected.garbage_collection();
  const std::string stl = dir.file("mesh.stl");
  collected.write(stl);
  // -e: exact edge matching only, -v: normals from the corners; nothing else
  // is repaired. The path is our own temporary file.
  const std::string output = test_support::command_output("admesh -e -v '" + stl + "' 2>&1");
  check.facets = int(test_support::number_after(output, "Number of facets"));
  check.open_facets = int(test_support::number_after(output, "Total disconnected facets"));
  check.backwards_edges = int(test_support::number_after(output, "Backwards edges"));
  check.volume = test_support::number_after(output, "Volume");
  return check;
}

// The text of the Error that f raises, or "" if it raises none.
template<class Error, class F> std::string raised_text(F f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return std::string();
}

template<class F> std::string raised_assertion(F f) { return raised_text<AssertionError>(f); }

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

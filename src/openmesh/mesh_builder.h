// The mesh readers' common ground: their error, and the builder that puts
// what they read into the kernel.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "openmesh/manifold_linker.h"
#include "openmesh/mesh_read_report.h"
#include "openmesh/tri_mesh.h"

namespace geode {
namespace mesh_detail {

// A malformed or unreadable mesh file; the text says where (line, record or
// byte count) and what went wrong. TriMesh::read turns it into IOError.
struct MeshFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& text);
[[noreturn]] void fail_at_line(long long line, const std::string& text);

// Adds vertices and faces to an empty mesh. Faces with repeated corners are
// dropped, polygons are fanned into triangles from their first corner, and a
// triangle the kernel refuses is added by finish() on fresh copies of its
// corners; both are counted in the report. Until finish(), vertex i of the
// mesh is the reader's vertex i. Corner indices must be below vertex_count().
// Faces are linked in bulk while the mesh stays manifold, and otherwise added
// one by one with the kernel's add_face, which gives the same mesh.
class MeshBuilder {
 public:
  explicit MeshBuilder(TriMesh& mesh) : mesh_(mesh), linker_(mesh) {}

  // Capacity for the expected counts, so that the kernel's arrays do not
  // double (and briefly hold two copies) while a large file is read.
  void reserve(size_t vertices, size_t faces);
  int vertex_count() const { return int(mesh_.n_vertices()); }
  int add_vertex(const Vec3& x);
  // Many at once: one resize of the kernel's arrays instead of one per vertex.
  void add_vertices(RawArray<const Vec3> points);
  void add_triangle(int a, int b, int c);
  void add_polygon(const int* corners, int count);
  // The colour of the faces added from now on, first called before any face
  // is added; finish() then gives every face the colour it was added with,
  // if the mesh has face colours.
  void set_face_color(const TriMesh::Color& color);
  bool has_face_colors() const { return coloring_; }
  void finish();
  // A sentence of the reader about damage it read past.
  void add_warning(const std::string& sentence) { report_.file_warnings.push_back(sentence); }
  const MeshReadReport& report() const { return report_; }
  const TriMesh& mesh() const { return mesh_; }

 private:
  // A vertex not counted as read: a copy of one that was.
  int copy_vertex(const Vec3& x);
  // Replaces the bulk links made so far by add_face's.
  void add_faces_one_by_one();
  // The triangle numbered `source` among those not dropped.
  void add_face(int a, int b, int c, int source);

  TriMesh& mesh_;
  ManifoldLinker linker_;
  bool linking_ = true;
  MeshReadReport report_;
  std::vector<Vec3i> refused_;
  std::vector<int> refused_sources_;
  // With colours: the colour of each triangle not dropped, and the triangle
  // each face of the mesh was made from (faces linked in bulk are numbered
  // as added).
  bool coloring_ = false;
  TriMesh::Color color_;
  std::vector<TriMesh::Color> triangle_colors_;
  std::vector<int> face_sources_;
  int triangles_ = 0;
};

}  // namespace mesh_detail
}  // namespace geode

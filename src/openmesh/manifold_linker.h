// Connectivity for many faces at once, without the kernel's add_face walks.
#pragma once

#include <cstdint>
#include <vector>

#include "openmesh/tri_mesh.h"

namespace geode {
namespace mesh_detail {

// Links each face's own halfedges as it comes and the boundary and the
// vertices' halfedges once at the end. For a manifold mesh that gives exactly
// what the kernel's add_face gives for the same faces in the same order
// (numbering, links and each vertex's halfedge); on other meshes add_face's
// result depends on the order it went through. So add() refuses a face on a
// side of an edge that already has one, and finish() refuses a mesh with a
// vertex whose faces make more than one fan; after a refusal the caller takes
// the faces back and adds them with add_face.
// Meanwhile the vertex and edge status flags, all clear during a read, hold
// the linker's lists of the edges at each vertex, so that a large mesh needs
// little further memory; they are clear again after finish() or take_faces().
class ManifoldLinker {
 public:
  explicit ManifoldLinker(TriMesh& mesh);

  // The counts the caller reserved room for in the kernel.
  void reserve(size_t vertices, size_t edges, size_t faces);
  // a, b and c are distinct vertices of the mesh.
  bool add(int a, int b, int c);
  bool finish();
  // The faces added so far, in order; the mesh keeps its vertices only.
  std::vector<Vec3i> take_faces();

 private:
  using VH = TriMesh::VertexHandle;
  using HH = TriMesh::HalfedgeHandle;
  using Flags = std::vector<OpenMesh::Attributes::StatusInfo>;

  // The halfedge from u to w; invalid if there is no edge between them.
  HH find(int u, int w) const;
  void clear_tables();
  // Faces met turning about each of the listed vertices from its halfedge,
  // once the boundary is linked.
  long long faces_met_turning(const int* vertices, size_t count) const;
  // Room for at least so many edges and faces: the kernel's arrays grow by
  // blocks rather than by one element per edge and face; they shrink to
  // what is in use at the end.
  void grow(size_t edges, size_t faces);

  static constexpr size_t kBlock = 4096;
  // Edges per count of halfedges still without a face, which lets finish()
  // look for the boundary only where there is some.
  static constexpr size_t kEdgesPerCount = 64;
  TriMesh& mesh_;
  size_t edges_ = 0, faces_ = 0;  // in use; the kernel may hold more, unused
  size_t reserved_edges_ = 0, reserved_faces_ = 0;
  // Per vertex: 1 + the last edge made with it as lower end, 0 for none.
  Flags& lists_;
  // Per edge: 1 + the edge made before it with the same lower end.
  Flags& links_;
  // Per kEdgesPerCount edges from the first: their halfedges without a face.
  std::vector<unsigned char> open_counts_;
  // Per vertex: its faces, and kSeveralFans once a face at it shared no edge
  // with the faces it had. Only those vertices can end with more than one
  // fan, and finish() turns about them alone, listed in several_fans_.
  static constexpr uint32_t kSeveralFans = 0x80000000u, kFaces = 0x7FFFFFFFu;
  std::vector<uint32_t> vertex_faces_;
  std::vector<int> several_fans_;
};

}  // namespace mesh_detail
}  // namespace geode

// Connectivity for many faces at once, without the kernel's add_face walks.
#pragma once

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
// no further memory; they are clear again after finish() or take_faces().
class ManifoldLinker {
 public:
  explicit ManifoldLinker(TriMesh& mesh);

  // The counts the caller reserved room for in the kernel.
  void reserve(size_t edges, size_t faces);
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
  // Faces met turning about each of the vertices first to last - 1 from its
  // halfedge, once the boundary is linked.
  long long faces_met_turning(size_t first, size_t last) const;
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
};

}  // namespace mesh_detail
}  // namespace geode

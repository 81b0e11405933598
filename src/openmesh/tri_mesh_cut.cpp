// Cutting a mesh with a plane, and mirroring the kept part.
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "geode/math/union_find.h"
#include "openmesh/tri_mesh.h"
#include "openmesh/tri_mesh_internal.h"

namespace geode {

using namespace mesh_detail;

// Splits a triangle mesh along a plane and drops what lies below it, optionally adding a mirror
// image of the rest. Both public entry points run the same routine, which keeps a temporary side
// value per vertex for the later steps to read. Vertices are classified first, small islands may
// then change sides, vertices near the plane are settled, crossing edges are split, and faces
// without a corner above are deleted. The order matters: splitting leaves no face with corners on
// both sides, so faces can be kept or dropped whole.
void TriMesh::cut(const Plane<double>& plane, double tolerance, double area_threshold) {
  cut_and_mirror(plane, false, tolerance, area_threshold);
}

void TriMesh::mirror(const Plane<double>& plane, double tolerance) { cut_and_mirror(plane, true, tolerance, 0); }

void TriMesh::cut_and_mirror(const Plane<double>& plane, bool mirror, double tolerance, double area_threshold) {
  // Side of each vertex: -1 below, 0 on, 1 above the plane; new vertices start on it.
  OpenMesh::VPropHandleT<int> vtype;
  add_property(vtype);
  const auto side = [&](VertexHandle v) -> int& { return property(vtype, v); };
  const double t = tolerance * mean_edge_length();
  const int vertex_count = int(n_vertices());

  for (int i = 0; i < vertex_count; i++) {
    const VertexHandle v(i);
    if (!is_live(v)) continue;
    const double d = plane.phi(position(v));
    // The threshold scales with the mesh: tolerance 0.01 and a mean edge length of 2 give t =
    // 0.02, so a distance of -0.015 counts as on the plane and -0.03 as below. With t = 0 no
    // vertex is on the plane, and a distance of exactly 0 counts as above.
    side(v) = std::abs(d) < t ? 0 : d >= 0 ? 1 : -1;
  }

  // Small islands that touch the other side change sides before anything is cut.
  if (area_threshold != 0) {
    UnionFind pieces(vertex_count);
    std::unordered_map<int, std::unordered_set<int>> adjacent;
    const auto below = [&](VertexHandle v) { return side(v) < 0; };
    for (int e = 0; e < int(n_edges()); e++) {
      if (!is_live(EdgeHandle(e))) continue;
      const auto ends = edge_vertices(EdgeHandle(e));
      // Only negative sides count as below, so vertices on the plane are grouped with those above
      // it.
      if (below(ends.x) == below(ends.y)) pieces.unite(ends.x.idx(), ends.y.idx());
    }
    for (int e = 0; e < int(n_edges()); e++) {
      if (!is_live(EdgeHandle(e))) continue;
      const auto ends = edge_vertices(EdgeHandle(e));
      if (below(ends.x) == below(ends.y)) continue;
      const int a = pieces.find(ends.x.idx()), b = pieces.find(ends.y.idx());
      adjacent[a].insert(b);
      adjacent[b].insert(a);
    }
    std::unordered_map<int, double> areas;
    for (int f = 0; f < int(n_faces()); f++) {
      if (!is_live(FaceHandle(f))) continue;
      const auto v = face_vertices(FaceHandle(f));
      const int r = pieces.find(v.x.idx());
      // Faces that span two pieces count for neither. A piece with no face of its own gets no
      // entry and is treated as area 0 below.
      if (pieces.find(v.y.idx()) == r && pieces.find(v.z.idx()) == r) areas[r] += area(FaceHandle(f));
    }
    for (int i = 0; i < vertex_count; i++) {
      if (!is_live(VertexHandle(i))) continue;
      const int r = pieces.find(i);
      const auto piece_area = areas.find(r);
      const auto neighbours = adjacent.find(r);
      // A piece without a neighbour across the divide keeps its side however small it is. Pieces
      // and areas were fixed before this loop, so flipping one vertex does not change the decision
      // for the next. A side of 0 stays 0.
      if (area_threshold > (piece_area == areas.end() ? 0.0 : piece_area->second) && neighbours != adjacent.end() &&
          !neighbours->second.empty())
        side(VertexHandle(i)) = -side(VertexHandle(i));
    }
  }

  // Vertices on the plane either join the positive side or are snapped onto it.
  for (int i = 0; i < vertex_count; i++) {
    const VertexHandle v(i);
    if (!is_live(v) || side(v) != 0) continue;
    bool negative = false, positive = false;
    for_each_outgoing(v, [&](HalfedgeHandle h) {
      const int s = side(to_vertex_handle(h));
      negative |= s < 0;
      positive |= s > 0;
    });
    const double d = plane.phi(position(v));
    // A vertex slightly above the plane, with no neighbour below and at least one above, keeps its
    // position. Any other is moved back along the normal by its distance, which puts it on the
    // plane if the normal has unit length. Later vertices in index order already see a side
    // changed here.
    if (!negative && positive && d > 0) side(v) = 1;
    else set_point(v, to_ovec(position(v) - plane.n * d));
  }

  // Split the edges that cross from one side to the other, in edge order.
  std::vector<std::pair<EdgeHandle, VertexHandle>> splits;
  for (int e = 0; e < int(n_edges()); e++) {
    if (!is_live(EdgeHandle(e))) continue;
    const auto ends = edge_vertices(EdgeHandle(e));
    // The product is negative only for the pair -1 and 1; an edge with an end on the plane needs
    // no split.
    if (side(ends.x) * side(ends.y) >= 0) continue;
    const VertexHandle split = add_vertex(to_ovec(plane.segment_intersection(segment(EdgeHandle(e)))));
    TRIMESH_CHECK(property(vtype, split) == 0, "property(vtype, split) == 0");
    splits.emplace_back(EdgeHandle(e), split);
  }
  // Splitting adds edges, so it waits until the scan over the edges is over.
  for (const auto& [e, v] : splits) Base::split(e, v);

  // Keep the faces that reach the positive side.
  for (int f = 0; f < int(n_faces()); f++) {
    const FaceHandle face(f);
    if (!is_live(face)) continue;
    bool above = false;
    if (halfedge_handle(face).is_valid()) {
      const auto v = face_vertices(face);
      for (int k = 0; k < 3; k++) above |= side(v[k]) == 1;
    }
    // A face lying wholly in the plane has only zeros as sides and is deleted as well.
    if (!above) delete_face(face, true);
  }

  if (mirror) {
    // Plane vertices are their own partners, so both halves share them.
    std::unordered_map<VertexHandle, VertexHandle> partner;
    // Taken before the loop because add_vertex raises the count, and the copies must not be
    // visited themselves.
    const int before = int(n_vertices());
    for (int i = 0; i < before; i++) {
      const VertexHandle v(i);
      if (!is_live(v)) continue;
      if (side(v) == 1) {
        const VertexHandle w = add_vertex(to_ovec(plane.mirrored(position(v))));
        side(w) = -1;
        partner[v] = w;
      } else if (side(v) == 0) {
        partner[v] = v;
      }
    }
    std::vector<Vec3i> mirrored;
    for (int f = 0; f < int(n_faces()); f++) {
      if (!is_live(FaceHandle(f))) continue;
      const auto v = face_vertices(FaceHandle(f));
      const auto x = partner.find(v.x), y = partner.find(v.y), z = partner.find(v.z);
      // With a and b on the plane and c above, the face (a, b, c) yields (c', b, a), where c' is
      // the copy of c.
      if (x == partner.end() || y == partner.end() || z == partner.end()) continue;
      // Reversed, so the mirror image faces outwards too.
      mirrored.emplace_back(z->second.idx(), y->second.idx(), x->second.idx());
    }
    for (const Vec3i& face : mirrored) add_triangle(VertexHandle(face.x), VertexHandle(face.y), VertexHandle(face.z));
  }
  remove_property(vtype);
}

}  // namespace geode

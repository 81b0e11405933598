// Giving each fan of faces around a vertex a vertex of its own.
#include <cmath>
#include <unordered_map>

#include "geode/math/union_find.h"
#include "openmesh/tri_mesh.h"
#include "openmesh/tri_mesh_internal.h"

namespace geode {

// Unites two faces around v when they share an edge at v that is not in cuts, so each set left in
// the union-find is one fan. Cutting a single edge at an interior vertex separates nothing,
// because the faces still join round the other side: with six faces it takes two cut edges to get
// two groups. A vertex without faces gives an empty list.
std::vector<std::vector<TriMesh::FaceHandle>> TriMesh::nonmanifold_face_groups(VertexHandle v,
                                                                              const EdgeSet& cuts) const {
  const std::vector<FaceHandle> faces = incident_faces(v);
  std::unordered_map<FaceHandle, int> place;
  for (int i = 0; i < int(faces.size()); i++) place.emplace(faces[i], i);
  UnionFind fans(int(faces.size()));
  for_each_outgoing(v, [&](HalfedgeHandle h) {
    const FaceHandle f = face_handle(h), g = face_handle(opposite_halfedge_handle(h));
    if (f.is_valid() && g.is_valid() && !cuts.count(edge_handle(h))) fans.unite(place.at(f), place.at(g));
  });
  std::vector<std::vector<FaceHandle>> groups;
  std::unordered_map<int, int> group_of_root;
  for (int i = 0; i < int(faces.size()); i++) {
    // emplace leaves an existing entry alone, so a root takes the next group number only when it
    // first turns up. The groups therefore follow the order of incident_faces, and that order
    // decides which fan keeps v in split_nonmanifold_vertex.
    const auto [slot, added] = group_of_root.emplace(fans.find(i), int(groups.size()));
    if (added) groups.emplace_back();
    groups[slot->second].push_back(faces[i]);
  }
  return groups;
}

std::vector<TriMesh::VertexHandle> TriMesh::split_nonmanifold_vertex(VertexHandle v, EdgeSet cuts) {
  const auto groups = nonmanifold_face_groups(v, cuts);
  std::vector<VertexHandle> result{v};
  // A copy, because add_vertex may move the point storage that a reference would look into.
  const auto p = point(v);
  for (size_t g = 1; g < groups.size(); g++) {
    const VertexHandle w = add_vertex(p);
    for (const FaceHandle f : groups[g]) {
      const auto old = face_vertices(f);
      // The old face has to go first, since it occupies the halfedge opposite v that the new
      // triangle needs. Passing false keeps corners that lose their last face, as they are used
      // again at once.
      delete_face(f, false);
      auto vhs = old;
      for (int k = 0; k < 3; k++)
        if (vhs[k] == v) vhs[k] = w;
      // A fan that the kernel will not take on the new vertex stays on the
      // old one rather than being lost.
      if (!add_triangle(vhs.x, vhs.y, vhs.z).is_valid()) add_triangle(old.x, old.y, old.z);
      TRIMESH_CHECK(!status(vhs.x).deleted() && vhs.x.is_valid() && is_finite(position(vhs.x)),
                    "!status(vhs.x).deleted() && vhs.x.is_valid() && isfinite(point(vhs.x))");
      TRIMESH_CHECK(!status(vhs.y).deleted() && vhs.y.is_valid() && is_finite(position(vhs.y)),
                    "!status(vhs.y).deleted() && vhs.y.is_valid() && isfinite(point(vhs.y))");
      TRIMESH_CHECK(!status(vhs.z).deleted() && vhs.z.is_valid() && is_finite(position(vhs.z)),
                    "!status(vhs.z).deleted() && vhs.z.is_valid() && isfinite(point(vhs.z))");
    }
    result.push_back(w);
  }
  return result;
}

std::vector<TriMesh::EdgeHandle> TriMesh::split_nonmanifold_edge(EdgeHandle e) {
  const HalfedgeHandle h = halfedge_handle(e, 0);
  // An edge without a face on both sides gives a list holding one invalid handle, not an empty
  // list.
  if (!face_handle(h).is_valid() || !face_handle(opposite_halfedge_handle(h)).is_valid()) return {EdgeHandle()};
  const VertexHandle a = from_vertex_handle(h), b = to_vertex_handle(h);
  const std::vector<VertexHandle> A = split_nonmanifold_vertex(a, EdgeSet{e});
  const std::vector<VertexHandle> B = split_nonmanifold_vertex(b, EdgeSet{e});
  std::vector<EdgeHandle> result;
  for (const VertexHandle x : A)
    for (const VertexHandle y : B) {
      // Not every copy of a is joined to every copy of b, so pairs without an edge are dropped.
      const EdgeHandle joined = edge_between(x, y);
      if (joined.is_valid()) result.push_back(joined);
    }
  return result;
}

std::vector<TriMesh::VertexHandle> TriMesh::split_nonmanifold_edges(const std::vector<EdgeHandle>& edges) {
  const EdgeSet cuts(edges.begin(), edges.end());
  std::vector<VertexHandle> ends;
  std::unordered_set<VertexHandle> seen;
  // The ends are gathered before the first split, because splitting deletes faces and can take
  // listed edges with them. A vertex shared by several edges is split once, with all cuts in
  // force.
  for (const EdgeHandle e : edges)
    for (const int k : {1, 0}) {
      const VertexHandle v = to_vertex_handle(halfedge_handle(e, k));
      if (seen.insert(v).second) ends.push_back(v);
    }
  std::vector<VertexHandle> result;
  for (const VertexHandle v : ends) {
    const auto split = split_nonmanifold_vertex(v, cuts);
    result.insert(result.end(), split.begin(), split.end());
  }
  return result;
}

}  // namespace geode

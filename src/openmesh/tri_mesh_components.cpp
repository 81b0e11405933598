// Components, extracted faces, boundaries, orientation and the silhouette.
#include <algorithm>
#include <map>

#include "openmesh/tri_mesh.h"
#include "openmesh/tri_mesh_internal.h"

namespace geode {

using namespace mesh_detail;

Nested<Vec2> TriMesh::silhouette(const Rotation<Vec3>& R) const {
  TRIMESH_CHECK(has_face_normals(), "has_face_normals()");
  TRIMESH_CHECK(!has_boundary(), "!has_boundary()");
  const Vec3 d = R * Vec3(0, 0, 1);
  // A face seen exactly edge-on has a product of 0 and counts as front, so each face falls on one
  // side or the other.
  const auto front = [&](FaceHandle f) { return dot(to_vec(normal(f)), d) >= 0; };

  // The vector fixes the order in which contours start, which the unordered set could not; the set
  // tells which outline halfedges are still unused.
  std::vector<HalfedgeHandle> recorded;
  std::unordered_set<HalfedgeHandle> pending;
  for (int e = 0; e < int(n_edges()); e++) {
    if (!is_live(EdgeHandle(e))) continue;
    const auto h = edge_halfedges(EdgeHandle(e));
    // has_boundary looks at each vertex's recorded halfedge only.
    TRIMESH_CHECK(face_handle(h.x).is_valid() && face_handle(h.y).is_valid(), "!has_boundary()");
    const bool first = front(face_handle(h.x));
    if (first == front(face_handle(h.y))) continue;
    // The halfedge on the front face is taken, so contours run in the direction of the front
    // faces' own loops.
    recorded.push_back(first ? h.x : h.y);
    pending.insert(recorded.back());
  }

  Nested<Vec2> contours;
  std::vector<Vec2> contour;
  // Every turn around a vertex meets a pending halfedge on a closed manifold
  // surface; the bound keeps a broken one from looping forever.
  const int step_limit = 2 * int(n_halfedges()) + 2;
  for (auto u = recorded.rbegin(); u != recorded.rend(); ++u) {
    // Nothing is erased when an earlier contour already passed through this halfedge.
    if (!pending.erase(*u)) continue;
    contour.clear();
    HalfedgeHandle c = *u;
    int steps = 0;
    do {
      c = next_halfedge_handle(c);
      // Turns about the end vertex of the last outline halfedge until another unused one leaves
      // it. The start has to be tested separately, since it was taken out of pending above.
      while (c != *u && !pending.count(c)) {
        c = next_halfedge_handle(opposite_halfedge_handle(c));
        TRIMESH_CHECK(++steps < step_limit, "silhouette contour closes");
      }
      pending.erase(c);
      const Vec3 p = R.inverse_times(position(from_vertex_handle(c)));
      // Each halfedge gives its start point and the starting halfedge comes last, so the closing
      // point is not repeated. An outline ab, bc, ca started from ca yields a, b, c.
      contour.push_back(Vec2(p.x, p.y));
      TRIMESH_CHECK(++steps < step_limit, "silhouette contour closes");
    } while (c != *u);
    contours.append(RawArray<const Vec2>(contour.data(), int(contour.size())));
  }
  return contours;
}

// Splits positions and faces by vertex label; attributes are not carried over. Mesh i belongs to
// label i, and vertices and faces keep their relative order.
std::vector<Ref<TriMesh>> TriMesh::component_meshes() const {
  const auto [count, labels] = vertex_components();
  std::vector<Ref<TriMesh>> meshes;
  for (int i = 0; i < count; i++) meshes.push_back(new_<TriMesh>());
  std::vector<VertexHandle> mapped(n_vertices());
  // Each vertex index is mapped, deleted ones included, so the face loop can look up corners
  // without further tests.
  for (int i = 0; i < int(n_vertices()); i++) mapped[i] = meshes[labels[i]]->add_vertex(point(VertexHandle(i)));
  for (int f = 0; f < int(n_faces()); f++) {
    // A deleted face is no longer part of the mesh; another face may have
    // taken its edges since, so putting it back could be refused.
    if (status(FaceHandle(f)).deleted()) continue;
    const auto v = face_vertices(FaceHandle(f));
    const VertexHandle mv[3] = {mapped[v.x.idx()], mapped[v.y.idx()], mapped[v.z.idx()]};
    // The edges of a face join its corners into one component, so the label of the first corner
    // picks the mesh for all three.
    TRIMESH_CHECK(meshes[labels[v.x.idx()]]->add_triangle(mv[0], mv[1], mv[2]).is_valid(),
                  "meshes[vmap.y[v[0].idx()]]->add_face(mv[0],mv[1],mv[2]).is_valid()");
  }
  return meshes;
}

Ref<TriMesh> TriMesh::largest_component() const {
  // An empty mesh has no components, and front() below needs at least one.
  TRIMESH_CHECK(n_vertices() > 0, "n_vertices()>0");
  const std::vector<Ref<TriMesh>> meshes = component_meshes();
  Ref<TriMesh> best = meshes.front();
  double best_area = best->area();
  for (const Ref<TriMesh>& mesh : meshes) {
    const double a = mesh->area();
    if (a > best_area) {
      best = mesh;
      best_area = a;
    }
  }
  return best;
}

// Finds the outward shell around each inward one by casting a ray and counting crossings. Face
// labels must number components just as component_meshes does, since they index volumes and meshes
// here.
std::vector<Ref<TriMesh>> TriMesh::nested_component_meshes() const {
  const Array<int> face_labels = face_components();
  const std::vector<Ref<TriMesh>> meshes = component_meshes();
  const int count = int(meshes.size());
  std::vector<double> volumes(count);
  for (int i = 0; i < count; i++) {
    meshes[i]->request_face_normals();
    meshes[i]->request_vertex_normals();
    meshes[i]->update_normals();
    // The sign tells the shells apart: positive faces outward, negative faces inward.
    volumes[i] = meshes[i]->volume();
  }

  // Built over this whole mesh with deleted faces in place, so a hit's index is a face index here
  // and can be looked up in face_labels.
  const auto tree = new_<SimplexTree<Vec3, 2>>(new_<TriangleSoup>(elements(), 0), X_copy(), 1);
  const Box3 box = bounding_box();
  // The tolerance follows the model's size: a box diagonal of 100 gives 0.0001.
  const double thickness = 1e-6 * magnitude(box.max - box.min);

  std::map<int, std::vector<int>> inner;  // enclosing shell -> its inner shells
  std::vector<bool> placed(count, false);
  for (int i = 0; i < count; i++) {
    // A component without faces (an isolated vertex) encloses nothing and
    // has no face to cast from.
    if (volumes[i] > 0 || meshes[i]->n_faces() == 0) continue;
    const FaceHandle f0(0);
    const Vec3 n = to_vec(meshes[i]->normal(f0));
    // The normal of an inward-facing shell points into the cavity, so the ray runs the other way,
    // out towards the shell around it.
    const Ray<Vec3> ray(meshes[i]->triangle(f0).center(), -n);
    std::vector<Tuple<double, int>> hits;
    std::map<int, int> hit_counts;
    for (const auto& hit : tree->intersections(ray, thickness)) {
      const FaceHandle f(hit.y);
      if (status(f).deleted()) continue;
      const int z = face_labels[hit.y];
      if (z == i || !(volumes[z] > 0)) continue;
      hits.push_back(Tuple<double, int>(hit.x, z));
      hit_counts[z]++;
    }
    // Nearest crossing first; equal distances are ordered by label so that the result does not
    // depend on the tree's order.
    std::sort(hits.begin(), hits.end(), [](const Tuple<double, int>& a, const Tuple<double, int>& b) {
      return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    for (const auto& hit : hits) {
      // An odd count means the ray started inside that shell. A separate shell in its path is
      // entered and left, giving 2, and is skipped; the enclosing one is only left, giving 1. The
      // nearest odd shell is the innermost around this one.
      if (hit_counts[hit.y] % 2 == 0) continue;
      inner[hit.y].push_back(i);
      placed[hit.y] = placed[i] = true;
      break;
    }
  }

  std::vector<Ref<TriMesh>> result;
  for (const auto& [z, shells] : inner) {
    // Only outward shells are grown and only the others are appended, so no mesh is appended after
    // it has itself been changed.
    for (const int i : shells) meshes[z]->add_mesh(*meshes[i]);
    result.push_back(meshes[z]);
  }
  // Shells without a partner stand alone, including an inward one for which no enclosing shell was
  // found.
  for (int i = 0; i < count; i++)
    if (!placed[i]) result.push_back(meshes[i]);
  return result;
}

Ref<TriMesh> TriMesh::extract_faces(const std::vector<FaceHandle>& faces, VertexMap& vertex_map) const {
  // Entries from an earlier call would name vertices of another mesh.
  vertex_map.clear();
  const Ref<TriMesh> mesh = new_<TriMesh>();
  for (const FaceHandle f : faces) {
    if (!halfedge_handle(f).is_valid()) continue;
    VertexHandle corners[3];
    const auto v = face_vertices(f);
    for (int k = 0; k < 3; k++) {
      // A vertex is added the first time a face uses it and shared afterwards. Faces (5, 2, 9) and
      // (2, 5, 7) become (0, 1, 2) and (1, 0, 3).
      const auto [place, added] = vertex_map.emplace(v[k], VertexHandle());
      if (added) place->second = mesh->add_vertex(point(v[k]));
      corners[k] = place->second;
    }
    mesh->add_triangle(corners[0], corners[1], corners[2]);
  }
  return mesh;
}

Ref<TriMesh> TriMesh::extract_faces(const std::vector<FaceHandle>& faces) const {
  VertexMap vertex_map;
  return extract_faces(faces, vertex_map);
}

Ref<TriMesh> TriMesh::extract_faces_except(const std::vector<FaceHandle>& faces, VertexMap& vertex_map) const {
  std::vector<FaceHandle> kept;
  for (int i = 0; i < int(n_faces()); i++) {
    const FaceHandle f(i);
    // The list is searched from the start for each live face, so the time grows with the product
    // of both counts.
    if (is_live(f) && std::find(faces.begin(), faces.end(), f) == faces.end()) kept.push_back(f);
  }
  return extract_faces(kept, vertex_map);
}

Ref<TriMesh> TriMesh::extract_faces_except(const std::vector<FaceHandle>& faces) const {
  VertexMap vertex_map;
  return extract_faces_except(faces, vertex_map);
}

TriMesh::VertexMap TriMesh::collect_garbage() {
  // A temporary property moves along with its vertex during collection, so each survivor still
  // carries its old index. If vertex 3 is moved into the slot of deleted vertex 1, the map gets 3
  // -> 1, and 1 has no entry.
  OpenMesh::VPropHandleT<int> old_index;
  add_property(old_index);
  for (int i = 0; i < int(n_vertices()); i++) property(old_index, VertexHandle(i)) = i;
  garbage_collection();
  VertexMap map;
  for (int i = 0; i < int(n_vertices()); i++)
    map.emplace(VertexHandle(property(old_index, VertexHandle(i))), VertexHandle(i));
  remove_property(old_index);
  return map;
}

std::vector<std::vector<TriMesh::HalfedgeHandle>> TriMesh::boundary_loops() const {
  std::vector<std::vector<HalfedgeHandle>> loops;
  std::vector<bool> found(n_halfedges(), false);
  for (int i = 0; i < int(n_halfedges()); i++) {
    const HalfedgeHandle h(i);
    // Halfedges of deleted edges may have no face either, so the flags are needed to tell them
    // from a real hole.
    if (found[i] || status(edge_handle(h)).deleted() || status(h).deleted() || face_handle(h).is_valid())
      continue;
    loops.push_back(boundary_loop(h));
    // Marks the whole loop, so that its other halfedges do not start it again.
    for (const HalfedgeHandle g : loops.back()) found[g.idx()] = true;
  }
  return loops;
}

std::unordered_set<TriMesh::HalfedgeHandle> TriMesh::region_boundary(const std::vector<FaceHandle>& faces) const {
  std::unordered_set<HalfedgeHandle> result;
  std::unordered_set<EdgeHandle> seen;
  for (const FaceHandle f : faces) {
    if (!f.is_valid()) continue;
    const auto a_all = face_halfedges(f);
  for (int k = 0; k < 3; k++) {
    const HalfedgeHandle a = a_all[k];
      // The second face on an edge finds it already seen and removes the first face's halfedge.
      // Two triangles sharing an edge leave 4 of their 6 halfedges. This counts on each face being
      // listed once.
      if (seen.erase(edge_handle(a))) {
        result.erase(opposite_halfedge_handle(a));
      } else {
        result.insert(a);
        seen.insert(edge_handle(a));
      }
    }
  }
  return result;
}

void TriMesh::reverse_halfedges(const std::vector<HalfedgeHandle>& halfedges,
                                const std::vector<VertexHandle>& vertices) {
  std::vector<HalfedgeHandle> next(halfedges.size());
  std::vector<VertexHandle> from(halfedges.size());
  // Everything is read before anything is written: the start of a halfedge is the end of its
  // opposite, which the second pass may already have changed.
  for (size_t i = 0; i < halfedges.size(); i++) {
    next[i] = next_halfedge_handle(halfedges[i]);
    from[i] = from_vertex_handle(halfedges[i]);
  }
  for (size_t i = 0; i < halfedges.size(); i++) {
    set_next_halfedge_handle(next[i], halfedges[i]);  // also makes next[i] the predecessor
    // The old start becomes the end, so the loop a to b, b to c, c to a turns into b to a, a to c,
    // c to b.
    set_vertex_handle(halfedges[i], from[i]);
  }
  for (const VertexHandle v : vertices) {
    const HalfedgeHandle o = halfedge_handle(v);
    // The recorded halfedge used to leave v and now ends there, so its new successor leaves v. It
    // lies on the same loop, so a vertex recorded on a hole stays on that hole. Isolated vertices
    // have none to replace.
    if (o.is_valid()) set_halfedge_handle(v, next_halfedge_handle(o));
  }
}

// Live halfedges without a face are included, so boundary loops turn together with the faces.
// Stored normals are not updated.
void TriMesh::reverse_orientation() {
  std::vector<HalfedgeHandle> halfedges;
  std::vector<VertexHandle> vertices;
  for (int i = 0; i < int(n_halfedges()); i++)
    if (is_live(HalfedgeHandle(i))) halfedges.push_back(HalfedgeHandle(i));
  for (int i = 0; i < int(n_vertices()); i++)
    if (is_live(VertexHandle(i))) vertices.push_back(VertexHandle(i));
  reverse_halfedges(halfedges, vertices);
}

void TriMesh::reverse_orientation(const std::vector<FaceHandle>& faces) {
  std::unordered_set<FaceHandle> listed(faces.begin(), faces.end());
  std::vector<HalfedgeHandle> halfedges;
  std::unordered_set<VertexHandle> vertex_set;
  std::vector<VertexHandle> vertices;
  for (const FaceHandle f : listed) {
    const auto h_all = face_halfedges(f);
  for (int k = 0; k < 3; k++) {
    const HalfedgeHandle h = h_all[k];
      halfedges.push_back(h);
      // Each vertex is listed once, because a second step in reverse_halfedges would move its
      // recorded halfedge on to one that does not leave it.
      if (vertex_set.insert(to_vertex_handle(h)).second) vertices.push_back(to_vertex_handle(h));
      // The hole sides of an open component turn with it, or its boundary
      // loops would run against their faces.
      const HalfedgeHandle o = opposite_halfedge_handle(h);
      const FaceHandle g = face_handle(o);
      // Checked while still gathering, so a failure leaves the mesh unchanged.
      TRIMESH_CHECK(!g.is_valid() || listed.count(g), "faces make up whole components");
      // An opposite that has a face is gathered through that face, so only hole sides are added
      // here.
      if (!g.is_valid()) halfedges.push_back(o);
    }
  }
  reverse_halfedges(halfedges, vertices);
}

}  // namespace geode

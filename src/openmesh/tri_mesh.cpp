// Construction, adding and removing elements, views and whole-mesh moves.
#include "openmesh/tri_mesh.h"

#include <algorithm>
#include <cmath>

#include "openmesh/tri_mesh_internal.h"

namespace geode {

using namespace mesh_detail;

TriMesh::TriMesh() = default;

// Both arrays are checked before anything is added, so an index out of range fails while the mesh
// is still empty. Vertices go in before faces because add_triangle refuses corners the mesh does
// not yet hold.
TriMesh::TriMesh(RawArray<const Vec3i> tris, RawArray<const Vec3> X) {
  TRIMESH_CHECK(indices_below(tris, X.size()), "scalar_view(tris).max()<X.size()");
  add_vertices(X);
  for (const Vec3i& tri : tris)
    TRIMESH_CHECK(add_triangle(VertexHandle(tri.x), VertexHandle(tri.y), VertexHandle(tri.z)).is_valid(),
                  "add_face(VertexHandle(tri.x),VertexHandle(tri.y),VertexHandle(tri.z)).is_valid()");
}

TriMesh::TriMesh(const Tuple<Ref<const TriangleSoup>, Array<Vec3>>& soup_X) {
  const RawArray<const Vec3i> tris = soup_X.x->elements();
  const RawArray<const Vec3> X = soup_X.y;
  TRIMESH_CHECK(indices_below(tris, X.size()), "scalar_view(tris).max()<X.size()");
  add_vertices(X);
  for (const Vec3i& tri : tris)
    TRIMESH_CHECK(add_triangle(VertexHandle(tri.x), VertexHandle(tri.y), VertexHandle(tri.z)).is_valid(),
                  "add_face(VertexHandle(tri.x),VertexHandle(tri.y),VertexHandle(tri.z)).is_valid()");
}

// Only the kernel part is copied. The Object base starts afresh, since handles to other say
// nothing about this new mesh.
TriMesh::TriMesh(const TriMesh& other) : Object(), Base(other) {}

TriMesh& TriMesh::operator=(const TriMesh& other) {
  Base::operator=(other);
  return *this;
}

TriMesh::~TriMesh() = default;

Ref<TriMesh> TriMesh::copy() const { return new_<TriMesh>(*this); }

bool TriMesh::is_live(VertexHandle v) const {
  const auto& s = status(v);
  return !s.deleted() && !s.hidden();
}

bool TriMesh::is_live(HalfedgeHandle h) const {
  const auto& s = status(h);
  return !s.deleted() && !s.hidden();
}

bool TriMesh::is_live(FaceHandle f) const {
  const auto& s = status(f);
  return !s.deleted() && !s.hidden();
}

bool TriMesh::is_live(EdgeHandle e) const {
  const auto& s = status(e);
  return !s.deleted() && !s.hidden();
}

TriMesh::FaceHandle TriMesh::add_triangle(VertexHandle a, VertexHandle b, VertexHandle c) {
  // Handles are compared by index with the current vertex count, so the vertices of a face must be
  // added before the face itself.
  const auto known = [this](VertexHandle v) { return v.is_valid() && v.idx() < int(n_vertices()); };
  if (!known(a) || !known(b) || !known(c) || a == b || b == c || c == a) return FaceHandle();
  return add_face(a, b, c);
}

void TriMesh::add_vertices(RawArray<const Vec3> X) {
  for (const Vec3& x : X) TRIMESH_CHECK(add_vertex(to_ovec(x)).is_valid(), "add_vertex(x).is_valid()");
}

void TriMesh::add_faces(RawArray<const Vec3i> faces) {
  // An empty list passes at once, even on a mesh without vertices, where no index could be below
  // the count.
  TRIMESH_CHECK(!faces.size() || indices_below(faces, int(n_vertices())),
                "!faces.size() || scalar_view(faces).max()<(int)n_vertices()");
  for (const Vec3i& face : faces) add_triangle(VertexHandle(face.x), VertexHandle(face.y), VertexHandle(face.z));
}

void TriMesh::add_mesh(const TriMesh& other) {
  // Growing this mesh can move its position storage, which other.X() would still be viewing, so a
  // temporary copy is appended instead.
  if (&other == this) {
    // The views below would dangle while this mesh grows.
    add_mesh(TriMesh(other));
    return;
  }
  // Taken before the mesh grows: vertex i of other becomes offset + i. With 4 vertices already
  // here, other's face (0, 2, 1) becomes (4, 6, 5).
  const int offset = int(n_vertices());
  // Deleted vertices are appended too. This keeps the shift the same for each index, so no lookup
  // table is needed.
  add_vertices(other.X());
  const int n = int(other.n_vertices());
  const bool texcoords = has_vertex_texcoords2D() && other.has_vertex_texcoords2D();
  const bool colors = has_vertex_colors() && other.has_vertex_colors();
  for (int i = 0; i < n; i++) {
    const VertexHandle v(i), mine(offset + i);
    if (!other.is_live(v)) continue;
    if (texcoords) set_texcoord2D(mine, other.texcoord2D(v));
    if (colors) set_color(mine, other.color(v));
  }

  // Deleted faces of other are not part of it and are not copied.
  Array<Vec3i> faces;
  // An upper bound, as deleted faces are skipped below.
  faces.reserve(int(other.n_faces()));
  for (int f = 0; f < int(other.n_faces()); f++) {
    if (other.status(FaceHandle(f)).deleted()) continue;
    const auto corners = other.face_vertices(FaceHandle(f));
    faces.append(Vec3i(corners.x.idx(), corners.y.idx(), corners.z.idx()) + Vec3i(offset, offset, offset));
  }
  add_faces(faces);

  if (has_halfedge_texcoords2D() && other.has_halfedge_texcoords2D()) {
    for (int i = 0; i < int(other.n_halfedges()); i++) {
      const HalfedgeHandle h(i);
      if (!other.is_live(h)) continue;
      // The kernel numbers the new halfedges itself, so the counterpart is found by its end
      // vertices. Keeping the direction from start to end puts each coordinate on the right side
      // of the edge.
      const HalfedgeHandle mine =
          halfedge_between(VertexHandle(offset + other.from_vertex_handle(h).idx()),
                           VertexHandle(offset + other.to_vertex_handle(h).idx()));
      // There is no counterpart when the face that would have made this edge was refused.
      if (mine.is_valid()) set_texcoord2D(mine, other.texcoord2D(h));
    }
  }
}

// The list is taken by value, so removing its last entry does not affect the caller's. For meshes
// A, B, C the vertices come out in the order C, A, B. The last mesh also decides which attributes
// the result can have, as add_mesh fills only those already present.
Ref<TriMesh> TriMesh::merge(std::vector<Ref<const TriMesh>> meshes) {
  GEODE_ASSERT(!meshes.empty(), "merge needs at least one mesh");
  const Ref<TriMesh> result = meshes.back()->copy();
  meshes.pop_back();
  for (const auto& mesh : meshes) result->add_mesh(*mesh);
  return result;
}

// The status is read again for each handle, so a face listed twice is deleted once. The true flag
// makes the kernel delete vertices left isolated as well.
void TriMesh::delete_faces(const std::vector<FaceHandle>& faces) {
  for (const FaceHandle f : faces)
    if (f.is_valid() && !status(f).deleted()) delete_face(f, true);
}

int TriMesh::remove_infinite_vertices() {
  int count = 0;
  for (int i = 0; i < int(n_vertices()); i++) {
    const VertexHandle v(i);
    if (!is_live(v) || is_finite(to_vec(point(v)))) continue;
    // This only sets flags, so the indices of the loop stay valid until the collection after it.
    delete_vertex(v, true);
    count++;
  }
  // Runs even when nothing was found, so elements flagged earlier are removed too and old handles
  // may then name other elements.
  garbage_collection();
  return count;
}

RawArray<const Vec3> TriMesh::X() const {
  // Without this, the writable version below would ask for vertex 0 of an empty mesh; both
  // versions return a null view instead.
  if (!n_vertices()) return RawArray<const Vec3>();
  return RawArray<const Vec3>(reinterpret_cast<const Vec3*>(points()), int(n_vertices()));
}

// Writes through this view change the mesh directly, which is how the moving methods below work.
// Stored normals do not follow by themselves.
RawArray<Vec3> TriMesh::X() {
  if (!n_vertices()) return RawArray<Vec3>();
  return RawArray<Vec3>(reinterpret_cast<Vec3*>(&point(VertexHandle(0))), int(n_vertices()));
}

Array<Vec3> TriMesh::X_copy() const { return Array<Vec3>(X()); }

void TriMesh::set_X_python(RawArray<const Vec3> new_X) {
  // The copy below trusts this size; a longer array would write past the position storage.
  TRIMESH_CHECK(new_X.size() == (int)n_vertices(), "new_X.size()==(int)n_vertices()");
  std::copy(new_X.begin(), new_X.end(), X().begin());
}

// Corner k is the end of the k-th halfedge from the face's recorded one. If that halfedge runs
// from a to b in triangle a, b, c, the result is (b, c, a). Per-corner data follows the same
// order.
Vector<TriMesh::VertexHandle, 3> TriMesh::face_vertices(FaceHandle f) const {
  const HalfedgeHandle h0 = halfedge_handle(f);
  const HalfedgeHandle h1 = next_halfedge_handle(h0);
  const HalfedgeHandle h2 = next_halfedge_handle(h1);
  return Vector<VertexHandle, 3>(to_vertex_handle(h0), to_vertex_handle(h1), to_vertex_handle(h2));
}

// Entry i is face i, with deleted faces kept in place, so an index into this array can be turned
// straight back into a face handle.
Array<Vec3i> TriMesh::elements() const {
  Array<Vec3i> result;
  result.reserve(int(n_faces()));
  for (int f = 0; f < int(n_faces()); f++) {
    const auto v = face_vertices(FaceHandle(f));
    result.append(Vec3i(v.x.idx(), v.y.idx(), v.z.idx()));
  }
  return result;
}

Box<Vec3> TriMesh::bounding_box() const {
  const RawArray<const Vec3> X = this->X();
  if (X.empty()) return Box<Vec3>::empty_box();
  // The box starts as the first point, so min never exceeds max and one coordinate cannot pass
  // both tests below. A NaN in a later point fails both and changes nothing.
  Box<Vec3> box(X[0]);
  for (const Vec3& p : X)
    for (int i = 0; i < 3; i++) {
      if (p[i] < box.min[i]) box.min[i] = p[i];
      else if (p[i] > box.max[i]) box.max[i] = p[i];
    }
  return box;
}

Box<Vec3> TriMesh::bounding_box(const std::vector<FaceHandle>& faces) const {
  Box<Vec3> box = Box<Vec3>::empty_box();
  for (const FaceHandle f : faces) {
    const auto corners = face_vertices(f);
    for (int k = 0; k < 3; k++) {
      const Vec3 p = to_vec(point(corners[k]));
      for (int i = 0; i < 3; i++) {
        box.min[i] = std::min(box.min[i], p[i]);
        box.max[i] = std::max(box.max[i], p[i]);
      }
    }
  }
  return box;
}

TriMesh::HalfedgeHandle TriMesh::halfedge_between(VertexHandle v, VertexHandle w) const {
  const HalfedgeHandle start = halfedge_handle(v);
  if (!start.is_valid()) return HalfedgeHandle();
  HalfedgeHandle found;
  int neighbours = 0;
  HalfedgeHandle h = start;
  do {
    neighbours++;
    if (!found.is_valid() && to_vertex_handle(h) == w) found = h;
    // The opposite halfedge comes back to v and its successor leaves v again, which moves the walk
    // on to the next neighbour.
    h = next_halfedge_handle(opposite_halfedge_handle(h));
  } while (h.is_valid() && h != start);
  // The walk goes full circle even after a match because the neighbour count decides here: with a
  // single neighbour the result is invalid, even if that neighbour is w.
  return neighbours < 2 ? HalfedgeHandle() : found;
}

double TriMesh::volume(RawArray<const FaceHandle> faces) const {
  double sum = 0;
  for (const FaceHandle f : faces) {
    const auto v = face_vertices(f);
    // Six times the signed volume of the tetrahedron from the origin to the face. Corners (1,0,0),
    // (0,1,0), (0,0,1) give 1, hence 1/6 in the end; the reverse order gives -1/6. A closed shell
    // facing inward therefore sums to a negative volume.
    sum += dot(to_vec(point(v.x)), cross(to_vec(point(v.y)), to_vec(point(v.z))));
  }
  return sum * 0.16666666666666666;
}

double TriMesh::volume() const {
  std::vector<FaceHandle> live;
  live.reserve(n_faces());
  for (int f = 0; f < int(n_faces()); f++)
    if (is_live(FaceHandle(f))) live.push_back(FaceHandle(f));
  return volume(RawArray<const FaceHandle>(live));
}

void TriMesh::translate(const Vec3& t) {
  for (Vec3& p : X()) p += t;
}

void TriMesh::scale(double s, const Vec3& center) {
  // Rewrites center + s * (p - center) so that the constant part is computed once. With center 10
  // and s 2 it is -10, and a coordinate of 12 moves to 14. Unit normals stay correct for nonzero
  // s, because edge cross products grow by s squared.
  const Vec3 fixed = center * (1 - s);
  for (Vec3& p : X()) p = p * s + fixed;
}

void TriMesh::scale(const Vec3& s, const Vec3& center) {
  const Vec3 fixed = (Vec3(1, 1, 1) - s) * center;
  for (Vec3& p : X()) p = p * s + fixed;
  // Unequal factors tilt the faces, so the old normals no longer fit.
  refresh_normals();
}

namespace {

// The rotation of the unit quaternion (s, v) applied to p.
Vec3 rotated(const Rotation<Vec3>& R, const Vec3& p) {
  const double s = R.s();
  const Vec3 v = R.v();
  // Holds only for a unit quaternion. A quarter turn about z has s = v.z = 0.7071: for p = (1,0,0)
  // the first two terms vanish and the last gives (0,1,0).
  return (2 * s * s - 1) * p + 2 * dot(v, p) * v + 2 * s * cross(v, p);
}

}  // namespace

void TriMesh::rotate(const Rotation<Vec3>& R, const Vec3& center) {
  for (Vec3& p : X()) p = rotated(R, p - center) + center;
  refresh_normals();
}

void TriMesh::transform(const Frame<Vec3>& F) {
  for (Vec3& p : X()) p = rotated(F.r, p) + F.t;
}

void TriMesh::transform(const Matrix<double, 4, 4>& A) {
  for (Vec3& p : X()) p = A.homogeneous_times(p);
}

void TriMesh::refresh_normals() {
  // Face normals come first, because update_vertex_normals averages them.
  if (has_face_normals()) update_face_normals();
  if (!has_vertex_normals()) return;
  if (has_face_normals()) {
    update_vertex_normals();
    return;
  }
  // The kernel's vertex normals read the face normals; without them, sum the
  // sector normals around each vertex instead.
  for (int i = 0; i < int(n_vertices()); i++) {
    Normal n;
    calc_vertex_normal_correct(VertexHandle(i), n);
    const double length = n.norm();
    // A zero sum, as at an isolated vertex, is stored unchanged; dividing it would give NaN.
    set_normal(VertexHandle(i), length ? n / length : n);
  }
}

}  // namespace geode

// Read-only queries: navigation, measures, components and search trees.
#include <algorithm>
#include <cmath>

#include "openmesh/tri_mesh.h"
#include "openmesh/tri_mesh_internal.h"

namespace geode {

using namespace mesh_detail;

namespace {

const double kThird = 0.3333333333333333;

}  // namespace

// --- navigation ---

Vector<TriMesh::HalfedgeHandle, 3> TriMesh::face_halfedges(FaceHandle f) const {
  // Follows next twice from the face's own halfedge, which is complete because faces are
  // triangles. face_edges keeps the same order.
  const HalfedgeHandle h0 = halfedge_handle(f);
  const HalfedgeHandle h1 = next_halfedge_handle(h0);
  return Vector<HalfedgeHandle, 3>(h0, h1, next_halfedge_handle(h1));
}

Vector<TriMesh::EdgeHandle, 3> TriMesh::face_edges(FaceHandle f) const {
  const auto h = face_halfedges(f);
  return Vector<EdgeHandle, 3>(edge_handle(h.x), edge_handle(h.y), edge_handle(h.z));
}

Vector<TriMesh::FaceHandle, 3> TriMesh::face_faces(FaceHandle f) const {
  Vector<FaceHandle, 3> result;
  int n = 0;
  const auto h = face_halfedges(f);
  for (int k = 0; k < 3; k++) {
    const FaceHandle g = face_handle(opposite_halfedge_handle(h[k]));
    // Neighbours are packed to the front and the unused slots stay invalid, so slot k need not be
    // the face across halfedge k. With a border on the first side, the neighbours across the
    // second and third land in slots 0 and 1.
    if (g.is_valid()) result[n++] = g;
  }
  return result;
}

Vector<TriMesh::HalfedgeHandle, 2> TriMesh::edge_halfedges(EdgeHandle e) const {
  return Vector<HalfedgeHandle, 2>(halfedge_handle(e, 0), halfedge_handle(e, 1));
}

Vector<TriMesh::VertexHandle, 2> TriMesh::edge_vertices(EdgeHandle e) const {
  return halfedge_vertices(halfedge_handle(e, 0));
}

Vector<TriMesh::VertexHandle, 2> TriMesh::halfedge_vertices(HalfedgeHandle h) const {
  return Vector<VertexHandle, 2>(from_vertex_handle(h), to_vertex_handle(h));
}

Vector<TriMesh::FaceHandle, 2> TriMesh::edge_faces(EdgeHandle e) const {
  return Vector<FaceHandle, 2>(face_handle(halfedge_handle(e, 0)), face_handle(halfedge_handle(e, 1)));
}

TriMesh::FaceHandle TriMesh::edge_face(EdgeHandle e) const {
  const auto faces = edge_faces(e);
  // Prefers the side of halfedge 0; the result is invalid only when neither side has a face.
  return faces.x.is_valid() ? faces.x : faces.y;
}

TriMesh::EdgeHandle TriMesh::common_edge(FaceHandle f, FaceHandle g) const {
  // Two faces sharing more than one edge give the first in the order of face_halfedges. An invalid
  // g matches the first border edge of f.
  const auto h = face_halfedges(f);
  for (int k = 0; k < 3; k++)
    if (face_handle(opposite_halfedge_handle(h[k])) == g) return edge_handle(h[k]);
  return EdgeHandle();
}

TriMesh::HalfedgeHandle TriMesh::face_halfedge_to(FaceHandle f, VertexHandle v) const {
  const auto h = face_halfedges(f);
  for (int k = 0; k < 3; k++)
    if (to_vertex_handle(h[k]) == v) return h[k];
  return HalfedgeHandle();
}

TriMesh::EdgeHandle TriMesh::edge_between(VertexHandle v, VertexHandle w) const {
  // Passes a missing connection on as an invalid edge handle, which split_nonmanifold_edge relies
  // on to filter its pairs.
  const HalfedgeHandle h = halfedge_between(v, w);
  return h.is_valid() ? edge_handle(h) : EdgeHandle();
}

std::vector<TriMesh::VertexHandle> TriMesh::vertex_one_ring(VertexHandle v) const {
  std::vector<VertexHandle> ring;
  for_each_outgoing(v, [&](HalfedgeHandle h) { ring.push_back(to_vertex_handle(h)); });
  return ring;
}

std::vector<TriMesh::FaceHandle> TriMesh::incident_faces(VertexHandle v) const {
  std::vector<FaceHandle> faces;
  for_each_outgoing(v, [&](HalfedgeHandle h) {
    // On a border vertex one or more outgoing halfedges have no face, so this list can be shorter
    // than vertex_one_ring.
    if (face_handle(h).is_valid()) faces.push_back(face_handle(h));
  });
  return faces;
}

std::vector<TriMesh::HalfedgeHandle> TriMesh::boundary_loop(HalfedgeHandle h) const {
  std::vector<HalfedgeHandle> loop;
  // Only a halfedge without a face lies on a border; there, next runs along the hole instead of
  // round a triangle. Others give an empty loop.
  if (face_handle(h).is_valid()) return loop;
  // Bounded, so broken connectivity cannot loop forever.
  HalfedgeHandle g = h;
  do {
    loop.push_back(g);
    g = next_halfedge_handle(g);
  } while (g.is_valid() && g != h && int(loop.size()) <= int(n_halfedges()));
  return loop;
}

std::vector<TriMesh::FaceHandle> TriMesh::select_faces(const std::function<bool(FaceHandle)>& predicate) const {
  // Checked up front, so an empty predicate throws even when the mesh has no live face to try it
  // on.
  if (!predicate) throw std::bad_function_call();
  std::vector<FaceHandle> faces;
  // n_faces still counts deleted faces until they are collected, so each index needs the is_live
  // test. The other loops over elements follow the same rule.
  for (int i = 0; i < int(n_faces()); i++)
    if (is_live(FaceHandle(i)) && predicate(FaceHandle(i))) faces.push_back(FaceHandle(i));
  return faces;
}

// --- geometry of single elements ---

Vec3 TriMesh::position(VertexHandle v) const { return to_vec(point(v)); }

Segment<Vec3> TriMesh::segment(EdgeHandle e) const { return segment(halfedge_handle(e, 0)); }

Segment<Vec3> TriMesh::segment(HalfedgeHandle h) const {
  return Segment<Vec3>(position(from_vertex_handle(h)), position(to_vertex_handle(h)));
}

Triangle<Vec3> TriMesh::triangle(FaceHandle f) const {
  const auto v = face_vertices(f);
  return Triangle<Vec3>(position(v.x), position(v.y), position(v.z));
}

double TriMesh::area(FaceHandle f) const {
  const auto v = face_vertices(f);
  const Vec3 x0 = position(v.x);
  return 0.5 * magnitude(cross(position(v.y) - x0, position(v.z) - x0));
}

Vec3 TriMesh::centroid(FaceHandle f) const {
  const auto v = face_vertices(f);
  return (position(v.x) + position(v.y) + position(v.z)) * kThird;
}

Vec3 TriMesh::barycentric_point(FaceHandle f, const Vec3& w) const {
  // The weights are used as given; they must sum to 1 for the point to lie in the plane of the
  // face.
  const auto v = face_vertices(f);
  return position(v.x) * w.x + position(v.y) * w.y + position(v.z) * w.z;
}

double TriMesh::cotan_weight(EdgeHandle e) const {
  // Sums the cotangents of the angles facing the edge, without a factor of one half. Between two
  // equilateral triangles each side adds about 0.577, together about 1.155; a right angle facing
  // the edge adds nothing.
  const Vec3 a = position(to_vertex_handle(halfedge_handle(e, 0)));
  const Vec3 b = position(to_vertex_handle(halfedge_handle(e, 1)));
  double weight = 0;
  // A side without a face has no opposite corner and adds nothing.
  for (int k = 0; k < 2; k++) {
    const HalfedgeHandle h = halfedge_handle(e, k);
    if (!face_handle(h).is_valid()) continue;
    const Vec3 o = position(to_vertex_handle(next_halfedge_handle(h)));
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    const double c = std::min(1.0, std::max(-1.0, dot(unit(a - o), unit(b - o))));
    weight += 1 / std::tan(std::acos(c));
  }
  return weight;
}

double TriMesh::dihedral_angle(HalfedgeHandle h) const {
  const FaceHandle f = face_handle(h), g = face_handle(opposite_halfedge_handle(h));
  // Without a second face there is no fold.
  if (!f.is_valid() || !g.is_valid()) return 0;
  const Triangle<Vec3> t1 = triangle(f), t2 = triangle(g);
  const double theta = std::abs(std::acos(std::min(1.0, std::max(-1.0, dot(t1.n, t2.n)))));
  const Vec3 c1 = (t1.x0 + t1.x1 + t1.x2) * kThird, c2 = (t2.x0 + t2.x1 + t2.x2) * kThird;
  // The sign tells the direction of the fold: with outward normals a convex edge is positive, as
  // on a cube, and a concave one negative. Swapping the faces reverses both differences, so either
  // halfedge of an edge gives the same sign.
  return dot(t2.n - t1.n, c2 - c1) < 0 ? -theta : theta;
}

double TriMesh::dihedral_angle(EdgeHandle e) const { return dihedral_angle(halfedge_handle(e, 0)); }

double TriMesh::corner_cosine(HalfedgeHandle h) const {
  // The corner is the one h points to, between h and the next halfedge. Both sides must have some
  // length, because the cosine is divided by them.
  const Vec3 p = position(to_vertex_handle(h)), q = position(from_vertex_handle(h));
  const Vec3 r = position(to_vertex_handle(next_halfedge_handle(h)));
  return dot(r - p, q - p) / std::sqrt(sqr_magnitude(r - p) * sqr_magnitude(q - p));
}

double TriMesh::flipped_normal_cosine(HalfedgeHandle h) const {
  // Compares the normal of h's present face (a, b, c) with that of (a, d, c), the triangle a flip
  // would leave at the start of h. The opposite halfedge measures the other new triangle. Both
  // sides need a face, or c or d would not be an opposite corner.
  const Vec3 a = position(from_vertex_handle(h)), b = position(to_vertex_handle(h));
  const Vec3 c = position(to_vertex_handle(next_halfedge_handle(h)));
  const Vec3 d = position(to_vertex_handle(next_halfedge_handle(opposite_halfedge_handle(h))));
  const Vec3 n1 = cross(b - a, c - a), n2 = cross(d - a, c - a);
  return dot(n1, n2) / std::sqrt(sqr_magnitude(n1) * sqr_magnitude(n2));
}

bool TriMesh::flip_keeps_convex(EdgeHandle e) const {
  const HalfedgeHandle h0 = halfedge_handle(e, 0), h1 = halfedge_handle(e, 1);
  if (!face_handle(h0).is_valid() || !face_handle(h1).is_valid()) return false;
  // Adds up the two face angles meeting at each end of the edge. The other two corners of the
  // quadrilateral belong to one triangle each, so they need no test. Half of a square has 45
  // degrees at each end of the diagonal, 90 together, and passes; a straight 180 is refused.
  const double at_to0 = calc_sector_angle(h0) + calc_sector_angle(prev_halfedge_handle(h1));
  const double at_to1 = calc_sector_angle(h1) + calc_sector_angle(prev_halfedge_handle(h0));
  return at_to0 < kMeshPi && at_to1 < kMeshPi;
}

// --- measures ---

double TriMesh::area(RawArray<const FaceHandle> faces) const {
  double sum = 0;
  for (const FaceHandle f : faces) sum += area(f);
  return sum;
}

double TriMesh::area() const {
  double sum = 0;
  for (int f = 0; f < int(n_faces()); f++)
    if (is_live(FaceHandle(f))) sum += area(FaceHandle(f));
  return sum;
}

Vec3 TriMesh::centroid() const {
  // Gives each vertex a third of the area of its faces, which comes to the same as averaging the
  // face centroids weighted by area. Some face must have a nonzero area, since the total is
  // divided by.
  Vec3 sum;
  double total = 0;
  for (int i = 0; i < int(n_vertices()); i++) {
    const VertexHandle v(i);
    if (!is_live(v)) continue;
    double a = 0;
    for (const FaceHandle f : incident_faces(v)) a += area(f);
    a /= 3;
    sum += position(v) * a;
    total += a;
  }
  return sum * (1 / total);
}

double TriMesh::mean_edge_length() const {
  // Needs at least one live edge, since the sum is divided by the count.
  double sum = 0;
  int count = 0;
  for (int e = 0; e < int(n_edges()); e++) {
    if (!is_live(EdgeHandle(e))) continue;
    sum += segment(EdgeHandle(e)).length();
    count++;
  }
  return sum / count;
}

// --- boundary and components ---

bool TriMesh::has_boundary() const {
  for (int i = 0; i < int(n_vertices()); i++) {
    const VertexHandle v(i);
    if (!is_live(v)) continue;
    // One halfedge per vertex is enough because OpenMesh keeps a border vertex's outgoing halfedge
    // on the border. Code that changes connectivity by hand must preserve that. A vertex without
    // any edge counts as boundary too.
    const HalfedgeHandle h = halfedge_handle(v);
    if (!h.is_valid() || !face_handle(h).is_valid()) return true;
  }
  return false;
}

Array<Vec2i> TriMesh::edge_elements() const {
  Array<Vec2i> result;
  for (int e = 0; e < int(n_edges()); e++) {
    if (!is_live(EdgeHandle(e))) continue;
    const auto v = edge_vertices(EdgeHandle(e));
    // Deleted edges leave no gap, so after deletions row i need not be edge i.
    result.append(Vec2i(v.x.idx(), v.y.idx()));
  }
  return result;
}

Tuple<int, Array<int>> TriMesh::vertex_components() const {
  // Union by rank with path halving: a root holds -1 - rank, a member its parent.
  const int n = int(n_vertices());
  Array<int> parent(n);
  for (int& p : parent) p = -1;
  const auto find = [&](int i) {
    while (parent[i] >= 0) {
      // The test stops halving just below the root, where copying the grandparent would store the
      // root's encoded rank as a parent.
      if (parent[parent[i]] >= 0) parent[i] = parent[parent[i]];
      i = parent[i];
    }
    return i;
  };
  for (int e = 0; e < int(n_edges()); e++) {
    if (!is_live(EdgeHandle(e))) continue;
    const HalfedgeHandle h = halfedge_handle(EdgeHandle(e), 0);
    const int ra = find(to_vertex_handle(h).idx()), rb = find(from_vertex_handle(h).idx());
    if (ra == rb) continue;
    // Undoes the encoding: -1 is rank 0, -2 is rank 1. The lower rank goes under the higher so the
    // trees stay shallow. Joining two single vertices is a tie, and the new root goes from -1 to
    // -2.
    const int rank_a = -1 - parent[ra], rank_b = -1 - parent[rb];
    if (rank_a < rank_b) {
      parent[ra] = rb;
    } else if (rank_b < rank_a) {
      parent[rb] = ra;
    } else {
      parent[ra] = rb;
      parent[rb]--;
    }
  }
  Array<int> labels(n);
  int count = 0;
  // Roots are numbered before anyone copies a label, so the second loop may run in any order.
  // Vertices without edges, deleted ones included, are components of their own and add to the
  // count.
  for (int i = 0; i < n; i++)
    if (parent[i] < 0) labels[i] = count++;
  for (int i = 0; i < n; i++) labels[i] = labels[find(i)];
  return Tuple<int, Array<int>>(count, labels);
}

Array<int> TriMesh::face_components() const {
  const Array<int> labels = vertex_components().y;
  const int n = int(n_faces());
  Array<int> result(n);
  // Any corner would do, as a face's edges put all three in one component. The numbers are those
  // of vertex_components, so isolated vertices can leave gaps among them.
  for (int f = 0; f < n; f++) result[f] = labels[face_vertices(FaceHandle(f)).x.idx()];
  return result;
}

// --- search trees ---

Ref<SimplexTree<Vec3, 1>> TriMesh::edge_tree() const {
  // The segments are the rows of edge_elements, so their numbers need not be edge handles once
  // edges have been deleted.
  return new_<SimplexTree<Vec3, 1>>(new_<SegmentSoup>(edge_elements(), 0), X_copy(), 4);
}

Ref<ParticleTree<Vec3>> TriMesh::point_tree() const { return new_<ParticleTree<Vec3>>(X_copy(), 4); }

Ref<SimplexTree<Vec3, 2>> TriMesh::face_tree() const {
  return new_<SimplexTree<Vec3, 2>>(new_<TriangleSoup>(elements(), 0), X_copy(), 4);
}

}  // namespace geode

#include "openmesh/manifold_linker.h"

#include <algorithm>
#include <numeric>

#include "geode/core/parallel.h"
#include "openmesh/tri_mesh_internal.h"

namespace geode {
namespace mesh_detail {

namespace {

template<class Handle> std::vector<OpenMesh::Attributes::StatusInfo>& flags(TriMesh& mesh, const char* name) {
  Handle handle;
  mesh.get_property_handle(handle, name);
  return mesh.property(handle).data_vector();
}

}  // namespace

ManifoldLinker::ManifoldLinker(TriMesh& mesh)
    : mesh_(mesh),
      lists_(flags<OpenMesh::VPropHandleT<OpenMesh::Attributes::StatusInfo>>(mesh, "v:status")),
      links_(flags<OpenMesh::EPropHandleT<OpenMesh::Attributes::StatusInfo>>(mesh, "e:status")) {}

TriMesh::HalfedgeHandle ManifoldLinker::find(int u, int w) const {
  for (unsigned e = lists_[size_t(std::min(u, w))].bits(); e; e = links_[e - 1].bits()) {
    const HH h(int(2 * (e - 1)));
    const int to = mesh_.to_vertex_handle(h).idx(), from = mesh_.from_vertex_handle(h).idx();
    if (to == w && from == u) return h;
    if (to == u && from == w) return mesh_.opposite_halfedge_handle(h);
  }
  return HH();
}

bool ManifoldLinker::add(int a, int b, int c) {
  const int v[3] = {a, b, c};
  HH h[3];
  for (int k = 0; k < 3; k++) {
    h[k] = find(v[k], v[(k + 1) % 3]);
    if (h[k].is_valid() && mesh_.face_handle(h[k]).is_valid()) return false;
  }
  if (size_t(std::max({a, b, c})) >= vertex_faces_.size()) vertex_faces_.resize(mesh_.n_vertices());
  for (int k = 0; k < 3; k++) {
    uint32_t& faces = vertex_faces_[size_t(v[k])];
    // No edge at the corner yet, but faces: another fan begins there.
    if (faces && !(faces & kSeveralFans) && !h[k].is_valid() && !h[(k + 2) % 3].is_valid()) {
      faces |= kSeveralFans;
      several_fans_.push_back(v[k]);
    }
    faces++;
  }
  // Edges, the face and its halfedges in the order add_face makes them.
  for (int k = 0; k < 3; k++) {
    if (h[k].is_valid()) {
      open_counts_[size_t(h[k].idx()) / (2 * kEdgesPerCount)]--;
      continue;
    }
    const int from = v[k], to = v[(k + 1) % 3];
    if (edges_ == mesh_.n_edges()) grow(edges_ + 1, faces_);
    const unsigned e = unsigned(edges_++);
    // The new edge's second halfedge has no face yet.
    if (e % kEdgesPerCount == 0) open_counts_.push_back(0);
    open_counts_.back()++;
    h[k] = HH(int(2 * e));
    mesh_.set_vertex_handle(h[k], VH(to));
    mesh_.set_vertex_handle(mesh_.opposite_halfedge_handle(h[k]), VH(from));
    links_[e].set_bits(lists_[size_t(std::min(from, to))].bits());
    lists_[size_t(std::min(from, to))].set_bits(e + 1);
  }
  if (faces_ == mesh_.n_faces()) grow(edges_, faces_ + 1);
  const TriMesh::FaceHandle f(int(faces_++));
  mesh_.set_halfedge_handle(f, h[2]);
  for (int k = 0; k < 3; k++) {
    mesh_.set_face_handle(h[k], f);
    mesh_.set_next_halfedge_handle(h[k], h[(k + 1) % 3]);
    // add_face leaves a vertex that its last face closes on that face's
    // halfedge out of it; boundary vertices get theirs in finish().
    mesh_.set_halfedge_handle(VH(v[k]), h[k]);
  }
  return true;
}

void ManifoldLinker::reserve(size_t vertices, size_t edges, size_t faces) {
  reserved_edges_ = edges;
  reserved_faces_ = faces;
  vertex_faces_.reserve(vertices);
  open_counts_.reserve(edges / kEdgesPerCount + 1);
}

void ManifoldLinker::grow(size_t edges, size_t faces) {
  // A block, but not past the reserved room while there is some left.
  const auto size = [](size_t needed, size_t now, size_t reserved) {
    if (needed <= now) return now;
    return needed <= reserved ? std::min(now + kBlock, reserved) : now + kBlock;
  };
  mesh_.resize(mesh_.n_vertices(), size(edges, mesh_.n_edges(), reserved_edges_),
               size(faces, mesh_.n_faces(), reserved_faces_));
}

long long ManifoldLinker::faces_met_turning(const int* vertices, size_t count) const {
  // Several turns at once: each step waits for a load that the step before
  // gave the address of, and the waits of separate turns overlap.
  constexpr int kTurns = 8;
  struct Turn {
    HH start, h;
    size_t steps;
  };
  const size_t halfedges = mesh_.n_halfedges();
  size_t next = 0;
  const auto begin = [&](Turn& turn) {
    if (next == count) return false;
    const HH start = mesh_.halfedge_handle(VH(vertices[next++]));
    turn = Turn{start, start, 0};
    return true;
  };
  Turn turns[kTurns];
  int active = 0;
  while (active < kTurns && begin(turns[active])) active++;
  long long met = 0;
  while (active > 0) {
    for (int i = 0; i < active;) {
      Turn& turn = turns[i];
      met += mesh_.face_handle(turn.h).is_valid();
      turn.h = mesh_.next_halfedge_handle(mesh_.opposite_halfedge_handle(turn.h));
      if ((turn.h == turn.start || ++turn.steps == halfedges) && !begin(turn)) {
        turn = turns[--active];
        continue;
      }
      i++;
    }
  }
  return met;
}

bool ManifoldLinker::finish() {
  mesh_.resize(mesh_.n_vertices(), edges_, faces_);
  const size_t halfedges = mesh_.n_halfedges();
  // The halfedges without a face, 2E - 3F of them: the search ends when all
  // are found, at once for a closed mesh. A manifold vertex starts at most
  // one of them; that is the vertex's halfedge (until now one with a face)
  // and the one after the boundary halfedge into the vertex.
  const size_t open = halfedges - 3 * faces_;
  std::vector<HH> boundary;
  boundary.reserve(open);
  bool manifold = true;
  for (size_t block = 0; block < open_counts_.size() && boundary.size() < open && manifold; block++) {
    if (!open_counts_[block]) continue;
    const size_t end = std::min(halfedges, 2 * kEdgesPerCount * (block + 1));
    for (size_t i = 2 * kEdgesPerCount * block; i < end && manifold; i++) {
      const HH h{int(i)};
      if (mesh_.face_handle(h).is_valid()) continue;
      const VH from = mesh_.from_vertex_handle(h);
      const HH current = mesh_.halfedge_handle(from);
      manifold = current.is_valid() && mesh_.face_handle(current).is_valid();
      mesh_.set_halfedge_handle(from, h);
      boundary.push_back(h);
    }
  }
  manifold = manifold && boundary.size() == open;
  if (manifold) {
    for (const HH h : boundary) mesh_.set_next_halfedge_handle(h, mesh_.halfedge_handle(mesh_.to_vertex_handle(h)));
    // Turning about a vertex from its halfedge meets all of its faces only
    // if they make one fan; it never meets more. The turns only read, so
    // parts of a long list run in parallel where there are cores for them.
    const size_t count = several_fans_.size(), parts = std::min<size_t>(64, 1 + count / 16384);
    const std::vector<long long> met = parallel_map(
        parts,
        [&](size_t part) {
          const size_t first = count * part / parts;
          return faces_met_turning(several_fans_.data() + first, count * (part + 1) / parts - first);
        },
        several_cores());
    long long faces = 0;
    for (const int v : several_fans_) faces += vertex_faces_[size_t(v)] & kFaces;
    manifold = std::accumulate(met.begin(), met.end(), 0ll) == faces;
  }
  clear_tables();
  return manifold;
}

std::vector<Vec3i> ManifoldLinker::take_faces() {
  mesh_.resize(mesh_.n_vertices(), edges_, faces_);
  std::vector<Vec3i> faces(faces_);
  for (size_t f = 0; f < faces.size(); f++) {
    // A face's halfedge points to its first corner.
    HH h = mesh_.halfedge_handle(TriMesh::FaceHandle(int(f)));
    for (int k = 0; k < 3; k++, h = mesh_.next_halfedge_handle(h)) faces[f][k] = mesh_.to_vertex_handle(h).idx();
  }
  clear_tables();
  const size_t vertices = mesh_.n_vertices();
  mesh_.resize(vertices, 0, 0);
  for (size_t v = 0; v < vertices; v++) mesh_.set_halfedge_handle(VH(int(v)), HH());
  return faces;
}

void ManifoldLinker::clear_tables() {
  open_counts_ = std::vector<unsigned char>();
  vertex_faces_ = std::vector<uint32_t>();
  several_fans_ = std::vector<int>();
  std::fill(lists_.begin(), lists_.begin() + mesh_.n_vertices(), OpenMesh::Attributes::StatusInfo());
  std::fill(links_.begin(), links_.begin() + mesh_.n_edges(), OpenMesh::Attributes::StatusInfo());
}

}  // namespace mesh_detail
}  // namespace geode

// Walks over the surface: the nearest face and shortest edge paths.
#include <functional>
#include <queue>

#include "openmesh/tri_mesh.h"
#include "openmesh/tri_mesh_internal.h"

namespace geode {

TriMesh::FaceHandle TriMesh::nearest_face(const Vec3& x, FaceHandle start) const {
  // Walks downhill: among the unvisited faces sharing a corner with the current one, it moves to
  // the nearest to x, and stops when none is nearer than the best so far. That is a local minimum,
  // so on a folded surface the answer depends on start.
  if (!start.is_valid()) return start;
  double best = triangle(start).distance(x);
  std::unordered_set<FaceHandle> visited{start};
  FaceHandle current = start;
  std::vector<FaceHandle> candidates;
  std::unordered_set<FaceHandle> candidate_set;
  for (;;) {
    if (!halfedge_handle(current).is_valid()) return current;
    candidates.clear();
    candidate_set.clear();
    const auto corners = face_vertices(current);
    for (int k = 0; k < 3; k++)
      for (const FaceHandle f : incident_faces(corners[k]))
        if (!visited.count(f) && candidate_set.insert(f).second) candidates.push_back(f);
    FaceHandle choice;
    for (const FaceHandle f : candidates) {
      const double d = triangle(f).distance(x);
      // Rejected faces are marked too: their distance is fixed and best only falls, so they could
      // not win later.
      visited.insert(f);
      if (best > d) {
        best = d;
        choice = f;
      }
    }
    // The distance falls strictly with every step, so the walk ends.
    if (!choice.is_valid()) return current;
    current = choice;
  }
}

TriMesh::FaceHandle TriMesh::nearest_face(const Vec3& x, VertexHandle start) const {
  // An isolated vertex has no face to start from.
  const HalfedgeHandle h = halfedge_handle(start);
  if (!h.is_valid()) return FaceHandle();
  const FaceHandle f = face_handle(h);
  // A border halfedge has no face of its own, so the face across the edge serves as the start.
  return nearest_face(x, f.is_valid() ? f : face_handle(opposite_halfedge_handle(h)));
}

TriMesh::Distances TriMesh::edge_path_distances(const std::vector<VertexHandle>& sources,
                                                const std::vector<VertexHandle>& targets) const {
  Distances distances;
  // Dijkstra's algorithm from all sources at once, ending when the last target is settled. Targets
  // out of reach are missing from the result, while vertices merely touched when the search ends
  // may hold a distance that is still too long. Without targets only the sources come back.
  for (const VertexHandle s : sources) distances[s] = 0;
  std::unordered_set<VertexHandle> remaining(targets.begin(), targets.end());
  for (const VertexHandle s : sources) remaining.erase(s);
  if (remaining.empty()) return distances;

  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
  for (const VertexHandle s : sources) heap.push(Entry(0, s.idx()));
  while (!heap.empty()) {
    const auto [t, index] = heap.top();
    heap.pop();
    const VertexHandle v(index);
    // Entries leave the heap in rising order, so a target's first appearance has its final
    // distance.
    if (remaining.erase(v)) {
      distances[v] = t;
      if (remaining.empty()) break;
    }
    for_each_outgoing(v, [&](HalfedgeHandle h) {
      const VertexHandle w = to_vertex_handle(h);
      const double candidate = t + magnitude(position(w) - position(v));
      const auto known = distances.find(w);
      // A better distance is pushed beside the old entry, which stays in the heap. If w is first
      // reached at 5 and then at 3, the entry for 5 comes out later and improves nothing.
      if (known == distances.end() || candidate < known->second) {
        distances[w] = candidate;
        heap.push(Entry(candidate, w.idx()));
      }
    });
  }
  return distances;
}

TriMesh::Distances TriMesh::edge_path_distances(VertexHandle source, const std::vector<VertexHandle>& targets) const {
  return edge_path_distances(std::vector<VertexHandle>{source}, targets);
}

TriMesh::Distances TriMesh::edge_path_distances(VertexHandle source, VertexHandle target) const {
  return edge_path_distances(std::vector<VertexHandle>{source}, std::vector<VertexHandle>{target});
}

std::vector<TriMesh::VertexHandle> TriMesh::shortest_edge_path(VertexHandle a, VertexHandle b) const {
  // Measured from b, so that the walk can start at a and list the vertices in order without
  // reversing. An unreachable a gives an empty path, and a equal to b gives that one vertex.
  const Distances distances = edge_path_distances(b, a);
  if (!distances.count(a)) return {};
  std::vector<VertexHandle> path{a};
  // Never stepping back onto the path keeps zero-length edges from cycling.
  std::unordered_set<VertexHandle> on_path{a};
  while (path.back() != b) {
    VertexHandle choice;
    double best = 0;
    for_each_outgoing(path.back(), [&](HalfedgeHandle h) {
      const VertexHandle w = to_vertex_handle(h);
      const auto known = distances.find(w);
      if (known == distances.end() || on_path.count(w)) return;
      // The validity test lets the first candidate in whatever its distance, so the initial 0 in
      // best is never compared.
      if (!choice.is_valid() || known->second < best) {
        choice = w;
        best = known->second;
      }
    });
    if (!choice.is_valid()) return {};
    path.push_back(choice);
    on_path.insert(choice);
  }
  return path;
}

}  // namespace geode

// Construction of a PlanarArcGraph, internal to the arrangement sources.
#pragma once

#include <algorithm>

#include "geode/core/parallel.h"
#include "geode/exact/planar_arc_graph.h"
#include "geode/math/union_find.h"

namespace geode {

// Arrangements of this many arcs or more spread their stages over the
// hardware threads; smaller ones (such as the many small ones run side by
// side) stay on their caller's thread.
constexpr int kParallelArcs = 16384;

// work(begin, end) for consecutive blocks of [0, count) under their own
// UpwardRounding, on threads when `parallel`; each block may write only its
// own part. The results of the blocks, in order.
template<class Work> auto map_blocks(int count, int block, bool parallel, const Work& work) {
  const auto run = [&](size_t b) {
    UpwardRounding rounding;
    return work(int(b) * block, std::min(count, int(b + 1) * block));
  };
  const size_t blocks = (size_t(count) + block - 1) / block;
  if (parallel) return parallel_map(blocks, run);
  std::vector<decltype(run(0))> results;
  for (size_t b = 0; b < blocks; b++) results.push_back(run(b));
  return results;
}

// Builds the graph in stages: the arcs' crossings (arrangement_builder.cpp),
// then the halfedge structure, faces and depths (arrangement_faces.cpp).
class ArrangementBuilder {
 public:
  ArrangementBuilder(PlanarArcGraph& graph, const ArcContours& contours, RawArray<const signed char> weights);
  void build();

 private:
  struct InputArc {
    int circle, src, dst;
    bool positive, constructed;
    int weight;
  };

  // Stage 1: vertices on every curve, equal points merged, edges with weights.
  void collect_arcs(const ArcContours& contours, RawArray<const signed char> weights);
  void find_crossings();
  void order_points_on_curves();
  void make_edges();
  // Stage 2: rotation at vertices, cycles, components placed in faces, depths.
  void sort_rotations();
  // Orders the four halfedges of two curves crossing at v; false when the
  // halfedges are not such (or the curves touch), leaving them as they were.
  bool order_crossing(int v, RawArray<HalfedgeId> out) const;
  void link_cycles();
  void place_components();
  void assign_faces_and_depths();

  // Shared helpers.
  Box2 arc_box(int circle, int src, int dst, bool positive) const;
  bool arc_contains(int circle, int src, int dst, bool positive, const ExactPoint& p, int vertex = -1) const;
  Departure departure(HalfedgeId h) const;
  // The outgoing halfedge at vertex v just clockwise of a straight direction.
  HalfedgeId halfedge_before(int vertex, const Vec2i64& direction) const;
  ExactPoint point(int vertex) const { return vertices_.point(vertex); }

  PlanarArcGraph& g_;
  VertexSet& vertices_;
  Array<InputArc> arcs_;
  Array<Vector<int, 2>> incidences_;  // (curve, vertex) pairs
  Array<int> representative_;          // per vertex, after merging equal points
  Array<int> position_;                // per halfedge, its index in outgoing(src)
  Array<int> cycle_;                   // per halfedge
  int cycle_count_ = 0;
  Array<int> component_of_vertex_;
  Array<int> outer_cycle_;             // per component
  Array<int> container_cycle_;         // per component: the cycle of the face around it, or -1
};

}  // namespace geode

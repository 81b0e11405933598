/*
 * Chains loose pieces into contours by pairing their end points and then walking the pairs. The
 * pairing runs one nearest-neighbour search per point over a box tree, puts the results in a heap
 * ordered by distance, and searches again when a popped candidate's partner has been taken. The
 * walk alternates between crossing a piece and jumping to the partner of its far end, consuming
 * the match table as it goes. Overloaded helpers for points and arcs let one template serve both
 * kinds of piece.
 */
#include "geometry/arc_joining.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geode/core/constants.h"
#include "geode/core/error.h"
#include "geode/trees/particle_tree.h"
#include "geometry/candidate_heap.h"

namespace qvd {

using geode::Array;
using geode::CircleArc;
using geode::Nested;
using geode::RawArray;
using geode::real;
using geode::Vec2;

namespace {

using PointTree = geode::ParticleTree<Vec2>;

// A search result that can go stale in the queue: partner may be paired with another point before
// this entry is popped.
struct PairCandidate {
  int self;
  int partner;
  real distance;
};
// Ties go up past their parent and down the left child.
struct DistanceGreaterOrEqual {
  bool operator()(const PairCandidate& a, const PairCandidate& b) const {
    return a.distance >= b.distance;
  }
};

// Depth-first search below node for the nearest end point other than self that
// is still unpaired, nearer child first; strictly nearer points replace best,
// so of equally near points the first found wins.
void nearest_free_endpoint(const PointTree& tree, RawArray<const EndpointMatch> table, int node,
                           const Vec2& query, int self, int& best, real& best_sqr_distance) {
  if (tree.is_leaf(node)) {
    for (const int j : tree.prims(node)) {
      if (j == self || table[j].partner != -1) continue;
      const real d = sqr_magnitude(tree.X()[j] - query);
      if (d < best_sqr_distance) {
        best_sqr_distance = d;
        best = j;
      }
    }
    return;
  }
  const geode::Vector<int, 2> children = tree.children(node);
  const real d0 = tree.box(children.x).sqr_distance(query);
  const real d1 = tree.box(children.y).sqr_distance(query);
  const bool second_first = d1 < d0;
  const int first = second_first ? children.y : children.x;
  const int second = second_first ? children.x : children.y;
  // A box's distance bounds the distance of every point in it from below, so a box no nearer than
  // best cannot improve it.
  if ((second_first ? d1 : d0) < best_sqr_distance)
    nearest_free_endpoint(tree, table, first, query, self, best, best_sqr_distance);
  // Tested only after the first descent, which may have lowered best_sqr_distance enough to skip
  // this child.
  if ((second_first ? d0 : d1) < best_sqr_distance)
    nearest_free_endpoint(tree, table, second, query, self, best, best_sqr_distance);
}

// The nearest free partner of point i as a queue entry, or none (-1).
PairCandidate nearest_candidate(const PointTree& tree, RawArray<const EndpointMatch> table, int i) {
  int best = -1;
  real best_sqr_distance = geode::infinity;
  nearest_free_endpoint(tree, table, PointTree::root(), tree.X()[i], i, best, best_sqr_distance);
  return {i, best, std::sqrt(best_sqr_distance)};
}

// Reverses one appended piece in place.
void reverse_piece(RawArray<Vec2> piece) { std::reverse(piece.begin(), piece.end()); }
void reverse_piece(RawArray<CircleArc> piece) { geode::reverse_arcs(piece); }

// A piece ends where its run ends: an arc piece's last bulge is not part of it.
void end_piece(RawArray<Vec2>) {}
// Must follow any reversal, since that decides which vertex is last.
void end_piece(RawArray<CircleArc> piece) { piece.back().q = 0; }

Vec2 point_of(const Vec2& p) { return p; }
Vec2 point_of(const CircleArc& arc) { return arc.x; }

template<class T> Nested<T> join_pieces(const Nested<T>& pieces) {
  const int n = pieces.size();
  Array<Vec2> ends;
  ends.reserve(2 * n);
  for (const auto piece : pieces) {
    GEODE_ASSERT(!piece.empty(), "pieces to join hold at least one point each");
    ends.append(point_of(piece.front()));
    ends.append(point_of(piece.back()));
  }
  Array<EndpointMatch> table = nearest_endpoint_pairs(ends);

  Nested<T> contours;
  // A partner of -1 here also marks ends whose piece an earlier contour has already used.
  for (int e = 0; e < 2 * n; e++) {
    if (table[e].partner == -1) continue;
    contours.append_empty();
    for (int c = e;;) {
      const int first = contours.total_size();
      contours.extend_back(pieces[c / 2]);
      const RawArray<T> appended = contours.flat.slice(first, contours.total_size());
      if (c & 1) reverse_piece(appended);
      end_piece(appended);
      // Read before the reset below, which marks both ends of this piece as used. With pairs 1-3
      // and 0-2, the walk from end 0 appends piece 0, jumps from end 1 to end 3, appends piece 1
      // reversed, and goes from end 2 back to end 0, whose cleared partner stops it.
      const int next = table[c ^ 1].partner;
      table[c].partner = table[c ^ 1].partner = -1;
      if (next == -1 || table[next].partner == -1) break;
      c = next;
    }
  }
  return contours;
}

}  // namespace

Array<EndpointMatch> nearest_endpoint_pairs(RawArray<const Vec2> points) {
  const int n = points.size();
  Array<EndpointMatch> table;
  table.reserve(n);
  for (int i = 0; i < n; i++) table.append({i, -1, geode::infinity});
  if (n == 0) return table;

  const PointTree tree(Array<Vec2>(points), 8);
  CandidateHeap<PairCandidate, DistanceGreaterOrEqual> queue;
  for (int i = 0; i < n; i++) {
    const PairCandidate candidate = nearest_candidate(tree, table, i);
    if (candidate.partner >= 0) queue.push(candidate);
  }
  // Free points only get fewer, so a queued distance never exceeds the point's current nearest
  // distance. For points at 0, 1, 3 and 7 on a line, 0 and 1 pair first; 3 had queued 1 at
  // distance 2, searches again and finds 7 at distance 4.
  while (!queue.empty()) {
    const PairCandidate top = queue.pop();
    if (table[top.self].partner != -1) continue;
    if (table[top.partner].partner == -1) {
      table[top.self].partner = top.partner;
      table[top.partner].partner = top.self;
      table[top.self].distance = table[top.partner].distance = top.distance;
    } else {
      const PairCandidate candidate = nearest_candidate(tree, table, top.self);
      // Without a free partner the point is dropped and keeps -1; queueing it would index the
      // table at -1.
      if (candidate.partner >= 0) queue.push(candidate);
    }
  }
  return table;
}

Nested<Vec2> join_polylines(const Nested<Vec2>& pieces) { return join_pieces(pieces); }

Nested<CircleArc> join_arcs(const Nested<CircleArc>& pieces) { return join_pieces(pieces); }

}  // namespace qvd

#include "geometry/arc_simplification.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geode/core/constants.h"
#include "geometry/arc_fitting.h"
#include "geometry/candidate_heap.h"

namespace qvd {

using geode::Array;
using geode::CircleArc;
using geode::Nested;
using geode::RawArray;
using geode::real;
using geode::Vec2;

namespace {

constexpr real kEpsilon = std::numeric_limits<real>::epsilon();
constexpr real kRoundingUlps = 16;

// One input vertex, linked in place to its live neighbours. budget is the
// error still allowed on the arc leaving the node; version counts the
// successors it absorbed and is -1 once the node is removed.
struct ArcNode {
  ArcNode* prev;
  ArcNode* next;
  Vec2 point;
  real q;
  real budget;
  int version;
};

// Removing b, the middle of a, b, c, by the arc from a to c with bulge q.
struct MergeCandidate {
  ArcNode* a;
  ArcNode* b;
  ArcNode* c;
  int version_a, version_b, version_c;
  real q;
  real cost;

  bool is_stale() const {
    return a->version != version_a || b->version != version_b || c->version != version_c;
  }
};
struct CostGreater {
  bool operator()(const MergeCandidate& x, const MergeCandidate& y) const {
    return x.cost > y.cost;
  }
};
using MergeQueue = CandidateHeap<MergeCandidate, CostGreater>;

struct Merge {
  real q;
  real cost;
};

// The arc from A to C through B, costed by how far each replaced arc's
// sagitta moves onto the new circle; infinite when any of the arcs reaches a
// half circle.
Merge arc_through_merge(const ArcNode& A, const ArcNode& B, const ArcNode& C) {
  const Merge none = {0, geode::infinity};
  const real t = arc_q_through(A.point, C.point, B.point);
  if (!(std::abs(A.q) < 1 && std::abs(B.q) < 1 && std::abs(t) < 1)) return none;
  const real H = std::sqrt(sqr_magnitude(C.point - A.point) / 4);
  const real k = 2 * t / (t * t + 1) / H;
  const auto q_on_circle = [k](real h) { return k * h / (1 + std::sqrt(1 - k * k * h * h)); };
  const real h_ab = magnitude(B.point - A.point) / 2, h_bc = magnitude(C.point - B.point) / 2;
  const real q_ab = q_on_circle(h_ab), q_bc = q_on_circle(h_bc);
  if (!(std::abs(q_ab) < 1 && std::abs(q_bc) < 1)) return none;
  return {t, std::max(std::abs(A.q - q_ab) * h_ab, std::abs(B.q - q_bc) * h_bc)};
}

// One arc grows over its short neighbour, keeping its own bulge.
Merge extension_merge(const ArcNode& A, const ArcNode& B, const ArcNode& C) {
  Merge best = {0, geode::infinity};
  if (std::abs(B.q) < 1) {
    const real cost = (1 + std::abs(A.q)) * magnitude(C.point - B.point);
    if (std::isfinite(cost)) best = {A.q, cost};
  }
  if (std::abs(A.q) < 1) {
    const real cost = (1 + std::abs(B.q)) * magnitude(B.point - A.point);
    if (cost < best.cost) best = {B.q, cost};
  }
  return best;
}

// A merged arc from a to c whose sagitta lies below the rounding of its
// coordinates becomes straight: its bulge (1e-16 from collinear vertices,
// where the angle through them comes out as pi) is noise, which region
// operations would still have to treat as a circle of radius up to 1e16.
// The rounding is 16 eps m (eps = 2^-52, m the largest coordinate magnitude
// of a and c): 16 to 32 units in the last place of m, what rounding the
// vertices and computing the arc through them leaves on three collinear
// points. The straight arc lies within that sagitta of the merged one, so
// the sagitta joins the cost and the tolerance still bounds the change.
Merge straightened(const Merge& merge, const Vec2& a, const Vec2& c) {
  const real m = std::max(std::max(std::abs(a.x), std::abs(a.y)), std::max(std::abs(c.x), std::abs(c.y)));
  const real sagitta = std::abs(merge.q) * magnitude(c - a) / 2;
  if (merge.q == 0 || !(std::abs(merge.q) < 1) || !(sagitta < kRoundingUlps * kEpsilon * m)) return merge;
  return {0, merge.cost + sagitta};
}

// Pushes the cheaper way of removing B when its cost fits both budgets.
void push_candidate(MergeQueue& queue, ArcNode& B) {
  if (!B.prev || !B.next || B.prev == B.next) return;
  ArcNode& A = *B.prev;
  ArcNode& C = *B.next;
  const Merge through = arc_through_merge(A, B, C), extension = extension_merge(A, B, C);
  const Merge merge = straightened(through.cost <= extension.cost ? through : extension, A.point, C.point);
  if (std::min(B.budget, A.budget) > merge.cost)
    queue.push({&A, &B, &C, A.version, B.version, C.version, merge.q, merge.cost});
}

}  // namespace

Array<CircleArc> simplify_arc_contour(RawArray<const CircleArc> contour, real tolerance,
                                      bool closed) {
  const int n = contour.size();
  if (n < 2) return Array<CircleArc>(contour);

  Array<ArcNode> nodes(n);
  for (int i = 0; i < n; i++) {
    ArcNode& node = nodes[i];
    node.prev = i > 0 ? &nodes[i - 1] : closed ? &nodes[n - 1] : nullptr;
    node.next = i + 1 < n ? &nodes[i + 1] : closed ? &nodes[0] : nullptr;
    node.point = contour[i].x;
    node.q = contour[i].q;
    node.budget = tolerance;
    node.version = 0;
  }

  MergeQueue queue;
  for (ArcNode& node : nodes) push_candidate(queue, node);
  while (!queue.empty()) {
    const MergeCandidate entry = queue.pop();
    if (entry.is_stale()) continue;
    ArcNode& A = *entry.a;
    ArcNode& B = *entry.b;
    ArcNode& C = *entry.c;
    const real remaining = std::min(B.budget, A.budget) - entry.cost;
    if (!(remaining >= 0)) continue;
    A.next = &C;
    C.prev = &A;
    A.q = entry.q;
    A.budget = remaining;
    A.version++;
    B.version = -1;
    push_candidate(queue, A);
    push_candidate(queue, C);
  }

  Array<CircleArc> result;
  for (const ArcNode& node : nodes)
    if (node.version >= 0) result.append(CircleArc(node.point, node.q));
  return result;
}

Nested<CircleArc> simplify_arcs(const Nested<CircleArc>& region, real tolerance, bool closed) {
  Nested<CircleArc> result;
  for (const auto contour : region) result.append(simplify_arc_contour(contour, tolerance, closed));
  return result;
}

}  // namespace qvd

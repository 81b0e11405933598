// Stage 1 of the arrangement: crossings of arcs, points ordered along each
// curve with equal points merged, and the edges between them.
#include "geode/exact/arrangement_builder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "geode/trees/box_tree.h"
#include "geode/exact/exact_circle_helpers.h"
#include "geode/core/format.h"
#include "geode/core/interrupts.h"

namespace geode {
namespace {

// Curve pairs whose crossings are found in one go.
constexpr int kCurvePairBlock = 1024;
// Parts near the root of the tree that the search for crossing candidates
// of a large arrangement is cut into.
constexpr int kWalkParts = 256;
// Curves whose points are ordered in one go.
constexpr int kCurveBlock = 1024;

// Arcs that cross each other quadratically often (a path of random long
// segments, thousands of stacked copies) would take hours and gigabytes. What
// costs is the crossings that the exact test finds real: each becomes a
// vertex with its points on two curves and its edges. Real boards and panels
// have up to about ten per arc (the rings of a clearing tool around a pour),
// random long segments thousands. The arrangement is refused beyond this many
// real crossings, or 24 per arc where that is more; before the exact test,
// the candidate pairs it is to tell apart (16 bytes each until then) are
// bounded at twice that and the pairs of meeting boxes walked at four times.
constexpr std::int64_t kMinCrossingLimit = 2000000;
constexpr std::int64_t kCrossingsPerArc = 24;
constexpr std::int64_t kCandidatesPerCrossing = 2;
constexpr std::int64_t kPairsPerCrossing = 4;
// Pairs, candidates and crossings counted locally before they are added to
// the totals.
constexpr std::int64_t kCountBatch = 65536;

// Shared totals of the search for crossings, on any thread.
class CrossingBudget {
 public:
  explicit CrossingBudget(int arcs) : limit_(std::max(kMinCrossingLimit, kCrossingsPerArc * arcs)) {}
  // Adds to the totals of the walk for candidates; throws ValueError once
  // either passes its limit.
  void spend_walk(std::int64_t pairs, std::int64_t candidates) {
    const std::int64_t p = pairs_.fetch_add(pairs, std::memory_order_relaxed) + pairs;
    const std::int64_t c = candidates_.fetch_add(candidates, std::memory_order_relaxed) + candidates;
    if (p > kPairsPerCrossing * limit_ || c > kCandidatesPerCrossing * limit_) refuse();
  }
  // Adds real crossings; throws ValueError once they pass the limit.
  void spend_crossings(std::int64_t crossings) {
    if (crossings_.fetch_add(crossings, std::memory_order_relaxed) + crossings > limit_) refuse();
  }

 private:
  [[noreturn]] void refuse() const {
    throw ValueError(format("The shapes cross or pass near each other more than %lld times, too often to be "
                            "worked out: simplify the drawing or split it into parts.",
                            static_cast<long long>(limit_)));
  }

  const std::int64_t limit_;
  std::atomic<std::int64_t> pairs_{0}, candidates_{0}, crossings_{0};
};

// One step of a walk over pairs of tree nodes: a pair of leaves, or a leaf
// with itself, calls f(i, j) for its pairs of different primitives whose
// boxes meet; any other pair whose boxes meet goes on as pairs of children.
// Walked from the root with itself, every pair of primitives whose boxes
// meet is met once, and no node pair twice.
template<class Push, class F>
void meeting_pair_step(const BoxTree<Vec2>& tree, const Vector<int, 2>& pair, Push&& push, F&& f) {
  const int a = pair.x, b = pair.y;
  if (a == b) {
    if (tree.is_leaf(a)) {
      const auto prims = tree.prims(a);
      for (int k = 0; k < prims.size(); k++)
        for (int l = k + 1; l < prims.size(); l++)
          if (tree.prim_box(prims[k]).intersects(tree.prim_box(prims[l]))) f(prims[k], prims[l]);
    } else {
      const Vector<int, 2> c = tree.children(a);
      push(Vector<int, 2>(c.x, c.x));
      push(Vector<int, 2>(c.y, c.y));
      push(c);
    }
    return;
  }
  if (!tree.box(a).intersects(tree.box(b))) return;
  const bool leaf_a = tree.is_leaf(a), leaf_b = tree.is_leaf(b);
  if (leaf_a && leaf_b) {
    for (const int p : tree.prims(a)) {
      const Box2& box = tree.prim_box(p);
      if (!box.intersects(tree.box(b))) continue;
      for (const int q : tree.prims(b))
        if (box.intersects(tree.prim_box(q))) f(p, q);
    }
  } else if (leaf_a || (!leaf_b && tree.prims(b).size() > tree.prims(a).size())) {
    const Vector<int, 2> c = tree.children(b);
    push(Vector<int, 2>(a, c.x));
    push(Vector<int, 2>(a, c.y));
  } else {
    const Vector<int, 2> c = tree.children(a);
    push(Vector<int, 2>(c.x, b));
    push(Vector<int, 2>(c.y, b));
  }
}

// A curve's integers as intervals, made once per curve for the many pairs
// its arcs take part in: a line's a * y - b * x - c (direction (a, b), offset
// c), a circle's centre (a, b) and squared radius c.
struct CurveEnclosure {
  Interval a, b, c;
};

// Needs an active UpwardRounding.
CurveEnclosure enclosure(const ExactCircle& curve) {
  if (curve.is_line())
    return {Interval::of_integer(curve.direction.x), Interval::of_integer(curve.direction.y),
            Interval::of_integer(curve.offset)};
  const Interval r = Interval::of_integer(curve.radius);
  return {Interval::of_integer(curve.center.x), Interval::of_integer(curve.center.y), r * r};
}

// The side of the line on which the vertex lies: +1 left (cross(direction,
// p) above the offset), -1 right, 0 on it or too close for its enclosure to
// tell. Needs an active UpwardRounding.
int side_of_line(const CurveEnclosure& line, const ExactVertex& v) {
  const Interval s = line.a * v.y - line.b * v.x - line.c;
  bool undecided = false;
  const int side = s.sign(undecided);
  return undecided ? 0 : side;
}

// Whether the vertex lies surely inside the circle's disk, off its boundary.
bool inside_disk(const CurveEnclosure& circle, const ExactVertex& v) {
  const Interval d = sqr(v.x - circle.a) + sqr(v.y - circle.b) - circle.c;
  return d.hi < 0;
}

// The whole walk below a node pair.
template<class F> void for_each_meeting_pair(const BoxTree<Vec2>& tree, const Vector<int, 2>& start, F&& f) {
  Array<Vector<int, 2>> stack{start};
  while (!stack.empty()) meeting_pair_step(tree, stack.pop(), [&](const Vector<int, 2>& p) { stack.append(p); }, f);
}

}  // namespace

ArrangementBuilder::ArrangementBuilder(PlanarArcGraph& graph, const ArcContours& contours,
                                       RawArray<const signed char> weights)
    : g_(graph), vertices_(graph.vertices_) {
  collect_arcs(contours, weights);
}

void ArrangementBuilder::build() {
  find_crossings();
  order_points_on_curves();
  make_edges();
  sort_rotations();
  link_cycles();
  place_components();
  assign_faces_and_depths();
}

void ArrangementBuilder::collect_arcs(const ArcContours& contours, RawArray<const signed char> weights) {
  GEODE_ASSERT(weights.size() == contours.size(), "one weight per contour");
  g_.contour_offsets_.append(0);
  for (int c = 0; c < contours.size(); c++) {
    for (const ExactArc& a : contours[c]) {
      GEODE_ASSERT(0 <= a.circle && a.circle < vertices_.circle_count() && 0 <= a.src &&
                   a.src < vertices_.vertex_count() && 0 <= a.dst && a.dst < vertices_.vertex_count());
      arcs_.append(InputArc{a.circle, a.src, a.dst, a.positive, a.constructed, weights[c]});
    }
    g_.contour_offsets_.append(arcs_.size());
  }
}

// A box around an arc, padded by a grid unit so that rounding in the doubles
// never loses a crossing.
Box2 ArrangementBuilder::arc_box(int circle, int src, int dst, bool positive) const {
  return bounding_box(arc_view(vertices_, ExactArc{circle, src, dst, positive, false}));
}

// True when p (vertex `vertex`, or -1) lies on the arc, ends included; p must
// lie on the curve.
bool ArrangementBuilder::arc_contains(int circle, int src, int dst, bool positive, const ExactPoint& p,
                                      int vertex) const {
  if (src == dst || vertex == src || vertex == dst) return true;
  return contains(arc_view(vertices_, ExactArc{circle, src, dst, positive, false}), p);
}

void ArrangementBuilder::find_crossings() {
  const int n = arcs_.size();
  Array<Box2> boxes(n);
  for (int i = 0; i < n; i++) boxes[i] = arc_box(arcs_[i].circle, arcs_[i].src, arcs_[i].dst, arcs_[i].positive);
  for (const InputArc& a : arcs_) {
    incidences_.append(Vector<int, 2>(a.circle, a.src));
    incidences_.append(Vector<int, 2>(a.circle, a.dst));
  }
  // Pairs of arcs on different curves whose boxes meet, grouped by their
  // curves so that each pair of curves is intersected once.
  struct Candidate {
    int circle0, circle1, arc0, arc1;
  };
  Array<Candidate> candidates;
  CrossingBudget budget(n);
  {
    Array<CurveEnclosure> enclosures(vertices_.circle_count());
    {
      UpwardRounding rounding;
      for (const InputArc& a : arcs_) enclosures[a.circle] = enclosure(vertices_.circle(a.circle));
    }
    const auto tree = new_<BoxTree<Vec2>>(boxes.raw(), 8);
    const auto keep = [&](Array<Candidate>& kept, int i, int j) {
      if (i > j) std::swap(i, j);
      const InputArc &a = arcs_[i], &b = arcs_[j];
      if (a.circle == b.circle) return;
      // Boxes of long slanted segments meet far more often than the arcs do:
      // pairs that the ends' enclosures show apart never reach the crossings.
      // A segment whose ends lie on one side of another's line misses it,
      // and one whose ends lie inside a disk stays inside it.
      const ExactCircle &ca = vertices_.circle(a.circle), &cb = vertices_.circle(b.circle);
      const auto apart = [&](const ExactCircle& curve, int c, const InputArc& segment) {
        const ExactVertex &p = vertices_.vertex(segment.src), &q = vertices_.vertex(segment.dst);
        if (!curve.is_line()) return inside_disk(enclosures[c], p) && inside_disk(enclosures[c], q);
        const int side = side_of_line(enclosures[c], p);
        return side != 0 && side == side_of_line(enclosures[c], q);
      };
      // Two lines through a common grid end cross only there, and both
      // already have that point (checked first: it costs no arithmetic).
      if (ca.is_line() && cb.is_line()) {
        const int shared = a.src == b.src || a.src == b.dst ? a.src : a.dst == b.src || a.dst == b.dst ? a.dst : -1;
        if (shared >= 0 && vertices_.vertex(shared).is_grid()) return;
      }
      if ((cb.is_line() && apart(ca, a.circle, b)) || (ca.is_line() && apart(cb, b.circle, a))) return;
      kept.append(a.circle < b.circle ? Candidate{a.circle, b.circle, i, j} : Candidate{b.circle, a.circle, j, i});
    };
    // Large trees: the first levels of the walk run here, breadth first, and
    // the node pairs they leave are walked on threads. The order of the
    // candidates does not matter: they are grouped below.
    Array<Vector<int, 2>> starts;
    if (tree->size()) starts.append(Vector<int, 2>(BoxTree<Vec2>::root(), BoxTree<Vec2>::root()));
    int first = 0;
    if (n >= kParallelArcs) {
      while (first < starts.size() && starts.size() - first < kWalkParts)
        meeting_pair_step(*tree, starts[first++], [&](const Vector<int, 2>& p) { starts.append(p); },
                          [&](int i, int j) { keep(candidates, i, j); });
    }
    budget.spend_walk(0, candidates.size());
    const auto walk = [&](size_t part) {
      UpwardRounding rounding;
      check_interrupts();
      Array<Candidate> kept;
      std::int64_t pairs = 0, spent = 0;
      for_each_meeting_pair(*tree, starts[first + int(part)], [&](int i, int j) {
        keep(kept, i, j);
        if (++pairs == kCountBatch) {
          budget.spend_walk(pairs, kept.size() - spent);
          pairs = 0;
          spent = kept.size();
        }
      });
      budget.spend_walk(pairs, kept.size() - spent);
      return kept;
    };
    const int parts = starts.size() - first;
    if (parts > 1) {
      for (const Array<Candidate>& part : parallel_map(parts, walk)) candidates.extend(part);
    } else if (parts == 1) {
      candidates.extend(walk(0));
    }
  }
  // Grouped by curve pair in increasing order, the order that numbers the
  // new vertices: bucketed by the first curve, then sorted in each bucket.
  {
    Array<int> start(vertices_.circle_count() + 1, 0);
    for (const Candidate& c : candidates) start[c.circle0 + 1]++;
    for (int i = 0; i + 1 < start.size(); i++) start[i + 1] += start[i];
    Array<Candidate> sorted(candidates.size());
    for (const Candidate& c : candidates) sorted[start[c.circle0]++] = c;
    candidates = std::move(sorted);
    for (int lo = 0; lo < candidates.size();) {
      int hi = lo + 1;
      while (hi < candidates.size() && candidates[hi].circle0 == candidates[lo].circle0) hi++;
      if (hi - lo > 1)
        std::sort(candidates.begin() + lo, candidates.begin() + hi,
                  [](const Candidate& a, const Candidate& b) { return a.circle1 < b.circle1; });
      lo = hi;
    }
  }
  // Whether crossing x (vertex v, or -1 for one not yet in the set) lies on an arc.
  const auto inside = [&](int arc, const ExactVertex& x, int v) {
    const InputArc& a = arcs_[arc];
    const Box2& box = boxes[arc];
    if (x.x.hi < box.min.x || x.x.lo() > box.max.x || x.y.hi < box.min.y || x.y.lo() > box.max.y) return false;
    return arc_contains(a.circle, a.src, a.dst, a.positive, vertices_.point(x), v);
  };
  Array<int> group_start;  // the candidates of each curve pair
  for (int k = 0; k < candidates.size(); k++)
    if (k == 0 || candidates[k].circle0 != candidates[k - 1].circle0 ||
        candidates[k].circle1 != candidates[k - 1].circle1)
      group_start.append(k);
  const int groups = group_start.size();
  group_start.append(candidates.size());

  // A crossing becomes a vertex when it lies on an arc of each curve that the
  // other meets; others are never added to the set. The crossings are found
  // for blocks of curve pairs, which only read the set (on several threads
  // for large arrangements), and then added in pair order, the order that
  // numbers the new vertices.
  struct Kept {
    int circle0, circle1;
    VertexSet::Crossing crossing;
  };
  // Whether root `root` of a line and a circle may lie on a segment of the
  // line among candidates [lo, hi): a root lies ahead of the centre's foot
  // along the line's direction for root 1, behind it for root -1, and so
  // misses a segment whose ends both lie surely on the other side.
  const auto root_may_meet_segments = [&](int lo, int hi, int line, int circle, int root) {
    const Vec2i64 &u = vertices_.circle(line).direction, &c = vertices_.circle(circle).center;
    const Interval ux = Interval::of_integer(u.x), uy = Interval::of_integer(u.y);
    const Interval cx = Interval::of_integer(c.x), cy = Interval::of_integer(c.y);
    const auto behind = [&](int vertex) {
      const ExactVertex& p = vertices_.vertex(vertex);
      bool undecided = false;
      const int side = (ux * (p.x - cx) + uy * (p.y - cy)).sign(undecided);
      return !undecided && side == -root;
    };
    for (int j = lo; j < hi; j++) {
      const InputArc& a = arcs_[candidates[j].circle0 == line ? candidates[j].arc0 : candidates[j].arc1];
      if (!behind(a.src) || !behind(a.dst)) return true;
    }
    return false;
  };
  const auto find_block = [&](int begin, int end) {
    Array<Kept> kept;
    int spent = 0;
    for (int g = begin; g < end; g++) {
      check_interrupts();
      if (kept.size() - spent >= kCountBatch) {
        budget.spend_crossings(kept.size() - spent);
        spent = kept.size();
      }
      const int lo = group_start[g], hi = group_start[g + 1];
      const int c0 = candidates[lo].circle0, c1 = candidates[lo].circle1;
      const ExactCircle &curve0 = vertices_.circle(c0), &curve1 = vertices_.circle(c1);
      const int count = intersection_count(curve0, curve1);
      for (int k = 0; k < count; k++) {
        if (count == 2 && curve0.is_line() != curve1.is_line() &&
            !root_may_meet_segments(lo, hi, curve0.is_line() ? c0 : c1, curve0.is_line() ? c1 : c0, 2 * k - 1))
          continue;
        const VertexSet::Crossing found = vertices_.find_crossing(c0, c1, count == 1 ? 0 : 2 * k - 1);
        const ExactVertex& x = found.index >= 0 ? vertices_.vertex(found.index) : found.vertex;
        bool used = false;
        for (int j = lo; j < hi && !used; j++)
          used = inside(candidates[j].arc0, x, found.index) && inside(candidates[j].arc1, x, found.index);
        if (used) kept.append(Kept{c0, c1, found});
      }
    }
    budget.spend_crossings(kept.size() - spent);
    return kept;
  };
  for (const Array<Kept>& block : map_blocks(groups, kCurvePairBlock, n >= kParallelArcs, find_block)) {
    for (const Kept& k : block) {
      const int v = k.crossing.index >= 0 ? k.crossing.index : vertices_.add_vertex(k.crossing.vertex);
      incidences_.append(Vector<int, 2>(k.circle0, v));
      incidences_.append(Vector<int, 2>(k.circle1, v));
    }
  }
}

// Sorts the points of each curve along it; equal points become one vertex,
// the representative preferring grid points, then the lowest index.
void ArrangementBuilder::order_points_on_curves() {
  // Sorted by curve, then vertex, without repeats: bucketed by curve first.
  Array<int> curve_start;  // the points of each curve
  {
    Array<int> start(vertices_.circle_count() + 1, 0);
    for (const Vector<int, 2>& i : incidences_) start[i.x + 1]++;
    for (int c = 0; c + 1 < start.size(); c++) start[c + 1] += start[c];
    Array<Vector<int, 2>> sorted(incidences_.size());
    {
      Array<int> fill = start;
      for (const Vector<int, 2>& i : incidences_) sorted[fill[i.x]++] = i;
    }
    int kept = 0;
    for (int c = 0; c + 1 < start.size(); c++) {
      auto* const begin = sorted.data() + start[c];
      auto* const end = sorted.data() + start[c + 1];
      start[c] = kept;
      std::sort(begin, end, [](const Vector<int, 2>& a, const Vector<int, 2>& b) { return a.y < b.y; });
      for (auto* i = begin; i != end; ++i)
        if (i == begin || i->y != (i - 1)->y) sorted[kept++] = *i;
    }
    start.back() = kept;
    sorted.resize(kept);
    incidences_ = std::move(sorted);
    curve_start = std::move(start);
  }
  // Each curve's points in order, and the neighbours that are equal; curves
  // in blocks, which write only their own points.
  const auto order_block = [&](int begin, int end) {
    Array<Vector<int, 2>> equal;
    Array<std::pair<double, int>> keyed;  // scratch: (key, vertex)
    check_interrupts();
    for (int curve = begin; curve < end; curve++) {
      const int lo = curve_start[curve], hi = curve_start[curve + 1];
      const ExactCircle& c = vertices_.circle(curve);
      const auto along = [&](int a, int b) { return compare_along(c, point(a), point(b)); };
      bool sorted = false;
      if (c.radius < kHugeRadius && hi - lo > 1) {
        // Sorted by a position along the curve in doubles first, then by
        // insertion in the exact order, which only has to put right the few
        // points the doubles misplace. Equal neighbours show on the way while
        // nothing moves.
        const Vec2 center(double(c.center.x), double(c.center.y));
        const bool by_x = std::abs(c.direction.x) >= std::abs(c.direction.y);
        const double sense = by_x ? (c.direction.x < 0 ? -1 : 1) : (c.direction.y < 0 ? -1 : 1);
        keyed.clear();
        for (int k = lo; k < hi; k++) {
          const int v = incidences_[k].y;
          const Vec2 p = vertices_.vertex(v).approximate();
          keyed.append({c.is_line() ? sense * (by_x ? p.x : p.y) : quarter_turns(p - center), v});
        }
        std::sort(keyed.begin(), keyed.end());
        bool moved = false;
        for (int k = 1; k < keyed.size(); k++) {
          const auto x = keyed[k];
          int j = k;
          for (; j > 0; j--) {
            const int s = along(keyed[j - 1].second, x.second);
            if (s == 0 && !moved) equal.append(Vector<int, 2>(keyed[j - 1].second, x.second));
            if (s <= 0) break;
            keyed[j] = keyed[j - 1];
            moved = true;
          }
          keyed[j] = x;
        }
        for (int k = 0; k < keyed.size(); k++) incidences_[lo + k].y = keyed[k].second;
        sorted = !moved;
      } else {
        std::sort(incidences_.begin() + lo, incidences_.begin() + hi,
                  [&](const Vector<int, 2>& a, const Vector<int, 2>& b) { return a.y != b.y && along(a.y, b.y) < 0; });
      }
      if (!sorted)
        for (int k = lo + 1; k < hi; k++)
          if (along(incidences_[k - 1].y, incidences_[k].y) == 0)
            equal.append(Vector<int, 2>(incidences_[k - 1].y, incidences_[k].y));
    }
    return equal;
  };
  const int nv = vertices_.vertex_count();
  UnionFind merged(nv);
  for (const Array<Vector<int, 2>>& block :
       map_blocks(vertices_.circle_count(), kCurveBlock, arcs_.size() >= kParallelArcs, order_block))
    for (const Vector<int, 2>& pair : block) merged.unite(pair.x, pair.y);
  representative_.resize(nv);
  Array<int> best(nv, -1);
  for (int v = 0; v < nv; v++) {
    const int root = merged.find(v);
    const int b = best[root];
    if (b < 0 || (vertices_.vertex(v).is_grid() && !vertices_.vertex(b).is_grid())) best[root] = v;
  }
  for (int v = 0; v < nv; v++) representative_[v] = best[merged.find(v)];
}

// Edges between consecutive points of each curve that some arc covers, with
// the summed weights of the arcs along the curve's direction.
void ArrangementBuilder::make_edges() {
  const int curve_count = vertices_.circle_count();
  // The arcs of each curve in order: arc_order[arc_start[c] ... arc_start[c + 1]).
  Array<int> arc_start(curve_count + 1, 0), arc_order(arcs_.size());
  for (const InputArc& a : arcs_) arc_start[a.circle + 1]++;
  for (int c = 0; c < curve_count; c++) arc_start[c + 1] += arc_start[c];
  {
    Array<int> fill = arc_start;
    for (int i = 0; i < arcs_.size(); i++) arc_order[fill[arcs_[i].circle]++] = i;
  }
  Array<int> index(vertices_.vertex_count(), -1);
  g_.spans_.resize(arcs_.size());
  // Scratch for one curve at a time, kept to save allocations.
  Array<int> points, weight, count, proper, segments;
  int k = 0;
  for (int curve = 0; curve < curve_count; curve++) {
    // The curve's distinct points in order.
    points.clear();
    for (; k < incidences_.size() && incidences_[k].x == curve; k++) {
      const int v = representative_[incidences_[k].y];
      if (points.empty() || points.back() != v) points.append(v);
    }
    const bool line = vertices_.circle(curve).is_line();
    if (!line && points.size() > 1 && points.back() == points.front()) points.pop();
    const int n = points.size();
    for (int i = 0; i < n; i++) index[points[i]] = i;
    const int gaps = line ? std::max(n - 1, 0) : n;
    for (Array<int>* a : {&weight, &count, &proper}) {
      a->clear();
      a->resize(gaps + 1, 0);
    }
    const auto cover = [&](int from, int to, const InputArc& a, int sense) {  // gaps [from, to), cyclic
      const auto add = [&](int lo, int hi) {
        weight[lo] += sense * a.weight;
        weight[hi] -= sense * a.weight;
        count[lo]++;
        count[hi]--;
        proper[lo] += !a.constructed;
        proper[hi] -= !a.constructed;
      };
      if (from < to) add(from, to);
      else {
        add(from, gaps);
        add(0, to);
      }
    };
    for (const int i : arc_order.slice(arc_start[curve], arc_start[curve + 1])) {
      const InputArc& a = arcs_[i];
      PlanarArcGraph::ArcSpan& span = g_.spans_[i];
      span.circle = curve;
      span.from = index[representative_[a.src]];
      span.to = index[representative_[a.dst]];
      span.positive = a.positive;
      span.full = a.src == a.dst && !line;
      span.empty = span.from == span.to && !span.full;
      if (span.empty) continue;
      const int sense = a.positive ? 1 : -1;
      if (line) {
        GEODE_ASSERT((span.from < span.to) == a.positive, "a straight arc against its direction");
        cover(std::min(span.from, span.to), std::max(span.from, span.to), a, sense);
      } else if (span.full) {
        cover(span.from, span.from, a, sense);
      } else {
        cover(a.positive ? span.from : span.to, a.positive ? span.to : span.from, a, sense);
      }
    }
    segments.clear();
    segments.resize(gaps, -1);
    int w = 0, c = 0, p = 0;
    for (int s = 0; s < gaps; s++) {
      w += weight[s];
      c += count[s];
      p += proper[s];
      if (c == 0) continue;
      segments[s] = g_.edges_.size();
      g_.edges_.append(PlanarArcGraph::Edge{curve, points[s], points[(s + 1) % n], w, p == 0});
    }
    g_.curve_segments_.append(segments);
  }
}

}  // namespace geode

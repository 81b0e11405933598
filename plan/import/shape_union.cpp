#include "import/shape_union.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

#include "geode/trees/box_tree.h"
#include "geode/core/parallel.h"
#include "geode/exact/split.h"
#include "geometry/arc_transforms.h"

namespace qvd {

using geode::CircleArc;
using geode::Nested;

namespace {

// Arcs united in one go at the leaves of the tree: small enough that dense
// overlaps stay cheap, large enough that the per-operation cost is shared.
constexpr int kLeafArcs = 1024;
// Bounds of a group of layers combined by one weighted operation: the
// largest weight of a contour, and the arcs of the group.
constexpr int kMaxLayerWeight = 127;
constexpr int kGroupArcs = 4096;
// Unions of neighbouring leaves merged in one operation at each level.
constexpr size_t kLeafMergeWays = 8;
// Below this many arcs the unions of a level run on the caller's thread.
constexpr int kParallelArcs = 20000;

// Padded beyond the rounding of the box, so that shapes that touch meet.
geode::Box2 padded(geode::Box2 box) {
  if (box.empty()) return box;
  const double pad = 1e-9 * (1 + std::max({std::abs(box.min.x), std::abs(box.min.y), std::abs(box.max.x),
                                           std::abs(box.max.y)}));
  box.enlarge(box.min - geode::Vec2(pad, pad));
  box.enlarge(box.max + geode::Vec2(pad, pad));
  return box;
}

// Unions on threads free their arrangements into the threads' own heaps,
// which keep the pages for later: handed back between the levels of a tree
// of unions, they no longer add up over the levels.
void hand_back_free_pages() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// Spreads the low 16 bits of v to the even bits.
uint32_t spread_bits(uint32_t v) {
  v &= 0xffff;
  v = (v | (v << 8)) & 0x00ff00ff;
  v = (v | (v << 4)) & 0x0f0f0f0f;
  v = (v | (v << 2)) & 0x33333333;
  v = (v | (v << 1)) & 0x55555555;
  return v;
}

// Runs work(i) for i in [0, count), on threads when the level is large.
template<class Work> auto map_level(size_t count, bool parallel, const Work& work) {
  if (parallel && count > 1) return geode::parallel_map(count, work);
  std::vector<decltype(work(size_t()))> results(count);
  for (size_t i = 0; i < count; i++) results[i] = work(i);
  return results;
}

// A union's boundary keeps a vertex wherever an input edge ended, so a run of
// short strokes leaves thousands of vertices along one straight side, which
// every later union would order along that line again. Vertices between two
// straight edges that continue each other are dropped where they lie within
// 2^-35 of the contour's size of the edge that replaces them: below a quarter
// of the grid unit of any region operation the contour takes part in (at
// least 2^-33 of its box), so within the rounding of that operation.
Nested<CircleArc> without_straight_joints(const Nested<CircleArc>& region) {
  Nested<CircleArc> kept;
  for (const auto contour : region) {
    const int n = contour.size();
    kept.append_empty();
    if (n < 4) {
      kept.extend_back(contour);
      continue;
    }
    geode::Box2 box = geode::Box2::empty_box();
    for (const CircleArc& v : contour) box.enlarge(v.x);
    const double tolerance = std::ldexp(std::max(box.max.x - box.min.x, box.max.y - box.min.y), -35);
    // Measured from the last vertex kept, so that no run of dropped vertices
    // drifts further than the tolerance from the edge that replaces it.
    CircleArc before = contour[n - 1];
    for (int k = 0; k < n; k++) {
      const CircleArc& v = contour[k];
      const CircleArc& after = contour[(k + 1) % n];
      if (before.q == 0 && v.q == 0) {
        const geode::Vec2 d = after.x - before.x;
        const double length = d.magnitude();
        const geode::Vec2 e = v.x - before.x;
        if (length > 0 && std::abs(cross(d, e)) <= tolerance * length && dot(d, e) > 0 && dot(d, after.x - v.x) > 0)
          continue;
      }
      kept.append_to_back(v);
      before = v;
    }
  }
  return kept;
}

// Visits the primitives of the leaves whose boxes `enter` takes, until
// `visit` returns false; whether every visit went on.
template <class Enter, class Visit>
bool visit_leaves(const geode::BoxTree<geode::Vec2>& tree, Enter enter, Visit visit) {
  std::vector<int> stack{tree.root()};
  while (!stack.empty()) {
    const int node = stack.back();
    stack.pop_back();
    if (!enter(tree.box(node))) continue;
    if (!tree.is_leaf(node)) {
      stack.push_back(tree.children(node).x);
      stack.push_back(tree.children(node).y);
      continue;
    }
    for (const int prim : tree.prims(node))
      if (!visit(prim)) return false;
  }
  return true;
}

// Whether a ray from p along the axis (0: x, 1: y), towards larger values
// when `up`, can meet what lies in the box.
bool ray_may_meet(const geode::Box2& b, const geode::Vec2& p, int axis = 0, bool up = true) {
  const int other = 1 - axis;
  if (b.min[other] > p[other] || b.max[other] < p[other]) return false;
  return up ? b.max[axis] >= p[axis] : b.min[axis] <= p[axis];
}

// Whether the box meets the box of some primitive of the tree.
bool box_meets(const geode::BoxTree<geode::Vec2>& tree, const geode::Box2& box) {
  return !visit_leaves(
      tree, [&](const geode::Box2& b) { return b.intersects(box); },
      [&](int prim) { return !tree.prim_box(prim).intersects(box); });
}

// Below this many contours a merge runs as one operation.
constexpr int kLocalContours = 16;

// A union's area and the boxes of its arcs, telling boxes that lie wholly
// inside it: a shape within such a box adds nothing to the union.
class Cover {
 public:
  // Keeps a reference to the region, which must outlive it.
  explicit Cover(const Nested<CircleArc>& region) : region_(region) {
    std::vector<geode::Box2> boxes;
    boxes.reserve(region.flat.size());
    next_.reserve(region.flat.size());
    for (int c = 0; c < region.size(); c++) {
      const int begin = region.offsets[c], end = region.offsets[c + 1];
      for (int k = begin; k < end; k++) {
        const int next = k + 1 < end ? k + 1 : begin;
        const CircleArc& a = region.flat[k];
        next_.push_back(next);
        boxes.push_back(padded(geode::arc_bounding_box(a.x, region.flat[next].x, a.q)));
      }
    }
    if (!boxes.empty())
      tree_ = geode::new_<geode::BoxTree<geode::Vec2>>(
          geode::RawArray<const geode::Box2>(boxes.data(), int(boxes.size())), 8);
  }

  // Whether the box lies wholly inside the area: it meets no arc's box, so
  // the boundary does not pass through it, and its centre lies inside.
  // Decided by comparisons of doubles alone (see chord_winding).
  bool holds(const geode::Box2& box) const {
    return tree_ && !box.empty() && !box_meets(**tree_, box) && chord_winding(box.center()) > 0;
  }

  // Whether the box meets no arc's box and its centre lies outside the area.
  bool clear_of(const geode::Box2& box) const {
    return !tree_ || (!box.empty() && !box_meets(**tree_, box) && chord_winding(box.center()) == 0);
  }

  // The winding number of the area about p, a point outside every arc's
  // box: there it is that of the chords, as each arc's lens lies in its box.
  // The ray goes to the nearest side of the area's bounds, so it passes few
  // arcs; a counter-clockwise contour crosses it rising on the right of p,
  // going left above it, falling on its left and going right below it. A
  // chord meets the ray exactly when its ends span p and its box lies beyond
  // p (a box that spans p on both axes would hold p): no rounding decides.
  int chord_winding(const geode::Vec2& p) const {
    const geode::Box2 bounds = (*tree_)->box((*tree_)->root());
    if (!bounds.contains(p)) return 0;
    const double gaps[4] = {bounds.max.x - p.x, p.x - bounds.min.x, bounds.max.y - p.y, p.y - bounds.min.y};
    const int side = int(std::min_element(gaps, gaps + 4) - gaps);
    const int axis = side / 2, other = 1 - axis;
    const bool up = side % 2 == 0;
    const int rising_counts = (axis == 0) == up ? 1 : -1;
    int winding = 0;
    visit_leaves(
        **tree_, [&](const geode::Box2& b) { return ray_may_meet(b, p, axis, up); },
        [&](int prim) {
          const geode::Vec2 &from = start(prim), &to = end(prim);
          if ((from[other] <= p[other]) == (to[other] <= p[other])) return true;
          const geode::Box2& b = (*tree_)->prim_box(prim);
          if (up ? b.min[axis] > p[axis] : b.max[axis] < p[axis])
            winding += to[other] > from[other] ? rising_counts : -rising_counts;
          return true;
        });
    return winding;
  }

 private:
  // The ends of arc k of the region's flat list.
  const geode::Vec2& start(int k) const { return region_.flat[k].x; }
  const geode::Vec2& end(int k) const { return region_.flat[next_[k]].x; }

  const Nested<CircleArc>& region_;
  std::vector<int> next_;  // the arc after arc k in its contour
  std::optional<geode::Ref<geode::BoxTree<geode::Vec2>>> tree_;
};

// The union of several unions in one operation: a contour passes through
// untouched when no arc of another part comes near its box and its box lies
// outside every other part. Other parts then neither cross nor cover the
// box, and every contour enclosing it (of another part, or of its own part
// outside it) meets something and is merged, so the merge yields no area
// twice. Tested against each part's arcs rather than its contours' boxes, as
// the box of a long outline that winds between others holds them all.
Nested<CircleArc> united_all(const std::vector<const Nested<CircleArc>*>& parts) {
  std::vector<const Nested<CircleArc>*> used;
  int contours = 0;
  for (const auto* part : parts)
    if (!part->empty()) used.push_back(part), contours += part->size();
  if (used.empty()) return {};
  if (used.size() == 1) return *used[0];
  if (contours < kLocalContours) {
    Nested<CircleArc> all;
    for (const auto* part : used) all.extend(*part);
    return without_straight_joints(geode::split_circle_arcs(all, 0));
  }
  Nested<CircleArc> touching, apart;
  {  // the covers go before the merge's arrangement is built
    std::vector<Cover> covers;
    covers.reserve(used.size());
    for (const auto* part : used) covers.emplace_back(*part);
    for (size_t i = 0; i < used.size(); i++)
      for (const auto contour : *used[i]) {
        const geode::Box2 box = loose_arc_box(contour);
        bool alone = true;
        for (size_t j = 0; j < used.size() && alone; j++) alone = j == i || covers[j].clear_of(box);
        (alone ? apart : touching).append(contour);
      }
  }
  if (!touching.empty()) apart.extend(without_straight_joints(geode::split_circle_arcs(touching, 0)));
  return apart;
}

// Shapes whose boxes are this many times the median shape's box are united
// first; the small shapes they bury wholly are left out.
constexpr double kLargeShapeFactor = 16;

// The number of arcs of shape k.
size_t shape_arcs(const ShapeList& shapes, int k) {
  return shapes.contours.offsets[shapes.ends[k]] - shapes.contours.offsets[k ? shapes.ends[k - 1] : 0];
}

// The shapes of the list with the given indices.
ShapeList subset(const ShapeList& shapes, const std::vector<int>& which) {
  ShapeList part;
  for (const int s : which) {
    Nested<CircleArc> shape;
    for (int c = s ? shapes.ends[s - 1] : 0; c < shapes.ends[s]; c++) shape.append(shapes.contours[c]);
    part.add(shape, shapes.simple[s]);
  }
  return part;
}

Nested<CircleArc> union_along_curve(const ShapeList& shapes);

// The union without the holes whose boxes lie wholly inside the cover's
// area: the area they add lies within the cover, so the union with it stays
// the same.
Nested<CircleArc> without_held_holes(const Nested<CircleArc>& region, const Cover& cover) {
  Nested<CircleArc> kept;
  for (int c = 0; c < region.size(); c++)
    if (!(geode::circle_arc_area(region[c]) < 0 && cover.holds(loose_arc_box(region[c])))) kept.append(region[c]);
  return kept;
}

// Shapes whose boxes add up to this many times the box of them all are a
// dense fill: most of them lie wholly inside what the others cover.
constexpr double kDenseFill = 4;
// Each round of a dense fill's union takes this share of its shapes: once
// the union so far buries most shapes, smaller rounds leave more of them
// out, but each round merges the whole union so far once more.
constexpr int kRoundShare = 16;

// A dense fill united in rounds of shapes spread over the whole fill, the
// larger ones first: every round leaves out the shapes whose boxes the
// union so far holds wholly, so the many buried ones never meet their
// neighbours, and only the few at the fill's edges and holes are crossed.
Nested<CircleArc> union_in_rounds(const ShapeList& shapes) {
  const int n = shapes.size();
  // A stride coprime with n visits every shape once, spread over the file's
  // order (and so over the fill, however it was drawn). Large shapes bury
  // more of the fill each, and small ones are buried sooner.
  int stride = std::max(1, int(n * 0.6180339887));
  while (std::gcd(stride, n) != 1) stride++;
  std::vector<int> order(n);
  std::vector<double> areas(n, 0);
  std::vector<geode::Box2> boxes(n, geode::Box2::empty_box());
  for (int k = 0; k < n; k++) {
    order[k] = int((int64_t(k) * stride) % n);
    for (int c = k ? shapes.ends[k - 1] : 0; c < shapes.ends[k]; c++) {
      areas[k] += geode::circle_arc_area(shapes.contours[c]);
      boxes[k].enlarge(loose_arc_box(shapes.contours[c]));
    }
    if (!std::isfinite(areas[k])) areas[k] = 0;  // keeps the order strict
  }
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return areas[a] > areas[b]; });
  Nested<CircleArc> done;
  const int size = std::max(1, n / kRoundShare);
  for (int begin = 0; begin < n; begin += size) {
    const int end = std::min(n, begin + size);
    std::optional<Cover> cover;
    if (!done.empty()) cover.emplace(done);
    std::vector<int> kept;
    for (int k = begin; k < end; k++)
      if (!cover || !cover->holds(boxes[order[k]])) kept.push_back(order[k]);
    if (kept.empty()) continue;
    Nested<CircleArc> part = union_along_curve(subset(shapes, kept));
    // Holes of either union that the other fills need not be crossed.
    if (cover) {
      part = without_held_holes(part, *cover);
      cover.reset();
      done = without_held_holes(done, Cover(part));
    }
    done = united_all({&done, &part});
  }
  return done;
}

// Shapes of about one size: a dense fill in rounds, others along the curve.
Nested<CircleArc> union_of_small_shapes(const ShapeList& shapes) {
  geode::Box2 all = geode::Box2::empty_box();
  double sum = 0;
  for (int k = 0, c = 0; k < shapes.size(); k++) {
    geode::Box2 box = geode::Box2::empty_box();
    for (; c < shapes.ends[k]; c++) box.enlarge(loose_arc_box(shapes.contours[c]));
    if (box.empty()) continue;
    sum += (box.max.x - box.min.x) * (box.max.y - box.min.y);
    all.enlarge(box);
  }
  const double all_area = all.empty() ? 0 : (all.max.x - all.min.x) * (all.max.y - all.min.y);
  return all_area > 0 && sum >= kDenseFill * all_area ? union_in_rounds(shapes) : union_along_curve(shapes);
}

}  // namespace

bool is_simple_polygon(geode::RawArray<const CircleArc> contour) {
  std::vector<geode::Vec2> p;
  for (const CircleArc& v : contour)
    if (p.empty() || v.x != p.back()) p.push_back(v.x);
  while (p.size() > 1 && p.back() == p.front()) p.pop_back();
  const size_t n = p.size();
  if (n < 3) return true;
  if (n > 256) return false;
  const auto cross = [](const geode::Vec2& a, const geode::Vec2& b, const geode::Vec2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  };
  const auto sign = [](double v) { return (v > 0) - (v < 0); };
  const auto on_segment = [&](const geode::Vec2& a, const geode::Vec2& b, const geode::Vec2& c) {
    return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
           c.y <= std::max(a.y, b.y);
  };
  for (size_t i = 0; i < n; i++) {
    const geode::Vec2 &a = p[i], &b = p[(i + 1) % n], &c = p[(i + 2) % n];
    if (cross(a, b, c) == 0 && dot(b - a, c - b) < 0) return false;
    for (size_t j = i + 2; j < n; j++) {
      if (i == 0 && j == n - 1) continue;
      const geode::Vec2 &d = p[j], &e = p[(j + 1) % n];
      const int s1 = sign(cross(a, b, d)), s2 = sign(cross(a, b, e)), s3 = sign(cross(d, e, a)),
                s4 = sign(cross(d, e, b));
      if (s1 * s2 < 0 && s3 * s4 < 0) return false;
      if ((s1 == 0 && on_segment(a, b, d)) || (s2 == 0 && on_segment(a, b, e)) ||
          (s3 == 0 && on_segment(d, e, a)) || (s4 == 0 && on_segment(d, e, b)))
        return false;
    }
  }
  return true;
}

geode::Box2 loose_arc_box(geode::RawArray<const CircleArc> contour) { return padded(arcs_bounding_box(contour)); }

bool segments_farther_than(const geode::Vec2& a0, const geode::Vec2& a1, const geode::Vec2& b0,
                           const geode::Vec2& b1, double d) {
  const auto side = [](const geode::Vec2& p, const geode::Vec2& q, const geode::Vec2& r) {
    return cross(q - p, r - p);
  };
  const double s1 = side(a0, a1, b0), s2 = side(a0, a1, b1), s3 = side(b0, b1, a0), s4 = side(b0, b1, a1);
  if (((s1 < 0 && s2 > 0) || (s1 > 0 && s2 < 0)) && ((s3 < 0 && s4 > 0) || (s3 > 0 && s4 < 0))) return false;
  // Squared distances: only compared.
  const auto point_distance2 = [](const geode::Vec2& p, const geode::Vec2& from, const geode::Vec2& to) {
    const geode::Vec2 e = to - from;
    const double length2 = e.sqr_magnitude();
    const double t = length2 > 0 ? std::clamp(dot(p - from, e) / length2, 0.0, 1.0) : 0;
    return (from + t * e - p).sqr_magnitude();
  };
  const double d2 = d * d;
  return point_distance2(a0, b0, b1) > d2 && point_distance2(a1, b0, b1) > d2 && point_distance2(b0, a0, a1) > d2 &&
         point_distance2(b1, a0, a1) > d2;
}

void ShapeList::add(const Nested<CircleArc>& shape, bool is_simple) {
  contours.extend(shape);
  ends.push_back(contours.size());
  simple.push_back(is_simple && shape.size() == 1);
}

void ShapeList::add(geode::RawArray<const CircleArc> contour, bool is_simple) {
  contours.append(contour);
  ends.push_back(contours.size());
  simple.push_back(is_simple);
}

void ShapeList::pop_back() {
  ends.pop_back();
  simple.pop_back();
  const int kept = ends.empty() ? 0 : ends.back();
  contours.flat.resize(contours.offsets[kept]);
  contours.offsets.resize(kept + 1);
}

void ShapeList::clear() {
  contours = Nested<CircleArc>();
  ends.clear();
  simple.clear();
}

Nested<CircleArc> union_of_shapes(const ShapeList& shapes) {
  const int n = shapes.size();
  if (n == 0) return {};
  if (n == 1 && shapes.simple[0] && geode::circle_arc_area(shapes.contours) > 0) return shapes.contours;
  // A dense fill of small shapes over large ones (strokes over a solid,
  // pads on a pour) would cross every small shape with its neighbours: the
  // union of the large shapes tells which small ones they bury, and those
  // are left out. The large ones join the rest in the tree, so their union
  // is made twice: worth it only where more arcs than theirs lie near them.
  std::vector<geode::Box2> boxes(n, geode::Box2::empty_box());
  std::vector<double> areas(n);
  for (int k = 0, c = 0; k < n; k++) {
    for (; c < shapes.ends[k]; c++) boxes[k].enlarge(loose_arc_box(shapes.contours[c]));
    areas[k] = boxes[k].empty() ? 0 : (boxes[k].max.x - boxes[k].min.x) * (boxes[k].max.y - boxes[k].min.y);
  }
  std::vector<double> sorted = areas;
  std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.end());
  const double median = sorted[n / 2];
  const auto is_large = [&](int k) { return median > 0 && areas[k] >= kLargeShapeFactor * median; };
  std::vector<int> large;
  std::vector<geode::Box2> large_boxes;
  size_t large_arcs = 0, near_arcs = 0;
  for (int k = 0; k < n; k++)
    if (is_large(k)) {
      large.push_back(k);
      large_boxes.push_back(boxes[k]);
      large_arcs += shape_arcs(shapes, k);
    }
  if (large.empty()) return union_of_small_shapes(shapes);
  const auto large_tree = geode::new_<geode::BoxTree<geode::Vec2>>(
      geode::RawArray<const geode::Box2>(large_boxes.data(), int(large_boxes.size())), 8);
  for (int k = 0; k < n; k++)
    if (!is_large(k) && box_meets(*large_tree, boxes[k])) near_arcs += shape_arcs(shapes, k);
  if (near_arcs <= large_arcs) return union_of_small_shapes(shapes);
  const Nested<CircleArc> large_union = union_of_shapes(subset(shapes, large));
  const Cover cover(large_union);
  std::vector<int> kept;
  for (int k = 0; k < n; k++)
    if (is_large(k) || !cover.holds(boxes[k])) kept.push_back(k);
  return int(kept.size()) == n ? union_of_small_shapes(shapes) : union_of_small_shapes(subset(shapes, kept));
}

namespace {

Nested<CircleArc> union_along_curve(const ShapeList& shapes) {
  const int n = shapes.size();
  // Shape centres (of their vertices' boxes) in the order of a Z curve.
  std::vector<geode::Vec2> centres(n);
  geode::Vec2 lo(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
  geode::Vec2 hi = -lo;
  for (int k = 0, c = 0; k < n; k++) {
    geode::Vec2 a = geode::Vec2(std::numeric_limits<double>::max(), std::numeric_limits<double>::max()), b = -a;
    for (; c < shapes.ends[k]; c++)
      for (const CircleArc& v : shapes.contours[c]) {
        a = geode::Vec2(std::min(a.x, v.x.x), std::min(a.y, v.x.y));
        b = geode::Vec2(std::max(b.x, v.x.x), std::max(b.y, v.x.y));
      }
    centres[k] = a.x <= b.x ? (a + b) / 2 : geode::Vec2(0, 0);
    lo = geode::Vec2(std::min(lo.x, centres[k].x), std::min(lo.y, centres[k].y));
    hi = geode::Vec2(std::max(hi.x, centres[k].x), std::max(hi.y, centres[k].y));
  }
  const double span = std::max({hi.x - lo.x, hi.y - lo.y, 1e-300});
  std::vector<uint32_t> code(n);
  for (int k = 0; k < n; k++) {
    const auto cell = [&](double v, double low) { return uint32_t(std::min(65535.0, (v - low) / span * 65535.0)); };
    code[k] = spread_bits(cell(centres[k].x, lo.x)) | spread_bits(cell(centres[k].y, lo.y)) << 1;
  }
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return code[a] < code[b]; });

  // Leaves: runs of consecutive shapes along the curve of about kLeafArcs arcs.
  std::vector<std::pair<int, int>> leaves;  // ranges of `order`
  for (int k = 0, arcs = 0, first = 0; k < n; k++) {
    const int s = order[k];
    const int begin = s ? shapes.ends[s - 1] : 0;
    arcs += shapes.contours.offsets[shapes.ends[s]] - shapes.contours.offsets[begin];
    if (arcs >= kLeafArcs || k + 1 == n) {
      leaves.emplace_back(first, k + 1);
      first = k + 1;
      arcs = 0;
    }
  }
  const bool parallel = shapes.contours.flat.size() >= kParallelArcs;
  std::vector<Nested<CircleArc>> level = map_level(leaves.size(), parallel, [&](size_t leaf) {
    Nested<CircleArc> group;
    for (int k = leaves[leaf].first; k < leaves[leaf].second; k++) {
      const int s = order[k];
      for (int c = s ? shapes.ends[s - 1] : 0; c < shapes.ends[s]; c++) group.append(shapes.contours[c]);
    }
    return without_straight_joints(geode::split_circle_arcs(group, 0));
  });
  while (level.size() > 1) {
    size_t arcs = 0;
    for (const auto& region : level) arcs += region.flat.size();
    if (arcs >= size_t(kParallelArcs)) hand_back_free_pages();
    const size_t ways = kLeafMergeWays;
    level = map_level((level.size() + ways - 1) / ways, arcs >= size_t(kParallelArcs), [&](size_t g) {
      std::vector<const Nested<CircleArc>*> parts;
      for (size_t k = g * ways; k < std::min(level.size(), (g + 1) * ways); k++) parts.push_back(&level[k]);
      return united_all(parts);
    });
  }
  return std::move(level[0]);
}

// What a run of layers does to the image: the area it leaves drawn, and the
// area where it decides the outcome (drawn or cleared) whatever lay below.
struct Decided {
  Nested<CircleArc> drawn;
  Nested<CircleArc> decided;
  bool drawn_is_decided = false;  // a run of drawn layers only

  size_t arcs() const { return drawn.flat.size() + (drawn_is_decided ? 0 : decided.flat.size()); }
};

// Runs merged by one weighted operation: run i (the lowest first) counts
// 2^i times, so the 2^(i + 1) of a drawn area stays within the weights.
constexpr int kMergeWays = 6;

// Consecutive runs in one weighted operation. Run i counts its decided area
// -w_i times and its drawn area 2 w_i times (a run that draws all it decides:
// its drawn area w_i times), w_i = 2^i. The winding at a point is then +w_i
// or -w_i for the topmost run that decides it, give or take less than w_i
// from the runs below: above zero where that run draws, non-zero wherever
// some run decides, so one arrangement gives both areas. Contours that meet
// no contour of another run pass through untouched (nothing else decides
// there; a hole stays a hole of what surrounds it). `keep_decided`: whether
// the caller needs the decided area; without it the lowest run's decided
// area is left out.
Decided merge(std::vector<Decided>& runs, bool keep_decided) {
  const int n = int(runs.size());
  Decided merged;
  merged.drawn_is_decided = true;
  for (const Decided& run : runs) merged.drawn_is_decided &= run.drawn_is_decided;
  if (n == 1) return std::move(runs[0]);
  // Each run's contours: the drawn ones, then the decided ones when apart.
  struct Part {
    const Nested<CircleArc>* area;
    int run;
    signed char weight;
    bool drawn, decided;
  };
  std::vector<Part> parts;
  for (int i = 0; i < n; i++) {
    const Decided& run = runs[i];
    const signed char w = static_cast<signed char>(1 << i);
    if (merged.drawn_is_decided) {
      parts.push_back(Part{&run.drawn, i, 1, true, true});
    } else if (run.drawn_is_decided) {
      parts.push_back(Part{&run.drawn, i, w, true, true});
    } else if (i == 0 && !keep_decided) {
      parts.push_back(Part{&run.drawn, i, w, true, false});
    } else {
      parts.push_back(Part{&run.drawn, i, static_cast<signed char>(2 * w), true, false});
      parts.push_back(Part{&run.decided, i, static_cast<signed char>(-w), false, true});
    }
  }
  // Boxes of every run's contours.
  std::vector<std::vector<geode::Box2>> boxes(n);
  std::vector<std::optional<geode::Ref<geode::BoxTree<geode::Vec2>>>> trees(n);
  for (const Part& part : parts)
    for (const auto contour : *part.area) {
      geode::Box2 box = loose_arc_box(contour);
      // A decided area's contour holds the drawn ones within it; a little
      // larger, it meets whatever they meet despite rounding, so none of
      // them is merged while it passes through.
      if (!part.drawn && !box.empty()) {
        const geode::Vec2 margin = 1e-6 * (box.max - box.min) + geode::Vec2(1e-12, 1e-12);
        box.enlarge(box.min - margin);
        box.enlarge(box.max + margin);
      }
      boxes[part.run].push_back(box);
    }
  for (int i = 0; i < n; i++)
    if (!boxes[i].empty())
      trees[i] = geode::new_<geode::BoxTree<geode::Vec2>>(
          geode::RawArray<const geode::Box2>(boxes[i].data(), int(boxes[i].size())), 8);
  const auto meets_other_run = [&](int run, const geode::Box2& box) {
    for (int i = 0; i < n; i++)
      if (i != run && trees[i] && box_meets(**trees[i], box)) return true;
    return false;
  };
  Nested<CircleArc> arcs;
  std::vector<signed char> weights;
  std::vector<int> seen(n, 0);
  for (const Part& part : parts) {
    for (const auto contour : *part.area) {
      if (!meets_other_run(part.run, boxes[part.run][seen[part.run]++])) {
        if (part.drawn) merged.drawn.append(contour);
        if (part.decided && !merged.drawn_is_decided) merged.decided.append(contour);
        continue;
      }
      arcs.append(contour);
      weights.push_back(part.weight);
    }
  }
  const bool with_decided = keep_decided && !merged.drawn_is_decided;
  if (!arcs.empty()) {
    geode::WeightedSplit split = geode::split_weighted_circle_arcs_both(
        arcs, geode::RawArray<const signed char>(weights.data(), int(weights.size())), 0, with_decided);
    merged.drawn.extend(without_straight_joints(split.above));
    if (with_decided) merged.decided.extend(without_straight_joints(split.not_equal));
  }
  if (merged.drawn_is_decided) merged.decided = merged.drawn;
  else if (!keep_decided) merged.decided = Nested<CircleArc>();
  return merged;
}

// Merges runs [begin, end): up to kMergeWays at once, more in a tree whose
// parts hold about equal numbers of arcs, so that a large run takes part in
// few operations and the many small ones around it in the rest.
Decided merge_range(std::vector<Decided>& runs, size_t begin, size_t end, bool keep_decided) {
  const size_t count = end - begin;
  if (count <= size_t(kMergeWays)) {
    std::vector<Decided> group(std::make_move_iterator(runs.begin() + begin),
                               std::make_move_iterator(runs.begin() + end));
    return merge(group, keep_decided);
  }
  // Cut where each part reaches its share of the arcs, keeping at least one
  // run for it and for every part after it.
  const size_t ways = kMergeWays;
  std::vector<size_t> prefix(count + 1, 0);
  for (size_t k = 0; k < count; k++) prefix[k + 1] = prefix[k] + runs[begin + k].arcs() + 1;
  std::vector<size_t> cuts{0};
  for (size_t part = 1; part < ways; part++) {
    size_t cut = cuts.back() + 1;
    while (cut < count - (ways - part) && prefix[cut] * ways < prefix[count] * part) cut++;
    cuts.push_back(cut);
  }
  cuts.push_back(count);
  std::vector<Decided> parts = map_level(ways, prefix[count] >= size_t(kParallelArcs), [&](size_t p) {
    // Only the lowest part of the image needs no decided area.
    return merge_range(runs, begin + cuts[p], begin + cuts[p + 1], keep_decided || p > 0);
  });
  return merge(parts, keep_decided);
}

// Consecutive layers in one weighted operation. Layer k of a group counts
// w_k times (negatively when it clears), w_k above the sum of the weights of
// the earlier layers of the group that may meet it, so the sign of the
// winding at a point is that of the last layer covering it, the one that
// decides it, and the winding is non-zero wherever a layer covers it. Where
// the layers do not meet, the weights stay 1.
struct LayerGroup {
  size_t begin, end;
  std::vector<signed char> weights;
};

std::vector<LayerGroup> group_layers(const std::vector<ExposureLayer>& layers) {
  std::vector<LayerGroup> groups;
  std::vector<geode::Box2> boxes;
  int arcs = 0;
  for (size_t k = 0; k < layers.size(); k++) {
    geode::Box2 box = geode::Box2::empty_box();
    for (const auto contour : layers[k].area) box.enlarge(loose_arc_box(contour));
    int weight = 1;
    if (!groups.empty()) {
      const LayerGroup& group = groups.back();
      for (size_t j = group.begin; j < k; j++)
        if (boxes[j - group.begin].intersects(box)) weight += std::abs(int(group.weights[j - group.begin]));
    }
    const int size = layers[k].area.flat.size();
    if (groups.empty() || weight > kMaxLayerWeight || arcs + size > kGroupArcs) {
      groups.push_back(LayerGroup{k, k, {}});
      boxes.clear();
      arcs = 0;
      weight = 1;
    }
    LayerGroup& group = groups.back();
    group.end = k + 1;
    group.weights.push_back(static_cast<signed char>(layers[k].clears ? -weight : weight));
    boxes.push_back(box);
    arcs += size;
  }
  return groups;
}

Decided combine_group(const std::vector<ExposureLayer>& layers, const LayerGroup& group, bool keep_decided) {
  Decided result;
  if (group.end - group.begin == 1) {
    result.decided = layers[group.begin].area;
    result.drawn_is_decided = !layers[group.begin].clears;
    if (result.drawn_is_decided) result.drawn = result.decided;
    return result;
  }
  Nested<CircleArc> all;
  std::vector<signed char> weights;
  result.drawn_is_decided = true;
  for (size_t k = group.begin; k < group.end; k++) {
    all.extend(layers[k].area);
    weights.insert(weights.end(), layers[k].area.size(), group.weights[k - group.begin]);
    result.drawn_is_decided &= !layers[k].clears;
  }
  if (result.drawn_is_decided) {
    result.drawn = result.decided = without_straight_joints(geode::split_circle_arcs(all, 0));
    return result;
  }
  geode::WeightedSplit split = geode::split_weighted_circle_arcs_both(
      all, geode::RawArray<const signed char>(weights.data(), int(weights.size())), 0, keep_decided);
  result.drawn = without_straight_joints(split.above);
  if (keep_decided) result.decided = without_straight_joints(split.not_equal);
  return result;
}

}  // namespace

Nested<CircleArc> apply_exposure_layers(const std::vector<ExposureLayer>& layers) {
  // Clear layers before the first drawn one change nothing.
  size_t first = 0;
  while (first < layers.size() && (layers[first].clears || layers[first].area.empty())) first++;
  std::vector<ExposureLayer> kept;
  for (size_t k = first; k < layers.size(); k++)
    if (!layers[k].area.empty()) kept.push_back(layers[k]);
  if (kept.empty()) return {};
  // Groups of layers on threads, then their merges; only the lowest group
  // is never merged from above.
  const std::vector<LayerGroup> groups = group_layers(kept);
  std::vector<Decided> runs = map_level(groups.size(), groups.size() > 1, [&](size_t g) {
    return combine_group(kept, groups[g], g > 0);
  });
  return merge_range(runs, 0, runs.size(), false).drawn;
}

}  // namespace qvd

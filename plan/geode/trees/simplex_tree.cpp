#include "geode/trees/simplex_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <future>
#include <memory>
#include <vector>

#include "geode/core/parallel.h"

namespace geode {

template<class TV>
Array<Box<TV>> SimplexTree<TV, 1>::segment_boxes(const SegmentSoup& mesh, const Array<TV>& X) {
  Array<Box<TV>> boxes;
  boxes.reserve(mesh.elements().size());
  for (const Vector<int, 2>& e : mesh.elements()) boxes.append(bounding_box(X[e.x], X[e.y]));
  return boxes;
}

template<class TV>
SimplexTree<TV, 1>::SimplexTree(Ref<const SegmentSoup> mesh, Array<TV> X, int leaf_size)
    : BoxTree<TV>(segment_boxes(*mesh, X), leaf_size), mesh(mesh), X(std::move(X)) {}

// A segment counts when it straddles the ray's line (one end strictly above,
// the other at or below), so a vertex on the line is counted once.
template<> bool SimplexTree<Vec2, 1>::inside(const Vec2& point) const {
  const real inf = std::numeric_limits<real>::infinity();
  bool odd = false;
  for_each_intersecting(Box2(point, Vec2(inf, point.y)), [&](int i) {
    const Segment<Vec2> s = simplex(i);
    if ((s.x0.y > point.y) == (s.x1.y > point.y)) return;
    const real t = (point.y - s.x0.y) / (s.x1.y - s.x0.y);
    if (s.x0.x + t * (s.x1.x - s.x0.x) > point.x) odd = !odd;
  });
  return odd;
}

template<class TV>
Tuple<TV, int> SimplexTree<TV, 1>::closest_point(const TV& query, T max_distance) const {
  T bound = max_distance * max_distance;
  const int best = this->nearest(query, bound, [&](int i) {
    return segment_point_sqr_distance(simplex(i), query);
  });
  if (best >= 0) return Tuple<TV, int>(segment_closest_point(simplex(best), query).x, best);
  TV nan;
  for (int i = 0; i < TV::m; i++) nan[i] = std::numeric_limits<T>::quiet_NaN();
  return Tuple<TV, int>(nan, -1);
}

template class SimplexTree<Vec2, 1>;
template class SimplexTree<Vec3, 1>;

Array<Box3> SimplexTree<Vec3, 2>::triangle_boxes(const TriangleSoup& mesh, const Array<Vec3>& X) {
  Array<Box3> boxes;
  boxes.reserve(mesh.elements().size());
  for (const Vec3i& t : mesh.elements()) boxes.append(bounding_box(X[t.x], X[t.y], X[t.z]));
  return boxes;
}


namespace {

// Floats at or below (min) and at or above (max) the doubles.
Vector<float, 3> float_below(const Vec3& v) {
  Vector<float, 3> f;
  for (int i = 0; i < 3; i++) {
    f[i] = float(v[i]);
    if (double(f[i]) > v[i]) f[i] = std::nextafter(f[i], -std::numeric_limits<float>::infinity());
  }
  return f;
}
Vector<float, 3> float_above(const Vec3& v) {
  Vector<float, 3> f;
  for (int i = 0; i < 3; i++) {
    f[i] = float(v[i]);
    if (double(f[i]) < v[i]) f[i] = std::nextafter(f[i], std::numeric_limits<float>::infinity());
  }
  return f;
}

}  // namespace

// The ray search has a binary tree of its own, split by the surface area
// heuristic: a ray meets a box about in proportion to its area, so splits
// that keep the children's areas times their counts small make rays test
// fewer boxes and triangles than the median splits of the box tree do.
// Boxes are kept as the floats of the ray nodes (rounding outward commutes
// with taking unions), which keeps the items small for the many passes.
struct SimplexTree<Vec3, 2>::RayBuild {
  struct FloatBox {
    Vector<float, 3> min = Vector<float, 3>(1, 1, 1) * std::numeric_limits<float>::max();
    Vector<float, 3> max = -min;
    void enlarge(const FloatBox& b) {
      min = cwise_min(min, b.min);
      max = cwise_max(max, b.max);
    }
    float half_area() const {
      const Vector<float, 3> d = max - min;
      return d.x * d.y + d.y * d.z + d.z * d.x;
    }
  };
  struct Item {
    FloatBox box;
    int prim;
    float center(int axis) const { return box.min[axis] + box.max[axis]; }  // twice the centre
  };
  struct Node {
    FloatBox box;
    int first_child = -1;  // the children are first_child and first_child + 1
    int begin = 0, end = 0;  // range of items
  };
  static constexpr int leaf_size = 4, bins = 16;
  // The first splits hand one half to another thread while the thread
  // budget lasts (parallel_halves): up to four threads then build the tree,
  // which keeps a million-triangle build well under a second. The tree is
  // the same as one thread builds.
  static constexpr int parallel_depth = 2, parallel_size = 65536;
  // Below this depth nodes split at the median, so that uneven meshes,
  // where the heuristic may split off a few triangles at a time, still get
  // a tree at most sah_depth + 31 deep.
  static constexpr int sah_depth = 32;

  Item* items;  // shared by the builds of the parts, each on its own range
  std::vector<Node> nodes;
  std::vector<Item> storage;  // the items, in the build of the whole

  static std::unique_ptr<RayBuild> whole(RawArray<const Box3> boxes) {
    auto build = std::make_unique<RayBuild>();
    build->storage.resize(size_t(boxes.size()));
    build->items = build->storage.data();
    if (boxes.empty()) return build;
    Node root;
    root.end = boxes.size();
    for (int i = 0; i < boxes.size(); i++) {
      Item& item = build->items[i];
      item.box.min = float_below(boxes[i].min);
      item.box.max = float_above(boxes[i].max);
      item.prim = i;
      root.box.enlarge(item.box);
    }
    build->nodes.reserve(size_t(2 * (boxes.size() / leaf_size + 1)));
    build->nodes.push_back(root);
    build->split(0, 0);
    return build;
  }

  // Puts the tree of another build, whose root is this build's node at,
  // in place of that node.
  void graft(int at, const RayBuild& part) {
    const int offset = int(nodes.size()) - 1;
    for (size_t i = 0; i < part.nodes.size(); i++) {
      Node n = part.nodes[i];
      if (n.first_child >= 0) n.first_child += offset;
      if (i == 0) nodes[at] = n;
      else nodes.push_back(n);
    }
  }

  void split(int node, int depth) {
    const int begin = nodes[node].begin, end = nodes[node].end;
    if (end - begin <= leaf_size) return;
    const FloatBox empty;
    Vector<float, 3> low = empty.min, high = empty.max;
    for (int i = begin; i < end; i++)
      for (int a = 0; a < 3; a++) {
        low[a] = std::min(low[a], items[i].center(a));
        high[a] = std::max(high[a], items[i].center(a));
      }
    const Vector<float, 3> sizes = high - low;
    int axis = 0;
    for (int i = 1; i < 3; i++)
      if (sizes[i] > sizes[axis]) axis = i;
    int middle = begin + (end - begin) / 2;
    FloatBox left_box, right_box;
    bool boxes_known = false;
    if (sizes[axis] > 0 && depth < sah_depth) {
      const float origin = low[axis], scale = bins / sizes[axis];
      const auto bin_of = [&](const Item& item) {
        const float f = (item.center(axis) - origin) * scale;
        return f > 0 ? std::min(bins - 1, int(f)) : 0;
      };
      FloatBox boxes[bins];
      int counts[bins] = {};
      for (int i = begin; i < end; i++) {
        const int b = bin_of(items[i]);
        counts[b]++;
        boxes[b].enlarge(items[i].box);
      }
      // Cost of splitting after bin b: area times count on each side.
      float right_cost[bins];
      FloatBox right;
      int right_count = 0;
      for (int b = bins - 1; b > 0; b--) {
        right.enlarge(boxes[b]);
        right_count += counts[b];
        right_cost[b] = right.half_area() * right_count;
      }
      FloatBox left;
      int left_count = 0, best = -1;
      float best_cost = std::numeric_limits<float>::infinity();
      for (int b = 0; b < bins - 1; b++) {
        left.enlarge(boxes[b]);
        left_count += counts[b];
        if (!left_count || left_count == end - begin) continue;
        const float cost = left.half_area() * left_count + right_cost[b + 1];
        if (cost < best_cost) {
          best_cost = cost;
          best = b;
        }
      }
      if (best >= 0) {
        middle = int(std::partition(items + begin, items + end,
                                    [&](const Item& item) { return bin_of(item) <= best; }) -
                     items);
        for (int b = 0; b < bins; b++) (b <= best ? left_box : right_box).enlarge(boxes[b]);
        boxes_known = true;
      }
    }
    if (!boxes_known) {
      std::nth_element(items + begin, items + middle, items + end,
                       [axis](const Item& a, const Item& b) { return a.center(axis) < b.center(axis); });
      for (int i = begin; i < middle; i++) left_box.enlarge(items[i].box);
      for (int i = middle; i < end; i++) right_box.enlarge(items[i].box);
    }
    const int first_child = int(nodes.size());
    nodes[node].first_child = first_child;
    Node left_node, right_node;
    left_node.box = left_box;
    left_node.begin = begin;
    left_node.end = middle;
    right_node.box = right_box;
    right_node.begin = middle;
    right_node.end = end;
    nodes.push_back(left_node);
    nodes.push_back(right_node);
    if (depth < parallel_depth && end - begin >= parallel_size) {
      RayBuild part{items, {right_node}, {}};  // a part keeps no items of its own
      parallel_halves(true, [&] { split(first_child, depth + 1); }, [&] { part.split(0, depth + 1); });
      graft(first_child + 1, part);
    } else {
      split(first_child, depth + 1);
      split(first_child + 1, depth + 1);
    }
  }
};

// The triangles' boxes, and the ray tree being built from them on other
// threads while the box tree is built.
struct SimplexTree<Vec3, 2>::Building {
  Array<Box3> boxes;
  std::future<std::unique_ptr<RayBuild>> ray_build;
};

auto SimplexTree<Vec3, 2>::start_building(const TriangleSoup& mesh, const Array<Vec3>& X) -> Building {
  Building building{triangle_boxes(mesh, X), {}};
  // The view stays valid when building moves: the boxes stay where they are.
  const RawArray<const Box3> boxes = building.boxes;
  building.ray_build = std::async(std::launch::async, [boxes] { return RayBuild::whole(boxes); });
  return building;
}

SimplexTree<Vec3, 2>::SimplexTree(Ref<const TriangleSoup> mesh, Array<Vec3> X, int leaf_size)
    : SimplexTree(mesh, std::move(X), leaf_size, start_building(*mesh, X)) {}

SimplexTree<Vec3, 2>::SimplexTree(Ref<const TriangleSoup> mesh, Array<Vec3>&& X, int leaf_size,
                                  Building&& building)
    : BoxTree<Vec3>(building.boxes, leaf_size), mesh(mesh), X(std::move(X)) {
  build_ray_nodes(*building.ray_build.get());
}

void SimplexTree<Vec3, 2>::build_ray_nodes(const RayBuild& build) {
  if (size() == 0) return;
  leaf_triangles_.reserve(size_t(size()));
  for (const RayBuild::Item& item : build.storage) {
    const Vec3i v = mesh->elements()[item.prim];
    leaf_triangles_.push_back(LeafTriangle{X[v.x], X[v.y] - X[v.x], X[v.z] - X[v.x], item.prim});
  }
  ray_nodes_.reserve(build.nodes.size() / 3 + 1);
  add_ray_node(build, 0);
  const RayBuild::FloatBox& box = build.nodes[0].box;
  for (int i = 0; i < 3; i++)
    ray_extent_ = std::max({ray_extent_, std::abs(real(box.min[i])), std::abs(real(box.max[i]))});
}

// The children of a binary node, then, while there is room, the inner node
// among them with the largest box replaced by its children: up to
// ray_width slots, which cover about three binary levels.
int SimplexTree<Vec3, 2>::add_ray_node(const RayBuild& build, int node) {
  const int index = int(ray_nodes_.size());
  RayNode empty;
  for (int k = 0; k < ray_width; k++) {
    empty.child[k] = -1;
    empty.count[k] = 0;
    for (int i = 0; i < 3; i++) empty.min[i][k] = empty.max[i][k] = 0;
  }
  ray_nodes_.push_back(empty);
  const auto is_leaf = [&](int n) { return build.nodes[n].first_child < 0; };
  if (is_leaf(node)) {
    set_ray_child(build, index, 0, node);
    return index;
  }
  int slots[ray_width], n = 0;
  slots[n++] = build.nodes[node].first_child;
  slots[n++] = build.nodes[node].first_child + 1;
  while (n < ray_width) {
    int widest = -1;
    float widest_area = -1;
    for (int k = 0; k < n; k++)
      if (!is_leaf(slots[k]) && build.nodes[slots[k]].box.half_area() > widest_area) {
        widest = k;
        widest_area = build.nodes[slots[k]].box.half_area();
      }
    if (widest < 0) break;
    const int c = build.nodes[slots[widest]].first_child;
    for (int k = n; k > widest + 1; k--) slots[k] = slots[k - 1];
    slots[widest] = c;
    slots[widest + 1] = c + 1;
    n++;
  }
  for (int k = 0; k < n; k++) set_ray_child(build, index, k, slots[k]);
  return index;
}

void SimplexTree<Vec3, 2>::set_ray_child(const RayBuild& build, int r, int k, int node) {
  const RayBuild::Node& source = build.nodes[node];
  int child = 0, count = 0;
  if (source.first_child < 0) {
    child = source.begin;
    count = source.end - source.begin;
  } else {
    child = add_ray_node(build, node);  // may move ray_nodes_
  }
  RayNode& slot = ray_nodes_[r];
  for (int i = 0; i < 3; i++) {
    slot.min[i][k] = source.box.min[i];
    slot.max[i][k] = source.box.max[i];
  }
  slot.child[k] = child;
  slot.count[k] = count;
}

namespace {

// The children of a ray node are tested together on short vectors (GCC
// vector extensions, one SSE2 register each): two at a time in doubles, four
// in floats.
using Doubles = real __attribute__((vector_size(2 * sizeof(real))));
using Floats = float __attribute__((vector_size(2 * sizeof(float))));
using Masks = long long __attribute__((vector_size(2 * sizeof(long long))));
using Floats4 = float __attribute__((vector_size(4 * sizeof(float))));
using Ints4 = std::int32_t __attribute__((vector_size(4 * sizeof(std::int32_t))));

// Bit l set where lane l of a comparison's result is true.
inline int lane_bits(Ints4 mask) {
#ifdef __SSE2__
  return _mm_movemask_ps(_mm_castsi128_ps(__m128i(mask)));
#else
  int bits = 0;
  for (int l = 0; l < 4; l++) bits |= int(mask[l] != 0) << l;
  return bits;
#endif
}

inline Doubles splat(real value) { return Doubles{value, value}; }

// A ray's start, inverse direction and thickness, spread over the lanes.
// A zero direction component of either sign gives +inf (adding +0 turns -0
// into +0): with -inf, a start exactly on a side of a box would make the
// slab of the other side shut the box out.
struct SlabRay {
  Doubles start[3], inverse[3], thickness;
  explicit SlabRay(const Ray<Vec3>& ray, real thickness) : thickness(splat(thickness)) {
    for (int i = 0; i < 3; i++) {
      start[i] = splat(ray.start[i]);
      inverse[i] = splat(1 / (ray.direction[i] + real(0)));
    }
  }
};

// Where the ray enters the boxes of children k and k + 1 grown by
// thickness, within [0, limit] (slab test); the lanes of boxes it misses
// are false in the result. A direction component of 0 gives infinite slab
// parameters, or NaN for a start on the slab's side, which max and min pass
// over (a comparison with NaN is false).
template<int width>
inline Masks ray_enters(const float (&min)[3][width], const float (&max)[3][width], int k, const SlabRay& ray,
                        real limit, Doubles& entry) {
  Doubles lo = splat(0), hi = splat(limit);
  for (int i = 0; i < 3; i++) {
    Floats low, high;
    std::memcpy(&low, &min[i][k], sizeof(low));
    std::memcpy(&high, &max[i][k], sizeof(high));
    const Doubles t0 = (__builtin_convertvector(low, Doubles) - ray.thickness - ray.start[i]) * ray.inverse[i];
    const Doubles t1 = (__builtin_convertvector(high, Doubles) + ray.thickness - ray.start[i]) * ray.inverse[i];
    const Masks swap = t0 > t1;
    const Doubles near = swap ? t1 : t0, far = swap ? t0 : t1;
    lo = near > lo ? near : lo;
    hi = far < hi ? far : hi;
  }
  entry = lo;
  return lo <= hi;
}

// Slab tests of a node's children in doubles, which serve any ray: the
// children met as bits, and where the ray enters them.
class DoubleSlabs {
 public:
  using Entry = real;

  DoubleSlabs(const Ray<Vec3>& ray, real thickness) : ray_(ray, thickness) {}

  template<int width>
  int operator()(const float (&min)[3][width], const float (&max)[3][width], real limit, real (&entries)[width]) const {
    int met = 0;
    for (int k = 0; k < width; k += 2) {
      Doubles entry;
      const Masks enters = ray_enters(min, max, k, ray_, limit, entry);
      for (int l = 0; l < 2; l++) {
        entries[k + l] = entry[l];
        met |= int(enters[l] != 0) << (k + l);
      }
    }
    return met;
  }

 private:
  SlabRay ray_;
};

// Slab tests in floats, four children at a time: a quarter of the work of
// the doubles. Each slab is widened by margin, more than float rounding can
// move it (below 7 float ulps of M |inverse|, where M bounds the coordinates
// of boxes and start and the thickness), so the floats let pass every box
// the doubles let pass and never enter later; the search then finds the
// same triangles. They serve rays whose numbers stay well inside the float
// range: a direction with a zero or tiny component goes to the doubles.
class FloatSlabs {
 public:
  using Entry = float;

  // extent bounds the coordinates of the tree's boxes.
  FloatSlabs(const Ray<Vec3>& ray, real thickness, real extent) {
    usable_ = thickness >= 0;
    for (int i = 0; i < 3; i++) {
      const real start = ray.start[i], inverse = 1 / ray.direction[i];
      const real bound = (extent + std::abs(start) + thickness) * std::abs(inverse);
      if (!(bound <= 0x1p100)) usable_ = false;
      // A ray running down an axis meets a box's high side first.
      down_[i] = inverse < 0;
      near_origin_[i] = splat4(float(down_[i] ? start - thickness : start + thickness));
      far_origin_[i] = splat4(float(down_[i] ? start + thickness : start - thickness));
      inverse_[i] = splat4(float(inverse));
      margin_[i] = splat4(float(bound * 0x1p-18 + 0x1p-120));
    }
  }

  bool usable() const { return usable_; }

  template<int width>
  int operator()(const float (&min)[3][width], const float (&max)[3][width], real limit,
                 float (&entries)[width]) const {
    // The limit rounded up to a float.
    float high_limit = float(limit);
    if (real(high_limit) < limit) high_limit = std::nextafter(high_limit, std::numeric_limits<float>::infinity());
    int met = 0;
    for (int k = 0; k < width; k += 4) {
      Floats4 lo = splat4(0), hi = splat4(high_limit);
      for (int i = 0; i < 3; i++) {
        const float* sides[2] = {&min[i][k], &max[i][k]};
        Floats4 near_side, far_side;
        std::memcpy(&near_side, sides[down_[i]], sizeof(near_side));
        std::memcpy(&far_side, sides[1 - down_[i]], sizeof(far_side));
        const Floats4 near = (near_side - near_origin_[i]) * inverse_[i] - margin_[i];
        const Floats4 far = (far_side - far_origin_[i]) * inverse_[i] + margin_[i];
        lo = near > lo ? near : lo;
        hi = far < hi ? far : hi;
      }
      std::memcpy(&entries[k], &lo, sizeof(lo));
      met |= lane_bits(lo <= hi) << k;
    }
    return met;
  }

 private:
  static Floats4 splat4(float value) { return Floats4{value, value, value, value}; }

  bool usable_;
  int down_[3];
  // Per axis: the start moved by the thickness towards the near and the far
  // sides, so that a side's parameter is (side - origin) * inverse.
  Floats4 near_origin_[3], far_origin_[3], inverse_[3], margin_[3];
};

}  // namespace

template<class F>
void SimplexTree<Vec3, 2>::walk(const Ray<Vec3>& ray, real thickness, F&& visit) const {
  if (size() == 0) return;
  const FloatSlabs floats(ray, thickness, ray_extent_);
  if (floats.usable()) walk(ray, floats, visit);
  else walk(ray, DoubleSlabs(ray, thickness), visit);
}

template<class Slabs, class F>
void SimplexTree<Vec3, 2>::walk(const Ray<Vec3>& ray, const Slabs& slabs, F& visit) const {
  real limit = ray.t_max;
  // A child waiting to be searched: a node, or a leaf's places in leaf order.
  struct Pending {
    int child, count;
    real entry;
  };
  // At most ray_width - 1 pending siblings per level of ray nodes, which
  // are at most 64 deep (at least a binary level each, see
  // RayBuild::sah_depth).
  Pending stack[(ray_width - 1) * 64 + 1];
  int depth = 0;
  stack[depth++] = Pending{0, 0, 0};
  const RayNode* nodes = ray_nodes_.data();
  while (depth) {
    const Pending top = stack[--depth];
    if (top.entry > limit) continue;
    if (top.count) {
      for (int place = top.child; place < top.child + top.count; place++) limit = visit(place, limit);
      continue;
    }
    const RayNode& node = nodes[top.child];
    typename Slabs::Entry entries[ray_width];
    int enters = slabs(node.min, node.max, limit, entries);
    // Unused slots hold child -1.
    for (int k = 0; k < ray_width; k += 4) {
      Ints4 children;
      std::memcpy(&children, &node.child[k], sizeof(children));
      enters &= ~(lane_bits(children < 0) << k);
    }
    // Push the children met, farthest first, so the nearest is searched next.
    Pending met[ray_width];
    int n = 0;
    for (; enters; enters &= enters - 1) {
      const int k = __builtin_ctz(unsigned(enters));
      const real entry = entries[k];
      int j = n++;
      for (; j > 0 && met[j - 1].entry < entry; j--) met[j] = met[j - 1];
      met[j] = Pending{node.child[k], node.count[k], entry};
    }
    for (int j = 0; j < n; j++) {
      // Start the reads of every child met; the farther ones are often
      // searched too, while the nearest is being searched.
      const char* data = met[j].count ? reinterpret_cast<const char*>(leaf_triangles_.data() + met[j].child)
                                      : reinterpret_cast<const char*>(nodes + met[j].child);
      const int bytes = met[j].count ? met[j].count * int(sizeof(LeafTriangle)) : int(sizeof(RayNode));
      for (int offset = 0; offset < bytes; offset += 64) __builtin_prefetch(data + offset);
      stack[depth++] = met[j];
    }
  }
}

// The corners a near miss needs come from the mesh: x0 + e1 may differ
// from x1 in the last bit.
// Inlined into the searches, which call it for every triangle they test.
__attribute__((always_inline)) inline bool SimplexTree<Vec3, 2>::hits(const Ray<Vec3>& ray, int place,
                                                                      real thickness, real& t) const {
  const LeafTriangle& c = leaf_triangles_[place];
  if (ray_triangle_crossing(ray, c.x0, c.e1, c.e2, t)) return true;
  if (!(thickness > 0)) return false;
  const Vec3i v = mesh->elements()[c.prim];
  return ray_triangle_near_miss(ray, X[v.x], X[v.y], X[v.z], thickness, t);
}

Array<Tuple<real, int>> SimplexTree<Vec3, 2>::intersections(const Ray<Vec3>& ray, real thickness) const {
  Array<Tuple<real, int>> hits;
  walk(ray, thickness, [&](int place, real limit) {
    real t;
    if (this->hits(ray, place, thickness, t)) hits.append(Tuple<real, int>(t, leaf_triangles_[place].prim));
    return limit;
  });
  std::sort(hits.begin(), hits.end(), [](const Tuple<real, int>& a, const Tuple<real, int>& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  return hits;
}

Tuple<real, int> SimplexTree<Vec3, 2>::first_intersection(const Ray<Vec3>& ray, real thickness) const {
  Tuple<real, int> best(std::numeric_limits<real>::infinity(), -1);
  // Each triangle is tested against the whole ray, not the part before the
  // best hit so far: a near miss's distance depends on where the ray ends,
  // so this keeps the answer the first of intersections(), whatever order
  // the search meets the triangles in.
  walk(ray, thickness, [&](int place, real limit) {
    real t;
    const int i = leaf_triangles_[place].prim;
    if (hits(ray, place, thickness, t) &&
        (t < best.x || (t == best.x && i < best.y))) {
      best = Tuple<real, int>(t, i);
      return t;
    }
    return limit;
  });
  return best;
}

namespace {

// Ray directions for the parity test, spread over the sphere and parallel to
// no axis or diagonal plane (Fibonacci points).
Vec3 parity_direction(int k) {
  const real golden = 2.399963229728653, z = 0.9 - 1.8 * ((k * 7 + 3) % 17) / 16.0;
  const real r = std::sqrt(1 - z * z), angle = 0.4142135623730951 + golden * k;
  return Vec3(r * std::cos(angle), r * std::sin(angle), z);
}

}  // namespace

bool SimplexTree<Vec3, 2>::inside(const Vec3& point) const {
  const real margin = 1e-9;
  bool odd = false;
  for (int attempt = 0; attempt < 32; attempt++) {
    const Ray<Vec3> ray(point, parity_direction(attempt));
    odd = false;
    bool clean = true;
    walk(ray, 0, [&](int place, real limit) {
      const LeafTriangle& t = leaf_triangles_[place];
      const Vec3& e1 = t.e1;
      const Vec3& e2 = t.e2;
      const Vec3 p = cross(ray.direction, e2);
      const real det = dot(e1, p);
      if (std::abs(det) <= margin * magnitude(e1) * magnitude(e2)) {
        // Along the triangle's plane: only a worry when the ray lies in it.
        const Vec3 c = cross(e1, e2);
        const real length = magnitude(c);
        const Vec3 n = length > 0 ? c / length : Vec3(1, 0, 0);
        if (std::abs(dot(ray.start - t.x0, n)) <= margin * magnitude(e1)) clean = false;
        return limit;
      }
      const Vec3 s = ray.start - t.x0, q = cross(s, e1);
      const real u = dot(s, p) / det, v = dot(ray.direction, q) / det, crossing = dot(e2, q) / det;
      if (crossing < 0 || u < -margin || v < -margin || u + v > 1 + margin) return limit;
      if (u <= margin || v <= margin || u + v >= 1 - margin) clean = false;
      else odd = !odd;
      return clean ? limit : real(-1);
    });
    if (clean) return odd;
  }
  return odd;
}

Tuple<Vec3, int> SimplexTree<Vec3, 2>::closest_point(const Vec3& query, real max_distance) const {
  real bound = max_distance * max_distance;
  const int best = nearest(query, bound, [&](int i) {
    return sqr_magnitude(query - simplex(i).closest_point(query).x);
  });
  if (best >= 0) return Tuple<Vec3, int>(simplex(best).closest_point(query).x, best);
  const real nan = std::numeric_limits<real>::quiet_NaN();
  return Tuple<Vec3, int>(Vec3(nan, nan, nan), -1);
}

}  // namespace geode

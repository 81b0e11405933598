// Stage 2 of the arrangement: the halfedge structure, the faces around every
// connected component and the depth of every face.
#include <algorithm>
#include <optional>
#include <queue>

#include "geode/exact/arrangement_builder.h"
#include "geode/trees/box_tree.h"
#include "geode/core/interrupts.h"

namespace geode {
namespace {

// Vertices whose outgoing halfedges are sorted in one go.
constexpr int kVertexBlock = 4096;

// The first point met by a ray from a query point towards -x.
struct RayHit {
  enum Kind { None, AtVertex, Crossing, Touch } kind = None;
  ExactPoint point;
  int edge = -1, vertex = -1, root = 0;
};

// Up to this many components, each ray scans all edges by loose boxes
// instead of a box tree, whose exact boxes and build cost more.
constexpr int kScanComponents = 16;

// A box around an edge that costs no angles: its ends' enclosures for a line,
// the whole circle otherwise, padded like the exact boxes against rounding.
Box2 loose_edge_box(const ExactCircle& curve, const ExactVertex& src, const ExactVertex& dst) {
  Box2 box;
  if (curve.is_line()) {
    box.enlarge(Vec2(std::min(src.x.lo(), dst.x.lo()), std::min(src.y.lo(), dst.y.lo())));
    box.enlarge(Vec2(std::max(src.x.hi, dst.x.hi), std::max(src.y.hi, dst.y.hi)));
  } else {
    box.enlarge(Vec2(curve.center - Vec2i64(curve.radius, curve.radius)));
    box.enlarge(Vec2(curve.center + Vec2i64(curve.radius, curve.radius)));
  }
  return box.thickened(1 + 1e-12 * std::max(max_component(abs(box.min)), max_component(abs(box.max))));
}

}  // namespace

Departure ArrangementBuilder::departure(HalfedgeId h) const {
  Departure d;
  d.curve = &vertices_.circle(g_.edges_[h >> 1].circle);
  d.positive = !(h & 1);
  return d;
}

// Two curves crossing at v leave it in four opposite pairs of directions:
// one turn of their tangents orders them, a, then b's departure that turns
// counter-clockwise from a's, then a's opposite and b's other. Tangent
// curves are left to the full sort, which tells them by curvature.
bool ArrangementBuilder::order_crossing(int v, RawArray<HalfedgeId> out) const {
  if (out.size() != 4) return false;
  const int curve = g_.edges_[out[0] >> 1].circle;
  const HalfedgeId a = out[0];
  HalfedgeId opposite = -1, b[2] = {-1, -1};
  int others = 0;
  for (int i = 1; i < 4; i++) {
    const HalfedgeId h = out[i];
    if (g_.edges_[h >> 1].circle == curve) {
      if ((h & 1) == (a & 1) || opposite >= 0) return false;
      opposite = h;
    } else {
      if (others == 2) return false;
      b[others++] = h;
    }
  }
  if (opposite < 0 || g_.edges_[b[0] >> 1].circle != g_.edges_[b[1] >> 1].circle || (b[0] & 1) == (b[1] & 1))
    return false;
  const int turn = tangent_turn(point(v), departure(a), departure(b[0]));
  if (turn == 0) return false;
  const HalfedgeId first_b = turn > 0 ? b[0] : b[1];
  out[1] = first_b;
  out[2] = opposite;
  out[3] = first_b == b[0] ? b[1] : b[0];
  return true;
}

void ArrangementBuilder::sort_rotations() {
  const int nv = vertices_.vertex_count();
  Array<int> degree(nv, 0);
  for (const auto& e : g_.edges_) {
    degree[e.src]++;
    degree[e.dst]++;
  }
  g_.outgoing_ = Nested<HalfedgeId>(degree.raw());
  Array<int> fill(nv, 0);
  for (int h = 0; h < g_.halfedge_count(); h++) {
    const int v = g_.src(h);
    g_.outgoing_(v, fill[v]++) = h;
  }
  position_.resize(g_.halfedge_count());
  // Vertices in blocks, which write only their own halfedges.
  map_blocks(nv, kVertexBlock, g_.edge_count() >= kParallelArcs, [&](int begin, int end) {
    for (int v = begin; v < end; v++) {
      auto out = g_.outgoing_[v];
      if (out.size() > 2 && !order_crossing(v, out)) {
        check_interrupts();
        std::sort(out.begin(), out.end(), [&](HalfedgeId a, HalfedgeId b) {
          return compare_departures(point(v), departure(a), departure(b)) < 0;
        });
      }
      for (int i = 0; i < out.size(); i++) position_[out[i]] = i;
    }
    return 0;
  });
}

// With faces on the left, the boundary turns at each vertex to the outgoing
// halfedge just clockwise of the one it arrived along.
void ArrangementBuilder::link_cycles() {
  const int nh = g_.halfedge_count();
  g_.next_.resize(nh);
  for (int h = 0; h < nh; h++) {
    const auto out = g_.outgoing_[g_.dst(h)];
    const int i = position_[PlanarArcGraph::reverse(h)];
    g_.next_[h] = out[(i + out.size() - 1) % out.size()];
  }
  cycle_.resize(nh);
  std::fill(cycle_.begin(), cycle_.end(), -1);
  for (int h = 0; h < nh; h++) {
    if (cycle_[h] >= 0) continue;
    for (int e = h; cycle_[e] < 0; e = g_.next_[e]) cycle_[e] = cycle_count_;
    cycle_count_++;
  }
}

HalfedgeId ArrangementBuilder::halfedge_before(int vertex, const Vec2i64& direction) const {
  Departure ray;
  ray.pseudo_direction = direction;
  // The rotation is cyclic and may start anywhere: find the wedge from one
  // halfedge counter-clockwise to the next that holds the direction.
  const auto out = g_.outgoing_[vertex];
  const int n = out.size();
  if (n == 1) return out[0];
  Array<int> order(n);
  for (int i = 0; i < n; i++) {
    order[i] = compare_departures(point(vertex), departure(out[i]), ray);
    GEODE_ASSERT(order[i] != 0, "an edge along the ray direction");
  }
  for (int i = 0; i < n; i++) {
    const int j = (i + 1) % n;
    const bool ascending = compare_departures(point(vertex), departure(out[i]), departure(out[j])) < 0;
    if (ascending ? order[i] < 0 && order[j] > 0 : order[i] < 0 || order[j] > 0) return out[i];
  }
  GEODE_ASSERT(false, "no wedge holds the direction");
  return -1;
}

// Every component has one outer cycle, the boundary of the face it lies in.
// It is found at the component's leftmost point, and that face by a ray
// from there towards -x: the first thing the ray meets bounds it.
void ArrangementBuilder::place_components() {
  const int nv = vertices_.vertex_count(), ne = g_.edge_count();
  UnionFind connected(nv);
  for (const auto& e : g_.edges_) connected.unite(e.src, e.dst);
  component_of_vertex_.resize(nv);
  std::fill(component_of_vertex_.begin(), component_of_vertex_.end(), -1);
  int components = 0;
  Array<int> component_of_root(nv, -1);
  for (int v = 0; v < nv; v++) {
    if (g_.outgoing_.size(v) == 0) continue;
    int& c = component_of_root[connected.find(v)];
    if (c < 0) c = components++;
    component_of_vertex_[v] = c;
  }

  // Leftmost point of each component: a vertex, or the leftmost point of a
  // circle inside one of its edges.
  Array<int> best_vertex(components, -1), best_edge(components, -1);
  Array<ExactPoint> best_point(components);
  for (int v = 0; v < nv; v++) {
    const int c = component_of_vertex_[v];
    if (c < 0) continue;
    // Enclosures that lie apart decide without the exact comparison.
    const ExactVertex& x = vertices_.vertex(v);
    if (best_vertex[c] >= 0 && x.x.lo() > best_point[c].x.hi) continue;
    if (best_vertex[c] < 0 || compare_xy(point(v), best_point[c]) < 0) {
      best_vertex[c] = v;
      best_point[c] = point(v);
    }
  }
  for (int e = 0; e < ne; e++) {
    const auto& edge = g_.edges_[e];
    const ExactCircle& circle = vertices_.circle(edge.circle);
    if (circle.is_line()) continue;
    const int c = component_of_vertex_[edge.src];
    const ExactPoint left = ExactPoint::grid(Vec2i64(circle.center.x - circle.radius, circle.center.y));
    if (left.x.lo() > best_point[c].x.hi) continue;
    if (compare_xy(left, best_point[c]) >= 0) continue;
    if (edge.src != edge.dst && (compare_along(circle, point(edge.src), left) == 0 ||
                                 compare_along(circle, left, point(edge.dst)) == 0 ||
                                 !arc_contains(edge.circle, edge.src, edge.dst, true, left)))
      continue;
    best_point[c] = left;
    best_edge[c] = e;
  }

  outer_cycle_.resize(components);
  for (int c = 0; c < components; c++)
    outer_cycle_[c] = best_edge[c] >= 0 ? cycle_[2 * best_edge[c] + 1]  // outside of a counter-clockwise edge
                                        : cycle_[halfedge_before(best_vertex[c], Vec2i64(-1, 0))];
  container_cycle_.resize(components);
  // A lone component has nothing left of its leftmost point: the unbounded
  // face holds it, and no rays are needed.
  if (components == 1) {
    container_cycle_[0] = -1;
    return;
  }

  // Many components: the edges in a box tree for the rays.
  const bool scan = components <= kScanComponents;
  Array<Box2> boxes(ne);
  for (int e = 0; e < ne; e++) {
    const auto& edge = g_.edges_[e];
    boxes[e] = scan ? loose_edge_box(vertices_.circle(edge.circle), vertices_.vertex(edge.src),
                                     vertices_.vertex(edge.dst))
                    : arc_box(edge.circle, edge.src, edge.dst, true);
  }
  std::optional<Ref<BoxTree<Vec2>>> tree;
  if (!scan) tree = new_<BoxTree<Vec2>>(boxes.raw(), 4);

  Array<int> stack;
  for (int c = 0; c < components; c++) {
    check_interrupts();
    const ExactPoint& p = best_point[c];
    RayHit best;
    const auto consider = [&](RayHit&& hit) {
      if (best.kind == RayHit::None || compare_x(hit.point, best.point) > 0) best = std::move(hit);
    };
    const auto try_edge = [&](int e) {
      const auto& edge = g_.edges_[e];
      const ExactCircle& circle = vertices_.circle(edge.circle);
      const auto at_vertex = [&](int v) {
        if (compare_x(point(v), p) >= 0) return;
        RayHit hit;
        hit.kind = RayHit::AtVertex;
        hit.point = point(v);
        hit.vertex = v;
        consider(std::move(hit));
      };
      const int count = horizontal_hit_count(circle, p);
      if (count < 0) {  // a horizontal line through p: only its ends can be first
        at_vertex(edge.src);
        at_vertex(edge.dst);
        return;
      }
      for (int root = -1; root <= 1; root++) {
        if (count == 0 || (count == 1) != (root == 0)) continue;
        const ExactPoint h = ExactPoint::hit(circle, p, root);
        if (compare_x(h, p) >= 0) continue;
        if (edge.src != edge.dst || circle.is_line()) {
          if (compare_along(circle, point(edge.src), h) == 0) {
            at_vertex(edge.src);
            continue;
          }
          if (compare_along(circle, h, point(edge.dst)) == 0) {
            at_vertex(edge.dst);
            continue;
          }
          if (!arc_contains(edge.circle, edge.src, edge.dst, true, h)) continue;
        } else if (compare_along(circle, point(edge.src), h) == 0) {
          at_vertex(edge.src);  // a loop around a whole circle
          continue;
        }
        RayHit hit;
        hit.kind = count == 1 && !circle.is_line() ? RayHit::Touch : RayHit::Crossing;
        hit.point = h;
        hit.edge = e;
        hit.root = root;
        consider(std::move(hit));
      }
    };
    // Nothing of the component itself lies left of its leftmost point, and
    // the exact tests would have to tell p from its own hits.
    const auto may_hit = [&](int e) {
      const Box2& b = boxes[e];
      return component_of_vertex_[g_.edges_[e].src] != c && b.min.y <= p.y.hi && b.max.y >= p.y.lo() &&
             b.min.x <= p.x.hi && (best.kind == RayHit::None || b.max.x >= best.point.x.lo());
    };
    if (scan) {
      for (int e = 0; e < ne; e++)
        if (may_hit(e)) try_edge(e);
    }
    // Search the tree nearest first: nodes whose boxes reach furthest right.
    stack.clear();
    if (tree) stack.append(BoxTree<Vec2>::root());
    while (!stack.empty()) {
      const int node = stack.pop();
      const Box2& box = (*tree)->box(node);
      if (box.min.y > p.y.hi || box.max.y < p.y.lo() || box.min.x > p.x.hi) continue;
      if (best.kind != RayHit::None && box.max.x < best.point.x.lo()) continue;
      if ((*tree)->is_leaf(node)) {
        for (const int e : (*tree)->prims(node))
          if (may_hit(e)) try_edge(e);
      } else {
        const Vector<int, 2> children = (*tree)->children(node);
        const bool second_first = (*tree)->box(children.y).max.x > (*tree)->box(children.x).max.x;
        stack.append(second_first ? children.x : children.y);
        stack.append(second_first ? children.y : children.x);
      }
    }
    // The face on the +x side of what the ray met.
    int side = -1;
    switch (best.kind) {
      case RayHit::None: break;
      case RayHit::AtVertex: side = halfedge_before(best.vertex, Vec2i64(1, 0)); break;
      case RayHit::Touch: side = 2 * best.edge + 1; break;
      case RayHit::Crossing: {
        const ExactCircle& circle = vertices_.circle(g_.edges_[best.edge].circle);
        const bool upward = circle.is_line() ? circle.direction.y > 0 : best.root > 0;
        side = 2 * best.edge + (upward ? 1 : 0);
        break;
      }
    }
    container_cycle_[c] = side < 0 ? -1 : cycle_[side];
  }
}

void ArrangementBuilder::assign_faces_and_depths() {
  const int nh = g_.halfedge_count(), components = outer_cycle_.size();
  Array<int> component_of_cycle(cycle_count_, -1);
  for (int c = 0; c < components; c++) component_of_cycle[outer_cycle_[c]] = c;
  // Bounded faces in cycle order; face 0 is the unbounded one.
  Array<int> face_of_cycle(cycle_count_, -1);
  int faces = 1;
  for (int y = 0; y < cycle_count_; y++)
    if (component_of_cycle[y] < 0) face_of_cycle[y] = faces++;
  // An outer cycle belongs to the face around its component.
  Array<int> chain;
  for (int y = 0; y < cycle_count_; y++) {
    chain.clear();
    int z = y;
    int face = -1;
    while (face_of_cycle[z] < 0) {
      chain.append(z);
      GEODE_ASSERT(chain.size() <= components, "components contain each other");
      const int container = container_cycle_[component_of_cycle[z]];
      if (container < 0) {
        face = 0;
        break;
      }
      z = container;
    }
    if (face < 0) face = face_of_cycle[z];
    for (const int w : chain) face_of_cycle[w] = face;
  }
  g_.faces_.resize(nh);
  for (int h = 0; h < nh; h++) g_.faces_[h] = face_of_cycle[cycle_[h]];

  // Depths outward from the unbounded face, across every halfedge.
  Array<int> count(faces, 0);
  for (int h = 0; h < nh; h++) count[g_.faces_[h]]++;
  Nested<HalfedgeId> halfedges_of_face(count.raw());
  std::fill(count.begin(), count.end(), 0);
  for (int h = 0; h < nh; h++) halfedges_of_face(g_.faces_[h], count[g_.faces_[h]]++) = h;
  g_.depths_ = Array<int>(faces, 0);
  Array<char> reached(faces, 0);
  std::queue<int> queue;
  queue.push(0);
  reached[0] = 1;
  while (!queue.empty()) {
    const int f = queue.front();
    queue.pop();
    for (const HalfedgeId h : halfedges_of_face[f]) {
      const int other = g_.faces_[PlanarArcGraph::reverse(h)];
      const int depth = g_.depths_[f] - g_.weight(h);
      if (!reached[other]) {
        reached[other] = 1;
        g_.depths_[other] = depth;
        queue.push(other);
      } else {
        GEODE_ASSERT(g_.depths_[other] == depth, "inconsistent face depths");
      }
    }
  }
  GEODE_ASSERT(std::all_of(reached.begin(), reached.end(), [](char r) { return r != 0; }), "a face out of reach");
}

}  // namespace geode

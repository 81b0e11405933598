// Box trees over the simplices of a mesh: segments in the plane or in space,
// and triangles in space.
#pragma once

#include <limits>
#include <vector>

#include "geode/trees/box_tree.h"
#include "geode/core/huge_page_allocator.h"
#include "geode/shapes/ray.h"
#include "geode/shapes/segment.h"
#include "geode/shapes/segment_soup.h"
#include "geode/shapes/triangle.h"
#include "geode/shapes/triangle_soup.h"
#include "geode/math/tuple.h"

namespace geode {

template<class TV, int d> class SimplexTree;

template<class TV> class SimplexTree<TV, 1> : public BoxTree<TV> {
 public:
  using T = typename TV::Scalar;

  SimplexTree(Ref<const SegmentSoup> mesh, Array<TV> X, int leaf_size);

  const Ref<const SegmentSoup> mesh;
  const Array<TV> X;

  Segment<TV> simplex(int i) const {
    const Vector<int, 2> e = mesh->elements()[i];
    return Segment<TV>(X[e.x], X[e.y]);
  }

  // Planar trees only: whether the point lies inside the closed curves the
  // segments form, by the parity of crossings of a ray towards +x (direction
  // of the segments does not matter). Points exactly on a segment may go
  // either way.
  bool inside(const TV& point) const;

  // The nearest point of any segment at most max_distance away, with the
  // segment's index; index -1 (and a NaN point) when there is none.
  Tuple<TV, int> closest_point(const TV& query, T max_distance = std::numeric_limits<T>::infinity()) const;

 private:
  static Array<Box<TV>> segment_boxes(const SegmentSoup& mesh, const Array<TV>& X);
};

// Ray queries take a thickness: a triangle counts as hit when the ray passes
// within that distance of it (see Triangle::intersection), so rays through
// edges and corners of a closed mesh are not lost between triangles.
template<> class SimplexTree<Vec3, 2> : public BoxTree<Vec3> {
 public:
  SimplexTree(Ref<const TriangleSoup> mesh, Array<Vec3> X, int leaf_size);

  const Ref<const TriangleSoup> mesh;
  const Array<Vec3> X;

  Triangle<Vec3> simplex(int i) const {
    const Vec3i t = mesh->elements()[i];
    return Triangle<Vec3>(X[t.x], X[t.y], X[t.z]);
  }

  // Every triangle the ray hits, as (distance along the ray, triangle index),
  // ordered by distance and then by index.
  Array<Tuple<real, int>> intersections(const Ray<Vec3>& ray, real thickness) const;

  // The nearest hit, (+inf, -1) when there is none: the first of
  // intersections(), with the same distance. Nearer boxes are searched
  // first and farther ones are skipped, so a pick costs O(log n) typically.
  Tuple<real, int> first_intersection(const Ray<Vec3>& ray, real thickness = 0) const;

  // Whether the point lies inside the closed surfaces the triangles form, by
  // the parity of crossings of a ray. Rays that graze an edge, a corner or
  // the plane of a triangle are replaced by others. Points exactly on a
  // triangle may go either way.
  bool inside(const Vec3& point) const;

  // The nearest point of any triangle at most max_distance away, with the
  // triangle's index; index -1 (and a NaN point) when there is none.
  Tuple<Vec3, int> closest_point(const Vec3& query,
                                 real max_distance = std::numeric_limits<real>::infinity()) const;

 private:
  // Ray searches walk a tree of their own, split for rays (see RayBuild),
  // with eight children per node, their boxes rounded outward to floats,
  // and the leaves' triangles stored in leaf order, all on huge pages: a
  // pick into a large mesh is bound by memory reads, which the few, compact
  // levels keep few.
  static constexpr int ray_width = 8;
  struct alignas(64) RayNode {
    float min[3][ray_width], max[3][ray_width];  // per axis, per child
    int child[ray_width];  // a node of ray_nodes_, the first place in leaf order, or -1 (unused)
    int count[ray_width];  // triangles of a leaf child; 0 for a node
  };
  // A triangle as its first corner and its edges from there, ready for the
  // ray crossing test, with its index (kept here rather than in an array
  // of its own, which would cost every triangle tested another read).
  struct LeafTriangle {
    Vec3 x0, e1, e2;
    int prim;
  };
  static Array<Box3> triangle_boxes(const TriangleSoup& mesh, const Array<Vec3>& X);
  struct RayBuild;
  struct Building;
  static Building start_building(const TriangleSoup& mesh, const Array<Vec3>& X);
  SimplexTree(Ref<const TriangleSoup> mesh, Array<Vec3>&& X, int leaf_size, Building&& building);
  void build_ray_nodes(const RayBuild& build);
  int add_ray_node(const RayBuild& build, int node);
  // Sets child slot k of ray node r to the binary node of the build.
  void set_ray_child(const RayBuild& build, int r, int k, int node);
  // Calls visit(place) for the places in leaf order of the triangles in
  // leaves whose boxes, grown by thickness, the ray meets before limit;
  // nearer boxes first. visit returns the new limit, so a search for the
  // nearest hit narrows as it goes.
  template<class F> void walk(const Ray<Vec3>& ray, real thickness, F&& visit) const;
  // The same with the slab tests of the nodes' children given (see the
  // classes of the .cpp file).
  template<class Slabs, class F> void walk(const Ray<Vec3>& ray, const Slabs& slabs, F& visit) const;
  // Whether the ray hits the triangle at the place in leaf order
  // (Triangle::intersection).
  bool hits(const Ray<Vec3>& ray, int place, real thickness, real& t) const;

  std::vector<RayNode, HugePageAllocator<RayNode>> ray_nodes_;
  std::vector<LeafTriangle, HugePageAllocator<LeafTriangle>> leaf_triangles_;  // in leaf order
  real ray_extent_ = 0;  // the largest size of a coordinate of the ray tree's boxes
};

}  // namespace geode

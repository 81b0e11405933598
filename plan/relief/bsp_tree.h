// An auto-partitioning BSP tree over the triangles of a triangulation (or a
// list of polygons) that tells points in front of the surface from points
// behind it and on it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "relief/point3.h"
#include "relief/triangle.h"

namespace qvd::CT_Geometry {

class Triangulation;

// x is on the plane when |n . x + d| < t, in front when above t.
struct BspPlane {
  double offset = 0;
  Vector3 normal;
};

struct BspPolygon {
  std::vector<Point3> points;  // corners in order, not closed
  std::vector<TriangleId> ids;
};

struct BspNode {
  std::unique_ptr<BspPlane> plane;  // none when only degenerate polygons arrived
  std::unique_ptr<BspNode> front, back;
  std::vector<TriangleId> ids;  // polygons lying in the plane
};

// Split results of a polygon by a plane.
enum BspSplit { kAllOnPlane = 0, kSplit = 1, kToFront = 2, kToBack = 3 };
// Point classes.
enum BspClass { kBspEmpty = 0, kOnSurface = 7, kInFront = 9, kBehind = 10 };

class BspTree {
 public:
  // The tree over every triangle, or null with the error text set (for
  // example "BSP Build Fail Due To high No. Of Triangles " when the tree
  // would be deeper than the depth limit).
  static std::unique_ptr<BspTree> build(const Triangulation& mesh, std::string& error,
                                        const ToleranceSettings& tolerance, int depthLimit);
  static std::unique_ptr<BspTree> build(const std::vector<BspPolygon>& polygons, std::string& error,
                                        const ToleranceSettings& tolerance, int depthLimit);

  // 0 for a tree without a plane at its root, else 9 in front, 10 behind,
  // 7 on the surface.
  int classifyPoint(const Point3& p) const;

  const BspNode* root() const { return root_.get(); }
  const Triangulation* triangulation() const { return triangulation_; }

 private:
  const Triangulation* triangulation_ = nullptr;
  std::unique_ptr<BspNode> root_;
  ToleranceSettings tolerance_;
};

// The plane of the largest cross product of consecutive corner triples.
BspPlane polygonPlane(const BspPolygon& polygon);
// Splits the polygon by the plane; front and back receive the halves.
BspSplit splitPolygon(const BspPolygon& polygon, const BspPlane& plane, double tolerance, BspPolygon& front,
                      BspPolygon& back);
// With a non-zero selector the axis plane (selector mod 3) through the
// centre of the polygons' box, else the plane of the first usable polygon,
// which is taken off the list with every degenerate one before it (their ids
// go to ids). False when no polygon has a plane.
bool choosePlane(std::vector<BspPolygon>& polygons, size_t& first, int selector, BspPlane& plane,
                 std::vector<TriangleId>& ids);

}  // namespace qvd::CT_Geometry

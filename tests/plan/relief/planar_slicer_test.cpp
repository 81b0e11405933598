/*
 * Tests cutting a triangle mesh into evenly spaced plane sections, from the placing of the planes,
 * through the segment in which two triangles meet, to the joining of segments into polylines.
 * Whole slices are judged by their contour count and enclosed area against formulas for a box, a
 * sphere and a torus. Polylines are matched to their plane through the name "Slice_" plus the
 * plane's index.
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "relief/planar_slicer.h"
#include "stl_fixtures.h"

namespace qvd::CT_Geometry {
namespace {

using relief_test::meshOf;

// Signed area of a polyline projected on the plane perpendicular to axis (0 x, 1 y, 2 z).
double projectedArea(const PLC& plc, int axis) {
  // Taking the axes in cyclic order keeps the sign consistent: counter-clockwise as seen from the
  // positive end of the axis is positive.
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  const auto& p = plc.points();
  double area = 0;
  // The sum does not wrap from the last point to the first, so a contour must repeat its start to
  // be measured in full. Fewer than two points give 0.
  for (size_t i = 0; i + 1 < p.size(); i++) area += p[i][a] * p[i + 1][b] - p[i + 1][a] * p[i][b];
  return area / 2;
}

// Needs at least one point; a polyline of a single point counts as closed.
bool isClosed(const PLC& plc) { return equalWithin(plc.points().front(), plc.points().back(), 1e-8); }

std::vector<std::unique_ptr<PLC>> slice(const Triangulation& mesh, const Vector3& axis, int count) {
  PlanarSlicer slicer;
  slicer.init(mesh, axis, count);
  std::vector<std::unique_ptr<PLC>> polylines;
  EXPECT_TRUE(PLC::sliceTriangulation(slicer, polylines).ok());
  // The polylines are held by the vector, not by the slicer, so they can be returned after the
  // release.
  slicer.release();
  return polylines;
}

TEST(PlanarSlicerTest, PlanesSitAtTheCentresOfEqualBins) {
  const auto mesh = meshOf(relief_test::boxFacets({0, 0, 2}, {1, 1, 6}));
  PlanarSlicer slicer;
  std::vector<SlicePlane> planes;
  // The axis has length 2 on purpose: the planes must still get a unit normal and offsets in model
  // lengths.
  slicer.init(*mesh, Vector3(0, 0, 2), 2);
  slicer.computePlanes(planes);
  ASSERT_EQ(planes.size(), 2u);
  EXPECT_DOUBLE_EQ(planes[0].offset, 3);  // c - h/2 with c = 4, h = 2
  EXPECT_DOUBLE_EQ(planes[1].offset, 5);
  EXPECT_TRUE(planes[0].normal == Vector3(0, 0, 1));
  // The same slicer and vector are used again, so init must replace the earlier setup and
  // computePlanes the earlier planes: five are expected, not seven. Bins of 4 / 5 = 0.8 put the
  // first centre at 2 + 0.4 = 2.4.
  slicer.init(*mesh, Vector3(0, 0, 1), 5);
  slicer.computePlanes(planes);
  const double kOffsets[] = {2.4, 3.2, 4, 4.8, 5.6};
  ASSERT_EQ(planes.size(), 5u);
  for (int i = 0; i < 5; i++) EXPECT_NEAR(planes[i].offset, kOffsets[i], 1e-12);
}

TEST(PlanarSlicerTest, PlaneTrianglesOfTheAxes) {
  const auto mesh = meshOf(relief_test::boxFacets({0, 0, 0}, {1, 1, 1}));
  PlanarSlicer slicer;
  slicer.init(*mesh, Vector3(0, 0, 1), 2);
  struct Case {
    SlicePlane plane;
    Point3 p0, p1, p2;
  };
  // Each triangle winds counter-clockwise about its plane's normal. That is why the y case starts
  // at +1000: running the other way would turn its normal to -y.
  const Case kCases[] = {
      {{7, {0, 0, 1}}, {-1000, -1000, 7}, {1000, -1000, 7}, {0, 1500, 7}},
      {{7, {1, 0, 0}}, {7, -1000, -1000}, {7, 1000, -1000}, {7, 0, 1500}},
      {{7, {0, 1, 0}}, {1000, 7, -1000}, {-1000, 7, -1000}, {0, 7, 1500}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.plane.normal.x);
    Point3 p0, p1, p2;
    slicer.planeTriangle(c.plane, p0, p1, p2);
    EXPECT_TRUE(p0 == c.p0);
    EXPECT_TRUE(p1 == c.p1);
    EXPECT_TRUE(p2 == c.p2);
  }
}

TEST(PlanarSlicerTest, SlicesOfACubeASphereAndATorusMatchTheirSections) {
  struct Case {
    const char* name;
    std::vector<relief_test::Facet> facets;
    int count;
    // The expected number of closed contours and their total absolute area
    // at plane i (offset z), with a relative tolerance.
    std::function<std::pair<int, double>(double z)> section;
    double tolerance;
  };
  // At height z the torus tube is w to either side of R, so its rings have radii R + w and R - w.
  // Their areas are added, not subtracted, because the test sums absolute areas: at z = 0 the
  // rings of 13 and 7 give pi * (169 + 49). The round shapes get 1% of tolerance for their flat
  // facets, the box practically none.
  const double R = 10, r = 3;
  const Case kCases[] = {
      {"cube", relief_test::boxFacets({-2, -3, 0}, {4, 5, 6}), 5,
       [](double) { return std::make_pair(1, 6.0 * 8.0); }, 1e-9},
      {"sphere", relief_test::sphereFacets({0, 0, 0}, 5, 64, 128), 7,
       [](double z) { return std::make_pair(1, M_PI * (25 - z * z)); }, 0.01},
      // Closed contours are counted per ring: two rings (outer and inner).
      {"torus", relief_test::torusFacets({0, 0, 0}, float(R), float(r), 128, 64), 5,
       [R, r](double z) {
         const double w = std::sqrt(r * r - z * z);
         return std::make_pair(2, M_PI * ((R + w) * (R + w) + (R - w) * (R - w)));
       },
       0.01},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto mesh = meshOf(c.facets);
    const auto polylines = slice(*mesh, Vector3(0, 0, 1), c.count);
    // A second slicer with the same arguments yields the offsets of the planes that slice() cut
    // at.
    PlanarSlicer slicer;
    slicer.init(*mesh, Vector3(0, 0, 1), c.count);
    std::vector<SlicePlane> planes;
    slicer.computePlanes(planes);
    for (int k = 0; k < c.count; k++) {
      SCOPED_TRACE(k);
      int contours = 0;
      double area = 0;
      for (const auto& plc : polylines) {
        if (plc->name() != "Slice_" + std::to_string(k)) continue;
        EXPECT_TRUE(isClosed(*plc));
        contours++;
        area += std::abs(projectedArea(*plc, 2));
        for (const Point3& p : plc->points()) EXPECT_NEAR(p.z, planes[k].offset, 1e-9);
      }
      const auto [expectedContours, expectedArea] = c.section(planes[k].offset);
      EXPECT_EQ(contours, expectedContours);
      EXPECT_NEAR(area, expectedArea, c.tolerance * expectedArea);
    }
  }
}

TEST(PlanarSlicerTest, SlicingIsReproducibleAndAlongEveryAxis) {
  const auto mesh = meshOf(relief_test::torusFacets({1, 2, 3}, 10, 3, 48, 24));
  const auto first = slice(*mesh, Vector3(1, 0, 0), 6), second = slice(*mesh, Vector3(1, 0, 0), 6);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); i++) {
    EXPECT_EQ(first[i]->name(), second[i]->name());
    ASSERT_EQ(first[i]->points().size(), second[i]->points().size());
    for (size_t j = 0; j < first[i]->points().size(); j++)
      EXPECT_TRUE(first[i]->points()[j] == second[i]->points()[j]);
  }
  // Along y the torus shows two tube sections near its middle planes.
  const auto alongY = slice(*mesh, Vector3(0, 1, 0), 4);
  // The torus spans 26 along y, so four bins are 6.5 wide and Slice_1 lies 3.25 from the centre.
  // That is within the inner radius of 7, so it cuts the tube twice.
  int middle = 0;
  for (const auto& plc : alongY) middle += plc->name() == "Slice_1";
  EXPECT_EQ(middle, 2);
}

TEST(PlanarSlicerTest, AModelBeyondTheFixedPlaneTriangleIsCutWhole) {
  // The box reaches x = 3000 and y = 2000, past the plane triangle with corners at 1000 that a
  // small model gets. Unless the triangle grows with the model, the contours come out cut short or
  // open.
  const auto mesh = meshOf(relief_test::boxFacets({0, 0, 0}, {3000, 2000, 10}));
  const auto polylines = slice(*mesh, Vector3(0, 0, 1), 3);
  ASSERT_EQ(polylines.size(), 3u);
  for (const auto& plc : polylines) {
    EXPECT_TRUE(isClosed(*plc));
    EXPECT_NEAR(std::abs(projectedArea(*plc, 2)), 3000.0 * 2000.0, 1e-6);
  }
}

TEST(PlanarSlicerTest, CutsThroughAVertexOrInAFaceGiveNoSegment) {
  const Point3 plane[3] = {{-10, -10, 0}, {10, -10, 0}, {0, 15, 0}};
  Segment segment;
  const Point3 corner[3] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}};
  EXPECT_EQ(intersectionSegment(plane, corner, segment).message, "No Intersection");
  const Point3 inPlane[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  EXPECT_EQ(intersectionSegment(plane, inPlane, segment).message, "No Intersection");
  // One corner lies below the plane and two above, so the cut runs between the midpoints (0.5, 0,
  // 0) and (0, 0.5, 0), which are sqrt(0.5) apart.
  const Point3 crossing[3] = {{0, 0, -1}, {1, 0, 1}, {0, 1, 1}};
  EXPECT_TRUE(intersectionSegment(plane, crossing, segment).ok());
  EXPECT_NEAR(std::sqrt(squaredDistance(segment.first, segment.second)), std::sqrt(0.5), 1e-12);
}

TEST(PlanarSlicerTest, StitchingJoinsEndsWithinTheLargestToleranceAndKeepsGapsApart) {
  const auto mesh = meshOf(relief_test::boxFacets({0, 0, 0}, {1, 1, 1}));
  PlanarSlicer slicer;
  // The box only sets the slicer up; the segments to join are written by hand.
  slicer.init(*mesh, Vector3(0, 0, 1), 2);
  // A square whose corners miss by 1e-5 and 2e-4, and a segment far away.
  std::vector<Segment> segments = {{{0, 0, 0}, {1, 0, 0}},
                                   {{1, 0, 0}, {1, 1 - 1e-5, 0}},
                                   {{5, 5, 0}, {6, 5, 0}},
                                   {{0, 1, 0}, {1, 1, 0}},
                                   {{0, 1 + 2e-4, 0}, {0, 0, 0}}};
  std::vector<std::unique_ptr<PLC>> out;
  // The fourth segment runs against the others, from (0, 1) to (1, 1), so it can only be joined by
  // its far end. The unrelated segment in the middle shows that input order does not matter.
  ASSERT_TRUE(slicer.buildChains(segments, out, false).ok());
  // The input is consumed, so a caller that still needs the segments must keep a copy.
  EXPECT_TRUE(segments.empty());
  ASSERT_EQ(out.size(), 2u);
  // Four joined segments give five points: the last is kept beside the first even where the chain
  // closes, and the two may differ by the joining tolerance.
  EXPECT_EQ(out[0]->points().size(), 5u);
  EXPECT_TRUE(equalWithin(out[0]->points().front(), out[0]->points().back(), 1e-3));
  EXPECT_EQ(out[1]->points().size(), 2u);
  // Only closed chains are kept on request.
  segments = {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 1, 0}, {0, 0, 0}}, {{5, 5, 0}, {6, 5, 0}}};
  out.clear();
  slicer.buildChains(segments, out, true);
  // The triangle closes and stays with its start repeated, making four points; the lone segment is
  // open and is dropped.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->points().size(), 4u);
  EXPECT_EQ(out[0]->entityType(), 1);
  EXPECT_EQ(out[0]->colour(), (std::array<int, 4>{0, 0, 0, 255}));
}

}  // namespace
}  // namespace qvd::CT_Geometry

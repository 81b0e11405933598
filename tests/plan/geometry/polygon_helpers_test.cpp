/*
 * Pins down the polygon helpers with small inputs worked out by hand: winding, closest points,
 * matrix mapping, box fitting, index lists, subdivision and translation. Two constant triangles of
 * opposite winding feed several tests, so one call meets both orientations. Larger sets of inputs
 * sit in case tables whose names or flags go into the failure trace. Empty polygons, empty boxes
 * and NaN are part of the expected behaviour here, not errors.
 */
#include "geometry/polygon_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geode/shapes/polygon.h"
#include "geometry_test_support.h"

namespace qvd {
namespace {

using namespace testing;

// Twice the signed area is 4 * 3 = 12 here and 0 * 0 - 3 * 4 = -12 for the next triangle, so the
// first runs counter-clockwise and the second clockwise.
const Array<Vec2> kCcwTriangle{Vec2(0, 0), Vec2(4, 0), Vec2(0, 3)};
const Array<Vec2> kCwTriangle{Vec2(10, 0), Vec2(10, 3), Vec2(14, 0)};

// The three calls work on the same object, so each expectation starts from the previous result.
// Reversal turns the whole list round: the last point becomes the first, and a polygon reversed
// twice is back to its original start point.
TEST(OrientPolygonsTest, ReversesPolygonsOfTheWrongOrientationOnly) {
  Nested<Vec2> polygons = nested<Vec2>({kCcwTriangle, {}, kCwTriangle});
  orient_polygons_ccw(polygons);
  EXPECT_EQ(polygons, nested<Vec2>({kCcwTriangle, {}, {Vec2(14, 0), Vec2(10, 3), Vec2(10, 0)}}));
  orient_polygons_cw(polygons);
  EXPECT_EQ(polygons, nested<Vec2>({{Vec2(0, 3), Vec2(4, 0), Vec2(0, 0)}, {}, kCwTriangle}));
  reverse_polygons(polygons);
  EXPECT_EQ(polygons, nested<Vec2>({kCcwTriangle, {}, {Vec2(14, 0), Vec2(10, 3), Vec2(10, 0)}}));
}

TEST(ClosestPointOnPolygonsTest, FindsTheFirstOfTheClosestSegments) {
  const real nan = std::numeric_limits<real>::quiet_NaN();
  const Array<Vec2> square{Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10)};
  struct Case {
    const char* name;
    Vec2 point;
    Nested<Vec2> polygons;
    Vec2 expected;
  };
  const Case kCases[] = {
      {"no polygons", Vec2(1, 1), {}, Vec2(nan, nan)},
      {"only empty polygons", Vec2(1, 1), {{}, {}}, Vec2(nan, nan)},
      {"one-point polygon", Vec2(1, 1), {{Vec2(3, 4)}}, Vec2(3, 4)},
      {"on the closing segment", Vec2(-2, 4), nested<Vec2>({square}), Vec2(0, 4)},
      // Equally far from all sides: the closing segment is visited first.
      {"centre ties go to the closing segment", Vec2(5, 5), nested<Vec2>({square}), Vec2(0, 5)},
      {"nearest of two polygons", Vec2(9, 1), nested<Vec2>({kCcwTriangle, kCwTriangle}),
       Vec2(10, 1)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Vec2 result = closest_point_on_polygons(c.point, c.polygons);
    // NaN never compares equal, not even to itself, so the cases without any point need a test of
    // their own.
    if (geode::is_nan(c.expected)) {
      EXPECT_TRUE(std::isnan(result.x) && std::isnan(result.y));
    } else {
      expect_near(result, c.expected);
    }
  }
}

TEST(TransformPointsTest, MapsThroughTheHomogeneousMatrix) {
  // The third row makes the divisor depend on x: (2, 1) maps to (5, 2) with divisor 0.5 * 2 + 1 =
  // 2, hence (2.5, 1).
  const geode::Matrix<real, 3> matrix(2, 0, 1,   //
                                      0, 3, -1,  //
                                      0.5, 0, 1);
  EXPECT_EQ(transform_points(matrix, Array<Vec2>{Vec2(0, 0), Vec2(2, 1)}),
            (Array<Vec2>{Vec2(1, -1), Vec2(2.5, 1)}));
}

TEST(BoxFitMatrixTest, ScalesUniformlyAndCentres) {
  // The width would allow a scale of 4 / 2 = 2 and the height 4 / 1 = 4; the smaller one keeps a
  // inside b. Centre (1, 0.5) scaled by 2 must land on (12, 12), which gives the offsets 10 and
  // 11.
  const geode::Box2 a(Vec2(0, 0), Vec2(2, 1)), b(Vec2(10, 10), Vec2(14, 14));
  const geode::Matrix<real, 3> fit = box_fit_matrix(a, b);
  EXPECT_EQ(fit, (geode::Matrix<real, 3>(2, 0, 10, 0, 2, 11, 0, 0, 1)));
  EXPECT_EQ(transform_points(fit, Array<Vec2>{a.min, a.max}),
            (Array<Vec2>{Vec2(10, 11), Vec2(14, 13)}));
  // A default Box2 is empty and has no size to scale by, so an empty box on either side gives the
  // identity.
  for (const auto& [x, y] : {std::pair(a, geode::Box2()), std::pair(geode::Box2(), b)})
    EXPECT_EQ(box_fit_matrix(x, y), (geode::Matrix<real, 3>::identity()));
}

TEST(IndexListsTest, ShareOnePointArrayAndRepeatTheFirstIndexWhenClosed) {
  const Nested<Vec2> triangles = nested<Vec2>({kCcwTriangle, kCwTriangle});
  struct Case {
    bool closed;
    Nested<int> lists;
  };
  const Case kCases[] = {{true, {{0, 1, 2, 0}, {3, 4, 5, 3}}}, {false, {{0, 1, 2}, {3, 4, 5}}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.closed);
    const auto [points, lists] = polygons_to_index_lists(triangles, c.closed);
    EXPECT_EQ(points, triangles.flat);
    EXPECT_EQ(lists, c.lists);
    const Nested<Vec2> back = polygons_from_index_lists(points, lists);
    EXPECT_EQ(back[1][0], kCwTriangle[0]);
    // Going back does not drop the repeated index: each closed triangle returns with 4 points, 8
    // in all.
    EXPECT_EQ(back.total_size(), c.closed ? 8 : 6);
  }
  // Closing a one-point polygon still repeats its index, while an empty polygon has no first index
  // to repeat.
  const auto [points, lists] = polygons_to_index_lists(Nested<Vec2>{{}, {Vec2(1, 1)}}, true);
  EXPECT_EQ(lists, (Nested<int>{{}, {0, 0}}));
}

// Each step covers spacing / length = 0.1 of what is left, so after n steps x is 10 - 10 * 0.9^n.
// After 22 steps 0.985 is left, the first remainder below the spacing of 1, and b follows as point
// 23. The start point is not listed.
TEST(SubdivideSegmentTest, StepsShrinkByTheSpacingRatioAndEndAtB) {
  const Array<Vec2> points = subdivide_segment(Vec2(0, 0), Vec2(10, 0), 1);
  ASSERT_EQ(points.size(), 23);
  expect_near(points[0], Vec2(1, 0));
  expect_near(points[1], Vec2(1.9, 0));
  expect_near(points[2], Vec2(2.71, 0));
  EXPECT_NEAR(points[21].x, 10 - 10 * std::pow(0.9, 22), 1e-12);
  EXPECT_EQ(points.back(), Vec2(10, 0));
}

TEST(SubdivideSegmentTest, DegenerateInputsGiveShortListsAndAlwaysEnd) {
  const real inf = std::numeric_limits<real>::infinity(),
             nan = std::numeric_limits<real>::quiet_NaN();
  struct Case {
    const char* name;
    Vec2 a, b;
    real spacing;
    Array<Vec2> expected;
  };
  const Case kCases[] = {
      {"points within 0.001", Vec2(0, 0), Vec2(0.0005, 0.0009), 1, {}},
      {"spacing beyond the length", Vec2(0, 0), Vec2(0.5, 0), 1, {Vec2(0, 0), Vec2(0.5, 0)}},
      {"infinite length", Vec2(0, 0), Vec2(inf, 0), 1, {}},
      {"spacing 0", Vec2(0, 0), Vec2(1, 0), 0, {}},
      {"negative spacing", Vec2(0, 0), Vec2(1, 0), -1, {}},
      {"NaN spacing", Vec2(0, 0), Vec2(1, 0), nan, {}},
      // Steps below the coordinates' resolution do not move: b follows at once.
      {"steps below the rounding", Vec2(1e15, 0), Vec2(1e15 + 10, 0), 0.001, {Vec2(1e15 + 10, 0)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(subdivide_segment(c.a, c.b, c.spacing), c.expected);
  }
}

TEST(TranslatePolygonsTest, KeepsTheShapeAndLeavesTheInputAlone) {
  const Nested<Vec2> polygons = nested<Vec2>({kCcwTriangle, {}, {Vec2(7, 7)}});
  EXPECT_EQ(translate_polygons(polygons, Vec2(1, -1)),
            nested<Vec2>({{Vec2(1, -1), Vec2(5, -1), Vec2(1, 2)}, {}, {Vec2(8, 6)}}));
  // The result must be a separate copy: a shift done in place would show up here.
  EXPECT_EQ(polygons, nested<Vec2>({kCcwTriangle, {}, {Vec2(7, 7)}}));
}

}  // namespace
}  // namespace qvd

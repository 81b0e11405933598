/*
 * Checks the basic containers and vector helpers: boxes, planar and spatial vectors, arrays and
 * nested arrays. Boxes are closed, and an empty one is marked by inverted corners. A nested array
 * keeps its lists end to end in one flat array, with an offsets array marking where each begins
 * and ends.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "geode/shapes/box.h"
#include "geode/math/nested.h"
#include "support/not_a_number.h"

namespace geode {
namespace {

constexpr real kMax = std::numeric_limits<real>::max();
using test_support::kNaN;

TEST(BoxTest, DefaultBoxIsTheEmptyBox) {
  const Box2 box;
  // With the corners inverted at the largest finite values, the first point added replaces both of
  // them without a special case.
  EXPECT_EQ(box.min, Vec2(kMax, kMax));
  EXPECT_EQ(box.max, Vec2(-kMax, -kMax));
  EXPECT_EQ(Box2::empty_box(), box);
  EXPECT_TRUE(box.empty());
  EXPECT_FALSE(box.contains(Vec2(0, 0)));
  EXPECT_FALSE(box.intersects(Box2(Vec2(-1, -1), Vec2(1, 1))));
  // Adding 1 to a number of this size is lost in rounding, so the corners stay inverted.
  EXPECT_TRUE(box.thickened(1.0).empty());
}

TEST(BoxTest, EnlargingTheEmptyBoxGivesThePoint) {
  Box2 box;
  box.enlarge(Vec2(2, -3));
  EXPECT_EQ(box, Box2(Vec2(2, -3)));
  box.enlarge(Vec2(-1, 4));
  EXPECT_EQ(box, Box2(Vec2(-1, -3), Vec2(2, 4)));
  EXPECT_EQ(box.center(), Vec2(0.5, 0.5));
  EXPECT_EQ(box.sizes(), Vec2(3, 7));
}

TEST(BoxTest, NaNCornersMakeTheBoxEmptyAndNaNPointsAreIgnored) {
  struct Case {
    const char* name;
    Box2 box;
    bool empty;
  };
  // Comparisons with NaN are false, so a plain min > max test would take the first two boxes for
  // non-empty ones.
  const Case kCases[] = {
      {"NaN min", Box2(Vec2(kNaN, 0), Vec2(1, 1)), true},
      {"NaN max", Box2(Vec2(0, 0), Vec2(1, kNaN)), true},
      {"min above max", Box2(Vec2(0, 2), Vec2(1, 1)), true},
      {"point box", Box2(Vec2(1, 1)), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.box.empty(), c.empty);
    EXPECT_EQ(c.box.contains(Vec2(0.5, 0.5)) || c.box.contains(Vec2(1, 1)), !c.empty);
  }
  Box2 box(Vec2(0, 0), Vec2(1, 1));
  // NaN is ignored per component: x keeps its range while y still grows to 5.
  box.enlarge(Vec2(kNaN, 5));
  EXPECT_EQ(box, Box2(Vec2(0, 0), Vec2(1, 5)));
}

TEST(BoxTest, ClosedTestsCountTheBoundary) {
  const Box2 box(Vec2(0, 0), Vec2(2, 1));
  EXPECT_TRUE(box.contains(Vec2(2, 1)));
  EXPECT_TRUE(box.intersects(Box2(Vec2(2, 1), Vec2(3, 3))));
  EXPECT_FALSE(box.intersects(Box2(Vec2(2.5, 0), Vec2(3, 1))));
  EXPECT_EQ(box.thickened(0.5), Box2(Vec2(-0.5, -0.5), Vec2(2.5, 1.5)));
  EXPECT_EQ(bounding_box(Array<Vec2>{{1, 5}, {-2, 3}, {0, 7}}), Box2(Vec2(-2, 3), Vec2(1, 7)));
}

// Six-axis coordinates only need storage: a box over them keeps two corners.
struct SixAxes {
  double v[6] = {1, 2, 3, 4, 5, 6};
  double& operator[](int i) { return v[i]; }
};

TEST(BoxTest, BoxOverOtherCornerTypesStoresTheCorners) {
  Box<SixAxes> box;
  // The corners are default-constructed here, keeping the type's own values instead of the
  // inverted ones a Box2 starts with.
  EXPECT_EQ(box.min[5], 6);
  box.max[0] = -1;
  EXPECT_EQ(box.max[0], -1);
}

TEST(VectorTest, PlanarHelpers) {
  const Vec2 a(3, 4);
  EXPECT_EQ(a.rotate_left_90(), Vec2(-4, 3));
  EXPECT_EQ(a.rotate_right_90(), Vec2(4, -3));
  EXPECT_EQ(cross(Vec2(1, 0), Vec2(0, 1)), 1);
  EXPECT_EQ(magnitude(a), 5);
  // Exact equality holds for 3 / 5 and 4 / 5; multiplying by a rounded 1 / 5 would give
  // 0.6000000000000001.
  EXPECT_EQ(a.normalized(), Vec2(0.6, 0.8));
  // The zero vector has no direction and comes back as zero, not NaN.
  EXPECT_EQ(normalized(Vec2()), Vec2());
  EXPECT_EQ(min(a, Vec2(5, -1)), Vec2(3, -1));
  EXPECT_EQ(max(a, Vec2(5, -1)), Vec2(5, 4));
  EXPECT_TRUE(is_nan(Vec2(0, kNaN)));
  EXPECT_NE(Vec2(kNaN, 0), Vec2(kNaN, 0));
  EXPECT_EQ(Vec3(1, 2, 3) * 2.0, Vec3(2, 4, 6));
  EXPECT_EQ(cross(Vec3(1, 0, 0), Vec3(0, 1, 0)), Vec3(0, 0, 1));
}

TEST(NestedTest, OffsetsOfLengths) {
  EXPECT_EQ(nested_array_offsets(Array<int>()), Array<int>{0});
  // There is one more offset than there are lists, and list i runs from offsets[i] up to offsets[i
  // + 1]. The list of length 0 shows as the repeated 2.
  EXPECT_EQ(nested_array_offsets(Array<int>{2, 0, 3}), (Array<int>{0, 2, 2, 5}));
}

TEST(NestedTest, ListsAreViewsIntoTheFlatArray) {
  Nested<int> nested{{1, 2}, {}, {3, 4, 5}};
  EXPECT_EQ(nested.size(), 3);
  EXPECT_EQ(nested.total_size(), 5);
  EXPECT_EQ(nested.offsets, (Array<int>{0, 2, 2, 5}));
  EXPECT_EQ(nested[2].size(), 3);
  // List 2 starts at offset 2, so this writes flat[3].
  nested[2][1] = 40;
  EXPECT_EQ(nested.flat, (Array<int>{1, 2, 3, 40, 5}));
  // The new list must be opened first; otherwise the 6 would join {3, 4, 5}.
  nested.append_empty();
  nested.append_to_back(6);
  EXPECT_EQ(nested.size(), 4);
  EXPECT_EQ(nested(3, 0), 6);
  int total = 0;
  for (const auto list : nested) total += list.size();
  EXPECT_EQ(total, 6);
  // There are four lists but five offsets, so 4 is a valid offset index and still not a list.
  EXPECT_THROW(nested[4], AssertionError);
}

TEST(NestedTest, ExtendAppendsEveryList) {
  Nested<int> a{{1}, {2, 3}};
  const Nested<int> b{{4, 5}, {}};
  // The offsets of b have to be shifted by the 3 elements already in a, giving {0, 1, 3, 5, 5};
  // the trailing empty list is kept.
  a.extend(b);
  EXPECT_EQ(a, (Nested<int>{{1}, {2, 3}, {4, 5}, {}}));
  EXPECT_TRUE(Nested<int>().empty());
  EXPECT_EQ(Nested<int>().offsets, Array<int>{0});
}

TEST(ArrayTest, OutOfRangeIndexThrows) {
  Array<int> a{1, 2, 3};
  EXPECT_THROW(a[3], AssertionError);
  // Negative indices are rejected and do not count from the end.
  EXPECT_THROW(a[-1], AssertionError);
  EXPECT_EQ(a.slice(1, 3).size(), 2);
  EXPECT_EQ(a.pop(), 3);
  EXPECT_EQ(a.back(), 2);
}

}  // namespace
}  // namespace geode

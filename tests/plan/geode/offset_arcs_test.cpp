#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "geode/core/error.h"
#include "geode/exact/offset.h"
#include "plan/geode/split_corpus.h"

namespace geode {
namespace {

using corpus::bar;
using corpus::circle;
using corpus::kPi;
using corpus::rectangle;
using corpus::region;
using corpus::reversed;

void expect_valid_offset(const Nested<CircleArc>& r) {
  const corpus::RegionCheck check = corpus::check_region(r);
  EXPECT_NEAR(check.overlap_area, 0, 1e-9);
  EXPECT_NEAR(check.negative_area, 0, 1e-9);
  EXPECT_EQ(check.repeated_points, 0);
}

// A circular segment of 270 degrees of the unit circle about the origin: one
// arc with q = tan(67.5 degrees) > 1 and the chord at y = -sqrt(1/2). Convex.
Array<CircleArc> major_segment() {
  const real h = std::sqrt(0.5);
  return {CircleArc(h, -h, std::tan(3 * kPi / 8)), CircleArc(-h, -h, 0)};
}

// Area of the part of a disc of radius r above the line at height h from its centre.
real disc_above(real r, real h) { return r * r * std::acos(h / r) - h * std::sqrt(r * r - h * h); }

TEST(OffsetArcsTest, GrowingAConvexRegionAddsPerimeterTimesDistancePlusADisc) {
  struct Case {
    const char* name;
    Nested<CircleArc> arcs;
    real d, area, perimeter;
    int vertices;
  };
  const real segment_area = disc_above(1, -std::sqrt(0.5)), segment_perimeter = 3 * kPi / 2 + std::sqrt(2.);
  const Case kCases[] = {
      {"square", region({rectangle(Vec2(0, 0), Vec2(10, 10))}), 1, 100, 40, 8},
      {"disc", region({circle(Vec2(3, -2), 5)}), 1, 25 * kPi, 10 * kPi, 2},
      {"stadium with tangent joints", region({bar(Vec2(0, 0), Vec2(10, 3), 2)}), 0.5,
       2 * std::sqrt(109.) + kPi, 2 * std::sqrt(109.) + 2 * kPi, 4},
      {"major circular segment", region({major_segment()}), 0.5, segment_area, segment_perimeter, 4},
      {"major circular segment grown past its radius", region({major_segment()}), 3, segment_area,
       segment_perimeter, 4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Nested<CircleArc> r = offset_arcs(c.arcs, c.d);
    EXPECT_NEAR(circle_arc_area(r), c.area + c.perimeter * c.d + kPi * c.d * c.d, 1e-7);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.size(0), c.vertices);
    expect_valid_offset(r);
  }
}

// The corners sit where the sides run into the corner discs, which meet them
// at a tangent: the corners are well placed only to about 1e-4.
TEST(OffsetArcsTest, GrownSquareHasStraightSidesAndQuarterCircleCorners) {
  const Nested<CircleArc> r = offset_arcs(region({rectangle(Vec2(0, 0), Vec2(10, 10))}), 1);
  ASSERT_EQ(r.total_size(), 8);
  int corners = 0;
  for (int i = 0; i < 8; i++) {
    const ArcSegment s = arc_segment(r[0], i);
    if (s.q == 0) {
      EXPECT_NEAR(s.length(), 10, 1e-3);
      continue;
    }
    corners++;
    EXPECT_NEAR(s.q, std::tan(kPi / 8), 1e-3);
    EXPECT_NEAR(s.radius(), 1, 1e-7);
    const Vec2 corner(s.center().x > 5 ? 10 : 0, s.center().y > 5 ? 10 : 0);
    EXPECT_NEAR(magnitude(s.center() - corner), 0, 1e-7);
  }
  EXPECT_EQ(corners, 4);
}

TEST(OffsetArcsTest, GrownDiscIsALargerCircle) {
  const Nested<CircleArc> r = offset_arcs(region({circle(Vec2(3, -2), 5)}), 1);
  ASSERT_EQ(r.size(), 1);
  for (int i = 0; i < r.size(0); i++) {
    const ArcSegment s = arc_segment(r[0], i);
    EXPECT_NEAR(magnitude(s.x0 - Vec2(3, -2)), 6, 1e-9);
    EXPECT_NEAR(magnitude(s.center() - Vec2(3, -2)), 0, 1e-9);
  }
}

TEST(OffsetArcsTest, ShrinkingASquareLeavesSmallerSquaresUntilNothingIsLeft) {
  struct Case {
    real d, side;
  };
  const Case kCases[] = {{-1, 8}, {-2.5, 5}, {-4, 2}, {-4.9999, 0.0002}, {-5, 0}, {-5.5, 0}, {-1e300, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.d);
    const Nested<CircleArc> r = offset_arcs(region({rectangle(Vec2(0, 0), Vec2(10, 10))}), c.d);
    if (c.side == 0) {
      EXPECT_EQ(r.size(), 0);
      continue;
    }
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r.size(0), 4);
    EXPECT_NEAR(circle_arc_area(r), c.side * c.side, 1e-7);
    const Box2 box = bounding_box(r);
    EXPECT_NEAR(magnitude(box.min - Vec2(-c.d, -c.d)), 0, 1e-8);
    EXPECT_NEAR(magnitude(box.max - Vec2(10 + c.d, 10 + c.d)), 0, 1e-8);
  }
}

TEST(OffsetArcsTest, ShrinkingRoundsConcaveCornersAndGrowsHoles) {
  struct Case {
    const char* name;
    Nested<CircleArc> arcs;
    real d;
    Array<real> contour_areas;
  };
  const Array<CircleArc> outer = rectangle(Vec2(0, 0), Vec2(10, 10));
  const real t = 0.2, h = std::sqrt(0.5) - t;
  const Case kCases[] = {
      {"square hole grows round corners", region({outer, reversed(rectangle(Vec2(4, 4), Vec2(6, 6)))}), -1,
       {64, -(4 + 8 + kPi)}},
      {"round hole grows", region({outer, reversed(circle(Vec2(5, 5), 1))}), -1, {64, -4 * kPi}},
      {"major circular segment", region({major_segment()}), -t, {disc_above(1 - t, -h)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Nested<CircleArc> r = offset_arcs(c.arcs, c.d);
    ASSERT_EQ(r.size(), c.contour_areas.size());
    for (int i = 0; i < r.size(); i++) EXPECT_NEAR(circle_arc_area(r[i]), c.contour_areas[i], 1e-7);
    expect_valid_offset(r);
  }
}

// Two 10 x 10 squares joined by a neck 1 wide and 4 long. Shrunk by 1, each
// square keeps a bump where the neck was, between two unit circles about the
// neck's corners.
TEST(OffsetArcsTest, ShrinkingSplitsARegionAtAThinNeck) {
  const Nested<CircleArc> dumbbell = split_circle_arcs(
      region({rectangle(Vec2(0, 0), Vec2(10, 10)), rectangle(Vec2(10, 4.5), Vec2(14, 5.5)),
              rectangle(Vec2(14, 0), Vec2(24, 10))}),
      0);
  const Nested<CircleArc> thin = offset_arcs(dumbbell, -0.4), split = offset_arcs(dumbbell, -1);
  EXPECT_EQ(thin.size(), 1);
  ASSERT_EQ(split.size(), 2);
  const real bump = 1 - std::sqrt(0.75) / 2 - kPi / 6;
  for (const auto contour : split) EXPECT_NEAR(circle_arc_area(contour), 64 + bump, 1e-7);
  expect_valid_offset(split);
}

// Area of the circular segment of radius r cut off by a chord of length c.
real circular_segment(real r, real c) {
  const real theta = 2 * std::asin(c / (2 * r));
  return r * r / 2 * (theta - std::sin(theta));
}

// A 10 x 10 square with a slot 5 deep down from the middle of its top side.
// Growing and shrinking back by d fills a slot narrower than 2d but for a
// shallow notch at its mouth, where the discs about its two edges dip; a
// wider slot only gets fillets of radius d in its two inner corners.
TEST(OffsetArcsTest, RoundTripClosesSlotsNarrowerThanTwiceTheDistance) {
  struct Case {
    real width, area;
    int vertices;
  };
  const real d = 0.1, fillet = d * d - kPi * d * d / 4;
  const Case kCases[] = {{0.1, 100 - circular_segment(d, 0.1), 6},
                         {0.19, 100 - circular_segment(d, 0.19), 6},
                         {0.3, 100 - 1.5 + 2 * fillet, 10}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.width);
    const Array<CircleArc> slot = rectangle(Vec2(5 - c.width / 2, 5), Vec2(5 + c.width / 2, 11));
    const Nested<CircleArc> part = split_circle_arcs(region({rectangle(Vec2(0, 0), Vec2(10, 10)), reversed(slot)}), 0);
    const Nested<CircleArc> r = offset_arcs(offset_arcs(part, d), -d);
    ASSERT_EQ(r.size(), 1);
    EXPECT_NEAR(circle_arc_area(r), c.area, 1e-7);
    EXPECT_EQ(r.size(0), c.vertices);
    expect_valid_offset(r);
  }
}

TEST(OffsetArcsTest, OverlappingContoursAreReadAsTheirUnion) {
  const Array<CircleArc> a = rectangle(Vec2(0, 0), Vec2(10, 10)), b = rectangle(Vec2(5, 5), Vec2(15, 15));
  const Array<CircleArc> c = circle(Vec2(12, 3), 2.5);
  const Nested<CircleArc> overlapping = region({a, b, c, a});
  for (const real d : {0., 0.5, -0.5, -2.}) {
    SCOPED_TRACE(d);
    const Nested<CircleArc> r = offset_arcs(overlapping, d);
    EXPECT_NEAR(circle_arc_area(r), circle_arc_area(offset_arcs(split_circle_arcs(overlapping, 0), d)), 1e-7);
    expect_valid_offset(r);
  }
  EXPECT_NEAR(circle_arc_area(offset_arcs(overlapping, 0)), circle_arc_area(split_circle_arcs(overlapping, 0)), 1e-9);
  // A clockwise contour alone bounds no material.
  EXPECT_EQ(offset_arcs(region({reversed(a)}), 1).size(), 0);
}

// Detail far finer than the offset (a design read at a wrong scale): every
// arc's sweep would cross nearly every other's, so the offset goes in steps
// that merge the detail first; the result is the same offset.
TEST(OffsetArcsTest, DetailFarFinerThanTheOffsetGivesTheSameOffset) {
  // 40 x 40 specks of radius 0.004 on a 0.015 grid: the hull of the centres
  // is a square of side 0.585.
  Nested<CircleArc> specks;
  for (int i = 0; i < 40; i++)
    for (int j = 0; j < 40; j++) specks.append(circle(Vec2(1.2 + 0.015 * i, 1.2 + 0.015 * j), 0.004));
  const real side = 0.585;
  const auto grown_hull = [side](real d) { return side * side + 4 * side * d + kPi * d * d; };
  struct Case {
    const char* name;
    Nested<CircleArc> arcs;
    real d, area;
  };
  Nested<CircleArc> perforated = region({rectangle(Vec2(0, 0), Vec2(3, 3))});
  perforated.extend(corpus::reversed_region(specks));
  const Case cases[] = {
      {"specks grown by 1", specks, 1, grown_hull(1.004)},
      {"a square with the specks as holes shrunk by 0.3", perforated, -0.3, 2.4 * 2.4 - grown_hull(0.304)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Nested<CircleArc> result = offset_arcs(c.arcs, c.d);
    expect_valid_offset(result);
    EXPECT_EQ(result.size(), c.d > 0 ? 1 : 2);
    EXPECT_NEAR(circle_arc_area(result), c.area, 1e-3);
  }
}

// A comb of 40,000 thin teeth (0.0005 wide, 0.001 apart, 5 high) grown by a
// hundred times their gaps keeps its fine tips through every halving of the
// offset, each doubling the arrangements to build: refused with a sentence
// instead of taking minutes. (Few specks that merge at the first halving are
// grown: DetailFarFinerThanTheOffsetGivesTheSameOffset.)
TEST(OffsetArcsTest, ALargeCombFarFinerThanTheOffsetIsRefused) {
  Nested<CircleArc> comb;
  for (int i = 0; i < 40000; i++) comb.append(rectangle(Vec2(0.001 * i, 0), Vec2(0.001 * i + 0.0005, 5)));
  try {
    offset_arcs(comb, 0.05);
    ADD_FAILURE() << "grown";
  } catch (const ValueError& e) {
    EXPECT_STREQ(e.what(),
                 "The shapes have too many details closer together than the distance they are grown or shrunk by (a "
                 "border's width or a tool's radius) to be worked out: simplify the drawing or split it into parts.");
  }
}

TEST(OffsetArcsTest, RejectsNonFiniteInputAndOffsetsNothingToNothing) {
  const Nested<CircleArc> square = region({rectangle(Vec2(0, 0), Vec2(1, 1))});
  const real nan = std::numeric_limits<real>::quiet_NaN(), inf = std::numeric_limits<real>::infinity();
  EXPECT_THROW(offset_arcs(square, nan), ValueError);
  EXPECT_THROW(offset_arcs(square, inf), ValueError);
  EXPECT_THROW(offset_arcs(region({{CircleArc(0, 0, 0), CircleArc(nan, 1, 0), CircleArc(1, 1, 0)}}), 1), ValueError);
  EXPECT_THROW(offset_arcs(region({{CircleArc(0, 0, inf), CircleArc(1, 0, 0), CircleArc(1, 1, 0)}}), -1), ValueError);
  EXPECT_EQ(offset_arcs(Nested<CircleArc>(), 1).size(), 0);
  EXPECT_EQ(offset_arcs(region({Array<CircleArc>(), Array<CircleArc>()}), 1).size(), 0);
}

}  // namespace
}  // namespace geode

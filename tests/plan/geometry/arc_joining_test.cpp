#include "geometry/arc_joining.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "geode/core/error.h"
#include "geometry_test_support.h"

namespace qvd {
namespace {

using namespace testing;

constexpr real kInfinity = std::numeric_limits<real>::infinity();

TEST(NearestEndpointPairsTest, PairsShortestRemainingDistancesFirst) {
  struct Case {
    const char* name;
    Array<Vec2> points;
    Array<int> partners;
    Array<real> distances;
  };
  const Case kCases[] = {
      {"no points", {}, {}, {}},
      {"one point stays free", {Vec2(1, 1)}, {-1}, {kInfinity}},
      {"two points", {Vec2(0, 0), Vec2(3, 4)}, {1, 0}, {5, 5}},
      // 1 and 2 are nearest (1 apart); 0 then has only 3 left, however far.
      {"a taken candidate falls back to the nearest free point",
       {Vec2(0, 0), Vec2(1.5, 0), Vec2(2.5, 0), Vec2(10, 0)},
       {3, 2, 1, 0},
       {10, 1, 1, 10}},
      {"an odd count leaves one point free",
       {Vec2(0, 0), Vec2(1, 0), Vec2(5, 0)},
       {1, 0, -1},
       {1, 1, kInfinity}},
      {"coincident points pair with each other",
       {Vec2(2, 2), Vec2(7, 7), Vec2(2, 2), Vec2(7, 7)},
       {2, 3, 0, 1},
       {0, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Array<EndpointMatch> table = nearest_endpoint_pairs(c.points);
    ASSERT_EQ(table.size(), c.points.size());
    for (int i = 0; i < table.size(); i++) {
      EXPECT_EQ(table[i].self, i);
      EXPECT_EQ(table[i].partner, c.partners[i]) << "point " << i;
      EXPECT_EQ(table[i].distance, c.distances[i]) << "point " << i;
    }
  }
}

// With distinct distances the pairing is the global greedy one: the closest
// pair of free points, again and again. Checked against that by brute force.
TEST(NearestEndpointPairsTest, RandomPointsPairLikeTheBruteForceGreedy) {
  std::mt19937 random(5);
  std::uniform_real_distribution<real> unit(0, 100);
  Array<Vec2> points;
  for (int i = 0; i < 200; i++) points.append(Vec2(unit(random), unit(random)));
  Array<int> expected(points.size(), -1);
  for (int pairs = 0; pairs < points.size() / 2; pairs++) {
    int best_i = -1, best_j = -1;
    real best = kInfinity;
    for (int i = 0; i < points.size(); i++)
      for (int j = i + 1; j < points.size(); j++)
        if (expected[i] < 0 && expected[j] < 0 && magnitude(points[j] - points[i]) < best) {
          best = magnitude(points[j] - points[i]);
          best_i = i;
          best_j = j;
        }
    expected[best_i] = best_j;
    expected[best_j] = best_i;
  }
  const Array<EndpointMatch> table = nearest_endpoint_pairs(points);
  for (int i = 0; i < table.size(); i++) {
    EXPECT_EQ(table[i].partner, expected[i]) << "point " << i;
    EXPECT_DOUBLE_EQ(table[i].distance, magnitude(points[expected[i]] - points[i]));
  }
}

TEST(JoinPolylinesTest, ChainsPiecesIntoClosedContours) {
  struct Case {
    const char* name;
    Nested<Vec2> pieces;
    Nested<Vec2> contours;
  };
  const Case kCases[] = {
      {"no pieces", {}, {}},
      {"one piece closes on itself",
       {{Vec2(0, 0), Vec2(5, 0), Vec2(5, 5)}},
       {{Vec2(0, 0), Vec2(5, 0), Vec2(5, 5)}}},
      {"a one-point piece becomes a one-point contour", {{Vec2(3, 3)}}, {{Vec2(3, 3)}}},
      // Sides bottom, top (reversed), right, left (reversed), gaps of 0.01.
      {"scrambled square sides",
       {{Vec2(0, 0), Vec2(10, 0)},
        {Vec2(0.01, 10), Vec2(10, 10.01)},
        {Vec2(10.01, 0), Vec2(10, 9.99)},
        {Vec2(0, 0.01), Vec2(0, 9.99)}},
       {{Vec2(0, 0), Vec2(10, 0), Vec2(10.01, 0), Vec2(10, 9.99), Vec2(10, 10.01), Vec2(0.01, 10),
         Vec2(0, 9.99), Vec2(0, 0.01)}}},
      {"two outlines far apart, ordered by their lowest end point",
       {{Vec2(100, 0), Vec2(110, 0)},
        {Vec2(0, 0), Vec2(1, 0)},
        {Vec2(110, 0.01), Vec2(100, 0.01)},
        {Vec2(1, 0.01), Vec2(0, 0.01)}},
       {{Vec2(100, 0), Vec2(110, 0), Vec2(110, 0.01), Vec2(100, 0.01)},
        {Vec2(0, 0), Vec2(1, 0), Vec2(1, 0.01), Vec2(0, 0.01)}}},
      // The joint of the first chain pairs first; its loose ends, 20 apart,
      // then pair with the second chain's ends 5 away, closing one loop.
      {"open chains are joined through their long gaps",
       {{Vec2(0, 0), Vec2(10, 0)}, {Vec2(10, 0.1), Vec2(20, 0)}, {Vec2(0, 5), Vec2(20, 5)}},
       {{Vec2(0, 0), Vec2(10, 0), Vec2(10, 0.1), Vec2(20, 0), Vec2(20, 5), Vec2(0, 5)}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(join_polylines(c.pieces), c.contours);
  }
}

TEST(JoinArcsTest, ReversedArcPiecesFlipTheirBulgesAndEveryPieceEndsStraight) {
  // An upper half circle from (1, 0) to (-1, 0) and a chord given backwards
  // from (1, 0) to (-1, 0) with a stray bulge on its last vertex.
  const Nested<CircleArc> pieces{{CircleArc(1, 0, 1), CircleArc(-1, 0, 0.7)},
                                 {CircleArc(1.001, 0, 0), CircleArc(-1.001, 0, 0.4)}};
  const Nested<CircleArc> contours = join_arcs(pieces);
  EXPECT_EQ(contours, (Nested<CircleArc>{{CircleArc(1, 0, 1), CircleArc(-1, 0, 0),
                                          CircleArc(-1.001, 0, 0), CircleArc(1.001, 0, 0)}}));
  EXPECT_GT(geode::circle_arc_area(contours), 0);
}

TEST(JoinArcsTest, ArcPieceEnteredAtItsEndIsReversedWithNegatedBulges) {
  // The second piece ends near the first piece's end, so it is entered there.
  const Nested<CircleArc> pieces{
      {CircleArc(0, 0, 0), CircleArc(4, 0, 0)},
      {CircleArc(0, 0.01, 0.5), CircleArc(2, 2, -0.25), CircleArc(4, 0.01, 0)}};
  EXPECT_EQ(join_arcs(pieces),
            (Nested<CircleArc>{{CircleArc(0, 0, 0), CircleArc(4, 0, 0), CircleArc(4, 0.01, 0.25),
                                CircleArc(2, 2, -0.5), CircleArc(0, 0.01, 0)}}));
}

TEST(JoinArcsTest, EmptyPieceFailsTheCheck) {
  const Nested<CircleArc> pieces{{CircleArc(0, 0, 0), CircleArc(1, 0, 0)}, {}};
  EXPECT_THROW(join_arcs(pieces), geode::AssertionError);
}

}  // namespace
}  // namespace qvd

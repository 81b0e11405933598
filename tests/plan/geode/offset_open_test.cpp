/*
 * Checks the region that a disc of radius d sweeps along open paths of straight and circular
 * pieces, against areas worked out by hand and exact distances to the path. Each vertex carries
 * the q of the piece that leaves it, the tangent of a quarter of its angle, so 1 is a half circle.
 * The tests offset such paths and measure the closed contours that come back, from simple strokes
 * and single points to empty results, rejected input and a path that circles one centre
 * repeatedly.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "geode/core/error.h"
#include "geode/exact/offset.h"
#include "plan/geode/offset_corpus.h"
#include "plan/geode/split_corpus.h"

namespace geode {
namespace {

using corpus::kPi;

Nested<CircleArc> paths(std::initializer_list<Array<CircleArc>> list) {
  Nested<CircleArc> r;
  for (const auto& p : list) r.append(p);
  return r;
}

TEST(OffsetOpenArcsTest, PathsSweepTheirLengthTimesTwiceTheDistancePlusTheEndCaps) {
  struct Case {
    const char* name;
    Nested<CircleArc> paths;
    real d, area;
    int contours, vertices;
  };
  // No piece leaves the last vertex of an open path, so its q must not be read: the stadium has to
  // come out whole despite the NaN.
  const real nan = std::numeric_limits<real>::quiet_NaN();
  const real d = 0.4, r = 2;
  // Areas are length times 2d plus pi d^2 for the two half-disc caps. The turn has 2 * 10 * 2 = 40
  // for its legs and pi for the caps, gains a quarter disc outside the corner and loses the unit
  // square inside it that both legs cover: 40 + 1.25 pi - 1. The closed ring has no caps showing:
  // pi (2.4^2 - 1.6^2) = 3.2 pi = 4 pi r d.
  const Case kCases[] = {
      {"segment: a stadium", paths({{CircleArc(0, 0, 0), CircleArc(10, 0, nan)}}), 1, 20 + kPi, 1, 4},
      {"half circle", paths({{CircleArc(r, 0, 1), CircleArc(-r, 0, 0)}}), d, 2 * kPi * r * d + kPi * d * d, 1, 4},
      {"three quarters of a circle (q > 1)", paths({{CircleArc(r, 0, std::tan(3 * kPi / 8)), CircleArc(0, -r, 0)}}), d,
       3 * kPi * r * d + kPi * d * d, 1, 4},
      {"a right-angle turn", paths({{CircleArc(0, 0, 0), CircleArc(10, 0, 0), CircleArc(10, 10, 0)}}), 1,
       40 + 1.25 * kPi - 1, 1, 7},
      {"two apart", paths({{CircleArc(0, 0, 0), CircleArc(1, 0, 0)}, {CircleArc(0, 5, 0), CircleArc(1, 5, 0)}}), 1,
       2 * (2 + kPi), 2, 8},
      {"a closed ring is an annulus", paths({{CircleArc(r, 0, 1), CircleArc(-r, 0, 1), CircleArc(r, 0, 0)}}), d,
       4 * kPi * r * d, 2, 4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Nested<CircleArc> result = offset_open_arcs(c.paths, c.d);
    EXPECT_NEAR(circle_arc_area(result), c.area, 1e-7);
    EXPECT_EQ(result.size(), c.contours);
    // An exact count, so a side or cap left in several pieces fails: the stadium has two sides and
    // two caps, the turn four sides, two caps and one corner arc.
    EXPECT_EQ(result.total_size(), c.vertices);
    // The total area alone could hide an overlap cancelled by a part of opposite sign.
    const corpus::RegionCheck check = corpus::check_region(result);
    EXPECT_NEAR(check.overlap_area, 0, 1e-9);
    EXPECT_NEAR(check.negative_area, 0, 1e-9);
  }
}

TEST(OffsetOpenArcsTest, PathOfOnePointIsADisc) {
  // The second path repeats its vertex with different q; pieces without a chord must add nothing
  // to the disc, whatever their q.
  for (const auto& path : {Array<CircleArc>{CircleArc(3, 4, 0)},
                           Array<CircleArc>{CircleArc(3, 4, 0.5), CircleArc(3, 4, 0), CircleArc(3, 4, 2)}}) {
    const Nested<CircleArc> disc = offset_open_arcs(paths({path}), 0.5);
    ASSERT_EQ(disc.size(), 1);
    EXPECT_NEAR(circle_arc_area(disc), kPi / 4, 1e-9);
    for (const CircleArc& a : disc.flat) EXPECT_NEAR(magnitude(a.x - Vec2(3, 4)), 0.5, 1e-9);
  }
}

TEST(OffsetOpenArcsTest, NothingIsSweptWithoutADistanceOrAPath) {
  const Nested<CircleArc> segment = paths({{CircleArc(0, 0, 0), CircleArc(1, 0, 0)}});
  // A zero or negative distance gives an empty result, but a NaN one throws.
  EXPECT_EQ(offset_open_arcs(segment, 0).size(), 0);
  EXPECT_EQ(offset_open_arcs(segment, -1).size(), 0);
  EXPECT_EQ(offset_open_arcs(Nested<CircleArc>(), 1).size(), 0);
  EXPECT_EQ(offset_open_arcs(paths({Array<CircleArc>()}), 1).size(), 0);
  const real nan = std::numeric_limits<real>::quiet_NaN();
  EXPECT_THROW(offset_open_arcs(segment, nan), ValueError);
  // Here the NaN belongs to a piece that is used, unlike one on the last vertex, so it must be
  // rejected.
  EXPECT_THROW(offset_open_arcs(paths({{CircleArc(0, 0, nan), CircleArc(1, 0, 0)}}), 1), ValueError);
}

// A path that runs round three concentric circles in turn (each as two half
// circles) sweeps their three rings: arcs of one circle that go round once
// must not merge into one arc that has lost the turn.
TEST(OffsetOpenArcsTest, WholeCirclesWithinAPathSweepTheirRings) {
  const Nested<CircleArc> path = paths({{CircleArc(24.6056, 23, 0), CircleArc(23.2313, 19.5697, -1),
                                         CircleArc(18.7687, 8.43033, -1), CircleArc(23.2313, 19.5697, 0),
                                         CircleArc(22.8594, 18.6414, -1), CircleArc(19.1406, 9.3586, -1),
                                         CircleArc(22.8594, 18.6414, 0), CircleArc(22.4875, 17.7131, -1),
                                         CircleArc(19.5125, 10.2869, -1), CircleArc(22.4875, 17.7131, 0)}});
  // The circles are 1 apart, so their rings overlap and leave no gap; the straight piece leading
  // in from outside adds the area beyond them.
  const real d = 1.00108;
  const Nested<CircleArc> swept = offset_open_arcs(path, d);
  // The rings about (21, 14) of radii 6, 5 and 4, grown by d, cover radii 3 to 7.
  EXPECT_GT(circle_arc_area(swept), kPi * (49 - 9));
  // Holds for the inner boundary as well as the outer one; the path is measured as open, without a
  // piece from its end back to its start.
  for (const auto contour : swept)
    for (int i = 0; i < contour.size(); i++)
      EXPECT_NEAR(corpus::distance_to(path, false, arc_segment(contour, i).midpoint()), d, 1e-6);
}

}  // namespace
}  // namespace geode

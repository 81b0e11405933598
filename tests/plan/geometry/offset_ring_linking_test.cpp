/*
 * Tests link_offset_rings, which turns offset rings of several levels into paths for cutting.
 * Rings builds its input: it places the regions of all levels on one quantizer, extracts their
 * contours from exact arc graphs, and converts connection lengths into the quantizer's units.
 * Levels are listed from the first offset inward, while the paths come out inside out, the first
 * starting nearest the origin and later rings near the previous entry. Expected paths are compared
 * vertex by vertex, so start, direction and order all count.
 */
#include "geometry/offset_ring_linking.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "geode/exact/exact_interval.h"
#include "geometry_test_support.h"

namespace qvd {
namespace {

using namespace testing;

// An open path through the points.

// Rings given as regions, one per level, on one quantizer; the connection
// length is in millimetres.
struct Rings {
  // The graphs in rings hold coordinates quantized with this, so linking has to use the same one
  // to turn them back into positions.
  geode::Quantizer<real, 2> quantizer;
  Array<OffsetRing> rings;

  explicit Rings(std::initializer_list<Nested<CircleArc>> regions) {
    // The box must enclose every level before the quantizer is made, since the levels share one
    // grid and distances between them are measured on it.
    geode::Box2 box;
    for (const Nested<CircleArc>& region : regions) box.enlarge(geode::approximate_bounding_box(region));
    quantizer = geode::make_arc_quantizer(box);
    // The rounding mode is switched for the graph construction below and restored when the
    // constructor ends, so link runs in the caller's own mode.
    const geode::UpwardRounding rounding;
    for (const Nested<CircleArc>& region : regions) {
      const auto graph = geode::quantize_circle_arcs(quantizer, region);
      // Keeps the faces with a winding number above 0. A clockwise contour inside a
      // counter-clockwise one brings the number down to 0, so it becomes a hole with its own ring.
      rings.append(OffsetRing{graph, geode::extract_region(*graph, geode::faces_greater_than(*graph, 0))});
    }
  }

  Nested<CircleArc> link(real connection_length) const {
    // The length is scaled from millimetres to grid units and rounded down, so the limit never
    // exceeds the one asked for.
    return link_offset_rings(quantizer, rings, std::floor(connection_length * quantizer.scale));
  }
};

void expect_paths(const Nested<CircleArc>& actual, const Nested<CircleArc>& expected) {
  ASSERT_EQ(actual.size(), expected.size()) << actual;
  for (int i = 0; i < actual.size(); i++) {
    // Must be fatal, as the loop below indexes both paths by the same j.
    ASSERT_EQ(actual.size(i), expected.size(i)) << "path " << i << ": " << actual[i];
    for (int j = 0; j < actual.size(i); j++) {
      SCOPED_TRACE(::testing::Message() << "path " << i << " vertex " << j);
      expect_near(actual(i, j).x, expected(i, j).x, 1e-8);
      EXPECT_NEAR(actual(i, j).q, expected(i, j).q, 1e-8);
    }
  }
}

TEST(LinkOffsetRingsTest, OneRingStartsAtItsPointNearestTheOriginAndGoesOnceAround) {
  // The square straddles x = 0, so its nearest point (0, 2) lies inside a side. The path therefore
  // has six vertices: the four corners, and the entry at both ends.
  const Rings rings({nested<CircleArc>({square(-3, 2, 3, 8)})});
  expect_paths(rings.link(100), nested<CircleArc>({path({Vec2(0, 2), Vec2(3, 2), Vec2(3, 8), Vec2(-3, 8),
                                                         Vec2(-3, 2), Vec2(0, 2)})}));
}

TEST(LinkOffsetRingsTest, NestedPocketRingsAreCutInsideOutAndJoinedWhenCloseEnough) {
  // The inner ring starts at y = 3 rather than 2.5 to avoid a tie: from its entry (2.5, 3) the
  // left side of the outer ring is 1.5 away and the bottom side 2.
  const Rings rings({nested<CircleArc>({square(1, 1, 9, 9)}), nested<CircleArc>({square(2.5, 3, 7.5, 7.5)})});
  const Array<CircleArc> inner = path({Vec2(2.5, 3), Vec2(7.5, 3), Vec2(7.5, 7.5), Vec2(2.5, 7.5), Vec2(2.5, 3)});
  // Entered at its point nearest to the inner ring's entry, 1.5 away.
  const Array<CircleArc> outer = path({Vec2(1, 3), Vec2(1, 1), Vec2(9, 1), Vec2(9, 9), Vec2(1, 9), Vec2(1, 3)});
  struct Case {
    real connection_length;
    Nested<CircleArc> expected;
  };
  const Case kCases[] = {
      {2, nested<CircleArc>({concatenate(inner, outer)})},
      {1.4, nested<CircleArc>({inner, outer})},
      {0, nested<CircleArc>({inner, outer})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.connection_length);
    expect_paths(rings.link(c.connection_length), c.expected);
  }
}

TEST(LinkOffsetRingsTest, SeparateRingsOfTheFirstOffsetAreNeverJoined) {
  // The squares are only 1 apart and the length allowed is 1000, so distance cannot be what keeps
  // them separate.
  const Rings rings({nested<CircleArc>({square(1, 1, 4, 4), square(5, 1, 8, 4)})});
  const Nested<CircleArc> paths = rings.link(1000);
  ASSERT_EQ(paths.size(), 2);
  expect_near(paths(0, 0).x, Vec2(1, 1));
  expect_near(paths(1, 0).x, Vec2(5, 1));
}

// Two rings of level 1 either side of an island in a pocket whose first ring
// goes round the walls and the island: the way from one to the other runs
// across the island's ring, which is still uncut.
TEST(LinkOffsetRingsTest, ConnectionsNeverCrossAnUncutRing) {
  // The entries nearest each other are (2, 3) and (22, 3). The line between them at y = 3 passes
  // through the island, which spans x from 12 to 18 and y from 2 to 8.
  const Nested<CircleArc> second = nested<CircleArc>({square(2, 3, 8, 7), square(22, 3, 28, 7)});
  struct Case {
    const char* name;
    Nested<CircleArc> first;
    int paths;
  };
  const Case kCases[] = {
      {"without the island", nested<CircleArc>({square(0, 0, 30, 10)}), 1},
      {"around the island", nested<CircleArc>({square(0, 0, 30, 10), reversed(square(12, 2, 18, 8))}), 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Rings rings({c.first, second});
    // A length of 100 far exceeds the gap of 20, which leaves the island's ring as the only
    // obstacle.
    const Nested<CircleArc> paths = rings.link(100);
    ASSERT_EQ(paths.size(), c.paths);
    expect_near(paths(0, 0).x, Vec2(2, 3));
    // With a single path the last is also the first, hence the same start as above; with two, the
    // second begins on the far ring.
    expect_near(paths(c.paths - 1, 0).x, c.paths == 1 ? Vec2(2, 3) : Vec2(22, 3));
  }
}

TEST(LinkOffsetRingsTest, AFullCircleRingComesOutAsTwoHalfCircles) {
  const Rings rings({nested<CircleArc>({disc(Vec2(5, 5), 3)})});
  // The circle's point nearest the origin lies on the diagonal, at about (2.88, 2.88), and (10,
  // 10) minus it is the point opposite. The vertices disc supplied, (8, 5) and (2, 5), must not
  // appear in the path.
  const Vec2 entry = Vec2(5, 5) - 3 / std::sqrt(2.) * Vec2(1, 1);
  expect_paths(rings.link(10), nested<CircleArc>({{CircleArc(entry, 1), CircleArc(Vec2(10, 10) - entry, 1),
                                                   CircleArc(entry, 0)}}));
}

TEST(LinkOffsetRingsTest, ClockwiseRingsRunClockwise) {
  // A pocket around an island: the island's ring runs clockwise.
  const Rings rings({nested<CircleArc>({square(-10, -10, 10, 10), reversed(square(2, -1, 4, 1))})});
  const Nested<CircleArc> paths = rings.link(0);
  ASSERT_EQ(paths.size(), 2);
  // The island's ring comes first because (2, 0) is nearer the origin than the walls at 10. From
  // there the path goes up to (2, 1) and then right, which is clockwise.
  expect_paths(nested<CircleArc>({paths[0]}),
               nested<CircleArc>({path({Vec2(2, 0), Vec2(2, 1), Vec2(4, 1), Vec2(4, -1), Vec2(2, -1), Vec2(2, 0)})}));
}

TEST(LinkOffsetRingsTest, NoRingsGiveNoPathsAndTheRoundingModeIsKept) {
  // Set before the constructor runs, so the check at the end covers building the graphs as well as
  // linking them.
  std::fesetround(FE_DOWNWARD);
  // Without regions the bounding box stays empty, and the quantizer must still be usable by link.
  const Rings empty({});
  EXPECT_TRUE(empty.link(10).empty());
  const Rings rings({nested<CircleArc>({square(1, 1, 9, 9)}), nested<CircleArc>({square(2.5, 3, 7.5, 7.5)})});
  EXPECT_EQ(rings.link(10).size(), 1);
  EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
  // Later tests on this thread expect the default mode.
  std::fesetround(FE_TONEAREST);
}

}  // namespace
}  // namespace qvd

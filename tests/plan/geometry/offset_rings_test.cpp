#include "geometry/offset_rings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/arc_transforms.h"
#include "geometry_test_support.h"

namespace qvd {
namespace {

using namespace testing;

constexpr real kTolerance = 0.0025;

// Every path ends on its start; the start lies on the expected ring within
// the flattening's spacing, at the expected distance from the centre.
struct Ring {
  Vec2 start;
  Vec2 center;
  real radius;  // 0: the start is a corner, met exactly
};

void expect_rings(const Nested<CircleArc>& paths, std::initializer_list<Ring> rings) {
  ASSERT_EQ(paths.size(), int(rings.size())) << paths;
  int i = 0;
  for (const Ring& ring : rings) {
    SCOPED_TRACE(::testing::Message() << "path " << i);
    const auto path = paths[i++];
    EXPECT_EQ(path.front().x, path.back().x);
    EXPECT_EQ(path.back().q, 0);
    expect_near(path.front().x, ring.start, ring.radius ? 0.2 : 1e-9);
    for (const CircleArc& a : path) {
      if (ring.radius) {
        EXPECT_NEAR(magnitude(a.x - ring.center), ring.radius, 1e-3);
      }
      EXPECT_LE(std::abs(a.q), 1);
    }
  }
}

TEST(OffsetRingsTest, ContoursComeInsideOutStartedNearTheLastStart) {
  struct Case {
    const char* name;
    Nested<CircleArc> region;
    real d;
    std::initializer_list<Ring> rings;
  };
  const Case kCases[] = {
      {"a square shrunk", nested<CircleArc>({square(0, 0, 10, 10)}), -1, {{Vec2(1, 1), Vec2(), 0}}},
      // The ring along the hole is nested in the outer one and cut first.
      {"an annulus shrunk", nested<CircleArc>({disc(Vec2(20, 0), 10), disc(Vec2(20, 0), 3, false)}), -1,
       {{Vec2(16, 0), Vec2(20, 0), 4}, {Vec2(11, 0), Vec2(20, 0), 9}}},
      {"two islands grown", nested<CircleArc>({disc(Vec2(30, 0), 2), disc(Vec2(-20, 0), 2)}), 1,
       {{Vec2(-17, 0), Vec2(-20, 0), 3}, {Vec2(27, 0), Vec2(30, 0), 3}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    expect_rings(offset_rings(c.region, c.d, kTolerance, nullptr), c.rings);
  }
}

TEST(OffsetRingsTest, SweptRegionReachesATenthOfTheToleranceBackPastTheBoundary) {
  const Nested<CircleArc> region = nested<CircleArc>({square(0, 0, 10, 10)});
  struct Case {
    real d;
    real area;
  };
  // The ring grown or shrunk back past the walls by c / 10: inward, the
  // ring [1, 9]^2 grown with round corners; outward, the square shrunk.
  const real reach = 0.1 * kTolerance, r = 1 + reach;
  const Case kCases[] = {{-1, 64 + 32 * r + kPi * r * r}, {1, (10 - 2 * reach) * (10 - 2 * reach)}, {0, 100}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.d);
    Nested<CircleArc> swept;
    offset_rings(region, c.d, kTolerance, &swept);
    EXPECT_NEAR(geode::circle_arc_area(swept), c.area, 1e-4);
  }
}

TEST(OffsetRingsTest, AnEmptyOffsetGivesEmptyResults) {
  Nested<CircleArc> swept = nested<CircleArc>({square(0, 0, 1, 1)});
  EXPECT_TRUE(offset_rings(nested<CircleArc>({square(0, 0, 10, 10)}), -6, kTolerance, &swept).empty());
  EXPECT_TRUE(swept.empty());
  EXPECT_TRUE(offset_rings({}, 1, kTolerance, nullptr).empty());
}

}  // namespace
}  // namespace qvd

#include "import/parity_border.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "geode/exact/offset.h"
#include "geode/exact/split.h"
#include "geometry/region_operations.h"

namespace qvd {
namespace {

using geode::CircleArc;
using geode::Nested;

struct Corner {
  double x, y, degrees;  // the edge to the next corner turns by `degrees`
};

std::vector<CircleArc> contour_of(const std::vector<Corner>& corners) {
  std::vector<CircleArc> contour;
  for (const Corner& c : corners) contour.emplace_back(c.x, c.y, std::tan(c.degrees * M_PI / 180 / 4));
  return contour;
}

// The band-built area must be the plain offset of the parity area: the same
// contours up to the grid, holes filled exactly where the parity area lies.
// Contours whose edges run along each other must be left to the plain offset.
TEST(ParityBorderTest, GrownParityAreaMatchesOffsetOfParityArea) {
  struct Case {
    const char* name;
    std::vector<Corner> corners;
    double d;
    bool banded;
  };
  const std::vector<Case> cases = {
      {"figure eight", {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, 0.1, true},
      // The centre is wound twice: a hole of the area, and of the band.
      {"pentagram", {{0, 5, 0}, {2.94, -4.05, 0}, {-4.76, 1.55, 0}, {4.76, 1.55, 0}, {-2.94, -4.05, 0}}, 0.05, true},
      {"disc of two half circles", {{-1, 0, 180}, {1, 0, 180}}, 0.1, true},
      {"clockwise disc", {{-1, 0, -180}, {1, 0, -180}}, 0.1, true},
      {"long curves both ways",
       {{0, 0, 300}, {6, 1, -300}, {3, 7, 300}, {-2, 4, -300}, {5, 5, 300}, {1, 8, -300}, {7, 4, 300}},
       0.05,
       true},
      {"curves through a square", {{0, 0, 0}, {4, 0, 270}, {4, 4, 0}, {0, 4, -200}}, 0.1, true},
      {"straight corner on a side", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 0.1, true},
      {"spike out and back", {{0, 0, 0}, {1, 0, 0}, {1, -1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 0.1, false},
      {"edge over the first", {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 0.1, false},
      {"arc out and back", {{0, 0, 90}, {2, 0, -90}}, 0.1, false},
      {"arcs of one circle overlapping", {{1, 0, 180}, {-1, 0, 270}, {0, 1, 0}}, 0.1, false},
      {"curve without length", {{0, 0, 90}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 0.1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<CircleArc> contour = contour_of(c.corners);
    const auto grown = grown_parity_region(contour, c.d);
    ASSERT_EQ(grown.has_value(), c.banded);
    if (!grown) continue;
    Nested<CircleArc> raw;
    raw.append(geode::RawArray<const CircleArc>(contour.data(), int(contour.size())));
    const Nested<CircleArc> plain = geode::offset_arcs(geode::split_arcs_by_parity(raw), c.d);
    EXPECT_EQ(grown->size(), plain.size());
    EXPECT_NEAR(geode::circle_arc_area(*grown), geode::circle_arc_area(plain), 1e-5);
    EXPECT_LT(geode::circle_arc_area(subtract_arcs(*grown, plain)), 1e-5);
    EXPECT_LT(geode::circle_arc_area(subtract_arcs(plain, *grown)), 1e-5);
  }
}

}  // namespace
}  // namespace qvd

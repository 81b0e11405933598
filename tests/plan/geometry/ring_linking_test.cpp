#include "geometry/ring_linking.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/polygon_helpers.h"
#include "geometry_test_support.h"

namespace qvd {
namespace {

using namespace testing;

// Rings as closed polygons; an entry is the point where a ring is entered.
struct PolygonRings {
  Nested<Vec2> rings;

  bool nearest(int contour, const Vec2& position, real& best_sqr_distance, Vec2& entry) const {
    real distance = std::sqrt(best_sqr_distance);
    Vec2 point;
    closest_point_on_polygon(position, rings[contour], point, distance);
    if (!(distance * distance < best_sqr_distance)) return false;
    best_sqr_distance = distance * distance;
    entry = point;
    return true;
  }

  Vec2 entry_point(const Vec2& entry) const { return entry; }

  // The connection stops just short of both ends, like the exact test.
  bool link_crosses(int contour, const Vec2& from, const Vec2& to) const {
    const Vec2 d = (to - from) * 1e-6;
    const Vec2 a = from + d, b = to - d;
    const RawArray<const Vec2> ring = rings[contour];
    for (int i = 0; i < ring.size(); i++) {
      const Vec2 c = ring[i], e = ring[(i + 1) % ring.size()];
      const real s1 = cross(b - a, c - a), s2 = cross(b - a, e - a);
      const real s3 = cross(e - c, a - c), s4 = cross(e - c, b - c);
      if (s1 * s2 <= 0 && s3 * s4 <= 0) return true;
    }
    return false;
  }
};


struct Expected {
  int contour;
  Vec2 entry;
  bool connected;
};

void expect_visits(const Array<RingVisit<Vec2>>& visits, const Array<Expected>& expected) {
  ASSERT_EQ(visits.size(), expected.size());
  for (int i = 0; i < visits.size(); i++) {
    SCOPED_TRACE(::testing::Message() << "visit " << i);
    EXPECT_EQ(visits[i].contour, expected[i].contour);
    expect_near(visits[i].entry, expected[i].entry);
    EXPECT_EQ(visits[i].connected, expected[i].connected);
  }
}

TEST(OrderRingVisitsTest, NoRingsGiveNoVisits) {
  PolygonRings rings;
  EXPECT_TRUE(order_ring_visits<Vec2>(Array<RingContourFaces>(), Vec2(), 10, rings).empty());
}

TEST(OrderRingVisitsTest, OneRingIsEnteredNearestToTheStart) {
  PolygonRings rings{nested<Vec2>({square_polygon(2, 3, 8, 9)})};
  const Array<RingContourFaces> faces{{0, 1, 0}};
  expect_visits(order_ring_visits<Vec2>(faces, Vec2(5, 0), 100, rings), {{0, Vec2(5, 3), false}});
}

// A square pocket: ring 0 one offset from the walls, ring 1 inside it.
TEST(OrderRingVisitsTest, PocketRingsAreCutInsideOutAndConnectedWhenTheGapIsShort) {
  PolygonRings rings{nested<Vec2>({square_polygon(1, 1, 9, 9), square_polygon(2.5, 2.5, 7.5, 7.5)})};
  const Array<RingContourFaces> faces{{0, 1, 0}, {1, 2, 1}};
  struct Case {
    real connection_length;
    bool connected;
  };
  for (const Case& c : {Case{2, true}, Case{1.5, false}, Case{0, false}}) {
    SCOPED_TRACE(c.connection_length);
    // The outer ring is entered on its closing side, the first of the two
    // sides 1.5 away.
    expect_visits(order_ring_visits<Vec2>(faces, Vec2(0, 0), c.connection_length, rings),
                  {{1, Vec2(2.5, 2.5), false}, {0, Vec2(1, 2.5), c.connected}});
  }
}

TEST(OrderRingVisitsTest, RingsOfTheFirstOffsetAroundOneFaceAreNeverConnected) {
  PolygonRings rings{nested<Vec2>({square_polygon(0, 0, 1, 1), square_polygon(-4, 0, -3, 1)})};
  struct Case {
    const char* name;
    Array<RingContourFaces> faces;
    bool connected;
  };
  const Case kCases[] = {
      {"both of level 0, same far face", {{0, 1, 0}, {0, 2, 0}}, false},
      {"both of level 0, different far faces", {{0, 1, 0}, {0, 2, 3}}, true},
      {"one of level 1", {{0, 1, 0}, {1, 2, 0}}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    expect_visits(order_ring_visits<Vec2>(c.faces, Vec2(0, 0.5), 100, rings),
                  {{0, Vec2(0, 0.5), false}, {1, Vec2(-3, 0.5), c.connected}});
  }
}

// Rings outside a region (around copper): a connection must run through the
// face outside both, never through the region one of them bounds.
TEST(OrderRingVisitsTest, OutwardRingsAreConnectedOnlyThroughTheFaceOutsideBoth) {
  PolygonRings rings{nested<Vec2>({square_polygon(0, 0, 1, 1), square_polygon(-4, 0, -3, 1)})};
  struct Case {
    const char* name;
    Array<RingContourFaces> faces;  // level, own face, far face
    bool connected;
  };
  const Case kCases[] = {
      {"two pieces around one face", {{0, 1, 0}, {0, 2, 0}}, true},
      {"a piece's hole and another piece's outside", {{0, 1, 3}, {0, 2, 0}}, false},
      {"two rings of one piece around one face", {{0, 1, 0}, {0, 1, 0}}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    expect_visits(order_ring_visits<Vec2>(c.faces, Vec2(0, 0.5), 100, rings, true),
                  {{0, Vec2(0, 0.5), false}, {1, Vec2(-3, 0.5), c.connected}});
  }
}

// Two small rings either side of a wall ring that still waits for the ring
// inside it; the connection between them would cut through the wall. The
// way up to the ring inside the wall crosses the wall either way; the wall,
// cut last, is reached from inside.
TEST(OrderRingVisitsTest, ConnectionsNeverCrossAnUncutRing) {
  struct Case {
    const char* name;
    real wall_bottom;
    bool connected;
  };
  for (const Case& c :
       {Case{"wall across the way", -50, false}, Case{"wall above the way", 5, true}}) {
    SCOPED_TRACE(c.name);
    PolygonRings rings{nested<Vec2>({square_polygon(0, 0, 1, 1), square_polygon(9, 0, 10, 1),
                                     square_polygon(3, c.wall_bottom, 7, 50), square_polygon(4, 40, 6, 45)})};
    const Array<RingContourFaces> faces{{1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {2, 4, 3}};
    expect_visits(order_ring_visits<Vec2>(faces, Vec2(0, 0), 100, rings),
                  {{0, Vec2(0, 0), false},
                   {1, Vec2(9, 0), c.connected},
                   {3, Vec2(6, 40), false},
                   {2, Vec2(7, 40), true}});
  }
}

// The way from the first ring's entry to the second runs across the first.
TEST(OrderRingVisitsTest, ConnectionsNeverCrossARingOfTheFirstOffset) {
  PolygonRings rings{nested<Vec2>({square_polygon(0, 0, 1, 1), square_polygon(3, 0, 4, 1)})};
  struct Case {
    int first_level;
    bool connected;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}}) {
    SCOPED_TRACE(c.first_level);
    const Array<RingContourFaces> faces{{c.first_level, 1, 0}, {0, 2, 3}};
    expect_visits(order_ring_visits<Vec2>(faces, Vec2(0, 0.5), 100, rings),
                  {{0, Vec2(0, 0.5), false}, {1, Vec2(3, 0.5), c.connected}});
  }
}

TEST(OrderRingVisitsTest, EqualDistancesGoToTheEarlierAvailableContour) {
  struct Case {
    const char* name;
    Nested<Vec2> rings;
    Array<RingContourFaces> faces;
    Vec2 start;
    int first;
  };
  const Case kCases[] = {
      // Faces are listed in increasing order, whatever the contour order.
      {"lower face first",
       nested<Vec2>({square_polygon(2, -0.5, 3, 0.5), square_polygon(-3, -0.5, -2, 0.5)}),
       {{1, 2, 0}, {1, 1, 0}},
       Vec2(0, 0),
       1},
      // Within one face the later contour comes first.
      {"later contour of a face first",
       nested<Vec2>({square_polygon(0, 0, 10, 10), square_polygon(4, 4, 6, 6)}),
       {{1, 1, 0}, {1, 1, 2}},
       Vec2(2, 5),
       1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PolygonRings rings{c.rings};
    const Array<RingVisit<Vec2>> visits = order_ring_visits<Vec2>(c.faces, c.start, 0, rings);
    ASSERT_EQ(visits.size(), 2);
    EXPECT_EQ(visits[0].contour, c.first);
  }
}

}  // namespace
}  // namespace qvd

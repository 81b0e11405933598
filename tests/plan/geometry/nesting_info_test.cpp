/*
 * Tests how NestingInfo records describe a single path and how make_nesting_infos arranges many of
 * them into a forest. A path is a list of indices into a shared point array, and it is closed when
 * its last index repeats its first. make_info fills in the geometry and leaves the record a root;
 * make_nesting_infos then sets parent, depth and children by containment. Parents are given as
 * ids, which equal positions in the input, and the shuffling test relies on this to compare
 * results across orders.
 */
#include "geometry/nesting_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "geode/core/error.h"
#include "geometry/polygon_helpers.h"
#include "geometry_test_support.h"

namespace qvd {
namespace {

using namespace testing;

// The records of closed polygons (each closed by its first index again).
Array<geode::Ref<NestingInfo>> nest(const Nested<Vec2>& polygons) {
  const auto [points, lists] = polygons_to_index_lists(polygons, true);
  return make_nesting_infos(lists, points);
}

TEST(NestingInfoTest, RecordsDescribeTheirPath) {
  const Array<Vec2> points{Vec2(0, 0), Vec2(4, 0), Vec2(4, 2), Vec2(0, 2), Vec2(9, 9)};
  struct Case {
    const char* name;
    Array<int> path;
    bool closed;
    real area;
    Vec2 sample;
    bool inside;  // whether (1, 1) tests inside
  };
  // The sample is the midpoint of the first segment: (0, 0) to (4, 0) gives (2, 0), the clockwise
  // path starts with (0, 0) to (0, 2) and gives (0, 1), and (9, 9) to (0, 0) gives (4.5, 4.5). The
  // area is signed by direction, 4 times 2 or its negative, and 0 for an open path.
  const Case kCases[] = {
      {"counter-clockwise", {0, 1, 2, 3, 0}, true, 8, Vec2(2, 0), true},
      // A hole's segments run counter-clockwise, so it tests like its twin.
      {"clockwise", {0, 3, 2, 1, 0}, true, -8, Vec2(0, 1), true},
      {"open", {4, 0, 1}, false, 0, Vec2(4.5, 4.5), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const geode::Ref<NestingInfo> info = NestingInfo::make_info(3, c.path, points);
    EXPECT_EQ(info->id, 3);
    EXPECT_EQ(info->closed, c.closed);
    EXPECT_EQ(info->area, c.area);
    expect_near(info->sample, c.sample);
    // Open paths have no interior and get no tree, so the test of the inside below must be
    // guarded.
    EXPECT_EQ(bool(info->tree), c.closed);
    if (info->tree) {
      EXPECT_EQ(info->tree->inside(Vec2(1, 1)), c.inside);
    }
    // These are the values of a root, which hold until nesting assigns a parent.
    EXPECT_EQ(info->depth, 0);
    EXPECT_EQ(info->parent, -1);
  }
  EXPECT_EQ(NestingInfo::make_info(0, Array<int>{0, 1, 2, 3, 0}, points)->box,
            geode::Box2(Vec2(0, 0), Vec2(4, 2)));
  // A single index forms no segment, so there is nothing to take a sample from.
  EXPECT_THROW(NestingInfo::make_info(0, Array<int>{2}, points), geode::AssertionError);
}

TEST(NestingInfoTest, TheLargerOfTwoConcentricSquaresIsTheRootWhateverTheOrder) {
  for (const bool small_first : {true, false}) {
    SCOPED_TRACE(small_first);
    const Array<Vec2> small = square_polygon(4, 4, 6, 6), large = square_polygon(0, 0, 10, 10);
    const auto infos = nest(small_first ? nested<Vec2>({small, large}) : nested<Vec2>({large, small}));
    const NestingInfo& s = *infos[small_first ? 0 : 1];
    const NestingInfo& l = *infos[small_first ? 1 : 0];
    EXPECT_EQ(l.depth, 0);
    EXPECT_EQ(l.parent, -1);
    EXPECT_EQ(s.depth, 1);
    EXPECT_EQ(s.parent, l.id);
    ASSERT_EQ(l.children.size(), 1);
    // Children are compared by address: the list must refer to the record in infos, not to an
    // equal one.
    EXPECT_EQ(l.children[0], &s);
  }
}

TEST(NestingInfoTest, HolesAndOpenPathsNestByTheirSamples) {
  // The hole comes first and its enclosing square second, so a parent may follow its child in the
  // input. The hole is clockwise and still has to act as a container.
  Nested<Vec2> polygons = nested<Vec2>({reversed(square_polygon(1, 1, 9, 9)), square_polygon(0, 0, 10, 10), square_polygon(3, 3, 4, 4)});
  auto [points, lists] = polygons_to_index_lists(polygons, true);
  // An open path inside the hole, and one that starts outside everything.
  const int n = points.size();
  // The indices n to n + 3 name these four points, so n must be read before extending. The first
  // path's sample, (5.5, 5.5), lies in the hole (path 0) but outside the small square (path 2),
  // which makes both of them children of path 0.
  points.extend(Array<Vec2>{Vec2(5, 5), Vec2(6, 6), Vec2(20, 20), Vec2(21, 20)});
  lists.append(Array<int>{n, n + 1});
  lists.append(Array<int>{n + 2, n + 3});
  const auto infos = make_nesting_infos(lists, points);
  const int expected_parent[] = {1, -1, 0, 0, -1};
  const int expected_depth[] = {1, 0, 2, 2, 0};
  for (int i = 0; i < infos.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(infos[i]->parent, expected_parent[i]);
    EXPECT_EQ(infos[i]->depth, expected_depth[i]);
  }
}

// Squares in squares, and side by side; shuffled, every path keeps its parent.
TEST(NestingInfoTest, NestingDoesNotDependOnTheInputOrder) {
  const Nested<Vec2> polygons = nested<Vec2>({
      square_polygon(0, 0, 100, 100), square_polygon(10, 10, 40, 40), square_polygon(20, 20, 30, 30), reversed(square_polygon(22, 22, 28, 28)),
      square_polygon(24, 24, 26, 26), square_polygon(60, 10, 90, 40), square_polygon(65, 15, 70, 20), square_polygon(75, 15, 80, 20),
      square_polygon(200, 0, 210, 10), square_polygon(202, 2, 204, 4),
  });
  // Position i of the shuffled input holds polygon original[i]. Both the child and its parent are
  // translated back through this map, so results from different orders can be compared directly;
  // -1 is no index and is passed through.
  const auto parents = [](const Nested<Vec2>& shuffled, RawArray<const int> original) {
    const auto infos = nest(shuffled);
    Array<int> result(infos.size());
    for (int i = 0; i < infos.size(); i++)
      result[original[i]] = infos[i]->parent < 0 ? -1 : original[infos[i]->parent];
    return result;
  };
  Array<int> identity(polygons.size());
  for (int i = 0; i < identity.size(); i++) identity[i] = i;
  const Array<int> expected = parents(polygons, identity);
  // Pins the unshuffled result by hand. Otherwise an answer that was wrong in the same way for
  // every order would pass.
  EXPECT_EQ(expected, Array<int>({-1, 0, 1, 2, 3, 0, 5, 5, -1, 8}));
  std::mt19937 random(3);
  for (int trial = 0; trial < 50; trial++) {
    Array<int> order = identity;
    std::shuffle(order.begin(), order.end(), random);
    Nested<Vec2> shuffled;
    for (const int i : order) shuffled.append(polygons[i]);
    // The array order serves both to build the input and as the map back to the original numbers.
    EXPECT_EQ(parents(shuffled, order), expected);
  }
}

}  // namespace
}  // namespace qvd

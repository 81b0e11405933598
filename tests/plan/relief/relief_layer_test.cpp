/*
 * Tests the layer of integer paths that roughing and finishing work on: closing and opening,
 * moving, the stock outline, offsetting and unions. Most expectations are exact, since the
 * coordinates are whole numbers. The union of many polygons is checked against one direct Clipper
 * union, by the area that only one of the two covers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "relief/debug_dump.h"
#include "relief/relief_layer.h"
#include "relief/relief_settings.h"

namespace qvd {
namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

TEST(ReliefLayerTest, ClosingAndOpeningLookAtXOnly) {
  struct Case {
    Path path, closed, opened;
  };
  // Equal X at both ends counts as closed, whatever Y is. So (0, 0) to (0, 5) gets no closing
  // point, and opening it removes (0, 5) although that is a point of its own.
  const Case kCases[] = {
      {{{0, 0}, {10, 0}, {10, 5}}, {{0, 0}, {10, 0}, {10, 5}, {0, 0}}, {{0, 0}, {10, 0}, {10, 5}}},
      {{{0, 0}, {10, 0}, {0, 5}}, {{0, 0}, {10, 0}, {0, 5}}, {{0, 0}, {10, 0}}},
      {{{0, 0}, {10, 0}, {0, 0}}, {{0, 0}, {10, 0}, {0, 0}}, {{0, 0}, {10, 0}}},
      {{}, {}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path.size());
    ReliefLayer closed(Paths{c.path}, "p");
    closed.closePaths();
    EXPECT_EQ(closed.paths[0], c.closed);
    ReliefLayer opened(Paths{c.path}, "p");
    opened.openPaths();
    EXPECT_EQ(opened.paths[0], c.opened);
  }
}

TEST(ReliefLayerTest, TranslateMovesEveryPoint) {
  ReliefLayer layer(Paths{{{0, 0}, {1, 1}}, {{5, 5}}}, "t");
  layer.translate(-3, 4);
  EXPECT_EQ(layer.paths, (Paths{{{-3, 4}, {-2, 5}}, {{2, 9}}}));
  ReliefLayer empty;
  empty.translate(1, 1);
  EXPECT_TRUE(empty.paths.empty());
}

TEST(ReliefLayerTest, StockRectangleIsTheStockGrownByTheRoughingTool) {
  ReliefSettings settings;
  settings.setStockSizeX(100);
  settings.setStockSizeY(50);
  settings.setRoughingToolRadius(3);
  // In model units: millimetres over the model's scale, whatever the scale.
  const struct {
    double scale;
    ClipperLib::cInt x, y;
  } kCases[] = {{1, 106000, 56000}, {2, 53000, 28000}, {10, 10600, 5600}};
  // The tool radius is added on both sides: (100 + 2 * 3) * 1000 = 106000 at scale 1, and a tenth
  // of that at scale 10.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.scale);
    ReliefLayer layer;
    layer.appendStockRectangle(settings, 1000, c.scale);
    EXPECT_EQ(layer.paths, (Paths{{{0, 0}, {c.x, 0}, {c.x, c.y}, {0, c.y}, {0, 0}}}));
  }
}

TEST(ReliefLayerTest, UnionOfOverlappingSquaresIsOneClosedOutline) {
  const ReliefLayer u = unionPaths(Paths{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
                                   Paths{{{5, 5}, {15, 5}, {15, 15}, {5, 15}}});
  ASSERT_EQ(u.paths.size(), 1u);
  // Closed by the X rule: the first point repeated unless both ends share X.
  EXPECT_EQ(u.paths[0].front().X, u.paths[0].back().X);
  // Two squares of 100 share 25, leaving 175. The absolute value keeps the check independent of
  // the outline's direction.
  EXPECT_DOUBLE_EQ(std::abs(ClipperLib::Area(u.paths[0])), 175);
  EXPECT_TRUE(u.name.empty());
  ReliefLayer a(Paths{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, "a");
  a.unionWith(ReliefLayer(Paths{{{20, 0}, {30, 0}, {30, 10}, {20, 10}}}, "b"));
  EXPECT_EQ(a.paths.size(), 2u);
  // A union made in place keeps the name of the layer it is called on; the free function's result
  // has none.
  EXPECT_EQ(a.name, "a");
}

TEST(ReliefLayerTest, WalksAProfileAlongItsTopIntoAHoleAndOut) {
  // A block's profile with a slot down to its base from x = 40 to 60, given
  // counter-clockwise: the top must come left to right, down the slot's near
  // wall before its far one, whatever the direction it was given in.
  const Path ccw{{0, -50}, {100, -50}, {100, 20}, {60, 20}, {60, 0}, {40, 0}, {40, 20}, {0, 20}};
  const Path expected{{0, -50}, {0, 20}, {40, 20}, {40, 0}, {60, 0}, {60, 20}, {100, 20}, {100, -50}};
  for (bool reversed : {false, true}) {
    Path path = ccw;
    if (reversed) std::reverse(path.begin(), path.end());
    // Starts the path at a corner in the middle of the outline, so the function has to find the
    // lower left one itself.
    std::rotate(path.begin(), path.begin() + 3, path.end());
    startAtLowerLeftClockwise(path);
    EXPECT_EQ(path, expected) << (reversed ? "given clockwise" : "given counter-clockwise");
  }

  ReliefLayer square(Paths{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}}, "s");
  // The result is an open walk round the grown square: it ends at the lower right corner instead
  // of repeating its start.
  square.closeAndOffset(10);
  ASSERT_EQ(square.paths.size(), 1u);
  ASSERT_EQ(square.paths[0].size(), 4u);  // mitred: still four corners
  EXPECT_EQ(square.paths[0].front().X, -10);
  EXPECT_EQ(square.paths[0].back().X, 110);
  for (const auto& p : square.paths[0]) EXPECT_TRUE(p.Y == -10 || p.Y == 110);
  EXPECT_EQ(square.paths[0][1], IntPoint(-10, 110));  // up the left side first
}

// Two triangles, counter-clockwise, for each cell of a grid of `side` units
// that `keep` accepts.
Paths triangulatedCells(int columns, int rows, int side, bool (*keep)(int, int)) {
  Paths triangles;
  for (int j = 0; j < rows; j++)
    for (int i = 0; i < columns; i++) {
      if (!keep(i, j)) continue;
      const IntPoint a(i * side, j * side), b((i + 1) * side, j * side), c((i + 1) * side, (j + 1) * side),
          d(i * side, (j + 1) * side);
      // Both halves run counter-clockwise and share the diagonal a-c. Neighbours touch along whole
      // edges without overlapping, so a union has to dissolve every inner edge.
      triangles.push_back({a, b, c});
      triangles.push_back({a, c, d});
    }
  return triangles;
}

// Clipper::Area is signed, so holes, which run the other way, are subtracted: a square of 100 with
// a hole of 25 counts 75.
double totalArea(const Paths& paths) {
  double area = 0;
  for (const Path& p : paths) area += ClipperLib::Area(p);
  return area;
}

TEST(ReliefLayerTest, UnionOfManyCoversWhatOneUnionCovers) {
  struct Case {
    const char* name;
    Paths polygons;
    size_t outlines, holes;  // expected where no edges cross
    bool crossings;          // rounded crossings may close or open slivers
  };
  // The fixed seed repeats the same triangles on each run with the same standard library.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> corner(0, 5000), step(-300, 300);
  Paths scattered;
  for (int n = 0; n < 3001; n++) {
    const IntPoint a(corner(random), corner(random));
    Path t{a, {a.X + step(random), a.Y + step(random)}, {a.X + step(random), a.Y + step(random)}};
    if (ClipperLib::Area(t) == 0) continue;
    // All triangles must run the same way. Under the non-zero rule, one of each direction on the
    // same spot would add up to 1 - 1 = 0 and leave a hole there.
    if (!ClipperLib::Orientation(t)) std::reverse(t.begin(), t.end());
    scattered.push_back(t);
  }
  // In the case of separate cells the even columns 0 to 30 make 16 and the even rows 0 to 28 make
  // 15. The square with a hole lacks the 11 by 11 cells from 10 to 20, which touch no border, so
  // it has one outline and one hole.
  const Case kCases[] = {
      {"nothing", {}, 0, 0, false},
      {"a few", {{{0, 0}, {10, 0}, {0, 10}}, {{5, 0}, {10, 0}, {5, 5}}, {{50, 50}, {60, 50}, {50, 60}}}, 2, 0, false},
      {"a triangulated square", triangulatedCells(40, 40, 100, [](int, int) { return true; }), 1, 0, false},
      {"a square with a hole",
       triangulatedCells(41, 39, 100, [](int i, int j) { return i < 10 || i > 20 || j < 10 || j > 20; }), 1, 1, false},
      {"cells apart", triangulatedCells(31, 29, 100, [](int i, int j) { return i % 2 == 0 && j % 2 == 0; }), 16 * 15,
       0, false},
      {"random overlaps", scattered, 0, 0, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ClipperLib::Clipper direct;
    direct.AddPaths(c.polygons, ClipperLib::ptSubject, true);
    Paths expected;
    // Non-zero filling counts a spot as covered however many polygons lie on it.
    direct.Execute(ClipperLib::ctUnion, expected, ClipperLib::pftNonZero, ClipperLib::pftNonZero);

    const Paths merged = unionOfMany(c.polygons);
    // Clipper returns outer outlines counter-clockwise and holes clockwise, so the direction tells
    // them apart.
    const auto holes = size_t(
        std::count_if(merged.begin(), merged.end(), [](const Path& p) { return !ClipperLib::Orientation(p); }));
    // Nothing covered by one and not the other: exactly so without
    // crossings, else within a unit along the outlines.
    ClipperLib::Clipper difference;
    difference.AddPaths(merged, ClipperLib::ptSubject, true);
    difference.AddPaths(expected, ClipperLib::ptClip, true);
    Paths apart;
    // Exclusive-or keeps just the areas covered by one result and not the other; equal coverage
    // leaves nothing.
    difference.Execute(ClipperLib::ctXor, apart, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double perimeter = 0;
    // Clipper's closed paths do not repeat their first point, so the index wraps to include the
    // last edge.
    for (const Path& p : expected)
      for (size_t i = 0; i < p.size(); i++)
        perimeter += std::hypot(double(p[i].X - p[(i + 1) % p.size()].X), double(p[i].Y - p[(i + 1) % p.size()].Y));
    EXPECT_LE(totalArea(apart), c.crossings ? perimeter : 0.0);
    if (c.crossings) {
      EXPECT_GT(merged.size(), 1000u);  // the case does cross and leave holes
      // The outline and hole counts in the table are only placeholders for this case, so the exact
      // checks below are skipped.
      continue;
    }
    EXPECT_EQ(merged.size() - holes, c.outlines);
    EXPECT_EQ(holes, c.holes);
    // Comparing doubles exactly works here because the corners are small whole numbers, whose area
    // sums carry no rounding.
    EXPECT_EQ(totalArea(merged), totalArea(expected));
  }
}

}  // namespace
}  // namespace qvd

#include <gtest/gtest.h>

#include <algorithm>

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
  EXPECT_DOUBLE_EQ(std::abs(ClipperLib::Area(u.paths[0])), 175);
  EXPECT_TRUE(u.name.empty());
  ReliefLayer a(Paths{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, "a");
  a.unionWith(ReliefLayer(Paths{{{20, 0}, {30, 0}, {30, 10}, {20, 10}}}, "b"));
  EXPECT_EQ(a.paths.size(), 2u);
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
    std::rotate(path.begin(), path.begin() + 3, path.end());
    startAtLowerLeftClockwise(path);
    EXPECT_EQ(path, expected) << (reversed ? "given clockwise" : "given counter-clockwise");
  }

  ReliefLayer square(Paths{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}}, "s");
  square.closeAndOffset(10);
  ASSERT_EQ(square.paths.size(), 1u);
  ASSERT_EQ(square.paths[0].size(), 4u);  // mitred: still four corners
  EXPECT_EQ(square.paths[0].front().X, -10);
  EXPECT_EQ(square.paths[0].back().X, 110);
  for (const auto& p : square.paths[0]) EXPECT_TRUE(p.Y == -10 || p.Y == 110);
  EXPECT_EQ(square.paths[0][1], IntPoint(-10, 110));  // up the left side first
}

}  // namespace
}  // namespace qvd

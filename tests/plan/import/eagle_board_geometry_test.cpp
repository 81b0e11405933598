/*
 * Feeds short board snippets through the reader and checks the outline, top copper, bottom copper
 * and holes that come out. Small builders assemble the XML, and the reader's result goes straight
 * into board_geometry. Contour counts show which region an item went to and how often, while
 * signed areas show size and orientation. The later tests turn to bad input: a shape with an
 * unreadable number must be left out and reported once, and the rest of the board must survive.
 */
#include "import/eagle_board_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "eagle_test_support.h"
#include "geode/exact/split.h"

namespace {

using namespace qvd::eagle;
using eagle_test::read_board;
using geode::CircleArc;
using geode::Nested;

using eagle_test::kPi;

// Unites overlapping contours before measuring, so the result does not depend on how many contours
// the copper is drawn with.
double union_area(const Nested<CircleArc>& set) { return geode::circle_arc_area(geode::split_circle_arcs(set, 0)); }

// Builds one wire element of fixed width 0.2. The text in more is inserted as it stands, so it
// must be complete attributes such as curve="90". std::to_string writes six decimals, which is
// enough for the coordinates used here.
std::string wire(double x1, double y1, double x2, double y2, int layer, const std::string& more = "") {
  return "<wire x1=\"" + std::to_string(x1) + "\" y1=\"" + std::to_string(y1) + "\" x2=\"" + std::to_string(x2) +
         "\" y2=\"" + std::to_string(y2) + "\" width=\"0.2\" layer=\"" + std::to_string(layer) + "\" " + more + "/>";
}

// A library "L" with one package "P" holding the given items.
std::string library(const std::string& package_items) {
  // The items keep the package's own coordinates; they reach the board only through an element
  // that names library L and package P.
  return "<libraries><library name=\"L\"><packages><package name=\"P\">" + package_items +
         "</package></packages></library></libraries>";
}

// Runs 4 orders with 4 flip patterns. The loop must come out as one contour of area +600 each
// time, so neither the order of the wires nor their directions may decide the orientation of the
// result.
TEST(EagleBoardGeometryTest, ShuffledOutlineWiresFormOneCounterClockwiseLoop) {
  const std::string sides[] = {wire(0, 0, 30, 0, 20), wire(30, 0, 30, 20, 20), wire(30, 20, 0, 20, 20),
                               wire(0, 20, 0, 0, 20)};
  const std::string reversed[] = {wire(30, 0, 0, 0, 20), wire(30, 20, 30, 0, 20), wire(0, 20, 30, 20, 20),
                                  wire(0, 0, 0, 20, 20)};
  const int kOrders[][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}, {3, 2, 1, 0}, {1, 3, 0, 2}};
  for (const auto& order : kOrders) {
    // The values 0, 5, 10 and 15 are the bit patterns none, positions 0 and 2, positions 1 and 3,
    // and all. A bit belongs to the position in the order, not to the side: with order {2, 0, 3,
    // 1}, flip 5 reverses sides 2 and 3.
    for (int flip = 0; flip < 16; flip += 5) {
      std::string wires;
      for (int i = 0; i < 4; ++i) wires += (flip >> i & 1) ? reversed[order[i]] : sides[order[i]];
      SCOPED_TRACE(wires);
      const BoardGeometry geometry = board_geometry(read_board("<plain>" + wires + "</plain>"));
      ASSERT_EQ(geometry.outline.size(), 1);
      EXPECT_NEAR(geode::circle_arc_area(geometry.outline), 600, 1e-9);
      EXPECT_EQ(geometry.error, "");
    }
  }
}

// Both loops are drawn counter-clockwise, so the inner one is a hole only because it lies inside
// the other, and it has to be turned round.
TEST(EagleBoardGeometryTest, NestedOutlineLoopIsAHoleAndArcsStayArcs) {
  const BoardGeometry geometry = board_geometry(read_board(
      "<plain>" + wire(0, 0, 30, 0, 20) + wire(30, 0, 30, 20, 20) + wire(30, 20, 0, 20, 20) +
      wire(0, 20, 0, 0, 20) + wire(10, 5, 20, 5, 20) + wire(20, 5, 20, 15, 20, "curve=\"90\"") +
      wire(20, 15, 10, 15, 20) + wire(10, 15, 10, 5, 20) + "</plain>"));
  ASSERT_EQ(geometry.outline.size(), 2);
  int holes = 0;
  // Each contour is measured on its own, since the sign of its area tells a hole from an outer
  // boundary. The test does not fix which of the two comes first.
  for (int i = 0; i < 2; ++i) holes += geode::circle_arc_area(geometry.outline[i]) < 0;
  EXPECT_EQ(holes, 1);
  // The quarter circle bulges to the right of (20, 5) -> (20, 15): the hole is 100 + the segment area.
  const double segment = (kPi / 4 - 0.5) * 50;
  EXPECT_NEAR(geode::circle_arc_area(geometry.outline), 600 - 100 - segment, 1e-6);
  // A nonzero q marks a curved piece. A curve flattened into many short chords could come close to
  // the right area but would have q = 0 throughout.
  EXPECT_TRUE(std::any_of(geometry.outline.flat.begin(), geometry.outline.flat.end(),
                          [](const CircleArc& arc) { return arc.q != 0; }));
}

// A circle of radius 10 drawn 0.2 wide is a ring: its outer edge is at 10.1 and its inner edge,
// running clockwise, at 9.9. In the second board nothing lies on layer 20, so the outline is
// empty, while the hole and the layer 1 wire still reach their own regions.
TEST(EagleBoardGeometryTest, ClosedOutlineItemsAndEmptyOutline) {
  const BoardGeometry ring = board_geometry(
      read_board("<plain><circle x=\"0\" y=\"0\" radius=\"10\" width=\"0.2\" layer=\"20\"/></plain>"));
  ASSERT_EQ(ring.outline.size(), 2);
  EXPECT_NEAR(geode::circle_arc_area(ring.outline[0]), kPi * 10.1 * 10.1, 1e-9);
  EXPECT_NEAR(geode::circle_arc_area(ring.outline[1]), -kPi * 9.9 * 9.9, 1e-9);

  const BoardGeometry none = board_geometry(read_board(
      "<plain><hole x=\"1\" y=\"1\" drill=\"1\"/>" + wire(0, 0, 5, 0, 1) + "</plain>"));
  EXPECT_TRUE(none.outline.empty());
  EXPECT_EQ(none.holes.size(), 1);
  EXPECT_EQ(none.top_copper.size(), 1);
  EXPECT_TRUE(none.bottom_copper.empty());
}

// A quarter turn sends (x, y) to (-y, x), so the rectangle from (1, 0) to (3, 1) becomes x from -1
// to 0 and y from 1 to 3. Only then is the position (10, 10) added; in the other order the box
// would end up elsewhere.
TEST(EagleBoardGeometryTest, RotatedElementCarriesItsOutlineRectangle) {
  const BoardGeometry geometry = board_geometry(read_board(
      library("<rectangle x1=\"1\" y1=\"0\" x2=\"3\" y2=\"1\" layer=\"20\"/>") +
      "<elements><element name=\"E\" library=\"L\" package=\"P\" x=\"10\" y=\"10\" rot=\"R90\"/></elements>"));
  ASSERT_EQ(geometry.outline.size(), 1);
  const geode::Box2 box = geode::bounding_box(geometry.outline[0]);
  EXPECT_NEAR(box.min.x, 9, 1e-12);
  EXPECT_NEAR(box.max.x, 10, 1e-12);
  EXPECT_NEAR(box.min.y, 11, 1e-12);
  EXPECT_NEAR(box.max.y, 13, 1e-12);
}

TEST(EagleBoardGeometryTest, ItemsLandOnTheirSides) {
  struct Case {
    const char* name;
    std::string board;
    int top, bottom, holes;
  };
  // Two items lie on layer 1 and one on layer 16, so the counts 2 and 1 change places when the
  // element is mirrored. Equal numbers on both sides would hide a missing swap.
  const std::string smd_and_wire = library("<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>" +
                                           wire(0, 0, 2, 0, 1) + "<circle x=\"0\" y=\"0\" radius=\"1\" width=\"0\" "
                                           "layer=\"16\"/>");
  // Layers 17 and 18 count for both copper sides and layer 2 for neither, which gives 3 and 3 from
  // four wires. The via gets copper on both sides despite its extent of 1-1. Shapes on layers 44,
  // 45 and 46 become holes. An element whose library is not found adds nothing and raises no
  // error.
  const Case kCases[] = {
      {"element on top", smd_and_wire + "<elements><element name=\"E\" library=\"L\" package=\"P\" x=\"0\" y=\"0\"/>"
                                        "</elements>",
       2, 1, 0},
      {"mirrored element", smd_and_wire + "<elements><element name=\"E\" library=\"L\" package=\"P\" x=\"0\" y=\"0\" "
                                          "rot=\"MR0\"/></elements>",
       1, 2, 0},
      {"pads and vias layers", "<plain>" + wire(0, 0, 1, 0, 17) + wire(0, 0, 1, 0, 18) + wire(0, 0, 1, 0, 2) +
                                   "</plain><signals><signal name=\"S\">" + wire(0, 0, 1, 0, 17) +
                                   "</signal></signals>",
       3, 3, 0},
      {"via", "<signals><signal name=\"S\"><via x=\"1\" y=\"1\" drill=\"0.6\" extent=\"1-1\"/></signal></signals>",
       1, 1, 1},
      {"plain hole", "<plain><hole x=\"1\" y=\"1\" drill=\"3\"/></plain>", 0, 0, 1},
      {"missing library", smd_and_wire + "<elements><element name=\"E\" library=\"X\" package=\"P\" x=\"0\" y=\"0\"/>"
                                         "</elements>",
       0, 0, 0},
      {"drill layers", "<plain>" + wire(0, 0, 5, 0, 46) + "<rectangle x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\" layer=\"45\"/>"
                       "<circle x=\"0\" y=\"0\" radius=\"1\" width=\"0\" layer=\"44\"/></plain>",
       0, 0, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const BoardGeometry geometry = board_geometry(read_board(c.board));
    EXPECT_EQ(geometry.top_copper.size(), c.top);
    EXPECT_EQ(geometry.bottom_copper.size(), c.bottom);
    EXPECT_EQ(geometry.holes.size(), c.holes);
    EXPECT_EQ(geometry.error, "");
  }
}

// Pad 1 is named three times, by two signals, and pad 2 by none. Both must appear exactly once on
// each copper side and once among the holes.
TEST(EagleBoardGeometryTest, ConnectedPadIsDrawnOnceHoweverManyReferencesNameIt) {
  const std::string board =
      library("<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\"/><pad name=\"2\" x=\"2.54\" y=\"0\" drill=\"0.8\"/>") +
      "<elements><element name=\"R1\" library=\"L\" package=\"P\" x=\"10\" y=\"10\"/></elements>"
      "<signals><signal name=\"A\"><contactref element=\"R1\" pad=\"1\"/><contactref element=\"R1\" pad=\"1\"/>"
      "</signal><signal name=\"B\"><contactref element=\"R1\" pad=\"1\"/></signal></signals>";
  const BoardGeometry geometry = board_geometry(read_board(board));
  EXPECT_EQ(geometry.holes.size(), 2);
  EXPECT_EQ(geometry.top_copper.size(), 2);
  EXPECT_EQ(geometry.bottom_copper.size(), 2);
  // Copper less holes keeps every drill open: the copper winding is 1 at each pad.
  Nested<CircleArc> reversed = geometry.holes;
  // Clockwise drills subtract 1 from the winding. Over copper drawn once that gives 0 and the
  // drill stays open; over copper drawn twice 1 would remain and the drill would be filled.
  geode::reverse_arcs(reversed);
  // The copper diameter 1.308 is the drill of 0.8 plus 0.254 on either side. Two such pads less
  // their drills come to about 1.682.
  const double copper = kPi * 1.308 * 1.308 / 4, drill = kPi * 0.8 * 0.8 / 4;
  EXPECT_NEAR(geode::circle_arc_area(geode::split_circle_arcs(geode::concatenate(reversed, geometry.top_copper), 0)),
              2 * (copper - drill), 1e-7);
}

TEST(EagleBoardGeometryTest, MissingCoordinatesGiveAnErrorNotACrash) {
  struct Case {
    const char* name;
    std::string board;
  };
  // Covers an attribute that is absent, one that reads as NaN, and 1e999, which is beyond the
  // range of a double, across items that end up in different regions.
  const Case kCases[] = {
      {"outline wire", "<plain><wire x1=\"0\" y1=\"0\" x2=\"5\" width=\"0.1\" layer=\"20\"/>" + wire(5, 0, 0, 0, 20) +
                           "</plain>"},
      {"outline polygon", "<plain><polygon width=\"0.1\" layer=\"20\"><vertex x=\"0\" y=\"0\"/><vertex x=\"1\"/>"
                          "<vertex x=\"1\" y=\"1\"/></polygon></plain>"},
      {"infinite circle", "<plain><circle x=\"1e999\" y=\"0\" radius=\"1\" width=\"0\" layer=\"20\"/></plain>"},
      {"pad without drill", library("<pad name=\"1\" x=\"0\" y=\"0\"/>") +
                                "<elements><element name=\"E\" library=\"L\" package=\"P\" x=\"0\" y=\"0\"/>"
                                "</elements>"},
      {"element without position", library("<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>") +
                                       "<elements><element name=\"E\" library=\"L\" package=\"P\"/></elements>"},
      {"via at nan", "<signals><signal name=\"S\"><via x=\"nan\" y=\"0\" drill=\"0.6\"/></signal></signals>"},
      {"circle without width", "<plain><circle x=\"0\" y=\"0\" radius=\"1\" layer=\"1\"/></plain>"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const BoardGeometry geometry = board_geometry(read_board(c.board));
    // Searching for the shared middle of the message accepts both its singular and its plural
    // form.
    EXPECT_NE(geometry.error.find("missing or unreadable coordinate or size"), std::string::npos) << geometry.error;
    for (const Nested<CircleArc>* set :
         {&geometry.outline, &geometry.top_copper, &geometry.bottom_copper, &geometry.holes})
      for (const CircleArc& arc : set->flat) ASSERT_TRUE(std::isfinite(arc.x.x) && std::isfinite(arc.x.y));
  }
}

TEST(EagleBoardGeometryTest, AShapeLeftOutCountsOnceHoweverManyRegionsAndPoursMeetIt) {
  // Pours of GND on the top copper, each meeting every item of the board.
  const std::string square = "<vertex x=\"0\" y=\"0\"/><vertex x=\"20\" y=\"0\"/><vertex x=\"20\" y=\"20\"/>"
                             "<vertex x=\"0\" y=\"20\"/>";
  const std::string pour = "<polygon width=\"0.3\" layer=\"1\">" + square + "</polygon>";
  // GND holds the pours and S the other signal's items, so a case decides by the argument whether
  // an item is an obstacle to the pour or belongs to it.
  const auto signals = [](const std::string& gnd, const std::string& other) {
    return "<signals><signal name=\"GND\">" + gnd + "</signal><signal name=\"S\">" + other + "</signal></signals>";
  };
  const std::string bad_wire = "<wire x1=\"1\" y1=\"1\" x2=\"5\" width=\"0.3\" layer=\"1\"/>";
  const std::string bad_via = "<via x=\"nan\" y=\"2\" drill=\"0.6\"/>";
  // The pad is sound and the wire lacks x2. Placed by an element with a position, only the wire is
  // left out; without a position both are, which gives the count of 2.
  const std::string package = library("<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\"/>"
                                      "<wire x1=\"0\" y1=\"0\" y2=\"1\" width=\"0.2\" layer=\"1\"/>");
  const auto element = [](const char* name, const char* position) {
    return std::string("<element name=\"") + name + "\" library=\"L\" package=\"P\" " + position + "/>";
  };
  struct Case {
    const char* name;
    std::string board;
    int left_out;
  };
  // The count goes by placed shape, not by use. Two wires with identical text count as 2, and one
  // package wire placed by two elements also counts as 2, but a wire that meets two pours or a via
  // needed in several regions counts as 1.
  const Case kCases[] = {
      {"a wire of another signal under a pour", signals(pour, bad_wire), 1},
      {"the same wire under two pours", signals(pour + pour, bad_wire), 1},
      {"two wires under two pours", signals(pour + pour, bad_wire + bad_wire), 2},
      {"a via: copper on both sides, a drill and an obstacle", signals(pour, bad_via), 1},
      {"a via of the pour's own signal", signals(pour + bad_via, ""), 1},
      {"a restrict wire that only the pour meets", signals(pour, "<wire x1=\"1\" y1=\"1\" y2=\"5\" width=\"0.3\" "
                                                                  "layer=\"41\"/>"),
       1},
      {"an element without a position: its pad and its wire", package + "<elements>" + element("E", "") +
                                                                  "</elements>" + signals(pour, ""),
       2},
      {"an element without a position whose pad the pour ties in by a thermal",
       package + "<elements>" + element("E", "") + "</elements>" +
           signals(pour + "<contactref element=\"E\" pad=\"1\"/>", ""),
       2},
      {"a package wire placed twice", package + "<elements>" + element("A", "x=\"5\" y=\"5\"") +
                                          element("B", "x=\"10\" y=\"5\"") + "</elements>" + signals(pour, ""),
       2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const BoardGeometry geometry = board_geometry(read_board(c.board));
    // The whole message is compared, because one shape and several shapes take different wording.
    EXPECT_EQ(geometry.error,
              c.left_out == 1
                  ? "1 shape of the board has a missing or unreadable coordinate or size and was left out."
                  : std::to_string(c.left_out) +
                        " shapes of the board have a missing or unreadable coordinate or size and were left out.");
    // The pour itself is sound, so leaving out a shape it meets must not cost the board the pour's
    // copper.
    EXPECT_FALSE(geometry.top_copper.empty());
  }
}

TEST(EagleBoardGeometryTest, RankZeroPolygonsAreSolidCopperOnTheirLayer) {
  const std::string square = "<vertex x=\"0\" y=\"0\"/><vertex x=\"4\" y=\"0\"/><vertex x=\"4\" y=\"4\"/>"
                             "<vertex x=\"0\" y=\"4\"/>";
  struct Case {
    std::string polygon;
    double top, bottom;
  };
  // An outline 0.2 wide grows the 4 by 4 square by 0.1 all round: 4 sides of 4 * 0.1 add 1.6, and
  // four rounded corners make one full circle of radius 0.1, for about 17.63 in total.
  const double grown = 16 + 4 * 4 * 0.1 + kPi * 0.01;
  // With width 0 the area stays at 16, and layer 17 puts it on both sides. Layer 21 is not copper,
  // so the polygon there must leave both sides empty.
  const Case kCases[] = {
      {"<polygon width=\"0.2\" layer=\"1\">" + square + "</polygon>", grown, 0},
      {"<polygon width=\"0.2\" layer=\"16\">" + square + "</polygon>", 0, grown},
      {"<polygon width=\"0\" layer=\"17\">" + square + "</polygon>", 16, 16},
      {"<polygon width=\"0.2\" layer=\"21\">" + square + "</polygon>", 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.polygon);
    const BoardGeometry geometry = board_geometry(read_board("<plain>" + c.polygon + "</plain>"));
    EXPECT_NEAR(union_area(geometry.top_copper), c.top, 1e-6);
    EXPECT_NEAR(union_area(geometry.bottom_copper), c.bottom, 1e-6);
  }
}

}  // namespace

/*
 * Checks how copper pours are filled around the items of an EAGLE board. Small string helpers
 * build board texts, read_board parses them, and a polygon is poured into a fresh CopperSide whose
 * contours are then measured by area, overlap and count. Clearances are bracketed: the item grown
 * by slightly less than its clearance must miss the copper, and grown by slightly more must touch
 * it. Some tests call item_clearance or thermal_cross directly, others pour one polygon, and
 * others run a whole board through board_geometry to see sides, warnings and errors.
 */
#include "import/eagle_pour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "eagle_test_support.h"
#include "geode/core/format.h"
#include "geode/exact/offset.h"
#include "geode/exact/split.h"

namespace {

using namespace qvd::eagle;
using eagle_test::read_board;
using geode::CircleArc;
using geode::Nested;

using eagle_test::kPi;
// Distances of the exact queries below are checked this close.
constexpr double kGrid = 1e-4;

// Vertices run counter-clockwise when the lower left corner is passed first, as the callers here
// do. %g keeps six significant digits, which is plenty for the whole-number corners in use.
std::string square(double x0, double y0, double x1, double y1) {
  return geode::format("<vertex x=\"%g\" y=\"%g\"/><vertex x=\"%g\" y=\"%g\"/><vertex x=\"%g\" y=\"%g\"/>"
                       "<vertex x=\"%g\" y=\"%g\"/>",
                       x0, y0, x1, y0, x1, y1, x0, y1);
}

// A GND pour over (0, 0) - (20, 20) on the top copper; parts for the given
// elements: "P" one pad "1" (drill 0.8, round: copper 1.308), "Q" a rank-1
// polygon on the bottom copper.
std::string pour_board(const std::string& polygon_attributes, const std::string& elements,
                       const std::string& signals, const std::string& plain = "", const std::string& rules = "") {
  // The signals text is spliced in behind the pour but still inside GND, so a bare contactref
  // joins a pad to GND. A text that starts with a closing signal tag ends GND early and opens
  // another signal, whose closing tag is then the one written here.
  return "<plain>" + plain + "</plain><libraries><library name=\"L\"><packages><package name=\"P\">"
         "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\"/></package>"
         "<package name=\"Q\"><polygon width=\"0.2\" layer=\"16\" rank=\"1\">" +
         square(-1, -1, 1, 1) + "</polygon></package></packages></library></libraries>"
         "<designrules>" + rules + "</designrules><elements>" + elements + "</elements><signals>"
         "<signal name=\"GND\"><polygon " + polygon_attributes + ">" + square(0, 0, 20, 20) + "</polygon>" +
         signals + "</signal></signals>";
}

// Without a matching contactref in some signal, the pads of the element belong to no signal, and a
// GND pour treats them as foreign.
std::string element(const std::string& name, double x, double y, const std::string& package = "P",
                    const std::string& rot = "R0") {
  return geode::format("<element name=\"%s\" library=\"L\" package=\"%s\" x=\"%g\" y=\"%g\" rot=\"%s\"/>", name,
                       package, x, y, rot);
}

// The copper of the first polygon of the first signal, poured alone.
Nested<CircleArc> poured(const Board& board, int side = kTopSide) {
  // A new CopperSide starts without copper, so the result holds this one pour and nothing that
  // board_geometry would add beside it. The at() calls throw on a board without a signal or
  // polygon instead of reading past the end.
  CopperSide copper(board, side);
  pour_polygon(copper, board.signal_list.at(0).name, Placement(), board.signal_list.at(0).polygons.at(0));
  return copper.copper;
}

// Each operand is first split at depth 0, which resolves its own overlaps so that it covers its
// area once. After joining the two, only common area is covered twice, and splitting at depth 1
// keeps just that. Without the first step, an operand that overlaps itself would count as an
// intersection.
Nested<CircleArc> intersection(const Nested<CircleArc>& a, const Nested<CircleArc>& b) {
  return geode::split_circle_arcs(geode::concatenate(geode::split_circle_arcs(a, 0), geode::split_circle_arcs(b, 0)),
                                  1);
}

// Compares area with a small threshold instead of asking for an empty result, because contours
// that merely touch can leave slivers after rounding to the exact grid.
bool overlaps(const Nested<CircleArc>& a, const Nested<CircleArc>& b) {
  return geode::circle_arc_area(intersection(a, b)) > 1e-9;
}

// An arc value of 1 is a half circle, so two points on opposite sides of the centre close the full
// circle.
Nested<CircleArc> disc(double x, double y, double r) { return {{CircleArc(x - r, y, 1), CircleArc(x + r, y, 1)}}; }

// The copper stays at least `clearance` (less the grid) from the item and comes within it (plus a little).
void expect_clearance(const Nested<CircleArc>& copper, const Nested<CircleArc>& item, double clearance) {
  // For a clearance of 0.2032 the copper must miss the item grown by 0.2031 and meet it grown by
  // 0.2132. The second check also fails on empty copper, so a pour that vanished can't pass as one
  // that keeps its distance.
  EXPECT_FALSE(overlaps(copper, geode::offset_arcs(item, clearance - kGrid))) << "copper too close";
  EXPECT_TRUE(overlaps(copper, geode::offset_arcs(item, clearance + 0.01))) << "clearance too large";
}

// Calls item_clearance without pouring anything. The arguments after the item are the name of its
// signal and whether the element holding it is mirrored; the answer is a kind and a distance.
TEST(EaglePourTest, ClearanceRulesPerItem) {
  const Board board = read_board(pour_board("width=\"0.4\" layer=\"1\" rank=\"1\"", "", ""));
  // This local name hides the pour_polygon function for the rest of the test, so the function
  // can't be called here without qualifying it.
  const Polygon& pour_polygon = board.signal_list[0].polygons[0];
  PourContext top(board, pour_polygon, "GND", false);
  // The same layer 1 polygon seen through a mirrored placement lands on the bottom, which the two
  // side checks below confirm before the table relies on it.
  PourContext bottom(board, pour_polygon, "GND", true);
  ASSERT_EQ(top.side, kTopSide);
  ASSERT_EQ(bottom.side, kBottomSide);

  Pad pad;
  Via via;
  Hole hole;
  Smd smd;
  smd.layer = 1;
  const auto wire_on = [](int layer) {
    Wire wire;
    wire.layer = layer;
    return wire;
  };
  // The isolate of 0.5 is larger than the 0.2032 rule and smaller than the 1.016 copper dimension,
  // so the expected distance tells which of them decided: 0.5 for a copper polygon, 1.016 for one
  // on the outline layer.
  const auto polygon_of = [](int layer, int rank) {
    Polygon polygon;
    polygon.layer = layer;
    polygon.rank = rank;
    polygon.isolate = 0.5;
    return polygon;
  };
  Pad cold_pad;
  cold_pad.thermals = false;
  // An SMD of layer 1 that is itself mirrored sits on the bottom. In a mirrored element the two
  // mirrors cancel and it is back on the top, so the same pad is an obstacle in one row and
  // nothing in the other.
  Smd mirrored_smd = smd;
  mirrored_smd.rot.mirror = true;
  Smd bottom_smd = smd;
  bottom_smd.layer = 16;

  struct Case {
    const char* name;
    KeepOut keep;
    KeepOutKind kind;
    double distance;
  };
  const KeepOutKind none = KeepOutKind::none, obstacle = KeepOutKind::obstacle, thermal = KeepOutKind::thermal;
  // The keep-outs are computed while the table is built, so a crash in item_clearance shows no
  // trace name. Layers are mirrored before they are compared: a wire on 16 in a mirrored element
  // counts as layer 1 and gets 0.2032. The restrict wire is an obstacle at distance 0, which
  // differs from none: copper may touch it but not cover it.
  const Case kCases[] = {
      {"foreign pad", item_clearance(top, pad, "VCC", false), obstacle, 0.2032},
      {"foreign via", item_clearance(top, via, "VCC", false), obstacle, 0.2032},
      {"hole", item_clearance(top, hole, "", false), obstacle, 1.016},
      {"foreign wire on the pour's layer", item_clearance(top, wire_on(1), "VCC", false), obstacle, 0.2032},
      {"foreign wire on the other layer", item_clearance(top, wire_on(16), "VCC", false), none, 0},
      {"mirrored foreign wire of the other layer", item_clearance(top, wire_on(16), "", true), obstacle, 0.2032},
      {"foreign wire on layer 18", item_clearance(top, wire_on(18), "VCC", false), obstacle, 0.2032},
      {"foreign wire on layer 17", item_clearance(top, wire_on(17), "VCC", false), none, 0},
      {"outline wire", item_clearance(top, wire_on(20), "", false), obstacle, 1.016},
      {"restrict wire of the top", item_clearance(top, wire_on(41), "", false), obstacle, 0},
      {"restrict wire of the top, bottom pour", item_clearance(bottom, wire_on(41), "", false), none, 0},
      {"own wire", item_clearance(top, wire_on(1), "GND", false), none, 0},
      {"own pad", item_clearance(top, pad, "GND", false), thermal, 0.254},
      {"own pad without thermals", item_clearance(top, cold_pad, "GND", false), none, 0},
      {"own via", item_clearance(top, via, "GND", false), none, 0},
      {"own SMD on the pour's layer", item_clearance(top, smd, "GND", false), thermal, 0.254},
      {"own SMD on the other layer", item_clearance(top, bottom_smd, "GND", false), none, 0},
      {"mirrored SMD in a mirrored element", item_clearance(top, mirrored_smd, "VCC", true), obstacle, 0.2032},
      {"mirrored SMD in a plain element", item_clearance(top, mirrored_smd, "VCC", false), none, 0},
      {"polygon of equal rank", item_clearance(top, polygon_of(1, 1), "VCC", false), none, 0},
      {"polygon of lower rank", item_clearance(top, polygon_of(1, 0), "VCC", false), obstacle, 0.5},
      {"lower-rank polygon on layer 17", item_clearance(top, polygon_of(17, 0), "VCC", false), obstacle, 0.5},
      {"lower-rank outline polygon", item_clearance(top, polygon_of(20, 0), "", false), obstacle, 1.016},
      {"own polygon of lower rank", item_clearance(top, polygon_of(1, 0), "GND", false), none, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.keep.kind, c.kind);
    // For an item that is no obstacle the distance has no meaning, so the zeros in those rows are
    // placeholders.
    if (c.kind != none) {
      EXPECT_NEAR(c.keep.distance, c.distance, 1e-12);
    }
  }

  // Vias get thermals only by the design rule; isolate and net classes raise clearances.
  const Board rules_board = read_board(pour_board(
      "width=\"0.4\" layer=\"1\" rank=\"1\" isolate=\"0.3\"", "", "",
      "", "<param name=\"slThermalsForVias\" value=\"1\"/>"));
  // The pour's isolate of 0.3 acts as a lower bound: the foreign pad goes from 0.2032 to 0.3, and
  // the restrict wire from 0 to 0.3.
  PourContext with_rules(rules_board, rules_board.signal_list[0].polygons[0], "GND", false);
  EXPECT_EQ(item_clearance(with_rules, via, "GND", false).kind, thermal);
  EXPECT_NEAR(item_clearance(with_rules, pad, "VCC", false).distance, 0.3, 1e-12);
  EXPECT_NEAR(item_clearance(with_rules, wire_on(41), "", false).distance, 0.3, 1e-12);

  // A pour of rank 0 or below asks nothing but of polygons of a still lower rank.
  Polygon negative = pour_polygon;
  // The rank is set by hand because the reader lifts ranks of signal polygons to at least 1, so no
  // board text could give a signal pour this rank.
  negative.rank = -1;
  PourContext low(board, negative, "GND", false);
  EXPECT_EQ(item_clearance(low, pad, "VCC", false).kind, none);
  EXPECT_EQ(item_clearance(low, hole, "", false).kind, none);
  EXPECT_EQ(item_clearance(low, polygon_of(1, -2), "VCC", false).kind, obstacle);
}

// The rows fit a spoke of half the drill, held between the pour width and twice that width. Width
// 0.2 with drill 1.0 asks for 0.5 and gets 0.4; with drill 0.6 it gets 0.3. The bar column fits
// half of what the spoke exceeds the pour width by, but at least 0.01: (0.4 - 0.2) / 2 = 0.1, and
// 0.01 when both are equal.
TEST(EaglePourTest, ThermalCrossSpokesAndBars) {
  struct Case {
    double width, drill;
    double spoke, bar;
  };
  const Case kCases[] = {{0.4, 0.8, 0.4, 0.01}, {0.2, 1.0, 0.4, 0.1}, {0.2, 0.6, 0.3, 0.05}, {0, 0.8, 0, 0.01}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.width << " " << c.drill);
    const Board board = read_board("");
    Polygon polygon;
    polygon.layer = 1;
    polygon.width = c.width;
    PourContext context(board, polygon, "GND", false);
    Placement at;
    // Different x and y values make a swap of the axes show up in the checks below.
    at.x = 5, at.y = 7;
    const Nested<CircleArc> bars = thermal_cross(context, at, {0.908, 0.908, 0.908, 0.908}, c.drill);
    ASSERT_EQ(context.spokes.size(), 4);
    ASSERT_EQ(context.spoke_widths.size(), 4u);
    EXPECT_NEAR(context.spoke_widths[0], c.spoke, 1e-12);
    // Spokes run half a pen width past the given reach of 0.908, which is the pad radius 0.654
    // plus the thermal gap 0.254. With width 0.4 that is 1.108, so the +x spoke starts at x =
    // 6.108.
    const double end = 0.908 + c.width / 2;
    EXPECT_NEAR(context.spokes(0, 0).x.x, 5 + end, 1e-12);  // +x spoke, outer end first
    EXPECT_NEAR(context.spokes(0, 1).x.x, 5, 1e-12);
    EXPECT_NEAR(context.spokes(1, 0).x.y, 7 + end, 1e-12);
    EXPECT_NEAR(context.spokes(3, 0).x.y, 7 - end, 1e-12);
    ASSERT_EQ(bars.size(), 2);
    // A bar spans the whole cross from one outer end to the other: 2 * 0.01 high and 2 * 1.108
    // long gives 0.04432 in the first row. The next check shows that the second bar is the upright
    // one, its first point lying on its right edge.
    EXPECT_NEAR(geode::circle_arc_area(bars[0]), 2 * c.bar * 2 * end, 1e-12);
    EXPECT_NEAR(bars(1, 0).x.x, 5 + c.bar, 1e-12);
  }
}

// R1 has no contactref, so its pad is foreign to GND. The radius 0.654 comes from the default
// rules: a quarter of the drill 0.8 is 0.2, the minimum ring 0.254 wins, and (0.8 + 2 * 0.254) / 2
// = 0.654. An isolate of 0 must not lower the 0.2032 rule.
TEST(EaglePourTest, ForeignPadKeepsItsClearance) {
  const Board board = read_board(pour_board("width=\"0.4\" layer=\"1\" rank=\"1\" isolate=\"0\"",
                                            element("R1", 10, 10), "",
                                            "", ""));
  const Nested<CircleArc> copper = poured(board);
  expect_clearance(copper, disc(10, 10, 0.654), 0.2032 - 0.00001);
  EXPECT_TRUE(overlaps(copper, disc(2, 2, 0.1)));
}

// Measures the copper inside the ring between the pad and the fill. With thermals that ring holds
// separate strips, one for each spoke; without them it is filled completely.
TEST(EaglePourTest, OwnPadGetsFourSpokesAcrossItsGap) {
  struct Case {
    const char* name;
    std::string polygon, extra_signal;
    double drill;
    bool pad_thermals;
    int spokes;
    double spoke_width;
  };
  // In the trace row the wire's left edge is at 6.2, so copper has to end at 6.2 - 0.2032 =
  // 5.9968, while the thermal gap ends at 5.908. Too little fill remains there for a spoke 0.4
  // wide to join, and three spokes are left.
  const Case kCases[] = {
      {"defaults", "width=\"0.4\"", "", 0.8, true, 4, 0.4},
      {"thin pour, drill 1.0", "width=\"0.2\"", "", 1.0, true, 4, 0.4},
      {"thin pour, drill 0.6", "width=\"0.2\"", "", 0.6, true, 4, 0.3},
      {"foreign trace cuts the +x spoke", "width=\"0.4\"",
       "</signal><signal name=\"VCC\"><wire x1=\"6.3\" y1=\"3\" x2=\"6.3\" y2=\"7\" width=\"0.2\" layer=\"1\"/>", 0.8,
       true, 3, 0.4},
      {"pour without thermals", "width=\"0.4\" thermals=\"no\"", "", 0.8, true, 0, 0},
      {"pad without thermals", "width=\"0.4\"", "", 0.8, false, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The contactref has to come before extra_signal, because the trace row closes GND with its
    // first tag and the pad would otherwise belong to VCC.
    Board board = read_board(pour_board("layer=\"1\" rank=\"1\" " + c.polygon, element("R2", 5, 5),
                                        "<contactref element=\"R2\" pad=\"1\"/>" + c.extra_signal));
    // Drill and thermals are changed in the library package after reading. R2 takes its pad from
    // there, so this must happen before poured() runs, and the radius below follows the new drill.
    Pad& pad = board.libraries.at("L").packages.at("P").pads.at("1");
    pad.drill = c.drill;
    pad.thermals = c.pad_thermals;
    const Nested<CircleArc> copper = poured(board);
    const double radius = pad.outer_diameter(board.designrules, false) / 2;
    // Slightly narrower than the 0.254 gap, so that the edge of the fill stays out of the ring and
    // doesn't count as spoke copper.
    const double gap_width = 0.254 - 0.002;
    Nested<CircleArc> inside = disc(5, 5, radius);
    // Reversing the inner disc makes it count negative, so the split at depth 0 leaves a ring
    // instead of a full disc.
    geode::reverse_arcs(inside);
    const Nested<CircleArc> gap =
        geode::split_circle_arcs(geode::concatenate(disc(5, 5, radius + gap_width), inside), 0);
    const Nested<CircleArc> in_gap = intersection(copper, gap);
    if (c.spokes == 0) {
      // Flooded: the whole gap is copper.
      EXPECT_NEAR(geode::circle_arc_area(in_gap), geode::circle_arc_area(gap), 1e-6);
      continue;
    }
    EXPECT_EQ(in_gap.size(), c.spokes);
    // Area divided by total ring depth gives the mean spoke width: four spokes of 0.4 cover about
    // 4 * 0.4 * 0.252 = 0.4032. The ends of each strip are arcs, not straight lines, hence the
    // wide tolerance.
    EXPECT_NEAR(geode::circle_arc_area(in_gap) / (c.spokes * gap_width), c.spoke_width, 0.02);
    // Away from the spokes the fill keeps the thermal gap: a small disc ending
    // just inside the gap touches no copper.
    const double diagonal = (radius + 0.254 - 2 * kGrid - 0.001) * std::sqrt(0.5);
    EXPECT_FALSE(overlaps(copper, disc(5 + diagonal, 5 + diagonal, 0.001)));
    // The counterpart check: 0.01 past the gap there must be copper, so a gap that is too wide
    // fails as well.
    const double beyond = (radius + 0.254 + 0.01) * std::sqrt(0.5);
    EXPECT_TRUE(overlaps(copper, disc(5 + beyond, 5 + beyond, 0.001)));
  }
}

TEST(EaglePourTest, HigherRankKeepsClearOfLowerRank) {
  const std::string board_xml =
      "<signals><signal name=\"A\"><polygon width=\"0.4\" layer=\"1\" rank=\"1\">" + square(0, 0, 10, 10) +
      "</polygon></signal><signal name=\"B\"><polygon width=\"0.4\" layer=\"1\" rank=\"2\">" + square(5, 5, 15, 15) +
      "</polygon></signal></signals>";
  const Board board = read_board(board_xml);
  const Nested<CircleArc> square_a = board.signal_list[0].polygons[0].region();
  // Each pour gets its own CopperSide, so what is compared is how the ranks act on the drawn
  // polygons, not the order of pouring.
  CopperSide a(board, kTopSide), b(board, kTopSide);
  pour_polygon(a, "A", Placement(), board.signal_list[0].polygons[0]);
  pour_polygon(b, "B", Placement(), board.signal_list[1].polygons[0]);
  // Rank 1 ignores rank 2: its whole drawn area.
  EXPECT_NEAR(geode::circle_arc_area(a.copper), 100 + 40 * 0.2 + kPi * 0.04, 1e-6);
  // Rank 2 keeps the clearance from rank 1's drawn area (its area grown by 0.2).
  expect_clearance(b.copper, geode::offset_arcs(square_a, 0.2), 0.2032 - 0.00001);
}

// A pour gathers only the items within its reach; on a panel of two boards
// each pour comes out as on its board alone, cut by the traces that cross
// into it from outside.
TEST(EaglePourTest, APourOfAPanelIsTheSameAsOnItsBoardAlone) {
  // Signal names carry the offset, giving GND0, GND20 and GND-20, so that the boards of the panel
  // don't share signals. The straight trace starts 5 left of the square and ends in its middle,
  // which makes it an item that only partly lies within the pour.
  const auto board_items = [](double x0) {
    return geode::format(
        "<signal name=\"GND%g\"><polygon width=\"0.4\" layer=\"1\" rank=\"1\">%s</polygon></signal>"
        "<signal name=\"VCC%g\"><wire x1=\"%g\" y1=\"5\" x2=\"%g\" y2=\"5\" width=\"0.3\" layer=\"1\"/>"
        "<wire x1=\"%g\" y1=\"2\" x2=\"%g\" y2=\"8\" width=\"0.3\" layer=\"1\" curve=\"90\"/>"
        "<via x=\"%g\" y=\"7\" drill=\"0.4\"/></signal>",
        x0, square(x0, 0, x0 + 10, 10), x0, x0 - 5, x0 + 5, x0 + 7, x0 + 7, x0 + 3);
  };
  const Board alone = read_board("<signals>" + board_items(0) + "</signals>");
  // The board at offset 0 comes first, so signal_list[0] is the same polygon in both readings.
  const Board panel = read_board("<signals>" + board_items(0) + board_items(20) + board_items(-20) + "</signals>");
  CopperSide single(alone, kTopSide), first(panel, kTopSide);
  pour_polygon(single, "GND0", Placement(), alone.signal_list[0].polygons[0]);
  pour_polygon(first, "GND0", Placement(), panel.signal_list[0].polygons[0]);
  const double area = geode::circle_arc_area(single.copper);
  // Uncut, the pour would cover 108.1257 including its pen, so an area below 98.5 can't come from
  // an untouched fill.
  EXPECT_LT(area, 100 - 5 * 0.3);  // the traces cut it
  EXPECT_NEAR(geode::circle_arc_area(first.copper), area, 1e-6);
  // Equal areas could still hide an extra sliver or a split piece, so the number of contours is
  // compared too.
  EXPECT_EQ(first.copper.size(), single.copper.size());
}

// Items of other signals wholly beside a pour still cut it within their
// clearance when the pour gathers only what may reach it: a via under a net
// class clearance above the design rules, and a lower-rank polygon whose
// isolate is larger than any rule.
TEST(EaglePourTest, ItemsBesideAPourCutItWithinTheirClearance) {
  // Both neighbours reach into the square from outside. The via's centre is 3 from the edge at x =
  // 10, so its copper is nearer than the class clearance of 3. The SIG polygon ends at -7 + 0.1 =
  // -6.9 with its pen, and its isolate of 8 pushes the pour back to x = 1.1.
  const Board board = read_board(
      "<classes><class number=\"0\" name=\"default\"/><class number=\"1\" name=\"wide\">"
      "<clearance class=\"0\" value=\"3\"/></class></classes><signals>"
      "<signal name=\"GND\"><polygon width=\"0.4\" layer=\"1\" rank=\"2\">" + square(0, 0, 10, 10) +
      "</polygon></signal><signal name=\"VCC\" class=\"1\"><via x=\"13\" y=\"5\" drill=\"0.4\"/></signal>"
      "<signal name=\"SIG\"><polygon width=\"0.2\" layer=\"1\" rank=\"1\" isolate=\"8\">" +
      square(-15, 0, -7, 10) + "</polygon></signal></signals>");
  const Nested<CircleArc> copper = poured(board);
  Nested<CircleArc> via;
  via.append(via_arcs(board.signal_list[1].vias.at(0), board.designrules, 0).view());
  expect_clearance(copper, via, 3 - 0.00001);
  expect_clearance(copper, geode::offset_arcs(board.signal_list[2].polygons[0].region(), 0.1), 8 - 0.00001);
}

// Items of elements wholly beside a pour still cut it within their clearance
// (or thermal gap) when the pour gathers only the elements that may reach it;
// an element beyond reach leaves the pour as it is without it. The pour lies
// far from the origin, where the packages draw their items.
TEST(EaglePourTest, ElementItemsBesideAPourCutItWithinTheirClearance) {
  struct Case {
    const char* name;
    std::string classes;
    std::string rules;
    std::string element;
    bool plain_pour;   // the pour of no signal: foreign pads get thermals
    // A negative value stands for a thermal gap, where only a loss of area is checked.
    double clearance;  // 0: the copper is as without the element
  };
  const std::string wide_class =
      "<class number=\"0\" name=\"default\"><clearance class=\"0\" value=\"3\"/></class>";
  // The positions put each item outside the square but its keep-out inside. The turned SMD lands
  // at (112.9, 105) with its left edge at 111.9, so 2.5 reaches 109.4. The mirrored wire moves
  // from x = -2 to +2 and from layer 16 to the top, with its left edge at 112.25, reaching 109.75.
  // The last pad sits some 19 away, far beyond its clearance of 3.
  const Case cases[] = {
      {"pad under a net class clearance", wide_class, "", element("E", 113.3, 105), false, 3},
      {"turned SMD", "", "<param name=\"mdWireWire\" value=\"2.5\"/>", element("E", 112.9, 103, "S", "R90"),
       false, 2.5},
      {"copper wire of a mirrored package", "", "<param name=\"mdWireWire\" value=\"2.5\"/>",
       element("E", 110.4, 105, "W", "MR0"), false, 2.5},
      {"pad within the thermal gap of a plain pour", "", "<param name=\"slThermalIsolate\" value=\"3\"/>",
       element("E", 113.3, 105), true, -1},
      {"pad beyond reach", wide_class, "", element("E", 130, 105), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pour = "<polygon width=\"0.4\" layer=\"1\" rank=\"1\">" + square(100, 100, 110, 110) +
                             "</polygon>";
    const auto board_with = [&](const std::string& elements) {
      return read_board("<plain>" + std::string(c.plain_pour ? pour : "") +
                        "</plain><libraries><library name=\"L\"><packages>"
                        "<package name=\"P\"><pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\"/></package>"
                        "<package name=\"S\"><smd name=\"1\" x=\"2\" y=\"0\" dx=\"1\" dy=\"2\" layer=\"1\"/>"
                        "</package><package name=\"W\"><wire x1=\"-2\" y1=\"-2\" x2=\"-2\" y2=\"2\" "
                        "width=\"0.3\" layer=\"16\"/></package></packages></library></libraries><classes>" +
                        c.classes + "</classes><designrules>" + c.rules + "</designrules><elements>" + elements +
                        "</elements><signals><signal name=\"GND\">" + (c.plain_pour ? "" : pour) +
                        "</signal></signals>");
    };
    // A plain pour has no signal, so it is poured under the empty name and taken from the plain
    // section, where board_with has put it.
    const auto copper_of = [&](const Board& board) {
      CopperSide copper(board, kTopSide);
      if (c.plain_pour)
        pour_polygon(copper, "", Placement(), board.plain.polygons.at(0));
      else
        pour_polygon(copper, "GND", Placement(), board.signal_list.at(0).polygons.at(0));
      return copper.copper;
    };
    const Board board = board_with(c.element);
    const Nested<CircleArc> copper = copper_of(board);
    const Nested<CircleArc> alone = copper_of(board_with(""));
    if (c.clearance == 0) {
      EXPECT_EQ(copper.size(), alone.size());
      EXPECT_NEAR(geode::circle_arc_area(copper), geode::circle_arc_area(alone), 1e-9);
    } else if (c.clearance < 0) {
      // The keep-out circle has radius 0.654 + 3 = 3.654 about x = 113.3 and cuts a segment of
      // about 1.45 off the pour edge at 110.2, so a loss above 0.5 leaves room for a spoke.
      EXPECT_LT(geode::circle_arc_area(copper), geode::circle_arc_area(alone) - 0.5);
    } else {
      // The item is rebuilt from the package through the element's placement, the same turn and
      // mirror the pour has to apply. The board has exactly one element, and the size check below
      // makes sure that exactly one contour was found for it.
      const Element& e = board.elements.begin()->second;
      const Package& package = *board.element_package(e);
      const Placement placement = Placement::of(e);
      Nested<CircleArc> item;
      for (const auto& pad : package.pads)
        append_contour(placement, item, pad_arcs(pad.second, board.designrules, kTopSide, 0).view());
      for (const auto& smd : package.smds)
        append_contour(placement, item, smd_arcs(smd.second, placement.mirror, kTopSide, 0).view());
      for (const Wire& wire : package.items.wires) append_contour(placement, item, wire_outline(wire, 0).view());
      ASSERT_EQ(item.size(), 1);
      expect_clearance(copper, item, c.clearance - 0.00001);
    }
  }
}

TEST(EaglePourTest, OutlineWiresKeepTheCopperDimension) {
  const std::string outline = "<wire x1=\"-1\" y1=\"-1\" x2=\"21\" y2=\"-1\" width=\"0.2\" layer=\"20\"/>"
                              "<wire x1=\"21\" y1=\"-1\" x2=\"21\" y2=\"21\" width=\"0.2\" layer=\"20\"/>"
                              "<wire x1=\"21\" y1=\"21\" x2=\"-1\" y2=\"21\" width=\"0.2\" layer=\"20\"/>"
                              "<wire x1=\"-1\" y1=\"21\" x2=\"-1\" y2=\"-1\" width=\"0.2\" layer=\"20\"/>";
  // The wire rule is set to 0.1 so that it can't explain the result. The pour's drawn edge at -0.2
  // is 0.8 from the wires' centre lines, less than the copper dimension of 1.016, so the fill is
  // cut on all four sides.
  const Board board = read_board(pour_board("width=\"0.4\" layer=\"1\" rank=\"1\"", "", "", outline,
                                            "<param name=\"mdWireWire\" value=\"0.1\"/>"));
  const Nested<CircleArc> copper = poured(board);
  Nested<CircleArc> wires;
  for (const Wire& wire : board.plain.wires) append_contour(Placement(), wires, wire_outline(wire, kAbsent).view());
  expect_clearance(copper, wires, 1.016 - 0.00001);
}

TEST(EaglePourTest, PoursLandOnTheirSideOnly) {
  struct Case {
    const char* name;
    std::string board;
    bool top, bottom;
  };
  // Signal pours and package pours take different routes to a side. Layer 16 goes to the bottom, a
  // mirrored element brings it to the top, and a pour on layer 17 must add copper to neither.
  const Case kCases[] = {
      {"signal pour on layer 16", pour_board("width=\"0.2\" layer=\"16\" rank=\"1\"", "", ""), false, true},
      {"pour on layer 17", pour_board("width=\"0.2\" layer=\"17\" rank=\"1\"", "", ""), false, false},
      {"mirrored package pour of layer 16",
       "<libraries><library name=\"L\"><packages><package name=\"Q\"><polygon width=\"0.2\" layer=\"16\" rank=\"1\">" +
           square(-1, -1, 1, 1) + "</polygon></package></packages></library></libraries><elements>" +
           element("Q1", 5, 5, "Q", "MR0") + "</elements>",
       true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const BoardGeometry geometry = board_geometry(read_board(c.board));
    EXPECT_EQ(!geometry.top_copper.empty(), c.top);
    EXPECT_EQ(!geometry.bottom_copper.empty(), c.bottom);
  }
}

TEST(EaglePourTest, HatchAndOrphanPoursAreSolidWithAWarning) {
  struct Case {
    const char* attributes;
    bool warned;
  };
  // Either a hatch or suppressed orphans triggers the warning, since both are filled as solid
  // copper. Asking to keep orphans matches what the fill does and stays silent.
  const Case kCases[] = {
      {"pour=\"hatch\" orphans=\"yes\"", true},
      {"orphans=\"no\"", true},
      {"orphans=\"yes\"", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.attributes);
    const BoardGeometry geometry =
        board_geometry(read_board(pour_board(std::string("width=\"0\" layer=\"1\" rank=\"1\" ") + c.attributes, "", "")));
    EXPECT_EQ(geometry.warning == kSimplifiedPoursMessage, c.warned);
    // Width 0: the fill is the polygon's area, not grown.
    EXPECT_NEAR(geode::circle_arc_area(geode::split_circle_arcs(geometry.top_copper, 0)), 400, 1e-6);
  }
  // The polygon is placed in the plain section because a missing rank stays 0 there, while in a
  // signal it would be raised to 1 and become a pour.
  const BoardGeometry solid = board_geometry(read_board("<plain><polygon width=\"0.2\" layer=\"1\" pour=\"hatch\">" +
                                                        square(0, 0, 1, 1) + "</polygon></plain>"));
  EXPECT_EQ(solid.warning, "");  // rank 0 is solid copper, not a pour
}

TEST(EaglePourTest, MissingNumbersInObstaclesGiveAnError) {
  const Board board = read_board(pour_board("width=\"0.4\" layer=\"1\" rank=\"1\"", element("R1", 10, 10) +
                                                                                      "<element name=\"R3\" library=\"L\" package=\"P\"/>",
                                            "<contactref element=\"R3\" pad=\"1\"/>"));
  // R3 has no x and y, so its GND pad has no usable position. The error must be reported without
  // losing the rest: the pour is about 400 in area, and more than 300 of it has to remain.
  const BoardGeometry geometry = board_geometry(board);
  EXPECT_NE(geometry.error, "");
  EXPECT_GT(geode::circle_arc_area(geode::split_circle_arcs(geometry.top_copper, 0)), 300);
}

}  // namespace

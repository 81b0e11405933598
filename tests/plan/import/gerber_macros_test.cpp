/*
 * Checks aperture macros at three levels: single expressions, macro bodies expanded into pad
 * outlines, and whole Gerber texts whose macros are defined, given parameters and flashed.
 * Expected areas are worked out from circles, strips and polygons, and bounding boxes are compared
 * as well, because an area alone does not show a misplaced or wrongly turned shape. Outlines may
 * overlap themselves, so pad_area merges them before measuring. Errors come back as text in the
 * expansion or the layer.
 */
#include "import/gerber_macros.h"

#include <gtest/gtest.h>

#include "geode/shapes/circle_arc.h"
#include "geode/exact/split.h"
#include "import/gerber_reader.h"
#include "plan/import/gerber_test_support.h"

namespace qvd::testing {
namespace {

// Numbers the parameters from $1 in the order given, as an aperture definition does.
MacroExpansion expand(const std::string& body, std::initializer_list<float> parameters = {}) {
  MacroVariables variables;
  int k = 1;
  for (const float p : parameters) variables["$" + std::to_string(k++)] = p;
  return expand_macro(body, variables);
}

// Area of the pad an outline draws: its contours may overlap.
real pad_area(const Nested<CircleArc>& outline) {
  // Splitting at depth 0 keeps the region wound more than zero times, so copper covered by several
  // primitives counts once.
  return geode::circle_arc_area(geode::split_circle_arcs(outline, 0));
}

// Area shared by a disc of radius r and the strip |y| <= w / 2.
real disc_strip(real r, real w) {
  // Integrates the chord 2 sqrt(r^2 - y^2) over the strip. The strip must be no wider than the
  // disc, w <= 2r, or the root has no real value; at w = 2r the result is the whole disc, pi r^2.
  return 2 * (w / 2 * std::sqrt(r * r - w * w / 4) + r * r * std::asin(w / (2 * r)));
}

// Equal operators group from the left: 5-2+1 is 4, not 2, and 8/2/2 is 2, not 8. Multiplication
// binds tighter, so 1+2x3 is 7. Unset variables and blank text count as 0 without a fault.
TEST(GerberMacroTest, EvaluatesExpressionsLeftToRightWithPrecedence) {
  const MacroVariables variables = {{"$1", 1.0f}, {"$2", 2.0f}};
  const struct {
    const char* text;
    float value;
  } kCases[] = {
      {"($1+$2)x2", 6},  {"10/4", 2.5f},  {"5-2+1", 4},     {"8/2/2", 2},   {"2x-3", -6},   {"-3", -3},
      {"$9", 0},         {"", 0},         {" ", 0},         {"2X$2", 4},   {"1+2x3", 7},
      {"((2))", 2},      {"-(1+1)", -2},  {" 1 + 2 ", 3},   {".5", 0.5f},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    bool too_deep = false;
    NumberFault fault = NumberFault::none;
    EXPECT_FLOAT_EQ(evaluate_macro_expression(c.text, variables, too_deep, fault), c.value);
    EXPECT_FALSE(too_deep);
    EXPECT_EQ(fault, NumberFault::none);
  }
  // Text that is no expression is refused, never read as another number.
  const struct {
    const char* text;
    NumberFault fault;
  } kRefused[] = {
      {"abc", NumberFault::not_a_number},     {"1.5mm", NumberFault::not_a_number},
      {"$1$2", NumberFault::not_a_number},    {"7-", NumberFault::not_a_number},
      {"1e300", NumberFault::exponent},       {"2x1E2", NumberFault::exponent},
      {"nan", NumberFault::not_finite},       {"-inf", NumberFault::not_finite},
      {"1.5.2", NumberFault::misplaced_sign_or_point},
  };
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.text);
    bool too_deep = false;
    NumberFault fault = NumberFault::none;
    EXPECT_EQ(evaluate_macro_expression(c.text, variables, too_deep, fault), 0);
    // The fault has to be checked next to the value, because 0 is also the proper result of "$9"
    // or an empty text.
    EXPECT_EQ(fault, c.fault);
  }
  bool too_deep = false;
  NumberFault fault = NumberFault::none;
  EXPECT_EQ(
      evaluate_macro_expression(std::string(100, '(') + "1" + std::string(100, ')'), variables, too_deep, fault), 0);
  EXPECT_TRUE(too_deep);
}

TEST(GerberMacroTest, PrimitivesDrawTheirShapes) {
  // Two strips cross the ring between radii 0.4 and 0.5, and each removes its part of the outer
  // disc less its part of the inner one. Their common square reaches just 0.071 from the centre,
  // inside the hole, so nothing is subtracted twice.
  const real thermal_gaps = 2 * (disc_strip(0.5, 0.1) - disc_strip(0.4, 0.1));
  // In the thermal with wide gaps, half the gap, 0.15, exceeds the inner radius, 0.1, so each
  // strip covers the whole inner disc. The area is the ring, pi * 0.24, less both strips outside
  // that disc, plus their common square outside it, 0.09 - pi * 0.01, which was taken away twice.
  // The box ends where a gap's edge meets the outer circle, at sqrt(0.25 - 0.0225) = 0.477.
  const struct {
    const char* name;
    std::string body;
    std::vector<float> parameters;
    real area;
    Vec2 lo, hi;
  } kCases[] = {
      {"circle from a parameter", "1,1,$1,0,0*", {0.5f}, kPi / 16, Vec2(-0.25, -0.25), Vec2(0.25, 0.25)},
      {"circle ignores a rotation", "1,1,1,2,0,90*", {}, kPi / 4, Vec2(1.5, -0.5), Vec2(2.5, 0.5)},
      {"ring by a clearing circle", "1,1,1.0,0,0*1,0,0.5,0,0*", {}, kPi / 4 - kPi / 16, Vec2(-0.5, -0.5),
       Vec2(0.5, 0.5)},
      {"assignment feeds later primitives", "$3=$1x2*1,1,$3,0,0*", {0.25f}, kPi / 16, Vec2(-0.25, -0.25),
       Vec2(0.25, 0.25)},
      {"vector line has butt ends", "20,1,0.2,0,0,1,0,0*", {}, 0.2, Vec2(0, -0.1), Vec2(1, 0.1)},
      {"vector line 2 rotated", "2,1,0.2,0,0,1,0,90*", {}, 0.2, Vec2(-0.1, 0), Vec2(0.1, 1)},
      {"centre line", "21,1,2,1,1,1,0*", {}, 2, Vec2(0, 0.5), Vec2(2, 1.5)},
      {"lower-left line", "22,1,2,1,1,1,0*", {}, 2, Vec2(1, 1), Vec2(3, 2)},
      {"outline turned counter-clockwise", "4,1,3,0,0,0,1,1,1,0,0,0*", {}, 0.5, Vec2(0, 0), Vec2(1, 1)},
      {"outline rotated about the origin", "4,1,3,1,0,2,0,2,1,1,0,90*", {}, 0.5, Vec2(-1, 1), Vec2(0, 2)},
      {"outline over two lines", "4,1,3,\n0,0,\n1,0,\n1,1,\n0,0,\n0*", {}, 0.5, Vec2(0, 0), Vec2(1, 1)},
      {"polygon off the origin is not rotated", "5,1,4,1,0,2,30*", {}, 2, Vec2(0, -1), Vec2(2, 1)},
      {"polygon at the origin is rotated", "5,1,4,0,0,2,45*", {}, 2, Vec2(-std::sqrt(0.5), -std::sqrt(0.5)),
       Vec2(std::sqrt(0.5), std::sqrt(0.5))},
      {"thermal with four gaps turned by 45", "7,0,0,1,0.8,0.1,45*", {}, kPi / 4 * (1 - 0.64) - thermal_gaps,
       Vec2(-0.5, -0.5), Vec2(0.5, 0.5)},
      {"thermal whose gaps swallow the inner arcs", "7,0,0,1,0.2,0.3,0*", {},
       kPi * 0.24 - 2 * (disc_strip(0.5, 0.3) - kPi * 0.01) + 0.09 - kPi * 0.01,
       Vec2(-std::sqrt(0.25 - 0.0225), -std::sqrt(0.25 - 0.0225)), Vec2(std::sqrt(0.25 - 0.0225), std::sqrt(0.25 - 0.0225))},
      {"negative sizes are drawn, never cleared", "21,1,-2,1,0,0,0*", {}, 2, Vec2(-1, -0.5), Vec2(1, 0.5)},
      {"self-crossing outline", "4,1,4,0,0,1,1,1,0,0,1,0,0,0*", {}, 0.5, Vec2(0, 0), Vec2(1, 1)},
      {"comment and unknown primitive draw nothing", "0 a comment*3,1,2*1,1,1,0,0*", {}, kPi / 4,
       Vec2(-0.5, -0.5), Vec2(0.5, 0.5)},
      {"too few parameters draw nothing", "21,1,2,1*1,1,1,0,0*", {}, kPi / 4, Vec2(-0.5, -0.5), Vec2(0.5, 0.5)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    MacroVariables variables;
    for (size_t k = 0; k < c.parameters.size(); k++) variables["$" + std::to_string(k + 1)] = c.parameters[k];
    const MacroExpansion expansion = expand_macro(c.body, variables);
    EXPECT_EQ(expansion.error, "");
    EXPECT_NEAR(pad_area(expansion.outline), c.area, 1e-6);
    // Finds shifts that leave the area alone: the circle given a rotation of 90 would otherwise
    // pass with its centre at (0, 2) instead of (2, 0).
    expect_box(expansion.outline, c.lo, c.hi, 1e-6);
  }
}

TEST(GerberMacroTest, RoundedRectanglePadKeepsRoundCorners) {
  // The pad macro CAD programs write: an outline, four corner circles and
  // four lines along the edges.
  const std::string body =
      "0 Rectangle with rounded corners*\n4,1,4,$2,$3,$4,$5,$6,$7,$8,$9,$2,$3,0*\n1,1,$1+$1,$2,$3*\n"
      "1,1,$1+$1,$4,$5*\n1,1,$1+$1,$6,$7*\n1,1,$1+$1,$8,$9*\n20,1,$1+$1,$2,$3,$4,$5,0*\n"
      "20,1,$1+$1,$4,$5,$6,$7,0*\n20,1,$1+$1,$6,$7,$8,$9,0*\n20,1,$1+$1,$8,$9,$2,$3,0*\n";
  const MacroExpansion pad = expand(body, {0.25f, -0.75f, -0.25f, 0.75f, -0.25f, 0.75f, 0.25f, -0.75f, 0.25f});
  EXPECT_EQ(pad.error, "");
  // The pad measures 2 by 1 over all, with corner radius 0.25. Each corner loses a square of
  // 0.0625 less a quarter disc, in total (4 - pi) * 0.0625, which leaves about 1.946.
  EXPECT_NEAR(pad_area(pad.outline), 2 - (4 - kPi) * 0.0625, 1e-6);
  // One contour means that the nine overlapping primitives merge without gaps or holes.
  EXPECT_EQ(geode::split_circle_arcs(pad.outline, 0).size(), 1);
}

TEST(GerberMacroTest, ClearingNeverErasesOtherCopper) {
  // A thermal's bars and a final clearing circle reach beyond the macro's
  // copper; flashed beside a dark pad, they take nothing from it.
  const ImportedLayer layer = parse_gerber(
      "%FSLAX24Y24*%%AMTH*7,0,0,1,0.8,0.1,0*%%AMCLR*1,1,0.5,0,0*1,0,2,0,0*%%ADD10R,0.5X0.5*%%ADD11TH*%"
      "%ADD12CLR*%%ADD13R,0.6X0.6*%D10*X0Y0D03*D11*X0Y0D03*D13*X35000Y0D03*D12*X30000Y0D03*M02*",
      0);
  EXPECT_EQ(layer.error, "");
  const real thermal = kPi / 4 * (1 - 0.64) - 2 * (disc_strip(0.5, 0.1) - disc_strip(0.4, 0.1));
  // The 0.5 square reaches 0.354 from the centre, inside the thermal's inner radius of 0.4, so
  // their areas add up. The last flash clears its own disc completely and adds nothing. Its
  // clearing circle spans x from 2 to 4, right over the 0.6 square at 3.5, which still counts in
  // full as 0.36.
  EXPECT_NEAR(geode::circle_arc_area(layer.arcs), 0.25 + thermal + 0.36, 1e-6);
}

TEST(GerberMacroTest, MoireDrawsRingsAndCrosshair) {
  const MacroExpansion moire = expand("6,0,0,1,0.1,0.1,3,0.02,1.2,0*");
  EXPECT_EQ(moire.error, "");
  expect_box(moire.outline, Vec2(-0.6, -0.6), Vec2(0.6, 0.6));
  // Each ring is 0.1 thick with a gap of 0.1 to the next: radii 0.5 to 0.4, 0.3 to 0.2, and a last
  // one from 0.1 inwards that is a full disc.
  const real rings = kPi * (0.25 - 0.16) + kPi * (0.09 - 0.04) + kPi * 0.01;
  const real strip_in_rings = disc_strip(0.5, 0.02) - disc_strip(0.4, 0.02) + disc_strip(0.3, 0.02) -
                              disc_strip(0.2, 0.02) + disc_strip(0.1, 0.02);
  const real crosshair = 2 * 1.2 * 0.02 - 0.02 * 0.02;
  // The crosshair's overlap with the rings is subtracted once per bar. The square where the bars
  // cross lies in the central disc and is subtracted twice that way, so 0.02 * 0.02 is added back.
  EXPECT_NEAR(pad_area(moire.outline), rings + crosshair - 2 * strip_in_rings + 0.02 * 0.02, 1e-6);
}

// Limits keep a short macro from asking for unbounded work. With thickness and gap 0 a moire's
// diameter never shrinks; with 0.000001 each it shrinks by 0.000004 a ring, which would take some
// 250000 rings.
TEST(GerberMacroTest, BoundsEndTheExpansionWithAnError) {
  const struct {
    const char* name;
    std::string body;
    const char* error;
  } kCases[] = {
      {"polygon vertices", "5,1,100000,0,0,1,0*", "Aperture macro polygon with too many vertices."},
      {"moire that never shrinks", "6,0,0,1,0,0,-1,0.1,1,0*", "Aperture macro moire with too many rings."},
      {"moire of very thin rings", "6,0,0,1,0.000001,0.000001,-1,0.1,1,0*",
       "Aperture macro moire with too many rings."},
      {"nesting", "1,1," + std::string(80, '(') + "1" + std::string(80, ')') + ",0,0*",
       "Aperture macro expression nested too deeply."},
      {"division by zero", "1,1,1/0,0,0*", "Aperture macro value out of range."},
      {"huge value", "1,1,1000000,0,0*", "Aperture macro value out of range."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(expand(c.body).error, c.error);
  }
  // The read ends with the error where the aperture is first flashed.
  const ImportedLayer layer = parse_gerber(
      "%FSLAX24Y24*%%AMBAD*5,1,100000,0,0,1,0*%%ADD10BAD*%%ADD11C,1*%D11*X0Y0D03*D10*X0Y0D03*X5Y0D03*", 0);
  EXPECT_EQ(layer.error, "Aperture macro polygon with too many vertices. Aperture: 'ADD10BAD*'.");
  // The good aperture's flash before the error stays, and the flash at X5 after it is not drawn.
  EXPECT_EQ(layer.arcs.size(), 1);
}

TEST(GerberMacroTest, ApertureParametersBecomeNumberedVariables) {
  const ImportedLayer layer =
      parse_gerber("%FSLAX24Y24*%%AMBOX*21,1,$1,$2,0,0,0*%%ADD10BOX,0.3X0.1*%D10*X0Y0D03*M02*", 0);
  EXPECT_EQ(layer.error, "");
  expect_box(layer.arcs, Vec2(-0.15, -0.05), Vec2(0.15, 0.05));
  // A body given twice is appended.
  const ImportedLayer twice = parse_gerber(
      "%FSLAX24Y24*%%AMTWO*1,1,1,0,0*%%AMTWO*1,1,1,2,0*%%ADD10TWO*%D10*X0Y0D03*M02*", 0);
  // Two separate discs of diameter 1, at 0 and 2, give pi / 2; had the second body replaced the
  // first, it would be pi / 4.
  EXPECT_NEAR(geode::circle_arc_area(twice.arcs), kPi / 2, 1e-9);
}

}  // namespace
}  // namespace qvd::testing

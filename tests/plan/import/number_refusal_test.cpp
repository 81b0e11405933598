// Numbers a format does not allow (an exponent, nan, inf, a sign or point out
// of place, other text) and sizes far beyond any board are refused with a
// sentence that names where they stand, never read as another number.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geode/exact/split.h"
#include "geode/shapes/circle_arc.h"
#include "import/eagle_board_geometry.h"
#include "import/excellon_reader.h"
#include "import/gerber_reader.h"
#include "import/svg_document.h"
#include "import/svg_text.h"
#include "plan/import/eagle_test_support.h"

namespace qvd {
namespace {

// What a reader says about a text: its error, or the first warning about a
// number for EAGLE, whose reader leaves the shape out and goes on.
std::string gerber(const std::string& text) { return parse_gerber(text, kMillimetreFlag).error; }
// The four readers are wrapped to one signature, text in and sentence out, so that one table can
// hold any of them as a plain function pointer. Only the error is returned here: a text that is
// read with mere warnings gives an empty string.
std::string excellon(const std::string& text) { return parse_excellon(text, kMillimetreFlag).error; }
std::string eagle(const std::string& board) {
  const auto drawing = eagle_test::read_drawing(eagle_test::board_xml(board));
  // Warnings come before the error, because a refused number is reported as a warning here. The
  // check for an empty list must come first, as `front()` on an empty vector is undefined.
  return drawing->warnings.empty() ? drawing->error : drawing->warnings.front();
}
std::string svg(const std::string& text) { return Svg::read_svg_data(text).error; }

// These four are the middles of sentences: no leading space, no final period. Each case puts its
// subject before and its ending after, so a change of wording in the readers is followed here in
// one place.
const std::string kExponent = "has an exponent, which the format does not allow";
// One wording for both values, with or without a sign: `Y-inf` is expected to give this sentence
// and not the one about a misplaced sign.
const std::string kNotFinite = "is nan or inf, not a number";
// Stands for a minus between digits, as in `X12-34`, and for a second point, as in `1.5.2`. In an
// aperture definition the same words may end in a refusal or in a warning, depending on what
// follows the number and on whether the aperture is drawn with.
const std::string kMisplaced = "has a sign or point out of place";
// Covers text without any leading number, such as `wide`, but also `1.5mm` in a macro primitive
// and `1mm` in an EAGLE coordinate, where the leading number is not taken instead.
const std::string kNotANumber = "is not a number";

// A Gerber layer that flashes aperture 10 at the origin after the given
// extended blocks.
std::string flash(const std::string& definitions) {
  // The definitions come after the format and the unit, so their sizes are in millimetres.
  // Aperture 10 is always drawn with, which makes a fault in its definition count; a fault in an
  // aperture of another number stays unused.
  return "%FSLAX24Y24*%%MOMM*%" + definitions + "D10*X0Y0D03*M02*";
}
std::string drill(const std::string& lines) { return "M48\nMETRIC\nT1C0.8\n%\nT1\n" + lines + "\nM30\n"; }
// The layer is added here, so callers pass only coordinates and width. Everything stays on one
// line, which keeps the line number in the EAGLE warnings the same for each wire.
std::string plain_wire(const std::string& attributes) {
  return "<plain><wire " + attributes + " layer=\"1\"/></plain>";
}

// The whole sentence is compared, not a part of it, so the quoted text, the line number and the
// punctuation are all under test.
TEST(NumberRefusalTest, EveryReaderRefusesNumbersItsFormatDoesNotAllowAndSaysWhere) {
  struct Case {
    const char* name;
    // Chooses the format for the case; the table mixes Gerber, Excellon, EAGLE and SVG texts.
    std::string (*read)(const std::string&);
    std::string text;
    std::string sentence;
  };
  // Close neighbours in the table take different ways. In `R,0.7mm` the width is read as 0.7 and
  // the height is missing, so the sentence speaks of a size; in `R,0.7mmXmm` a height is given but
  // starts with no digit, so it speaks of a number. `0x1p3`, which C's strtod would read as 8,
  // must be read as its leading 0 and then fails as a zero size.
  const Case kCases[] = {
      {"Gerber aperture with an exponent", gerber, flash("%ADD10C,1e300*%"),
       "A number in aperture definition 'ADD10C,1e300*' " + kExponent + "."},
      {"Gerber aperture of nan", gerber, flash("%ADD10C,nan*%"),
       "A number in aperture definition 'ADD10C,nan*' " + kNotFinite + "."},
      {"Gerber rectangle of inf", gerber, flash("%ADD10R,inf X1*%"),
       "A number in aperture definition 'ADD10R,inf X1*' " + kNotFinite + "."},
      {"Gerber aperture of text", gerber, flash("%ADD10C,wide*%"),
       "A number in aperture definition 'ADD10C,wide*' " + kNotANumber + "."},
      {"Gerber aperture number with an exponent", gerber, flash("%ADD1e1C,1*%"),
       "A number in aperture definition 'ADD1e1C,1*' " + kExponent + "."},
      {"Gerber circle of a hexadecimal zero", gerber, flash("%ADD10C,0x1p3*%"),
       "A size in aperture definition 'ADD10C,0x1p3*' is zero or missing: the aperture was read as C,0."},
      {"Gerber rectangle with a unit and no height", gerber, flash("%ADD10R,0.7mm*%"),
       "A size in aperture definition 'ADD10R,0.7mm*' is zero or missing: the aperture was read as R,0.7."},
      {"Gerber rectangle whose height is a unit", gerber, flash("%ADD10R,0.7mmXmm*%"),
       "A number in aperture definition 'ADD10R,0.7mmXmm*' " + kNotANumber + "."},
      {"Gerber rectangle with two points and no height, flashed", gerber, flash("%ADD10R,0.03260.326*%"),
       "A number in aperture definition 'ADD10R,0.03260.326*' " + kMisplaced + "."},
      {"Gerber polygon with a unit and no vertex count", gerber, flash("%ADD10P,1mm*%"),
       "A size in aperture definition 'ADD10P,1mm*' is zero or missing: the aperture was read as P,1."},
      {"Gerber macro parameter with an exponent", gerber, flash("%AMDOT*1,1,$1,0,0*%%ADD10DOT,5E-1*%"),
       "A number in aperture definition 'ADD10DOT,5E-1*' " + kExponent + "."},
      {"Gerber macro primitive with an exponent", gerber, flash("%AMBOX*21,1,1e2,1,0,0,0*%%ADD10BOX*%"),
       "A number in aperture macro primitive '21,1,1e2,1,0,0,0' " + kExponent + ". Aperture: 'ADD10BOX*'."},
      {"Gerber macro primitive of nan", gerber, flash("%AMBOX*21,1,nan,1,0,0,0*%%ADD10BOX*%"),
       "A number in aperture macro primitive '21,1,nan,1,0,0,0' " + kNotFinite + ". Aperture: 'ADD10BOX*'."},
      {"Gerber macro value with a unit", gerber, flash("%AMBOX*21,1,1.5mm,1,0,0,0*%%ADD10BOX*%"),
       "A number in aperture macro primitive '21,1,1.5mm,1,0,0,0' " + kNotANumber + ". Aperture: 'ADD10BOX*'."},
      {"Gerber coordinate with an exponent", gerber, "%FSLAX24Y24*%%MOMM*%%ADD10C,1*%D10*X1e5Y0D03*M02*",
       "A number in data block 'X1e5Y0D03*' " + kExponent + "."},
      {"Gerber coordinate with a sign inside", gerber, "%FSLAX24Y24*%%MOMM*%X12-34Y0D02*M02*",
       "A number in data block 'X12-34Y0D02*' " + kMisplaced + "."},
      {"Gerber D code with an exponent", gerber, "%FSLAX24Y24*%%MOMM*%D1e1*M02*",
       "A number in data block 'D1e1*' " + kExponent + "."},
      {"Gerber format statement with an exponent", gerber, "%FSLAX2e1Y24*%M02*",
       "Badly formed FS code: '%FSLAX2e1Y24*%'"},
      {"Excellon tool diameter with an exponent", excellon, "M48\nMETRIC\nT1C1e300\n%\nT1\nX0Y0\nM30\n",
       "A number on line 3 " + kExponent + ": 'T1C1e300'."},
      {"Excellon tool diameter of nan", excellon, "M48\nMETRIC\nT1Cnan\n%\nT1\nG00X0Y0\nG01X1Y0\nM30\n",
       "A number on line 3 " + kNotFinite + ": 'T1Cnan'."},
      {"Excellon coordinate with an exponent", excellon, drill("X1e2Y0"),
       "A number on line 6 " + kExponent + ": 'X1e2Y0'."},
      {"Excellon coordinate of inf", excellon, drill("X1.5Y-inf"),
       "A number on line 6 " + kNotFinite + ": 'X1.5Y-inf'."},
      {"Excellon coordinate with a sign inside", excellon, drill("X12-3Y0"),
       "A number on line 6 " + kMisplaced + ": 'X12-3Y0'."},
      {"Excellon digit format with an exponent", excellon, ";FILE_FORMAT=2e1:4\nM30\n",
       "A number on line 1 " + kExponent + ": ';FILE_FORMAT=2e1:4'."},
      {"EAGLE wire width with an exponent", eagle, plain_wire("x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"1e9\""),
       "Line 3: the wire's width \"1e9\" " + kExponent + "; the number was not read."},
      {"EAGLE wire a thousand kilometres wide", eagle,
       plain_wire("x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"1000000000\""),
       "Line 3: the wire's width \"1000000000\" lies beyond 100000 mm, far beyond any board that can be planned; "
       "the number was not read."},
      {"EAGLE coordinate of nan", eagle, plain_wire("x1=\"nan\" y1=\"0\" x2=\"1\" y2=\"0\" width=\"0.2\""),
       "Line 3: the wire's x1 \"nan\" " + kNotFinite + "; the number was not read."},
      {"EAGLE coordinate with a unit", eagle, plain_wire("x1=\"0\" y1=\"0\" x2=\"1mm\" y2=\"0\" width=\"0.2\""),
       "Line 3: the wire's x2 \"1mm\" " + kNotANumber + "; the number was not read."},
      {"EAGLE layer with a point", eagle, "<plain><circle x=\"0\" y=\"0\" radius=\"1\" width=\"0.1\" layer=\"1.5\"/>"
                                          "</plain>",
       "Line 3: the circle's layer \"1.5\" " + kNotANumber + "; the number was not read."},
      {"EAGLE rotation with an exponent", eagle, "<elements><element name=\"R1\" x=\"0\" y=\"0\" rot=\"R9e1\"/>"
                                                 "</elements>",
       "Line 3: the element's rot \"R9e1\" " + kExponent + "; the number was not read."},
      {"SVG length of nan", svg, "<svg width='nan' height='10mm'/>", "The length nan is not a number."},
      {"SVG length of inf", svg, "<svg width='10mm' height='inf'/>", "The length inf is not a number."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // EXPECT lets the loop go on after a mismatch, so one run shows every case that fails; the
    // trace above tells them apart. A text that a reader accepts without complaint fails here too,
    // as its sentence is empty.
    EXPECT_EQ(c.read(c.text), c.sentence);
  }
}

// A definition refuses the layer only where its aperture or tool is drawn
// with; each parameter followed by more of a number or by text is read as its
// leading number.
TEST(NumberRefusalTest, DefinitionsThatNothingUsesOrThatStartWithANumberOpenWithAWarning) {
  // A copper layer whose writer dropped the 'X' between two sizes of an
  // aperture that nothing draws with: a 10 mm track of a 1 mm circle.
  const std::string track = "D10*X0Y0D02*X100000Y0D01*M02*";
  // Four decimals make `X100000` 10 mm. The track selects only D10, so aperture 125 is defined but
  // never drawn with.
  const std::string unused = "%FSLAX24Y24*%%MOMM*%%ADD10C,1*%%ADD125R,0.03260.326*%" + track;
  // The track is a 10 x 1 mm band plus two half circles of radius 0.5, 10 + 0.785 mm². The hole of
  // the 0.8 mm tool has radius 0.4, so its area is 0.16 pi, about 0.503 mm².
  const double track_area = 10 + M_PI / 4, drill_area = M_PI * 0.16;
  struct Case {
    const char* name;
    // Has the readers' own signature, so `parse_gerber` and `parse_excellon` go in without a
    // wrapper and the test sees the whole layer: error, warnings and arcs.
    ImportedLayer (*read)(const std::string&, int);
    std::string text;
    std::string warning;
    // In mm². It must be above zero, since the tolerance of the comparison is a fraction of it.
    double area;
  };
  // The areas show which sizes were really used. The obround of 1 x 0.5 is a 0.5 x 0.5 square and
  // a circle of diameter 0.5, 0.25 + pi/16. The hexagon of diameter 1 has sides of 0.5, so 3
  // sqrt(3)/8. A repeated definition differs by format: the Gerber aperture takes the later, good
  // one, while the Excellon tool keeps its first size, 0.8.
  const Case kCases[] = {
      {"Gerber rectangle with two points and no height, unused", parse_gerber, unused,
       "A number in aperture definition 'ADD125R,0.03260.326*' " + kMisplaced +
           ". Nothing draws with aperture 125, so the layer was read without it.",
       track_area},
      {"Gerber aperture with two points, flashed", parse_gerber, flash("%ADD10C,1.5.2*%"),
       "A number in aperture definition 'ADD10C,1.5.2*' " + kMisplaced + ": the aperture was read as C,1.5.",
       M_PI * 0.5625},
      {"Gerber rectangle with two points, then its height", parse_gerber, flash("%ADD10R,0.5.2X1*%"),
       "A number in aperture definition 'ADD10R,0.5.2X1*' " + kMisplaced + ": the aperture was read as R,0.5X1.",
       0.5},
      {"Gerber aperture with a unit", parse_gerber, flash("%ADD10C,2mm*%"),
       "A number in aperture definition 'ADD10C,2mm*' is followed by text: the aperture was read as C,2.", M_PI},
      {"Gerber rectangle with units", parse_gerber, flash("%ADD10R,0.7mmX0.3mm*%"),
       "A number in aperture definition 'ADD10R,0.7mmX0.3mm*' is followed by text: the aperture was read as "
       "R,0.7X0.3.",
       0.21},
      {"Gerber obround with units", parse_gerber, flash("%ADD10O,1mmX0.5mm*%"),
       "A number in aperture definition 'ADD10O,1mmX0.5mm*' is followed by text: the aperture was read as O,1X0.5.",
       0.25 + M_PI / 16},
      {"Gerber hexagon with a unit", parse_gerber, flash("%ADD10P,1mmX6*%"),
       "A number in aperture definition 'ADD10P,1mmX6*' is followed by text: the aperture was read as P,1X6.",
       3 * std::sqrt(3.0) / 8},
      {"Gerber circle and hole with units", parse_gerber, flash("%ADD10C,0.7mmX0.3mm*%"),
       "A number in aperture definition 'ADD10C,0.7mmX0.3mm*' is followed by text: the aperture was read as "
       "C,0.7X0.3.",
       M_PI / 4 * (0.49 - 0.09)},
      {"Gerber macro parameters with units", parse_gerber, flash("%AMBOX*21,1,$1,$2,0,0,0*%%ADD10BOX,0.7mmX0.3mm*%"),
       "A number in aperture definition 'ADD10BOX,0.7mmX0.3mm*' is followed by text: the aperture was read as "
       "BOX,0.7X0.3.",
       0.21},
      {"Gerber aperture with an exponent, unused", parse_gerber, flash("%ADD10C,1*%%ADD11C,1e300*%"),
       "A number in aperture definition 'ADD11C,1e300*' " + kExponent +
           ". Nothing draws with aperture 11, so the layer was read without it.",
       M_PI / 4},
      {"Gerber aperture beyond the bound, unused", parse_gerber, flash("%ADD10C,1*%%ADD11C,999999*%"),
       "Aperture size out of range in 'ADD11C,999999*'. Nothing draws with aperture 11, so the layer was read "
       "without it.",
       M_PI / 4},
      {"Gerber macro parameter of nan, selected but never drawn with", parse_gerber,
       "%FSLAX24Y24*%%MOMM*%%AMDOT*1,1,$1,0,0*%%ADD10C,1*%%ADD11DOT,nan*%D11*" + track,
       "A number in aperture definition 'ADD11DOT,nan*' " + kNotFinite +
           ". Nothing draws with aperture 11, so the layer was read without it.",
       track_area},
      {"Gerber aperture of text, defined again before it is drawn with", parse_gerber,
       flash("%ADD10C,wide*%%ADD10C,1*%"),
       "A number in aperture definition 'ADD10C,wide*' " + kNotANumber +
           ". Nothing draws with aperture 10, so the layer was read without it.",
       M_PI / 4},
      {"Excellon tool diameter with an exponent, unused", parse_excellon,
       "M48\nMETRIC\nT1C0.8\nT2C1e300\n%\nT1\nX0Y0\nM30\n",
       "A number on line 4 " + kExponent + ": 'T2C1e300'. Nothing drills with tool 2, so the layer was read without "
       "it.",
       drill_area},
      {"Excellon tool with an unknown parameter, unused", parse_excellon,
       "M48\nMETRIC\nT1C0.8\nT2C0.5Q1\n%\nT1\nX0Y0\nM30\n",
       "Couldn't parse tool definition on line 4: 'T2C0.5Q1'. Nothing drills with tool 2, so the layer was read "
       "without it.",
       drill_area},
      {"Excellon tool diameter with two points", parse_excellon, "M48\nMETRIC\nT1C0.8.1\n%\nT1\nX0Y0\nM30\n",
       "A number on line 3 " + kMisplaced + ": 'T1C0.8.1'. It was read as 0.8.", drill_area},
      {"Excellon tool of nan given again in its header", parse_excellon,
       "M48\nMETRIC\nT1C0.8\nT1Cnan\n%\nT1\nX0Y0\nM30\n",
       "A number on line 4 " + kNotFinite + ": 'T1Cnan'. The first size of tool 1 is kept.", drill_area},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ImportedLayer layer = c.read(c.text, kMillimetreFlag);
    EXPECT_EQ(layer.error, "");
    // Stops this test when the count is wrong, because `front()` below needs an element. Exactly
    // one also means that a definition with two faulty sizes, such as `0.7mmX0.3mm`, is reported
    // once.
    ASSERT_EQ(layer.warnings.size(), 1u);
    EXPECT_EQ(layer.warnings.front(), c.warning);
    EXPECT_NEAR(geode::circle_arc_area(layer.arcs), c.area, 1e-6 * c.area);
  }
  // Without the faulty definition the layer is the same.
  const ImportedLayer without = parse_gerber("%FSLAX24Y24*%%MOMM*%%ADD10C,1*%" + track, kMillimetreFlag);
  // Exact equality is meant: the two texts differ only in the definition of aperture 125, so the
  // same arcs should come out of the same arithmetic, with no rounding to allow for.
  EXPECT_EQ(geode::circle_arc_area(parse_gerber(unused, kMillimetreFlag).arcs), geode::circle_arc_area(without.arcs));
}

TEST(NumberRefusalTest, ARefusedEagleSizeLeavesItsShapeOutInsteadOfCoveringTheWorld) {
  // The refused wire and the good one are 5 mm apart and on the same layer, so the first would add
  // to the copper area at any width above zero.
  const std::string board = plain_wire("x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"1000000000\"") +
                            "<signals><signal name=\"S\"><wire x1=\"0\" y1=\"5\" x2=\"10\" y2=\"5\" width=\"1\" "
                            "layer=\"1\"/></signal></signals>";
  const auto drawing = eagle_test::read_drawing(eagle_test::board_xml(board));
  // The warning names the wire; a wire without a width draws nothing.
  ASSERT_EQ(drawing->warnings.size(), 1u);
  // The area below is taken after uniting the shapes at depth 0, so overlapping copper would count
  // once. The expected value is 10 + pi/4, about 10.785 mm².
  const eagle::BoardGeometry geometry = eagle::board_geometry(drawing->board);
  // Only the signal's wire: a 10 x 1 band with round ends.
  EXPECT_NEAR(geode::circle_arc_area(geode::split_circle_arcs(geometry.top_copper, 0)), 10 + M_PI / 4, 1e-9);
}

// SVG writes exponents; nan, inf and hexadecimal numbers are none.
TEST(NumberRefusalTest, SvgNumbersKeepTheirExponentsButNotNanOrInf) {
  const struct {
    const char* text;
    double value;
    // Characters taken from the start of the text, skipped blanks included: in ` .5e+1 ` the
    // leading blank and five characters make 6. In `3.e` the exponent has no digits, so reading
    // stops after the point, at 2. Zero means that no number was found.
    int length;
  } kCases[] = {
      {"1e3", 1000, 3},   {"-2.5E-1,", -0.25, 7}, {" .5e+1 ", 5, 6}, {"3.e", 3, 2}, {"0x10", 0, 1},
      {"nan", 0, 0},      {"-inf", 0, 0},          {"Infinity", 0, 0}, {"+.", 0, 0},   {"1e999", INFINITY, 5},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const char* end = nullptr;
    // Exact comparison works because the finite values here have exact binary forms. It also suits
    // `1e999`, which overflows to infinity: equal infinities compare equal, while their difference
    // would be nan.
    EXPECT_EQ(Svg::read_c_number(c.text, &end), c.value);
    // The value alone cannot tell a zero that was read from no number at all: `0x10` and `nan`
    // both give 0, but the first takes one character and the second none.
    EXPECT_EQ(end - c.text, c.length);
  }
}

}  // namespace
}  // namespace qvd

/*
 * Tests the Gerber reader at three levels: the functions that read single numbers, a GerberState
 * fed block by block, and whole texts passed to parse_gerber or a path passed to read_gerber_file.
 * Most tests walk a table of cases and name the running case through SCOPED_TRACE. Whole-text
 * cases compare the error string, the warnings, the contour count or the total signed area of the
 * resulting arcs with values worked out by hand. The area tells most: shapes that coincide count
 * once, holes count negative, and a shape that was skipped or misplaced changes the sum.
 */
#include "import/gerber_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geode/core/format.h"
#include "geode/shapes/circle_arc.h"
#include "import/gerber_numbers.h"
#include "import/gerber_state.h"
#include "plan/import/gerber_test_support.h"

namespace qvd::testing {
namespace {

// Each row fixes the value, the position where reading stops and the fault. A faulty number is
// still consumed to its end, so the caller can go on behind it: "12-3*" stops at 4, on the star,
// with value 0. Text with no number at all, such as "abc", is no fault: it gives 0 and leaves the
// position where it was.
TEST(GerberNumbersTest, ReadsIntegersAndFloatsLikeTheFormatAsks) {
  using F = NumberFault;
  const struct {
    const char* text;
    size_t pos;
    // The smallest int is written as -2147483647 - 1 in the table because the literal 2147483648
    // does not fit an int before the minus is applied.
    int value;
    size_t end;
    NumberFault fault;
  } kInts[] = {
      {"  42  *", 0, 42, 6, F::none},
      {"-17X", 0, -17, 3, F::none},
      {"+5", 0, 5, 2, F::none},
      {"+-5*", 0, 0, 3, F::misplaced_sign_or_point},
      {"12-3*", 0, 0, 4, F::misplaced_sign_or_point},
      {"abc", 0, 0, 0, F::none},
      {"7", 5, 0, 5, F::none},
      {"2147483647*", 0, 2147483647, 10, F::none},
      {"-2147483648*", 0, -2147483647 - 1, 11, F::none},
      {"2147483648*", 0, 0, 10, F::out_of_range},
      {"99999999999999999999999*", 0, 0, 23, F::out_of_range},
      {"1e5*", 0, 0, 3, F::exponent},
      {"-NaN*", 0, 0, 4, F::not_finite},
  };
  for (const auto& c : kInts) {
    SCOPED_TRACE(c.text);
    // No row expects -1, so a result of 0 proves that the reader wrote the value itself, also when
    // it reports a fault or finds no digits.
    int value = -1;
    NumberFault fault = F::none;
    EXPECT_EQ(read_gerber_int(c.text, c.pos, value, fault), c.end);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(fault, c.fault);
  }
  // A one followed by 60 zeros is 1e60, far above the largest float of about 3.4e38. It must come
  // out as 0 with out_of_range after all 61 characters, not as infinity.
  const std::string huge = "1" + std::string(60, '0');
  const struct {
    // A std::string rather than a char pointer, because one row holds the text built at run time.
    std::string text;
    // Unlike the integer rows, a float with a second point keeps what came before it: "1.5.2"
    // gives 1.5 and "0.03260.326*" gives 0.0326, both with a fault. A number that is wrong from
    // its start, such as "+-5*", gives 0 and not_a_number instead.
    float value;
    size_t end;
    NumberFault fault;
  } kFloats[] = {
      {"0.5,", 0.5f, 3, F::none},
      {" -1.25 X", -1.25f, 7, F::none},
      {"+.5", 0.5f, 3, F::none},
      {"5.", 5, 2, F::none},
      {".", 0, 1, F::none},
      {"1.5.2", 1.5f, 5, F::misplaced_sign_or_point},
      {"0.03260.326*", 0.0326f, 11, F::misplaced_sign_or_point},
      {"+-5*", 0, 3, F::not_a_number},
      {"..5*", 0, 3, F::not_a_number},
      {huge, 0, 61, F::out_of_range},
      {"1e300*", 0, 5, F::exponent},
      {"2.5E-3X", 0, 6, F::exponent},
      {"inf X1", 0, 4, F::not_finite},
      {"Infinity*", 0, 8, F::not_finite},
      {"nan*", 0, 3, F::not_finite},
  };
  for (const auto& c : kFloats) {
    SCOPED_TRACE(c.text);
    float value = -1;
    NumberFault fault = F::none;
    EXPECT_EQ(read_gerber_float(c.text, 0, value, fault), c.end);
    // Compared exactly, so the reader must round to the same float as the compiler does for
    // literals like 0.0326f.
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(fault, c.fault);
  }
}

// German number format uses a decimal comma, so a parser that follows the C locale would stop at
// the point and return 2 for "2.75". The reader must return 2.75 whatever the locale.
TEST(GerberNumbersTest, ReadsDecimalsWhateverTheProcessLocale) {
  const char* previous = setlocale(LC_NUMERIC, nullptr);
  // Copied at once, since the string that setlocale returns may be overwritten by the next call to
  // it.
  const std::string saved = previous ? previous : "C";
  // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
  if (!setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE locale";
  float value = 0;
  NumberFault fault = NumberFault::none;
  read_gerber_float("2.75", 0, value, fault);
  // The locale belongs to the whole process, so it is put back before the check, and later tests
  // run under the one they expect.
  setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(value, 2.75f);
}

// The current point after one data block under a format.
struct CoordinateCase {
  const char* format;
  // May hold several blocks, each ended by a star; the incremental cases need two to show that the
  // second adds to the first.
  const char* block;
  // Expected current point in file units, after the last block.
  double x, y;
};

TEST(GerberReaderTest, ReadsCoordinatesInEveryZeroAndNotationMode) {
  const CoordinateCase kCases[] = {
      {"%FSLAX24Y24*%", "X15000Y25000D02*", 1.5, 2.5},
      {"%FSTAX24Y24*%", "X15Y25D02*", 15, 25},
      {"%FSTAX24Y24*%", "X123456Y-1D02*", 12.3456, -10},
      {"%FSLAX33Y33*%", "X-5Y1500D02*", -0.005, 1.5},
      {"%FSLAX24Y24*%", "X100 Y100D02*", 0.01, 0.01},
      {"%FSLIX24Y24*%", "X10000Y10000D02*X10000D02*", 2, 1},
      {"%FSLAX24Y24*%", "G91*X10000D02*X10000Y5000D02*", 2, 0.5},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.format) + c.block);
    GerberState state;
    // The format has to be read before any data block, as it decides how the digits are scaled.
    state.read_extended_block(c.format);
    const std::string blocks = c.block;
    for (size_t pos = 0; pos < blocks.size();) {
      // The star stays part of the block handed on, so end points just behind it. A case's text
      // must end with a star, since the loop moves forward by finding one.
      const size_t end = blocks.find('*', pos) + 1;
      // The blocks here must return false; if one does not, the failure message shows the state's
      // error.
      EXPECT_FALSE(state.read_data_block(blocks.substr(pos, end - pos))) << state.error;
      pos = end;
    }
    EXPECT_NEAR(state.x, c.x, 1e-6);
    EXPECT_NEAR(state.y, c.y, 1e-6);
  }
}

// X15000Y25000 is the point (1.5, 2.5), so a circle of diameter 0.5 spans 1.25 to 1.75 and 2.25 to
// 2.75, with an area of pi times 0.25 squared.
TEST(GerberReaderTest, FlashesTheCurrentApertureAtTheFormattedPoint) {
  const ImportedLayer layer =
      parse_gerber("%FSLAX24Y24*%%MOMM*%%ADD10C,0.5*%D10*X15000Y25000D03*M02*", kMillimetreFlag);
  EXPECT_EQ(layer.error, "");
  ASSERT_EQ(layer.arcs.size(), 1);
  expect_box(layer.arcs, Vec2(1.25, 2.25), Vec2(1.75, 2.75));
  EXPECT_NEAR(geode::circle_arc_area(layer.arcs), kPi * 0.0625, 1e-9);
}

// Without a flag the numbers stay in the file's own unit; a flag asks for an output unit. The
// second text names no unit and is taken as millimetres, so asking for inches divides by 25.4. The
// value 3 gives the same result as the inch flag.
TEST(GerberReaderTest, ConvertsUnitsByTheFlags) {
  const std::string inch = "%FSLAX24Y24*%%MOIN*%%ADD10R,1X0.5*%D10*X10000Y0D03*M02*";
  const std::string mm = "%FSLAX24Y24*%%ADD10R,1X0.5*%D10*X10000Y0D03*M02*";
  const struct {
    const std::string* text;
    int flags;
    real scale;
  } kCases[] = {{&inch, kMillimetreFlag, 25.4}, {&inch, 0, 1},         {&inch, kInchFlag, 1},
                {&mm, kMillimetreFlag, 1},      {&mm, kInchFlag, 1 / 25.4}, {&mm, 3, 1 / 25.4}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(*c.text + " flags " + std::to_string(c.flags));
    const ImportedLayer layer = parse_gerber(*c.text, c.flags);
    EXPECT_EQ(layer.error, "");
    // In file units the 1 by 0.5 rectangle flashed at (1, 0) spans 0.5 to 1.5 and -0.25 to 0.25.
    // Both the position and the aperture size must be scaled.
    expect_box(layer.arcs, c.scale * Vec2(0.5, -0.25), c.scale * Vec2(1.5, 0.25), 1e-9);
  }
}

// The G70 comes after the flash, yet the circle of diameter 1 comes out as one inch, 25.4 mm
// across. The unit therefore has to be applied at the end and not while the shapes are being
// drawn.
TEST(GerberReaderTest, UnitInForceAtTheEndCountsForTheWholeFile) {
  const ImportedLayer layer = parse_gerber("%FSLAX24Y24*%%ADD10C,1*%D10*X0Y0D03*G70*M02*", kMillimetreFlag);
  EXPECT_NEAR(geode::circle_arc_area(layer.arcs), kPi / 4 * 25.4 * 25.4, 1e-6);
}

TEST(GerberReaderTest, StrokesWithDrawnLinesAndModalCoordinates) {
  // X100D01Y200 strokes to (100, old y) and then only moves; D11 after
  // strokes cancels the modal D01.
  const ImportedLayer layer = parse_gerber(
      "%FSLAX20Y20*%%ADD10C,2*%%ADD11C,1*%D10*X0Y0D02*X100D01Y200*X100Y300*D11*X500Y500*M02*", 0);
  EXPECT_EQ(layer.error, "");
  // A band from (0, 0) to (100, 0), then a move to (100, 200); D01 stays
  // modal, so X100Y300 strokes from (100, 200).
  expect_box(layer.arcs, Vec2(-1, -1), Vec2(101, 301), 1e-6);
  // Two separate strokes, each 100 long and 2 wide, with two round ends that add up to one disc of
  // radius 1. The box above also shows that X500Y500 drew nothing, as it would have reached past
  // 500.
  EXPECT_NEAR(geode::circle_arc_area(layer.arcs), 2 * 100 + 2 * 100 + 2 * kPi, 1e-6);
}

// A flash is not modal: after D03, a block with coordinates alone draws neither a second disc nor
// a line to it. One disc of radius 1 remains, with area pi.
TEST(GerberReaderTest, ModalCoordinatesWithoutD01OnlyMove) {
  const ImportedLayer layer = parse_gerber("%FSLAX20Y20*%%ADD10C,2*%D10*X0Y0D03*X50Y0*M02*", 0);
  EXPECT_NEAR(geode::circle_arc_area(layer.arcs), kPi, 1e-9);
}

// The clear circle has to become a contour of its own inside the square, not just vanish into the
// outline.
TEST(GerberReaderTest, DarkSquareMinusClearCircleIsASquareWithAHole) {
  const ImportedLayer layer = parse_gerber(
      "%FSLAX24Y24*%%MOMM*%%ADD10R,2X2*%%ADD11C,1*%D10*X0Y0D03*%LPC*%D11*X0Y0D03*M02*", kMillimetreFlag);
  EXPECT_EQ(layer.error, "");
  ASSERT_EQ(layer.arcs.size(), 2);
  EXPECT_NEAR(geode::circle_arc_area(layer.arcs), 4 - kPi / 4, 1e-9);
  // The outline and its hole run in opposite directions, so their signed areas have opposite signs
  // and their product is negative. The sum of both is then the material left, 4 - pi / 4.
  EXPECT_LT(geode::circle_arc_area(layer.arcs[1]) * geode::circle_arc_area(layer.arcs[0]), 0);
}

// Area shared by two discs of radius r whose centres are d apart.
real lens(real r, real d) { return 2 * r * r * std::acos(d / (2 * r)) - d / 2 * std::sqrt(4 * r * r - d * d); }

// Clear shapes remove only what was drawn before them, and the selected aperture survives a
// polarity change: in the second case D11 is still active after LPD and fills the very hole it
// cut, which gives 4 again. A hole inside an aperture belongs to that aperture alone. Flashed
// clear, the ring of D12 removes pi / 4 - pi / 16 and leaves the disc under its hole in place.
TEST(GerberReaderTest, PolarityLayersCombineInFileOrder) {
  const struct {
    const char* name;
    const char* text;
    // In the last case two discs of radius 0.5 lie 0.5 apart. Their union is pi / 2 minus the
    // shared lens of about 0.307, so about 1.264; counting the overlap twice would give 1.571.
    real area;
  } kCases[] = {
      {"clear layer on an empty image", "%FSLAX24Y24*%%ADD11C,1*%%LPC*%D11*X0Y0D03*M02*", 0},
      {"dark again over the hole",
       "%FSLAX24Y24*%%ADD10R,2X2*%%ADD11C,1*%D10*X0Y0D03*%LPC*%D11*X0Y0D03*%LPD*%X0Y0D03*M02*", 4},
      {"clear holes of a dark aperture keep nothing under them",
       "%FSLAX24Y24*%%ADD10R,2X2*%%ADD12C,1X0.5*%D10*X0Y0D03*D12*X30000Y0D03*M02*",
       4 + kPi / 4 - kPi / 16},
      {"a clear aperture with a hole keeps the material under its hole",
       "%FSLAX24Y24*%%ADD10R,2X2*%%ADD12C,1X0.5*%D10*X0Y0D03*%LPC*%D12*X0Y0D03*M02*",
       4 - kPi / 4 + kPi / 16},
      {"LP flushes also without a change",
       "%FSLAX24Y24*%%ADD10C,1*%D10*X0Y0D03*%LPD*%X5000Y0D03*%LPD*%M02*", kPi / 2 - lens(0.5, 0.5)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ImportedLayer layer = parse_gerber(c.text, 0);
    EXPECT_EQ(layer.error, "");
    EXPECT_NEAR(geode::circle_arc_area(layer.arcs), c.area, 1e-9);
  }
}

// The outline runs up, right, down and back, which is clockwise and would have an area of -1. The
// expected +1 shows that a region is turned counter-clockwise when G37 closes it.
TEST(GerberReaderTest, RegionsAreClosedCounterClockwiseAndDroppedWhenNeverEnded) {
  const std::string clockwise = "%FSLAX24Y24*%G36*X0Y0D02*X0Y10000D01*X10000Y10000D01*X10000Y0D01*X0Y0D01*";
  const ImportedLayer closed = parse_gerber(clockwise + "G37*M02*", 0);
  EXPECT_EQ(closed.error, "");
  ASSERT_EQ(closed.arcs.size(), 1);
  EXPECT_NEAR(geode::circle_arc_area(closed.arcs), 1, 1e-9);
  // The same outline without G37: M02 ends the file while the region is still open, so it is left
  // out without an error.
  const ImportedLayer open = parse_gerber(clockwise + "M02*", 0);
  EXPECT_EQ(open.error, "");
  EXPECT_EQ(open.arcs.size(), 0);
}

// A region of straight edges with vertices on its top and left edges (the
// bottom edge tilted by 1e-5 mm): once the simplification drops vertices,
// every edge is still straight, bulge exactly 0, never the 1e-16 of an arc
// through collinear points.
TEST(GerberReaderTest, StraightRunsThroughExtraVerticesComeOutStraight) {
  const ImportedLayer layer = parse_gerber(
      "%FSLAX25Y25*%%MOMM*%G36*X2925940Y2899560D02*X3125940Y2899561D01*X3125940Y2989560D01*"
      "X3025940Y2989560D01*X2925940Y2989560D01*X2925940Y2944560D01*X2925940Y2899560D01*G37*M02*",
      kMillimetreFlag);
  EXPECT_EQ(layer.error, "");
  ASSERT_EQ(layer.arcs.size(), 1);
  // The outline has six distinct vertices, so fewer than six means that at least one on a straight
  // run was dropped. Without that the bulge check below would prove little.
  EXPECT_LT(layer.arcs.size(0), 6);
  // Exact on purpose: a tolerance would let through the tiny bulge that this test is there to
  // catch.
  for (const CircleArc& arc : layer.arcs.flat) EXPECT_EQ(arc.q, 0) << arc.x;
}

// Start and end of the arc are the same point, which under G75 means a full turn around the centre
// at I-1, not an empty arc. The clear region needs its G01 because G03 would otherwise stay in
// force for its edges. The square is 0.5 on a side and takes 0.25 from pi.
TEST(GerberReaderTest, RegionWithArcsAndAHoleCutByAClearRegion) {
  // A G75 full circle of radius 1 as a region, minus a clear square.
  const ImportedLayer layer = parse_gerber(
      "%FSLAX24Y24*%G75*G36*X10000Y0D02*G03X10000Y0I-10000J0D01*G37*%LPC*%G36*G01X-2500Y-2500D02*"
      "X2500Y-2500D01*X2500Y2500D01*X-2500Y2500D01*X-2500Y-2500D01*G37*M02*",
      0);
  EXPECT_EQ(layer.error, "");
  EXPECT_NEAR(geode::circle_arc_area(layer.arcs), kPi - 0.25, 1e-6);
}

// Errors come in two kinds. Some end the read, like the unknown G99, after which the flash at
// X50000 is not drawn. Others are recorded while reading goes on: after '%FSLA24*%' the flash
// still yields its contour. In both kinds, what was drawn before the error is kept. Coordinates
// have two limits: 99999999999 does not fit 32 bits, while 2000000000 does but exceeds the
// reader's own bound. X9 padded to 18 digits with nine decimals is 9e8 and fails in the same way.
TEST(GerberReaderTest, StopsAtM02AndReportsErrorsWithThePartialRegion) {
  const struct {
    const char* name;
    const char* text;
    // Compared word for word, including the quoted block with its star. Empty means that the text
    // must be read without an error.
    const char* error;
    // Separate flashes count one each: the SRX1Y1 case draws at 0, 5 and 9 and expects 3. A
    // refused stroke adds nothing, not even when it has no length.
    int contours;
  } kCases[] = {
      {"empty text", "", "", 0},
      {"a region of two points draws nothing", "%FSLAX24Y24*%G36*X0Y0D02*X10000Y0D01*G37*M02*", "", 0},
      {"nothing after M02 is read", "%FSLAX24Y24*%%ADD10C,1*%D10*X0Y0D03*M02*X50000Y0D03*G99*", "", 1},
      {"D02M02 stops too", "%FSLAX24Y24*%%ADD10C,1*%D10*X0Y0D03*D02M02*X50000Y0D03*", "", 1},
      {"unknown G code", "%FSLAX24Y24*%%ADD10C,1*%D10*X0Y0D03*G99*X50000Y0D03*",
       "Unknown G-code in data block 'G99*'.", 1},
      {"space after G01", "%FSLAX24Y24*%%ADD10C,1*%D10*X0Y0D03*G01 X100Y100D01*",
       "Unknown operation ' ' in data block 'G01 X100Y100D01*'.", 1},
      {"unknown D code", "%FSLAX24Y24*%D07*", "Unknown D-code in data block 'D07*'.", 0},
      {"flash with undefined aperture", "%FSLAX24Y24*%%ADD10C,1*%D10*X0Y0D03*D12*X5000Y0D03*",
       "Tried to flash with invalid aperture 12.", 1},
      {"stroke with an obround", "%FSLAX24Y24*%%ADD10O,1X0.5*%D10*X0Y0D02*X10000Y0D01*",
       "Tried to stroke with aperture 10, an obround: only circles and rectangles without a hole can draw lines.", 0},
      {"zero-length obround stroke", "%FSLAX24Y24*%%ADD10O,1X0.5*%D10*X0Y0D02*X0Y0D01*",
       "Tried to stroke with aperture 10, an obround: only circles and rectangles without a hole can draw lines.", 0},
      {"stroke with a polygon", "%FSLAX24Y24*%%ADD10P,1X6*%D10*X0Y0D02*X10000Y0D01*",
       "Tried to stroke with aperture 10, a polygon: only circles and rectangles without a hole can draw lines.", 0},
      {"stroke with a macro aperture", "%FSLAX24Y24*%%AMBOX*21,1,1,1,0,0,0*%%ADD10BOX*%D10*X0Y0D02*X10000Y0D01*",
       "Tried to stroke with aperture 10, made by the macro 'BOX': only circles and rectangles without a hole can "
       "draw lines.",
       0},
      {"stroke with an undefined aperture", "%FSLAX24Y24*%D10*X0Y0D02*X10000Y0D01*",
       "Tried to stroke with invalid aperture 10.", 0},
      {"negative hole size", "%FSLAX24Y24*%%ADD10C,2.4X-1*%D10*X0Y0D03*",
       "Negative aperture size in 'ADD10C,2.4X-1*'.", 0},
      {"negative rectangle width", "%FSLAX24Y24*%%ADD10R,-1X1*%D10*X0Y0D03*",
       "Negative aperture size in 'ADD10R,-1X1*'.", 0},
      {"negative obround hole", "%FSLAX24Y24*%%ADD10O,2X1X0.5X-0.2*%D10*X0Y0D03*",
       "Negative aperture size in 'ADD10O,2X1X0.5X-0.2*'.", 0},
      {"a polygon may turn backwards", "%FSLAX24Y24*%%ADD10P,1X4X-45*%D10*X0Y0D03*M02*", "", 1},
      {"aperture block", "%FSLAX24Y24*%%ADD10C,1*%D10*X0Y0D03*%ABD12*%X50000Y0D03*%AB*%D12*X90000Y0D03*M02*",
       "Aperture blocks (AB) are unsupported: '%ABD12*%'.", 1},
      {"step and repeat of one copy repeats nothing",
       "%FSLAX24Y24*%%SRX1Y1I0J0*%%ADD10C,1*%D10*X0Y0D03*%SR*%X50000Y0D03*%SRX1Y1I2.5J-1.0*%X90000Y0D03*%SR*%M02*", "",
       3},
      {"step and repeat along Y", "%FSLAX24Y24*%%SRX1Y2I0J1*%%ADD10C,1*%D10*X0Y0D03*M02*",
       "Step & Repeat mode is currently unsupported.", 1},
      {"step and repeat of an unreadable count", "%FSLAX24Y24*%%SRX1YZI0J0*%%ADD10C,1*%D10*X0Y0D03*M02*",
       "Step & Repeat mode is currently unsupported.", 1},
      {"arc with a rectangle", "%FSLAX24Y24*%%ADD10R,1X0.5*%D10*X0Y0D02*G75*G03X10000Y0I5000J0D01*",
       "Tried to stroke arc with invalid rectangular aperture 10.", 0},
      {"D03 in a region", "%FSLAX24Y24*%%ADD10C,1*%D10*G36*X0Y0D03*",
       "D03 is not allowed in contour mode, data block 'X0Y0D03*'.", 0},
      {"modal D02 in a region", "%FSLAX24Y24*%G36*X0Y0D02*X100Y0*",
       "Modal D02 is not allowed in contour mode, data block 'X100Y0*'.", 0},
      {"badly formed FS goes on", "%FSLA24*%%ADD10C,1*%D10*X0Y0D03*M02*", "Badly formed FS code: '%FSLA24*%'", 1},
      {"step and repeat goes on", "%FSLAX24Y24*%%SRX2Y2I1J1*%%ADD10C,1*%D10*X0Y0D03*M02*",
       "Step & Repeat mode is currently unsupported.", 1},
      {"undefined macro ends the read", "%FSLAX24Y24*%%ADD10C,1*%D10*X0Y0D03*%ADD11THERMAL,1*%X5000Y0D03*",
       "Aperture 11 uses the undefined macro 'THERMAL'.", 1},
      {"AD with its number right before the star", "%ADD10*%", "Aperture 10 uses the undefined macro ''.", 0},
      {"non-digit format", "%FSLAXa4Y24*%%ADD10C,1*%D10*X0Y0D03*", "Badly formed FS code: '%FSLAXa4Y24*%'", 0},
      {"coordinate beyond 32 bits", "%FSLAX24Y24*%%ADD10C,1*%D10*X0Y0D03*X99999999999D03*",
       "Coordinate out of range in data block 'X99999999999D03*'.", 1},
      {"coordinate beyond the bound", "%FSLAX60Y60*%%ADD10C,1*%D10*X0Y0D03*X2000000000D03*",
       "Coordinate out of range in data block 'X2000000000D03*'.", 1},
      {"trailing-zero padding beyond the bound", "%FSTAX99Y99*%%ADD10C,1*%D10*X0Y0D03*X9D03*",
       "Coordinate out of range in data block 'X9D03*'.", 1},
      {"aperture size beyond the bound", "%FSLAX24Y24*%%ADD11C,999999*%D11*X0Y0D03*",
       "Aperture size out of range in 'ADD11C,999999*'.", 0},
      {"stroke with a circle that has a hole", "%FSLAX24Y24*%%ADD10C,1X0.4*%D10*X0Y0D02*X10000Y0D01*",
       "Tried to stroke with aperture 10, which has a hole: only circles and rectangles without a hole can draw "
       "lines.",
       0},
      {"stroke with a rectangle that has a hole", "%FSLAX24Y24*%%ADD10R,1X1X0.2X0.2*%D10*X0Y0D02*X0Y10000D01*",
       "Tried to stroke with aperture 10, which has a hole: only circles and rectangles without a hole can draw "
       "lines.",
       0},
      {"polygon with too many vertices", "%ADD10P,1X100000*%D10*X0Y0D03*", "Polygon aperture with too many vertices in 'ADD10P,1X100000*'.", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // No flags, so sizes and positions stay in file units. Warnings are not compared here; texts
    // cut short have their own test.
    const ImportedLayer layer = parse_gerber(c.text, 0);
    EXPECT_EQ(layer.error, c.error);
    EXPECT_EQ(layer.arcs.size(), c.contours);
  }
}

// A G or D code alone on its line counts as complete at the line break, with or without a carriage
// return. Coordinates are different: a break between X, Y and D01 does not end the block, as the
// last case shows. A 1 by 1 square drawn 2 along x covers 3.
TEST(GerberReaderTest, ReadsCodesThatEndWithALineBreakInsteadOfAStar) {
  const struct {
    const char* name;
    const char* text;
    double area;
  } kCases[] = {
      {"aperture selected on its own line", "%FSLAX24Y24*%%MOMM*%%ADD10C,1*%\nD10\nX0Y0D03*\nM02*\n", kPi / 4},
      {"interpolation on its own line", "%FSLAX24Y24*%%MOMM*%%ADD10R,1X1*%D10*\nG01\nX0Y0D02*\nX20000Y0D01*\nM02*\n",
       3},
      {"carriage returns too", "%FSLAX24Y24*%%MOMM*%%ADD10R,1X1*%\r\nD10\r\nG01\r\nX0Y0D02*\r\nX20000Y0D01*\r\nM02*\r\n", 3},
      {"coordinates split over lines", "%FSLAX24Y24*%%MOMM*%%ADD10R,1X1*%D10*X0\nY0D02*X20000\nY0\nD01*M02*", 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ImportedLayer layer = parse_gerber(c.text, kMillimetreFlag);
    EXPECT_EQ(layer.error, "");
    EXPECT_NEAR(geode::circle_arc_area(layer.arcs), c.area, 1e-6);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(layer.warnings.empty()) << layer.warnings.front();
  }
}

// Warnings leave the error empty and keep the shapes that were read. A parameter is reported once,
// with its first text: of the two OF commands only 'OFA1.0B0*' is quoted. Shapes finished before a
// cut still count, so most cut files keep the area of their one disc.
TEST(GerberReaderTest, WarnsOfWhatItAssumedOrSkippedAndOfFilesCutShort) {
  const struct {
    const char* name;
    const char* text;
    // Compared as a list, so the order counts too: an open '%' block or region comes before the
    // missing M02, and an empty drawing comes after it.
    std::vector<std::string> warnings;
    double area;
  } kCases[] = {
      {"complete file", "%FSLAX24Y24*%%MOIN*%%ADD10C,1*%D10*X0Y0D03*M02*", {}, kPi / 4 * 25.4 * 25.4},
      {"no unit named", "%FSLAX24Y24*%%ADD10C,1*%D10*X0Y0D03*M02*",
       {"The file does not name its unit (no MO, G70 or G71): it was read in millimetres."}, kPi / 4},
      {"unit named by G70", "%FSLAX24Y24*%%ADD10C,1*%G70*D10*X0Y0D03*M02*", {}, kPi / 4 * 25.4 * 25.4},
      {"negative image and offset",
       "%FSLAX24Y24*%%MOMM*%%IPNEG*%%OFA1.0B0*%%OFA2.0B0*%%ADD10C,1*%D10*X0Y0D03*M02*",
       {"Skipped the image parameter IP (image polarity) in 'IPNEG*': the layer may lie in the wrong place, size "
        "or polarity.",
        "Skipped the image parameter OF (offset) in 'OFA1.0B0*': the layer may lie in the wrong place, size or "
        "polarity."},
       kPi / 4},
      {"every old parameter named once",
       "%FSLAX24Y24*%%MOMM*%%IJACB0*%%IOA1B1*%%IR90*%%MIA1B0*%%ASAYBX*%%SFA2B2*%%KOC*%%ADD10C,1*%D10*"
       "X0Y0D03*M02*",
       {"Skipped the image parameter IJ (image justify) in 'IJACB0*': the layer may lie in the wrong place, size "
        "or polarity.",
        "Skipped the image parameter IO (image offset) in 'IOA1B1*': the layer may lie in the wrong place, size "
        "or polarity.",
        "Skipped the image parameter IR (image rotation) in 'IR90*': the layer may lie in the wrong place, size "
        "or polarity.",
        "Skipped the image parameter MI (mirror image) in 'MIA1B0*': the layer may lie in the wrong place, size "
        "or polarity.",
        "Skipped the image parameter AS (axis select) in 'ASAYBX*': the layer may lie in the wrong place, size or "
        "polarity.",
        "Skipped the image parameter SF (scale factor) in 'SFA2B2*': the layer may lie in the wrong place, size "
        "or polarity.",
        "Skipped the image parameter KO (knock-out) in 'KOC*': the layer may lie in the wrong place, size or "
        "polarity."},
       kPi / 4},
      {"parameters that change nothing", "%FSLAX24Y24*%%MOMM*%%IPPOS*%%OFA0B0*%%SFA1B1*%%IR0*%%MIA0B0*%%ASAXBY*%"
       "%ADD10C,1*%D10*X0Y0D03*M02*",
       {}, kPi / 4},
      {"cut inside an aperture definition", "%FSLAX24Y24*%%MOMM*%%ADD10C,1*%D10*X0Y0D03*%ADD11C,0.",
       {"The file ends inside a '%' block: it may have been cut short.",
        "The file ends without its end code (M02): it may have been cut short."},
       kPi / 4},
      {"cut inside a macro", "%FSLAX24Y24*%%MOMM*%%ADD10C,1*%D10*X0Y0D03*%AMPAD*1,1,0.5,0,0*",
       {"The file ends inside a '%' block: it may have been cut short.",
        "The file ends without its end code (M02): it may have been cut short."},
       kPi / 4},
      {"cut inside a region", "%FSLAX24Y24*%%MOMM*%%ADD10C,1*%D10*X0Y0D03*G36*X50000Y0D02*X60000Y0D01*",
       {"The file ends inside a region (G36 without G37): the region was left out.",
        "The file ends without its end code (M02): it may have been cut short."},
       kPi / 4},
      {"cut between blocks", "%FSLAX24Y24*%%MOMM*%%ADD10C,1*%D10*X0Y0D03*",
       {"The file ends without its end code (M02): it may have been cut short."}, kPi / 4},
      {"nothing drawn", "%FSLAX24Y24*%%MOMM*%%ADD10C,1*%M02*", {"The file draws nothing."}, 0},
      {"empty file", "",
       {"The file ends without its end code (M02): it may have been cut short.", "The file draws nothing."}, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ImportedLayer layer = parse_gerber(c.text, kMillimetreFlag);
    EXPECT_EQ(layer.error, "");
    EXPECT_EQ(layer.warnings, c.warnings);
    // The tolerance grows with the area but does not fall below 1e-6, as the cases that draw
    // nothing expect an area of 0.
    EXPECT_NEAR(geode::circle_arc_area(layer.arcs), c.area, 1e-6 * std::max(1.0, c.area));
  }
}

// Image parameters whose numbers change nothing are read by value, however
// they are written; any other value is skipped with a warning. A layer name
// never moves the layer, whatever it says.
TEST(GerberReaderTest, ImageParametersWarnOnlyWhenTheirValuesChangeSomething) {
  const struct {
    const char* command;
    const char* skipped;  // nullptr: neutral
  } kCases[] = {
      {"OFA0.0000B0.0000*", nullptr},
      {"OFB-0.0*", nullptr},
      {"SFA1.000000B1.000000*", nullptr},
      {"SFA+1*", nullptr},
      {"IOA0.0B0*", nullptr},
      {"IR0.0*", nullptr},
      {"MIA0B0.0*", nullptr},
      {"IJALB0.000*", nullptr},
      {"OFA0.0001B0*", "OF (offset)"},
      {"OFA0B-2.5*", "OF (offset)"},
      {"SFA1.0B0.5*", "SF (scale factor)"},
      {"SFA1.0B*", "SF (scale factor)"},
      {"OFA0.0.0*", "OF (offset)"},
      {"OFA+-0*", "OF (offset)"},
      {"OFC0*", "OF (offset)"},
      {"IOA1.5*", "IO (image offset)"},
      {"IR90.0*", "IR (image rotation)"},
      {"MIA1B0*", "MI (mirror image)"},
      {"IJACB0*", "IJ (image justify)"},
      {"IPNEG*", "IP (image polarity)"},
      {"ASAYBX*", "AS (axis select)"},
      {"KOC*", "KO (knock-out)"},
      {"LNTOP*", nullptr},
      {"LN*", nullptr},
      {"LNBottom Copper 2*", nullptr},
      {"LNOFA1B1*", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.command);
    // The text before the command ends with the opening percent sign and the text after it begins
    // with the closing one; the command brings its own star.
    const ImportedLayer layer = parse_gerber(
        std::string("%FSLAX24Y24*%%MOMM*%%") + c.command + "%%ADD10C,1*%D10*X0Y0D03*M02*", kMillimetreFlag);
    EXPECT_EQ(layer.error, "");
    std::vector<std::string> expected;
    if (c.skipped)
      expected.push_back(geode::format(
          "Skipped the image parameter %s in '%s': the layer may lie in the wrong place, size or polarity.",
          c.skipped, c.command));
    EXPECT_EQ(layer.warnings, expected);
    // Skipped means that the drawing itself is untouched: the disc keeps its size even under
    // 'SFA1.0B0.5*' and its polarity under 'IPNEG*'.
    EXPECT_NEAR(geode::circle_arc_area(layer.arcs), kPi / 4, 1e-6);
  }
}

// Load transforms apply to the apertures of later flashes and strokes:
// mirroring first, then the turn and the scale. DOT is a circle of
// diameter 1 two units right of its flash point; a circle flashed where the
// transformed dot should land shows by the area where it went.
TEST(GerberReaderTest, LoadTransformsMirrorTurnAndScaleApertures) {
  const std::string head =
      "%FSLAX24Y24*%%MOMM*%%AMDOT*1,1,1,2,0*%%ADD10DOT*%%ADD11C,1*%%ADD12R,4X1*%%ADD13C,2X1*%";
  // A dot that lands on the circle gives this area once; a dot that lands clear of it gives it
  // twice.
  const double dot = kPi / 4;
  const struct {
    const char* name;
    const char* body;
    // The crossed 4 by 1 bars share a 1 by 1 square, so 4 + 4 - 1 is 7; at 45 degrees they share
    // the square root of 2. Turned by 270 degrees, the bar is 1 wide and 4 tall and sweeps 11 by 4
    // over a stroke of 10. Regions ignore the transforms and stay at 25.
    double area;
    const char* error;
  } kCases[] = {
      {"no transform", "D11*X-20000Y0D03*D10*X0Y0D03*", 2 * dot, ""},
      {"LMX negates x", "D11*X-20000Y0D03*%LMX*%D10*X0Y0D03*", dot, ""},
      {"LMY negates y", "D11*X20000Y0D03*%LMY*%D10*X0Y0D03*", dot, ""},
      {"LMXY negates both", "D11*X-20000Y0D03*%LMXY*%D10*X0Y0D03*", dot, ""},
      {"LR90 turns counter-clockwise", "D11*X0Y20000D03*%LR90*%D10*X0Y0D03*", dot, ""},
      {"mirroring comes before the turn", "D11*X0Y-20000D03*%LMX*%%LR90*%D10*X0Y0D03*", dot, ""},
      {"neutral values undo the others", "D11*X20000Y0D03*%LMX*%%LR90*%%LS2*%%LMN*%%LR0*%%LS1.0*%D10*X0Y0D03*",
       dot, ""},
      {"LS scales the flash about its point", "%LS2*%D10*X0Y0D03*D11*X40000Y0D03*", 4 * dot, ""},
      {"a mirrored hole stays a hole", "%LMX*%D13*X0Y0D03*", 3 * dot, ""},
      {"a rectangle turned by 90 makes a cross", "D12*X0Y0D03*%LR90*%X0Y0D03*", 7, ""},
      {"a rectangle turned by 45", "D12*X0Y0D03*%LR45*%X0Y0D03*", 8 - std::sqrt(2.0), ""},
      {"LS scales a circle stroke", "%LS0.5*%D11*X0Y0D02*X100000Y0D01*", 5 + dot / 4, ""},
      {"a rectangle stroke turned by 270", "%LR-90*%D12*X0Y0D02*X100000Y0D01*", 44, ""},
      {"regions keep their outline",
       "%LS2*%%LR45*%%LMX*%G36*X0Y0D02*X50000Y0D01*X50000Y50000D01*X0Y50000D01*X0Y0D01*G37*", 25, ""},
      {"a rectangle stroke turned by 45 is refused", "D12*X0Y0D03*%LR45*%X0Y0D02*X100000Y0D01*", 4,
       "Tried to stroke with rectangular aperture 12 turned by 45 degrees (LR): only turns by multiples of 90 "
       "degrees can draw lines."},
      {"unknown mirroring", "D11*X0Y0D03*%LMZ*%X50000Y0D03*", dot, "Unsupported load transform: '%LMZ*%'."},
      {"scale of zero", "D11*X0Y0D03*%LS0*%X50000Y0D03*", dot, "Unsupported load transform: '%LS0*%'."},
      {"scale beyond the bound", "D11*X0Y0D03*%LS2000*%X50000Y0D03*", dot,
       "Unsupported load transform: '%LS2000*%'."},
      {"turn that is no number", "D11*X0Y0D03*%LR9O*%X50000Y0D03*", dot, "Unsupported load transform: '%LR9O*%'."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ImportedLayer layer = parse_gerber(head + c.body + "M02*", kMillimetreFlag);
    EXPECT_EQ(layer.error, c.error);
    // Cases that expect an error are not checked for warnings.
    if (!*c.error) {
      EXPECT_TRUE(layer.warnings.empty()) << layer.warnings.front();
    }
    // A relative tolerance works here because every case leaves some area.
    EXPECT_NEAR(geode::circle_arc_area(layer.arcs), c.area, 1e-6 * c.area);
  }
}

// Joins block(0) up to block(count - 1) in order, so a block can derive its position, polarity or
// aperture number from k. A count of zero gives an empty text.
std::string repeated(int count, const std::function<std::string(int)>& block) {
  std::string text;
  for (int k = 0; k < count; k++) text += block(k);
  return text;
}

// Files whose shapes are united in many steps (runs of strokes joined into
// one band, many polarity layers, macros clearing many times) have the area
// worked out by hand.
TEST(GerberReaderTest, ManyStrokesLayersAndClearingPrimitivesKeepTheirArea) {
  const std::string head = "%FSLAX24Y24*%%MOMM*%%ADD10C,1*%D10*";
  const struct {
    const char* name;
    std::string text;
    double area;
  } kCases[] = {
      {"a line of 1000 short strokes", head + "X0Y0D02*" + repeated(1000, [](int k) {
         // Each stroke is 0.001 long and ends where the next begins, so together they make a line
         // from 0 to 1. Only its two outer round ends count, one disc of pi / 4.
         return "X" + std::to_string(10 * (k + 1)) + "Y0D01*";
       }) + "M02*",
       1 + kPi / 4},
      {"ten strokes overlapping along one line", head + repeated(10, [](int k) {
         // Strokes of length 1 start every 0.8, so neighbours overlap by 0.2 and the last ends at
         // 7.2 + 1 = 8.2.
         return "X" + std::to_string(8000 * k) + "Y0D02*X" + std::to_string(8000 * k + 10000) + "Y0D01*";
       }) + "M02*",
       8.2 + kPi / 4},
      {"a stroke within the band before it", head + "X0Y0D02*X100000Y0D01*X20000Y0D02*X50000Y0D01*M02*",
       10 + kPi / 4},
      {"strokes turning back are not joined", head + "X0Y0D02*X100000Y0D01*X50000Y0D01*X50000Y50000D01*M02*",
       14.5 + 3 * kPi / 8},
      {"a gap between two lines", head + "X0Y0D02*X50000Y0D01*X100000Y0D03*X150000Y0D01*M02*", 10 + kPi / 2},
      {"200 dark and clear layers, each smaller", "%FSLAX24Y24*%%MOMM*%" + repeated(200, [](int k) {
         // Even k draws dark and odd k clears. Each layer defines its own aperture, D10 to D209,
         // with diameters falling from 2.0 to 0.01, so each disc lies inside the one before.
         return "%LP" + std::string(k % 2 ? "C" : "D") + "*%%ADD" + std::to_string(10 + k) + "C," +
                std::to_string(2.0 - 0.01 * k) + "*%D" + std::to_string(10 + k) + "*X0Y0D03*";
       }) + "M02*",
       [] {
         // Because the discs are nested, each clear one removes its full area, and the alternating
         // sum is exact. It leaves 100 thin rings.
         double area = 0;
         for (int k = 0; k < 200; k++) area += (k % 2 ? -1 : 1) * kPi / 4 * std::pow(2.0 - 0.01 * k, 2);
         return area;
       }()},
      {"clear layers spread over a drawn one", "%FSLAX24Y24*%%MOMM*%%ADD10R,20X20*%%ADD11C,1*%D10*X0Y0D03*" +
                                                  repeated(100, [](int k) {
                                                    // A grid of 10 by 10 from -8 to 8.2 in steps of 1.8:
                                                    // holes of diameter 1 neither touch each other nor
                                                    // reach the edge of the square at 10. Each is a
                                                    // clear layer of its own, since the polarity changes
                                                    // before and after it.
                                                    return "%LPC*%D11*X" + std::to_string(-80000 + 18000 * (k % 10)) +
                                                           "Y" + std::to_string(-80000 + 18000 * (k / 10)) +
                                                           "D03*%LPD*%";
                                                  }) +
                                                  "M02*",
       400 - 100 * kPi / 4},
      {"a macro clearing 400 holes, then drawing one back",
       "%FSLAX24Y24*%%MOMM*%%AMHOLES*21,1,20,20,0,0,0*" + repeated(400, [](int k) {
         // One hole in each unit cell of the 20 by 20 square, with the column from k % 20 and the
         // row from k / 20. The circle appended after them has exposure 1 and refills the first
         // hole at (-9.5, -9.5), so 399 remain.
         return "1,0,0.5," + std::to_string(-9.5 + (k % 20)) + "," + std::to_string(-9.5 + (k / 20)) + "*";
       }) + "1,1,0.5,-9.5,-9.5*%%ADD10HOLES*%D10*X0Y0D03*M02*",
       400 - 399 * kPi / 16},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ImportedLayer layer = parse_gerber(c.text, kMillimetreFlag);
    EXPECT_EQ(layer.error, "");
    EXPECT_NEAR(geode::circle_arc_area(layer.arcs), c.area, 1e-5 * c.area);
  }
}

// A single-quadrant arc's centre is the sign choice of I and J on the side
// the direction asks for: quarter circles of radius 5 in every quadrant and
// both directions, stroked with a 0.5 mm circle, and a region with two
// rounded corners, against their areas worked out by hand.
TEST(GerberReaderTest, SingleQuadrantArcsFollowTheirCentresInEveryQuadrant) {
  // Scaled by 1e4 for the four decimals of the format and rounded, not cut off, so that 4.99999
  // becomes 50000 rather than 49999.
  const auto point = [](double x, double y) {
    return "X" + std::to_string(std::lround(x * 1e4)) + "Y" + std::to_string(std::lround(y * 1e4));
  };
  // Single-quadrant offsets carry no sign, so the absolute values are written and the reader has
  // to work out on which side the centre lies.
  const auto offsets = [](double i, double j) {
    return "I" + std::to_string(std::lround(std::abs(i) * 1e4)) + "J" + std::to_string(std::lround(std::abs(j) * 1e4));
  };
  const std::string head = "%FSLAX24Y24*%%MOMM*%%ADD10C,0.5*%D10*G74*";
  // Builds a move and an arc of radius 5 around the origin, starting at degrees_from and turning
  // by degrees in the given direction. The offset from the start to the centre is minus the start
  // point, and as the sign is dropped, the start's own coordinates serve.
  const auto arc = [&](int degrees_from, int degrees, bool clockwise) {
    const double a0 = degrees_from * kPi / 180, a1 = (degrees_from + (clockwise ? -degrees : degrees)) * kPi / 180;
    const Vec2 s = 5.0 * Vec2(std::cos(a0), std::sin(a0)), e = 5.0 * Vec2(std::cos(a1), std::sin(a1));
    return point(s.x, s.y) + "D02*" + (clockwise ? "G02" : "G03") + point(e.x, e.y) + offsets(s.x, s.y) + "D01*";
  };
  // A quarter arc has a length of 5 * pi / 2. Times the width of 0.5, plus one disc of radius 0.25
  // for the two round ends, that makes about 4.12.
  const double band = 5 * kPi / 2 * 0.5 + kPi * 0.0625;
  const std::string wide =
      "A single-quadrant (G74) arc turns by more than 90 degrees: it was drawn as its centre describes, which "
      "other viewers may not do.";
  struct Case {
    std::string name, text;
    double area;
    // Only the 120 degree arc expects one; an exact quarter turn must not trigger it.
    std::vector<std::string> warnings;
    // Relative; ends off the axes are rounded to the file's 0.1 micrometre.
    double tolerance = 1e-5;
  };
  std::vector<Case> cases;
  // A clockwise arc starts 90 degrees further on, so both directions cover the same quarter: for
  // quadrant 0, one runs from (5, 0) to (0, 5) and the other back.
  for (int quadrant = 0; quadrant < 4; quadrant++)
    for (const bool clockwise : {false, true})
      cases.push_back({"quadrant " + std::to_string(quadrant) + (clockwise ? " clockwise" : " counter-clockwise"),
                       head + arc(90 * quadrant + (clockwise ? 90 : 0), 90, clockwise) + "M02*", band, {}});
  // A 10 by 10 square with corners of radius 2 at (10, 0) and (10, 10). Each rounding cuts 2 * 2 -
  // pi off the square. G01 and G03 alternate without repeating G74, which has to stay in force.
  cases.push_back({"a region with two rounded corners",
                   head + "G01*G36*" + point(0, 0) + "D02*" + point(8, 0) + "D01*G03" + point(10, 2) + offsets(0, 2) +
                       "D01*G01" + point(10, 8) + "D01*G03" + point(8, 10) + offsets(2, 0) + "D01*G01" +
                       point(0, 10) + "D01*" + point(0, 0) + "D01*G37*M02*",
                   100 - 2 * (4 - kPi), {}});
  // gerbv takes the centre of these from the chord's direction and draws
  // another, shorter arc; the file's centre offsets describe these.
  cases.push_back({"30 degrees across the y axis", head + arc(80, 30, false) + "M02*",
                   5 * kPi / 6 * 0.5 + kPi * 0.0625, {}, 1e-4});
  // Runs from 10 down to -50 degrees, so the signs of the centre offsets cannot be taken from one
  // quadrant alone.
  cases.push_back({"60 degrees clockwise across the x axis", head + arc(10, 60, true) + "M02*",
                   5 * kPi / 3 * 0.5 + kPi * 0.0625, {}, 1e-4});
  // More than a quarter turn is still drawn as its centre describes, with the full length of 5 * 2
  // * pi / 3, and brings the warning.
  cases.push_back({"an arc of 120 degrees", head + arc(20, 120, false) + "M02*",
                   5 * kPi * 2 / 3 * 0.5 + kPi * 0.0625, {wide}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportedLayer layer = parse_gerber(c.text, kMillimetreFlag);
    EXPECT_EQ(layer.error, "");
    EXPECT_EQ(layer.warnings, c.warnings);
    EXPECT_NEAR(geode::circle_arc_area(layer.arcs), c.area, c.tolerance * c.area);
  }
}

// A path that cannot be read gives an error and no shapes, not an exception or an empty but valid
// layer.
TEST(GerberReaderTest, MissingFileCannotBeOpened) {
  const ImportedLayer layer = read_gerber_file("/nonexistent/layer.gbr", kMillimetreFlag);
  EXPECT_EQ(layer.error, "Couldn't open file.");
  EXPECT_EQ(layer.arcs.size(), 0);
  // A directory has to give the same error, although on some systems opening one for reading
  // succeeds and only the read itself fails.
  EXPECT_EQ(read_gerber_file("/", 0).error, "Couldn't open file.");
}

}  // namespace
}  // namespace qvd::testing

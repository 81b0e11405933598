/*
 * Compares the text of the G-code writers with expected programs, mostly under default
 * FormatterSettings, so one changed default shows up in many tests. The CutManager tests call its
 * height and arc moves directly; the contour tests check the sequences made of such moves: travel,
 * approach, plunge, dwell, cut, retract. Coordinates have three decimals, and a cutting move that
 * stays within the same printed thousandth writes nothing. The last test closes the loop by
 * parsing sample programs and running them on simulated motors.
 */
#include "motion/gcode_formatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <sstream>
#include <string>

#include "geode/core/error.h"
#include "geode/core/format.h"
#include "motion/cut_manager.h"
#include "motion/default_controller.h"
#include "motion/gcode_parser.h"
#include "motion/timed_motors.h"
#include "writer_samples.h"

namespace qvd {
namespace {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;
using geode::Vec3;

// The lines between the tool change and the plane selection, the same in the plain, XZ and rotary
// headers.
const char kPreamble[] = "G21\nG90\nG94\nG55\n";

// The rapid move stops at twice the safe height, 2 * 1.000, and the rest of the way down to the
// safe height is fed at F70. The spindle starts only there, followed by a dwell.
TEST(GCodeFormatterTest, HeaderWithTheDefaults) {
  std::ostringstream out;
  write_program_header(FormatterSettings(), out, Vec2(10, 20), 3);
  EXPECT_EQ(out.str(), std::string("T3M06\n") + kPreamble +
                           "G17\n"
                           "G53 G00 z-0.500\n"
                           "G00 x10.000 y20.000\n"
                           "G00 z2.000\n"
                           "G01 F70 z1.000\n"
                           "M3 S1600\n"
                           "G04 p1.500\n");
}

// The second coordinate of the start goes to z instead of y. With a safe height of 2.5 the rapid
// move ends at 5.000 and the feed at 2.500; the spindle speed is rounded to a whole number.
TEST(GCodeFormatterTest, XZHeaderUsesG18AndTheStartsHeight) {
  std::ostringstream out;
  FormatterSettings settings;
  settings.safe_height = 2.5;
  settings.spindle_speed = 12000.4;
  write_program_header_xz(settings, out, Vec2(-1, 7.25), 12);
  EXPECT_EQ(out.str(), std::string("T12M06\n") + kPreamble +
                           "G18\n"
                           "G53 G00 z-0.500\n"
                           "G00 x-1.000 z7.250\n"
                           "G00 z5.000\n"
                           "G01 F70 z2.500\n"
                           "M3 S12000\n"
                           "G04 p1.500\n");
}

TEST(GCodeFormatterTest, FooterRetractAndReapproach) {
  const FormatterSettings settings;
  std::ostringstream footer, retract, reapproach;
  write_program_footer(settings, footer);
  write_retract(settings, retract);
  // A reapproach repeats the header's moves from the G53 retract to the safe height, but neither
  // restarts the spindle nor dwells.
  write_reapproach(settings, reapproach, Vec2(3, 4.5));
  EXPECT_EQ(footer.str(), "M5\nG53 G00 z-0.500\nM30\n");
  EXPECT_EQ(retract.str(), "G53 G00 z-0.500\n");
  EXPECT_EQ(reapproach.str(), "G53 G00 z-0.500\nG00 x3.000 y4.500\nG00 z2.000\nG01 F70 z1.000\n");
}

TEST(WriteNumbersTest, PrintsExactlyAsPrintfDoes) {
  // Binary ties (2.0625, 0.0625), values just below a tie, negative zero
  // after rounding, large and non-finite values.
  const double kValues[] = {0,      2.0625, 0.0625, 0.0005, -0.0004, 1.0005, 2.5,   3.5,
                            -2.5,   1e15,   1e-9,   -123.4565, 1600.4, 69.5, NAN, -INFINITY};
  for (const double value : kValues) {
    SCOPED_TRACE(value);
    std::ostringstream out;
    // Each value goes through both precisions, since a tie in one need not be a tie in the other:
    // 2.5 is exact as 2.500 but a tie for %.0f, where it goes to the even 2.
    write_numbers(out, "x%.3f F%.0f\n", {value, value});
    EXPECT_EQ(out.str(), geode::format("x%.3f F%.0f\n", value, value));
  }
  std::ostringstream out;
  write_numbers(out, "M5\n", {});
  EXPECT_EQ(out.str(), "M5\n");
}

TEST(WriteNumbersTest, IgnoresACommaDecimalLocale) {
  const char* const previous = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the string that the pointer refers to.
  const std::string saved = previous ? previous : "C";
  // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  std::ostringstream out;
  write_program_header(FormatterSettings(), out, Vec2(10.25, -2), 3);
  std::setlocale(LC_ALL, saved.c_str());
  // A writer that followed the locale would print 10,250 here.
  EXPECT_NE(out.str().find("G00 x10.250 y-2.000\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("G04 p1.500\n"), std::string::npos);
}

// Going down, the tool feeds at F70 as far as the plunge height 0.5 and at F50 below it, with a
// dwell after the plunge. A start already below 0.5 skips the F70 part. Going up, or from an
// unknown height (NAN), is one rapid move.
TEST(CutManagerTest, MovesToAHeight) {
  struct Case {
    double from, to;
    const char* lines;
  } const kCases[] = {
      {1.0, -0.2, "G01 F70 z0.500\nG01 F50 z-0.200\nG04 p0.100\n"},
      {1.0, 0.7, "G01 F70 z0.700\n"},
      {1.0, 0.5, "G01 F70 z0.500\n"},  // reaches the plunge height: no plunge
      {0.2, -0.1, "G01 F50 z-0.100\nG04 p0.100\n"},
      {-0.2, 1.5, "G00 z1.500\n"},
      {NAN, -1, "G00 z-1.000\n"},
      {0.3, 0.3004, ""},  // the same thousandth
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.lines);
    std::ostringstream out;
    const FormatterSettings settings;
    CutManager cut(settings, out, c.from);
    cut.move_z(c.to);
    EXPECT_EQ(out.str(), c.lines);
    // A skipped move must leave z at the last height written. Were it set to the requested one, a
    // run of tiny steps could add up to a real change of height without a line being written.
    EXPECT_EQ(cut.z, c.lines[0] ? c.to : c.from);
  }
}

TEST(CutManagerTest, CutsArcsAsLinesOrCentredArcs) {
  struct Case {
    const char* name;
    Vec2 start, end;
    double q;
    const char* lines;
  } const kCases[] = {
      {"quarter", Vec2(1, 0), Vec2(0, 1), 0.4142, "G03 F100 x0.000 y1.000 i-1.000 j0.000\n"},
      {"clockwise quarter", Vec2(0, 1), Vec2(1, 0), -0.4142,
       "G02 F100 x1.000 y0.000 i0.000 j-1.000\n"},
      {"half circle in two", Vec2(1, 0), Vec2(-1, 0), 1,
       "G03 F100 x0.000 y1.000 i-1.000 j0.000\nG03 F100 x-1.000 y0.000 i0.000 j-1.000\n"},
      {"small sagitta", Vec2(0, 0), Vec2(1, 0), 0.003, "G01 F100 x1.000 y0.000\n"},
      {"same thousandth", Vec2(0, 0), Vec2(0.0004, 0.0001), 0.5, ""},
      // The centre from the end points as written, (0, 0) and (1, 0), so the
      // offsets are exact in thousandths and the same from both ends.
      {"rounded ends", Vec2(0.0002, 0), Vec2(1.0004, 0), -0.1,
       "G02 F100 x1.000 y0.000 i0.500 j-2.475\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    const FormatterSettings settings;
    CutManager cut(settings, out, 0);
    // cut_arc writes no move to the start, so the tool has to be there already.
    cut.xy = c.start;
    cut.cut_arc(c.start, c.end, c.q);
    EXPECT_EQ(out.str(), c.lines);
  }
}

TEST(CutManagerTest, ArcsOver120DegreesAreSplitUntilTheyAreNot) {
  // 270 degrees: two halves of 135, each halved again.
  std::ostringstream out;
  const FormatterSettings settings;
  CutManager cut(settings, out, 0);
  // The sweep is four times the angle of the bulge, 4 * 67.5 = 270 degrees, about the centre (25,
  // 0) with radius 5.
  cut.cut_arc(Vec2(30, 0), Vec2(25, -5), std::tan(3 * M_PI / 8));
  const std::string text = out.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
  EXPECT_EQ(text.find("G02"), std::string::npos);
  EXPECT_EQ(text.substr(text.rfind("G03")), "G03 F100 x25.000 y-5.000 i4.620 j1.913\n");
}

// Near-straight edges of offset outlines carry bulges of a few micrometres
// (kilometre radii); arcs that large are written as lines, each within the
// line tolerance of the arc, and smaller ones stay arcs.
TEST(CutManagerTest, ArcsOfHugeRadiusBecomeLinesWithinTheLineTolerance) {
  struct Case {
    const char* name;
    Vec2 start, end;
    double sagitta;
    bool arc;  // written as one G02 / G03
  } const kCases[] = {
      {"200 mm edge bowing 3.7 um", Vec2(10, 10), Vec2(190, 97.2), 0.0037, false},
      {"300 mm chord of a 10 km radius", Vec2(0, 0), Vec2(0, 300), -1.125, false},
      {"diagonal of a 6 km radius", Vec2(-100, 250), Vec2(120, 20), 2.0, false},
      {"300 mm chord of a 4 km radius", Vec2(0, 0), Vec2(300, 0), 2.8128, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const double chord = magnitude(c.end - c.start);
    // The inverse of sagitta = q * chord / 2. For the chord of 300 with sagitta -1.125, q is
    // -0.0075 and the radius below comes to about 10000.
    const double q = 2 * c.sagitta / chord;
    const double radius = chord * (1 + q * q) / (4 * std::abs(q));
    // The middle of the arc lies off the chord's midpoint by the sagitta, to the right of the
    // direction of travel when q is positive, as a counterclockwise arc bows outwards on that
    // side.
    const Vec2 middle = (c.start + c.end) / 2 + q * Vec2(c.end.y - c.start.y, c.start.x - c.end.x) / 2;
    // The vector from the arc's middle to the chord's midpoint points at the centre. Its doubled
    // form here has length 2 * |sagitta|, so the division makes it a unit vector, and one radius
    // along it is the centre. This gives the checks a centre that does not come from CutManager.
    const Vec2 centre = middle + radius * (c.start + c.end - 2 * middle) /
                                     (2 * std::abs(c.sagitta));
    std::ostringstream out;
    const FormatterSettings settings;
    CutManager cut(settings, out, 0);
    cut.xy = c.start;
    cut.cut_arc(c.start, c.end, q);
    const std::string text = out.str();
    // The checks use the numbers as read back from the text, so rounding in the output counts too.
    const std::vector<GCodeBlock> blocks = parse_gcode(text);
    ASSERT_FALSE(blocks.empty());
    // An 'e' could only come from a number in exponent notation.
    EXPECT_EQ(text.find('e'), std::string::npos) << text;
    if (c.arc) {
      ASSERT_EQ(blocks.size(), 1u);
      EXPECT_EQ(text.substr(0, 3), q > 0 ? "G03" : "G02");
      EXPECT_NEAR(std::hypot(blocks[0].params.get(ParamName::I), blocks[0].params.get(ParamName::J)),
                  radius, 0.002);
      continue;
    }
    // Every end on the arc, and no chord between two ends bowing more than
    // the tolerance away from it.
    Vec2 from = c.start;
    for (const GCodeBlock& block : blocks) {
      EXPECT_EQ(block.command(GCommandStage::offsets_and_motion), GCommand::G01);
      const Vec2 to(block.params.get(ParamName::X), block.params.get(ParamName::Y));
      EXPECT_NEAR(magnitude(to - centre), radius, 0.001);
      // A chord c bows c * c / (8 * radius) away from its arc. At radius 10000 the limit of 0.002
      // allows chords of about 12.6, so the chord of 300 needs at least 24 lines. The 1e-6 only
      // absorbs floating-point error.
      EXPECT_LE(sqr_magnitude(to - from) / (8 * radius), 0.002 + 1e-6);
      from = to;
    }
    // The last line has to end at the arc's own end to within rounding, or the next edge would
    // start from the wrong place.
    EXPECT_NEAR(from.x, c.end.x, 0.0005);
    EXPECT_NEAR(from.y, c.end.y, 0.0005);
  }
}

// An infinite bulge would mean a full turn between two points, which has no finite centre offset.
// The assertion is caught so that its text can show that the check on the bulge itself fired, not
// some later one.
TEST(CutManagerTest, NonFiniteBulgeIsACodingError) {
  std::ostringstream out;
  const FormatterSettings settings;
  CutManager cut(settings, out, 0);
  for (const double q : {double(INFINITY), double(NAN)}) {
    try {
      cut.cut_arc(Vec2(0, 0), Vec2(1, 0), q);
      ADD_FAILURE() << "no assertion for q = " << q;
    } catch (const geode::AssertionError& error) {
      EXPECT_NE(std::string(error.what()).find("isfinite(arc.q)"), std::string::npos);
    }
  }
}

TEST(GCodeFormatterTest, FullCircleIsFourQuarterArcsAboutItsCentre) {
  std::ostringstream out;
  // The bulge of a vertex belongs to the edge that leaves it, so the two half circles sit on the
  // first two vertices and the repeated first vertex only closes the contour. Each half is over
  // 120 degrees and is split in two.
  write_contours(FormatterSettings(), out, Nested<CircleArc>{{{1, 0, 1}, {-1, 0, 1}, {1, 0, 0}}});
  EXPECT_EQ(out.str(),
            "G00 x1.000 y0.000\n"
            "G01 F70 z0.500\n"
            "G01 F50 z0.000\n"
            "G04 p0.100\n"
            "G03 F100 x0.000 y1.000 i-1.000 j0.000\n"
            "G03 F100 x-1.000 y0.000 i0.000 j-1.000\n"
            "G03 F100 x0.000 y-1.000 i1.000 j0.000\n"
            "G03 F100 x1.000 y0.000 i0.000 j1.000\n"
            "G00 z1.000\n");
}

// Pass k of n cuts at total_depth * k / n, here -0.1, -0.2 and -0.3. The contour ends where it
// starts, so the next pass plunges on the spot, without a retract or the F70 approach.
TEST(GCodeFormatterTest, ClosedContourIsCutInPassesPlungingInPlace) {
  FormatterSettings settings;
  settings.passes = 3;
  settings.total_depth = -0.3;
  std::ostringstream out;
  write_contours(settings, out, Nested<CircleArc>{{{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 0}}});
  const std::string edges =
      "G01 F100 x2.000 y0.000\n"
      "G01 F100 x0.000 y1.000\n"
      "G01 F100 x0.000 y0.000\n";
  EXPECT_EQ(out.str(), "G00 x0.000 y0.000\n"
                       "G01 F70 z0.500\n"
                       "G01 F50 z-0.100\n"
                       "G04 p0.100\n" +
                           edges +
                           "G01 F50 z-0.200\n"
                           "G04 p0.100\n" +
                           edges +
                           "G01 F50 z-0.300\n"
                           "G04 p0.100\n" +
                           edges + "G00 z1.000\n");
}

TEST(GCodeFormatterTest, OpenContourGoesBackToItsStartForEveryPass) {
  FormatterSettings settings;
  settings.passes = 2;
  settings.total_depth = -0.2;
  std::ostringstream out;
  // The third point prints the same as the second and adds no line; the empty second contour adds
  // nothing either. The path ends away from its start, so each pass retracts to 1.000 before the
  // rapid move back, which would otherwise run through the material.
  write_contours_with_dwell(settings, out, Nested<Vec2>{{{0, 0}, {1, 0}, {1, 0.0001}}, {}});
  EXPECT_EQ(out.str(),
            "G00 x0.000 y0.000\n"
            "G01 F70 z0.500\n"
            "G01 F50 z-0.100\n"
            "G04 p0.100\n"
            "G01 F100 x1.000 y0.000\n"
            "G00 z1.000\n"
            "G00 x0.000 y0.000\n"
            "G01 F70 z0.500\n"
            "G01 F50 z-0.200\n"
            "G04 p0.100\n"
            "G01 F100 x1.000 y0.000\n"
            "G00 z1.000\n");
}

// Neither empty contours, an empty list, an empty polyline nor zero passes may leave a stray
// retract or travel move behind.
TEST(GCodeFormatterTest, NothingToCutWritesNothing) {
  FormatterSettings settings;
  std::ostringstream out;
  Nested<CircleArc> empty_contours;
  empty_contours.append_empty();
  empty_contours.append_empty();
  write_contours(settings, out, empty_contours);
  write_contours_xz(settings, out, Nested<CircleArc>());
  write_polyline_3d(settings, out, geode::RawArray<const Vec3>());
  settings.passes = 0;
  write_contours(settings, out, Nested<CircleArc>{{{0, 0, 0}, {1, 0, 0}}});
  EXPECT_EQ(out.str(), "");
}

TEST(GCodeFormatterTest, WallContours) {
  FormatterSettings settings;
  settings.wall_x = 4;
  settings.wall_y = 3;
  settings.wall_clearance = 0.5;
  // The second coordinate is the height. The tool goes to the fixed wall position first (y = 3 for
  // XZ, x = 4 for YZ), then rapidly down to -1 + 0.5 = -0.5 and on to -1 at the plunge feed. The
  // second contour starts where the first ends, so no retract comes between them. The bulge of 0.3
  // leaves no trace in the lines.
  const Nested<CircleArc> walls = {{{0, -1, 0}, {5, -1, 0.3}, {5, -2, 0}},
                                   {{5, -2, 0}, {6, -2.0001, 0}}};
  std::ostringstream xz, yz;
  write_contours_xz(settings, xz, walls);
  write_contours_yz(settings, yz, walls);
  EXPECT_EQ(xz.str(),
            "G00 x0.000 y3.000\n"
            "G00 z-0.500\n"
            "G01 F50 z-1.000\n"
            "G00 x0.000 z-1.000\n"
            "G01 F100 x5.000 z-1.000\n"
            "G01 F100 x5.000 z-2.000\n"
            "G01 F100 x6.000 z-2.000\n"
            "G00 z1.000\n");
  EXPECT_EQ(yz.str(),
            "G00 x4.000 y0.000\n"
            "G00 z-0.500\n"
            "G01 F50 z-1.000\n"
            "G00 y0.000 z-1.000\n"
            "G01 F100 y5.000 z-1.000\n"
            "G01 F100 y5.000 z-2.000\n"
            "G01 F100 y6.000 z-2.000\n"
            "G00 z1.000\n");
}

TEST(GCodeFormatterTest, WallEndingBelowTheSafeHeightRetractsWhateverItsStart) {
  // Starts above the safe height, ends at depth: the last height decides.
  FormatterSettings settings;
  std::ostringstream out;
  write_contours_xz(settings, out, Nested<CircleArc>{{{0, 2, 0}, {5, -3, 0}}});
  EXPECT_EQ(out.str(),
            "G00 x0.000 y0.000\n"
            "G00 z2.000\n"
            "G00 x0.000 z2.000\n"
            "G01 F100 x5.000 z-3.000\n"
            "G00 z1.000\n");
  // Ends above it: no retract.
  std::ostringstream up;
  write_contours_xz(settings, up, Nested<CircleArc>{{{0, -1, 0}, {5, 3, 0}}});
  // rfind picks the start of the last G0x line, so the comparison also shows that nothing follows
  // the cut.
  EXPECT_EQ(up.str().substr(up.str().rfind("G0")), "G01 F100 x5.000 z3.000\n");
}

TEST(GCodeFormatterTest, PolylineIn3D) {
  // The heights come from the points themselves. The third differs from the second by only 0.0004
  // in z and is dropped, so the next line runs straight to the fourth.
  const Vec3 points[] = {{0, 0, -0.2}, {1, 0, -0.2}, {1, 0, -0.2004}, {1, 1, -0.3}};
  std::ostringstream out;
  write_polyline_3d(FormatterSettings(), out, geode::RawArray<const Vec3>(points, 4));
  EXPECT_EQ(out.str(),
            "G00 x0.000 y0.000\n"
            "G01 F70 z0.500\n"
            "G01 F50 z-0.200\n"
            "G04 p0.100\n"
            "G01 F100 x1.000 y0.000 z-0.200\n"
            "G01 F100 x1.000 y1.000 z-0.300\n"
            "G00 z1.000\n");
}

TEST(GCodeFormatterTest, RotaryHeaderWrapsTheStart) {
  FormatterSettings settings;
  settings.rotary_radius = 10;
  std::ostringstream out;
  // The second coordinate is a length along the circumference: 31.4159 / 10 is 3.14159 radians, or
  // 180 degrees. y goes to 0 and the angle is set on its own. Heights count from the radius, 10 +
  // 2 and 10 + 1.
  write_rotary_header(settings, out, Vec2(5, 31.4159), 1);
  EXPECT_EQ(out.str(), std::string("T1M06\n") + kPreamble +
                           "G17\n"
                           "G53 G00 z-0.500\n"
                           "G00 x5.000 y0.000\n"
                           "G00 x5.000 a180.000\n"
                           "G00 z12.000\n"
                           "G01 F70 z11.000\n"
                           "M3 S1600\n"
                           "G04 p1.500\n");
}

TEST(GCodeFormatterTest, RotaryContourLines) {
  FormatterSettings settings;
  settings.rotary_radius = 10;
  settings.total_depth = -0.2;
  settings.offset = Vec2(1, 0);
  std::ostringstream out;
  // A short edge, then one of 3 mm along the circumference in 1 mm steps; an
  // open path gets no edge back to its second vertex.
  write_rotary_contours(settings, out, Nested<CircleArc>{{{0, 0, 0.5}, {0.5, 0, 0}, {0.5, 3, 0}}});
  EXPECT_EQ(out.str(),
            "G00 x1.000 a0.000\n"
            "G01 F70 z9.800\n"
            "G01 F100 x1.500 a0.000 \n"
            "G01 F100 x1.500 a5.730 \n"
            "G01 F100 x1.500 a11.459 \n"
            "G01 F100 x1.500 a17.189 \n");
}

TEST(GCodeFormatterTest, RotaryClosedContourCutsItsFirstEdgeAgain) {
  FormatterSettings settings;
  settings.rotary_radius = 10;
  settings.total_depth = -0.2;
  settings.passes = 2;
  std::ostringstream out;
  // A closed triangle: after the closing edge the first edge once more, so
  // the second pass starts elsewhere and retracts first. Edges of 2.5 mm go
  // in steps of 1, 1 and 0.5 mm.
  write_rotary_contours(settings, out,
                        Nested<CircleArc>{{{0, 0, 0}, {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0, 0}}});
  EXPECT_EQ(out.str(),
            "G00 x0.000 a0.000\n"
            "G01 F70 z9.900\n"
            "G01 F100 x0.500 a0.000 \n"
            "G01 F100 x0.500 a2.865 \n"
            "G01 F100 x0.000 a0.000 \n"
            "G01 F100 x0.500 a0.000 \n"
            "G00 z11.000\n"
            "G00 x0.000 a0.000\n"
            "G01 F70 z9.800\n"
            "G01 F100 x0.500 a0.000 \n"
            "G01 F100 x0.500 a2.865 \n"
            "G01 F100 x0.000 a0.000 \n"
            "G01 F100 x0.500 a0.000 \n");
}

TEST(GCodeFormatterTest, RotaryPolygonsRetractBetweenContoursAboveTheCylinder) {
  FormatterSettings settings;
  settings.rotary_radius = 0.2;
  settings.total_depth = -0.5;
  std::ostringstream out;
  // The cut at 0.2 - 0.5 = -0.3 lies below the plunge height, so here the approach does have its
  // F50 part and dwell. The single-point contour is plunged and left without a cutting line.
  write_rotary_polygons(settings, out, Nested<Vec2>{{{0, 0}, {0.5, 0}}, {{2, 0}}});
  // Between contours the tool rises to the safe height above the cylinder;
  // at the end only to the safe height itself.
  EXPECT_EQ(out.str(),
            "G00 x0.000 a0.000\n"
            "G01 F70 z0.500\n"
            "G01 F50 z-0.300\n"
            "G04 p0.100\n"
            "G01 F100 x0.500 a0.000 \n"
            "G00 z1.200\n"
            "G00 x2.000 a0.000\n"
            "G01 F70 z0.500\n"
            "G01 F50 z-0.300\n"
            "G04 p0.100\n"
            "G00 z1.000\n");
}

// Every program the writer makes parses without a problem, and simulating it
// reaches the box that its geometry spans.
TEST(GCodeFormatterTest, WrittenProgramsParseAndSimulateToTheirGeometry) {
  for (const test::WriterSample& sample : test::writer_samples()) {
    SCOPED_TRACE(sample.name);
    const MachineCoordinates rates(Vec3(50, 50, 50), Vec3(100, 100, 100));
    TimedMotors motors(MachineCoordinates(), rates, rates);
    DefaultController controller(motors, CanonicalMachineState());
    std::vector<LineReport> reports;
    // Parsing drives the controller as it goes, so afterwards the motors hold the running time and
    // the extents of the whole program.
    const std::vector<GCodeBlock> blocks = parse_gcode(sample.text, &controller, &reports);
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : report_text(reports[0]));
    // One block per line: a line that the parser dropped or split would change the count.
    EXPECT_EQ(blocks.size(), size_t(std::count(sample.text.begin(), sample.text.end(), '\n')));
    EXPECT_GT(motors.running_time, 0);
    // Wrapped samples are checked for parsing and running time only, not against their box.
    if (sample.wrapped) continue;
    for (int i = 0; i < 3; i++) {
      EXPECT_NEAR(motors.extents_min.xyz[i], sample.extents.min[i], 0.0015) << "axis " << i;
      EXPECT_NEAR(motors.extents_max.xyz[i], sample.extents.max[i], 0.0015) << "axis " << i;
    }
  }
}

}  // namespace
}  // namespace qvd

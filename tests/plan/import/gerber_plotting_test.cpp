#include "import/gerber_plotting.h"

#include <gtest/gtest.h>

#include "geode/core/format.h"
#include "import/gerber_apertures.h"
#include "import/gerber_reader.h"
#include "import/gerber_state.h"
#include "plan/import/gerber_test_support.h"
#include "support/region_difference.h"

namespace qvd::testing {
namespace {

// A state with apertures defined and the current point at `to`.
GerberState state_with(std::initializer_list<const char*> definitions, int aperture, Vec2 to) {
  GerberState state;
  for (const char* d : definitions) state.define_aperture(d);
  state.aperture = aperture;
  state.x = to.x;
  state.y = to.y;
  return state;
}

// A state in an arc mode with the current point at `to` and centre offsets.
GerberState arc_state(GerberInterpolation direction, bool multi_quadrant, Vec2 to, Vec2 offset,
                      std::initializer_list<const char*> definitions = {}) {
  GerberState state = state_with(definitions, 10, to);
  state.interpolation = direction;
  state.multi_quadrant = multi_quadrant;
  state.i = offset.x;
  state.j = offset.y;
  return state;
}

TEST(GerberApertureTest, DefinitionsGoToTheStrokeOrTheShapeTable) {
  GerberState state;
  state.define_aperture("ADD10C,0.5*");
  ASSERT_EQ(state.stroke_apertures.count(10), 1u);
  EXPECT_EQ(state.stroke_apertures[10].width, 0.5);
  EXPECT_EQ(state.stroke_apertures[10].height, 0);

  state.define_aperture("ADD11C,0.5X0.2*");
  ASSERT_EQ(state.aperture_shapes.count(11), 1u);
  expect_contour(state.aperture_shapes[11][0], {CircleArc(0.25, 0, 1), CircleArc(-0.25, 0, 1)});
  expect_contour(state.aperture_shapes[11][1], {CircleArc(0.1, 0, -1), CircleArc(-0.1, 0, -1)});

  state.define_aperture("ADD12C,0*");
  EXPECT_FLOAT_EQ(state.stroke_apertures[12].width, 0.001f);
  state.define_aperture("ADD13R,0X0*");
  EXPECT_FLOAT_EQ(state.stroke_apertures[13].width, 0.001f);
  EXPECT_FLOAT_EQ(state.stroke_apertures[13].height, 0.001f);

  state.define_aperture("ADD14R,1X0.5X0.2X0.1*");
  ASSERT_EQ(state.aperture_shapes[14].size(), 2);
  expect_contour(state.aperture_shapes[14][1], {CircleArc(-0.1, -0.05, 0), CircleArc(-0.1, 0.05, 0),
                                                CircleArc(0.1, 0.05, 0), CircleArc(0.1, -0.05, 0)});
  state.define_aperture("ADD15R,1X0.5X0X0.1*");
  EXPECT_EQ(state.aperture_shapes[15].size(), 1);
  EXPECT_EQ(state.stroke_apertures.count(15), 0u);

  state.define_aperture("ADD16O,2X1*");
  expect_contour(state.aperture_shapes[16][0],
                 {CircleArc(-0.5, -0.5, 0), CircleArc(0.5, -0.5, 1), CircleArc(0.5, 0.5, 0), CircleArc(-0.5, 0.5, 1)});
  state.define_aperture("ADD17O,1X2*");
  expect_contour(state.aperture_shapes[17][0],
                 {CircleArc(-0.5, -0.5, 1), CircleArc(0.5, -0.5, 0), CircleArc(0.5, 0.5, 1), CircleArc(-0.5, 0.5, 0)});
  state.define_aperture("ADD18O,1X1*");
  expect_contour(state.aperture_shapes[18][0], {CircleArc(0.5, 0, 1), CircleArc(-0.5, 0, 1)});
  state.define_aperture("ADD19O,0X0*");
  expect_contour(state.aperture_shapes[19][0], {CircleArc(0, 0, 1), CircleArc(0, 0, 1)});

  state.define_aperture("ADD20P,1X4X45*");
  ASSERT_EQ(state.aperture_shapes[20][0].size(), 4);
  EXPECT_NEAR(state.aperture_shapes[20](0, 0).x.x, 0.3536, 1e-4);
  EXPECT_NEAR(state.aperture_shapes[20](0, 0).x.y, 0.3536, 1e-4);
  state.define_aperture("ADD21P,1X0*");
  EXPECT_EQ(state.aperture_shapes[21].size(), 1);
  EXPECT_EQ(state.aperture_shapes[21][0].size(), 0);
}

TEST(GerberApertureTest, RedefinitionReplacesTheCodeInBothTables) {
  GerberState state = state_with({"ADD10C,1*", "ADD10O,1X0.5*"}, 10, Vec2(1, 0));
  EXPECT_EQ(state.stroke_apertures.count(10), 0u);
  EXPECT_FALSE(state.stroke(Vec2(0, 0)));
  EXPECT_EQ(state.error,
            "Tried to stroke with aperture 10, an obround: only circles and rectangles without a hole can draw lines.");
}

TEST(GerberApertureTest, LetterAfterTheTypeMakesAMacroReference) {
  GerberState state;
  state.macros["RECT1"] = "21,1,$1,$2,0,0,0*";
  state.define_aperture("ADD10RECT1,2X1*");
  EXPECT_EQ(state.error, "");
  ASSERT_EQ(state.aperture_shapes.count(10), 1u);
  EXPECT_NEAR(geode::circle_arc_area(state.aperture_shapes[10]), 2, 1e-9);
}

// Sizes separated by a comma, an empty size and a size that text left at 0
// can each be read in more than one way: drawn with, the aperture refuses the
// layer with what is wrong; unused, it is a warning and the layer reads
// without it. Where every number was read and text only followed them, the
// refusal says that a size is zero or missing and how the aperture was read.
TEST(GerberApertureTest, DefinitionsThatCanBeReadInMoreThanOneWayAreRefusedWhereDrawnWith) {
  // A square, and a disc with a clear disc over it: 1 and 1 clear it all.
  const std::string macros = "%AMBOX*21,1,$1,$2,0,0,0*%%AMCLR*1,1,$1,0,0*1,0,$2,0,0*%";
  const auto comma = [](const std::string& command, const std::string&) {
    return "The sizes in aperture definition '" + command +
           "' are separated by a comma; the format separates them by 'X'.";
  };
  const auto empty = [](const std::string& command, const std::string&) {
    return "A size in aperture definition '" + command + "' is empty.";
  };
  const auto zero = [](const std::string& command, const std::string& read_as) {
    return "A size in aperture definition '" + command + "' is zero or missing: the aperture was read as " +
           read_as + ".";
  };
  const auto ran_on = [](const std::string& command, const std::string&) {
    return "A number in aperture definition '" + command + "' has a sign or point out of place.";
  };
  const struct {
    const char* definition;
    std::string (*sentence)(const std::string& command, const std::string& read_as);
    const char* read_as;
  } kCases[] = {
      {"R,0.7,0.3", comma, ""},          {"C,1,0.5", comma, ""},
      {"O,1,0.5", comma, ""},            {"P,1,6", comma, ""},
      {"BOX,0.7,0.3", comma, ""},        {"R,0.7X0.3,0.1", comma, ""},
      {"R,X0.3", empty, ""},             {"R,0.7XX0.3", empty, ""},
      {"C, X0.5", empty, ""},            {"C,1X", empty, ""},
      {"BOX,X0.3", empty, ""},           {"BOX,0.7XX0.3", empty, ""},
      {"R,0.7mmX0", zero, "R,0.7X0"},    {"R,0.7mm", zero, "R,0.7"},
      {"O,1mmX0", zero, "O,1X0"},        {"P,1mmX0.5", zero, "P,1X0.5"},
      {"C,0x1p3", zero, "C,0"},          {"BOX,0.7mmX0", zero, "BOX,0.7X0"},
      {"BOX,0.7mm", zero, "BOX,0.7"},    {"BOX,0.7mmX0x1p3", zero, "BOX,0.7X0"},
      {"BOX,0x1p3X0.3mm", zero, "BOX,0X0.3"}, {"CLR,1mmX1", zero, "CLR,1X1"},
      {"R,0.03260.326", ran_on, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.definition);
    const std::string used = "ADD10" + std::string(c.definition) + "*";
    const ImportedLayer flashed =
        parse_gerber("%FSLAX24Y24*%%MOMM*%" + macros + "%" + used + "%D10*X0Y0D03*M02*", kMillimetreFlag);
    EXPECT_EQ(flashed.error, c.sentence(used, c.read_as));
    EXPECT_EQ(flashed.arcs.size(), 0);

    const std::string unused = "ADD11" + std::string(c.definition) + "*";
    const ImportedLayer layer = parse_gerber(
        "%FSLAX24Y24*%%MOMM*%" + macros + "%ADD10C,1*%%" + unused + "%D10*X0Y0D03*M02*", kMillimetreFlag);
    EXPECT_EQ(layer.error, "");
    EXPECT_EQ(layer.warnings,
              std::vector<std::string>{c.sentence(unused, c.read_as) +
                                       " Nothing draws with aperture 11, so the layer was read without it."});
    EXPECT_NEAR(geode::circle_arc_area(layer.arcs), kPi / 4, 1e-9);
  }
}

// A macro read by its leading numbers draws when its zeros leave it a shape.
TEST(GerberApertureTest, AMacroReadByLeadingNumbersDrawsWhatItsZerosLeave) {
  const ImportedLayer layer =
      parse_gerber("%FSLAX24Y24*%%MOMM*%%AMBOX*21,1,$1,$2,0,0,$3*%%ADD10BOX,0.7mmX0.3X0x1p3*%D10*X0Y0D03*M02*",
                   kMillimetreFlag);
  EXPECT_EQ(layer.error, "");
  EXPECT_EQ(layer.warnings, std::vector<std::string>{"A number in aperture definition 'ADD10BOX,0.7mmX0.3X0x1p3*' "
                                                     "is followed by text: the aperture was read as BOX,0.7X0.3X0."});
  EXPECT_NEAR(geode::circle_arc_area(layer.arcs), 0.21, 1e-6);
}

TEST(GerberPlottingTest, FlashesAndStrokesGiveThePlottedContours) {
  GerberState circle = state_with({"ADD10C,0.5*"}, 10, Vec2(1, 2));
  ASSERT_TRUE(circle.flash());
  expect_contour(circle.layer.contours[0], {CircleArc(1.25, 2, 1), CircleArc(0.75, 2, 1)});

  GerberState band = state_with({"ADD10C,1*"}, 10, Vec2(10, 0));
  ASSERT_TRUE(band.stroke(Vec2(0, 0)));
  expect_contour(band.layer.contours[0],
                 {CircleArc(0, -0.5, 0), CircleArc(10, -0.5, 1), CircleArc(10, 0.5, 0), CircleArc(0, 0.5, 1)});

  GerberState still = state_with({"ADD10R,1X2*"}, 10, Vec2(3, 3));
  ASSERT_TRUE(still.stroke(Vec2(3, 3)));
  expect_contour(still.layer.contours[0],
                 {CircleArc(2.5, 2, 0), CircleArc(3.5, 2, 0), CircleArc(3.5, 4, 0), CircleArc(2.5, 4, 0)});
}

TEST(GerberPlottingTest, RectangleStrokeIsTheSweptHexagonInBothDirections) {
  const std::initializer_list<CircleArc> rising = {CircleArc(-0.5, -0.5, 0), CircleArc(0.5, -0.5, 0),
                                                   CircleArc(2.5, 1.5, 0),   CircleArc(2.5, 2.5, 0),
                                                   CircleArc(1.5, 2.5, 0),   CircleArc(-0.5, 0.5, 0)};
  expect_contour(stroke_rectangle_outline(Vec2(0, 0), Vec2(2, 2), 1, 1)[0], rising);
  expect_contour(stroke_rectangle_outline(Vec2(2, 2), Vec2(0, 0), 1, 1)[0], rising);
  const auto falling = stroke_rectangle_outline(Vec2(0, 2), Vec2(2, 0), 1, 1);
  // w h + w |dy| + h |dx|
  EXPECT_NEAR(geode::circle_arc_area(falling), 1 + 1 * 2 + 1 * 2, 1e-12);
  const auto horizontal = stroke_rectangle_outline(Vec2(3, 0), Vec2(0, 0), 1, 2);
  expect_contour(horizontal[0], {CircleArc(-0.5, -1, 0), CircleArc(3.5, -1, 0), CircleArc(3.5, 1, 0), CircleArc(-0.5, 1, 0)});
}

TEST(GerberPlottingTest, SingleQuadrantArcFindsItsCentre) {
  GerberState state = arc_state(GerberInterpolation::clockwise, false, Vec2(1, 0), Vec2(0, 1));
  state.add_region_segment(Vec2(0, 1));
  ASSERT_EQ(state.contour.size(), 2);
  EXPECT_NEAR(state.contour[0].q, -0.4142, 1e-4);

  // An arc back to its start around its start has no radius: straight.
  GerberState straight = arc_state(GerberInterpolation::clockwise, false, Vec2(1, 1), Vec2(0, 0));
  straight.add_region_segment(Vec2(1, 1));
  EXPECT_EQ(straight.contour[0].q, 0);

  GerberState band = arc_state(GerberInterpolation::clockwise, false, Vec2(1, 0), Vec2(0, 1), {"ADD10C,0.2*"});
  ASSERT_TRUE(band.stroke(Vec2(0, 1)));
  // A quarter ring of radii 0.9 and 1.1 with two round ends.
  EXPECT_NEAR(geode::circle_arc_area(band.layer.contours), kPi / 4 * (1.21 - 0.81) + kPi * 0.01, 1e-6);
}

TEST(GerberPlottingTest, MultiQuadrantFullCircleIsTwoHalves) {
  GerberState state = arc_state(GerberInterpolation::counter_clockwise, true, Vec2(1, 0), Vec2(-1, 0));
  state.add_region_segment(Vec2(1, 0));
  ASSERT_EQ(state.contour.size(), 3);
  expect_contour(state.contour, {CircleArc(1, 0, 1), CircleArc(-1, 0, 1), CircleArc(1, 0, 0)}, 1e-6);

  // The same as a stroke draws the ring, not a flash.
  GerberState ring = arc_state(GerberInterpolation::clockwise, true, Vec2(1, 0), Vec2(-1, 0), {"ADD10C,0.2*"});
  ASSERT_TRUE(ring.stroke(Vec2(1, 0)));
  ring.finish_image();
  EXPECT_NEAR(geode::circle_arc_area(ring.region), kPi * (1.21 - 0.81), 1e-6);
}

TEST(GerberPlottingTest, ThickArcOutlineIsACounterClockwiseBand) {
  // Half circles of radius 2 either way, band half width 0.5.
  for (const real b : {1.0, -1.0}) {
    SCOPED_TRACE(b);
    const auto band = thick_arc_outline(Vec2(2, 0), Vec2(-2, 0), b, 0.5);
    EXPECT_NEAR(geode::circle_arc_area(band), kPi / 2 * (2.5 * 2.5 - 1.5 * 1.5) + kPi * 0.25, 1e-9);
  }
  EXPECT_NEAR(geode::circle_arc_area(thick_arc_outline(Vec2(0, 0), Vec2(4, 0), 0, 0.5)), 4 + kPi / 4, 1e-12);
}

TEST(GerberPlottingTest, ArcBulgeCoversRoundingPastAHalfCircle) {
  EXPECT_NEAR(arc_bulge(1, std::sqrt(0.5)), std::tan(kPi / 8), 1e-12);
  EXPECT_EQ(arc_bulge(1, 1.0000001), 1);
  EXPECT_EQ(arc_bulge(1, 0), 0);
  EXPECT_EQ(arc_bulge(0, 1), 0);
}

// Straight strokes of a circle, each from where the one before ended, join
// into one outline only while it is the union of their bands: the image is
// the union of the bands one by one in every case, and the layer holds as
// many shapes as the chains the strokes may form.
TEST(GerberPlottingTest, ChainedStrokesGiveTheUnionOfTheirBands) {
  struct Case {
    const char* name;
    std::vector<std::vector<Vec2>> polylines;  // each drawn from its first point
    int shapes;  // -1: some but not all strokes join
  };
  // Walks of steps `shortest` to `shortest` + 1 long that turn by up to
  // `turn` radians each, crossing and nearly touching themselves.
  uint32_t seed = 7;
  const auto walk = [&](double shortest, double turn) {
    std::vector<Vec2> points{Vec2(0, 0)};
    double heading = 0;
    for (int k = 1; k < 80; k++) {
      seed = seed * 1103515245u + 12345u;
      heading += turn * ((seed >> 16 & 1023) / 512.0 - 1);
      const double step = shortest + (seed >> 8 & 255) / 256.0;
      points.push_back(points.back() + step * Vec2(std::cos(heading), std::sin(heading)));
    }
    return points;
  };
  const std::vector<Case> cases = {
      {"zig-zag", {{Vec2(0, 0), Vec2(2, 0), Vec2(2, 2), Vec2(4, 2), Vec2(4, 0)}}, 1},
      {"left and right turns, one sharp", {{Vec2(0, 0), Vec2(3, 0), Vec2(0.5, 1), Vec2(1, 3), Vec2(3, 4)}}, 1},
      {"going on along the last line", {{Vec2(0, 0), Vec2(2, 0), Vec2(2, 1), Vec2(2, 3)}}, 1},
      {"turning back", {{Vec2(0, 0), Vec2(3, 0), Vec2(1, 0)}}, 2},
      {"short sides at a right angle", {{Vec2(0, 0), Vec2(0.3, 0), Vec2(0.3, 0.3), Vec2(0.6, 0.3)}}, 3},
      {"start cap within the next band", {{Vec2(0, 0), Vec2(0.25, 0), Vec2(0.25, 1)}}, 2},
      {"closed square", {{Vec2(0, 0), Vec2(3, 0), Vec2(3, 3), Vec2(0, 3), Vec2(0, 0)}}, 2},
      {"passing near its start", {{Vec2(0, 0), Vec2(3, 0), Vec2(3, 1), Vec2(0.5, 1), Vec2(0.5, -1)}}, 2},
      {"a piece over the last line", {{Vec2(0, 0), Vec2(2, 0), Vec2(2, 2)}, {Vec2(2, 1), Vec2(2, 3)}}, 1},
      {"two chains meeting", {{Vec2(0, 0), Vec2(2, 0), Vec2(2, 2)}, {Vec2(1, 1), Vec2(3, 1), Vec2(3, -1)}}, 2},
      {"walk turning anywhere", {walk(0.2, kPi)}, -1},
      {"walk of short steps turning gently", {walk(0.05, 1)}, -1},
      {"walk turning sharply", {walk(0.3, 2.8)}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GerberState state = state_with({"ADD10C,0.3*"}, 10, Vec2(0, 0));
    Nested<CircleArc> bands;
    for (const auto& line : c.polylines)
      for (size_t k = 1; k < line.size(); k++) {
        state.x = line[k].x;
        state.y = line[k].y;
        ASSERT_TRUE(state.stroke(line[k - 1]));
        bands.append(round_band_outline(line[k - 1], line[k], 0.15));
      }
    if (c.shapes >= 0) {
      EXPECT_EQ(state.layer.size(), c.shapes);
    } else {  // some strokes join, not all
      EXPECT_GT(state.layer.size(), 1);
      EXPECT_LT(state.layer.size(), bands.size());
    }
    state.finish_image();
    expect_same_region(state.region, geode::split_circle_arcs(bands, 0));
  }
}

// Every stroke that round_chain_extends lets a chain take keeps the chain's
// one outline the union of its bands, exactly: what lies in one and not the
// other keeps nothing deeper than the rounding. Random chains that turn
// anywhere, go on nearly straight, turn nearly back and zig-zag sharply,
// near the origin and far from it, with widths from thin to wide.
TEST(GerberPlottingTest, ChainOutlineIsTheUnionOfItsBandsWheneverItExtends) {
  const struct {
    const char* name;
    double turn_from, turn_spread;  // radians from straight on; spread to either side
    double shortest;                // steps `shortest` to `shortest` + 2 long
  } kCases[] = {
      {"turning anywhere", 0, kPi, 0.3},
      {"going on nearly straight", 0, 1e-3, 0.05},
      {"turning sharply", 2.5, 0.3, 1},
      {"zig-zagging sharply", 1.6, 0.4, 0.3},
  };
  unsigned long long seed = 99;
  const auto random = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return double(seed >> 11) * 0x1.0p-53;
  };
  for (const auto& c : kCases)
    for (const Vec2 origin : {Vec2(0, 0), Vec2(987.654321, -123.456789)}) {
      SCOPED_TRACE(geode::format("%s at (%g, %g)", c.name, origin.x, origin.y));
      int extended = 0;
      for (int trial = 0; trial < 60; trial++) {
        const double r = 0.05 + 0.3 * random();
        std::vector<Vec2> points{origin, origin + Vec2(0.1 + 2 * random(), 0)};
        Nested<CircleArc> bands = one_contour(round_band_outline(points[0], points[1], r));
        double heading = 0;
        for (int k = 0; k < 12; k++) {
          const double side = random() < 0.5 ? 1 : -1;
          const double angle = heading + side * (c.turn_from + c.turn_spread * (random() - 0.5));
          const Vec2 next =
              points.back() + (c.shortest + 2 * random() * random()) * Vec2(std::cos(angle), std::sin(angle));
          if (!round_chain_extends(points, next, r)) continue;
          heading = angle;
          bands.append(round_band_outline(points.back(), next, r));
          points.push_back(next);
          extended++;
          const Nested<CircleArc> deep =
              deep_difference(one_contour(round_chain_outline(points, r)), geode::split_circle_arcs(bands, 0));
          ASSERT_EQ(deep.size(), 0) << "after " << points.size() << " points, width " << 2 * r << ": "
                                    << geode::circle_arc_area(deep) << " mm^2 apart";
        }
      }
      EXPECT_GT(extended, 60);  // most trials join some strokes
    }
}

// A multi-quadrant arc stroke is the union of its two halves' bands (each at
// most half a turn): both directions, short and long arcs, a full circle,
// ends whose discs meet and a band wider than the radius.
TEST(GerberPlottingTest, ArcStrokeIsTheUnionOfItsHalves) {
  struct Case {
    const char* name;
    Vec2 start, end, offset;  // offset: to the centre
    double width;
  };
  const double s = std::sqrt(0.5);
  const std::vector<Case> cases = {
      {"quarter", Vec2(1, 0), Vec2(0, 1), Vec2(-1, 0), 0.2},
      {"three quarters", Vec2(1, 0), Vec2(0, -1), Vec2(-1, 0), 0.2},
      {"ends nearly meeting", Vec2(1, 0), Vec2(s, -s), Vec2(-1, 0), 0.5},
      {"ends' discs meeting", Vec2(1, 0), Vec2(s, -s), Vec2(-1, 0), 0.9},
      {"short and wide", Vec2(1, 0), Vec2(s, s), Vec2(-1, 0), 0.9},
      {"full circle", Vec2(1, 0), Vec2(1, 0), Vec2(-1, 0), 0.4},
      {"band wider than the radius", Vec2(1, 0), Vec2(-1, 0), Vec2(-1, 0), 2.4},
  };
  for (const bool clockwise : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (clockwise ? ", clockwise" : ""));
      GerberState state = arc_state(clockwise ? GerberInterpolation::clockwise : GerberInterpolation::counter_clockwise,
                                    true, c.end, c.offset, {geode::format("ADD10C,%g*", c.width).c_str()});
      ASSERT_TRUE(state.stroke(c.start));
      // The two halves' bands, split at the middle of the arc.
      const Vec2 centre = c.start + c.offset;
      double a0 = std::atan2(c.start.y - centre.y, c.start.x - centre.x);
      double a1 = std::atan2(c.end.y - centre.y, c.end.x - centre.x);
      if (clockwise && a1 >= a0) a0 += 2 * kPi;
      if (!clockwise && a0 >= a1) a1 += 2 * kPi;
      const double radius = c.offset.magnitude(), half = std::abs(a1 - a0) / 2;
      const Vec2 middle = centre + radius * Vec2(std::cos((a0 + a1) / 2), std::sin((a0 + a1) / 2));
      const double bulge = (clockwise ? -1 : 1) * std::tan(half / 4);
      const Nested<CircleArc> halves = geode::concatenate(thick_arc_outline(c.start, middle, bulge, c.width / 2),
                                                          thick_arc_outline(middle, c.end, bulge, c.width / 2));
      // The reader finds the bulges in single precision.
      state.finish_image();
      expect_same_region(state.region, geode::split_circle_arcs(halves, 0), 1e-5);
    }
}

}  // namespace
}  // namespace qvd::testing

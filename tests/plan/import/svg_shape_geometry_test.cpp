/*
 * Turns short SVG snippets into regions of arcs and checks them against areas, boxes and point
 * counts worked out by hand. A snippet becomes a Document through mm_document; from there
 * document_arcs and shape_regions answer for the whole drawing, while shape picks one element to
 * be asked directly. shape_regions gives two entries per shape in file order, the stroke at an
 * even index and the fill right after it, and the index checks rest on that layout. Further tests
 * cover geometry that must be refused with a ValueError and drawings with so many segments that
 * the work has to stay bounded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "geode/shapes/circle_arc.h"
#include "geode/core/constants.h"
#include "geode/core/error.h"
#include "geode/core/format.h"
#include "geode/shapes/polygon.h"
#include "geometry/arc_transforms.h"
#include "import/svg_geometry.h"
#include "plan/import/svg_test_support.h"

namespace {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;
using qvd::Svg::Document;
using svg_test::mm_document;
using svg_test::shape;

using svg_test::kTolerance;

// The area is signed, which the mask test relies on: a shape painted black in a mask comes out
// negative. Holes likewise subtract from the contour around them.
double area(const Nested<CircleArc>& region) { return geode::circle_arc_area(region); }

TEST(SvgShapeGeometryTest, FilledRectangleWithoutStroke) {
  const Document d = mm_document("<rect x='1' y='2' width='3' height='4'/>");
  const auto regions = qvd::Svg::shape_regions(d, kTolerance);
  ASSERT_EQ(regions.size(), 2u);
  // The missing stroke still takes its slot, so the fill stays at index 1.
  EXPECT_TRUE(regions[0].arcs().empty());
  EXPECT_EQ(regions[0].color_class(), 100);
  EXPECT_EQ(regions[1].arcs().size(), 1);
  EXPECT_EQ(regions[1].color_class(), 100);  // colour 0 is no class colour
  const Nested<CircleArc> arcs = qvd::Svg::document_arcs(d, kTolerance);
  ASSERT_EQ(arcs.size(), 1);
  EXPECT_NEAR(area(arcs), 12, 1e-9);
  // x runs from 1 to 1 + 3 = 4 and y from 2 to 2 + 4 = 6. The comparison is exact because straight
  // edges need no flattening.
  EXPECT_EQ(qvd::arcs_bounding_box(arcs), geode::Box2(Vec2(1, 2), Vec2(4, 6)));
}

TEST(SvgShapeGeometryTest, ColourClassesOfPaint) {
  const struct {
    const char* paint;
    // Pure green, red, blue and magenta map to 0, 1, 2 and 3, and another colour such as #123456
    // falls back to 100. The named colour lime is the same green as #00ff00 and must land in the
    // same class.
    int color_class;
  } kCases[] = {{"#00ff00", 0}, {"#ff0000", 1}, {"#0000ff", 2}, {"#ff00ff", 3}, {"#123456", 100}, {"lime", 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.paint);
    const Document d = mm_document(std::string("<rect width='5' height='5' fill='none' stroke='") + c.paint + "'/>");
    const auto regions = qvd::Svg::shape_regions(d, kTolerance);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].color_class(), c.color_class);
    EXPECT_FALSE(regions[0].arcs().empty());
    EXPECT_TRUE(regions[1].arcs().empty());
  }
}

// Class 3 is drawn as lines rather than as painted areas: the stroke yields the path itself
// without its width, and the fill yields the outline of the shape.
TEST(SvgShapeGeometryTest, MagentaGivesCentreLinesAndOutlines) {
  const Document d = mm_document(
      "<rect width='4' height='2' stroke='#ff00ff' fill='#ff00ff' transform='translate(1 1)'/>"
      "<path d='M 0 0 L 5 0 L 5 5' stroke='magenta' fill='none'/>");
  const auto regions = qvd::Svg::shape_regions(d, kTolerance);
  ASSERT_EQ(regions.size(), 4u);
  // The translation moves the corners (0, 0) and (4, 2) to (1, 1) and (5, 3). The first point is
  // repeated at the end to close the line, and the zero third values make every piece straight.
  const Nested<CircleArc> closed_line{{{1, 1, 0}, {5, 1, 0}, {5, 3, 0}, {1, 3, 0}, {1, 1, 0}}};
  EXPECT_EQ(regions[0].arcs(), closed_line);
  EXPECT_EQ(regions[0].color_class(), 3);
  EXPECT_EQ(regions[1].arcs(), closed_line);
  // An open path stays open: three points, with no return to the start.
  EXPECT_EQ(regions[2].arcs(), (Nested<CircleArc>{{{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}}));
  EXPECT_TRUE(regions[3].arcs().empty());
}

// The outer square has area 100 and the inner one 6 * 6 = 36. Under evenodd the inner square is
// crossed twice and becomes a hole, 100 - 36 = 64, whatever its direction. Under nonzero the
// direction decides: drawn the same way the winding inside is 2 and it stays filled, drawn the
// other way it is 1 - 1 = 0 and it is cut out.
TEST(SvgShapeGeometryTest, FillRulesOfNestedSquares) {
  const struct {
    const char* attributes;
    double area;
    int contours;
  } kCases[] = {
      {"fill-rule='evenodd' d='M0 0H10V10H0Z M2 2H8V8H2Z'", 64, 2},
      {"fill-rule='nonzero' d='M0 0H10V10H0Z M2 2H8V8H2Z'", 100, 1},
      {"fill-rule='nonzero' d='M0 0H10V10H0Z M2 2V8H8V2Z'", 64, 2},
      {"fill-rule='evenodd' d='M0 0H10V10H0Z M2 2V8H8V2Z'", 64, 2},
      // Open subpaths are filled as if closed.
      {"d='M0 0H10V10H0'", 100, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.attributes);
    const Document d = mm_document(std::string("<path ") + c.attributes + "/>");
    const Nested<CircleArc> fill = shape(d)->fill_region(kTolerance);
    // The contour count tells a real hole from a merged square: 2 for an outline with its hole, 1
    // when the inner square has dissolved.
    EXPECT_EQ(fill.size(), c.contours);
    EXPECT_NEAR(area(fill), c.area, 1e-9);
  }
}

TEST(SvgShapeGeometryTest, RoundShapesFlattenWithinTheTolerance) {
  // At a user tolerance of 0.01 a circle of radius 10 has 71 points (70.24 rounded up).
  const Document d = mm_document(
      "<circle cx='5' cy='5' r='10'/><ellipse rx='10' ry='4'/><rect width='20' height='10' rx='3'/>"
      "<circle r='0.001'/>");
  // The ellipse gets as many points as a circle of its larger radius, so its flatter parts are no
  // coarser than the tolerance asks.
  EXPECT_EQ(shape(d, 0)->fill_polygons(0.01).total_size(), 71);
  EXPECT_EQ(shape(d, 1)->fill_polygons(0.01).total_size(), 71);
  // A rounded corner: ceil((pi/2) / (2 acos(2.99/3))) points, four times, and eight straight points.
  EXPECT_EQ(shape(d, 2)->fill_polygons(0.01).total_size(), 4 * 10 + 8);
  // A radius of 0.001 is smaller than the tolerance of 0.01, so the circle vanishes instead of
  // becoming a degenerate polygon.
  EXPECT_TRUE(shape(d, 3)->fill_polygons(0.01).empty());
  const Nested<CircleArc> circle = shape(d, 0)->fill_region(kTolerance);
  EXPECT_NEAR(area(circle), geode::pi * 100, geode::pi * 100 * 2e-4);
  // Each corner of radius 3 loses 9 * (1 - pi / 4) of its square, about 1.93, so the four together
  // take some 7.73 off the 200.
  EXPECT_NEAR(area(shape(d, 2)->fill_region(kTolerance)), 200 - (4 - geode::pi) * 9, 0.05);
}

// Five reasons for painting nothing: display none, no paint at all, a mask whose id does not
// exist, a line of no length under the default butt cap, and a stroke width of zero. A missing
// mask hides the shape rather than leaving it unmasked.
TEST(SvgShapeGeometryTest, HiddenUnpaintedAndMaskedOutShapesGiveEmptyRegions) {
  const Document d = mm_document(
      "<rect width='5' height='5' stroke='#ff0000' display='none'/>"
      "<rect width='5' height='5' fill='none'/>"
      "<rect width='5' height='5' stroke='blue' mask='url(#nothing)'/>"
      "<line x1='1' y1='1' x2='1' y2='1' stroke='red'/>"
      "<line x1='1' y1='1' x2='5' y2='1' stroke='red' stroke-width='0'/>");
  const auto regions = qvd::Svg::shape_regions(d, kTolerance);
  // Five shapes still give 5 * 2 entries, so callers can match regions to shapes by index even
  // when nothing is painted.
  ASSERT_EQ(regions.size(), 10u);
  for (const qvd::ColorRegion& r : regions) EXPECT_TRUE(r.arcs().empty());
  EXPECT_TRUE(qvd::Svg::document_arcs(d, kTolerance).empty());
}

// With width 2 the half width is 1. A bar of length 10 covers 20, square caps add 1 * 2 at both
// ends, and round caps add two half circles, pi together. The two bars of the polyline overlap in
// a unit square, which leaves 39; a miter adds 1 at the outer corner and a bevel 0.5. A right
// angle has the miter ratio sqrt(2), about 1.414, so the limit 1.5 keeps the corner and 1.4 cuts
// it. The square ring is 12 * 12 - 8 * 8 = 80.
TEST(SvgShapeGeometryTest, StrokesFollowTheirSettings) {
  const struct {
    const char* element;
    double area, tolerance;
  } kCases[] = {
      {"<line x1='0' y1='0' x2='10' y2='0' stroke='red' stroke-width='2'/>", 20, 1e-9},
      {"<line x1='0' y1='0' x2='10' y2='0' stroke='red' stroke-width='2' stroke-linecap='square'/>", 24, 1e-9},
      {"<line x1='0' y1='0' x2='10' y2='0' stroke='red' stroke-width='2' stroke-linecap='round'/>", 20 + geode::pi,
       0.03},
      {"<polyline points='0 0 10 0 10 10' stroke='red' stroke-width='2' fill='none' stroke-miterlimit='1.5'/>", 40,
       1e-9},
      {"<polyline points='0 0 10 0 10 10' stroke='red' stroke-width='2' fill='none' stroke-miterlimit='1.4'/>", 39.5,
       1e-9},
      {"<rect width='10' height='10' stroke='red' stroke-width='2' fill='none'/>", 80, 1e-9},
      {"<polygon points='0 0 0 10 10 10 10 0' stroke='red' stroke-width='2' fill='none'/>", 80, 1e-9},
      {"<path d='M0 0H10V10H0Z' stroke='red' stroke-width='2' stroke-linejoin='round' fill='none'/>", 76 + geode::pi,
       0.05},
      {"<circle r='10' stroke='red' stroke-width='2' fill='none'/>", geode::pi * (121 - 81), 0.05},
      // Mirrored and scaled: the area in millimetres.
      {"<rect width='10' height='10' stroke='red' stroke-width='2' fill='none' transform='scale(-2 1)'/>", 160, 1e-9},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.element);
    const Document d = mm_document(c.element);
    // The scale of -2 doubles the ring to 160 and mirrors it. The area must still be positive, so
    // the contours have to be turned round after mirroring.
    EXPECT_NEAR(area(qvd::Svg::document_arcs(d, kTolerance)), c.area, c.tolerance);
  }
}

TEST(SvgShapeGeometryTest, StrokeToleranceIsInUserUnits) {
  // A 200 mm wide round-capped stroke drawn at a scale of 100: the caps stay
  // within the millimetre tolerance of their half circles.
  const Document d = mm_document(
      "<line transform='scale(100)' x1='0' y1='0' x2='1' y2='0' stroke='red' stroke-width='2' "
      "stroke-linecap='round'/>");
  // The bar is 100 by 200 and the caps form a circle of radius 100. Flattening that circle to 0.01
  // mm loses about 628 * 2/3 * 0.01, some 4 square millimetres. Using 0.01 in user units, which is
  // 1 mm here, would lose about 400 and miss the allowance of 20.
  EXPECT_NEAR(area(qvd::Svg::document_arcs(d, 0.01)), 100 * 200 + geode::pi * 100 * 100, 20);
}

TEST(SvgShapeGeometryTest, MasksKeepOnlyTheirWhiteArea) {
  const Document d = mm_document(
      "<mask id='m'><rect width='10' height='10' fill='white'/><circle cx='5' cy='5' r='2' fill='#000000'/></mask>"
      "<mask id='apart'><rect x='20' width='10' height='10' fill='white'/>"
      "<rect x='25' width='10' height='10' fill='white'/></mask>"
      "<mask id='loop'><rect width='10' height='10' mask='url(#loop)'/></mask>"
      "<rect x='-5' y='0' width='10' height='10' mask='url(#m)'/>"
      "<rect width='10' height='10' mask='url(#apart)'/>"
      "<rect width='10' height='10' mask='url(#loop)'/>");
  const Nested<CircleArc> masked = shape(d, 0)->fill_region(kTolerance);
  // The shape spans x from -5 to 5 and the mask from 0 to 10, so they share 5 * 10 = 50. The black
  // circle sits on the edge x = 5, so half of its area 4 pi is taken away.
  EXPECT_NEAR(area(masked), 50 - 2 * geode::pi, 0.01);
  // The overlap of the mask's own parts, outside the shape, is not gained.
  EXPECT_TRUE(shape(d, 1)->fill_region(kTolerance).empty());
  // A mask that refers to itself must come to an end, and the shape using it is left with nothing.
  EXPECT_TRUE(shape(d, 2)->fill_region(kTolerance).empty());
  // Shapes of a mask painted black count negatively.
  const auto black = qvd::Svg::shapes_with_id(d.definitions, "m");
  ASSERT_EQ(black.size(), 2u);
  EXPECT_NEAR(area(black[1]->fill_region(kTolerance)), -4 * geode::pi, 0.01);
}

// The circle needs far too many points for the tolerance, while the rectangle has finite numbers
// whose product 1e300 * 1e10 no longer fits a double. Both end in the same exception type.
TEST(SvgShapeGeometryTest, ShapesTooLargeForTheToleranceAreRefused) {
  const Document d = mm_document("<circle r='1e12'/><rect width='1e300' height='1e300' transform='scale(1e10)'/>");
  EXPECT_THROW(shape(d, 0)->fill_region(kTolerance), geode::ValueError);
  EXPECT_THROW(shape(d, 1)->fill_region(kTolerance), geode::ValueError);
}

TEST(SvgShapeGeometryTest, ShapesUnderASingularTransformAreNotDrawn) {
  struct Case {
    const char* body;
    bool drawn;
    // The default fits the rows where a singular transform occurs, including the last one: its
    // empty group is reported although the rectangle after it is drawn. Only the plain scale(1)
    // row turns it off.
    bool singular = true;
  };
  // The matrix (1 2 2 4) has no zero among its first four entries, but 1 * 4 - 2 * 2 = 0, so it
  // flattens the circle onto a line. In scale(1 0) translate(5) the second entry is regular and
  // must not rescue the first.
  const Case kCases[] = {
      {"<rect width='10' height='10' stroke='#000' transform='scale(1)'/>", true, false},
      {"<rect width='10' height='10' stroke='#000' transform='scale(0)'/>", false},
      {"<rect width='10' height='10' stroke='#000' transform='matrix(0 0 0 0 0 0)'/>", false},
      {"<rect width='10' height='10' stroke='#000' transform='scale(1 0) translate(5)'/>", false},
      {"<circle r='5' stroke='#000' transform='matrix(1 2 2 4 0 0)'/>", false},
      // Collapsed by a group; a child's own transform or display cannot undo
      // it, and what follows the group is drawn.
      {"<g transform='scale(0)'><rect width='10' height='10' stroke='#000' transform='scale(2)' "
       "display='inline'/></g>",
       false},
      {"<g transform='scale(0)'/><rect width='10' height='10'/>", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.body);
    const Document d = mm_document(c.body);
    EXPECT_EQ(d.error.find("is singular or out of range: the shapes under it have no area and are not drawn.") !=
                  std::string::npos,
              c.singular)
        << d.error;
    EXPECT_EQ(qvd::Svg::document_arcs(d, kTolerance).empty(), !c.drawn);
    // The line queries are separate from the filled regions and need their own check, or a
    // collapsed shape could still appear as a centre line.
    if (!c.drawn) {
      for (const auto& region : qvd::Svg::shape_regions(d, kTolerance)) EXPECT_TRUE(region.arcs().empty());
      EXPECT_TRUE(shape(d)->stroke_line_region(kTolerance).arcs().empty());
      EXPECT_TRUE(shape(d)->fill_line_region(kTolerance).arcs().empty());
    }
  }
}

TEST(SvgShapeGeometryTest, OutOfRangeGeometryGivesTheReadersSentence) {
  // The group row is out of range only after multiplication: 1e9 * 1e30 gives 1e39. The scale of
  // 1e30 passes as a transform by itself, otherwise the path would be left undrawn and nothing
  // would be thrown.
  const char* const kBodies[] = {
      "<path d='M0 0 L1e308 0 L1e308 1e308 z'/>",
      "<path d='M0 0 L1e200 0 L0 1 z'/>",
      "<path d='M0 0 L1e308 0 L0 1' fill='none' stroke='#000'/>",
      "<path d='M-1e308 -1e308 L1e308 -1e308 L1e308 1e308 z'/>",
      "<polygon points='0,0 1e300,0 0,1e300'/>",
      "<rect width='1e308' height='1e308' stroke='#000'/>",
      "<line x2='1' stroke='#000' stroke-width='1e300'/>",
      "<g transform='scale(1e30)'><path d='M0 0 L1e9 0 L0 1 z'/></g>",
  };
  for (const char* body : kBodies) {
    SCOPED_TRACE(body);
    const Document d = mm_document(body);
    // Both whole-drawing queries must report the same sentence, so a caller sees one message
    // whichever it asks first.
    for (int query = 0; query < 2; query++) {
      try {
        if (query == 0) qvd::Svg::document_arcs(d, kTolerance);
        else qvd::Svg::shape_regions(d, kTolerance);
        ADD_FAILURE() << "no error";
      } catch (const geode::ValueError& e) {
        EXPECT_EQ(std::string(e.what()), "The drawing has coordinates out of range.");
      }
    }
  }
  // A drawing a kilometre wide is in range.
  EXPECT_NEAR(area(qvd::Svg::document_arcs(mm_document("<path d='M0 0 L1e6 0 L0 1 z'/>"), kTolerance)), 5e5, 1);
}

// Enough shapes of every kind of paint to spread over threads.
std::string many_shapes() {
  // The paint cycles through a blue stroke, a magenta fill with a red stroke, a green fill and no
  // paint at all, so areas, lines and empty regions alternate along the shapes.
  std::string body;
  for (int i = 0; i < 40; i++) {
    const std::string paint = i % 4 == 0   ? "fill='none' stroke='#0000ff' stroke-width='0.5'"
                              : i % 4 == 1 ? "fill='#ff00ff' stroke='#ff0000' stroke-linejoin='round'"
                              : i % 4 == 2 ? "fill='#00ff00'"
                                           : "fill='none'";
    // The paths are 3 wide but placed 2 apart, so neighbours overlap, and the cubic top edge makes
    // flattening part of the work.
    body += geode::format("<path %s d='M %d 0 c 1 3 2 -3 3 0 l 0 4 l -3 0 z'/>", paint, (i % 10) * 2);
  }
  return body;
}

TEST(SvgShapeGeometryTest, DocumentQueriesFollowShapeOrder) {
  const Document d = mm_document(many_shapes());
  const auto shapes = qvd::Svg::all_shapes(d.elements);
  // The expected arcs are built one shape after another, stroke before fill. Exact equality then
  // shows that document_arcs joins the results in that order and does not unite overlapping
  // shapes.
  Nested<CircleArc> expected;
  for (const auto* s : shapes) {
    expected.extend(s->stroke_region(kTolerance));
    expected.extend(s->fill_region(kTolerance));
  }
  EXPECT_EQ(qvd::Svg::document_arcs(d, kTolerance), expected);
  const auto regions = qvd::Svg::shape_regions(d, kTolerance);
  ASSERT_EQ(regions.size(), 2 * shapes.size());
  // Shape i owns the entries 2 * i and 2 * i + 1, also for the unpainted shapes, so one skipped
  // entry would shift all that follow.
  for (size_t i = 0; i < shapes.size(); i++) {
    const qvd::ColorRegion stroke = shapes[i]->stroke_color_region(kTolerance);
    const qvd::ColorRegion fill = shapes[i]->fill_color_region(kTolerance);
    EXPECT_EQ(regions[2 * i].arcs(), stroke.arcs());
    EXPECT_EQ(regions[2 * i].color_class(), stroke.color_class());
    EXPECT_EQ(regions[2 * i + 1].arcs(), fill.arcs());
    EXPECT_EQ(regions[2 * i + 1].color_class(), fill.color_class());
  }
}

TEST(SvgShapeGeometryTest, DocumentQueriesFailWithTheFirstFailingShape) {
  // The first 40 shapes are drawable, so the failing circles have the indices 40 and 40 + 1 + 40 =
  // 81. The error of the earlier one must win, whichever is worked on first.
  const Document d = mm_document(many_shapes() + "<circle r='1e12'/>" + many_shapes() + "<circle r='1e14'/>");
  std::string first;
  try {
    shape(d, 40)->fill_region(kTolerance);
  } catch (const geode::ValueError& e) {
    first = e.what();
  }
  // An empty text would mean that shape 40 did not throw, and the comparisons below would then
  // have no reference.
  ASSERT_FALSE(first.empty());
  for (int query = 0; query < 2; query++) {
    try {
      if (query == 0) qvd::Svg::document_arcs(d, kTolerance);
      else qvd::Svg::shape_regions(d, kTolerance);
      ADD_FAILURE() << "no error";
    } catch (const geode::ValueError& e) {
      EXPECT_EQ(std::string(e.what()), first);
    }
  }
}

// A lone point is doubled, an empty line stays empty and keeps its place, and an open line gains
// its first point at the end.
TEST(SvgShapeGeometryTest, CloseLinesRepeatsFirstPoints) {
  const Nested<Vec2> lines{{{1, 1}}, {}, {{0, 0}, {1, 0}}};
  EXPECT_EQ(qvd::Svg::BaseShape::close_lines(lines), (Nested<Vec2>{{{1, 1}, {1, 1}}, {}, {{0, 0}, {1, 0}, {0, 0}}}));
  EXPECT_TRUE(qvd::Svg::BaseShape::close_lines({}).empty());
}

}  // namespace

// Thousands of subpaths without area (a line there and back, a lone point)
// add nothing to a fill and cost next to nothing: stacked on each other they
// would otherwise make the arrangement refuse the drawing.
TEST(SvgShapeGeometryTest, SubpathsWithoutAreaAddNothingToTheFill) {
  struct Case {
    const char* name;
    const char* subpath;
  };
  const Case kCases[] = {
      {"segment", "M0 0 L1 1 "},
      {"segment closed", "M0 0 L1 1 Z "},
      {"there and back", "M0 0 L1 1 L0 0 L1 1 "},
      {"point", "M5 5 Z "},
      {"repeated point", "M5 5 L5 5 L5 5 "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The only real area is a 10 by 10 square starting at (20, 20), clear of the stacked subpaths,
    // so any trace of them would show as an extra contour or a change from 100.
    std::string d = "M20 20 h10 v10 h-10 Z ";
    for (int i = 0; i < 20000; i++) d += c.subpath;
    // The two rules judge stacked edges differently: nonzero adds up their windings and evenodd
    // looks at parity, so both have to ignore them.
    for (const char* rule : {"nonzero", "evenodd"}) {
      const Document document = mm_document(geode::format("<path fill-rule='%s' d='%s'/>", rule, d));
      Nested<CircleArc> arcs;
      ASSERT_NO_THROW(arcs = qvd::Svg::document_arcs(document, kTolerance));
      EXPECT_EQ(arcs.size(), 1);
      EXPECT_NEAR(area(arcs), 100, 1e-9);
    }
  }
}

// A filled path whose segments cross quadratically often stops with the
// arrangement's sentence, which the plan shows.
TEST(SvgShapeGeometryTest, PathsCrossingThemselvesTooOftenAreRefusedWithASentence) {
  // The fixed seed repeats the random sequence on each run of the same standard library, so a
  // failure can be reproduced.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> place(0, 100);
  std::string d = "M50 50";
  // 5000 segments form about 12.5 million pairs, and two random segments in a square cross in a
  // little under a quarter of cases. That gives near 2.9 million crossings, well over the
  // 2,000,000 named in the message.
  for (int i = 0; i < 5000; i++) d += geode::format(" L%.3f %.3f", place(rng), place(rng));
  const Document document = mm_document("<path d='" + d + " Z'/>");
  try {
    qvd::Svg::document_arcs(document, kTolerance);
    ADD_FAILURE() << "no error";
  } catch (const geode::ValueError& e) {
    EXPECT_NE(std::string(e.what()).find("more than 2000000 times"), std::string::npos) << e.what();
  }
}

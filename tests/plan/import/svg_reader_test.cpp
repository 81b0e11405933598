/*
 * Feeds small SVG texts, and a few very large ones, to the reader and checks the Document that
 * comes back. The tests start at the root, with its size, units, view box and error texts, and go
 * on to the limits on size, nesting and entities. Later ones check how elements become shape
 * objects with resolved lengths, and which of them land in the drawn elements, in the definitions
 * or nowhere. The last moves a Document about, since its shapes hold a pointer back to it that has
 * to follow.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "import/svg_document.h"
#include "import/svg_shapes.h"
#include "plan/import/svg_test_support.h"

namespace {

using qvd::Svg::Document;
using qvd::Svg::read_svg_data;
using svg_test::map_point;
using svg_test::shape;

// Millimetres to a user unit at 72 units per inch, about 0.3528. Dividing a length in millimetres
// by it gives user units.
constexpr double kPx72 = 25.4 / 72;

// The bounds are in millimetres, while the bases that percentages refer to are in user units: the
// view box if there is a usable one, otherwise the viewport converted back. For a width of 100mm
// without a view box the base is 100 / 0.3528 ≈ 283.5.
TEST(SvgReaderTest, RootSetsViewportUnitsAndPercentageBases) {
  struct Case {
    const char* root;
    int units_per_inch;
    double min_x, min_y, max_x, max_y;
    double width_base, height_base;
    const char* error;
  };
  // A missing size falls back to one inch, 25.4 mm, and a width of 10% is taken from that inch.
  // With x='5' and a width of 2in the right edge is 5 + 50.8 = 55.8. Where a unit is refused, the
  // error is set but the bare number still counts as millimetres, so '2em' gives a width of 2. The
  // drawing with the inkscape version uses 90 units per inch, which makes 90px one inch.
  const Case kCases[] = {
      {"<svg/>", 72, 0, 0, 25.4, 25.4, 72, 72, ""},
      {"<svg width='100mm' height='50mm' viewBox='0 0 200 100'/>", 72, 0, 0, 100, 50, 200, 100, ""},
      // A comma is no separator: the box reads as zeros and is not used.
      {"<svg width='100mm' height='50mm' viewBox='0,0,200,100'/>", 72, 0, 0, 100, 50, 100 / kPx72, 50 / kPx72, ""},
      // Without a viewBox the bounds are the viewport in millimetres.
      {"<svg width='100mm' height='50mm'/>", 72, 0, 0, 100, 50, 100 / kPx72, 50 / kPx72, ""},
      {"<svg x='5' y='7' width='2in' height='3cm'/>", 72, 5, 7, 55.8, 37, 50.8 / kPx72, 30 / kPx72, ""},
      {"<svg width='10%' height='72pt'/>", 72, 0, 0, 2.54, 25.4, 2.54 / kPx72, 72, ""},
      {"<svg x='10%'/>", 72, 10, 0, 35.4, 25.4, 72, 72, "% unit specifier is not valid for svg x/y attributes"},
      {"<svg width='2em'/>", 72, 0, 0, 2, 25.4, 2 / kPx72, 72, "em & ex unit specifiers are not supported"},
      {"<svg width='3furlong'/>", 72, 0, 0, 3, 25.4, 3 / kPx72, 72, "furlong is not a valid svg unit specifier"},
      {"<svg viewBox='0 0 144 72'/>", 72, 0, 0, 50.8, 25.4, 144, 72, ""},
      {"<svg xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape' inkscape:version='1.2' width='90px'/>",
       90, 0, 0, 25.4, 25.4, 90, 90, ""},
      // version outside the inkscape prefix does not count.
      {"<svg version='1.1' width='72px'/>", 72, 0, 0, 25.4, 25.4, 72, 72, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.root);
    const Document d = read_svg_data(c.root);
    EXPECT_EQ(d.error, c.error);
    EXPECT_EQ(d.units_per_inch, c.units_per_inch);
    EXPECT_NEAR(d.bounds.min.x, c.min_x, 1e-9);
    EXPECT_NEAR(d.bounds.min.y, c.min_y, 1e-9);
    EXPECT_NEAR(d.bounds.max.x, c.max_x, 1e-9);
    EXPECT_NEAR(d.bounds.max.y, c.max_y, 1e-9);
    EXPECT_NEAR(d.width_base, c.width_base, 1e-9);
    EXPECT_NEAR(d.height_base, c.height_base, 1e-9);
    // The base for lengths that are neither horizontal nor vertical is the root of the mean square
    // of the two sides. For 200 by 100 it is 223.6 / 1.414 ≈ 158.1; for a square it equals the
    // side.
    EXPECT_NEAR(d.diagonal_base, std::hypot(c.width_base, c.height_base) / std::sqrt(2.0), 1e-9);
  }
}

// The two axes would scale by 100/50 = 2 and 50/50 = 1. With meet both take 1, which leaves 50 mm
// free across: xMid shifts the drawing by 25 and xMax by 50. With slice both take 2 and the
// drawing is 50 mm too tall, so yMid moves it up by 25 and the point (25, 25) lands at (50, 50 −
// 25). An alignment without meet or slice stretches like none.
TEST(SvgReaderTest, ViewBoxAndAspectRatioPlaceUserUnits) {
  struct Case {
    const char* aspect;
    double ux, uy;  // a user point
    double mx, my;  // where it lands in millimetres
    const char* error;
  };
  // A 100 x 50 mm viewport showing a 50 x 50 view box.
  const Case kCases[] = {
      {"", 50, 50, 100, 50, ""},
      {"preserveAspectRatio='none'", 50, 50, 100, 50, ""},
      {"preserveAspectRatio='xMidYMid'", 50, 50, 100, 50, ""},
      {"preserveAspectRatio='xMidYMid meet'", 0, 0, 25, 0, ""},
      {"preserveAspectRatio='xMidYMid meet'", 50, 50, 75, 50, ""},
      {"preserveAspectRatio='xMaxYMax meet'", 0, 0, 50, 0, ""},
      {"preserveAspectRatio='xMinYMin slice'", 50, 50, 100, 100, ""},
      {"preserveAspectRatio='xMidYMid slice'", 25, 25, 50, 25, ""},
      {"preserveAspectRatio='defer xMaxYMin meet'", 0, 0, 50, 0, ""},
      // The x alignment fails; the y alignment and the mode still count.
      {"preserveAspectRatio='xFooYMin meet'", 50, 50, 50, 50,
       "preserveAspectRatio command 'xFooYMin meet' is badly formatted"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.aspect);
    const Document d = read_svg_data(std::string("<svg width='100mm' height='50mm' viewBox='0 0 50 50' ") +
                                     c.aspect + "><rect width='1' height='1'/></svg>");
    EXPECT_EQ(d.error, c.error);
    const auto* rect = shape(d);
    // The rect is dereferenced next, so a drawing without one has to end the test here.
    ASSERT_TRUE(rect);
    const geode::Vec2 p = map_point(rect->style, c.ux, c.uy);
    EXPECT_NEAR(p.x, c.mx, 1e-9);
    EXPECT_NEAR(p.y, c.my, 1e-9);
  }
}

TEST(SvgReaderTest, FailuresGiveTheirErrorText) {
  struct Case {
    std::string data;
    const char* error;
  };
  // The root's name is compared in full: svgx begins with svg and is still turned down.
  const Case kCases[] = {
      {"", "The file is not a well-formed XML document."},
      {"<svg><rect></svg>", "The file is not a well-formed XML document."},
      {"<html/>", "No root SVG tag."},
      {"<svgx/>", "No root SVG tag."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.data);
    const Document d = read_svg_data(c.data);
    EXPECT_EQ(d.error, c.error);
    // A refused document holds nothing that a caller could mistake for a drawing: both lists and
    // the bounds are empty.
    EXPECT_TRUE(d.elements.empty());
    EXPECT_TRUE(d.definitions.empty());
    EXPECT_TRUE(d.bounds.empty());
  }
  // The size is refused before a byte is read.
  const char byte = '<';
  // The buffer really holds one byte, so the stated size of 2^31, one more than an int can hold,
  // must be turned down before the data is touched.
  EXPECT_EQ(read_svg_data(&byte, std::size_t(0x80000000)).error, "File too big");
  const Document missing = qvd::Svg::read_svg_file("/nonexistent/drawing.svg");
  EXPECT_EQ(missing.error, "File not found.");
  // Without a file the bounds stay an empty box, with its minimum at the largest double. Callers
  // have to look at the error before using them.
  EXPECT_EQ(missing.bounds.min.x, DBL_MAX);
}

// Valid large drawings are read up to bounds of the reader's own; files
// beyond them, and files the reader cannot decode, get their own sentence.
TEST(SvgReaderTest, LargeDrawingsAreReadUpToTheReadersOwnBounds) {
  const std::string root = "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'>";
  // A single attribute longer than the 10,000,000 characters that libxml2 accepts by default, so
  // the case passes only if the reader lifts that limit.
  std::string long_path = "M0 0";
  while (long_path.size() < 12000000) long_path += " L10 0 L10 10 L0 10 L0 0";
  // The root counts as a level and the rect inside does not: 9999 groups make exactly 10,000
  // levels and pass, while one group more is refused.
  const auto nested = [&](int depth) {
    std::string svg = root;
    for (int i = 0; i < depth; i++) svg += "<g>";
    svg += "<rect width='10' height='10'/>";
    for (int i = 0; i < depth; i++) svg += "</g>";
    return svg + "</svg>";
  };
  std::string utf16;
  // A zero byte after an ASCII character makes it little-endian UTF-16. The braces build a string
  // of two characters, so the zero is kept; a C string would end at it.
  for (const char c : root + "</svg>") utf16 += std::string{c, '\0'};
  // From b on, an entity repeats the one before it ten times: a has 1,000 characters, b 10,000, c
  // 100,000, d a million and e ten million. The path repeats e, so a file of a few kilobytes would
  // grow to over 100 million characters.
  const std::string bomb = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a '" + std::string(1000, 'x') +
                           "'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'><!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>"
                           "<!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'><!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'>]>" +
                           root + "<path d='&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'/></svg>";
  struct Case {
    const char* name;
    std::string svg;
    size_t shapes;
    std::string error;
  };
  const Case kCases[] = {
      {"a path of 12 MB", root + "<path d='" + long_path + "'/></svg>", 1, ""},
      {"10,000 levels: groups with a shape inside", nested(9999), 1, ""},
      {"10,001 levels", nested(10000), 0,
       "The file's elements are nested deeper than 10,000 levels, so it was not read."},
      {"100,000 nested groups", nested(100000), 0,
       "The file's elements are nested deeper than 10,000 levels, so it was not read."},
      {"UTF-16", utf16, 0, "The file is written in UTF-16; save it as UTF-8 to read it."},
      {"UTF-16 with a byte-order mark", "\xFF\xFE" + utf16, 0,
       "The file is written in UTF-16; save it as UTF-8 to read it."},
      // Entities keep libxml2's guard against expansion, which names it.
      {"entity expansion", bomb, 0,
       "The file goes beyond a safety limit of the XML reader (the expansion of its entities), so it was not "
       "read."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Document d = read_svg_data(c.svg);
    EXPECT_EQ(d.error, c.error);
    // The shapes are counted even where an error is expected, to show that a refused file leaves
    // no partial drawing.
    EXPECT_EQ(qvd::Svg::all_shapes(d.elements).size(), c.shapes);
  }
  const char byte = '<';
  // One byte over 256 · 2^20. As with the larger size above, the buffer has a single byte, so the
  // check has to come before any reading.
  EXPECT_EQ(read_svg_data(&byte, (std::size_t(256) << 20) + 1).error,
            "The file is larger than 256 MB, the largest drawing that can be read.");
}

TEST(SvgReaderTest, ReadsAFileFromDisk) {
  const Document d = qvd::Svg::read_svg_file(svg_test::input_path("two_shapes.svg"));
  EXPECT_EQ(d.error, "");
  ASSERT_EQ(qvd::Svg::all_shapes(d.elements).size(), 2u);
  EXPECT_EQ(shape(d, 1)->element_id(), "disc");
}

// Lengths are resolved while reading, so the shapes hold plain user units. Shapes are fetched by
// their position in the text, which means that a new element has to go at the end or the indexes
// below shift.
TEST(SvgReaderTest, BuildsTheShapeClassesWithTheirLengths) {
  const Document d = svg_test::mm_document(
      "<rect x='1' y='2' width='30' height='10' rx='20'/>"
      "<rect width='-3' height='4' ry='1'/>"
      "<circle cx='5' cy='6' r='10%'/>"
      "<ellipse cx='1' cy='2' rx='50%' ry='-4'/>"
      "<line x1='1' y1='2' x2='3mm' y2='4'/>"
      "<polyline points='1,2 3 4,5'/>"
      "<polygon points='0 0 10,0 10 10'/>"
      "<path d='M0 0L1 1'/>");
  using namespace qvd::Svg;
  const auto* rounded = shape<Rect>(d, 0);
  ASSERT_TRUE(rounded);
  // The radius of 20 exceeds half the width of 30 and becomes 15. The missing ry follows rx and is
  // cut to half the height of 10.
  EXPECT_EQ(rounded->rx, 15);  // cut to half the width
  EXPECT_EQ(rounded->ry, 5);   // copied from rx, cut to half the height
  EXPECT_TRUE(rounded->closed);
  const auto* flat = shape<Rect>(d, 1);
  // The negative width is read as 0 rather than dropping the rect, which also forces its rx to 0.
  EXPECT_EQ(flat->width, 0);
  EXPECT_EQ(flat->rx, 0);  // copied from ry, cut to half the width
  EXPECT_EQ(flat->ry, 1);
  const auto* circle = shape<Circle>(d, 2);
  EXPECT_NEAR(circle->r, 10, 1e-12);  // a tenth of the diagonal base, 100
  const auto* ellipse = shape<Ellipse>(d, 3);
  EXPECT_EQ(ellipse->rx, 50);
  EXPECT_EQ(ellipse->ry, 50);  // a negative radius is auto: the other one
  const auto* line = shape<Line>(d, 4);
  // The unit converts at 72 user units per inch: 3 · 72 / 25.4 ≈ 8.504.
  EXPECT_NEAR(line->x2, 3 * 72 / 25.4, 1e-12);
  EXPECT_FALSE(line->closed);
  const auto* polyline = shape<Polygon>(d, 5);
  // Commas and spaces both separate numbers. Five numbers make two points, and the fifth is
  // dropped for want of a partner.
  EXPECT_EQ(polyline->points, (geode::Array<geode::Vec2>{{1, 2}, {3, 4}}));
  EXPECT_FALSE(polyline->closed);
  EXPECT_TRUE(shape<Polygon>(d, 6)->closed);
  const auto* path = shape<Path>(d, 7);
  EXPECT_EQ(path->data, "M0 0L1 1");
  EXPECT_FALSE(path->closed);
}

// In the switch, a fails on its extension, the image does not count, b passes and c is dropped
// because a child was already chosen. Outside it the feature conditions still apply: d lists one
// known feature and one unknown and is dropped, and the group that fails takes e with it. The
// language asked for by f does not hide it.
TEST(SvgReaderTest, SwitchKeepsTheFirstChildThatPasses) {
  const Document d = svg_test::mm_document(
      "<switch>"
      "<rect requiredExtensions='http://example.org/ext' id='a'/>"
      "<!-- comments and unknown elements do not count --><image/>"
      "<rect id='b' requiredFeatures='http://www.w3.org/TR/SVG11/feature#Shape org.w3c.svg.static'/>"
      "<circle id='c'/>"
      "</switch>"
      "<rect id='d' requiredFeatures='http://www.w3.org/TR/SVG11/feature#Shape http://example.org/feature'/>"
      "<g requiredFeatures=' org.w3c.svg'><rect id='e'/></g>"
      "<rect id='f' systemLanguage='xx'/>");
  const auto shapes = qvd::Svg::all_shapes(d.elements);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0]->element_id(), "b");
  EXPECT_EQ(shapes[1]->element_id(), "f");
}

TEST(SvgReaderTest, DefinitionsAndMasksAreFoundByIdButNotDrawn) {
  const Document d = svg_test::mm_document(
      "<g id='outer' fill='#ff0000'>"
      "  <mask id='m'><rect id='mr' width='5' height='5'/></mask>"
      "  <defs><circle id='dc' r='2'/></defs>"
      "  <rect id='r1' width='1' height='1'/>"
      "  <g/>"
      "</g>"
      "<text>Hello</text>"
      "<rect id='r2' width='1' height='1'/>");
  // Text sets an error but does not end the reading: r2 comes after it and is still among the
  // drawn shapes below.
  EXPECT_EQ(d.error,
            "The file contains embedded text, which is currently unsupported. Please use your SVG editor to "
            "convert text rendering into paths.");
  const auto drawn = qvd::Svg::all_shapes(d.elements);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0]->element_id(), "r1");
  EXPECT_EQ(drawn[1]->element_id(), "r2");
  // The mask and the circle inside defs make one definition apiece, though both sit within a drawn
  // group.
  ASSERT_EQ(d.definitions.size(), 2u);
  const auto masked = qvd::Svg::shapes_with_id(d.definitions, "m");
  ASSERT_EQ(masked.size(), 1u);
  const auto* mask_rect = dynamic_cast<const qvd::Svg::Rect*>(masked[0]);
  ASSERT_TRUE(mask_rect);
  // A shape is marked when a mask encloses it; the circle from defs, checked further down, must
  // stay unmarked.
  EXPECT_TRUE(mask_rect->style.in_mask);
  EXPECT_EQ(mask_rect->style.fill_color, 0xFF0000);  // inherited from the group around the mask
  EXPECT_EQ(qvd::Svg::shapes_with_id(d.definitions, "dc").size(), 1u);
  EXPECT_FALSE(dynamic_cast<const qvd::Svg::BaseShape*>(qvd::Svg::shapes_with_id(d.definitions, "dc")[0])
                   ->style.in_mask);
  EXPECT_EQ(qvd::Svg::shapes_with_id(d.elements, "outer").size(), 1u);
  EXPECT_TRUE(qvd::Svg::shapes_with_id(d.elements, "nothing").empty());
}

// A shape's style points back at its Document, so moving the Document must redirect the pointers
// in both lists, or they would refer to an object that has been emptied or destroyed.
TEST(SvgReaderTest, ShapesFollowTheDocumentWhenItMoves) {
  Document first = svg_test::mm_document("<g><rect id='a'/></g><mask id='m'><rect/></mask>");
  std::vector<Document> kept;
  kept.push_back(std::move(first));
  kept.emplace_back();  // reallocates: the first document moves again
  const Document& home = kept.front();
  ASSERT_EQ(qvd::Svg::all_shapes(home.elements).size(), 1u);
  // The definitions are walked too, because shapes in masks carry the same pointer and are easily
  // forgotten when lists are added or moved.
  for (const auto* list : {&home.elements, &home.definitions})
    for (const auto* s : qvd::Svg::all_shapes(*list))
      EXPECT_EQ(dynamic_cast<const qvd::Svg::BaseShape*>(s)->style.document, &home);
  Document assigned;
  // Move assignment is separate code from the move constructor used by the vector, and has to
  // redirect the pointers as well.
  assigned = std::move(kept.front());
  ASSERT_TRUE(shape(assigned));
  EXPECT_EQ(shape(assigned)->style.document, &assigned);
}

}  // namespace

/*
 * Reads small SVG snippets and checks the style and transform each shape ends up with, before any
 * geometry is built. Attributes, style text and enclosing groups are resolved while the document
 * is read, so the tests only look at the style of a finished shape or map a point through it.
 * Problems found on the way do not throw but gather in the document's error text, which several
 * tables compare along with the value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geode/shapes/polygon.h"
#include "import/svg_document.h"
#include "import/svg_style.h"
#include "import/svg_text.h"
#include "plan/import/svg_test_support.h"

namespace {

using qvd::Svg::BaseShape;
using qvd::Svg::Document;
using svg_test::map_point;
using svg_test::mm_document;
using svg_test::shape;

TEST(SvgStyleTest, AttributesAndStyleTextApplyInFileOrder) {
  struct Case {
    const char* attributes;
    bool filled, stroked;
    int fill_color, stroke_color;
  };
  // The later entry wins, so swapping style and fill changes the result. Empty entries and names
  // without a value in the style text are skipped. A colour that cannot be read, such as #12345 or
  // rgb(1,2), still counts as paint but becomes white, while none and a reference to a missing
  // element switch the paint off. Components are clamped, so rgb(300, -4, 12) gives FF, 00, 0C,
  // and 50% of 255 is rounded up to 0x80.
  const Case kCases[] = {
      {"", true, false, 0, 0},
      {"style='fill:none' fill='#00ff00'", true, false, 0x00FF00, 0},
      {"fill='#00ff00' style='fill:none'", false, false, 0xFFFFFF, 0},
      {"style='fill:#0000ff;;stroke'", true, false, 0x0000FF, 0},
      {"style=' stroke : #FF0000 ; stroke-width:2'", true, true, 0, 0xFF0000},
      {"stroke='none'", true, false, 0, 0xFFFFFF},
      {"fill='#fa0'", true, false, 0xFFAA00, 0},
      {"fill='red' stroke='rgb(0, 0, 255)'", true, true, 0xFF0000, 0x0000FF},
      {"fill='Magenta' stroke='rgb(100%,0%, 50%)'", true, true, 0xFF00FF, 0xFF0080},
      {"fill='green' stroke='lime'", true, true, 0x008000, 0x00FF00},
      {"fill='url(#ff0000)' stroke='#12345'", false, true, 0xFFFFFF, 0xFFFFFF},  // no element ff0000
      {"fill='rgb(300, -4, 12)'", true, false, 0xFF000C, 0},
      {"fill='rgb(1,2)'", true, false, 0xFFFFFF, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.attributes);
    const Document d = mm_document(std::string("<rect ") + c.attributes + "/>");
    const BaseShape* rect = shape(d);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->style.filled, c.filled);
    EXPECT_EQ(rect->style.stroked, c.stroked);
    EXPECT_EQ(rect->style.fill_color, c.fill_color);
    EXPECT_EQ(rect->style.stroke_color, c.stroke_color);
  }
}

TEST(SvgStyleTest, PropertiesAndTheirKeywords) {
  const Document d = mm_document(
      "<g fill-rule='evenodd' stroke-linecap='round' display='none' opacity='0' clip-path='url(#c)'>"
      "  <rect/>"
      "  <rect fill-rule='nonzero' stroke-linejoin='bevel' stroke-miterlimit='1.5' display='inline'"
      "        stroke-linecap='bogus' mask='url(#m1)'/>"
      "  <rect fill-rule='EVENODD' stroke-linejoin='round' mask='url(m2)'/>"
      "  <rect mask='none' stroke-width='2mm'/>"
      "</g>"
      "<style>rect { fill: #ff0000 }</style>"
      "<rect class='x'/>");
  // The first rectangle sets nothing, so its values come from the group. The group's clip-path
  // does not count as a mask.
  const BaseShape* inherited = shape(d, 0);
  EXPECT_EQ(inherited->style.fill_rule, 1);
  EXPECT_EQ(inherited->style.line_cap, 1);
  EXPECT_FALSE(inherited->style.displayed);
  EXPECT_FALSE(inherited->style.has_mask);
  const BaseShape* own = shape(d, 1);
  EXPECT_EQ(own->style.fill_rule, 0);
  EXPECT_EQ(own->style.line_join, 2);
  // The unknown keyword bogus is ignored and the round cap of the group remains.
  EXPECT_EQ(own->style.line_cap, 1);
  EXPECT_EQ(own->style.miter_limit, 1.5);
  EXPECT_FALSE(own->style.displayed);  // inline, but below a hidden group
  EXPECT_TRUE(own->style.has_mask);
  EXPECT_EQ(own->style.mask_id, "m1");
  const BaseShape* third = shape(d, 2);
  EXPECT_EQ(third->style.fill_rule, 1);
  EXPECT_EQ(third->style.line_join, 1);
  // The mask reference is accepted without its # sign.
  EXPECT_EQ(third->style.mask_id, "m2");
  const BaseShape* fourth = shape(d, 3);
  EXPECT_FALSE(fourth->style.has_mask);
  // Millimetres become units at 72 to the inch, so 2mm gives about 5.67 and not 2, even in a
  // drawing measured in millimetres.
  EXPECT_NEAR(fourth->style.stroke_width, 2 / 25.4 * 72, 1e-12);  // the view box keeps one unit per mm
  // Style sheets never reach the elements.
  EXPECT_EQ(shape(d, 4)->style.fill_color, 0);
}

TEST(SvgStyleTest, MiterLimitIsARatioWithoutUnit) {
  struct Case {
    const char* limit;
    double expected;
  };
  // Anything but a plain number is ignored without a message, and the limit 2 of the group stays
  // in force.
  const Case kCases[] = {{"1.5", 1.5}, {"10", 10}, {"4mm", 2}, {"50%", 2}, {"1in", 2}, {"two", 2}, {"", 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.limit);
    const Document d = mm_document(std::string("<g stroke-miterlimit='2'><rect stroke-miterlimit='") + c.limit +
                                   "'/></g>");
    EXPECT_EQ(shape(d)->style.miter_limit, c.expected);
    EXPECT_EQ(d.error, "");
  }
}

TEST(SvgStyleTest, LengthsInUserUnits) {
  struct Case {
    const char* text;
    // The base selects what a percentage refers to: 1 is the width, so 10% of 120 is 12; 2 is the
    // height, so 10% of 30 is 3; 3 is the diagonal. With 0 there is no reference and the result is
    // 0.
    int base_kind;
    double value;
    const char* error;
  };
  // Absolute units count 72 to the inch: 2mm is 2 / 25.4 * 72. An unknown unit keeps the bare
  // number and leaves a message, while a number out of range or not finite gives 0. In 2e1mm the e
  // belongs to the exponent, so it reads as 20 mm and not as em.
  const Case kCases[] = {
      {"2mm", 0, 5.669291338582677, ""},
      {"1in", 0, 72, ""},
      {"2.54cm", 0, 72, ""},
      {"36pt", 0, 36, ""},
      {"1pc", 0, 12, ""},
      {"7px", 0, 7, ""},
      {"7", 0, 7, ""},
      {"  3 mm", 0, 3 * 72 / 25.4, ""},
      {"10%", 3, 0, ""},  // a tenth of the diagonal base
      {"10%", 1, 12, ""},
      {"10%", 2, 3, ""},
      {"10%", 0, 0, ""},
      {"2em", 0, 2, "em & ex unit specifiers are not supported"},
      {"4 furlongs", 0, 4, "furlongs is not a valid svg unit specifier"},
      {"1e999", 0, 0, "The length 1e999 is out of range."},
      {"nan", 0, 0, "The length nan is not a number."},
      {"-inf mm", 0, 0, "The length -inf mm is not a number."},
      {"2e1mm", 0, 20 * 72 / 25.4, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    // The conversion writes its message into the document, so each row reads a new one and sees
    // only its own error.
    Document d = qvd::Svg::read_svg_data("<svg width='120px' height='30px'/>");
    ASSERT_EQ(d.error, "");
    EXPECT_NEAR(d.to_user_units(c.text, c.base_kind),
                c.base_kind == 3 ? 0.1 * d.diagonal_base : c.value, 1e-12);
    EXPECT_EQ(d.error, c.error);
  }
  Document inkscape = qvd::Svg::read_svg_data(
      "<svg xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape' inkscape:version='0.92'/>");
  // A document that names Inkscape 0.92 in its version attribute is read with 90 units to the inch
  // instead of 72.
  EXPECT_EQ(inkscape.to_user_units("1in", 0), 90);
}

TEST(SvgStyleTest, TransformListsComposeFirstEntryLast) {
  struct Case {
    const char* transform;
    double ux, uy, mx, my;
    const char* error;
  };
  // The last entry acts on the point first: under translate(10,20) scale(2), (1, 1) becomes (2, 2)
  // and then (12, 22). For the matrix, x is 1 + 3 + 5 = 9 and y is 2 + 4 + 6 = 12. Entries with a
  // wrong number of values, an unknown name or no closing bracket are skipped silently, and the
  // entries after them still apply.
  const Case kCases[] = {
      {"translate(10,20) scale(2)", 1, 1, 12, 22, ""},
      {"rotate(90 10 10)", 20, 10, 10, 20, ""},
      {"rotate(90)", 1, 0, 0, 1, ""},
      // Entries separated by commas all apply.
      {"translate(10) , scale(2)", 1, 1, 12, 2, ""},
      {"translate(10),scale(2)", 1, 1, 12, 2, ""},
      {"scale(2 )", 1, 1, 2, 2, ""},
      {"scale(2,3)", 1, 1, 2, 3, ""},
      {"matrix(1 2 3 4 5 6)", 1, 1, 9, 12, ""},
      {"matrix(1 2 3 4 5 6 7)", 1, 1, 1, 1, ""},
      {"rotate(90 10)", 1, 1, 1, 1, ""},
      {"skewX(45)", 0, 1, 1, 1, ""},
      {"skewY(45)", 1, 0, 1, 1, ""},
      {"spin(3) translate(1 1,)", 1, 1, 2, 2, ""},
      {"translate(1 1", 1, 1, 1, 1, ""},
      // Singular entries are not multiplied in (the shape is not drawn at
      // all, see the shape geometry tests); the message names them.
      {"scale(0) translate(5)", 1, 1, 6, 1,
       "The transform scale(0) is singular or out of range: the shapes under it have no area and are not drawn."},
      {"translate(2) matrix(1 1 1 1 0 0)", 1, 1, 3, 1,
       "The transform matrix(1 1 1 1 0 0) is singular or out of range: the shapes under it have no area and are "
       "not drawn."},
      {"scale(1e39)", 1, 1, 1, 1,
       "The transform scale(1e39) is singular or out of range: the shapes under it have no area and are not "
       "drawn."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.transform);
    const Document d = mm_document(std::string("<rect transform='") + c.transform + "'/>");
    EXPECT_EQ(d.error, c.error);
    const geode::Vec2 p = map_point(shape(d)->style, c.ux, c.uy);
    EXPECT_NEAR(p.x, c.mx, 1e-6);
    EXPECT_NEAR(p.y, c.my, 1e-6);
  }
}

TEST(SvgStyleTest, GroupTransformsApplyOutsideTheElementsOwn) {
  const Document d = mm_document("<g transform='translate(100 0)'><rect transform='scale(3)'/></g>");
  // The scale gives (3, 3) and the group then adds 100. In the opposite order x would be 3 * 101 =
  // 303.
  const geode::Vec2 p = map_point(shape(d)->style, 1, 1);
  EXPECT_NEAR(p.x, 103, 1e-12);
  EXPECT_NEAR(p.y, 3, 1e-12);
}

TEST(SvgStyleTest, ToleranceFollowsTheLargestStretch) {
  struct Case {
    const char* transform;
    double user_tolerance;
  };
  // The user tolerance is 0.01 divided by the largest factor by which the transform lengthens any
  // direction, so scale(0.5 8) divides by 8. For the matrix the squares of the entries sum to
  // 25.25 and the determinant is 1.5; the formula takes the larger singular value from these,
  // about 5.02.
  const Case kCases[] = {
      {"", 0.01},
      {"scale(4)", 0.0025},
      {"scale(0.5 8)", 0.00125},
      {"rotate(30) scale(-2 1)", 0.005},
      {"matrix(3 0 4 0.5 7 7)", 0.01 / std::sqrt((25.25 + std::sqrt(25.25 * 25.25 - 4 * 1.5 * 1.5)) / 2)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.transform);
    const Document d = mm_document(std::string("<rect transform='") + c.transform + "'/>");
    EXPECT_NEAR(shape(d)->style.user_tolerance(0.01), c.user_tolerance, 1e-12);
  }
}

TEST(SvgStyleTest, MirroringTransformKeepsOrientation) {
  const geode::Nested<geode::Vec2> square{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
  for (const char* transform : {"scale(1 1)", "scale(-1 1)", "scale(1 -3)", "rotate(40) scale(-1 1)"}) {
    SCOPED_TRACE(transform);
    const Document d = mm_document(std::string("<rect transform='") + transform + "'/>");
    geode::Nested<geode::Vec2> polygons = square;
    // The polygons are changed in place. A mirroring transform would turn them clockwise, so the
    // order of their points has to be reversed for the area to stay positive.
    shape(d)->style.transform_polygons(polygons);
    EXPECT_GT(geode::polygon_area(polygons), 0);
    // The square has area 1, so the result must equal the size of the determinant, for example 3
    // for scale(1 -3).
    EXPECT_NEAR(std::abs(geode::polygon_area(polygons)), std::abs(shape(d)->style.transform.determinant()), 1e-9);
  }
}

TEST(SvgStyleTest, TrimRemovesOnlyBlanksAtTheEnds) {
  EXPECT_EQ(qvd::Svg::trim(" \t a b\r\n"), "a b");
  EXPECT_EQ(qvd::Svg::trim(" \t\r\n"), "");
  // Only space, tab, carriage return and line feed count as blanks; vertical tab and form feed are
  // kept.
  EXPECT_EQ(qvd::Svg::trim("\va\f"), "\va\f");
}

}  // namespace

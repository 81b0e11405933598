// Constructs that the reader draws as browsers do: display below a hidden
// group, paint that paints nothing, automatic radii, dots of closed
// one-point subpaths and elements from internal entities.
#include <gtest/gtest.h>

#include <string>

#include "geode/core/constants.h"
#include "geode/exact/split.h"
#include "geode/shapes/circle_arc.h"
#include "import/svg_geometry.h"
#include "plan/import/svg_test_support.h"

namespace {

using svg_test::kTolerance;
// The 100 mm page shows a 100-unit view box, so one user unit is one millimetre and the expected
// areas can be worked out straight from the attributes.
const std::string kMmRootTag = "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='100mm' viewBox='0 0 100 100'>";

// The area that the drawing covers, in mm².
double drawn_area(const qvd::Svg::Document& document) {
  // Splitting at depth 0 unites the regions by their winding before the area is taken, so
  // overlapping shapes count once instead of adding up.
  return geode::circle_arc_area(geode::split_circle_arcs(qvd::Svg::document_arcs(document, kTolerance), 0));
}

TEST(SvgBrowserRulesTest, DrawnAsABrowserDraws) {
  const double pi = geode::pi;
  struct Case {
    const char* name;
    std::string svg;
    double area;
  };
  // Several shapes that must vanish are paired with a 1 x 1 rect, so an area of 1 tells a dropped
  // shape from a drawing that was not read at all. Corners of radius 2 cut 4·2² − π·2² = (4 − π)·4
  // ≈ 3.43 off the 100. On a closed point, a stroke of width 10 gives a disc of radius 5 with
  // round caps and a 10 x 10 square with square caps. Entity copies are moved apart so that they
  // do not overlap: two make 200, two rows of two make 400.
  const Case kCases[] = {
      {"inline below a hidden group",
       kMmRootTag + "<g display='none'><rect display='inline' width='10' height='10'/>"
               "<g style='display:block'><rect y='20' width='10' height='10'/></g></g>"
               "<rect x='50' width='1' height='1'/></svg>",
       1},
      {"hidden group shown by its own style",
       kMmRootTag + "<g display='none' style='display:inline'><rect width='10' height='10'/></g></svg>", 100},
      {"missing reference with fallback none",
       kMmRootTag + "<rect width='10' height='10' fill='url(#missing) none'/><rect x='50' width='1' height='1'/></svg>", 1},
      {"missing reference without fallback",
       kMmRootTag + "<rect width='10' height='10' style='fill: url(#missing)'/><rect x='50' width='1' height='1'/></svg>",
       1},
      {"missing reference with a colour", kMmRootTag + "<rect width='10' height='10' fill='url(#missing) red'/></svg>",
       100},
      {"reference to a gradient",
       kMmRootTag + "<linearGradient id='g'><stop offset='0' stop-color='red'/></linearGradient>"
               "<rect width='10' height='10' fill='url(#g) none'/></svg>",
       100},
      {"transparent fill and stroke",
       kMmRootTag + "<rect width='10' height='10' fill='transparent' stroke='transparent' stroke-width='4'/>"
               "<rect x='50' width='1' height='1'/></svg>",
       1},
      {"rx 0 with ry", kMmRootTag + "<rect width='10' height='10' rx='0' ry='5'/></svg>", 100},
      {"ry alone", kMmRootTag + "<rect width='10' height='10' ry='2'/></svg>", 100 - (4 - pi) * 4},
      {"negative rx is auto", kMmRootTag + "<rect width='10' height='10' rx='-1' ry='2'/></svg>", 100 - (4 - pi) * 4},
      {"ellipse without rx", kMmRootTag + "<ellipse cx='20' cy='20' ry='10'/></svg>", pi * 100},
      {"ellipse without ry", kMmRootTag + "<ellipse cx='20' cy='20' rx='5'/></svg>", pi * 25},
      {"ellipse with rx 0", kMmRootTag + "<ellipse cx='20' cy='20' rx='0' ry='10'/></svg>", 0},
      {"closed point, round cap",
       kMmRootTag + "<path d='M20 20 z' fill='none' stroke='#000' stroke-width='10' stroke-linecap='round'/></svg>",
       pi * 25},
      {"closed point, square cap",
       kMmRootTag + "<path d='M20 20 L20 20 Z' stroke='#000' stroke-width='10' stroke-linecap='square'/></svg>", 100},
      {"closed point, butt cap", kMmRootTag + "<path d='M20 20 z' stroke='#000' stroke-width='10'/></svg>", 0},
      {"elements of an internal entity",
       "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY square \"<rect width='10' height='10'/>\">]>" + kMmRootTag +
           "&square;<g transform='translate(20)'>&square;</g></svg>",
       200},
      {"entity inside an entity",
       "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY square \"<rect width='10' height='10'/>\">"
       "<!ENTITY row \"&square;<g transform='translate(20)'>&square;</g>\">]>" +
           kMmRootTag + "&row;<g transform='translate(0 50)'>&row;</g></svg>",
       400},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const qvd::Svg::Document document = qvd::Svg::read_svg_data(c.svg);
    EXPECT_EQ(document.error, "");
    // Hidden groups, missing references and automatic radii count as ordinary input here, so they
    // must not leave a warning behind.
    EXPECT_TRUE(document.warnings.empty());
    // The margin is a thousandth of the area, 0.1 for an area of 100, because curves are
    // approximated; the added 1e-9 keeps a margin where the expected area is 0.
    EXPECT_NEAR(drawn_area(document), c.area, 1e-3 * c.area + 1e-9);
  }
}

}  // namespace

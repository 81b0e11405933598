// What the reader skips or reads otherwise than the SVG standard: the region
// its own rule gives, and one warning per kind saying so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geode/shapes/circle_arc.h"
#include "geometry/arc_transforms.h"
#include "import/svg_geometry.h"
#include "plan/import/svg_test_support.h"

namespace {

using qvd::Svg::Document;

using svg_test::kTolerance;
// The root tag is left open, so that each case adds its own size, viewBox or extra attributes and
// closes the tag itself.
const std::string kRootStart = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' ";
// Here one user unit is one millimetre, so the areas below can be read straight off the shapes'
// numbers. It must stay below kRootStart: globals of one file are initialised in the order they
// are written.
const std::string kMmRoot = kRootStart + "width='100mm' height='100mm' viewBox='0 0 100 100'>";

// The whole warnings list of a document is compared, so a row also fails on a warning it doesn't
// name. Area and left edge show that the reader really did what the warning says.
TEST(SvgWarningsTest, EachSkippedOrNonStandardConstructIsNamedWithItsCount) {
  struct Case {
    const char* name;
    std::string svg;
    // Worked by hand from what is milled. The two lines of "dashed line" are 10 long and 2 wide,
    // giving 40 because the gaps are filled. In "stretched view box" the height is halved, so a 10
    // x 10 square keeps 50.
    double area;   // of the drawn regions, mm²
    // Tells apart readings of equal area. In "transform origins" rotate(90) about 0,0 puts the
    // first square at x 0 to 10; about its own origin 5,5 it would lie at x 10 to 20, and the
    // bounds would start at 10.
    double min_x;  // of their bounds
    // In the order the reader reports them; an empty list means that the document must be read
    // without a warning.
    std::vector<std::string> warnings;
  };
  // Several rows pair a construct that counts with a harmless twin that must not:
  // stroke-dasharray='0', marker-start='none', x='0%', fill-opacity='1', filter='none'. The size
  // ratios follow from 96 px to the inch: 96/72 = 1.33, 96/90 = 1.07 and 96/25.4 = 3.78. In
  // "command after closepath" the relative line ends at 10,10 and the new subpath starts there;
  // closing after h 5 leaves a flat line without area, so only the square's 100 remain.
  const Case kCases[] = {
      {"plain", kMmRoot + "<rect x='5' width='10' height='10'/></svg>", 100, 5, {}},
      {"clip path on a square",
       kMmRoot + "<clipPath id='c'><rect width='5' height='5'/></clipPath>"
                 "<rect width='10' height='10' clip-path='url(#c)'/></svg>",
       100, 0, {"1 clip path was not applied: the whole shape will be milled"}},
      {"use of a circle",
       kMmRoot + "<defs><circle id='c' r='5'/></defs><use xlink:href='#c' x='20'/><rect x='5' width='1' height='1'/>"
                 "</svg>",
       1, 5, {"1 element inside <use>/<symbol>/<a> was skipped"}},
      {"symbol and link with content",
       kMmRoot + "<symbol id='s'><rect width='1' height='1'/></symbol><a href='x'><g><rect width='2' height='2'/>"
                 "</g></a><rect x='5' width='1' height='1'/></svg>",
       1, 5, {"5 elements inside <use>/<symbol>/<a> were skipped"}},
      {"dashed line",
       kMmRoot + "<line x1='3' x2='13' y1='5' y2='5' stroke='#000' stroke-width='2' stroke-dasharray='2 2'/>"
                 "<line x1='3' x2='13' y1='9' y2='9' stroke='#000' stroke-width='2' stroke-dasharray='0'/></svg>",
       40, 3, {"1 dashed stroke is milled as a solid line"}},
      {"style sheet class",
       kMmRoot + "<style>.r { fill: none }</style><rect class='r' width='10' height='10'/></svg>", 100, 0,
       {"1 style sheet was not applied: shapes keep the paint of their own attributes"}},
      {"marker",
       kMmRoot + "<defs><marker id='m'><circle r='1'/></marker></defs>"
                 "<line x1='3' x2='13' stroke='#000' stroke-width='2' marker-end='url(#m)' marker-start='none'/></svg>",
       20, 3, {"1 marker was not drawn"}},
      {"root fill none", kRootStart + "width='100mm' height='100mm' viewBox='0 0 100 100' fill='none' style='stroke:red'>"
                                 "<rect width='10' height='10'/></svg>",
       100, 0, {"2 presentation attributes of the root <svg> element were not applied: fill, style"}},
      {"x in percent",
       kMmRoot + "<rect x='50%' width='10' height='10'/><rect x='0%' y='20' width='10' height='10'/></svg>", 200, 0,
       {"1 length in % was read as 0: positions have no percentage base"}},
      {"drawing in px",
       kRootStart + "width='100px' height='100px' viewBox='0 0 100 100'><rect x='1' width='72' height='72'/></svg>",
       25.4 * 25.4, 25.4 / 72,
       {"px are read as 1/72 inch (browsers read 1/96 inch): the drawing is 1.33 times the size a browser shows"}},
      {"drawing without a size",
       kRootStart + "xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape' inkscape:version='1.0'>"
               "<rect width='90' height='90'/></svg>",
       25.4 * 25.4, 0,
       {"px are read as 1/90 inch (browsers read 1/96 inch): the drawing is 1.07 times the size a browser shows"}},
      {"drawing without a unit",
       kRootStart + "width='100' height='50mm' viewBox='0 0 100 50'><rect width='10' height='10'/></svg>", 100, 0,
       {"the width and height without a unit are read as millimetres (browsers read px, 1/96 inch): the drawing "
        "is 3.78 times the size a browser shows"}},
      {"opacity", kMmRoot + "<rect width='10' height='10' opacity='0'/><rect width='1' height='1' fill-opacity='1'/>"
                            "<rect width='1' height='1' style='stroke-opacity:50%'/></svg>",
       102, 0, {"2 opacities below 1 have no effect: the shapes are milled as if opaque"}},
      {"visibility", kMmRoot + "<g visibility='hidden'><rect width='10' height='10'/></g></svg>", 100, 0,
       {"1 element hidden by visibility is milled"}},
      {"image", kMmRoot + "<image width='10' height='10' href='a.png'/><rect x='5' width='1' height='1'/></svg>", 1,
       5, {"1 image was skipped: pictures are not milled"}},
      {"nested svg",
       kMmRoot + "<svg><rect width='10' height='10'/></svg><rect x='5' width='1' height='1'/></svg>", 1, 5,
       {"2 elements inside nested <svg> elements were skipped"}},
      {"stretched view box",
       kRootStart + "width='100mm' height='50mm' viewBox='0 0 100 100'><rect width='10' height='10'/></svg>", 50, 0,
       {"the viewBox is stretched to the width and height (browsers keep its proportions)"}},
      // Rounded view boxes differ in the sixth digit; a stretch of 0.2 % shows.
      {"view box stretched by rounding",
       kRootStart + "width='100mm' height='50mm' viewBox='0 0 100 50.000065'><rect width='10' height='10'/></svg>",
       100 * 50 / 50.000065, 0, {}},
      {"view box stretched by 0.2 %",
       kRootStart + "width='100mm' height='50mm' viewBox='0 0 100 50.1'><rect width='10' height='10'/></svg>",
       100 * 50 / 50.1, 0, {"the viewBox is stretched to the width and height (browsers keep its proportions)"}},
      {"view box stretched on purpose",
       kRootStart + "width='100mm' height='50mm' viewBox='0 0 100 100' preserveAspectRatio='none'>"
               "<rect width='10' height='10'/></svg>",
       50, 0, {}},
      {"external entity",
       "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY outside SYSTEM 'shapes.xml'>]>" + kMmRoot +
           "<rect width='10' height='10'/>&outside;</svg>",
       100, 0,
       {"the file declares external content (an external entity), which was not loaded: what it holds is "
        "missing"}},
      {"command after closepath",
       kMmRoot + "<path d='M0 0 h10 v10 h-10 z l 10 10 h 5 z M 50 50 z'/></svg>", 100, 0,
       {"1 path command after a closepath starts at its own end point (browsers start it where the closed subpath "
        "began)"}},
      {"transform origins",
       kMmRoot + "<rect width='10' height='10' transform='rotate(90)' transform-origin='5 5' y='-10'/>"
                 "<rect x='20' width='1' height='1' style='transform-origin: 0 0'/></svg>",
       101, 0,
       {"1 transform-origin was not applied: the shape is transformed about the origin of its user space"}},
      {"filters",
       kMmRoot + "<filter id='f'><feGaussianBlur stdDeviation='3'/></filter><g filter='url(#f)'>"
                 "<rect width='10' height='10' style='filter: blur(2px)'/><rect width='1' height='1' filter='none'/>"
                 "</g></svg>",
       101, 0, {"2 filters were not applied: the shapes are milled without them"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Document d = qvd::Svg::read_svg_data(c.svg);
    // A skipped construct is a warning and not an error: the rest of the drawing is still read.
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.warnings, c.warnings);
    const geode::Nested<geode::CircleArc> arcs = qvd::Svg::document_arcs(d, kTolerance);
    // The tolerance is relative and has to stay this tight. A viewBox height of 50.000065 changes
    // the area of 100 by 1.3 parts in a million, just over the limit of one, so that row proves
    // the small stretch is still applied although no warning is given.
    EXPECT_NEAR(geode::circle_arc_area(arcs), c.area, 1e-6 * c.area);
    EXPECT_NEAR(qvd::arcs_bounding_box(arcs).min.x, c.min_x, 1e-9);
  }
}

// The order of the warnings belongs to their kinds and not to the place where the constructs stand
// in the text.
TEST(SvgWarningsTest, KindsComeInAFixedOrderAndFollowTheDocumentWhenItMoves) {
  // The two squares name the clip path and the dashes in opposite order, and the <use> comes last
  // although its warning is expected first. Neither the order of elements nor that of attributes
  // could give the expected list.
  Document d = qvd::Svg::read_svg_data(kMmRoot +
                                       "<rect width='1' height='1' stroke-dasharray='1' clip-path='url(#a)'/>"
                                       "<rect width='1' height='1' clip-path='url(#b)' stroke-dasharray='1'/>"
                                       "<use/></svg>");
  // Counts of one and two also check the singular and plural wording. An empty <use/> counts as
  // one element itself.
  const std::vector<std::string> expected = {"1 element inside <use>/<symbol>/<a> was skipped",
                                             "2 clip paths were not applied: the whole shapes will be milled",
                                             "2 dashed strokes are milled as solid lines"};
  EXPECT_EQ(d.warnings, expected);
  // The warnings have to travel with the document, since a caller may keep only the moved one; d
  // is not read again after this.
  const Document moved = std::move(d);
  EXPECT_EQ(moved.warnings, expected);
}

}  // namespace

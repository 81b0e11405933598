// The SVG plan's design region against an independent renderer: with the
// plan's mirror and move undone it covers what rsvg-convert (librsvg2-bin)
// paints, intersection over union at least 0.98.
#include <QFile>
#include <gtest/gtest.h>

#include "board_plan_support.h"
#include "geometry/arc_fitting.h"
#include "plan/import/svg_raster_support.h"
#include "plans/OSVGPlan.h"
#include "plans_test_support.h"

namespace {

using geode::Vec2;

const std::string kImportTests = std::string(PROJECT_SOURCE_DIR) + "/tests/plan/import/";
// Ten pixels a millimetre make a pixel 0.1 mm wide, and the same figure goes to the renderer, so
// pixel x covers 0.1 x to 0.1 (x + 1) mm on both sides of the comparison.
constexpr int kPixelsPerMm = 10;
constexpr double kPixel = 1.0 / kPixelsPerMm;

const char kStrokedLayeredDrawing[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="50mm" height="50mm" viewBox="0 0 50 50">
  <rect x="5" y="5" width="40" height="40" fill="#00ff00"/>
  <circle cx="35" cy="35" r="5" fill="#ff0000"/>
  <rect x="10" y="10" width="15" height="10" fill="#0000ff" stroke="#ff00ff" stroke-width="2"/>
  <path d="M 10 30 L 25 40" stroke="#ff00ff" stroke-width="1.5" fill="none"/>
</svg>)";

// Counts the pixels covered by both shapes and those covered by either, and returns their ratio.
// The drawing is handed over as bytes, so nothing is planned: just the plan's geometry is read.
double intersectionOverUnion(const std::string& file) {
  QFile input(QString::fromStdString(file));
  EXPECT_TRUE(input.open(QIODevice::ReadOnly));
  OSVGPlan plan;
  plan.loadSVGData(input.readAll());
  // No stock is set, so no fit shrinks the drawing. The steps below undo a mirror and a move but
  // no scaling, so they hold at scale 1 alone.
  EXPECT_EQ(plan.scale(), 1.0);
  EXPECT_EQ(plan.documentError(), "");
  // The design as the file draws it: y' = max y - y, x' = x + min x.
  const geode::Box2 bounds = plan.designBounds();
  geode::Nested<Vec2> polygons = qvd::arcs_to_polylines(plan.plannerGeometry().designRegion, true, 0.001);
  // For a design spanning y 5 to 45, a planner y of 0 goes back to 45 and one of 40 to 5.
  for (Vec2& p : polygons.flat)
    p = Vec2(p.x + bounds.min.x, bounds.max.y - p.y);

  const svg_raster::Raster raster = svg_raster::render(kImportTests + "svg_raster.py", file, kPixelsPerMm);
  EXPECT_GT(raster.width, 0);
  int both = 0, either = 0;
  for (int y = 0; y < raster.height; y++) {
    // Rows are sampled at pixel centres: row 0 at y = 0.05 mm, row 1 at 0.15 mm.
    const std::vector<bool> inside = svg_raster::row_coverage(polygons, (y + 0.5) * kPixel, raster.width, kPixel);
    for (int x = 0; x < raster.width; x++) {
      both += inside[x] && raster.covered(x, y);
      either += inside[x] || raster.covered(x, y);
    }
  }
  // When neither side paints anything the ratio is 0, so a blank result fails the 0.98 limit
  // instead of dividing zero by zero.
  return either ? double(both) / either : 0;
}

TEST(SVGPlanRasterTest, DesignRegionMatchesRsvgConvert) {
  if (!svg_raster::has_rsvg_convert())
    GTEST_SKIP() << "librsvg2-bin is not installed";
  loadBuiltInLibraries();
  for (const char* name : {"raster_fills.svg", "raster_strokes.svg", "raster_transforms_masks.svg", "two_shapes.svg"}) {
    SCOPED_TRACE(name);
    EXPECT_GE(intersectionOverUnion(kImportTests + "inputs/svg/" + name), 0.98);
  }
  TempFile layered("layered.svg", kStrokedLayeredDrawing);
  EXPECT_GE(intersectionOverUnion(layered.url.toLocalFile().toStdString()), 0.98);
}

}  // namespace

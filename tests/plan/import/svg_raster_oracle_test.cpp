// An independent renderer: the regions of drawings written for this test
// agree with rsvg-convert (librsvg2-bin) rasters within a pixel. The
// drawings are millimetre-sized with one user unit per millimetre, so the
// reader's unit conventions and the standard's agree on them.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/arc_fitting.h"
#include "import/svg_geometry.h"
#include "plan/import/svg_raster_support.h"
#include "plan/import/svg_test_support.h"

namespace {

using geode::Vec2;

constexpr int kPixelsPerMm = 10;  // 254 dots per inch
constexpr double kPixel = 1.0 / kPixelsPerMm;

double distance_to_boundary(const Vec2& p, const geode::Nested<Vec2>& polygons) {
  double best = INFINITY;
  for (const auto polygon : polygons)
    for (int i = 0; i < polygon.size(); i++) {
      const Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()], d = b - a;
      const double t = std::clamp(geode::dot(p - a, d) / std::max(geode::sqr_magnitude(d), 1e-300), 0.0, 1.0);
      best = std::min(best, geode::distance(p, a + t * d));
    }
  return best;
}

TEST(SvgRasterOracleTest, RegionsAgreeWithRsvgConvert) {
  if (!svg_raster::has_rsvg_convert()) GTEST_SKIP() << "librsvg2-bin is not installed";
  for (const char* name :
       {"raster_fills.svg", "raster_strokes.svg", "raster_transforms_masks.svg", "raster_long_strokes.svg",
        "raster_browser_rules.svg"}) {
    SCOPED_TRACE(name);
    const std::string file = svg_test::input_path(name);
    const qvd::Svg::Document document = qvd::Svg::read_svg_file(file);
    ASSERT_EQ(document.error, "");
    // Regions united through their winding, flattened far below a pixel.
    const geode::Nested<Vec2> polygons =
        qvd::arcs_to_polylines(qvd::Svg::document_arcs(document, 0.001), true, 0.001);
    const svg_raster::Raster raster = svg_raster::render(svg_test::source_dir() / "svg_raster.py", file, kPixelsPerMm);
    ASSERT_EQ(raster.width, int(document.bounds.max.x * kPixelsPerMm + 0.5));
    ASSERT_EQ(raster.height, int(raster.alpha_rows.size()));
    int covered = 0, mismatched = 0;
    for (int y = 0; y < raster.height; y++) {
      const std::vector<bool> inside = svg_raster::row_coverage(polygons, (y + 0.5) * kPixel, raster.width, kPixel);
      for (int x = 0; x < raster.width; x++) {
        covered += inside[x];
        if (inside[x] == raster.covered(x, y)) continue;
        mismatched++;
        const Vec2 centre((x + 0.5) * kPixel, (y + 0.5) * kPixel);
        EXPECT_LE(distance_to_boundary(centre, polygons), 1.5 * kPixel) << "pixel " << x << ", " << y;
      }
    }
    EXPECT_GT(covered, raster.width * raster.height / 20);  // the drawing is not empty
    EXPECT_LT(mismatched, covered / 20);
  }
}

}  // namespace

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
#include "plan/import/svg_test_support.h"

namespace {

namespace fs = std::filesystem;
using geode::Vec2;

constexpr int kPixelsPerMm = 10;  // 254 dots per inch
constexpr double kPixel = 1.0 / kPixelsPerMm;

std::string python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

struct Raster {
  int width = 0, height = 0;
  std::vector<std::string> alpha_rows;  // hexadecimal, two digits a pixel
  bool covered(int x, int y) const { return std::stoi(alpha_rows[y].substr(2 * x, 2), nullptr, 16) >= 128; }
};

Raster render(const std::string& file) {
  const fs::path script = svg_test::source_dir() / "svg_raster.py";
  const std::string command = python() + " '" + script.string() + "' '" + file + "' " +
                              std::to_string(int(25.4 * kPixelsPerMm));
  FILE* pipe = popen(command.c_str(), "r");
  Raster raster;
  if (!pipe) return raster;
  if (std::fscanf(pipe, "%d %d", &raster.width, &raster.height) != 2) raster.width = raster.height = 0;
  std::vector<char> line(size_t(raster.width) * 2 + 4);
  for (int y = 0; y < raster.height && std::fscanf(pipe, "%s", line.data()) == 1; y++) raster.alpha_rows.push_back(line.data());
  pclose(pipe);
  return raster;
}

// Winding numbers of the polygons along the horizontal line at height y:
// whether each pixel centre of the row is inside.
std::vector<bool> row_coverage(const geode::Nested<Vec2>& polygons, double y, int width) {
  std::vector<int> winding(size_t(width) + 1, 0);
  for (const auto polygon : polygons)
    for (int i = 0; i < polygon.size(); i++) {
      const Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
      if ((a.y <= y) == (b.y <= y)) continue;
      const double x = a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
      const int first = std::clamp(int(std::ceil(x / kPixel - 0.5)), 0, width);
      winding[first] += b.y > a.y ? 1 : -1;
    }
  std::vector<bool> inside(width);
  int w = 0;
  for (int x = 0; x < width; x++) inside[x] = (w += winding[x]) != 0;
  return inside;
}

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
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "librsvg2-bin is not installed";
  for (const char* name : {"raster_fills.svg", "raster_strokes.svg", "raster_transforms_masks.svg"}) {
    SCOPED_TRACE(name);
    const std::string file = svg_test::input_path(name);
    const qvd::Svg::Document document = qvd::Svg::read_svg_file(file);
    ASSERT_EQ(document.error, "");
    // Regions united through their winding, flattened far below a pixel.
    const geode::Nested<Vec2> polygons =
        qvd::arcs_to_polylines(qvd::Svg::document_arcs(document, 0.001), true, 0.001);
    const Raster raster = render(file);
    ASSERT_EQ(raster.width, int(document.bounds.max.x * kPixelsPerMm + 0.5));
    ASSERT_EQ(raster.height, int(raster.alpha_rows.size()));
    int covered = 0, mismatched = 0;
    for (int y = 0; y < raster.height; y++) {
      const std::vector<bool> inside = row_coverage(polygons, (y + 0.5) * kPixel, raster.width);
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

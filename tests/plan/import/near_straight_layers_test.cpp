// Public board layers whose regions hold nearly straight arcs (bulges of
// 1e-16 to 3e-10 on tilted edges): the union of the reader's region is that
// region. The layers are not part of the repository: they are read, gzip'd,
// from the folder in NEAR_STRAIGHT_LAYERS_DIR, else ../shared/reproducers
// beside the sources, and the test is skipped without them.
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "geode/exact/split.h"
#include "import/gerber_reader.h"
#include "plan/geometry/geometry_test_support.h"

namespace qvd {
namespace {

std::string layer_folder() {
  const char* set = std::getenv("NEAR_STRAIGHT_LAYERS_DIR");
  return set && *set ? set : IMPORT_TEST_SOURCE_DIR "/../../../../shared/reproducers";
}

// The unpacked text of a gzip'd file; false when it cannot be read.
bool read_gzip(const std::string& path, std::string& text) {
  const gzFile in = gzopen(path.c_str(), "rb");
  if (!in) return false;
  char buffer[1 << 16];
  int got;
  while ((got = gzread(in, buffer, sizeof buffer)) > 0) text.append(buffer, got);
  gzclose(in);
  return got == 0;
}

// The contours of a region wider than `width` (twice their area over their
// perimeter): the others hold no point deeper inside than about half of it,
// and a union may drop them or leave slivers of them. The reader's region
// of the first layer holds such contours of zero area, specks of a few
// hundredths of a micrometre and strokes there and back up to 2 mm long.
geode::Nested<geode::CircleArc> without_slivers(const geode::Nested<geode::CircleArc>& region, double width) {
  geode::Nested<geode::CircleArc> kept;
  for (const auto contour : region) {
    double perimeter = 0;
    for (int i = 0; i < contour.size(); i++) perimeter += geode::arc_segment(contour, i).length();
    if (2 * std::abs(geode::circle_arc_area(contour)) >= width * perimeter && perimeter > 0) kept.append(contour);
  }
  return kept;
}

TEST(NearStraightLayersTest, UnionOfTheReadersRegionIsTheRegion) {
  const char* kLayers[] = {"union-loss-layer.gbr.gz", "near-straight-copper-top.gbr.gz",
                           "near-straight-macro-layer.gbr.gz"};
  int read = 0;
  for (const char* name : kLayers) {
    const std::string path = layer_folder() + "/" + name;
    std::string text;
    if (!std::filesystem::exists(path)) continue;
    SCOPED_TRACE(name);
    ASSERT_TRUE(read_gzip(path, text));
    read++;
    const ImportedLayer layer = parse_gerber(text, kMillimetreFlag);
    ASSERT_EQ(layer.error, "");
    const geode::Nested<geode::CircleArc> united = geode::split_circle_arcs(layer.arcs, 0);
    const double area = geode::circle_arc_area(layer.arcs), united_area = geode::circle_arc_area(united);
    // Slivers narrower than 1e-7 mm lie below the grid of the union's rounding (3e-8 mm on a 200 mm layer).
    const testing::BoundaryGap gap =
        testing::boundary_gap(without_slivers(united, 1e-7), without_slivers(layer.arcs, 1e-7));
    EXPECT_NEAR(united_area, area, 1e-6 * area);
    EXPECT_LE(gap.scaled, 1e-6);
    std::printf("%s: region %.6f mm², its union %.6f mm²; boundaries %.3g mm apart, %.3g at sharp corners scaled by "
                "their sine\n", name, area, united_area, gap.largest, gap.scaled);
  }
  if (!read) GTEST_SKIP() << "the layers are not in " << layer_folder() << " (set NEAR_STRAIGHT_LAYERS_DIR)";
}

}  // namespace
}  // namespace qvd

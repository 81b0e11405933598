// The Gerber inputs against their worked-out figures and against gerbv's
// rendering of the same files, one case per file.
#include <gtest/gtest.h>

#include <sstream>

#include "import/gerber_reader.h"
#include "plan/import/gerber_test_support.h"

namespace qvd::testing {
namespace {

namespace fs = std::filesystem;

class GerberInputTest : public ::testing::TestWithParam<const char*> {
 protected:
  fs::path file() const { return gerber_inputs() / (std::string(GetParam()) + ".gbr"); }
};

TEST_P(GerberInputTest, HasItsWorkedOutAreaAndContours) {
  auto expect = read_expect(gerber_inputs() / (std::string(GetParam()) + ".expect"));
  ASSERT_GT(expect["area_mm2"], 0);
  const ImportedLayer layer = read_gerber_file(file().string(), kMillimetreFlag);
  EXPECT_EQ(layer.error, "");
  EXPECT_NEAR(geode::circle_arc_area(layer.arcs), expect["area_mm2"], 1e-6 * expect["area_mm2"]);
  EXPECT_EQ(layer.arcs.size(), int(expect["contours"]));
}

// gerbv renders at 2000 dpi; anti-aliased edge pixels count by their
// coverage, and gerbv snaps drawn points to the pixel grid, so the areas may
// differ by half a pixel along the whole boundary.
TEST_P(GerberInputTest, AreaAgreesWithGerbvRendering) {
  if (!program_installed("gerbv")) GTEST_SKIP() << "gerbv not installed";
  if (std::system((geode::python() + " -c 'import numpy' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "python3-numpy not installed";
  const fs::path script = fs::path(IMPORT_TEST_SOURCE_DIR) / "gerbv_area.py";
  const ImportedLayer layer = read_gerber_file(file().string(), kMillimetreFlag);
  std::istringstream out(command_output(geode::python() + ' ' + geode::shell_quote(script.string()) + ' ' +
                                        geode::shell_quote(file().string()) + " 2000"));
  double gerbv_area = -1, pixel = 0;
  out >> gerbv_area >> pixel;
  ASSERT_GT(pixel, 0) << "gerbv did not render";
  const double area = geode::circle_arc_area(layer.arcs);
  EXPECT_NEAR(gerbv_area, area, 0.5 * pixel * geode::perimeter(layer.arcs));
  EXPECT_LT(std::abs(gerbv_area - area), 0.005 * area);
}

INSTANTIATE_TEST_SUITE_P(Files, GerberInputTest,
                         ::testing::Values("apertures", "strokes", "arcs", "regions", "polarity", "metric", "macros",
                                           "region_outlines", "knockout", "zero_offset"));

}  // namespace
}  // namespace qvd::testing

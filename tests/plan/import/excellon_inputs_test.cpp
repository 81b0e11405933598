// The drill inputs against their worked-out figures and against gerbv's
// normalised re-export of the same files, one case per file.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>

#include <unistd.h>

#include "import/excellon_reader.h"
#include "plan/import/gerber_test_support.h"

namespace qvd::testing {
namespace {

namespace fs = std::filesystem;

// Both sides are brought to this form, so that lists from the reader and from gerbv can be
// compared index by index.
struct Hole {
  double x, y, diameter;  // mm
};

// Compares centres in steps of 0.01 mm, coarser than gerbv's 0.00254 mm, so that its rounding
// rarely changes the order. With raw values, noise in x would decide between holes of one column.
bool before(const Hole& a, const Hole& b) {
  return std::make_tuple(std::round(a.x * 100), std::round(a.y * 100), a.diameter) <
         std::make_tuple(std::round(b.x * 100), std::round(b.y * 100), b.diameter);
}

// The holes of a drill layer read in millimetres: every contour a circle.
std::vector<Hole> holes_of(const Nested<CircleArc>& arcs) {
  std::vector<Hole> holes;
  for (const auto contour : arcs) {
    EXPECT_EQ(contour.size(), 2);
    // The two arcs start at opposite ends of a diameter: starts at x 0.5715 and 0.0635 give centre
    // 0.3175 and diameter 0.508.
    const Vec2 center = (contour[0].x + contour[1].x) / 2;
    holes.push_back({center.x, center.y, (contour[0].x - contour[1].x).magnitude()});
  }
  std::sort(holes.begin(), holes.end(), before);
  return holes;
}

// gerbv's export: "INCH,TZ", tools "T<n>C<inches>" and hits "X<int>Y<int>"
// in 2.4 inches. Read here by hand, apart from the reader under test.
std::vector<Hole> gerbv_export_holes(const std::string& text) {
  std::vector<Hole> holes;
  std::map<int, double> tools;
  double diameter = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.size() > 1 && line[0] == 'T') {
      const size_t c = line.find('C');
      // For "T1C0.020" the piece is "1C" and stoi stops at the letter; without a C, substr takes
      // the rest of the line.
      const int number = std::stoi(line.substr(1, c));
      if (c != std::string::npos) tools[number] = std::stod(line.substr(c + 1)) * 25.4;
      else diameter = tools[number];
    } else if (!line.empty() && line[0] == 'X') {
      const size_t y = line.find('Y');
      // Four decimals are implied: X0125 is 125 / 1e4 = 0.0125 inch, or 0.3175 mm. The hole takes
      // the tool selected last.
      holes.push_back({std::stod(line.substr(1, y - 1)) / 1e4 * 25.4, std::stod(line.substr(y + 1)) / 1e4 * 25.4,
                       diameter});
    }
  }
  std::sort(holes.begin(), holes.end(), before);
  return holes;
}

// The parameter is the base name shared by a .drl file and its .expect file.
class ExcellonInputTest : public ::testing::TestWithParam<const char*> {
 protected:
  fs::path file() const { return gerber_inputs() / (std::string(GetParam()) + ".drl"); }
};

TEST_P(ExcellonInputTest, HasItsWorkedOutHoles) {
  auto expect = read_expect(gerber_inputs() / (std::string(GetParam()) + ".expect"));
  const ImportedLayer layer = read_excellon_file(file().string(), kMillimetreFlag);
  EXPECT_EQ(layer.error, "");
  EXPECT_EQ(layer.arcs.size(), int(expect["holes"]));
  EXPECT_NEAR(geode::circle_arc_area(layer.arcs), expect["area_mm2"], 1e-6 * expect["area_mm2"]);
}

// gerbv writes centres to 0.0001 inch and diameters to 0.001 inch.
TEST_P(ExcellonInputTest, HolesAgreeWithGerbv) {
  if (!program_installed("gerbv")) GTEST_SKIP() << "gerbv not installed";
  // mkstemp writes the chosen name over the X's, so this must be a writable array.
  char exported[] = "/tmp/gerbv_drill_XXXXXX";
  const int fd = mkstemp(exported);
  ASSERT_GE(fd, 0);
  // Just the name is needed, as gerbv opens the path itself.
  close(fd);
  const int status = std::system(("gerbv --export=drill -o " + geode::shell_quote(exported) + ' ' +
                                  geode::shell_quote(file().string()) + " >/dev/null 2>&1")
                                     .c_str());
  std::ifstream in(exported);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Removed before the status is asserted, so a failed export leaves no file behind.
  std::remove(exported);
  ASSERT_EQ(status, 0);
  const std::vector<Hole> theirs = gerbv_export_holes(text);
  const std::vector<Hole> ours = holes_of(read_excellon_file(file().string(), kMillimetreFlag).arcs);
  // Fatal on a mismatch, because the loop indexes both lists with one counter.
  ASSERT_EQ(ours.size(), theirs.size());
  for (size_t k = 0; k < ours.size(); k++) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(ours[k].x, theirs[k].x, 0.0001 * 25.4);
    EXPECT_NEAR(ours[k].y, theirs[k].y, 0.0001 * 25.4);
    // Half of gerbv's 0.001 inch step, 0.0127 mm; the centres above are allowed a whole step of
    // 0.00254 mm.
    EXPECT_NEAR(ours[k].diameter, theirs[k].diameter, 0.0005 * 25.4);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ExcellonInputTest,
                         ::testing::Values("inch_lz", "inch_tz", "metric_tz", "metric_decimal", "header"));

}  // namespace
}  // namespace qvd::testing

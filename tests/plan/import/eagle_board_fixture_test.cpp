// The hand-written two-layer board: the four regions have the expected areas,
// and agree with an independent shapely construction of the same file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "eagle_test_support.h"
#include "geode/exact/split.h"
#include "import/eagle_board_geometry.h"

namespace {

using namespace qvd::eagle;
using geode::CircleArc;
using geode::Nested;

// Reads a board file and returns the area of each region under the name that the figure files use
// for it. The checks are EXPECT rather than ASSERT because a fatal assertion can only return from
// a function of type void.
std::map<std::string, double> united_areas(const std::string& file) {
  const std::string bytes = eagle_test::read_file(eagle_test::input_path(file));
  const auto drawing = eagle_test::read_drawing(bytes);
  EXPECT_EQ(drawing->error, "");
  const BoardGeometry geometry = board_geometry(drawing->board);
  EXPECT_EQ(geometry.error, "");
  const auto area = [](const Nested<CircleArc>& set) {
    // The split at depth 0 unites the contours first, so copper covered by several overlapping
    // shapes counts once.
    return geode::circle_arc_area(geode::split_circle_arcs(set, 0));
  };
  return {{"outline", area(geometry.outline)},
          {"top", area(geometry.top_copper)},
          {"bottom", area(geometry.bottom_copper)},
          {"holes", area(geometry.holes)}};
}

// "name value" lines; '#' starts a comment line.
std::map<std::string, double> read_figures(const std::string& text) {
  std::map<std::string, double> figures;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    // The classic locale fixes the decimal point as '.', whatever the global locale of the test
    // run is.
    fields.imbue(std::locale::classic());
    std::string name;
    double value;
    // A line that does not parse is skipped silently; the missing figure then surfaces when at()
    // throws. A name given twice keeps its last value.
    if (fields >> name >> value) figures[name] = value;
  }
  return figures;
}

TEST(EagleBoardFixtureTest, TwoLayerBoardHasTheExpectedAreas) {
  const auto expected = read_figures(eagle_test::read_file(eagle_test::input_path("two_layer_board.expect")));
  const auto actual = united_areas("two_layer_board.brd");
  for (const char* region : {"outline", "top", "bottom", "holes"}) {
    SCOPED_TRACE(region);
    // The tolerance comes from the same expectation file as the areas, so that file must hold a
    // line for it.
    EXPECT_NEAR(actual.at(region), expected.at(region), expected.at("tolerance"));
  }
}

TEST(EagleBoardFixtureTest, TwoLayerBoardAgreesWithShapely) {
  // The file check comes first, so no shell is started when there is no interpreter. A failed
  // import also skips the test instead of failing it.
  if (!std::filesystem::exists("/usr/bin/python3") ||
      std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-shapely is not installed";
  const std::string script = eagle_test::source_path("eagle_oracle.py");
  // The single quotes keep a path with spaces together as one argument.
  const std::string command = "/usr/bin/python3 '" + script + "' '" + eagle_test::input_path("two_layer_board.brd") + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // The output has been read to its end by now, so the script can finish and its exit status is
  // meaningful. A failure prints whatever it wrote to standard output.
  ASSERT_EQ(pclose(pipe), 0) << output;
  const auto oracle = read_figures(output);
  const auto actual = united_areas("two_layer_board.brd");
  for (const char* region : {"outline", "top", "bottom", "holes"}) {
    SCOPED_TRACE(region);
    EXPECT_NEAR(actual.at(region), oracle.at(region), 0.005);
  }
}

}  // namespace

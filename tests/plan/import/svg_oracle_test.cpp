// An independent reader: path data and transform lists agree with
// svgelements (python3-svgelements) on strings written for this test.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geode/core/format.h"
#include "import/svg_path_data.h"
#include "plan/import/svg_test_support.h"

namespace {

namespace fs = std::filesystem;
using geode::Vec2;

// A path is known to the script by its index here, as p0, p1 and so on, and is written on one line
// of the case file, so a string must not contain a line break.
const char* const kPaths[] = {
    "M 10 10 L 30 10 L 30 30 Z",
    "M0,0h20v20h-20z m 5 5 l 3 0 0 3 z",
    "M 0 0 C 0 20 20 20 20 0 S 40 -20 40 0",
    "M 0 0 Q 10 20 20 0 T 40 0 T 60 0",
    "M 5 5 c 0 10 10 10 10 0 s 10 -10 10 0 q 5 5 10 0 t 10 0",
    "M 0 0 A 10 5 30 0 1 15 5",
    "M 0 0 A 10 5 30 1 0 15 5",
    "M 0 0 a 1 1 0 0 1 10 0",
    "M 10 0 A 10 10 0 1 1 -10 0 A 10 10 0 1 1 10 0 Z",
    "M 0 0 A 8 4 -45 1 1 6 6 L 0 6 z",
    "M1.5-2.5L3.25,4e0l.5.5",
    "M 0 0 Q 10 10 20 0 L 30 0 T 50 0",
    "M 0 0 L 10 0 S 20 10 30 0",
    "M 0 0 H 10 V 10 h -5 v -5 Z M 20 20 l 5 5",
    "M 0 0 C 10 0 0 10 10 10 C 20 10 10 0 20 0",
    "M 0 0 A 0 4 0 0 1 5 5 A 3 0 0 0 1 9 9",
};

const char* const kTransforms[] = {
    "translate(10,20) scale(2)",
    "rotate(30)",
    "rotate(90 10 10)",
    "translate(10), scale(2)",
    "matrix(1 2 3 4 5 6)",
    "skewX(30) skewY(-15)",
    "scale(2 3) rotate(45 5 5) translate(-3.5 7.25)",
    "rotate(-60, 2, 3)",
};

// The same tolerance goes to parse_path_data below, which makes kAllowed 0.02 + 0.0028 = 0.0228.
constexpr double kOracleTolerance = 0.01;
// Quarter arcs drawn as cubics stray from their ellipse by 2.7e-4 of the
// radius (at most 10 here); curve flattening by the midpoint test may miss
// by up to twice the tolerance.
constexpr double kAllowed = 2 * kOracleTolerance + 2.8e-3;

// Within single quotes the shell treats no character but the quote itself as special. A quote
// therefore closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& s) {
  std::string r = "'";
  for (const char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

std::string python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

double distance_to_segment(const Vec2& p, const Vec2& a, const Vec2& b) {
  const Vec2 d = b - a;
  const double length2 = geode::sqr_magnitude(d);
  // The projection is clamped to the ends of the segment. A segment of no length would divide by
  // zero, so it takes t = 0 and measures the distance to a.
  const double t = length2 > 0 ? std::clamp(geode::dot(p - a, d) / length2, 0.0, 1.0) : 0.0;
  return geode::distance(p, a + t * d);
}

// The last point of a line is paired with itself, which lets a line of one point still give a
// distance. Without any lines the result is infinite, so a comparison against an empty set fails.
double distance_to_polylines(const Vec2& p, const std::vector<std::vector<Vec2>>& lines) {
  double best = INFINITY;
  for (const auto& line : lines)
    for (size_t i = 0; i < line.size(); i++)
      best = std::min(best, distance_to_segment(p, line[i], line[i + 1 < line.size() ? i + 1 : i]));
  return best;
}

// The script's answers by case name: polylines sampled along the curves, the number of subpaths,
// and the entries of the transform matrix.
struct Oracle {
  std::map<std::string, std::vector<std::vector<Vec2>>> segments;
  std::map<std::string, int> subpaths;
  std::map<std::string, std::vector<double>> transforms;
};

Oracle run_svgelements() {
  // The process id in the name keeps test processes that run at the same time from overwriting
  // each other's cases.
  const fs::path cases = fs::temp_directory_path() / geode::format("svg_oracle_%d.txt", int(getpid()));
  {
    // The block ends before the script starts, because closing the stream is what flushes the
    // cases to disk.
    std::ofstream out(cases);
    for (size_t i = 0; i < std::size(kPaths); i++) out << "path p" << i << ' ' << kPaths[i] << '\n';
    for (size_t i = 0; i < std::size(kTransforms); i++) out << "transform t" << i << ' ' << kTransforms[i] << '\n';
  }
  const fs::path script = svg_test::source_dir() / "svg_oracle.py";
  FILE* pipe = popen((python() + ' ' + shell_quote(script.string()) + ' ' + shell_quote(cases.string())).c_str(), "r");
  Oracle oracle;
  std::string text;
  char buffer[65536];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  // EXPECT is used since ASSERT cannot return from a function with a result. A pipe that did not
  // open counts as -1 and fails here too.
  EXPECT_EQ(pipe ? pclose(pipe) : -1, 0);
  fs::remove(cases);
  std::istringstream lines(text);
  lines.imbue(std::locale::classic());
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    // A new stream takes the global locale, which may expect a decimal comma; the classic one
    // reads the script's numbers with a point.
    in.imbue(std::locale::classic());
    std::string kind, name;
    in >> kind >> name;
    if (kind == "subpaths") {
      in >> oracle.subpaths[name];
    } else if (kind == "transform") {
      double v;
      while (in >> v) oracle.transforms[name].push_back(v);
    } else if (kind == "segment") {
      std::vector<Vec2> points;
      double x, y;
      while (in >> x >> y) points.emplace_back(x, y);
      oracle.segments[name].push_back(points);
    }
  }
  return oracle;
}

// Asked once for both tests.
const Oracle& ask_svgelements() {
  // A static local is filled on the first call, so a failure of the script is reported in
  // whichever test asks first.
  static const Oracle oracle = run_svgelements();
  return oracle;
}

// The import is tried with the interpreter that later runs the script, so a skip or a run holds
// for that one.
bool has_svgelements() {
  return std::system((python() + " -c 'import svgelements' 2>/dev/null").c_str()) == 0;
}

TEST(SvgOracleTest, PathDataAgreesWithSvgelements) {
  if (!has_svgelements()) GTEST_SKIP() << "python3-svgelements is not installed";
  const Oracle& oracle = ask_svgelements();
  for (size_t i = 0; i < std::size(kPaths); i++) {
    SCOPED_TRACE(kPaths[i]);
    const std::string name = "p" + std::to_string(i);
    // Stops before the at() below, which would throw for a name that the script did not answer.
    ASSERT_TRUE(oracle.subpaths.count(name));
    const qvd::Svg::Subpaths ours = qvd::Svg::parse_path_data(kPaths[i], kOracleTolerance);
    EXPECT_EQ(ours.open.size() + ours.closed.size(), oracle.subpaths.at(name));
    std::vector<std::vector<Vec2>> our_lines;
    for (const auto* set : {&ours.closed, &ours.open})
      for (const auto polyline : *set) {
        std::vector<Vec2> line(polyline.begin(), polyline.end());
        // A closed polyline does not repeat its first point, so it is added here; otherwise their
        // closing edge would lie far from our lines.
        if (set == &ours.closed) line.push_back(line.front());
        our_lines.push_back(line);
      }
    // A path may come back with subpaths but no segments, and at() would throw then.
    const auto& theirs = oracle.segments.count(name) ? oracle.segments.at(name) : std::vector<std::vector<Vec2>>();
    // Every point we make lies on their curves, and their curves stay near our polylines.
    for (const auto& line : our_lines)
      for (const Vec2& p : line) EXPECT_LE(distance_to_polylines(p, theirs), kAllowed) << p;
    for (const auto& segment : theirs)
      for (const Vec2& p : segment) EXPECT_LE(distance_to_polylines(p, our_lines), kAllowed) << p;
  }
}

TEST(SvgOracleTest, TransformListsAgreeWithSvgelements) {
  if (!has_svgelements()) GTEST_SKIP() << "python3-svgelements is not installed";
  const Oracle& oracle = ask_svgelements();
  for (size_t i = 0; i < std::size(kTransforms); i++) {
    SCOPED_TRACE(kTransforms[i]);
    const auto found = oracle.transforms.find("t" + std::to_string(i));
    ASSERT_NE(found, oracle.transforms.end());
    ASSERT_EQ(found->second.size(), 6u);
    const qvd::Svg::Document d =
        svg_test::mm_document(std::string("<rect transform='") + kTransforms[i] + "'/>");
    ASSERT_EQ(d.error, "");
    const auto& m = svg_test::shape(d)->style.transform;
    // Column by column, the order in which SVG writes matrix(a b c d e f). For "translate(10,20)
    // scale(2)" that is 2 0 0 2 10 20.
    const double ours[] = {m(0, 0), m(1, 0), m(0, 1), m(1, 1), m(0, 2), m(1, 2)};
    for (int k = 0; k < 6; k++) EXPECT_NEAR(ours[k], found->second[k], 1e-9) << "entry " << k;
  }
}

}  // namespace

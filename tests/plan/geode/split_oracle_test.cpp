// An independent oracle: the areas of union, intersection, difference and
// parity agree with shapely (python3-shapely) on finely flattened copies of
// the same shapes, within the flattening error.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "geode/core/format.h"
#include "geode/exact/split.h"
#include "plan/geode/oracle_support.h"
#include "plan/geode/split_corpus.h"

namespace geode {
namespace {

namespace fs = std::filesystem;
using corpus::kPi;

// Given for shapes at scale 1; the test multiplies it by each case's scale, so flattening is
// equally fine relative to small and large shapes.
constexpr real kSplitChordTolerance = 1e-5;

// Simple counter-clockwise shapes on a lattice, some with nearly straight
// arcs, some in a random similarity.
Nested<CircleArc> simple_shapes(std::mt19937& rng, real angle, real scale, Vec2 offset) {
  // Two draws within one argument list run in an order the compiler chooses, so a seed may give
  // other shapes elsewhere. The test still holds, since both sides use the shapes generated in the
  // same run.
  std::uniform_int_distribution<int> lattice(-8, 8), size(1, 6), kind(0, 4), count(1, 4);
  const auto point = [&] { return Vec2(lattice(rng) * 0.25, lattice(rng) * 0.25); };
  const auto length = [&] { return size(rng) * 0.25; };
  Nested<CircleArc> shapes;
  const int n = count(rng);
  for (int i = 0; i < n; i++) {
    switch (kind(rng)) {
      case 0: shapes.append(corpus::circle(point(), length())); break;
      case 1: {
        const Vec2 a = point();
        shapes.append(corpus::rectangle(a, a + Vec2(length(), length())));
        break;
      }
      case 2: {
        // The x step is at least 0.25, so a and b never coincide; bar normalizes b - a and needs a
        // nonzero direction.
        const Vec2 a = point(), b = a + Vec2(length(), (lattice(rng) % 3) * 0.25);
        shapes.append(corpus::bar(a, b, length() / 2));
        break;
      }
      case 3: {
        const real q = std::uniform_real_distribution<real>(-0.15, 0.4)(rng);
        shapes.append(corpus::bulged_polygon(point(), length() + 0.25, 3 + size(rng) % 4, q, angle));
        break;
      }
      case 4: {  // nearly straight arcs
        // The exponent runs from -2 to -7, so the bulge's size lies between 1e-2 and 1e-7.
        const real q = std::pow(10., -1 - size(rng)) * (rng() % 2 ? 1 : -1);
        shapes.append(corpus::bulged_polygon(point(), length() + 0.25, 3 + size(rng) % 4, q, angle));
        break;
      }
    }
  }
  // Only the points move: a similarity without reflection keeps every arc's angle, and so its q.
  for (CircleArc& a : shapes.flat)
    a.x = offset + scale * Vec2(std::cos(angle) * a.x.x - std::sin(angle) * a.x.y,
                                std::sin(angle) * a.x.x + std::cos(angle) * a.x.y);
  return shapes;
}

TEST(SplitOracleTest, AreasAgreeWithShapelyOnFlattenedShapes) {
  if (std::system((python() + " -c 'import shapely' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "python3-shapely is not installed";
  const char* ops[] = {"union", "intersection", "difference", "xor"};
  struct Expected {
    real area, tolerance;
  };
  std::map<std::string, Expected> expected;
  // The process id keeps test processes running at the same time from overwriting each other's
  // cases.
  const fs::path cases = fs::temp_directory_path() / format("split_oracle_%d.txt", int(getpid()));
  {
    // The enclosing block closes the stream, and so flushes it, before the script reads the file.
    std::ofstream out(cases);
    std::mt19937 rng(2024);
    for (int i = 0; i < 80; i++) {
      // Odd cases are transformed, so with i % 4 choosing the operation, intersection and xor run
      // transformed, union and difference on the plain lattice.
      const bool transformed = i % 2;
      const real angle = transformed ? std::uniform_real_distribution<real>(0, 2 * kPi)(rng) : 0;
      const real scale = transformed ? std::exp(std::uniform_real_distribution<real>(-4, 4)(rng)) : 1;
      const Vec2 offset = transformed ? Vec2(100, -40) : Vec2();
      const Nested<CircleArc> a = simple_shapes(rng, angle, scale, offset);
      const Nested<CircleArc> b = simple_shapes(rng, angle, scale, offset);
      const char* op = ops[i % 4];
      // Uniting each operand first brings its winding down to 0 or 1. Otherwise two overlapping
      // shapes within a would reach winding 2 and pass for an intersection at depth 1, or cancel
      // under parity.
      const Nested<CircleArc> ua = split_circle_arcs(a, 0), ub = split_circle_arcs(b, 0);
      Nested<CircleArc> result;
      if (i % 4 == 0) result = split_circle_arcs(concatenate(a, b), 0);
      if (i % 4 == 1) result = split_circle_arcs(concatenate(ua, ub), 1);
      // Reversed, ub counts -1, so the winding stays above 0 only where ua covers and ub does not.
      if (i % 4 == 2) result = split_circle_arcs(concatenate(ua, corpus::reversed_region(ub)), 0);
      if (i % 4 == 3) result = split_arcs_by_parity(concatenate(ua, ub));
      // The allowed area error grows with scale squared, as perimeters scale too: at scale 1 and a
      // total perimeter of 20 it is 2 * 1e-5 * 20 = 4e-4.
      const real tolerance = kSplitChordTolerance * scale;
      const std::string name = format("case%d", i);
      // Each flattened shape lies inside its shape, less by at most its perimeter times the tolerance.
      expected[name] = Expected{circle_arc_area(result), 2 * tolerance * (perimeter(a) + perimeter(b))};
      out << "case " << name << ' ' << op << '\n';
      for (const auto* operand : {&a, &b})
        for (const auto shape : *operand) {
          const Array<Vec2> points = flatten(shape, true, tolerance);
          out << (operand == &a ? "A " : "B ") << points.size();
          // Seventeen significant digits let a double be read back exactly.
          for (const Vec2& p : points) out << format(" %.17g %.17g", p.x, p.y);
          out << '\n';
        }
    }
  }
  const fs::path script = fs::path(TEST_SOURCE_DIR) / "split_oracle.py";
  FILE* pipe = popen((python() + ' ' + shell_quote(script.string()) + ' ' + shell_quote(cases.string())).c_str(), "r");
  ASSERT_TRUE(pipe);
  char line[256];
  int answered = 0;
  while (std::fgets(line, sizeof line, pipe)) {
    const std::string text(line);
    const size_t space = text.find(' ');
    ASSERT_NE(space, std::string::npos) << text;
    const std::string name = text.substr(0, space);
    real area = 0;
    // from_chars skips no leading blanks, hence the start just past the space; it stops by itself
    // at the newline.
    ASSERT_EQ(std::from_chars(text.data() + space + 1, text.data() + text.size(), area).ec, std::errc()) << text;
    SCOPED_TRACE(name);
    // Checked before expected[name], which would insert an entry for an unknown name.
    ASSERT_TRUE(expected.count(name));
    EXPECT_NEAR(expected[name].area, area, expected[name].tolerance);
    answered++;
  }
  EXPECT_EQ(pclose(pipe), 0);
  // The loop checks only the answers that arrive; this count catches cases the script left out.
  EXPECT_EQ(answered, int(expected.size()));
  fs::remove(cases);
}

}  // namespace
}  // namespace geode

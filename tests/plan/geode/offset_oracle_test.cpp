// An independent oracle: offsets of random regions and paths agree with
// shapely's buffer (python3-shapely) of flattened copies of the same input
// within the flattening error, in Hausdorff distance and in area.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "geode/core/format.h"
#include "geode/exact/offset.h"
#include "plan/geode/offset_corpus.h"
#include "plan/geode/oracle_support.h"
#include "plan/geode/split_corpus.h"

namespace geode {
namespace {

namespace fs = std::filesystem;
using corpus::kPi;

constexpr real kOffsetChordTolerance = 1e-3;
// Buffer arcs as chords of pi / (2 kResolution): at most d (1 - cos(pi / (4 kResolution))) inside.
constexpr int kResolution = 16;

// The contours of a region whose flattened copies have an area.
Nested<CircleArc> visible_loops(const Nested<CircleArc>& region, real tolerance) {
  Nested<CircleArc> visible;
  for (const auto contour : region)
    if (flatten(contour, true, tolerance).size() > 2 && std::abs(circle_arc_area(contour)) > tolerance * tolerance)
      visible.append(contour);
  return visible;
}

void write_rings(std::ostream& out, const char* tag, const Nested<CircleArc>& arcs, bool closed, real tolerance) {
  for (const auto contour : arcs) {
    const Array<Vec2> points = flatten(contour, closed, tolerance);
    if (points.empty()) continue;
    out << tag << ' ' << points.size();
    for (const Vec2& p : points) out << format(" %.17g %.17g", p.x, p.y);
    out << '\n';
  }
}

// Flattening shifts the boundaries by at most the flattening error, and so
// it shifts the offsets as sets (when growing) or their complements (when
// shrinking), and their area by that error times the perimeter. (The other
// side can move much further: where two curves meet at a sharp corner,
// shifting them moves the corner along them.)
TEST(OffsetOracleTest, OffsetsAgreeWithShapelyBuffersOfFlattenedCopies) {
  if (std::system((python() + " -c 'import shapely' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "python3-shapely is not installed";
  struct Bounds {
    real distance, area;
  };
  std::map<std::string, Bounds> bounds;
  const fs::path cases = fs::temp_directory_path() / format("offset_oracle_%d.txt", int(getpid()));
  {
    std::ofstream out(cases);
    const auto add = [&](const std::string& name, const Nested<CircleArc>& given, bool closed, real d,
                         const Nested<CircleArc>& offset, real scale) {
      const real tolerance = kOffsetChordTolerance * scale;
      const real error = 2 * tolerance + std::abs(d) * (1 - std::cos(kPi / (4 * kResolution))) + 1e-9 * scale;
      bounds[name] = Bounds{error, error * perimeter(offset)};
      out << "case " << name << format(" %.17g %d ", d, kResolution) << (closed ? "closed" : "open")
          << format(" %.17g\n", error);
      write_rings(out, "I", given, closed, tolerance);
      write_rings(out, "O", offset, true, tolerance);
    };
    for (int i = 0; i < 100; i++) {
      const corpus::CorpusCase c = corpus::corpus_case(i);
      const real d = corpus::kOffsetDistances[i % 8] * c.scale;
      // Shrinking turns a pinhole into a disc of radius -d: both sides get
      // the region without the loops that flattening cannot show.
      const Nested<CircleArc> region = visible_loops(split_circle_arcs(c.arcs, 0), kOffsetChordTolerance * c.scale);
      add(format("region%d", i), region, true, d, offset_arcs(region, d), c.scale);
    }
    std::mt19937 rng(7);
    for (int i = 0; i < 40; i++) {
      Nested<CircleArc> paths = corpus::random_paths(rng);
      real scale = 1;
      if (i % 2) scale = corpus::random_similarity(paths, rng);
      const real d = std::abs(corpus::kOffsetDistances[i % 8]) * scale;
      add(format("paths%d", i), paths, false, d, offset_open_arcs(paths, d), scale);
    }
  }
  const fs::path script = fs::path(TEST_SOURCE_DIR) / "offset_oracle.py";
  FILE* pipe = popen((python() + ' ' + shell_quote(script.string()) + ' ' + shell_quote(cases.string())).c_str(), "r");
  ASSERT_TRUE(pipe);
  char line[256];
  int answered = 0;
  while (std::fgets(line, sizeof line, pipe)) {
    const char* p = line;
    const char* end = line + std::strlen(line);
    const char* space = std::find(p, end, ' ');
    const std::string name(p, space);
    real values[2];
    for (real& v : values) {
      const auto parsed = std::from_chars(space + 1, end, v);
      ASSERT_EQ(parsed.ec, std::errc()) << line;
      space = parsed.ptr;
    }
    SCOPED_TRACE(name);
    ASSERT_TRUE(bounds.count(name));
    const Bounds& b = bounds[name];
    EXPECT_LE(values[0], b.distance);
    EXPECT_LE(values[1], b.area);
    answered++;
  }
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(answered, int(bounds.size()));
  fs::remove(cases);
}

}  // namespace
}  // namespace geode

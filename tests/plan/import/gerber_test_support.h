// Helpers shared by the Gerber and Excellon reader tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "geode/shapes/circle_arc.h"
#include "geode/core/constants.h"
#include "geode/exact/split.h"
#include "geode/math/nested.h"
#include "geometry/arc_transforms.h"
#include "plan/geode/oracle_support.h"
#include "plan/geometry/geometry_test_support.h"
#include "support/command_output.h"

namespace qvd::testing {

using geode::Array;
using test_support::command_output;
using test_support::program_installed;
using geode::CircleArc;
using geode::Nested;
using geode::real;
using geode::Vec2;

// The area of what lies in one region and not in the other, both ways.
inline double difference_area(const Nested<CircleArc>& a, const Nested<CircleArc>& b) {
  Nested<CircleArc> ra = a, rb = b;
  geode::reverse_arcs(ra);
  geode::reverse_arcs(rb);
  return geode::circle_arc_area(geode::split_circle_arcs(geode::concatenate(a, rb), 0)) +
         geode::circle_arc_area(geode::split_circle_arcs(geode::concatenate(b, ra), 0));
}

// The result covers what is expected: the same area, nothing in one and not
// the other, as many contours. Within the rounding of many operations to
// their grids (or `tolerance` of the area); a shape wrongly kept or lost
// changes far more.
inline void expect_same_region(const Nested<CircleArc>& result, const Nested<CircleArc>& expected,
                               double tolerance = 1e-7) {
  const double area = geode::circle_arc_area(expected);
  ASSERT_GT(area, 0);
  EXPECT_NEAR(geode::circle_arc_area(result), area, tolerance * area);
  EXPECT_NEAR(difference_area(result, expected), 0, tolerance * area);
  EXPECT_EQ(result.size(), expected.size());
}

// Folder of the reader inputs with their expected figures.
inline std::filesystem::path gerber_inputs() {
  return std::filesystem::path(IMPORT_TEST_SOURCE_DIR) / "inputs" / "gerber";
}

inline void expect_contour(geode::RawArray<const CircleArc> actual, std::initializer_list<CircleArc> expected,
                           real tolerance = 1e-6) {
  ASSERT_EQ(actual.size(), int(expected.size())) << actual;
  int k = 0;
  for (const CircleArc& e : expected) {
    EXPECT_NEAR(actual[k].x.x, e.x.x, tolerance) << "vertex " << k;
    EXPECT_NEAR(actual[k].x.y, e.x.y, tolerance) << "vertex " << k;
    EXPECT_NEAR(actual[k].q, e.q, tolerance) << "vertex " << k;
    k++;
  }
}

inline void expect_box(const Nested<CircleArc>& region, Vec2 lo, Vec2 hi, real tolerance = 1e-6) {
  const geode::Box2 box = arcs_bounding_box(region);
  EXPECT_NEAR(box.min.x, lo.x, tolerance);
  EXPECT_NEAR(box.min.y, lo.y, tolerance);
  EXPECT_NEAR(box.max.x, hi.x, tolerance);
  EXPECT_NEAR(box.max.y, hi.y, tolerance);
}

}  // namespace qvd::testing

namespace qvd::testing {

// Expected figures of an input file: "key value" lines.
inline std::map<std::string, double> read_expect(const std::filesystem::path& path) {
  std::map<std::string, double> values;
  std::ifstream in(path);
  std::string key;
  double value;
  while (in >> key >> value) values[key] = value;
  return values;
}

}  // namespace qvd::testing

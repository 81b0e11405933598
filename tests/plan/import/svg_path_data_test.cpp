#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "import/svg_path_data.h"
#include "plan/import/svg_test_support.h"

namespace {

using geode::Array;
using geode::Nested;
using geode::Vec2;
using qvd::Svg::parse_path_data;

TEST(SvgPathDataTest, StraightCommandsGiveTheirPoints) {
  struct Case {
    const char* data;
    Nested<Vec2> open, closed;
  };
  const Case kCases[] = {
      {"M 0 0 L 10 0 L 10 10 Z", {}, {{{0, 0}, {10, 0}, {10, 10}}}},
      {"M 0 0 L 10 0 L 10 10", {{{0, 0}, {10, 0}, {10, 10}}}, {}},
      {"M 0 0 L 10 0 M 20 0 L 30 0", {{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}}, {}},
      {"M 5 5", {{{5, 5}}}, {}},
      {"M0,0h20v20h-20z", {}, {{{0, 0}, {20, 0}, {20, 20}, {0, 20}}}},
      {"M 0 0 L 10 0 10 10", {{{0, 0}, {10, 0}, {10, 10}}}, {}},
      {"m 1 1 2 2", {{{1, 1}, {3, 3}}}, {}},
      {"M1 1 H 5 V 7 h 1 v -2", {{{1, 1}, {5, 1}, {5, 7}, {6, 7}, {6, 5}}}, {}},
      // After a closepath the next subpath starts at the command's end point.
      {"M 10 10 L 20 10 L 20 20 z l 5 0", {{{15, 10}}}, {{{10, 10}, {20, 10}, {20, 20}}}},
      // A left-over number waits for its partner; a letter discards it.
      {"M 0 0 L 1 2 3 L 4 5", {{{0, 0}, {1, 2}, {4, 5}}}, {}},
      {"M1e1-2.5.5L1E0 0", {{{10, -2.5}, {1, 0}}}, {}},
      {"M 0 0 10 0 Z Z", {}, {{{0, 0}, {10, 0}}}},
      {"M 0 0 A 0 5 0 0 1 10 0", {{{0, 0}, {10, 0}}}, {}},
      {"M 1 1 A 5 5 0 0 1 1 1 L 2 2", {{{1, 1}, {2, 2}}}, {}},
      // Reading ends at a number no command takes, at a stray character and
      // at a number that is not finite; what came before stays.
      {"10 20 M 1 1", {}, {}},
      {"M 1 1 Z 5 5 L 2 2", {}, {{{1, 1}}}},
      {"M 1 1 L 2 2 # L 3 3", {{{1, 1}, {2, 2}}}, {}},
      {"M 0 0 x 1 1", {{{0, 0}}}, {}},
      {"M 0 0 L 1e999 5", {{{0, 0}}}, {}},
      {"", {}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.data);
    const qvd::Svg::Subpaths s = parse_path_data(c.data, 0.01);
    EXPECT_EQ(s.open, c.open);
    EXPECT_EQ(s.closed, c.closed);
  }
}

// Largest distance from the points to the curve given by dense samples.
template<class Curve> double max_distance_to_curve(const Array<Vec2>& points, Curve curve) {
  double worst = 0;
  for (const Vec2& p : points) {
    double best = INFINITY;
    for (int i = 0; i <= 20000; i++) best = std::min(best, geode::distance(p, curve(i / 20000.0)));
    worst = std::max(worst, best);
  }
  return worst;
}

TEST(SvgPathDataTest, CubicAndQuadraticPointsLieOnTheCurve) {
  const Vec2 p0(0, 0), p1(0, 10), p2(10, 10), p3(10, 0);
  const auto cubic = [&](double t) {
    const double s = 1 - t;
    return s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
  };
  const auto quadratic = [&](double t) { return (1 - t) * (1 - t) * p0 + 2 * (1 - t) * t * p1 + t * t * p3; };
  size_t previous = 0;
  for (double tolerance : {1.0, 0.1, 0.01, 0.001}) {
    SCOPED_TRACE(tolerance);
    const Array<Vec2> c = qvd::Svg::flatten_cubic(p0, p1, p2, p3, tolerance, 0);
    EXPECT_GT(c.size(), std::max<int>(1, int(previous)));
    previous = c.size();
    EXPECT_LT(max_distance_to_curve(c, cubic), 1e-3);
    const Array<Vec2> q = qvd::Svg::flatten_quadratic(p0, p1, p3, tolerance, 0);
    EXPECT_GE(q.size(), 2);
    EXPECT_LT(max_distance_to_curve(q, quadratic), 1e-3);
  }
  // A straight cubic still splits once; pieces too curved at the depth limit add nothing.
  EXPECT_EQ(qvd::Svg::flatten_cubic(p0, Vec2(1, 0), Vec2(2, 0), Vec2(3, 0), 0.1, 0).size(), 2);
  EXPECT_EQ(qvd::Svg::flatten_cubic(p0, p1, p2, p3, 0, 0).size(), 0);
}

TEST(SvgPathDataTest, ArcsFollowTheirEllipse) {
  struct Case {
    const char* data;
    Vec2 center;
    double radius;
    Vec2 must_pass;  // a point of the arc the flattening hits
  };
  const Case kCases[] = {
      // Radii too small for the end points grow until half a circle fits.
      {"M 0 0 A 1 1 0 0 1 10 0", {5, 0}, 5, {5, -5}},
      {"M 0 0 A 1 1 0 0 0 10 0", {5, 0}, 5, {5, 5}},
      // A full circle as two half arcs.
      {"M 0 0 A 5 5 0 0 1 10 0 A 5 5 0 0 1 0 0", {5, 0}, 5, {5, 5}},
      {"M 0 5 a 5 5 0 1 0 5 -5", {5, 5}, 5, {10, 5}},
      {"M 0 5 a 5 5 0 0 1 5 -5", {5, 5}, 5, {0, 5}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.data);
    const qvd::Svg::Subpaths s = parse_path_data(c.data, 0.001);
    ASSERT_EQ(s.open.size(), 1);
    double nearest = INFINITY;
    for (const Vec2& p : s.open[0]) {
      // Quarter arcs as cubics stray from the circle by 2.7e-4 of the radius.
      EXPECT_NEAR(geode::distance(p, c.center), c.radius, 2.8e-4 * c.radius);
      nearest = std::min(nearest, geode::distance(p, c.must_pass));
    }
    EXPECT_LT(nearest, 1e-9);
  }
  const Array<Vec2> half = qvd::Svg::flatten_arc(Vec2(0, 0), Vec2(5, 5), 0, false, true, Vec2(10, 0), 0.01);
  ASSERT_FALSE(half.empty());
  EXPECT_NEAR(half.back().x, 10, 1e-9);
  EXPECT_NEAR(half.back().y, 0, 1e-9);
}

TEST(SvgPathDataTest, TokensOfPathData) {
  const char* text = " ,M-1.5e1,z";
  const qvd::Svg::PathToken m = qvd::Svg::next_path_token(text);
  EXPECT_EQ(m.kind, qvd::Svg::PathToken::kCommand);
  EXPECT_EQ(m.command, 'M');
  const qvd::Svg::PathToken number = qvd::Svg::next_path_token(m.next);
  EXPECT_EQ(number.kind, qvd::Svg::PathToken::kNumber);
  EXPECT_EQ(number.number, -15);
  EXPECT_EQ(qvd::Svg::next_path_token(number.next).command, 'z');
  EXPECT_EQ(qvd::Svg::next_path_token("  ").kind, qvd::Svg::PathToken::kEnd);
  EXPECT_EQ(qvd::Svg::next_path_token(" @").kind, qvd::Svg::PathToken::kEnd);
}

TEST(SvgPathDataTest, PathFlattensWithinTheToleranceAfterItsTransform) {
  // Scaled by 10, a tolerance of 0.1 mm is 0.01 user units.
  const qvd::Svg::Document d =
      svg_test::mm_document("<path transform='scale(10)' d='M 0 0 C 0 10 10 10 10 0'/>");
  const auto* path = svg_test::shape<qvd::Svg::Path>(d);
  ASSERT_TRUE(path);
  const qvd::Svg::Subpaths fine = path->parse_subpaths(0.1);
  const qvd::Svg::Subpaths direct = parse_path_data(path->data, 0.01);
  EXPECT_EQ(fine.open, direct.open);
  EXPECT_GT(fine.open.total_size(), parse_path_data(path->data, 0.1).open.total_size());
}

}  // namespace

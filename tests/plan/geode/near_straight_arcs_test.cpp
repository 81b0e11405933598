// Arcs so nearly straight that their sagitta lies below the grid must not
// coarsen the region operations: random regions with arcs of every size and
// nearly straight arcs (bulges 1e-17 to 1e-8 on slightly tilted chords) give
// the results of the same regions with those bulges set to 0, within the
// grid the operations state and the sagittas themselves.
#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "geode/exact/offset.h"
#include "geode/exact/split.h"
#include "plan/geode/oracle_support.h"
#include "plan/geode/split_corpus.h"
#include "plan/geometry/geometry_test_support.h"

namespace geode {
namespace {

using corpus::circle;
using corpus::region;
using corpus::reversed_region;
using qvd::testing::boundary_gap;

// Bulges below this count as nearly straight: the flat copy sets them to 0.
constexpr real kNearlyStraight = 1e-8;
// The grid the region operations state, as a fraction of the input's size.
constexpr real kGrid = 0x1p-29;

// The region with its nearly straight bulges set to 0, and the largest
// sagitta that takes away.
struct Flattened {
  Nested<CircleArc> arcs;
  real sagitta = 0;
};

Flattened flattened(const Nested<CircleArc>& region) {
  Flattened f;
  f.arcs = region;
  for (const auto contour : f.arcs)
    for (int i = 0; i < contour.size(); i++)
      if (std::abs(contour[i].q) < kNearlyStraight) {
        const ArcSegment arc = arc_segment(contour, i);
        f.sagitta = std::max(f.sagitta, std::abs(arc.q) * magnitude(arc.x1 - arc.x0) / 2);
        contour[i].q = 0;
      }
  return f;
}

// A random region in a box of the given size about `at`: rectangles whose
// corners move by a few grid units, so that their nearly straight edges are
// slightly tilted, polygons with arcs of every size, some nearly straight,
// and circles from a millionth of the size up.
Nested<CircleArc> random_region(std::mt19937& rng, const Vec2& at, real size) {
  std::uniform_real_distribution<real> unit(0, 1);
  const auto sign = [&] { return unit(rng) < 0.5 ? 1. : -1.; };
  const auto point = [&] { return at + size * Vec2(unit(rng) - 0.5, unit(rng) - 0.5); };
  const auto nearly_straight = [&] { return sign() * std::pow(10., -17 + 9 * unit(rng)); };
  const real grid = kGrid * size;
  Nested<CircleArc> r;
  const int shapes = 3 + int(rng() % 5);
  for (int s = 0; s < shapes; s++) {
    switch (rng() % 4) {
      case 0:
      case 1: {  // a rectangle whose corners move by up to 16 grid units
        const Vec2 lo = point(), extent = size * Vec2(0.02 + unit(rng) * 0.4, 0.02 + unit(rng) * 0.4);
        Array<CircleArc> rect = corpus::rectangle(lo, lo + extent);
        for (CircleArc& a : rect) {
          a.x += grid * 16 * Vec2(unit(rng), unit(rng));
          if (rng() % 3) a.q = nearly_straight();
        }
        r.append(rect);
        break;
      }
      case 2: {  // a polygon of arcs of every size, some nearly straight
        Array<CircleArc> p;
        const Vec2 c = point();
        const real radius = size * std::pow(10., -3 * unit(rng)) / 4;
        const int n = 3 + int(rng() % 5);
        for (int k = 0; k < n; k++) {
          const real q = rng() % 3 == 0 ? nearly_straight() : sign() * std::pow(10., -3 + 3.5 * unit(rng));
          p.append(CircleArc(c + radius * polar(2 * corpus::kPi * (k + 0.4 * unit(rng)) / n), q));
        }
        r.append(p);
        break;
      }
      default:
        r.append(circle(point(), size * std::pow(10., -6 + 5.4 * unit(rng)), rng() % 4 != 0));
        break;
    }
  }
  return r;
}

// One operation of the region operations on two regions.
struct Operation {
  const char* name;
  Nested<CircleArc> (*run)(const Nested<CircleArc>& a, const Nested<CircleArc>& b, real size);
  // The error it may add, in grid units of the size: the splits are exact on
  // the grid, the offsets within a few grid units.
  real grid_units;
};

const Operation kOperations[] = {
    {"union", [](const Nested<CircleArc>& a, const Nested<CircleArc>& b, real) {
       return split_circle_arcs(concatenate(a, b), 0);
     }, 1},
    {"intersection", [](const Nested<CircleArc>& a, const Nested<CircleArc>& b, real) {
       return split_circle_arcs(concatenate(split_circle_arcs(a, 0), split_circle_arcs(b, 0)), 1);
     }, 2},
    {"difference", [](const Nested<CircleArc>& a, const Nested<CircleArc>& b, real) {
       return split_circle_arcs(concatenate(split_circle_arcs(a, 0), reversed_region(split_circle_arcs(b, 0))), 0);
     }, 2},
    {"weighted", [](const Nested<CircleArc>& a, const Nested<CircleArc>& b, real) {
       Array<signed char> weights;
       for (int i = 0; i < a.size(); i++) weights.append(2);
       for (int i = 0; i < b.size(); i++) weights.append(-1);
       return split_weighted_circle_arcs(concatenate(a, b), weights.raw(), 0);
     }, 1},
    {"grown", [](const Nested<CircleArc>& a, const Nested<CircleArc>&, real size) {
       return offset_arcs(a, 0.0137 * size);
     }, 4},
    {"shrunk", [](const Nested<CircleArc>& a, const Nested<CircleArc>&, real size) {
       return offset_arcs(a, -0.0071 * size);
     }, 4},
};

// The result of an operation on regions with nearly straight arcs is the
// result on their flat copies, within the operation's grid units of the
// size plus the largest sagitta flattened: no point of either boundary
// farther from the other (corners sharper than a right angle by that over
// the sine of their angle), and the areas within that times both
// perimeters.
void expect_as_flat(const Nested<CircleArc>& a, const Nested<CircleArc>& b) {
  const Flattened fa = flattened(a), fb = flattened(b);
  const Box2 box = bounding_box(concatenate(fa.arcs, fb.arcs));
  const real size = max_component(box.sizes());
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    const Nested<CircleArc> result = op.run(a, b, size), flat = op.run(fa.arcs, fb.arcs, size);
    const real tolerance = op.grid_units * kGrid * size + std::max(fa.sagitta, fb.sagitta);
    EXPECT_LE(boundary_gap(result, flat).scaled, tolerance);
    EXPECT_NEAR(circle_arc_area(result), circle_arc_area(flat), tolerance * (perimeter(result) + perimeter(flat)));
  }
}

TEST(NearStraightArcsTest, RegionOperationsGiveTheResultsOfTheFlatRegions) {
  struct Scale {
    real size;
    Vec2 at;
  };
  // Boards in millimetres, far from the origin and near it, and tiny and huge designs.
  const Scale kScales[] = {{2, Vec2(30.1, 29.4)}, {60, Vec2(40, 35)}, {1e-3, Vec2(0, 0)}, {5e4, Vec2(-1e5, 3e4)}};
  for (const Scale& scale : kScales) {
    for (unsigned seed = 1; seed <= 24; seed++) {
      SCOPED_TRACE(::testing::Message() << "size " << scale.size << " seed " << seed);
      std::mt19937 rng(seed);
      const Nested<CircleArc> a = random_region(rng, scale.at, scale.size);
      const Nested<CircleArc> b = random_region(rng, scale.at, scale.size);
      expect_as_flat(a, b);
    }
  }
}

// A 2 x 0.9 mm rectangle whose first edge, tilted by 1.5e-8 mm, carries the
// bulge of sin(pi) in doubles, beside a disc of radius 0.3: united, the disc
// once moved by 0.0023 mm and the rectangle's corners went onto a 1/256 mm
// grid.
TEST(NearStraightArcsTest, TiltedRectangleWithTheBulgeOfSinPiKeepsTheGrid) {
  const auto rectangle = [](real q) {
    return Array<CircleArc>{CircleArc(29.25940017402172, 28.995600506663322, q),
                            CircleArc(31.25940054655075, 28.995600521551662, 0),
                            CircleArc(31.25940054655075, 29.895600512623787, 0),
                            CircleArc(29.25940017402172, 29.895600512623787, 0)};
  };
  const Array<CircleArc> disc = circle(Vec2(60.123456, 45.654321), 0.3);
  for (const real q : {-1.2246467991473532e-16, -1e-12, -1e-10, 1e-14}) {
    SCOPED_TRACE(q);
    // The grid of a 31 mm box is 2^-28 mm; exact results stay within a grid unit.
    const real grid = 0x1p-28;
    const Nested<CircleArc> alone = split_circle_arcs(region({rectangle(q)}), 0);
    EXPECT_NEAR(circle_arc_area(alone), circle_arc_area(region({rectangle(0)})), 3 * grid);
    EXPECT_LE(boundary_gap(alone, region({rectangle(0)})).largest, grid);
    const Nested<CircleArc> both = split_circle_arcs(region({rectangle(q), disc}), 0);
    EXPECT_LE(boundary_gap(both, region({rectangle(0), disc})).largest, grid);
    EXPECT_NEAR(circle_arc_area(both), circle_arc_area(region({rectangle(0), disc})), 6 * grid);
    expect_as_flat(region({rectangle(q)}), region({disc}));
  }
}

// An arc across the whole input whose circle is too large for the grid
// (radius beyond 2^58 grid units) may still bend by tens of grid units: a
// triangle's diagonal of bulge 1e-8 on a 0.99 box bends by 60.
TEST(NearStraightArcsTest, ArcsTooFlatForAGridCircleKeepTheGrid) {
  const real size = 0.99;
  for (const real q : {1e-8, -1e-8, 1.3e-8, 4e-9}) {
    SCOPED_TRACE(q);
    const Nested<CircleArc> triangle =
        region({{CircleArc(0, 0, q), CircleArc(size, size, 0), CircleArc(0, size, 0)}});
    const Nested<CircleArc> result = split_circle_arcs(triangle, 0);
    EXPECT_LE(boundary_gap(result, triangle).largest, kGrid * size);
    EXPECT_NEAR(circle_arc_area(result), circle_arc_area(triangle), kGrid * size * perimeter(triangle));
  }
}

}  // namespace
}  // namespace geode

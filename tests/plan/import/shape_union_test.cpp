#include "import/shape_union.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geode/exact/split.h"
#include "import/gerber_apertures.h"
#include "import/gerber_plotting.h"
#include "plan/import/gerber_test_support.h"

namespace qvd {
namespace {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;
using testing::expect_same_region;

Nested<CircleArc> disc_of_diameter(const Vec2& centre, double diameter) {
  Nested<CircleArc> area;
  area.append(circle_outline(centre, diameter));
  return area;
}

// A counter-clockwise regular polygon of many straight edges.
Nested<CircleArc> polygon(const Vec2& centre, double radius, int corners) {
  Nested<CircleArc> area;
  area.append_empty();
  for (int k = 0; k < corners; k++) {
    const double a = 2 * M_PI * k / corners;
    area.append_to_back(CircleArc(centre + radius * Vec2(std::cos(a), std::sin(a)), 0));
  }
  return area;
}

// The layers applied one by one, one region operation each.
Nested<CircleArc> one_by_one(const std::vector<ExposureLayer>& layers) {
  Nested<CircleArc> image;
  for (const ExposureLayer& layer : layers) {
    Nested<CircleArc> area = layer.area;
    if (layer.clears) geode::reverse_arcs(area);
    image = geode::split_circle_arcs(geode::concatenate(image, area), 0);
  }
  return image;
}

// Layers combined in groups and merged several runs at a time give the image
// of applying them one after another: many overlapping polarity switches
// (many groups, merged over several levels), clear holes far apart (whose
// contours pass the merges untouched) and one large layer among many small
// ones (a merge tree cut by size).
TEST(ShapeUnionTest, ExposureLayersGiveTheImageOfApplyingThemInOrder) {
  const auto alternating_grid = [] {
    std::vector<ExposureLayer> layers;
    // Sizes a little apart, so that no three circles pass through one point.
    for (int k = 0; k < 360; k++)
      layers.push_back({k % 2 == 1, disc_of_diameter(Vec2(0.3 * (k % 30), 0.29 * (k / 30)), 0.5 + 0.003 * (k % 7))});
    return layers;
  };
  const auto holes_apart = [] {
    std::vector<ExposureLayer> layers{{false, polygon(Vec2(0, 0), 50, 4)}};
    for (int k = 0; k < 200; k++) {
      const Vec2 at(-40 + 8 * (k % 10), -40 + 4 * (k / 10));
      layers.push_back({true, disc_of_diameter(at, 1)});
      if (k % 3 == 0) layers.push_back({false, disc_of_diameter(at, 0.5)});
    }
    return layers;
  };
  const auto large_among_small = [] {
    std::vector<ExposureLayer> layers;
    for (int k = 0; k < 40; k++) layers.push_back({k % 2 == 1, disc_of_diameter(Vec2(0.4 * k, 0), 1)});
    layers.push_back({false, polygon(Vec2(8, 0), 3, 4000)});
    for (int k = 0; k < 40; k++) layers.push_back({k % 2 == 0, disc_of_diameter(Vec2(0.4 * k, 1), 1)});
    return layers;
  };
  const struct {
    const char* name;
    std::vector<ExposureLayer> layers;
  } kCases[] = {
      {"360 dark and clear flashes overlapping on a grid", alternating_grid()},
      {"clear holes far apart in a drawn square, some drawn back", holes_apart()},
      {"one layer of 4000 edges among 80 small ones", large_among_small()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    expect_same_region(apply_exposure_layers(c.layers), one_by_one(c.layers));
  }
}

// Many small shapes near a few large ones: the union of the large ones
// leaves out the small shapes it buries, and the result is that of one
// operation on every shape. Small shapes lie wholly inside, across the
// edge, in a hole of a large shape and on an island inside that hole, and
// across the seam of two large shapes where neither alone holds them.
TEST(ShapeUnionTest, SmallShapesOverLargeOnesGiveTheUnionOfAll) {
  // Edges along the axes, whose boxes are thin.
  const auto square = [](const Vec2& centre, double half) {
    return one_contour({CircleArc(centre + Vec2(-half, -half), 0), CircleArc(centre + Vec2(half, -half), 0),
                        CircleArc(centre + Vec2(half, half), 0), CircleArc(centre + Vec2(-half, half), 0)});
  };
  const auto square_with_hole = [&](const Vec2& centre, double outer, double inner) {
    Nested<CircleArc> hole = square(centre, inner);
    geode::reverse_arcs(hole);
    return geode::concatenate(square(centre, outer), hole);
  };
  const auto discs_on_grid = [](ShapeList& shapes, const Vec2& low, const Vec2& high, double step, double size) {
    for (double x = low.x; x <= high.x; x += step)
      for (double y = low.y; y <= high.y; y += step) shapes.add(circle_outline(Vec2(x, y), size), true);
  };
  const auto strokes_over_bands = [] {
    ShapeList shapes;
    for (int row = 0; row < 20; row++) shapes.add(round_band_outline(Vec2(0, 0.2 * row), Vec2(60, 0.2 * row), 0.15), true);
    // Diagonal strokes within the bands, across their top edge and above.
    for (int k = 0; k < 1000; k++) {
      const Vec2 a(0.5 * (k % 40), 0.25 * (k / 40));
      shapes.add(round_band_outline(a, a + Vec2(0.7, 0.7), 0.15), true);
    }
    return shapes;
  };
  const auto discs_over_hole = [&] {
    ShapeList shapes;
    shapes.add(square_with_hole(Vec2(0, 0), 10, 4));
    discs_on_grid(shapes, Vec2(-8, -8), Vec2(8, 8), 0.5, 0.6);
    return shapes;
  };
  const auto discs_over_island = [&] {
    ShapeList shapes;
    shapes.add(square_with_hole(Vec2(0, 0), 10, 6));
    shapes.add(polygon(Vec2(0, 0), 2, 64), true);
    discs_on_grid(shapes, Vec2(-9, -9), Vec2(9, 9), 0.45, 0.4);
    return shapes;
  };
  const auto discs_over_seam = [&] {
    ShapeList shapes;
    shapes.add(square(Vec2(0, 0), 4), true);
    shapes.add(square(Vec2(4, 0), 4), true);
    discs_on_grid(shapes, Vec2(-3, -2), Vec2(7, 2), 0.4, 0.5);
    return shapes;
  };
  const struct {
    const char* name;
    ShapeList shapes;
  } kCases[] = {
      {"1000 strokes over 20 overlapping bands, across their edge and above", strokes_over_bands()},
      {"discs over a square, its edges and its hole", discs_over_hole()},
      {"discs over a square ring, its hole and an island in the hole", discs_over_island()},
      {"discs over two overlapping squares and their seam", discs_over_seam()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    expect_same_region(union_of_shapes(c.shapes), geode::split_circle_arcs(c.shapes.contours, 0));
  }
}

}  // namespace
}  // namespace qvd

namespace qvd {
namespace {

// A fixed pseudo-random sequence in [0, 1), the same on every platform.
class Sequence {
 public:
  double next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return double(state_ >> 11) * 0x1.0p-53;
  }

 private:
  unsigned long long state_ = 12345;
};

// Fills whose shapes bury one another many times over (their boxes add up
// to far more than the box of them all) are united in rounds that leave out
// what the union so far holds: the result is that of one operation on every
// shape. Strokes in random directions, the same with a hole in the fill whose
// edge they end at, and stroked arcs with rings (shapes with a hole of their
// own) among them.
TEST(ShapeUnionTest, DenseFillsGiveTheUnionOfAll) {
  const auto random_strokes = [](int count, double hole) {
    Sequence random;
    ShapeList shapes;
    while (shapes.size() < count) {
      const Vec2 a(6 * random.next(), 6 * random.next());
      const double angle = 2 * M_PI * random.next(), length = 0.2 + 1.8 * random.next();
      const Vec2 b = a + length * Vec2(std::cos(angle), std::sin(angle));
      // Strokes whose ends lie outside the hole; a few still pass over it.
      if (hole > 0 && (magnitude(a - Vec2(3, 3)) < hole || magnitude(b - Vec2(3, 3)) < hole)) continue;
      shapes.add(round_band_outline(a, b, 0.15), true);
    }
    return shapes;
  };
  const auto arcs_and_rings = [] {
    Sequence random;
    ShapeList shapes;
    for (int k = 0; k < 1200; k++) {
      const Vec2 a(6 * random.next(), 6 * random.next()), b(6 * random.next(), 6 * random.next());
      if (k % 4 == 0) {
        Nested<CircleArc> ring = disc_of_diameter(a, 0.8), inside = disc_of_diameter(a, 0.4);
        geode::reverse_arcs(inside);
        shapes.add(geode::concatenate(ring, inside));
      } else {
        shapes.add(thick_arc_outline(a, a + 0.1 * (b - a), 0.2 * random.next() - 0.1, 0.1));
      }
    }
    return shapes;
  };
  const struct {
    const char* name;
    ShapeList shapes;
  } kCases[] = {
      {"1500 strokes in random directions over 6 mm", random_strokes(1500, 0)},
      {"1500 strokes round a hole of 1 mm radius", random_strokes(1500, 1)},
      {"900 stroked arcs and 300 rings", arcs_and_rings()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    expect_same_region(union_of_shapes(c.shapes), geode::split_circle_arcs(c.shapes.contours, 0));
  }
}

}  // namespace
}  // namespace qvd

namespace qvd {
namespace {

// Merges let a contour pass untouched when no arc of another part comes near
// its box and no other part covers it, though the box of another part's
// outline may hold it: the result is still that of one operation on every
// shape. Discs in the gaps of one long winding outline (outside it, within
// its box), and discs inside a large polygon (inside another part, far from
// its arcs), on its edge and around it.
TEST(ShapeUnionTest, ContoursWithinTheBoxOfAnotherPartsOutlineGiveTheUnionOfAll) {
  const auto serpentine_with_discs = [] {
    ShapeList shapes;
    for (int row = 0; row <= 20; row++) {
      shapes.add(round_band_outline(Vec2(0, row), Vec2(20, row), 0.1), true);
      if (row < 20) {
        const double x = row % 2 ? 0 : 20;
        shapes.add(round_band_outline(Vec2(x, row), Vec2(x, row + 1), 0.1), true);
      }
    }
    for (int row = 0; row < 20; row++)
      for (int k = 0; k < 80; k++) {
        // Two rows in each gap; every seventh disc on a bar.
        const double y = k % 7 ? row + (k % 2 ? 0.35 : 0.65) : row + 0.05;
        shapes.add(circle_outline(Vec2(0.25 * k + 0.125, y), 0.2), true);
      }
    return shapes;
  };
  // The polygon's arcs outnumber the discs' near it, so no disc is left out
  // before the merges; it fills a leaf of its own.
  const auto discs_in_a_large_polygon = [] {
    ShapeList shapes;
    shapes.add(polygon(Vec2(0, 0), 5, 2000), true);
    for (int i = 0; i < 16; i++)
      for (int j = 0; j < 16; j++) shapes.add(circle_outline(Vec2(0.8 * i - 6.1, 0.8 * j - 6.3), 0.3), true);
    return shapes;
  };
  const struct {
    const char* name;
    ShapeList shapes;
  } kCases[] = {
      {"discs in the gaps of a serpentine and on its bars", serpentine_with_discs()},
      {"discs inside, on and around a polygon of 2,000 corners", discs_in_a_large_polygon()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.shapes.contours.flat.size(), 2048);  // several leaves, merged
    expect_same_region(union_of_shapes(c.shapes), geode::split_circle_arcs(c.shapes.contours, 0));
  }
}

}  // namespace
}  // namespace qvd

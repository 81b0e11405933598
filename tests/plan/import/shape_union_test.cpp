#include "import/shape_union.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geode/exact/split.h"
#include "import/gerber_apertures.h"

namespace qvd {
namespace {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;

Nested<CircleArc> disc(const Vec2& centre, double diameter) {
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

// The area of what lies in one region and not in the other, both ways.
double difference_area(const Nested<CircleArc>& a, const Nested<CircleArc>& b) {
  Nested<CircleArc> ra = a, rb = b;
  geode::reverse_arcs(ra);
  geode::reverse_arcs(rb);
  return geode::circle_arc_area(geode::split_circle_arcs(geode::concatenate(a, rb), 0)) +
         geode::circle_arc_area(geode::split_circle_arcs(geode::concatenate(b, ra), 0));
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
      layers.push_back({k % 2 == 1, disc(Vec2(0.3 * (k % 30), 0.29 * (k / 30)), 0.5 + 0.003 * (k % 7))});
    return layers;
  };
  const auto holes_apart = [] {
    std::vector<ExposureLayer> layers{{false, polygon(Vec2(0, 0), 50, 4)}};
    for (int k = 0; k < 200; k++) {
      const Vec2 at(-40 + 8 * (k % 10), -40 + 4 * (k / 10));
      layers.push_back({true, disc(at, 1)});
      if (k % 3 == 0) layers.push_back({false, disc(at, 0.5)});
    }
    return layers;
  };
  const auto large_among_small = [] {
    std::vector<ExposureLayer> layers;
    for (int k = 0; k < 40; k++) layers.push_back({k % 2 == 1, disc(Vec2(0.4 * k, 0), 1)});
    layers.push_back({false, polygon(Vec2(8, 0), 3, 4000)});
    for (int k = 0; k < 40; k++) layers.push_back({k % 2 == 0, disc(Vec2(0.4 * k, 1), 1)});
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
    const Nested<CircleArc> image = apply_exposure_layers(c.layers), expected = one_by_one(c.layers);
    const double area = geode::circle_arc_area(expected);
    ASSERT_GT(area, 0);
    // Within the rounding of many operations to their grids; a flash wrongly
    // kept or lost changes far more.
    EXPECT_NEAR(geode::circle_arc_area(image), area, 1e-7 * area);
    EXPECT_NEAR(difference_area(image, expected), 0, 1e-7 * area);
    EXPECT_EQ(image.size(), expected.size());
  }
}

}  // namespace
}  // namespace qvd

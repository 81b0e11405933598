#include <cctype>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "geode/core/format.h"
#include "geode/exact/split.h"
#include "import/gerber_state.h"
#include "import/shape_union.h"
#include "support/generated_gerber.h"
#include "support/region_difference.h"

namespace qvd::testing {
namespace {

using geode::CircleArc;
using geode::Nested;

// Square pads with round drill holes under a hatch of long strokes 0.3 mm
// wide that bury them many times over, and a short thin stroke in every
// hole, clear of its edge: copper that only the exact test of a hole keeps.
std::string hatched_pads_gerber(int side) {
  std::string text = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10R,2.8X2.8X0.8*%\n%ADD11C,0.3*%\n%ADD12C,0.1*%\nD10*\n";
  for (int i = 0; i < side; i++)
    for (int j = 0; j < side; j++) text += coordinate(Vec2(3.0 * i, 3.0 * j)) + "D03*\n";
  text += "D11*\n";
  const double far = 3.0 * side - 1.7;
  for (int row = 0; row < side; row++)
    for (int k = 0; k < 10; k++)
      for (const double o : {3.0 * row - 0.9 - 0.03 * k, 3.0 * row + 0.9 + 0.03 * k}) {
        text += coordinate(Vec2(-1.3, o)) + "D02*\n" + coordinate(Vec2(far, o)) + "D01*\n";
        text += coordinate(Vec2(o, -1.3)) + "D02*\n" + coordinate(Vec2(o, far)) + "D01*\n";
      }
  text += "D12*\n";
  for (int i = 0; i < side; i++)
    for (int j = 0; j < side; j++) {
      const Vec2 c(3.0 * i, 3.0 * j);
      text += coordinate(c + Vec2(-0.1, 0.05)) + "D02*\n" + coordinate(c + Vec2(0.1, 0.05)) + "D01*\n";
    }
  return text + "M02*\n";
}

struct LayerCase {
  const char* name;
  std::string (*gerber)();
};

void PrintTo(const LayerCase& c, std::ostream* out) { *out << c.name; }

class LayerUnionTest : public ::testing::TestWithParam<LayerCase> {};

// The union of a layer's shapes, which leaves out what the union so far
// buries, passes far contours through its merges and unites dense fills in
// rounds, is the set the plain union of the same shapes gives: what lies in
// one and not in the other holds no point deeper than the rounding.
TEST_P(LayerUnionTest, UnionOfTheLayersShapesIsTheirPlainUnion) {
  GerberState state;
  read_gerber_blocks(state, GetParam().gerber());
  ASSERT_EQ(state.error, "");
  ASSERT_TRUE(state.layers.empty());  // one dark layer, its shapes uncombined
  ASSERT_GT(state.layer.contours.flat.size(), 1024);  // leaves, merged
  const Nested<CircleArc> united = union_of_shapes(state.layer);
  const Nested<CircleArc> plain = geode::split_circle_arcs(state.layer.contours, 0);
  const Nested<CircleArc> deep = deep_difference(united, plain);
  EXPECT_EQ(deep.size(), 0) << "area " << geode::circle_arc_area(deep) << " mm^2 of the difference lies deeper than "
                            << rounding_depth(united, plain) << " mm; union "
                            << geode::format("%.6f", geode::circle_arc_area(united)) << ", plain union "
                            << geode::format("%.6f", geode::circle_arc_area(plain));
}

// Layers of the kinds the benchmarks read, smaller, at other places and
// seeds; crowded text overlaps everywhere, as on assembly drawings.
const LayerCase kLayers[] = {
    {"silk text", [] { return silk_text_gerber(60, 1, Vec2(0.37, 0.61)); }},
    {"crowded silk text", [] { return silk_text_gerber(90, 0.5, Vec2(-3.1, 2.7)); }},
    {"assembly drawing", [] { return assembly_gerber(50, Vec2(-1.3, 0.9)); }},
    {"dense copper with a pour", [] { return dense_copper_gerber(900, 7); }},
    {"dense copper of another seed", [] { return dense_copper_gerber(800, 11); }},
    {"panel of two boards", [] { return panel_gerber(2, Vec2(0.1, 0.2)); }},
    {"drill drawing", [] { return drill_drawing_gerber(250, Vec2(0.3, 0.4)); }},
    {"hatched pads with round holes", [] { return hatched_pads_gerber(6); }},
};

INSTANTIATE_TEST_SUITE_P(GeneratedLayers, LayerUnionTest, ::testing::ValuesIn(kLayers),
                         [](const ::testing::TestParamInfo<LayerCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace qvd::testing

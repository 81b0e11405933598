// The board regions the cutting profiles follow, and the copper around the
// traces a clearing tool would remove.
#include <gtest/gtest.h>

#include "geometry/arc_transforms.h"
#include "operations/pcb_cut_builder.h"
#include "plan/operations/operation_test_support.h"

namespace qvd::testing {
namespace {


// Sets the input properties of a PCBCutBuilder, pulls the regions computed from them, and checks
// those by area and by winding number at chosen points, so that both a wrong size and a wrong
// place show up. Outline and holes shape the exterior, the cut-outs and the board region; the
// traces, tool radius, clearance and threshold go into the clearing region. Contour direction
// matters on input: clockwise contours open the board, counter-clockwise holes add to it. The last
// tests cover properties shared through a manager and values that must survive an unrelated
// change.
struct CutBuilderCase {
  const char* name;
  Nested<CircleArc> outline, holes;
  real exterior_area, interior_area;
  // Points that must lie inside (winding > 0) the exterior or the cut-outs,
  // or outside them.
  std::vector<Vec2> in_exterior, out_of_exterior, in_cutouts, out_of_cutouts;
};

TEST(PCBCutBuilderTest, BoardShapeAndOpenings) {
  const Array<CircleArc> board = square(0, 0, 10, 10);
  const Array<CircleArc> slot = reversed(square(2, 2, 4, 8));
  // The slot is 2 by 6, hence 12. A unit disc centred on the edge x = 10 has half its area outside
  // the board, which adds pi / 2 to the exterior. Centred on the slot's end at y = 8, half of it
  // covers the slot and takes pi / 2 from the cut-out.
  const CutBuilderCase cases[] = {
      {"empty", {}, {}, 0, 0, {}, {Vec2(1, 1)}, {}, {Vec2(1, 1)}},
      {"clockwise slot is an interior cut-out", nested({board, slot}), {}, 100, 12,
       {Vec2(3, 5), Vec2(8, 8)}, {Vec2(11, 5)}, {Vec2(3, 5)}, {Vec2(8, 8)}},
      {"clockwise hole becomes an opening", nested({board}), nested({reversed(disc(Vec2(7, 5), 1))}), 100, kPi,
       {Vec2(7, 5)}, {}, {Vec2(7, 5)}, {Vec2(3, 5)}},
      {"counter-clockwise hole inside merges", nested({board}), nested({disc(Vec2(7, 5), 1)}), 100, 0,
       {Vec2(7, 5)}, {}, {}, {Vec2(7, 5)}},
      {"counter-clockwise hole on the edge widens the exterior", nested({board}), nested({disc(Vec2(10, 5), 1)}),
       100 + kPi / 2, 0, {Vec2(10.5, 5)}, {Vec2(10.5, 6.5)}, {}, {Vec2(10.5, 5)}},
      {"counter-clockwise hole over a slot shrinks the cut-out", nested({board, slot}),
       nested({disc(Vec2(3, 8), 1)}), 100, 12 - kPi / 2, {}, {}, {Vec2(3, 5)}, {Vec2(3, 7.5)}},
  };
  for (const CutBuilderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto builder = make_operation<PCBCutBuilder>();
    builder->outline->set(c.outline);
    builder->holes->set(c.holes);
    const Nested<CircleArc> cutouts = builder->interior_cutouts_value->pull();
    const Nested<CircleArc> exterior = builder->exterior_region_value->pull();
    EXPECT_NEAR(circle_arc_area(exterior), c.exterior_area, 1e-3);
    EXPECT_NEAR(circle_arc_area(cutouts), c.interior_area, 1e-3);
    // Cut-outs come back counter-clockwise even though the slot went in clockwise. The total area
    // alone could hide a contour with the wrong sign.
    for (const auto contour : cutouts) EXPECT_GT(circle_arc_area(contour), 0);
    for (const Vec2& p : c.in_exterior) EXPECT_GT(winding_number(exterior, p), 0) << p;
    for (const Vec2& p : c.out_of_exterior) EXPECT_EQ(winding_number(exterior, p), 0) << p;
    for (const Vec2& p : c.in_cutouts) EXPECT_GT(winding_number(cutouts, p), 0) << p;
    for (const Vec2& p : c.out_of_cutouts) EXPECT_EQ(winding_number(cutouts, p), 0) << p;
  }
}

TEST(PCBCutBuilderTest, SlotIsOneRegionAndTheExteriorOneContour) {
  const auto builder = make_operation<PCBCutBuilder>();
  builder->outline->set(nested({square(0, 0, 10, 10), reversed(square(2, 2, 4, 8))}));
  EXPECT_EQ(builder->exterior_region_value->pull().size(), 1);
  EXPECT_EQ(builder->interior_cutouts_value->pull().size(), 1);
  // The board region keeps the slot as a second contour, which the exterior drops.
  EXPECT_EQ(builder->board_region_value->pull().size(), 2);
}

struct ClearingCase {
  const char* name;
  Array<CircleArc> board;
  real clearance, threshold;
  bool band;  // a band around the trace rather than the whole area
};

// The band reaches 0.1 + 0.6 = 0.7 from the middle of the trace. The 0.5 high box grows to 1.0,
// only 0.5 to either side, so no band fits and the whole area is cleared.
TEST(PCBCutBuilderTest, ClearingRegionIsABandOnlyWhenItFits) {
  // A 0.2 wide trace across the board; tool radius 0.1 grows the area by 0.25.
  const ClearingCase cases[] = {
      {"band of 0.6", square(0, 0, 10, 10), 0.6, 0.1, true},
      {"band without closing", square(0, 0, 10, 10), 0.6, 0, true},
      {"infinite clearance clears everything", square(0, 0, 10, 10), kInf, 0.1, false},
      {"0.6 on a 1 mm box gives no band", square(0, 0, 10, 0.5), 0.6, 0.1, false},
  };
  for (const ClearingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto builder = make_operation<PCBCutBuilder>();
    const Box2 box = arcs_bounding_box(c.board);
    const real mid = 0.5 * (box.min.y + box.max.y);
    // The trace overshoots the grown area at both ends, so the band is two plain strips without
    // end caps and its area is simply width times length.
    const Nested<CircleArc> trace = nested({square(-1, mid - 0.1, 11, mid + 0.1)});
    builder->outline->set(nested({c.board}));
    builder->traces->set(trace);
    builder->min_trace_tool_radius->set(0.1);
    builder->trace_clearance->set(c.clearance);
    builder->thin_feature_threshold->set(c.threshold);
    const Nested<CircleArc>& area = builder->trace_area_value->pull();
    const Box2 area_box = arcs_bounding_box(area);
    EXPECT_NEAR(area_box.min.x, -0.25, 1e-3);
    const Nested<CircleArc> clearing = builder->clearing_region_value->pull();
    EXPECT_EQ(winding_number(clearing, Vec2(5, mid)), 0);  // never the trace
    EXPECT_GT(winding_number(clearing, Vec2(5, mid + 0.4)), 0);
    const real trace_inside = 0.2 * (area_box.max.x - area_box.min.x);
    // For the 10 wide board the grown area is 10.5 long, so the band measures 2 * 0.6 * 10.5 =
    // 12.6.
    const real expected = c.band ? 2 * c.clearance * (area_box.max.x - area_box.min.x)
                                 : circle_arc_area(area) - trace_inside;
    EXPECT_NEAR(circle_arc_area(clearing), expected, 0.01);
    if (c.band) {
      EXPECT_EQ(winding_number(clearing, Vec2(5, mid + c.clearance + 0.2)), 0);
    }
  }
}

TEST(PCBCutBuilderTest, ClosingJoinsBandsAcrossNarrowGaps) {
  // Two traces 1.4 apart with clearance 0.6 leave a 0.2 gap between their
  // bands: closed with the threshold, open without it.
  for (const real threshold : {0.1, 0.0}) {
    SCOPED_TRACE(threshold);
    const auto builder = make_operation<PCBCutBuilder>();
    builder->outline->set(nested({square(0, 0, 10, 10)}));
    // The point tested below, y = 4.9, lies 0.7 from both traces. The clearance is left at its
    // starting value here; at 0.7 or more the bands would meet without any closing and the open
    // case would fail.
    builder->traces->set(nested({square(1, 4, 9, 4.2), square(1, 5.6, 9, 5.8)}));
    builder->min_trace_tool_radius->set(0.1);
    builder->thin_feature_threshold->set(threshold);
    const Nested<CircleArc>& clearing = builder->clearing_region_value->pull();
    EXPECT_EQ(winding_number(clearing, Vec2(5, 4.9)) > 0, threshold > 0);
  }
}

TEST(PCBCutBuilderTest, ParametersAreSharedByNameAndNeverNegative) {
  const Ref<geode::PropManager> manager = geode::new_<geode::PropManager>();
  // Added before the builder exists, so the builder has to take over this very property, with its
  // value 2.0, instead of adding its own.
  const Ref<geode::Prop<double>> clearance = manager->get_or_add<double>("trace_clearance", 2.0);
  const auto builder = geode::new_<PCBCutBuilder>(*manager);
  EXPECT_EQ(builder->trace_clearance.get(), clearance.get());
  EXPECT_EQ(builder->trace_clearance->pull(), 2.0);
  EXPECT_EQ(builder->thin_feature_threshold->pull(), 0.1);
  EXPECT_EQ(builder->min_trace_tool_radius->pull(), kInf);
  // A negative value is raised to zero rather than refused, also when set through the manager's
  // property.
  clearance->set(-1);
  EXPECT_EQ(clearance->pull(), 0.0);
  builder->thin_feature_threshold->set(-0.5);
  EXPECT_EQ(builder->thin_feature_threshold->pull(), 0.0);
}

TEST(PCBCutBuilderTest, ChangingTheTracesKeepsTheCutRegions) {
  const auto builder = make_operation<PCBCutBuilder>();
  builder->outline->set(nested({square(0, 0, 10, 10)}));
  builder->min_trace_tool_radius->set(0.1);
  // The address stands for the cached result: an equal region computed afresh would normally sit
  // elsewhere. The pointer is only compared, never read through.
  const CircleArc* before = builder->exterior_region_value->pull().flat.data();
  // Pulled once before the traces change, so the last check also proves that an already computed
  // clearing region is brought up to date.
  builder->clearing_region_value->pull();
  builder->traces->set(nested({square(1, 1, 2, 2)}));
  EXPECT_EQ(builder->exterior_region_value->pull().flat.data(), before);
  EXPECT_GT(winding_number(builder->clearing_region_value->pull(), Vec2(2.3, 1.5)), 0);
}

}  // namespace
}  // namespace qvd::testing

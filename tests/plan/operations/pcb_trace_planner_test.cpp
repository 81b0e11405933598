// Isolating and clearing a board side's copper with a list of tools.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "operations/pcb_trace_planner.h"
#include "plan/operations/operation_test_support.h"

namespace qvd::testing {
namespace {

using Step = PCBTracePlanner::TraceClearingStep;

Ref<PCBTracePlanner> planner(const Nested<CircleArc>& outline, const Nested<CircleArc>& traces,
                             real clearance, geode::Array<MachiningProperties> tools) {
  const auto p = geode::new_<PCBTracePlanner>();
  p->outlines->set(outline);
  p->traces->set(traces);
  p->trace_depth->set(-0.1);
  p->min_trace_clearance->set(clearance);
  p->tools->set(std::move(tools));
  return p;
}

// How often each computed value of the steps turned stale: a value that never
// turns stale is never computed again.
struct StaleCounter {
  std::map<const void*, int> counts;
  std::vector<Ref<geode::Listen>> listeners;
  void watch(const geode::ValueBase& value) {
    counts[&value] = 0;
    listeners.push_back(geode::listen(value, [this, &value] { counts[&value]++; }));
  }
  void watch(const Step& step) {
    watch(*step.toolpaths_value);
    watch(*step.cleared_region_value);
    watch(*step.unisolated_region_value);
  }
  int of(const Step& step) const {
    return counts.at(step.toolpaths_value.get()) + counts.at(step.cleared_region_value.get()) +
           counts.at(step.unisolated_region_value.get());
  }
};

// The smallest distance from a vertex of the paths to the region's boundary.
real closest_vertex(const Nested<CircleArc>& paths, const Nested<CircleArc>& region) {
  real least = kInf;
  for (const CircleArc& v : paths.flat) least = std::min(least, boundary_distance(region, v.x));
  return least;
}

TEST(PCBTracePlannerTest, NoToolsPlanNothing) {
  const auto p = planner(nested({square(0, 0, 10, 10)}), nested({square(1, 1, 2, 2)}), 0.3, {});
  EXPECT_TRUE(p->steps->pull().empty());
  EXPECT_TRUE(p->gcode_value->pull().empty());
  EXPECT_TRUE(p->unisolated_region_value->pull().empty());
}

TEST(PCBTracePlannerTest, BoardAreaAndTracesOnIt) {
  struct Case {
    const char* name;
    Nested<CircleArc> holes;
    real board_area, trace_area;
  };
  // A trace from x = -2 to 4 over a hole at (3, 5): 2 mm of it lie off the board.
  const Array<CircleArc> hole = disc(Vec2(3, 5), 0.5);
  const Case cases[] = {
      {"no holes", {}, 100, 4 * 1},
      {"clockwise holes stay board area", nested({reversed(hole)}), 100, 4},
      {"counter-clockwise holes are cut out", nested({hole}), 100 - kPi / 4, 4 - kPi / 4},
      // Under the trace, left of the board: no board area, no board copper.
      {"clockwise holes off the board add nothing", nested({reversed(disc(Vec2(-1, 5), 0.5))}), 100, 4},
      {"clockwise holes across the edge count inside it", nested({reversed(disc(Vec2(0, 5), 0.5))}), 100, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = planner(nested({square(0, 0, 10, 10)}),
                           nested({square(-2, 4.5, 3, 5.5), square(2, 4.5, 4, 5.5)}), 0, {});
    p->holes->set(c.holes);
    EXPECT_NEAR(circle_arc_area(p->board_area_value->pull()), c.board_area, 1e-3);
    EXPECT_EQ(p->trace_union_value->pull().size(), 1);  // the overlapping traces merge
    EXPECT_NEAR(circle_arc_area(p->trace_union_value->pull()), 6, 1e-3);
    EXPECT_NEAR(circle_arc_area(p->board_traces_value->pull()), c.trace_area, 1e-3);
  }
}

TEST(PCBTracePlannerTest, IsolationRingThenClearing) {
  // Radius 0.2 with clearance 0.3: 0.4 >= 0.3, so the first tool rings the
  // trace at 0.2; the second clears, because the first has cut.
  const Nested<CircleArc> trace = nested({square(4, 4, 6, 6)});
  const auto p = planner(nested({square(0, 0, 10, 10)}), trace, 0.3, {make_tool(0.2, 1), make_tool(0.1, 2)});
  const PCBTracePlanner::Steps& steps = p->steps->pull();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_TRUE(steps[0]->isolation_pass.pull());
  EXPECT_FALSE(steps[1]->isolation_pass.pull());
  const Nested<CircleArc>& ring = steps[0]->toolpaths_value->pull();
  ASSERT_EQ(ring.size(), 1);
  // 0.002 farther out, so that arcs written as lines keep off the copper.
  for (const CircleArc& v : ring.flat) EXPECT_NEAR(boundary_distance(trace, v.x), 0.202, 1e-3);
  // The clearing paths keep the small tool off the copper and stay near it:
  // a band of max(2.5 r, 0.3) = 0.3 that the ring mostly covered already.
  const Nested<CircleArc>& clearing = steps[1]->toolpaths_value->pull();
  EXPECT_GE(closest_vertex(clearing, trace), 0.1 - 1e-3);
  for (const CircleArc& v : clearing.flat) EXPECT_EQ(winding_number(trace, v.x), 0);
  EXPECT_TRUE(p->unisolated_region_value->pull().empty());
  const std::vector<std::string> programs = p->gcode_value->pull();
  ASSERT_EQ(programs.size(), 2u);
  EXPECT_FALSE(programs[0].empty());
  for (const std::string& program : programs) simulate_cuts(program);
}

TEST(PCBTracePlannerTest, ClearingStaysInABandAroundTheTraces) {
  // Radius 0.1 with clearance 0.3: a clearing step, width 0.3.
  const Nested<CircleArc> trace = nested({square(4, 4, 6, 6)});
  const auto p = planner(nested({square(0, 0, 10, 10)}), trace, 0.3, {make_tool(0.1)});
  const Ref<Step> step = p->steps->pull()[0];
  EXPECT_FALSE(step->isolation_pass.pull());
  EXPECT_NEAR(step->clearing_width.pull(), 0.3, 1e-12);
  const Nested<CircleArc>& cleared = step->cleared_region_value->pull();
  EXPECT_GT(winding_number(cleared, Vec2(5, 6.15)), 0);
  EXPECT_EQ(winding_number(cleared, Vec2(5, 6.6)), 0);
  EXPECT_EQ(winding_number(cleared, Vec2(1, 1)), 0);
}

TEST(PCBTracePlannerTest, ClearingCutsOnlyWhereItsToolReachesTheAreaLeft) {
  // Two traces 0.25 apart: the 0.4 mm ring cannot enter the gap, and a 1 mm
  // tool cannot reach into it either, so it cuts nothing. Around a trace with
  // an inside corner, a 0.8 mm clearing tool leaves the corner, and a 0.2 mm
  // one goes in there.
  struct Case {
    const char* name;
    Nested<CircleArc> traces;
    real clearance, first, second;
    bool second_cuts;
  };
  const Case cases[] = {
      {"a gap narrower than both tools", nested({square(3, 3, 5, 7), square(5.25, 3, 7, 7)}), 0.4, 0.2, 0.5,
       false},
      {"an inside corner", nested({square(3, 3, 4, 7), square(3, 3, 7, 4)}), 1.0, 0.4, 0.1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = planner(nested({square(0, 0, 10, 10)}), c.traces, c.clearance,
                           {make_tool(c.first, 1), make_tool(c.second, 2)});
    const std::vector<std::string> programs = p->gcode_value->pull();
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_FALSE(programs[0].empty());
    EXPECT_EQ(!programs[1].empty(), c.second_cuts);
  }
}

TEST(PCBTracePlannerTest, InfiniteClearanceClearsTheWholeBoard) {
  const Nested<CircleArc> trace = nested({square(2, 2, 4, 4)});
  const auto p = planner(nested({square(0, 0, 6, 6)}), trace, kInf, {make_tool(0.2)});
  const Ref<Step> step = p->steps->pull()[0];
  EXPECT_FALSE(step->isolation_pass.pull());
  EXPECT_EQ(step->clearing_width.pull(), kInf);
  const Nested<CircleArc>& cleared = step->cleared_region_value->pull();
  for (const Vec2& corner : {Vec2(0.05, 0.05), Vec2(5.95, 5.95), Vec2(3, 4.1), Vec2(1, 3)})
    EXPECT_GT(winding_number(cleared, corner), 0) << corner;
  EXPECT_GE(closest_vertex(step->toolpaths_value->pull(), trace), 0.2 - 1e-3);
}

TEST(PCBTracePlannerTest, OnlyCopperJoiningTwoTracesIsUnisolated) {
  // A U-shaped trace with a 0.15 slot and two traces 0.15 apart: a tool of
  // diameter 0.2 enters neither gap. The slot's copper touches one trace only.
  const Nested<CircleArc> traces = nested({square(2, 2, 3, 6), square(3.15, 2, 4.15, 6), square(2, 2, 4.15, 3),
                                           square(6, 2, 7, 6), square(7.15, 2, 8.15, 6)});
  const auto p = planner(nested({square(0, 0, 10, 8)}), traces, 0.5, {make_tool(0.1)});
  const Nested<CircleArc>& unisolated = p->unisolated_region_value->pull();
  EXPECT_EQ(winding_number(unisolated, Vec2(3.075, 4.5)), 0);
  EXPECT_GT(winding_number(unisolated, Vec2(7.075, 4.5)), 0);
  EXPECT_GT(circle_arc_area(unisolated), 0.3);
  EXPECT_LT(circle_arc_area(unisolated), 0.61);
}

TEST(PCBTracePlannerTest, ABoardWithoutAnOutlineOrOfMetresIsAnError) {
  struct Case {
    const char* name;
    Nested<CircleArc> outline, holes;
    const char* message;
  };
  const char* no_outline =
      "The board has no outline, so there is nothing to plan: add the board's outline layer (its edge cuts).";
  const Case cases[] = {
      {"no outline", {}, {}, no_outline},
      {"an outline whose holes take it all", nested({square(0, 0, 10, 10)}), nested({square(-1, -1, 11, 11)}),
       no_outline},
      {"an outline of clockwise contours only", nested({reversed(square(0, 0, 10, 10))}), {}, no_outline},
      {"a board read in inches as millimetres, 25.4 times too large", nested({square(0, 0, 2540, 2032)}), {},
       "The board measures 2540 by 2032 mm, too large to plan: check the units of the design files."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = planner(c.outline, nested({square(4, 4, 6, 6)}), 0.3, {make_tool(0.2)});
    p->holes->set(c.holes);
    for (const auto& pull : {std::function<void()>([&] { p->gcode_value->pull(); }),
                             std::function<void()>([&] { p->unisolated_region_value->pull(); })}) {
      try {
        pull();
        ADD_FAILURE() << "no error";
      } catch (const geode::ValueError& error) {
        EXPECT_EQ(error.what(), std::string(c.message));
      }
    }
  }
}

TEST(PCBTracePlannerTest, AnOutlineSetAfterTheErrorPlansTheBoard) {
  const auto p = planner({}, nested({square(4, 4, 6, 6)}), 0.3, {make_tool(0.2, 1), make_tool(0.5, 2)});
  EXPECT_THROW(p->gcode_value->pull(), geode::ValueError);
  EXPECT_EQ(p->steps->pull().size(), 2u);
  p->outlines->set(nested({square(0, 0, 10, 10)}));
  const std::vector<std::string> programs = p->gcode_value->pull();
  ASSERT_EQ(programs.size(), 2u);
  EXPECT_FALSE(programs[0].empty());
  EXPECT_TRUE(p->steps->pull()[0]->isolation_pass.pull());
  EXPECT_FALSE(p->steps->pull()[1]->isolation_pass.pull());
}

TEST(PCBTracePlannerTest, CopperAtTheBoardEdgeIsRingedAtMostARadiusPastIt) {
  // The trace runs off the left edge. The steps offset the copper on the
  // board outwards, so there the tool centre runs outside the outline, by
  // the radius (and the 0.002 mm the paths keep from the copper) at most:
  // the board's own edge cut takes that stock away. A pad drilled off the
  // right edge (a hole, as the board plans pass it, clockwise) is no board
  // copper: it is not ringed either.
  struct Case {
    const char* name;
    real clearance, radius;
    bool isolation;
  };
  const Case cases[] = {
      {"isolation ring", 0.3, 0.2, true},
      {"clearing in a band", 0.3, 0.1, false},
      {"clearing the whole board", kInf, 0.1, false},
  };
  const Nested<CircleArc> outline = nested({square(0, 0, 10, 10)});
  for (const Case& c : cases)
    for (const bool pad_off_board : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (pad_off_board ? ", a drilled pad off the board" : ""));
      Nested<CircleArc> traces = nested({square(-2, 4, 5, 6)});
      if (pad_off_board) traces.append(disc(Vec2(11, 5), 1));
      const auto p = planner(outline, traces, c.clearance, {make_tool(c.radius)});
      if (pad_off_board) p->holes->set(nested({reversed(disc(Vec2(11, 5), 0.5))}));
      const Ref<Step> step = p->steps->pull()[0];
      EXPECT_EQ(step->isolation_pass.pull(), c.isolation);
      real farthest = 0;
      for (const auto path : step->toolpaths_value->pull())
        for (int i = 0; i + 1 < path.size(); i++) {
          const CutMove move{Vec3(path[i].x.x, path[i].x.y, -1), Vec3(path[i + 1].x.x, path[i + 1].x.y, -1),
                             path[i].q};
          for (const Vec2& point : track_points(move, 0.01))
            if (winding_number(outline, point) == 0) farthest = std::max(farthest, boundary_distance(outline, point));
        }
      EXPECT_GT(farthest, 0.5 * c.radius);
      EXPECT_LE(farthest, c.radius + 0.0025);
    }
}

TEST(PCBTracePlannerTest, RetoolingKeepsTheStepsThatStay) {
  const auto p = planner(nested({square(0, 0, 10, 10)}), nested({square(4, 4, 6, 6)}), 0.3,
                         {make_tool(0.2, 1), make_tool(0.1, 2), make_tool(0.05, 3)});
  const PCBTracePlanner::Steps before = p->steps->pull();
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(before[1]->previous.get(), before[0].get());
  EXPECT_EQ(before[2]->previous.get(), before[1].get());
  p->gcode_value->pull();
  p->unisolated_region_value->pull();
  StaleCounter counter;
  for (const auto& step : before) counter.watch(*step);
  counter.watch(*p->gcode_value);

  // An equal list: nothing runs, nothing turns stale.
  p->tools->set({make_tool(0.2, 1), make_tool(0.1, 2), make_tool(0.05, 3)});
  EXPECT_EQ(counter.counts[p->gcode_value.get()], 0);

  // Three to two: the first two steps stay with their caches.
  p->tools->set({make_tool(0.2, 1), make_tool(0.1, 2)});
  const PCBTracePlanner::Steps& after = p->steps->pull();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].get(), before[0].get());
  EXPECT_EQ(after[1].get(), before[1].get());
  EXPECT_EQ(counter.of(*before[0]) + counter.of(*before[1]), 0);
  EXPECT_EQ(p->gcode_value->pull().size(), 2u);

  // A new feed rate changes the program but recomputes no region.
  MachiningProperties faster = make_tool(0.2, 1);
  faster.xy_feed_rate = 900;
  p->tools->set({faster, make_tool(0.1, 2)});
  EXPECT_EQ(counter.of(*before[0]) + counter.of(*before[1]), 0);
  EXPECT_NE(p->gcode_value->pull()[0].find("F900"), std::string::npos);

  // A new radius of the second tool retools the second step only.
  p->tools->set({faster, make_tool(0.12, 2)});
  EXPECT_EQ(counter.of(*before[0]), 0);
  EXPECT_GT(counter.of(*before[1]), 0);
  EXPECT_GE(closest_vertex(after[1]->toolpaths_value->pull(), nested({square(4, 4, 6, 6)})), 0.12 - 1e-3);
}

TEST(PCBTracePlannerTest, ARejectedToolStillSignalsTheSteps) {
  const auto p = planner(nested({square(0, 0, 10, 10)}), nested({square(4, 4, 6, 6)}), 0.3, {make_tool(0.2)});
  const Ref<Step> step = p->steps->pull()[0];
  step->tool->set_allowed({make_tool(0.2)});
  const std::vector<std::string> before = p->gcode_value->pull();
  EXPECT_THROW(p->tools->set({make_tool(0.3)}), geode::ValueError);
  EXPECT_EQ(step->tool->pull(), make_tool(0.2));
  EXPECT_EQ(p->gcode_value->pull(), before);
  EXPECT_EQ(p->steps->pull().size(), 1u);
}

TEST(PCBTracePlannerTest, TheSameBoardGivesTheSamePrograms) {
  const Nested<CircleArc> traces =
      nested({square(2, 2, 3, 6), disc(Vec2(5, 4), 0.8), square(6, 2, 7, 6), square(2, 6.5, 7, 6.8)});
  std::vector<std::string> first;
  for (int run = 0; run < 2; run++) {
    const auto p = planner(nested({square(0, 0, 9, 9)}), traces, 0.5, {make_tool(0.2, 1), make_tool(0.08, 2)});
    const std::vector<std::string> programs = p->gcode_value->pull();
    ASSERT_EQ(programs.size(), 2u);
    if (run == 0) first = programs;
    else EXPECT_EQ(programs, first);
  }
  EXPECT_FALSE(first[0].empty());
  EXPECT_FALSE(first[1].empty());
}

}  // namespace
}  // namespace qvd::testing

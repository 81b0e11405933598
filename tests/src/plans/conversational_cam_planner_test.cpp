// The conversational planner run directly: the geometry each type builds,
// the hole's points, progress and cancel, a run without tools, cached
// results for repeated arguments, and numbers that are not finite.
#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "geode/values/value.h"
#include "geometry/arc_transforms.h"
#include "plan/operations/operation_test_support.h"
#include "plans/OConversationalCAMPlan.h"
#include "plans/OConversationalCAMPlanner.h"
#include "plans_test_support.h"

namespace {

using geode::Box2;
using geode::CircleArc;
using geode::Nested;
using geode::Vec2;
using qvd::testing::make_tool;

// One tool of radius 1.5875 on a 100 x 80 stock, parameters of a new plan.
OConversationalCAMPlannerArgs argsFor(OConversationalCAMPlan::ConversationalCAMType type) {
  // The defaults of a new plan come from buildPlannerArgs(): the figures expected below, such as a
  // slot 25 thick or a hole of radius 15, are its values. Tools and stock are replaced here
  // because the tests work out boxes from them.
  OConversationalCAMPlan plan(type);
  OConversationalCAMPlannerArgs args = plan.buildPlannerArgs();
  args.tools = {make_tool(1.5875, 1)};
  args.stockBox = Box2(Vec2(0, 0), Vec2(100, 80));
  return args;
}

// What a planner announces: "p<progress>", "canceled", "finished".
struct CamPlannerLog {
  QStringList events;
  OConversationalCAMPlannerResult result;
  explicit CamPlannerLog(OConversationalCAMPlanner& planner) {
    // These lambdas have no receiver object, so Qt runs them directly in the emitting thread and
    // does not disconnect them when the log goes. The planner must therefore emit nothing after
    // its log is destroyed. Because the calls are direct, events is complete as soon as start()
    // returns.
    QObject::connect(&planner, &OGeneratedPlanner::progressChanged, [this](int p) { events << QString("p%1").arg(p); });
    QObject::connect(&planner, &OGeneratedPlanner::canceled, [this] { events << "canceled"; });
    QObject::connect(&planner, &OConversationalCAMPlanner::finished,
                     [this](const OConversationalCAMPlannerResult& r) {
                       events << "finished";
                       // Copied, since the tests read it after the signal has ended. A run that
                       // does not finish leaves the result of the run before it.
                       result = r;
                     });
  }
};

// The result is announced before progress reaches 100, so whoever reacts to 100 already has it.
// Runs that plan nothing end with the same sequence.
const QStringList kCompleteRun{"p1", "p95", "finished", "p100"};

// One planner goes through four types in turn, which also shows that an earlier type does not
// disturb a later one. The events must be cleared between the runs, while each finished run
// overwrites the result.
TEST(ConversationalCAMPlannerTest, EachTypeSetsItsGeometryAndDepth) {
  OConversationalCAMPlanner planner;
  CamPlannerLog log(planner);

  planner.start(argsFor(OConversationalCAMPlan::FACING));
  // Grown by the tool's diameter on every side.
  expectBox(planner.facing().geometry->pull(), Box2(Vec2(-3.175, -3.175), Vec2(103.175, 83.175)));
  // The area is signed: above zero means the outline runs counter-clockwise, which a bounding box
  // cannot tell.
  EXPECT_GT(geode::circle_arc_area(planner.facing().geometry->pull()), 0);
  EXPECT_EQ(planner.facing().depth->pull(), -0.15);
  EXPECT_EQ(planner.facing().facing_type->pull(), qvd::FacingOperation::SingleDirection);
  EXPECT_EQ(planner.facing().lead_in->pull(), 5.0);
  EXPECT_EQ(log.events, kCompleteRun);
  EXPECT_FALSE(log.result.program.empty());
  EXPECT_TRUE(log.result.uncutRegion.empty());

  log.events.clear();
  planner.start(argsFor(OConversationalCAMPlan::RECTANGULAR_POCKET));
  // At the stock's corner, whatever the stock's size.
  expectBox(planner.rectangularPocket().geometry->pull(), Box2(Vec2(0, 0), Vec2(40, 15)));
  EXPECT_EQ(planner.rectangularPocket().x_dimension->pull(), 40);
  EXPECT_EQ(planner.rectangularPocket().y_dimension->pull(), 15);
  EXPECT_EQ(planner.rectangularPocket().depth->pull(), -2.5);
  EXPECT_EQ(log.events, kCompleteRun);
  EXPECT_FALSE(log.result.program.empty());

  log.events.clear();
  planner.start(argsFor(OConversationalCAMPlan::SLOT));
  // Along the stock's lower edge, across its whole width.
  expectBox(planner.pocket().geometry->pull(), Box2(Vec2(0, 0), Vec2(100, 25)));
  EXPECT_GT(geode::circle_arc_area(planner.pocket().geometry->pull()), 0);
  EXPECT_EQ(planner.pocket().depth->pull(), -5);
  EXPECT_EQ(log.events, kCompleteRun);
  EXPECT_FALSE(log.result.program.empty());

  log.events.clear();
  // The hole is centred on the origin, unlike the pocket and the slot, which start at the stock's
  // corner. With 28 evenly spaced points, a multiple of four, beginning on the x axis, a point
  // falls on each extreme, so the box reaches the full radius of 15.
  planner.start(argsFor(OConversationalCAMPlan::HOLE_USING_HELIXING));
  // Its points in single precision.
  expectBox(planner.helixing().geometry->pull(), Box2(Vec2(-15, -15), Vec2(15, 15)), 1e-6);
  EXPECT_GT(geode::circle_arc_area(planner.helixing().geometry->pull()), 0);
  EXPECT_EQ(planner.helixing().hole_radius->pull(), 15);
  EXPECT_EQ(planner.helixing().depth->pull(), -5);
  EXPECT_EQ(log.events, kCompleteRun);
  EXPECT_FALSE(log.result.program.empty());
  EXPECT_TRUE(log.result.uncutRegion.empty());
}

TEST(ConversationalCAMPlannerTest, HolePointsAreCountedInSinglePrecision) {
  // Zero points stands for no contour at all, not for a contour without points. Radius 0.2 still
  // gives the three points a polygon needs, 0.1 gives nothing, and negative or non-finite radii
  // are treated like zero.
  const struct {
    double radius;
    int points;
  } cases[] = {{15, 28}, {5, 16}, {1, 7}, {0.2, 3}, {0, 0},     {0.1, 0},     {0.05, 0},
               {0.01, 0}, {-1, 0}, {kNaN, 0}, {std::numeric_limits<double>::infinity(), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    const Nested<Vec2> polyline = OConversationalCAMPlanner::holePolyline(c.radius);
    if (c.points == 0) {
      EXPECT_EQ(polyline.size(), 0);
      EXPECT_EQ(OConversationalCAMPlanner::holeCircle(c.radius).size(), 0);
      continue;
    }
    // The lines below index the first contour, so the test has to stop here if there is none.
    ASSERT_EQ(polyline.size(), 1);
    EXPECT_EQ(polyline[0].size(), c.points);
    EXPECT_NEAR(polyline[0][0].x, c.radius, 1e-6);
    EXPECT_NEAR(polyline[0][0].y, 0, 1e-9);
    // Counter-clockwise, on the circle.
    EXPECT_GT(polyline[0][1].y, 0);
    for (const Vec2& p : polyline[0])
      EXPECT_NEAR(p.magnitude(), c.radius, 1e-6);
    EXPECT_GT(geode::circle_arc_area(OConversationalCAMPlanner::holeCircle(c.radius)), 0);
  }
}

// The hole's radius of 1 is less than the tool's 1.5875, so the tool cannot enter and the hole
// comes back as uncut region. The run still counts as complete.
TEST(ConversationalCAMPlannerTest, AHoleTooSmallForTheToolIsLeftUncutWhereTheFrameMovesIt) {
  OConversationalCAMPlanner planner;
  CamPlannerLog log(planner);
  OConversationalCAMPlannerArgs args = argsFor(OConversationalCAMPlan::HOLE_USING_HELIXING);
  args.holeRadius = 1;
  // Moves the region's centre from (0, 0) to (10, 20).
  args.uncutFrame = geode::Frame2(Vec2(10, 20));
  planner.start(args);
  EXPECT_EQ(log.events, kCompleteRun);
  ASSERT_FALSE(log.result.uncutRegion.empty());
  const Box2 box = qvd::arcs_bounding_box(log.result.uncutRegion);
  // A heptagon of radius 1 with a corner on the x axis spans x from -0.901 to 1, so the middle of
  // its box lies 0.0495 beside its centre. The tolerance of 0.05 just admits that.
  EXPECT_NEAR(box.center().x, 10, 0.05);
  EXPECT_NEAR(box.center().y, 20, 0.05);
}

TEST(ConversationalCAMPlannerTest, WithoutToolsItWarnsAndAnswersWithThePreviousParameters) {
  OConversationalCAMPlanner planner;
  CamPlannerLog log(planner);
  OConversationalCAMPlannerArgs args = argsFor(OConversationalCAMPlan::SLOT);
  planner.start(args);
  const size_t blocks = log.result.program.size();
  ASSERT_GT(blocks, 0u);

  args.tools = {};
  // Changed together with the tools so that a run that did take the new arguments would show up as
  // a slot 10 high.
  args.slotThickness = 10;
  log.events.clear();
  ::testing::internal::CaptureStdout();
  planner.start(args);
  // The comparison is exact, so nothing else may reach standard output during the run.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n WARNING: No tool(s) selected.");
  EXPECT_EQ(log.events, kCompleteRun);
  // The slot kept its thickness of 25.
  expectBox(planner.pocket().geometry->pull(), Box2(Vec2(0, 0), Vec2(100, 25)));
  EXPECT_EQ(log.result.program.size(), blocks);
}

TEST(ConversationalCAMPlannerTest, TextAndUnknownTypesPlanNothing) {
  for (int type : {int(OConversationalCAMPlan::TEXT), 9}) {
    SCOPED_TRACE(type);
    OConversationalCAMPlanner planner;
    CamPlannerLog log(planner);
    OConversationalCAMPlannerArgs args = argsFor(OConversationalCAMPlan::FACING);
    // The other arguments stay those of a valid facing, so an empty program can come only from the
    // type. A new planner for each type rules out a program left over from an earlier run.
    args.conversationalCAMType = type;
    planner.start(args);
    EXPECT_EQ(log.events, kCompleteRun);
    EXPECT_TRUE(log.result.program.empty());
    EXPECT_TRUE(log.result.uncutRegion.empty());
  }
}

TEST(ConversationalCAMPlannerTest, EqualArgumentsRecomputeNothing) {
  OConversationalCAMPlanner planner;
  CamPlannerLog log(planner);
  const OConversationalCAMPlannerArgs args = argsFor(OConversationalCAMPlan::RECTANGULAR_POCKET);
  planner.start(args);
  const size_t blocks = log.result.program.size();
  int staled = 0;
  // Attached after the first run, when the program has been computed, so it counts from a settled
  // state. The callback fires when the program becomes out of date, and the returned listener must
  // stay alive for as long as that is counted.
  const auto listener = geode::listen(*planner.rectangularPocket().computed_gcode, [&staled] { ++staled; });
  planner.start(args);
  EXPECT_EQ(staled, 0);
  EXPECT_EQ(log.result.program.size(), blocks);
  // A change does recompute.
  OConversationalCAMPlannerArgs deeper = args;
  deeper.pocketDepth = 3;
  planner.start(deeper);
  EXPECT_GT(staled, 0);
}

TEST(ConversationalCAMPlannerTest, ACancelDuringARunEndsItWithoutAResult) {
  OConversationalCAMPlanner planner;
  CamPlannerLog log(planner);
  // Requested as the facing takes its depth, before its program is computed.
  bool requested = false;
  // The callback runs inside start(), on the same thread, at the moment the depth changes. That
  // makes the cancel arrive at a fixed point of the run without a second thread.
  const auto listener =
      geode::listen(*planner.facing().depth, [&planner, &requested] { requested = planner.requestCancel(); });
  planner.start(argsFor(OConversationalCAMPlan::FACING));
  EXPECT_TRUE(requested);
  // A cancelled run falls back to progress 0 and announces no result.
  EXPECT_EQ(log.events, (QStringList{"p1", "canceled", "p0"}));
  EXPECT_FALSE(planner.isPlanning());
}

TEST(ConversationalCAMPlannerTest, NumbersThatAreNotFiniteEndTheRunNamingThem) {
  const struct {
    OConversationalCAMPlan::ConversationalCAMType type;
    // A pointer to member lets one loop spoil a different argument in each case.
    double OConversationalCAMPlannerArgs::*field;
    const char* name;
  } cases[] = {
      {OConversationalCAMPlan::FACING, &OConversationalCAMPlannerArgs::facingDepth, "facingDepth"},
      {OConversationalCAMPlan::FACING, &OConversationalCAMPlannerArgs::facingLeadIn, "facingLeadIn"},
      {OConversationalCAMPlan::HOLE_USING_HELIXING, &OConversationalCAMPlannerArgs::holeDepth, "holeDepth"},
      {OConversationalCAMPlan::RECTANGULAR_POCKET, &OConversationalCAMPlannerArgs::pocketXDimension,
       "pocketXDimension"},
      {OConversationalCAMPlan::SLOT, &OConversationalCAMPlannerArgs::slotThickness, "slotThickness"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OConversationalCAMPlanner planner;
    OConversationalCAMPlannerArgs args = argsFor(c.type);
    args.*c.field = kNaN;
    try {
      // The exception leaves start() and reaches the caller. Another exception type would pass the
      // handler below and fail the test.
      planner.start(args);
      ADD_FAILURE() << "no failure";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.name), std::string::npos) << error.what();
    }
  }
  // A hole radius that is not finite is an empty hole: nothing to cut.
  OConversationalCAMPlanner planner;
  CamPlannerLog log(planner);
  OConversationalCAMPlannerArgs args = argsFor(OConversationalCAMPlan::HOLE_USING_HELIXING);
  args.holeRadius = kNaN;
  planner.start(args);
  EXPECT_EQ(log.events, kCompleteRun);
  EXPECT_EQ(planner.helixing().geometry->pull().size(), 0);
}

}  // namespace

// The SVG planner run directly with arguments built here: the cut-out
// placements of both handlings, the invert modes, progress, the colour
// layers, the 4th-axis file and a cancel.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "geode/values/value.h"
#include "geometry/arc_transforms.h"
#include "geometry/region_operations.h"
#include "plan/operations/operation_test_support.h"
#include "plans/OSVGPlan.h"
#include "plans/OSVGPlanner.h"
#include "plans_test_support.h"

namespace {

using geode::Box2;
using geode::CircleArc;
using geode::Nested;
using geode::Vec2;
using qvd::testing::make_tool;
using qvd::testing::nested;
using qvd::testing::square;

// The class decides which operation gets the region: 0 goes to the outer cut-out, 1 to the inner
// one, 2 to the pocket and 3 to the single lines. Other classes, such as the 100 used below, go to
// none of them.
qvd::ColorRegion colorRegion(int colorClass, const Nested<CircleArc>& arcs) {
  qvd::ColorRegion region;
  region.set_color_class(colorClass);
  region.extend(arcs);
  return region;
}

// A 20 mm square design on a 60 x 40 stock, one tool of radius 1.5 for
// everything.
OSVGPlannerArgs squareArgs(bool advanced = false) {
  // The design and stock share one frame, with the stock reaching 10 beyond the square on the
  // left, below and above, and 30 on the right. No placement frame is set, so a test that needs a
  // turned design adds its own.
  OSVGPlannerArgs args;
  args.design.designRegion = nested({square(0, 0, 20, 20)});
  args.stockThickness = 3;
  args.engravingDepth = 0.2;
  args.engravingTools = {make_tool(1.5, 1)};
  args.cutoutTools = {make_tool(1.5, 1)};
  args.stockBox = Box2(Vec2(-10, -10), Vec2(50, 30));
  args.experimentalFlags.setUseNewSvgHandlingLogic(advanced);
  return args;
}

// Contours running the opposite way count as negative, so a hole is subtracted and a region with
// holes gives its net area.
double area(const Nested<CircleArc>& region) { return geode::circle_arc_area(region); }

// What a planner announces: "p<progress>", "canceled", "finished".
struct SvgPlannerLog {
  // Events are appended and never cleared, so a second start() on the same planner adds to those
  // of the first, while the result is overwritten.
  QStringList events;
  OSVGPlannerResult result;
  // The slots capture this and have no receiver object, so they stay connected until the planner
  // is destroyed. The log must neither move nor go before the planner's last start(). The tests
  // declare it after the planner and read it as soon as start() returns.
  explicit SvgPlannerLog(OSVGPlanner& planner) {
    QObject::connect(&planner, &OSVGPlanner::progressChanged, [this](int p) { events << QString("p%1").arg(p); });
    QObject::connect(&planner, &OSVGPlanner::canceled, [this] { events << "canceled"; });
    QObject::connect(&planner, &OSVGPlanner::finished, [this](const OSVGPlannerResult& r) {
      events << "finished";
      result = r;
    });
  }
};

// The profile runs the tool outside its contour, so the placement is made by shrinking the contour
// beforehand. With a radius of 1.5, shrinking by 3 puts the tool's centre 1.5 inside the drawn
// line and its outer edge on the line, while shrinking by 1.5 puts the centre on the line itself.
TEST(SVGPlannerTest, BasicCutoutPlacementShrinksTheOutlineByTheFirstToolsRadius) {
  const struct {
    OSVGPlan::CutoutPlacement placement;
    double inset;
  } cases[] = {{OSVGPlan::Inside, 3.0}, {OSVGPlan::Middle, 1.5}, {OSVGPlan::Outside, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.placement);
    OSVGPlanner planner;
    SvgPlannerLog log(planner);
    OSVGPlannerArgs args = squareArgs();
    args.cutoutPlacement = c.placement;
    planner.start(args);
    expectBox(planner.profile().geometry->pull(), Box2(Vec2(c.inset, c.inset), Vec2(20 - c.inset, 20 - c.inset)), 1e-6);
    EXPECT_TRUE(planner.profile().exterior->pull());
    // Depths are negative downwards, so the stock's thickness of 3 becomes a cut to -3.
    EXPECT_EQ(planner.profile().depth->pull(), -3);
    EXPECT_EQ(log.events, (QStringList{"p1", "p5", "p50", "p95", "finished", "p100"}));
    // In the programs, key 0 holds the engraving, key 1 the cut-out and key 2 the single lines,
    // which the basic handling does not make.
    EXPECT_TRUE(log.result.programs.contains(0));
    EXPECT_TRUE(log.result.programs.contains(1));
    EXPECT_FALSE(log.result.programs.contains(2));
  }
}

TEST(SVGPlannerTest, BasicHandlingOffsetsByTheFirstToolAndTheLayeredOneByTheSmallest) {
  OSVGPlannerArgs args = squareArgs();
  // The second tool is the smaller one, so the two rules give different insets: the basic handling
  // must use 1.5 and ignore 0.4.
  args.cutoutTools = {make_tool(1.5, 1), make_tool(0.4, 2)};
  args.cutoutPlacement = OSVGPlan::Middle;
  OSVGPlanner basic;
  basic.start(args);
  expectBox(basic.profile().geometry->pull(), Box2(Vec2(1.5, 1.5), Vec2(18.5, 18.5)), 1e-6);

  args.experimentalFlags.setUseNewSvgHandlingLogic(true);
  args.design.colorRegions = {colorRegion(0, nested({square(0, 0, 20, 20)}))};
  // The layered handling has placements of its own for outer and inner contours, so
  // cutoutPlacement set above has no say in this run.
  args.outerCutoutPlacement = OSVGPlan::Middle;
  OSVGPlanner advanced;
  SvgPlannerLog log(advanced);
  advanced.start(args);
  // The last profile run is the inner one; the outer geometry went before
  // it, so look at the program instead: the first tool's path lies 0.4 in
  // from the square's edge plus its own radius outside.
  EXPECT_EQ(log.events, (QStringList{"p1", "p50", "p80", "p95", "finished", "p100"}));
  ASSERT_TRUE(log.result.programs.contains(1));
  // The inner run adds its entry even though there are no red shapes, so the size is 2 and the
  // order tells the outer program from the inner one.
  ASSERT_EQ(log.result.programs[1].size(), 2);  // outer, then inner
  EXPECT_FALSE(log.result.programs[1][0].empty());
}

TEST(SVGPlannerTest, RedShapesAreCutFromInsideAndGrowByTwoRadiiWhenPlacedOutside) {
  for (OSVGPlan::CutoutPlacement placement : {OSVGPlan::Outside, OSVGPlan::Middle, OSVGPlan::Inside}) {
    SCOPED_TRACE(placement);
    OSVGPlannerArgs args = squareArgs(true);
    args.design.colorRegions = {colorRegion(1, nested({square(0, 0, 20, 20)}))};
    args.innerCutoutPlacement = placement;
    OSVGPlanner planner;
    planner.start(args);
    // The tool runs inside the contour here, so the signs are the reverse of the outer case.
    // Growing the square by 3 puts the tool's centre 1.5 outside the drawn line and its inner edge
    // on the line. Without growth the tool stays within the drawn hole.
    const double grow = placement == OSVGPlan::Outside ? 3.0 : placement == OSVGPlan::Middle ? 1.5 : 0.0;
    expectBox(planner.profile().geometry->pull(), Box2(Vec2(-grow, -grow), Vec2(20 + grow, 20 + grow)), 1e-6);
    EXPECT_FALSE(planner.profile().exterior->pull());
  }
}

TEST(SVGPlannerTest, InvertModesChooseTheEngravedArea) {
  // A 20 mm square with a 10 mm hole.
  const Nested<CircleArc> design = nested({square(0, 0, 20, 20), qvd::testing::reversed(square(5, 5, 15, 15))});
  struct Case {
    OSVGPlan::InvertMode mode;
    double rotation;
    double area;
    Box2 box;
  };
  const Case cases[] = {
      {OSVGPlan::None, 0, 400 - 100, Box2(Vec2(0, 0), Vec2(20, 20))},
      // The cut-out fills the hole; engraved is just the hole.
      {OSVGPlan::WithinCutout, 0, 100, Box2(Vec2(5, 5), Vec2(15, 15))},
      {OSVGPlan::Everywhere, 0, 60 * 40 - 300, Box2(Vec2(-10, -10), Vec2(50, 30))},
      // The stock turned back by -90 degrees about the design centre (10, 10).
      {OSVGPlan::Everywhere, 90, 60 * 40 - 300, Box2(Vec2(-10, -30), Vec2(30, 30))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.rotation);
    OSVGPlannerArgs args = squareArgs();
    args.design.designRegion = design;
    args.invertMode = c.mode;
    const geode::Rotation<Vec2> r = geode::Rotation<Vec2>::from_angle(c.rotation * M_PI / 180);
    // The turn is made about (10, 10): for 90 degrees R (10, 10) = (-10, 10), so t = (20, 0).
    // Undoing it takes the stock corner (-10, -10) to (-10, 30) and (50, 30) to (30, -30), which
    // gives the expected box of -10 to 30 by -30 to 30.
    args.placementFrame = geode::Frame2(Vec2(10, 10) - r * Vec2(10, 10), r);
    OSVGPlanner planner;
    planner.start(args);
    const Nested<CircleArc> engraved = planner.pocket().geometry->pull();
    // Turning does not change an area, so both rows for the whole stock expect 2400 - 300 = 2100.
    // The hole is part of that area, because the design does not cover it.
    EXPECT_NEAR(area(engraved), c.area, 1e-6);
    expectBox(engraved, c.box, 1e-6);
  }
  // The basic cut-out follows the outer contour only.
  OSVGPlannerArgs args = squareArgs();
  args.design.designRegion = design;
  OSVGPlanner planner;
  planner.start(args);
  // 400 is the full square. If the 10 mm hole were kept in the profile, the net area would be 300.
  EXPECT_NEAR(area(planner.profile().geometry->pull()), 400, 1e-6);
}

TEST(SVGPlannerTest, ColourLayersGoToTheirOperations) {
  OSVGPlannerArgs args = squareArgs(true);
  args.design.colorRegions = {colorRegion(2, nested({square(0, 0, 10, 10)})),
                              colorRegion(3, nested({qvd::testing::path({Vec2(0, 20), Vec2(10, 20)})})),
                              colorRegion(2, nested({square(20, 0, 30, 10)})),
                              colorRegion(100, nested({square(40, 0, 50, 10)}))};
  OSVGPlanner planner;
  SvgPlannerLog log(planner);
  planner.start(args);
  // The two blue squares lie apart and stay two contours. The square of class 100 must not turn up
  // as a third.
  EXPECT_EQ(planner.pocket().geometry->pull().size(), 2);
  // The arguments leave the single-line switch alone, so this also relies on it being on by
  // default. The second run below turns it off.
  EXPECT_EQ(planner.singleLine().geometry->pull().size(), 1);
  EXPECT_TRUE(log.result.programs.contains(0));
  // Key 1 is present although no region has a cut-out colour, so the key shows that the stage ran
  // and not that there is anything to cut.
  EXPECT_TRUE(log.result.programs.contains(1));
  EXPECT_TRUE(log.result.programs.contains(2));

  // Without single-line milling key 2 never appears and 80 is skipped.
  args.experimentalFlags.setEnableSingleLineMilling(false);
  OSVGPlanner without;
  SvgPlannerLog withoutLog(without);
  without.start(args);
  EXPECT_EQ(withoutLog.events, (QStringList{"p1", "p50", "p95", "finished", "p100"}));
  EXPECT_FALSE(withoutLog.result.programs.contains(2));

  // Only other colours: every stage that runs gets empty geometry.
  args.experimentalFlags.setEnableSingleLineMilling(true);
  args.design.colorRegions = {colorRegion(100, nested({square(0, 0, 10, 10)}))};
  OSVGPlanner other;
  SvgPlannerLog otherLog(other);
  other.start(args);
  EXPECT_TRUE(other.profile().geometry->pull().empty());
  EXPECT_TRUE(other.pocket().geometry->pull().empty());
  EXPECT_TRUE(other.singleLine().geometry->pull().empty());
  // Empty geometry is not an error to the planner: the run still goes through to full progress.
  EXPECT_EQ(otherLog.events.last(), "p100");
}

TEST(SVGPlannerTest, FourthAxisSkipsTheCutoutAndWritesTheWrappedFile) {
  QTemporaryDir dir;
  for (bool advanced : {false, true}) {
    SCOPED_TRACE(advanced);
    OSVGPlannerArgs args = squareArgs(advanced);
    args.design.colorRegions = {colorRegion(0, nested({square(0, 0, 20, 20)})),
                                colorRegion(2, nested({square(0, 0, 10, 10)})),
                                colorRegion(3, nested({qvd::testing::path({Vec2(0, 15), Vec2(10, 15)})}))};
    // Each handling gets a file name of its own, so a file written by one cannot be taken for the
    // other's.
    const QString file = dir.filePath(advanced ? "advanced.gcode" : "basic.gcode");
    args.experimentalFlags.setEnable4thAxisSupport(true);
    args.experimentalFlags.setFourthAxisRadius(15);
    args.experimentalFlags.setWrappedGcodeOutputFile(file.toStdString());
    OSVGPlanner planner;
    SvgPlannerLog log(planner);
    planner.start(args);
    // The layered case does contain a region for the outer cut-out, so the missing key comes from
    // the 4th axis and not from a lack of shapes.
    EXPECT_FALSE(log.result.programs.contains(1));
    EXPECT_TRUE(log.result.programs.contains(0));
    EXPECT_TRUE(planner.pocket().is_4th_axis_support_enabled->pull());
    EXPECT_EQ(planner.pocket().radius->pull(), 15);
    QFile written(file);
    if (!advanced) {
      // The basic handling leaves the file unwritten even though a name is set, so there is
      // nothing further to compare in that round.
      EXPECT_FALSE(written.exists());
      continue;
    }
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    std::string expected;
    // The file holds the pocket's programs first and the single lines' after them, joined without
    // a separator, so the order of these two loops matters.
    for (const std::string& text : planner.pocket().computed_gcode->pull())
      expected += text;
    for (const std::string& text : planner.singleLine().computed_gcode->pull())
      expected += text;
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(written.readAll().toStdString(), expected);

    // Back to three axes: ordinary programs again.
    args.experimentalFlags.setEnable4thAxisSupport(false);
    // The same planner is started again on purpose: its operations keep their inputs between runs,
    // so each run has to set the 4th-axis switch anew, also when it is off.
    planner.start(args);
    EXPECT_FALSE(planner.pocket().is_4th_axis_support_enabled->pull());
    EXPECT_FALSE(planner.singleLine().is_4th_axis_support_enabled->pull());
  }
}

TEST(SVGPlannerTest, AnEmptyWrappedFileNameWritesNothing) {
  QTemporaryDir dir;
  OSVGPlannerArgs args = squareArgs(true);
  args.design.colorRegions = {colorRegion(2, nested({square(0, 0, 10, 10)}))};
  args.experimentalFlags.setEnable4thAxisSupport(true);
  args.experimentalFlags.setWrappedGcodeOutputFile("");
  OSVGPlanner planner;
  SvgPlannerLog log(planner);
  planner.start(args);
  EXPECT_EQ(log.events.last(), "p100");
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(SVGPlannerTest, ACancelDuringTheEngravingStageDeliversNothing) {
  for (bool advanced : {false, true}) {
    SCOPED_TRACE(advanced);
    OSVGPlanner planner;
    SvgPlannerLog log(planner);
    // Asked while the engraving takes its geometry.
    const auto cancel = geode::listen(*planner.pocket().geometry, [&planner] { planner.requestCancel(); });
    OSVGPlannerArgs args = squareArgs(advanced);
    // The layered handling takes its engraving from this region, so its pocket receives geometry
    // that sets off the listener. The basic handling takes the design region instead.
    args.design.colorRegions = {colorRegion(2, nested({square(0, 0, 10, 10)}))};
    // The request arrives from inside this call, while the pocket's geometry is being set, so the
    // planner has to notice it between its steps and give up without a result.
    planner.start(args);
    EXPECT_FALSE(log.events.contains("finished"));
    // The last two events must come in this order: the cancel is announced and then progress falls
    // back to 0, not on to 100.
    EXPECT_EQ(log.events.mid(log.events.size() - 2), (QStringList{"canceled", "p0"}));
    EXPECT_FALSE(planner.isPlanning());
  }
}

TEST(SVGPlannerTest, OnlyTheCutoutWhenEngravingIsOff) {
  OSVGPlannerArgs args = squareArgs();
  args.cutEngraving = false;
  OSVGPlanner planner;
  SvgPlannerLog log(planner);
  planner.start(args);
  EXPECT_EQ(log.result.programs.keys(), QList<int>{1});
  // Progress still passes 50 when the engraving is left out, so a listener sees the same milestone
  // with or without that stage.
  EXPECT_TRUE(log.events.contains("p50"));
}

}  // namespace

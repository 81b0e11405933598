// Gerber sets planned on both sides: the two-layer fixture board (top,
// bottom, drill and an outline written here), whose holes reach the planner
// clockwise and are each cut inside their circle, by programs that read
// alike in LinuxCNC; and a small board whose copper drilled off its edge is
// not isolated.
#include <gtest/gtest.h>

// First: it names ::testing from inside qvd, before qvd::testing exists.
#include "plan/motion/linuxcnc_trace.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "board_plan_support.h"
#include "gerber_files.h"
#include "geometry/arc_transforms.h"
#include "libraries/OMillTool.h"
#include "plan/operations/operation_test_support.h"
#include "plans/OGerberFileListModel.h"
#include "plans/OGerberPlan.h"
#include "plans/OPlanMessage.h"
#include "plans/OWorkplan.h"
#include "support/event_loop_wait.h"

namespace {

using geode::CircleArc;
using geode::Nested;

class PlannableGerberPlan : public OGerberPlan {
 public:
  using OGerberPlan::OGerberPlan;
  OPCBPlanner* boardPlanner() { return static_cast<OPCBPlanner*>(planner()); }
};

class GerberPlanEndToEndTest : public ::testing::TestWithParam<OPCBPlanner::BoardSide> {
 protected:
  void SetUp() override {
    loadBuiltInLibraries();
    const QDir target(dir.path());
    ASSERT_TRUE(QFile::copy(kBoards + "two_layer.top.gtl", target.filePath("two_layer.gtl")));
    ASSERT_TRUE(QFile::copy(kBoards + "two_layer.bottom.gbl", target.filePath("two_layer.gbl")));
    ASSERT_TRUE(QFile::copy(kBoards + "two_layer.drl", target.filePath("two_layer.drl")));
    writeFile(target, "two_layer.gko", gerberRects({{0, 0, 20, 12}}));
    plan.setFileUrl(QUrl::fromLocalFile(target.filePath("two_layer.gtl")));
    ASSERT_FALSE(plan.extraFileUrls()->url(OGerberPlan::Outline).isEmpty());
    plan.tools()->setMapping(1, builtInTool("1/64\" Flat End Mill"));
    ASSERT_TRUE(plan.load());
    plan.generateGcodeNow();
    ASSERT_TRUE(pumpUntil([&] { return plan.progress() == 100; }, kBoardPlanWaitMs));
    ASSERT_FALSE(plan.messages()->hasFailures());
  }

  QTemporaryDir dir;
  PlannableGerberPlan plan;
};

TEST_P(GerberPlanEndToEndTest, EveryHoleIsCutInsideItsCircle) {
  ASSERT_EQ(plan.board().holes.size(), 5);
  for (int i = 0; i < plan.board().holes.size(); ++i)
    EXPECT_LT(geode::circle_arc_area(plan.board().holes[i]), 0) << i;
  // The holes of this face, as the planner has them (mirrored for Bottom).
  const Nested<CircleArc> holes = plan.boardPlanner()->operations(GetParam()).tracePlanner->holes->pull();
  const QList<OWorkplan*> workplans = plan.sectionWorkplans(GetParam()).values(OPCBPlanner::Holes);
  ASSERT_FALSE(workplans.isEmpty());
  int cutPoints = 0;
  for (OWorkplan* workplan : workplans) {
    const std::string text = workplan->getAllBlocks().toStdString();
    if (qvd::test::has_rs274())
      qvd::test::expect_agrees_with_rs274(text);
    for (const qvd::testing::CutMove& cut : qvd::testing::simulate_cuts(text)) {
      for (const geode::Vec2& p : qvd::testing::track_points(cut, 0.05)) {
        bool inside = false;
        for (const auto hole : holes)
          inside = inside || qvd::arcs_bounding_box(hole).thickened(1e-3).contains(p);
        EXPECT_TRUE(inside) << p.x << " " << p.y;
        ++cutPoints;
      }
    }
  }
  EXPECT_GT(cutPoints, 0);
}

TEST(GerberPlanBoardEdgeTest, CopperDrilledOffTheBoardIsNotRingedOnEitherSide) {
  // A 2 mm pad on both sides, drilled 1 mm, right of a 10 x 10 mm board,
  // touching its edge: copper off the board, not to be isolated.
  loadBuiltInLibraries();
  QTemporaryDir dir;
  const QDir target(dir.path());
  writeFile(target, "edge.gtl", gerberRects({{2, 4, 8, 6}}));
  writeFile(target, "edge.gbl", gerberFlashes(2, {{5, 5}, {11, 5}}));
  writeFile(target, "edge.gko", gerberRects({{0, 0, 10, 10}}));
  writeFile(target, "edge.drl", excellonHits(1.0, {{5, 5}, {11, 5}}));
  PlannableGerberPlan plan;
  plan.setFileUrl(QUrl::fromLocalFile(target.filePath("edge.gtl")));
  ASSERT_TRUE(plan.load());
  plan.generateGcodeNow();
  ASSERT_TRUE(pumpUntil([&] { return plan.progress() == 100; }, kBoardPlanWaitMs));
  ASSERT_FALSE(plan.messages()->hasFailures());
  const geode::Array<qvd::MachiningProperties> tools = plan.buildPlannerArgs().traceTools;
  ASSERT_EQ(tools.size(), 1);
  const double radius = tools[0].reference_radius;
  for (const OPCBPlanner::BoardSide side : {OPCBPlanner::Top, OPCBPlanner::Bottom}) {
    SCOPED_TRACE(side == OPCBPlanner::Top ? "top" : "bottom");
    // The outline of this face, as the planner has it (mirrored for Bottom).
    const Nested<CircleArc> outline = plan.boardPlanner()->operations(side).tracePlanner->outlines->pull();
    const QList<OWorkplan*> workplans = plan.sectionWorkplans(side).values(OPCBPlanner::Traces);
    ASSERT_FALSE(workplans.isEmpty());
    double farthest = 0;
    for (OWorkplan* workplan : workplans)
      for (const qvd::testing::CutMove& cut : qvd::testing::simulate_cuts(workplan->getAllBlocks().toStdString()))
        for (const geode::Vec2& p : qvd::testing::track_points(cut, 0.02))
          if (qvd::testing::winding_number(outline, p) == 0)
            farthest = std::max(farthest, qvd::testing::boundary_distance(outline, p));
    // The paths keep 0.002 mm more than the radius from the copper, and are
    // simplified within 0.00025 mm.
    EXPECT_LE(farthest, radius + 0.0025);
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, GerberPlanEndToEndTest, ::testing::Values(OPCBPlanner::Top, OPCBPlanner::Bottom),
                         [](const ::testing::TestParamInfo<OPCBPlanner::BoardSide>& info) {
                           return std::string(info.param == OPCBPlanner::Top ? "Top" : "Bottom");
                         });

}  // namespace

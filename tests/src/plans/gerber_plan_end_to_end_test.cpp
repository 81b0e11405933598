// The two-layer fixture board read as a Gerber set (top, bottom, drill and
// an outline written here) and planned on both sides: the holes reach the
// planner clockwise and every hole is cut inside its circle, by programs that
// read alike in LinuxCNC.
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

const QString kBoards = QStringLiteral(PROJECT_SOURCE_DIR) + "/tests/plan/operations/boards/";
constexpr int kWaitMs = 120000;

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
    ASSERT_TRUE(pumpUntil([&] { return plan.progress() == 100; }, kWaitMs));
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

INSTANTIATE_TEST_SUITE_P(Sides, GerberPlanEndToEndTest, ::testing::Values(OPCBPlanner::Top, OPCBPlanner::Bottom),
                         [](const ::testing::TestParamInfo<OPCBPlanner::BoardSide>& info) {
                           return std::string(info.param == OPCBPlanner::Top ? "Top" : "Bottom");
                         });

}  // namespace

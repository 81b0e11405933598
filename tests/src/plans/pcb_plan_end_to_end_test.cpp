// The two-layer board of the operations' fixtures (Gerber copper, Excellon
// holes) planned through a board plan on its thread, both sides: every
// workplan reads the same in LinuxCNC's interpreter, changes tool once,
// stays on the board and above its underside, the isolation never touches
// copper and leaves no bridge between nets that it does not report
// (checked with shapely), and planning again gives the same bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QRegularExpression>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

// First: it names ::testing from inside qvd, before qvd::testing exists.
#include "plan/motion/linuxcnc_trace.h"

#include "board_plan_support.h"
#include "geometry/arc_fitting.h"
#include "geometry/arc_transforms.h"
#include "import/excellon_reader.h"
#include "import/gerber_reader.h"
#include "libraries/OMillTool.h"
#include "plan/operations/operation_test_support.h"
#include "support/command_output.h"
#include "support/event_loop_wait.h"

namespace {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;
using qvd::testing::CutMove;

const std::string kOracle = std::string(PROJECT_SOURCE_DIR) + "/tests/plan/operations/board_sweep_oracle.py";
constexpr double kFlattening = 1e-4;
// Exact offsets, output in thousandths and ring fitting within 0.004.
constexpr double kTolerance = 0.005;
// No cut may come closer to the copper on the board than its radius less this.
constexpr double kCopperTolerance = 0.001;

Nested<CircleArc> readLayer(const qvd::ImportedLayer& layer) {
  EXPECT_EQ(layer.error, "");
  EXPECT_FALSE(layer.arcs.empty());
  return layer.arcs;
}

// The board as a board reader delivers it: a 20 x 12 mm outline, holes
// clockwise.
class FixtureBoardPlan : public OPCBPlan {
 public:
  using OPCBPlan::OPCBPlan;
  using OPCBPlan::toolForNumber;
  OPCBPlanner* boardPlanner() { return static_cast<OPCBPlanner*>(planner()); }

 protected:
  BoardRegions loadBoard() override {
    BoardRegions board;
    board.topTraces = readLayer(qvd::read_gerber_file((kBoards + "two_layer.top.gtl").toStdString(), qvd::kMillimetreFlag));
    board.bottomTraces = readLayer(qvd::read_gerber_file((kBoards + "two_layer.bottom.gbl").toStdString(), qvd::kMillimetreFlag));
    board.holes = readLayer(qvd::read_excellon_file((kBoards + "two_layer.drl").toStdString(), qvd::kMillimetreFlag));
    qvd::orient_arcs_cw(board.holes);
    board.outline = qvd::testing::nested({qvd::testing::square(0, 0, 20, 12)});
    board.hasBottomTraces = true;
    return board;
  }
};

// A plan of the fixture with a 1/32" and a 1/64" end mill, planned.
std::unique_ptr<FixtureBoardPlan> plannedBoard() {
  loadBuiltInLibraries();
  auto plan = std::make_unique<FixtureBoardPlan>();
  plan->tools()->setMapping(1, builtInTool("1/64\" Flat End Mill"));
  EXPECT_TRUE(plan->load());
  plan->generateGcodeNow();
  EXPECT_TRUE(pumpUntil([&] { return plan->progress() == 100; }, kBoardPlanWaitMs));
  EXPECT_FALSE(plan->messages()->hasFailures());
  return plan;
}

std::string workplanText(OWorkplan* workplan) { return workplan->getAllBlocks().toStdString(); }

double toolRadius(FixtureBoardPlan& plan, OWorkplan* workplan) {
  OMillTool* tool = plan.toolForNumber(workplan->toolNumber());
  EXPECT_NE(tool, nullptr);
  return tool ? tool->diameter() / 2 : 0;
}

void writeRegion(std::ostream& out, const char* tag, const Nested<CircleArc>& region) {
  for (const auto contour : region)
    qvd::testing::write_ring(out, tag, qvd::arcs_to_polyline(contour, true, kFlattening));
}

class PCBPlanEndToEndTest : public ::testing::TestWithParam<OPCBPlanner::BoardSide> {};

TEST_P(PCBPlanEndToEndTest, ProgramsReadAlikeInLinuxCNCAndStayOnTheBoard) {
  const OPCBPlanner::BoardSide side = GetParam();
  const auto plan = plannedBoard();
  const QList<OWorkplan*> workplans = plan->sectionWorkplans(side).values();
  ASSERT_FALSE(workplans.isEmpty());
  // The board on this face, grown by a tool diameter.
  const double x0 = side == OPCBPlanner::Top ? 0 : -20;
  for (OWorkplan* workplan : workplans) {
    SCOPED_TRACE(workplan->toolNumber());
    const std::string text = workplanText(workplan);
    EXPECT_EQ(QString::fromStdString(text).count(QRegularExpression("M0?6\\b")), 1) << text;
    const double diameter = 2 * toolRadius(*plan, workplan);
    const qvd::test::Trace trace = qvd::test::our_trace(text);
    EXPECT_GE(trace.box.min.x, x0 - diameter);
    EXPECT_LE(trace.box.max.x, x0 + 20 + diameter);
    EXPECT_GE(trace.box.min.y, -diameter);
    EXPECT_LE(trace.box.max.y, 12 + diameter);
    EXPECT_GE(trace.box.min.z, -plan->boardThickness() - 1e-9);
    if (qvd::test::has_rs274())
      qvd::test::expect_agrees_with_rs274(text);
  }
}

// The oracle's counts: pieces of the cut board joining nets, before and after
// taking the reported unisolated region away, and cuts closer to the copper on
// the board than their radius less the copper tolerance.
struct OracleCounts {
  int bridges = -1;
  int unexplained = -1;
  int gouges = -1;
};

OracleCounts shapelyCounts(const std::string& input) {
  const std::string file = ::testing::TempDir() + "pcb_plan_sweep_" + std::to_string(getpid());
  std::ofstream(file) << input;
  const std::string output = test_support::command_output("/usr/bin/python3 '" + kOracle + "' '" + file + "' " +
                                                          std::to_string(kCopperTolerance) + " 2>&1");
  std::remove(file.c_str());
  OracleCounts counts;
  EXPECT_TRUE(std::istringstream(output) >> counts.bridges >> counts.unexplained >> counts.gouges) << output;
  return counts;
}

TEST_P(PCBPlanEndToEndTest, TheIsolationTouchesNoCopperAndReportsEveryBridge) {
  if (!test_support::python_module_installed("shapely"))
    GTEST_SKIP() << "python3-shapely is not installed";
  const OPCBPlanner::BoardSide side = GetParam();
  const auto plan = plannedBoard();
  // The face's regions as the planner used them (mirrored for Bottom).
  const qvd::PCBTracePlanner& traces = *plan->boardPlanner()->operations(side).tracePlanner;
  const Nested<CircleArc> copper = traces.trace_union_value->pull();
  OGeomMarker* marker = plan->uncutMarker(side, OPCBPlanner::Traces);
  const Nested<CircleArc> unisolated = marker ? marker->arcContours() : Nested<CircleArc>();

  std::ostringstream input;
  input.precision(17);
  writeRegion(input, "B", traces.board_area_value->pull());
  writeRegion(input, "T", copper);
  writeRegion(input, "U", unisolated);
  writeRegion(input, "K", traces.board_traces_value->pull());
  const QList<OWorkplan*> isolation = plan->sectionWorkplans(side).values(OPCBPlanner::Traces);
  ASSERT_FALSE(isolation.isEmpty());
  for (OWorkplan* workplan : isolation) {
    const double r = toolRadius(*plan, workplan);
    const std::vector<CutMove> cuts = qvd::testing::simulate_cuts(workplanText(workplan));
    qvd::testing::expect_no_gouge(cuts, copper, r, true, kTolerance);
    for (const CutMove& cut : cuts)
      qvd::testing::write_ring(input, "C " + std::to_string(r), qvd::testing::track_points(cut, 0.05));
  }
  const OracleCounts counts = shapelyCounts(input.str());
  EXPECT_GE(counts.bridges, 0);
  EXPECT_EQ(counts.unexplained, 0);
  EXPECT_EQ(counts.gouges, 0);
}

TEST_P(PCBPlanEndToEndTest, PlanningAgainGivesTheSameBytes) {
  const OPCBPlanner::BoardSide side = GetParam();
  const auto first = plannedBoard();
  const auto second = plannedBoard();
  const QList<OWorkplan*> a = first->sectionWorkplans(side).values();
  const QList<OWorkplan*> b = second->sectionWorkplans(side).values();
  ASSERT_EQ(a.size(), b.size());
  for (int i = 0; i < a.size(); ++i)
    EXPECT_EQ(workplanText(a[i]), workplanText(b[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(Sides, PCBPlanEndToEndTest, ::testing::Values(OPCBPlanner::Top, OPCBPlanner::Bottom),
                         [](const ::testing::TestParamInfo<OPCBPlanner::BoardSide>& info) {
                           return std::string(info.param == OPCBPlanner::Top ? "Top" : "Bottom");
                         });

}  // namespace

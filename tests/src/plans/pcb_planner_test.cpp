// The board planner run directly (progress, order of the faces, cancel,
// rotation, mirroring, reuse of cached results), and through a board plan
// on its thread (replan during a run, failures, bad inputs).
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <algorithm>
#include <atomic>
#include <functional>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

#include "board_plan_support.h"
#include "geode/values/value.h"
#include "geometry/arc_transforms.h"
#include "libraries/OMillTool.h"
#include "machine/OMillStock.h"
#include "plan/operations/operation_test_support.h"
#include "support/event_loop_wait.h"

namespace {

using geode::CircleArc;
using geode::Nested;
using geode::Vec2;
using qvd::testing::make_tool;
using qvd::testing::nested;
using qvd::testing::square;

// An upper limit for waits on the planner thread. It is used up only when the awaited state never
// comes.
constexpr int kPlannerWaitMs = 60000;

// Gives the planner tests a fixed set of arguments, with one tool of radius 0.4 and number 1 for
// both traces and through cuts. Tests change single fields afterwards.
OPCBPlannerArgs boardArgs(const OPCBPlan::BoardRegions& board) {
  OPCBPlannerArgs args;
  args.topTraces = board.topTraces;
  args.bottomTraces = board.bottomTraces;
  args.holes = board.holes;
  args.outline = board.outline;
  args.hasBottomTraces = board.hasBottomTraces;
  args.boardThickness = 1.6;
  args.traceDepth = 0.1;
  args.traceTools = {make_tool(0.4, 1)};
  args.cutTools = {make_tool(0.4, 1)};
  args.traceClearance = 0.15;
  // The extent comes from the outline and fixes the centre of rotation, so a test that swaps the
  // traces afterwards does not move that centre.
  args.extent = qvd::arcs_bounding_box(board.outline);
  return args;
}

// What a planner announces, in order: "p<progress>", "canceled",
// "finished <side>".
struct PcbPlannerLog {
  QStringList events;
  std::map<int, OPCBPlanner::BoardSidePlan> sides;
  // The slots run directly inside start(), so the log is complete when start() returns. They hold
  // a pointer to this object, which must therefore not be copied or moved and must stay alive as
  // long as the planner reports.
  explicit PcbPlannerLog(OPCBPlanner& planner) {
    QObject::connect(&planner, &OPCBPlanner::progressChanged, [this](int p) { events << QString("p%1").arg(p); });
    QObject::connect(&planner, &OPCBPlanner::canceled, [this] { events << "canceled"; });
    QObject::connect(&planner, &OPCBPlanner::finished,
                     [this](OPCBPlanner::BoardSide side, const OPCBPlanner::BoardSidePlan& plan) {
                       events << QString("finished %1").arg(side);
                       // A later run overwrites the side's result, so a test that compares two
                       // runs has to copy the map in between.
                       sides[side] = plan;
                     });
  }
};

// The progress values of the events from..to (indices), in order.
std::vector<int> progressBetween(const QStringList& events, int from, int to) {
  std::vector<int> values;
  // The end index is left out, and the events that are no progress values are skipped: "p37" gives
  // 37, "finished 0" gives nothing.
  for (int i = from; i < to; ++i)
    if (events[i].startsWith('p')) values.push_back(events[i].mid(1).toInt());
  return values;
}

// Progress rises after each part of a face's work, the isolation in steps
// per trace tool, so that a large board's planning never stands still at
// one value for most of its time; a face's share follows its copper.
TEST(PCBPlannerTest, ProgressStepsAndTheFirstFaceArrivesBeforeHalfway) {
  OPCBPlanner planner;
  PcbPlannerLog log(planner);
  // The bottom has less copper than the top.
  planner.start(boardArgs(smallBoard(true)), OPCBPlanner::Bottom);
  const QStringList& events = log.events;
  // Side 1 is the bottom, which was asked for first, and side 0 is the top.
  const int first = events.indexOf("finished 1"), second = events.indexOf("finished 0");
  // indexOf() gives -1 for a missing event, so these comparisons also prove that both faces
  // arrived. They are fatal because the indices are used as ranges below.
  ASSERT_TRUE(first > 0 && second > first) << events.join(' ').toStdString();
  EXPECT_EQ(events.first(), "p1");
  EXPECT_EQ(events.last(), "p100");
  const std::vector<int> all = progressBetween(events, 0, events.size());
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end())) << events.join(' ').toStdString();
  // Parts of each face: set-up, board, union, copper on the board, the
  // tool's paths and clearing, program, holes, outline.
  EXPECT_EQ(progressBetween(events, 1, first).size(), 9u) << events.join(' ').toStdString();
  // One more than for the first face, because the report that follows directly after "finished 1"
  // falls into this range, ahead of the nine parts of the top.
  EXPECT_EQ(progressBetween(events, first, second).size(), 10u) << events.join(' ').toStdString();
  const std::vector<int> secondFace = progressBetween(events, first, second);
  // The front value is the one reported when the first face was done. The bottom has less copper
  // and so takes less than half of the way.
  EXPECT_LT(secondFace.front(), 50);
  EXPECT_GT(secondFace.back() - secondFace.front(), 40) << "the top's clearing moves the bar most";
  for (const auto& [side, plan] : log.sides) {
    SCOPED_TRACE(side);
    EXPECT_FALSE(plan[OPCBPlanner::Traces].program.empty());
    EXPECT_FALSE(plan[OPCBPlanner::Holes].program.empty());
    EXPECT_FALSE(plan[OPCBPlanner::Outline].program.empty());
  }
  EXPECT_FALSE(planner.isPlanning());
}

// Each trace tool's paths and clearing are a report each; a face without
// copper (the bottom of a one-sided board) takes little of the way.
TEST(PCBPlannerTest, EachTraceToolAdvancesTheProgressAndACopperlessFaceTakesLittle) {
  for (int toolCount : {1, 2, 3}) {
    SCOPED_TRACE(toolCount);
    OPCBPlanner planner;
    PcbPlannerLog log(planner);
    OPCBPlannerArgs args = boardArgs(smallBoard(false));
    args.traceTools = {};
    // The radii are 0.4, 0.2 and 0.133 with tool numbers 1 to 3, so each added tool is smaller
    // than the one before.
    for (int k = 0; k < toolCount; ++k) args.traceTools.append(make_tool(0.4 / (k + 1), k + 1));
    planner.start(args, OPCBPlanner::Top);
    const int finished = log.events.indexOf("finished 0");
    ASSERT_GE(finished, 0) << log.events.join(' ').toStdString();
    const std::vector<int> topFace = progressBetween(log.events, 1, finished);
    // Seven parts do not depend on the tools, and each tool adds two, its paths and its clearing:
    // 9, 11 and 13 reports for one, two and three tools. The first event, p1, is left out of the
    // range.
    EXPECT_EQ(int(topFace.size()), 7 + 2 * toolCount) << log.events.join(' ').toStdString();
    // Looks for two neighbours where the first is greater than or equal to the second. Finding
    // none means that the values rise strictly, which is more than being sorted.
    EXPECT_TRUE(std::adjacent_find(topFace.begin(), topFace.end(), std::greater_equal<int>()) == topFace.end())
        << "every report moves the bar: " << log.events.join(' ').toStdString();
    // This is the report right after the top is done. At 90 or more, the bottom without copper has
    // at most a tenth of the way left.
    EXPECT_GE(log.events.value(finished + 1).mid(1).toInt(), 90) << log.events.join(' ').toStdString();
  }
}

TEST(PCBPlannerTest, ACancelDuringTheFirstFaceDeliversNothing) {
  OPCBPlanner planner;
  PcbPlannerLog log(planner);
  // Asked while the first face's isolation takes its tools.
  const auto cancel = geode::listen(*planner.operations(OPCBPlanner::Top).tracePlanner->tools,
                                    [&planner] { planner.requestCancel(); });
  planner.start(boardArgs(smallBoard(true)), OPCBPlanner::Top);
  // After the cancel the progress goes back to 0, and no face is announced as finished.
  EXPECT_EQ(log.events, (QStringList{"p1", "canceled", "p0"}));
  EXPECT_TRUE(log.sides.empty());
}

TEST(PCBPlannerTest, TheDesignTurnsAboutTheCentreOfItsExtent) {
  OPCBPlanner planner;
  OPCBPlannerArgs args = boardArgs(smallBoard(false));
  args.topTraces = nested({square(0, 0, 2, 1)});
  // The extent is 20 x 12, so the centre is (10, 6). The corner (0, 0) lies at (-10, -6) from it,
  // a quarter turn makes that (6, -10), and adding the centre again gives (16, -4).
  args.rotation = M_PI / 2;
  // Top last, so the cut builder keeps the top's regions.
  planner.start(args, OPCBPlanner::Bottom);
  const Nested<CircleArc> traces = planner.cutBuilder().traces->pull();
  const Vec2 expected[] = {{16, -4}, {16, -2}, {15, -2}, {15, -4}};  // about (10, 6)
  ASSERT_EQ(traces.total_size(), 4);
  // Compared with a tolerance, because the cosine of M_PI / 2 is not exactly 0 in floating point.
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(traces.flat[i].x.x, expected[i].x, 1e-9) << i;
    EXPECT_NEAR(traces.flat[i].x.y, expected[i].y, 1e-9) << i;
  }
  // The outline turns about the same centre as the traces, which keeps the two in register: its
  // corner at the origin also lands at X 16.
  EXPECT_NEAR(planner.cutBuilder().outline->pull().flat[0].x.x, 16, 1e-9);
}

TEST(PCBPlannerTest, TheBottomFaceIsMirroredAcrossTheYAxisThenReversed) {
  OPCBPlanner planner;
  OPCBPlannerArgs args = boardArgs(smallBoard(false));
  args.bottomTraces = Nested<CircleArc>({{CircleArc(2, 0, 0.5), CircleArc(4, 0, 0.5)}});
  // The top goes first so that the bottom comes last, as the cut builder is shared by both faces
  // and keeps the regions of the last one.
  planner.start(args, OPCBPlanner::Top);
  // Mirroring negates X and also the third value of each arc, because a mirrored arc bends the
  // other way.
  Nested<CircleArc> mirrored({{CircleArc(-2, 0, -0.5), CircleArc(-4, 0, -0.5)}});
  geode::reverse_arcs(mirrored);
  EXPECT_EQ(planner.cutBuilder().traces->pull(), mirrored);
  // Mirroring alone turns the contour's direction round and would make its area negative.
  // Reversing the arcs makes it positive again.
  EXPECT_GT(geode::circle_arc_area(planner.cutBuilder().traces->pull()), 0);
  // The outline runs from 0 to 20 before mirroring, so afterwards it runs from -20 to 0.
  EXPECT_EQ(qvd::arcs_bounding_box(planner.cutBuilder().outline->pull()).max.x, 0);
}

TEST(PCBPlannerTest, TheSmallestTraceToolRadiusGoesToTheCutBuilder) {
  OPCBPlanner planner;
  OPCBPlannerArgs args = boardArgs(smallBoard(false));
  args.traceTools = {make_tool(0.3, 1), make_tool(0.1, 2)};
  planner.start(args, OPCBPlanner::Top);
  EXPECT_EQ(planner.cutBuilder().min_trace_tool_radius->pull(), 0.1);
  args.traceTools = {};
  planner.start(args, OPCBPlanner::Top);
  // With no trace tool the smallest radius is infinity, the starting value of a minimum over an
  // empty list.
  EXPECT_EQ(planner.cutBuilder().min_trace_tool_radius->pull(), std::numeric_limits<double>::infinity());
}

// Counts how often the operations' results turn stale, which is what makes
// the next pull compute them again.
struct ComputeCounters {
  std::atomic<int> traces{0};
  std::atomic<int> cuts{0};
  // The listeners stop when their references are dropped, so they are kept for the life of the
  // counters.
  std::vector<geode::Ref<geode::Listen>> listeners;
  // Has to be made after a first run: only a result that has been computed can turn stale, so
  // counters made earlier would miss changes.
  explicit ComputeCounters(const OPCBPlanner& planner) {
    for (OPCBPlanner::BoardSide side : {OPCBPlanner::Top, OPCBPlanner::Bottom}) {
      const OPCBPlanner::SideOperations& ops = planner.operations(side);
      // The two values have different types, and the list in the loop needs one, hence the casts
      // to their common base.
      for (const geode::ValueBase* value : {static_cast<const geode::ValueBase*>(&*ops.tracePlanner->gcode_value),
                                            static_cast<const geode::ValueBase*>(&*ops.tracePlanner->unisolated_region_value)})
        listeners.push_back(geode::listen(*value, [this] { ++traces; }));
      for (const qvd::ProfileOperation* profile : {&*ops.interiorProfile, &*ops.exteriorProfile}) {
        listeners.push_back(geode::listen(*profile->computed_gcode, [this] { ++cuts; }));
        listeners.push_back(geode::listen(*profile->uncleared_region, [this] { ++cuts; }));
      }
    }
  }
};

TEST(PCBPlannerTest, EqualArgumentsRecomputeNothingAndTheDetailFlagOnlyTheIsolation) {
  OPCBPlanner planner;
  PcbPlannerLog log(planner);
  OPCBPlannerArgs args = boardArgs(smallBoard(true));
  args.traceTools = {make_tool(0.4, 1), make_tool(0.2, 2)};
  planner.start(args, OPCBPlanner::Top);
  // A copy, because the next run writes its results into the same map.
  const auto first = log.sides;
  ComputeCounters counters(planner);

  planner.start(args, OPCBPlanner::Top);
  // Setting an equal value must not mark anything as stale. One count here would mean that a
  // repeated run does expensive work again for nothing.
  EXPECT_EQ(counters.traces, 0);
  EXPECT_EQ(counters.cuts, 0);
  for (int side : {0, 1})
    for (int section = 0; section < OPCBPlanner::kSectionCount; ++section)
      EXPECT_EQ(log.sides[side][section].program.size(), first.at(side)[section].program.size());

  args.useDetailToolEverywhere = true;
  planner.start(args, OPCBPlanner::Top);
  EXPECT_GT(counters.traces, 0);
  // The flag must not reach the holes and the outline, whose results stay valid from the first
  // run.
  EXPECT_EQ(counters.cuts, 0);
}

// The X values of a workplan's moves.
std::vector<double> xValues(OWorkplan* workplan) {
  std::vector<double> xs;
  // Takes decimals as well as whole numbers, and globalMatch() collects each X word and not just
  // the first.
  const QRegularExpression x("X(-?[0-9.]+)");
  for (auto it = x.globalMatch(workplan->getAllBlocks()); it.hasNext();)
    xs.push_back(it.next().captured(1).toDouble());
  return xs;
}

// Runs a board plan with its planner on its own thread, so results arrive through the event loop
// and the tests have to pump it while they wait.
class PCBPlanThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plan.next = smallBoard(false);
    ASSERT_TRUE(plan.load());
  }
  bool planned() {
    // Relies on generateGcodeNow() having set the progress back, since a 100 left from an earlier
    // run would end the wait at once.
    return pumpUntil([this] { return plan.progress() == 100; }, kPlannerWaitMs);
  }
  QList<OWorkplan*> section(OPCBPlanner::BoardSide side, OPCBPlanner::Section section) {
    return plan.sectionWorkplans(side).values(section);
  }

  // Before the plan, which maps its first tool when made.
  struct Libraries {
    // Members are made in the order of their declaration, so this loads the libraries before the
    // plan exists. SetUp() would be too late, as it runs after all members are made.
    Libraries() { loadBuiltInLibraries(); }
  } libraries;
  TestBoardPlan plan;
};

TEST_F(PCBPlanThreadTest, AReplanDuringARunEndsWithTheLastArgumentsResult) {
  // Holds the first run while the top isolation takes its tools.
  QSemaphore reached, release;
  // Only the first run is held. Without this flag the second run would wait too, for a semaphore
  // that nobody releases again.
  std::atomic<bool> held{false};
  // Added before the run starts, as the planner's values belong to the planner thread from then
  // on.
  const auto hold = geode::listen(*plan.boardPlanner()->operations(OPCBPlanner::Top).tracePlanner->tools,
                                  [&] {
                                    if (!held.exchange(true)) {
                                      reached.release();
                                      release.acquire();
                                    }
                                  });
  QSignalSpy starts(&plan, &OPCBPlan::readyToPlan);
  plan.generateGcodeNow();
  // Waits until the planner thread really stands inside the run, so that the changes below are
  // sure to fall in its middle.
  ASSERT_TRUE(reached.tryAcquire(1, kPlannerWaitMs));
  plan.setRotationDegrees(90);
  plan.generateGcodeNow();
  // The second request has to wait for the running one, so no second start is announced yet.
  EXPECT_EQ(starts.count(), 1);
  release.release();
  // Both conditions are needed: a progress of 100 alone could come from the first run, and the
  // second start alone does not mean it is done.
  ASSERT_TRUE(pumpUntil([&] { return starts.count() == 2 && plan.progress() == 100; }, kPlannerWaitMs));

  // A second planner works out the expected result on this thread, from the arguments the plan has
  // now, after the turn.
  OPCBPlanner reference;
  PcbPlannerLog log(reference);
  reference.start(plan.buildPlannerArgs(), OPCBPlanner::Top);
  for (OPCBPlanner::BoardSide side : {OPCBPlanner::Top, OPCBPlanner::Bottom}) {
    const QList<OWorkplan*> outline = section(side, OPCBPlanner::Outline);
    ASSERT_EQ(outline.size(), 1);
    // The expected program goes through a workplan as well, so that both texts are written by the
    // same code before they are compared.
    OWorkplan expected;
    expected.setBlocks(log.sides[side][OPCBPlanner::Outline].program);
    EXPECT_EQ(outline[0]->getAllBlocks(), expected.getAllBlocks());
  }
  // One workplan each for traces, holes and outline of the side facing up. A result kept from the
  // first run would add to them.
  EXPECT_EQ(plan.workplans().size(), 3);
}

TEST_F(PCBPlanThreadTest, AFailingOperationLeavesAFailureAndThePlanPlansAgain) {
  OMillStock stock;
  // Too thick to count its passes: the outline's program cannot be written.
  stock.setSize(geode::Vec3(100, 80, 1e12));
  plan.setParentStock(&stock);
  plan.generateGcodeNow();
  // A failed run also ends at 100, so the failure is awaited together with the end.
  ASSERT_TRUE(pumpUntil([this] { return plan.messages()->hasFailures() && plan.progress() == 100; }, kPlannerWaitMs));
  // Only the beginning is compared, as the rest of the message gives details.
  EXPECT_TRUE(plan.messages()->joinedMessages(OPlanMessage::Failure, '\n').startsWith("Planning failed: The cut depth"));

  stock.setSize(geode::Vec3(100, 80, 1.6));
  plan.generateGcodeNow();
  ASSERT_TRUE(planned());
  // The new run has to clear the failure of the last one; otherwise the plan would not be ready to
  // cut.
  EXPECT_FALSE(plan.messages()->hasFailures());
  EXPECT_TRUE(plan.readyToCut());
  // The plan belongs to the fixture and outlives this function's stock, so the stock is detached
  // before it goes.
  plan.setParentStock(nullptr);
}

TEST_F(PCBPlanThreadTest, OnlyEngravingToolsCutNoHolesOrOutline) {
  // Replaces the tool under key 0, so the plan is left without a tool that may cut through the
  // board.
  plan.tools()->setMapping(0, builtInTool("PCB Engraving Bit 0.005\""));
  plan.generateGcodeNow();
  ASSERT_TRUE(planned());
  for (OPCBPlanner::BoardSide side : {OPCBPlanner::Top, OPCBPlanner::Bottom}) {
    EXPECT_TRUE(section(side, OPCBPlanner::Holes).isEmpty());
    EXPECT_TRUE(section(side, OPCBPlanner::Outline).isEmpty());
  }
  EXPECT_FALSE(section(OPCBPlanner::Top, OPCBPlanner::Traces).isEmpty());
  EXPECT_FALSE(plan.messages()->hasFailures());
  // The traces were the only section with a program. Switching them off leaves nothing to mill,
  // and the plan says so without a new run.
  plan.setCutTraces(false);
  EXPECT_EQ(plan.messages()->joinedMessages(OPlanMessage::Failure, '\n'), "Nothing to mill - tool may be too large");
}

TEST_F(PCBPlanThreadTest, ABoardWithoutBottomCopperStillCutsItsBottomMirrored) {
  plan.generateGcodeNow();
  ASSERT_TRUE(planned());
  EXPECT_TRUE(section(OPCBPlanner::Bottom, OPCBPlanner::Traces).isEmpty());
  const QList<OWorkplan*> holes = section(OPCBPlanner::Bottom, OPCBPlanner::Holes);
  const QList<OWorkplan*> outline = section(OPCBPlanner::Bottom, OPCBPlanner::Outline);
  ASSERT_EQ(holes.size(), 1);
  ASSERT_EQ(outline.size(), 1);
  // Mirroring gives the holes negative X values. Unmirrored moves would be positive and fail here.
  for (double x : xValues(holes[0]))
    EXPECT_LT(x, -3);
  const std::vector<double> xs = xValues(outline[0]);
  // The mirrored outline lies between -20 and 0, and the tool runs outside it by its radius. So
  // the lowest X goes beyond -20 and the highest stays a little above 0 at most.
  EXPECT_LT(*std::min_element(xs.begin(), xs.end()), -20);
  EXPECT_LT(*std::max_element(xs.begin(), xs.end()), 1);
}

struct BadSetting {
  const char* name;
  double depth;
  double clearance;
};

TEST_F(PCBPlanThreadTest, ZeroOrNegativeDepthAndClearanceStillPlan) {
  const BadSetting cases[] = {{"zero", 0, 0}, {"negative", -0.1, -1}};
  // The custom flags come first, as values set without them are replaced by the rules at once and
  // the bad ones would not reach the planner.
  plan.setHasCustomTraceDepth(true);
  plan.setHasCustomTraceClearance(true);
  // The same plan is used for both cases, so the second also shows that planning goes on after the
  // first.
  for (const BadSetting& c : cases) {
    SCOPED_TRACE(c.name);
    plan.setTraceDepth(c.depth);
    plan.setTraceClearance(c.clearance);
    plan.generateGcodeNow();
    ASSERT_TRUE(planned());
    EXPECT_FALSE(plan.messages()->hasFailures()) << plan.messages()->joinedMessages(OPlanMessage::Failure, '\n').toStdString();
    // Holes and outline do not depend on the trace settings, so the outline must be there even
    // when the isolation has nothing sensible to cut.
    EXPECT_FALSE(section(OPCBPlanner::Top, OPCBPlanner::Outline).isEmpty());
  }
}

}  // namespace

// The board plan's own rules on a plan whose reader returns given regions:
// defaults, the trace-depth and clearance rules, loading, the suggested
// stocks, the planner arguments, choosing workplans and markers by section
// and side without a new run, and a restored program.
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "board_plan_support.h"
#include "geometry/arc_transforms.h"
#include "libraries/OLaminateLibrary.h"
#include "libraries/OMillTool.h"
#include "machine/OMillStock.h"
#include "motion/gcode_parser.h"
#include "plans/BoardStocks.h"
#include "plans/OPlanMessage.h"
#include "plans_test_support.h"
#include "support/signal_recorder.h"

namespace {

using qvd::testing::nested;
using qvd::testing::square;

const char kFlatEndMill[] = "1/32\" Flat End Mill";
const char kFineEndMill[] = "1/64\" Flat End Mill";
const char kEngravingBit[] = "PCB Engraving Bit 0.005\"";

// The built-in libraries are loaded before each test body, and each body makes its own plan,
// because a plan maps its first tool when it is made and would find none in an empty library.
class PCBPlanTest : public ::testing::Test {
 protected:
  void SetUp() override { loadBuiltInLibraries(); }
};

TEST_F(PCBPlanTest, NewPlanCutsEverythingWithTheDefaultSettingsAndTool) {
  TestBoardPlan plan;
  EXPECT_TRUE(plan.cutTraces());
  EXPECT_TRUE(plan.cutHoles());
  EXPECT_TRUE(plan.cutOutline());
  // The depths and the thickness are compared exactly, so these defaults must be the plain values
  // and not results that carry a rounding error.
  EXPECT_EQ(plan.traceDepth(), 0.15);
  EXPECT_EQ(plan.traceClearance(), 0.15);
  EXPECT_FALSE(plan.hasCustomTraceDepth());
  EXPECT_FALSE(plan.hasCustomTraceClearance());
  EXPECT_FALSE(plan.useDetailToolEverywhere());
  EXPECT_EQ(plan.boardThickness(), 1.54);
  EXPECT_EQ(plan.sideFacingUp(), OPCBPlanner::Top);
  EXPECT_TRUE(plan.designBounds().empty());
  // A fatal check, since the next line reads through the pointer.
  ASSERT_NE(plan.tools()->toolForKey(0), nullptr);
  EXPECT_EQ(plan.tools()->toolForKey(0)->uuid(), QUuid("FFC3953B-A29D-4C22-8263-975B2722ADBC"));
}

// The rule gives 0.2 while an engraving tool is mapped and 0.15 otherwise. A mapping change
// applies the rule again unless the custom flag is set.
TEST_F(PCBPlanTest, TraceDepthFollowsTheEngravingToolsUnlessTyped) {
  TestBoardPlan plan;
  OMillTool* engraver = builtInTool(kEngravingBit);
  plan.tools()->setMapping(1, engraver);
  EXPECT_EQ(plan.traceDepth(), 0.2);
  // The key is looked up from the tool instead of being taken as 1, and mapping a null tool takes
  // the entry out.
  plan.tools()->setMapping(plan.tools()->keyForTool(engraver), nullptr);
  EXPECT_EQ(plan.traceDepth(), 0.15);

  // A depth set without the custom flag is undone at once.
  plan.setTraceDepth(0.3);
  EXPECT_EQ(plan.traceDepth(), 0.15);

  // The flag has to come before the value: in the other order the 0.3 would already have been put
  // back to the rule's value.
  plan.setHasCustomTraceDepth(true);
  plan.setTraceDepth(0.3);
  // Mapping the engraver would bring the depth to 0.2 by the rule, so 0.3 on the next line shows
  // that the typed value wins.
  plan.tools()->setMapping(1, engraver);
  EXPECT_EQ(plan.traceDepth(), 0.3);
  // Clearing the flag returns to the rule.
  plan.setHasCustomTraceDepth(false);
  // The engraver is still mapped, so the rule gives 0.2 here and not the 0.15 of a plan without
  // one.
  EXPECT_EQ(plan.traceDepth(), 0.2);
}

// A listener that reacts to the flag and then reads the clearance must find the final value, so
// the value's signal has to come before the flag's.
TEST_F(PCBPlanTest, ClearingTheCustomClearanceAnnouncesTheValueFirst) {
  TestBoardPlan plan;
  plan.setHasCustomTraceClearance(true);
  plan.setTraceClearance(0.4);
  // A change of tools applies the rules again, which must leave the typed 0.4 alone.
  plan.tools()->setMapping(1, builtInTool(kFineEndMill));
  EXPECT_EQ(plan.traceClearance(), 0.4);

  // Made only after the setup above, because indexOf() below finds the first signal of a name and
  // could otherwise pick one sent while the custom value was being set.
  SignalRecorder recorder(&plan);
  plan.setHasCustomTraceClearance(false);
  EXPECT_EQ(plan.traceClearance(), 0.15);
  const int value = recorder.names.indexOf("traceClearanceChanged");
  const int flag = recorder.names.indexOf("hasCustomTraceClearanceChanged");
  // indexOf() gives -1 for a signal that was not sent. Without this check a missing value signal
  // would let the comparison below pass with any flag position.
  ASSERT_GE(value, 0);
  EXPECT_GT(flag, value);
}

struct LoadCase {
  const char* name;
  // Where the lower left corner of the outline lies in the regions the reader returns.
  geode::Vec2 corner;
  int progressAfterSecondLoad;  // 0: counted as a change; 100: the same board
};
const LoadCase kLoadCases[] = {
    {"outline away from the origin", geode::Vec2(10, 20), 0},
    {"outline at the origin", geode::Vec2(0, 0), 100},
};

// The plan stores a board with the lower left corner of its outline at (0, 0), wherever the design
// file has it, and shifts the other regions by the same amount.
TEST_F(PCBPlanTest, LoadingMovesTheBoardToTheOrigin) {
  for (const LoadCase& c : kLoadCases) {
    SCOPED_TRACE(c.name);
    TestBoardPlan plan;
    plan.next = smallBoard(true);
    // What the reader gives, and that moved back as the plan must store it.
    OPCBPlan::BoardRegions board = plan.next;
    // Pointers to members let one loop shift the four regions alike. The flag for bottom traces is
    // no region and stays as it is.
    for (auto region : {&OPCBPlan::BoardRegions::topTraces, &OPCBPlan::BoardRegions::bottomTraces,
                        &OPCBPlan::BoardRegions::holes, &OPCBPlan::BoardRegions::outline}) {
      plan.next.*region = qvd::translate_arcs(plan.next.*region, c.corner);
      // The expected board is the shifted one moved back, not the untouched original: adding 10
      // and taking it off again need not give the same double, and the boards are compared
      // exactly.
      board.*region = qvd::translate_arcs(plan.next.*region, -c.corner);
    }
    ASSERT_TRUE(plan.load());
    EXPECT_EQ(plan.board(), board);
    EXPECT_EQ(plan.designBounds().min, geode::Vec2(0, 0));
    // With the corner at (10, 20) the outline reaches to (30, 32), which becomes (20, 12) once the
    // corner is taken off.
    EXPECT_EQ(plan.designBounds().max, geode::Vec2(20, 12));
    EXPECT_TRUE(plan.needsGCodeRegenerated());

    // The reader returns the same regions a second time. The stored board comes out equal in both
    // cases, but the board away from the origin counts as changed and sets the progress back to 0,
    // while the one already at the origin leaves it at 100.
    ASSERT_TRUE(plan.load());
    EXPECT_EQ(plan.progress(), c.progressAfterSecondLoad);
    EXPECT_EQ(plan.board(), board);
  }
}

struct LoadFailureCase {
  const char* name;
  // What the reader reports as its error. When empty, the reader succeeds and the plan itself has
  // to refuse the board.
  std::string failure;
  bool emptyOutline;
  QString message;
};

TEST_F(PCBPlanTest, AFailedLoadKeepsThePreviousBoard) {
  const LoadFailureCase cases[] = {
      {"reader error", "Eagle file failed to load: no board.", false, "Eagle file failed to load: no board."},
      {"no outline", "", true, "The board has no outline."},
  };
  for (const LoadFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoardPlan plan;
    plan.next = smallBoard(false);
    ASSERT_TRUE(plan.load());
    // The reader now offers a two-sided board, unlike the one loaded before, so that taking over
    // even a part of it would show in the comparison below.
    plan.next = smallBoard(true);
    plan.failure = c.failure;
    if (c.emptyOutline)
      plan.next.outline.clear();
    EXPECT_FALSE(plan.load());
    // The joined text must equal the one message, which also shows that the failed load adds no
    // second failure.
    EXPECT_EQ(plan.messages()->joinedMessages(OPlanMessage::Failure, '\n'), c.message);
    EXPECT_EQ(plan.board(), smallBoard(false));
    EXPECT_EQ(plan.designBounds().max, geode::Vec2(20, 12));
  }
}

// The laminate and the thickness both depend on whether the board has bottom copper: 1.54 for one
// copper layer and 1.64 for two.
TEST_F(PCBPlanTest, SuggestedStockHasTheBoardsCopperLayers) {
  TestBoardPlan single, other, twoSided;
  single.next = other.next = smallBoard(false);
  twoSided.next = smallBoard(true);
  ASSERT_TRUE(single.load() && other.load() && twoSided.load());
  ASSERT_NE(single.suggestedStock(), nullptr);
  ASSERT_NE(twoSided.suggestedStock(), nullptr);
  EXPECT_EQ(single.suggestedStock()->size().z, 1.54);
  EXPECT_EQ(single.suggestedStock()->laminate()->name(), "Single-Sided FR-1");
  EXPECT_EQ(twoSided.suggestedStock()->size().z, 1.64);
  EXPECT_EQ(twoSided.suggestedStock()->laminate()->name(), "Double-Sided FR-1");
  // This compares pointers: two plans with the same kind of board share one stock object, so a
  // change made to it for one plan would reach the other.
  EXPECT_EQ(single.suggestedStock(), other.suggestedStock());
}

// Without the laminate there is no stock to build, and the result is null instead of a stock with
// no laminate. Whoever asks for a stock has to check for that.
TEST_F(PCBPlanTest, NoBoardStockWithoutItsLaminate) {
  OLaminateLibrary empty;
  EXPECT_EQ(BoardStocks(&empty).stock(false), nullptr);
  EXPECT_EQ(BoardStocks(&empty).stock(true), nullptr);
}

TEST_F(PCBPlanTest, ArgumentsCapTheTraceDepthAtTheStockAndKeepEngraversFromThroughCuts) {
  TestBoardPlan plan;
  plan.next = smallBoard(true);
  ASSERT_TRUE(plan.load());
  OMillTool* engraver = builtInTool(kEngravingBit);
  plan.tools()->setMapping(1, engraver);
  plan.setHasCustomTraceDepth(true);
  // Deeper than the 0.3 stock below, so that the cap has something to do.
  plan.setTraceDepth(0.5);

  OMillStock stock;
  stock.setSize(geode::Vec3(100, 80, 0.3));
  plan.setParentStock(&stock);
  // The parent stock's thickness takes the place of the default 1.54.
  EXPECT_EQ(plan.boardThickness(), 0.3);
  const OPCBPlannerArgs args = plan.buildPlannerArgs();
  // The cap is min(0.5, 0.3) = 0.3 and applies to the arguments only. The plan keeps the typed
  // 0.5, so a thicker stock can use it again.
  EXPECT_EQ(args.traceDepth, 0.3);
  EXPECT_EQ(plan.traceDepth(), 0.5);
  EXPECT_EQ(args.boardThickness, 0.3);
  EXPECT_EQ(args.topTraces, plan.board().topTraces);
  EXPECT_EQ(args.outline, plan.board().outline);
  EXPECT_TRUE(args.hasBottomTraces);
  EXPECT_EQ(args.extent.max, geode::Vec2(20, 12));

  // Key k is tool number k + 1; the radius is taken at half the cut's depth.
  const QVariant engraverKey = plan.tools()->keyForTool(engraver);
  // Both mapped tools may cut traces, the end mill under key 0 and the engraver. The check is
  // fatal because entries are read by index below.
  ASSERT_EQ(args.traceTools.size(), 2);
  EXPECT_EQ(args.traceTools[1].tool_number, engraverKey.toInt() + 1);
  // Half of the typed depth of 0.5 is 0.25. The height matters for a tool whose radius changes
  // along its tip.
  EXPECT_EQ(args.traceTools[1].reference_radius, engraver->radiusAtHeight(0.25));
  // The engraver is left out of the tools for holes and outline, which leaves the end mill alone.
  ASSERT_EQ(args.cutTools.size(), 1);
  OMillTool* endMill = plan.tools()->toolForKey(0);
  EXPECT_EQ(args.cutTools[0].tool_number, 1);
  // A through cut goes as deep as the stock, and half of 0.3 is 0.15.
  EXPECT_EQ(args.cutTools[0].reference_radius, endMill->radiusAtHeight(0.15));
  EXPECT_EQ(plan.toolForNumber(engraverKey.toInt() + 1), engraver);
  // Number 3 would be key 2, which has no tool, so the answer is null.
  EXPECT_EQ(plan.toolForNumber(3), nullptr);
  // The stock was declared after the plan and is therefore destroyed before it. Detaching it first
  // keeps the plan from holding a pointer to a stock that is gone.
  plan.setParentStock(nullptr);
}

// One side's result as a run would deliver it, its programs told apart
// by their X.
OPCBPlanner::BoardSidePlan sidePlan(int x, bool uncutTraces, bool uncutHoles) {
  OPCBPlanner::BoardSidePlan side;
  // sidePlan(10, ...) gives X10 to the traces, X11 to the holes and X12 to the outline. The part
  // for tool 2 has no X word, so if its workplan were listed, programs() would show an empty text
  // for it.
  for (int section = 0; section < OPCBPlanner::kSectionCount; ++section)
    side[section].program =
        qvd::parse_gcode("T1 M06\nG1 X" + std::to_string(x + section) + " F100\nT2 M06\nG1 Y1 F100\n");
  if (uncutTraces)
    side[OPCBPlanner::Traces].uncut = nested({square(0, 0, 1, 1)});
  if (uncutHoles)
    side[OPCBPlanner::Holes].uncut = nested({square(2, 2, 3, 3)});
  return side;
}

// The X word of each listed workplan's program.
QStringList programs(const OPlan& plan) {
  // The sign is part of the capture, as the bottom side's programs use negative values. Only the
  // first match in each workplan is read.
  const QRegularExpression x("X(-?[0-9]+)");
  QStringList texts;
  for (OWorkplan* workplan : plan.workplans())
    texts << x.match(workplan->getAllBlocks()).captured(1);
  return texts;
}

// Results are kept for both sides and for each section, and the switches only choose among them.
// The results are handed in through finishPlan(), so no planner runs here.
TEST_F(PCBPlanTest, SectionsAndSidesChooseWorkplansAndMarkersWithoutANewRun) {
  TestBoardPlan plan;
  plan.next = smallBoard(false);
  ASSERT_TRUE(plan.load());
  OMillStock stock;
  plan.setParentStock(&stock);
  // Counts the requests for a run. It has to stay at 0 through all the changes up to the end of
  // the test.
  QSignalSpy starts(&plan, &OPCBPlan::readyToPlan);

  // Tool 2 names no mapped tool: its workplans are left out.
  plan.finishPlan(OPCBPlanner::Top, sidePlan(10, true, true));
  plan.finishPlan(OPCBPlanner::Bottom, sidePlan(-20, false, true));
  // A late result of a side replaces that side's, never adds to it.
  plan.finishPlan(OPCBPlanner::Top, sidePlan(10, true, true));
  // Three and not six: the top's result was delivered twice, and each delivery has one usable
  // workplan for each of three sections.
  EXPECT_EQ(plan.sectionWorkplans(OPCBPlanner::Top).size(), 3);
  // Traces before holes for one tool, the outline last.
  EXPECT_EQ(programs(plan), (QStringList{"10", "11", "12"}));
  for (OWorkplan* workplan : plan.workplans()) {
    EXPECT_TRUE(workplan->generated());
    EXPECT_EQ(workplan->tool(), plan.tools()->toolForKey(0)->uuid());
  }
  EXPECT_EQ(plan.workplans().last()->side(), 1);
  // These are the uncut traces and holes of the top. The marker for the bottom's holes exists too
  // but is not listed while the top faces up.
  EXPECT_EQ(plan.geomMarkers()->count(), 2);
  EXPECT_TRUE(plan.hasUncuttableGeometry());

  plan.setCutHoles(false);
  EXPECT_EQ(programs(plan), (QStringList{"10", "12"}));
  EXPECT_EQ(plan.geomMarkers()->items(), QList<OGeomMarker*>{plan.uncutMarker(OPCBPlanner::Top, OPCBPlanner::Traces)});
  // Only the outline is left, and it has no uncut region, so the plan no longer reports geometry
  // it cannot cut.
  plan.setCutTraces(false);
  EXPECT_EQ(plan.geomMarkers()->count(), 0);
  EXPECT_FALSE(plan.hasUncuttableGeometry());
  // Switching the sections on again brings back all three workplans, so switching them off must
  // only hide the results.
  plan.setCutTraces(true);
  plan.setCutHoles(true);
  EXPECT_EQ(programs(plan).size(), 3);

  // Moving the stock's anchor to the right turns the board over. The plan follows with its own
  // placement and then lists the bottom's programs and its single marker.
  stock.placement()->setAnchorRight(true);
  EXPECT_EQ(plan.sideFacingUp(), OPCBPlanner::Bottom);
  EXPECT_TRUE(plan.placement()->anchorRight());
  EXPECT_EQ(programs(plan), (QStringList{"-20", "-19", "-18"}));
  EXPECT_EQ(plan.geomMarkers()->items(), QList<OGeomMarker*>{plan.uncutMarker(OPCBPlanner::Bottom, OPCBPlanner::Holes)});

  // Hiding the plan empties the marker list but keeps the markers' source, so showing it again
  // needs no run.
  plan.setVisible(false);
  EXPECT_EQ(plan.geomMarkers()->count(), 0);
  EXPECT_FALSE(plan.hasUncuttableGeometry());
  plan.setVisible(true);
  EXPECT_EQ(plan.geomMarkers()->count(), 1);
  EXPECT_TRUE(plan.hasUncuttableGeometry());

  stock.placement()->setAnchorRight(false);
  EXPECT_EQ(programs(plan).first(), "10");
  EXPECT_EQ(starts.count(), 0);
  plan.setParentStock(nullptr);
}

// A restored program has no sections to choose from: choosing sections or
// turning the board over keeps it whole and marks it out of date (it is no
// failure); the next run replaces it.
TEST_F(PCBPlanTest, ARestoredProgramStaysWholeAndOutOfDateWhenSectionsOrTheSideChange) {
  TestBoardPlan plan;
  plan.next = smallBoard(false);
  ASSERT_TRUE(plan.load());
  OMillStock stock;
  plan.setParentStock(&stock);
  // One tool change in the file makes one workplan, the count checked after each change below.
  TempFile saved("board.gcode", "N1 M06 T1\nN2 G01 X1 F100\n");
  // A fatal check inside a lambda leaves only the lambda. The test is marked as failed, but its
  // remaining lines still run.
  const auto restore = [&] {
    ASSERT_TRUE(plan.restoreGeneratedGcodeFromFile(saved.url));
    ASSERT_TRUE(plan.readyToCut());
    ASSERT_FALSE(plan.needsGCodeRegenerated());
  };
  restore();
  plan.setCutHoles(false);
  EXPECT_TRUE(plan.needsGCodeRegenerated());
  EXPECT_EQ(plan.workplanCount(), 1);
  EXPECT_EQ(messageTexts(plan, OPlanMessage::Failure), QStringList());

  // Restoring again clears the out-of-date mark, so that what follows tests the turn of the board
  // alone.
  restore();
  stock.placement()->setAnchorRight(true);
  EXPECT_EQ(plan.sideFacingUp(), OPCBPlanner::Bottom);
  EXPECT_TRUE(plan.needsGCodeRegenerated());
  EXPECT_EQ(plan.workplanCount(), 1);
  EXPECT_EQ(messageTexts(plan, OPlanMessage::Failure), QStringList());

  // A QPointer becomes null when its object is deleted, which makes the deletion visible below.
  const QPointer<OWorkplan> restored = plan.workplans().first();
  plan.generateGcodeNow();
  // Carries out only the pending deletions. Running the whole event loop here could also deliver
  // the new run's result, and the count of 0 below would no longer hold.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(restored.isNull());
  EXPECT_EQ(plan.workplanCount(), 0);
  plan.setParentStock(nullptr);
}

// The markers of what a run left uncut on one side, section by section.
QList<OGeomMarker*> uncutMarkers(const OPCBPlan& plan, OPCBPlanner::BoardSide side) {
  QList<OGeomMarker*> markers;
  // A section with nothing left uncut has a null marker and is skipped. The order by section
  // matters, because the tests compare this list with the plan's own.
  for (int section = 0; section < OPCBPlanner::kSectionCount; ++section)
    if (OGeomMarker* marker = plan.uncutMarker(side, OPCBPlanner::Section(section)))
      markers << marker;
  return markers;
}

// A restored program's markers come from a run of both sides whose
// workplans are dropped: the program stays whole and ready throughout, and
// turning the board over shows the other side's markers, as after any run.
TEST_F(PCBPlanTest, ARestoredProgramGetsBothSidesMarkersAndStaysWhole) {
  TestBoardPlan plan;
  plan.next = smallBoard(true);
  ASSERT_TRUE(plan.load());
  // Wider than the holes and the gaps between the pads.
  plan.tools()->setMapping(0, builtInTool("1/8\" Flat End Mill"));
  OMillStock stock;
  plan.setParentStock(&stock);
  TempFile saved("board.gcode", "N1 M06 T1\nN2 G01 X1 F100\nN3 M30\n");
  ASSERT_TRUE(plan.restoreGeneratedGcodeFromFile(saved.url));
  // Both spies are made after the restore, so they count only what the marker run causes, which
  // must be nothing.
  QSignalSpy progress(&plan, &OPlan::progressChanged);
  QSignalSpy workplans(&plan, &OPlan::workplansChanged);
  // Nothing here asks for a run: restoring the program starts it. The side facing up comes first,
  // so markers on the bottom together with an idle planner mean that both sides have been
  // delivered.
  ASSERT_TRUE(pumpUntil(
      [&] { return !uncutMarkers(plan, OPCBPlanner::Bottom).isEmpty() && !plan.boardPlanner()->isPlanning(); },
      kPlanWaitMs));
  // Delivers whatever is still queued, so that a late change of progress or workplans would be
  // counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(progress.count(), 0);
  EXPECT_EQ(workplans.count(), 0);
  ASSERT_EQ(plan.workplanCount(), 1);
  // The restored workplan can be told from a planned one by this flag, which is true for workplans
  // that come from a run.
  EXPECT_FALSE(plan.workplans().first()->generated());
  EXPECT_TRUE(plan.sectionWorkplans(OPCBPlanner::Top).isEmpty());
  EXPECT_TRUE(plan.sectionWorkplans(OPCBPlanner::Bottom).isEmpty());
  EXPECT_TRUE(plan.readyToCut());
  EXPECT_FALSE(plan.needsGCodeRegenerated());
  const QList<OGeomMarker*> top = uncutMarkers(plan, OPCBPlanner::Top);
  ASSERT_FALSE(top.isEmpty());
  EXPECT_EQ(plan.geomMarkers()->items(), top);
  // The warning is given once, however many markers the run has made on the two sides.
  EXPECT_EQ(messageTexts(plan, OPlanMessage::Warning).count("Marked areas need a smaller tool"), 1);

  stock.placement()->setAnchorRight(true);
  EXPECT_EQ(plan.workplanCount(), 1);
  EXPECT_EQ(plan.geomMarkers()->items(), uncutMarkers(plan, OPCBPlanner::Bottom));
  // Guards the line above: it shows that the list really changed and that the two sides do not
  // share their markers.
  EXPECT_NE(plan.geomMarkers()->items(), top);
  plan.setParentStock(nullptr);
}

TEST_F(PCBPlanTest, MarkersLeaveTheListAnnouncedBeforeTheyAreDeleted) {
  TestBoardPlan plan;
  plan.finishPlan(OPCBPlanner::Top, sidePlan(10, true, false));
  OGeomMarker* marker = plan.uncutMarker(OPCBPlanner::Top, OPCBPlanner::Traces);
  ASSERT_NE(marker, nullptr);
  QSignalSpy removed(plan.geomMarkers(), &OGeomMarkerListModel::markerAboutToBeRemoved);
  bool listedWhileAnnounced = false;
  // The slot runs directly inside the signal. Reading kind() touches the marker, which must
  // therefore still exist at that moment; deleting it before the announcement would leave
  // listeners with a dangling pointer.
  QObject::connect(plan.geomMarkers(), &OGeomMarkerListModel::markerAboutToBeRemoved,
                   [&](OGeomMarker* m) { listedWhileAnnounced = m == marker && m->kind() == 0; });
  // The new result of the same side has no uncut traces, which takes the old marker away.
  plan.finishPlan(OPCBPlanner::Top, sidePlan(10, false, false));
  EXPECT_TRUE(listedWhileAnnounced);
  EXPECT_EQ(plan.uncutMarker(OPCBPlanner::Top, OPCBPlanner::Traces), nullptr);
  EXPECT_EQ(plan.geomMarkers()->count(), 0);
}

TEST_F(PCBPlanTest, NoMappedToolEndsAtOnceWithoutARun) {
  TestBoardPlan plan;
  plan.next = smallBoard(false);
  ASSERT_TRUE(plan.load());
  plan.tools()->setMapping(0, nullptr);
  QSignalSpy starts(&plan, &OPCBPlan::readyToPlan);
  // The call reports success, and the progress is already 100 without any events being processed:
  // with no tool there is nothing to wait for.
  EXPECT_TRUE(plan.generateGcodeNow());
  EXPECT_EQ(plan.progress(), 100);
  EXPECT_EQ(starts.count(), 0);
  EXPECT_EQ(plan.workplanCount(), 0);
}

TEST_F(PCBPlanTest, ABoardLargerThanItsStockAsTurnedOnItIsAWarning) {
  auto warnings = [](OPlan& plan) { return messageTexts(plan, OPlanMessage::Warning).join('\n').toStdString(); };
  // arg() replaces both places marked %1, so the board's size and the suggested stock size are the
  // same text.
  const QString tooLarge = "The board (%1) is larger than its stock (127 x 101.6 mm), so it cannot be milled "
                           "whole: choose a material size of at least %1 in Material Setup.";
  // The size is that of the box around the turned board, and each side must fit its own side of
  // the stock. Sizes are shown rounded up to a tenth, so that the suggested stock is large enough:
  // 101.62 becomes 101.7. Turned by 45 degrees, 140 x 20 needs (140 + 20) x 0.7071 = 113.14 each
  // way, shown as 113.2; that fits the 127 but not the 101.6.
  const struct {
    const char* name;
    double width, depth, degrees;
    QString board;  // empty: it fits
  } cases[] = {
      {"small board", 20, 12, 0, ""},
      {"board the stock's size", 127, 101.6, 0, ""},
      {"wider panel", 187, 120, 0, "187 x 120 mm"},
      {"a little too deep", 100, 101.62, 0, "100 x 101.7 mm"},
      {"fits lengthwise only", 120, 90, 90, "90 x 120 mm"},
      {"fits when turned back", 90, 120, -90, ""},
      {"fits until turned by 45 degrees", 140, 20, 45, "113.2 x 113.2 mm"},
  };
  // Declared before the plans, so it outlives each of them and needs no detaching.
  OMillStock stock;
  stock.setSize(geode::Vec3(127, 101.6, 1.6));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoardPlan plan;
    // The outline starts at (5, 5) to show that the size of the board counts and not how far it
    // reaches from the origin.
    plan.next.outline = nested({square(5, 5, 5 + c.width, 5 + c.depth)});
    ASSERT_TRUE(plan.load());
    plan.setRotationDegrees(c.degrees);
    EXPECT_EQ(warnings(plan), "") << "without a stock";
    plan.setParentStock(&stock);
    EXPECT_EQ(warnings(plan), c.board.isEmpty() ? "" : tooLarge.arg(c.board).toStdString());
  }

  // The warning follows the stock's size and the turn at once, without a run.
  TestBoardPlan plan;
  plan.next.outline = nested({square(0, 0, 187, 120)});
  ASSERT_TRUE(plan.load());
  plan.setParentStock(&stock);
  ASSERT_NE(warnings(plan), "");
  // 187 x 120 fits into 200 x 150, so the warning goes. The turn below makes it 120 x 187, and 187
  // is more than 150.
  stock.setSize(geode::Vec3(200, 150, 1.6));
  EXPECT_EQ(warnings(plan), "");
  plan.setRotationDegrees(90);
  EXPECT_EQ(warnings(plan), "The board (120 x 187 mm) is larger than its stock (200 x 150 mm), so it cannot be "
                            "milled whole: choose a material size of at least 120 x 187 mm in Material Setup.");
}

}  // namespace

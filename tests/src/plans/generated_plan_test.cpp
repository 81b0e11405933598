/*
 * Exercises the planning cycle of a generated plan with a scripted planner. A test fills in the
 * plan's request and calls generateGcodeNow(); the run takes place in the planner's own thread,
 * and its progress and result come back through the event loop, so tests pump events until the
 * state they need is there. Where timing matters, the planner stops at a hold: the test acquires
 * reachedHold, acts while the run stands still, then lets it go with releaseHold. Other tests
 * cover inputs and tools, the order of workplans, placement on the stock, and programs restored
 * from a file.
 */
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include "libraries/OCustomTool.h"
#include "machine/OMillStock.h"
#include "plans/PlansLogging.h"
#include "plans_test_support.h"
#include "support/log_capture.h"
#include "support/signal_recorder.h"
#include "test_planner.h"

namespace {

constexpr int kPlanWaitMs = 10000;

bool logged(const LogCapture& log, const QString& text) {
  // The whole text has to match, and just the "plans" category is searched.
  for (const LogCapture::Message& message : log.inCategory("plans"))
    if (message.text == text)
      return true;
  return false;
}

// An end mill of the given cutter radius.
std::unique_ptr<OCustomTool> endMill(double radius) {
  auto tool = std::make_unique<OCustomTool>(QUuid::createUuid(), OMillTool::Custom);
  tool->setDiameter(2 * radius);
  return tool;
}

// The first number of each entry is the tool number that its program selects.
const std::vector<std::tuple<int, int, std::string>> kTwoTools = {{1, 0, "T1 M06\nG1 X1\n"},
                                                                  {2, 0, "T2 M06\nG1 X2\n"}};

class GeneratedPlanTest : public ::testing::Test {
 protected:
  void SetUp() override { plan.request.programs = kTwoTools; }

  bool planned() {
    // Progress can still be 100 from the run before, so the recorded id is what proves that a new
    // result has arrived. A test that plans twice must clear finishedIds first.
    return pumpUntil([this] { return plan.progress() == 100 && !plan.finishedIds.isEmpty(); }, kPlanWaitMs);
  }

  LogCapture log;
  TestPlan plan;
};

TEST(GeneratedPlannerTest, ProgressAndCancelRequests) {
  OGeneratedPlanner planner;
  SignalRecorder recorder(&planner);
  QSignalSpy progress(&planner, &OGeneratedPlanner::progressChanged);
  // There is no run yet, so there is nothing to cancel.
  EXPECT_FALSE(planner.requestCancel());
  EXPECT_TRUE(planner.updateProgress(37));
  EXPECT_TRUE(planner.isPlanning());
  // The request is only noted here. It takes effect at the next updateProgress(), which returns
  // false as the sign for the planner to stop.
  ASSERT_TRUE(planner.requestCancel());
  EXPECT_FALSE(planner.updateProgress(50));
  EXPECT_FALSE(planner.isPlanning());
  EXPECT_EQ(recorder.names, (QStringList{"progressChanged", "canceled", "progressChanged"}));
  // The 50 is not announced: the two values are 37 and the 0 that follows the cancel.
  ASSERT_EQ(progress.count(), 2);
  EXPECT_EQ(progress[0][0].toInt(), 37);
  EXPECT_EQ(progress[1][0].toInt(), 0);
  // The cancel is used up; a finished planner has nothing to cancel.
  EXPECT_TRUE(planner.updateProgress(100));
  EXPECT_FALSE(planner.requestCancel());
}

TEST_F(GeneratedPlanTest, OneRunPerRequestWithProgressInOrder) {
  QSignalSpy regenerate(&plan, &OGeneratedPlan::needsGCodeRegeneratedChanged);
  QSignalSpy progress(&plan, &OPlan::progressChanged);
  plan.request.id = 1;
  ASSERT_TRUE(plan.generateGcodeNow());
  ASSERT_TRUE(planned());
  // The plan starts out needing generation, so the first result changes the flag once. The second
  // run further down finds it already false and adds no signal.
  ASSERT_EQ(regenerate.count(), 1);
  EXPECT_FALSE(regenerate[0][0].toBool());
  std::vector<int> values;
  for (const QList<QVariant>& arguments : progress)
    values.push_back(arguments[0].toInt());
  EXPECT_EQ(values, (std::vector<int>{1, 25, 50, 74, 99, 100}));
  EXPECT_EQ(plan.testPlanner()->runsStarted, 1);
  EXPECT_EQ(plan.finishedIds, QList<int>{1});
  // The request lists tool 1 first; the plan sorts the workplans before it keeps them, and here
  // the higher number leads.
  EXPECT_EQ(toolNumbers(plan.workplans()), (std::vector<int>{2, 1}));

  // A second request after the first has finished is one more run.
  plan.request.id = 2;
  // Without this planned() would be true at once, on the result of the first run.
  plan.finishedIds.clear();
  plan.generateGcodeNow();
  ASSERT_TRUE(planned());
  EXPECT_EQ(plan.testPlanner()->startedIds(), (QList<int>{1, 2}));
  EXPECT_EQ(plan.finishedIds, QList<int>{2});
  EXPECT_EQ(regenerate.count(), 1);
}

TEST_F(GeneratedPlanTest, ReplanDuringARunCancelsItAndStartsOnce) {
  // The 2 in fourth place makes the run stop at the hold, and the -1 after it means that it does
  // not fail.
  plan.request = {1, 4, 0, 2, -1, kTwoTools};
  plan.generateGcodeNow();
  TestPlanner* planner = plan.testPlanner();
  // From here the first run is certain to be under way, so the second request really meets a
  // running planner.
  ASSERT_TRUE(planner->reachedHold.tryAcquire(1, kPlanWaitMs));

  plan.request = {2, 4, 0, -1, -1, {{3, 0, "T3 M06\nG1 X3\n"}}};
  plan.generateGcodeNow();
  EXPECT_TRUE(logged(log, "requesting cancel"));
  // The old workplans go when the new request is made, not when the cancelled run gives way: that
  // run is still held.
  EXPECT_EQ(plan.workplanCount(), 0);
  planner->releaseHold.release();

  ASSERT_TRUE(planned());
  EXPECT_TRUE(logged(log, "PCB replan canceled"));
  // Both runs began, but just the second one delivered a result.
  EXPECT_EQ(planner->startedIds(), (QList<int>{1, 2}));
  EXPECT_EQ(plan.finishedIds, QList<int>{2});
  EXPECT_EQ(toolNumbers(plan.workplans()), std::vector<int>{3});
  // Nothing of the cancelled run arrives late.
  QCoreApplication::processEvents();
  EXPECT_EQ(plan.finishedIds, QList<int>{2});
  EXPECT_EQ(plan.progress(), 100);
}

TEST_F(GeneratedPlanTest, FailingPlannerLeavesAFailureAndPlansAgain) {
  auto tool = endMill(0.5);
  plan.tools()->setMapping(0, tool.get());
  QSignalSpy failure(&plan, &OGeneratedPlan::planningFailureChanged);
  // The 2 in fifth place makes the run throw, after it has already made some progress.
  plan.request = {1, 4, 0, -1, 2, kTwoTools};
  plan.generateGcodeNow();
  // A failed run records no id, so planned() would time out here. Progress still goes to 100.
  ASSERT_TRUE(pumpUntil([this] { return plan.messages()->hasFailures() && plan.progress() == 100; }, kPlanWaitMs));
  EXPECT_EQ(plan.messages()->joinedMessages(OPlanMessage::Failure, '\n'), "Planning failed: test planner failed");
  // The page shows the same sentence where the progress was.
  EXPECT_EQ(plan.planningFailure(), "Planning failed: test planner failed");
  // The counts follow the text: one signal when it is set, a second when the next run clears it,
  // and none when that run succeeds.
  EXPECT_EQ(failure.count(), 1);
  EXPECT_FALSE(plan.readyToCut());

  plan.request = {2, 4, 0, -1, -1, kTwoTools};
  plan.generateGcodeNow();
  // Gone as soon as the next run begins, before it ends.
  EXPECT_EQ(plan.planningFailure(), "");
  EXPECT_EQ(failure.count(), 2);
  ASSERT_TRUE(planned());
  EXPECT_EQ(plan.finishedIds, QList<int>{2});
  EXPECT_FALSE(plan.messages()->hasFailures());
  EXPECT_EQ(failure.count(), 2);
  EXPECT_TRUE(plan.readyToCut());
}

TEST(GeneratedPlanLifetimeTest, PlanDestroyedMidRunLeavesNoThread) {
  LogCapture log;
  // On the heap, so that the test decides when the plan is destroyed.
  auto* plan = new TestPlan;
  plan->request = {1, 4, 0, 2, -1, kTwoTools};
  plan->generateGcodeNow();
  TestPlanner* planner = plan->testPlanner();
  ASSERT_TRUE(planner->reachedHold.tryAcquire(1, kPlanWaitMs));
  // Turns null when the thread object is deleted, which lets the test watch it without owning it.
  QPointer<QThread> thread = planner->thread();
  delete plan;
  // The planner outlives its plan here: its run is still held in its own thread, and it can end
  // only after this release. The pointer must not be used after this line.
  planner->releaseHold.release();
  ASSERT_TRUE(pumpUntil([&] { return thread.isNull(); }, kPlanWaitMs));
  EXPECT_TRUE(logged(log, "Planner destroyed"));
  EXPECT_TRUE(OGeneratedPlan::waitForPlannerThreads(kPlanWaitMs));
}

TEST(GeneratedPlanLifetimeTest, IdlePlannerThreadsEndWithTheirPlans) {
  auto* planned = new TestPlan;
  // Asking for the planner is what creates it and its thread; the second plan below skips this and
  // has no thread to end.
  QPointer<QThread> thread = planned->planner()->thread();
  delete planned;
  delete new TestPlan;  // never made a planner
  // No events are pumped here: the wait by itself has to see the idle thread through to its
  // deletion.
  EXPECT_TRUE(OGeneratedPlan::waitForPlannerThreads(kPlanWaitMs));
  EXPECT_TRUE(thread.isNull());
}

TEST_F(GeneratedPlanTest, InputChangesMarkThePlanOnce) {
  // A new plan counts as changed, so the mark has to be taken off before a change can show.
  plan.setInputsChanged(false);
  QSignalSpy regenerate(&plan, &OGeneratedPlan::needsGCodeRegeneratedChanged);
  QSignalSpy rotation(&plan, &OGeneratedPlan::rotationDegreesChanged);
  // Zero is the value it already has, so neither signal may come.
  plan.setRotationDegrees(0);
  EXPECT_EQ(rotation.count(), 0);
  EXPECT_EQ(regenerate.count(), 0);
  // Stores the version without marking the plan, since this is not a change of its inputs.
  plan.requestReplan(3);
  EXPECT_EQ(plan.millVersion(), 3);
  EXPECT_EQ(regenerate.count(), 0);
  plan.setRotationDegrees(90);
  plan.setRotationDegrees(45);
  EXPECT_EQ(rotation.count(), 2);
  // The second rotation finds the plan already marked, so the flag is announced once for two
  // changes.
  ASSERT_EQ(regenerate.count(), 1);
  EXPECT_TRUE(regenerate[0][0].toBool());
}

TEST_F(GeneratedPlanTest, ToolsAreSortedLargestFirstWithoutMarkingThePlan) {
  auto small = endMill(0.5), medium = endMill(1.5), large = endMill(3);
  plan.tools()->setMapping(0, small.get());
  plan.tools()->setMapping(1, large.get());
  plan.tools()->setMapping(2, medium.get());
  // Mapping the tools marked the plan; cleared here so that a mark found afterwards could come
  // only from the sorting.
  plan.setInputsChanged(false);
  plan.sortTools(0.1);
  EXPECT_EQ(plan.tools()->toolForKey(0), large.get());
  EXPECT_EQ(plan.tools()->toolForKey(1), medium.get());
  EXPECT_EQ(plan.tools()->toolForKey(2), small.get());
  EXPECT_FALSE(plan.needsGCodeRegenerated());

  // The same tool twice keeps one key.
  plan.tools()->setMapping(1, large.get());
  // Keys 0 and 1 now hold the same tool and key 2 none. Sorting keeps the first and empties the
  // other.
  plan.tools()->setMapping(2, nullptr);
  plan.sortTools(0.1);
  EXPECT_EQ(plan.tools()->toolForKey(0), large.get());
  EXPECT_EQ(plan.tools()->toolForKey(1), nullptr);
}

TEST_F(GeneratedPlanTest, PlanningToolsAreNumberedByKey) {
  auto a = endMill(0.5), b = endMill(1.5), c = endMill(3);
  plan.tools()->setMapping(0, a.get());
  plan.tools()->setMapping(1, b.get());
  plan.tools()->setMapping(2, c.get());
  // The filter turns down the tool of key 1. The numbers are key plus one, so keys 0 and 2 become
  // tools 1 and 3 and the gap is not closed up.
  const auto records = plan.toolsForPlanning(2, [&](OMillTool* tool) { return tool != b.get(); });
  ASSERT_EQ(records.size(), 2);
  EXPECT_EQ(records[0].tool_number, 1);
  EXPECT_DOUBLE_EQ(records[0].reference_radius, 0.5);
  EXPECT_EQ(records[1].tool_number, 3);
  EXPECT_DOUBLE_EQ(records[1].reference_radius, 3);
  EXPECT_GT(records[1].xy_feed_rate, 0);
}

TEST_F(GeneratedPlanTest, WorkplansAreSortedBySideThenPreferredToolThenNumber) {
  const struct {
    // In the first case side 0 comes before side 1. Tool 2 is used on both, so it ends side 0 and
    // opens side 1 without a change between them; the other tools of side 0 run from the highest
    // number down. The second case has a single side, which leaves just the descending order.
    std::vector<std::pair<int, int>> workplans;  // (tool number, side)
    std::vector<std::pair<int, int>> sorted;
  } kCases[] = {
      {{{2, 1}, {1, 0}, {2, 0}, {3, 0}}, {{3, 0}, {1, 0}, {2, 0}, {2, 1}}},
      {{{1, 0}, {3, 0}, {2, 0}}, {{3, 0}, {2, 0}, {1, 0}}},
  };
  for (const auto& c : kCases) {
    QList<OWorkplan*> workplans;
    for (auto [number, side] : c.workplans) {
      auto* workplan = new OWorkplan(&plan);
      workplan->setToolNumber(number);
      workplan->setSide(side);
      workplans << workplan;
    }
    // The null entry must be dropped, as the expected lists have no place for it.
    plan.sortAndSetWorkplans(workplans << nullptr);
    std::vector<std::pair<int, int>> sorted;
    for (OWorkplan* workplan : plan.workplans())
      sorted.emplace_back(workplan->toolNumber(), workplan->side());
    EXPECT_EQ(sorted, c.sorted);
  }
}

TEST_F(GeneratedPlanTest, RestoredProgramMapsToolNumbersAsPlanningAssignedThem) {
  auto a = endMill(0.5), c = endMill(3);
  plan.tools()->setMapping(0, a.get());
  plan.tools()->setMapping(2, c.get());
  const auto records = plan.toolsForPlanning(1, [](OMillTool*) { return true; });
  ASSERT_EQ(records.size(), 2);
  ASSERT_EQ(records[1].tool_number, 3);

  QSignalSpy loaded(&plan, &OGeneratedPlan::savedGCodeWasLoaded);
  TempFile saved("saved.nc", "T1 M06\nG1 X1\nT3 M06\nG1 X3\n");
  ASSERT_TRUE(plan.restoreGeneratedGcodeFromFile(saved.url));
  EXPECT_EQ(loaded.count(), 1);
  // The order is that of the file, not the descending one that a generated plan would get.
  ASSERT_EQ(toolNumbers(plan.workplans()), (std::vector<int>{1, 3}));
  // Number 3 leads back to key 2, the reverse of the numbering above, and the workplan keeps the
  // tool's identifier.
  EXPECT_EQ(plan.workplans()[0]->tool(), a->uuid());
  EXPECT_EQ(plan.workplans()[1]->tool(), c->uuid());
  EXPECT_FALSE(plan.workplans()[0]->generated());

  // A program that cannot be cut as saved leaves the plan as it was: one
  // that selects a tool of no key, reads with an error, or is empty.
  TempFile unknownTool("unknown.nc", "T1 M06\nG1 X1\nT2 M06\nG1 X2\n");
  TempFile unreadable("unreadable.nc", "T1 M06\nG1 X#1\n");
  TempFile empty("empty.nc", "");
  // The last address names a file that was never written, in a folder that does exist.
  for (const QUrl& url : {unknownTool.url, unreadable.url, empty.url, QUrl::fromLocalFile(empty.dir.filePath("missing.nc"))}) {
    SCOPED_TRACE(url.toString().toStdString());
    EXPECT_FALSE(plan.restoreGeneratedGcodeFromFile(url));
    EXPECT_EQ(toolNumbers(plan.workplans()), (std::vector<int>{1, 3}));
  }
  EXPECT_EQ(loaded.count(), 1);
  // The reason is returned as text. Tool 2 would be key 1, which has no tool.
  EXPECT_EQ(plan.restoreSavedProgram("T1 M06\nG1 X1\nT2 M06\nG1 X2\n", {}), "it selects tool 2, which the plan does not have");
}

// A restored program is the plan's finished program until the user changes
// an input: then it is out of date, and kept until the plan is generated again.
TEST_F(GeneratedPlanTest, RestoredProgramIsReadyToCutUntilAnInputChanges) {
  auto tool = endMill(1);
  plan.tools()->setMapping(0, tool.get());
  ASSERT_TRUE(plan.needsGCodeRegenerated());
  ASSERT_EQ(plan.progress(), 0);
  QSignalSpy regenerate(&plan, &OGeneratedPlan::needsGCodeRegeneratedChanged);
  // As plans save their programs: two workplans of one tool, each ending
  // its own program.
  const QByteArray program = "N1 M06 T1\nN2 G01 X1 F100\nN3 M30 \nN1 M06 T1\nN2 G01 X2\nN3 M30 \n";
  TempFile saved("saved.nc", program);
  ASSERT_TRUE(plan.restoreGeneratedGcodeFromFile(saved.url));
  EXPECT_EQ(plan.progress(), 100);
  EXPECT_FALSE(plan.needsGCodeRegenerated());
  ASSERT_EQ(regenerate.count(), 1);
  EXPECT_FALSE(regenerate[0][0].toBool());
  EXPECT_TRUE(plan.readyToCut());
  // The time is worked out from the restored moves, as no planner supplied one.
  EXPECT_GT(plan.runningTime(), 0);
  // The plan holds the program as saved, in its workplans.
  EXPECT_EQ(toolNumbers(plan.workplans()), (std::vector<int>{1, 1}));
  const QUrl again = QUrl::fromLocalFile(saved.dir.filePath("again.nc"));
  ASSERT_TRUE(plan.saveGcodeToFile(again));
  QFile written(again.toLocalFile());
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // Byte for byte, including the blank after M30 and the line numbers that start again with the
  // second program.
  EXPECT_EQ(written.readAll(), program);

  plan.setRotationDegrees(90);
  EXPECT_TRUE(plan.needsGCodeRegenerated());
  // The outdated program is still there; only a new generation replaces it.
  EXPECT_EQ(plan.workplanCount(), 2);
}

// A restored program's markers and warnings come from a run of their own:
// throughout it the plan stays done with the restored workplans, and of its
// result only the uncut areas are taken. One that fails leaves the restored
// program ready; a Generate meanwhile replaces everything, as any run does.
TEST_F(GeneratedPlanTest, ARestoredProgramsMarksComeFromARunThatLeavesTheProgramAlone) {
  auto tool = endMill(1);
  plan.tools()->setMapping(0, tool.get());
  TempFile saved("saved.nc", "N1 M06 T1\nN2 G01 X1 F100\nN3 M30 \n");
  // Fetched before restoring, because the restore itself starts the run whose hold the test waits
  // for.
  TestPlanner* planner = plan.testPlanner();
  QSignalSpy progress(&plan, &OPlan::progressChanged);
  QSignalSpy workplans(&plan, &OPlan::workplansChanged);
  // The request has to be in place before the restore, which starts a run with it. The spies are
  // emptied afterwards, since the restore makes announcements of its own and just those of the run
  // are to be counted.
  const auto restore = [&](const PlanRequest& request) {
    plan.request = request;
    plan.finishedIds.clear();
    ASSERT_TRUE(plan.restoreGeneratedGcodeFromFile(saved.url));
    progress.clear();
    workplans.clear();
  };
  const auto restoredAndReady = [&] {
    EXPECT_EQ(plan.progress(), 100);
    EXPECT_TRUE(plan.readyToCut());
    EXPECT_EQ(toolNumbers(plan.workplans()), std::vector<int>{1});
    EXPECT_FALSE(plan.workplans().first()->generated());
  };

  restore({1, 4, 0, 2, -1, kTwoTools, true});
  ASSERT_TRUE(planner->reachedHold.tryAcquire(1, kPlanWaitMs));
  // Checked in the middle of the run, with the planner standing at its hold, and again after its
  // end.
  restoredAndReady();
  planner->releaseHold.release();
  ASSERT_TRUE(pumpUntil([&] { return plan.finishedIds == QList<int>{1}; }, kPlanWaitMs));
  // Having the result is not yet the end of the run. Waiting for the planner to stop and then
  // handling the queued events gives a late change the chance to show.
  ASSERT_TRUE(pumpUntil([&] { return !planner->isPlanning(); }, kPlanWaitMs));
  QCoreApplication::processEvents();
  restoredAndReady();
  EXPECT_TRUE(plan.hasUncuttableGeometry());
  EXPECT_EQ(plan.messages()->joinedMessages(OPlanMessage::Warning, '|'), "Marked areas need a smaller tool");
  EXPECT_EQ(progress.count(), 0);
  EXPECT_EQ(workplans.count(), 0);

  bool failed = false;
  // With the plan as context the lambda runs in the plan's thread, the one that reads the flag.
  // Progress stays at 100 and no id is recorded, so this signal is the one thing to wait for.
  QObject::connect(planner, &OGeneratedPlanner::failed, &plan, [&failed] { failed = true; });
  restore({2, 4, 0, -1, 2, kTwoTools, false});
  ASSERT_TRUE(pumpUntil([&] { return failed; }, kPlanWaitMs));
  restoredAndReady();
  EXPECT_EQ(plan.planningFailure(), "");
  EXPECT_FALSE(plan.messages()->hasFailures());
  EXPECT_EQ(progress.count(), 0);
  EXPECT_EQ(workplans.count(), 0);

  restore({3, 4, 0, 2, -1, kTwoTools, true});
  ASSERT_TRUE(planner->reachedHold.tryAcquire(1, kPlanWaitMs));
  plan.request = {4, 4, 0, -1, -1, {{3, 0, "T3 M06\nG1 X3\n"}}, false};
  // Arrives while the run for the marks is held. The restored workplans go at once, and that run
  // must not add its result later.
  plan.generateGcodeNow();
  EXPECT_EQ(plan.workplanCount(), 0);
  planner->releaseHold.release();
  ASSERT_TRUE(planned());
  QCoreApplication::processEvents();
  EXPECT_EQ(plan.finishedIds, QList<int>{4});
  EXPECT_EQ(toolNumbers(plan.workplans()), std::vector<int>{3});
  EXPECT_TRUE(plan.workplans().first()->generated());
  // The held run was asked for uncut areas; none of them may reach the plan after the new result.
  EXPECT_FALSE(plan.hasUncuttableGeometry());
  EXPECT_EQ(plan.progress(), 100);
}

TEST_F(GeneratedPlanTest, WarningsAfterPlanningTellWhatIsLeftUncut) {
  auto tool = endMill(3);
  plan.tools()->setMapping(0, tool.get());
  // With no programs the message depends on whether anything was selected. With programs and uncut
  // areas it is a warning, because there is still something to cut.
  const struct {
    bool nothingSelected;
    bool uncuttable;
    std::vector<std::tuple<int, int, std::string>> programs;
    int priority;
    const char* message;
  } kCases[] = {
      {false, false, {}, OPlanMessage::Failure, "Nothing to mill - tool may be too large"},
      {true, false, {}, OPlanMessage::Failure, "No parts to mill are selected"},
      {false, true, kTwoTools, OPlanMessage::Warning, "Marked areas need a smaller tool"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    plan.nothingSelected = c.nothingSelected;
    plan.request.uncut = c.uncuttable;
    plan.request.programs = c.programs;
    plan.finishedIds.clear();
    plan.generateGcodeNow();
    ASSERT_TRUE(planned());
    EXPECT_EQ(plan.messages()->joinedMessages(c.priority, '|'), c.message);
  }
  // These are left over from the last case of the table, so the order of the cases matters.
  const QVariantList warnings = plan.messages()->warnings();
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].value<OPlanMessage>().url.path().endsWith(
      "/115001658954-Unmillable-Area-Warnings-Bridged-Traces-and-Skipped-Holes"));
}

TEST_F(GeneratedPlanTest, DesignIsMovedUpToFourMillimetresOffTheStockEdges) {
  OMillStock stock;
  stock.setSize(geode::Vec3(100, 50, 2));
  plan.setParentStock(&stock);
  // The offset is half the free space, at most 4 and at least 0. A width of 80 on 100 leaves 20,
  // half is 10, so 4; 99 leaves 1, so 0.5; 120 does not fit and gives 0. A width that is not a
  // number gives the full 4.
  const struct {
    double width, depth;
    double x, y;
  } kCases[] = {{80, 30, 4, 4}, {99, 49, 0.5, 0.5}, {120, 50, 0, 0}, {std::nan(""), 10, 4, 4}};
  for (const auto& c : kCases) {
    // The extent starts at (10, 20), but the expected offsets depend on its size alone.
    plan.extent = geode::Box2(geode::Vec2(10, 20), geode::Vec2(10 + c.width, 20 + c.depth));
    // Starts at values that no case expects, so an offset left untouched would be noticed; the
    // height of -1 has to survive.
    plan.placement()->setOffset(geode::Vec3(7, 7, -1));
    plan.adjustOffsetToAvoidFixturing();
    EXPECT_DOUBLE_EQ(plan.placement()->offset().x, c.x) << c.width;
    EXPECT_DOUBLE_EQ(plan.placement()->offset().y, c.y) << c.depth;
    EXPECT_DOUBLE_EQ(plan.placement()->offset().z, -1);
  }
  // The stock is local and is destroyed before the fixture's plan, so the plan must let go of it
  // first.
  plan.setParentStock(nullptr);
}

}  // namespace

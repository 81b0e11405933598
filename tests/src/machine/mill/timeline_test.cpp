// The job timeline over the machine object and the simulated controller:
// queue order, running-time sum, the elapsed-time timer, completion and
// cancel.
#include <QSignalSpy>
#include <cmath>

#include "libraries/OMillToolLibrary.h"
#include "libraries/OToolListModel.h"
#include "machine/mill/OTimeline.h"
#include "mill_test_support.h"
#include "plans/OGCodePlan.h"
#include "plans/OWorkplan.h"
#include "plans/WorkplanGraph.h"
#include "support/signal_recorder.h"

namespace {

// Runs plans through OTimeline on the machine object, with the fixture in the part of the user.
// Job confirmations are answered at once, requested tools are collected in requested until
// runToDone installs them, and the workplan of each started job is noted in startedWorkplans. The
// tests compare that list with the expected order and look at the timeline's totals, timer and
// done signal.
class TimelineTest : public MillTest {
protected:
  TimelineTest() {
    timeline = new OTimeline(mill.get());
    // Queued, so the confirmation arrives from the event loop after the code that asked for it has
    // returned, and not in the middle of it.
    QObject::connect(mill.get(), &OQuarvelin::requestUserVerification, mill.get(), &OQuarvelin::confirmJob,
                     Qt::QueuedConnection);
    // Just notes the tool. A test that does not call runToDone therefore stays at the tool change,
    // which the cancel test relies on.
    QObject::connect(mill.get(), &OQuarvelin::requestToolChange, [this](OMillTool* tool) { requested << tool; });
    QObject::connect(mill.get(), &OQuarvelin::jobStarted,
                     [this](OWorkplanID job) { startedWorkplans.push_back(job.getWorkplan()); });
  }

  // A plan of the program whose tool numbers 1, 2 … map to the tools.
  static std::unique_ptr<OGCodePlan> planOf(const QByteArray& program, const QList<OMillTool*>& tools) {
    auto plan = std::make_unique<OGCodePlan>();
    plan->loadFromByteArray(program);
    // Tool numbers start at 1 and the list at 0: tools[0] becomes T1, tools[1] becomes T2.
    for (int i = 0; i < tools.size(); i++) plan->tools()->setMapping(i + 1, tools[i]);
    return plan;
  }

  // Installs each requested tool as the tool-change pages would, until the
  // timeline is done.
  bool runToDone(QSignalSpy& done) {
    // The condition does the work itself: each pass handles at most one request and returns false,
    // so the event loop can go on before the next look. A tool whose installation fails is not
    // tried again, because takeFirst has already removed it, and the timeline then gets no
    // toolChangeFinished for it.
    return waitUntil([&] {
      if (done.count() > 0) return true;
      if (!requested.isEmpty()) {
        OMillTool* tool = requested.takeFirst();
        if (!installTool(tool, -40)) return false;
        emit mill->toolChangeFinished();
      }
      return false;
    });
  }

  // Jobs that are the "PostCancel" template (the spindle off, overrides back to 1).
  std::vector<StartedJob> postCancelJobs(size_t from = 0) const {
    // Both lines are required to recognise the template, as a spindle stop alone may also stand in
    // a cut program. With from a test leaves out the jobs that ran before its own.
    std::vector<StartedJob> result;
    for (const StartedJob& job : started(from))
      if (job.lines.contains("M5") && job.lines.contains("{\"spo\":1.0}")) result.push_back(job);
    return result;
  }

  OTimeline* timeline = nullptr;  // the machine object's child
  QList<OMillTool*> requested;
  // The workplans belong to their plans, so these pointers hold as long as the test keeps its
  // plan.
  std::vector<OWorkplan*> startedWorkplans;
};

TEST_F(TimelineTest, AFreshTimelineHasNeverRunAndClearAlwaysResetsTheTotals) {
  // -1 means that nothing has run yet, which differs from the 0 after a clear.
  EXPECT_EQ(timeline->elapsedTime(), -1.0);
  EXPECT_EQ(timeline->mill(), mill.get());
  EXPECT_EQ(timeline->parent(), mill.get());
  EXPECT_EQ(timeline->currentWorkplan(), nullptr);
  QSignalSpy elapsed(timeline, &OTimeline::elapsedTimeChanged);
  QSignalSpy running(timeline, &OTimeline::runningTimeChanged);
  QSignalSpy lines(timeline, &OTimeline::totalLinesChanged);
  timeline->clear();
  timeline->clear();
  // The first clear takes the elapsed time from -1 to 0 and the second finds 0, hence one signal.
  // The running time and the line total are announced at both clears, even without a change.
  EXPECT_EQ(elapsed.count(), 1);
  EXPECT_EQ(running.count(), 2);
  EXPECT_EQ(lines.count(), 2);
  EXPECT_EQ(timeline->elapsedTime(), 0);
}

TEST_F(TimelineTest, StartWithoutWorkplansWarnsAndSendsNothing) {
  ASSERT_TRUE(plugIn());
  const size_t before = jobs.size();
  SignalRecorder recorder(timeline);
  // A null plan must be passed over without queuing anything, so the start below finds an empty
  // queue.
  timeline->addPlan(nullptr);
  timeline->start();
  EXPECT_TRUE(recorder.names.isEmpty()) << recorder.names.join(' ').toStdString();
  EXPECT_TRUE(waitIdle());
  EXPECT_EQ(jobs.size(), before);
}

TEST_F(TimelineTest, OnePlanRunsInItsOwnOrderThenClosesWithOnePostCancelAndBooksTheTime) {
  ASSERT_TRUE(plugIn());
  const auto plan = planOf("T1 M6\nG0 X1 Y1\nG1 Z-1 F100\n"
                           "T2 M6\nG0 X2 Y2\nG1 Z-0.5 F100\nG0 Z2\n"
                           "T3 M6\nG0 X3 Y3\n",
                           {libraryTool(1), libraryTool(2), libraryTool(3)});
  ASSERT_EQ(plan->workplans().size(), 3);
  // A total other than zero shows that the job time is added and does not replace it. The new
  // value is not there at once, so it is waited for.
  mill->setTotalMilledTime(100);
  ASSERT_TRUE(waitUntil([&] { return mill->totalMilledTime() == 100; }));
  QSignalSpy done(timeline, &OTimeline::done);
  timeline->clear();
  timeline->addPlan(plan.get());
  // Taken before the start, so the search for the closing job covers this run alone.
  const size_t from = jobs.size();
  timeline->start();
  EXPECT_EQ(timeline->currentWorkplan(), plan->workplans()[0]);
  int lineTotal = 0;
  // The total is the sum of the block counts of all workplans, and at the end the finished lines
  // must reach the same number.
  for (OWorkplan* workplan : plan->workplans()) lineTotal += workplan->blockCount();
  EXPECT_EQ(timeline->totalLines(), lineTotal);
  ASSERT_TRUE(runToDone(done));
  ASSERT_TRUE(waitIdle());

  const std::vector<OWorkplan*> expected(plan->workplans().begin(), plan->workplans().end());
  EXPECT_EQ(startedWorkplans, expected);
  EXPECT_EQ(done.count(), 1);
  EXPECT_EQ(timeline->finishedWorkplanLines(), lineTotal);
  EXPECT_EQ(timeline->currentWorkplan(), nullptr);
  EXPECT_FALSE(timeline->timerRunning());
  // After the last cut job, at the end, without lifting the tool.
  const std::vector<StartedJob> closing = postCancelJobs(from);
  ASSERT_EQ(closing.size(), 1u);
  EXPECT_FALSE(closing[0].lines.contains("G53G0Z0"));
  // The closing job is also the last one started, so nothing is sent after it.
  EXPECT_EQ(jobs.back().lines, closing[0].lines);
  // For a run booked with 3 seconds the total would go from 100 to 103. The same figure must be
  // kept as the time of the last job.
  EXPECT_TRUE(waitUntil([&] { return mill->totalMilledTime() == 100 + timeline->elapsedTime(); }));
  EXPECT_EQ(mill->lastJobMillTime(), timeline->elapsedTime());
}

TEST_F(TimelineTest, SeveralPlansRunInTheWorkplanGraphsOrder) {
  ASSERT_TRUE(plugIn());
  const auto first = planOf("T1 M6\nG0 X1 Y1\nT2 M6\nG0 X2 Y2\n", {libraryTool(1), libraryTool(2)});
  // The tools are mapped the other way round: T1 of this plan is library tool 2 and T2 is library
  // tool 1. Each tool is thus needed once in both plans, which gives the graph something to group.
  const auto second = planOf("T1 M6\nG0 X3 Y3\nT2 M6\nG0 X4 Y4\n", {libraryTool(2), libraryTool(1)});
  for (OPlan* plan : {static_cast<OPlan*>(first.get()), static_cast<OPlan*>(second.get())})
    for (OWorkplan* workplan : plan->workplans()) workplan->setGenerated(true);
  // The order is asked from the graph before the start, so the test compares the timeline with the
  // graph and has no fixed order of its own.
  const std::vector<OWorkplan*> order = WorkplanGraph::findOrder({first.get(), second.get()});
  ASSERT_EQ(order.size(), 4u);
  // Grouped by tool, so not simply one plan after the other.
  ASSERT_NE(order[1], first->workplans()[1]);

  QSignalSpy done(timeline, &OTimeline::done);
  timeline->addPlan(first.get());
  timeline->addPlan(second.get());
  timeline->start();
  EXPECT_EQ(timeline->currentWorkplan(), order[0]);
  ASSERT_TRUE(runToDone(done));
  EXPECT_EQ(startedWorkplans, order);
  EXPECT_EQ(done.count(), 1);
}

// The tool a job installs first is that of the workplan it cuts first,
// whichever tool-list row names it.
TEST_F(TimelineTest, TheFirstToolIsTheToolOfTheWorkplanCutFirst) {
  // The program starts with T2, which is library tool 2, while the first row of the tool list
  // names library tool 1. Taking the first row would give the wrong tool.
  const auto secondRowFirst = planOf("T2 M6\nG0 X1 Y1\nT1 M6\nG0 X2 Y2\n", {libraryTool(1), libraryTool(2)});
  const auto other = planOf("T1 M6\nG0 X3 Y3\nT2 M6\nG0 X4 Y4\n", {libraryTool(3), libraryTool(1)});
  for (OPlan* plan : {static_cast<OPlan*>(secondRowFirst.get()), static_cast<OPlan*>(other.get())})
    for (OWorkplan* workplan : plan->workplans()) workplan->setGenerated(true);
  const auto plans = [](std::initializer_list<OPlan*> list) {
    QVariantList values;
    // The list takes variants that hold QObject pointers, so each plan is cast before it is
    // wrapped.
    for (OPlan* plan : list) values << QVariant::fromValue(static_cast<QObject*>(plan));
    return values;
  };
  EXPECT_EQ(timeline->firstTool(plans({secondRowFirst.get()})), libraryTool(2));
  const std::vector<OWorkplan*> order = WorkplanGraph::findOrder({secondRowFirst.get(), other.get()});
  ASSERT_FALSE(order.empty());
  // A workplan names its tool by uuid, so the expected tool is looked up in the library.
  EXPECT_EQ(timeline->firstTool(plans({secondRowFirst.get(), other.get()})),
            OMillToolLibrary::instance()->toolForUuid(order.front()->tool()));
  // An empty program gives no workplan to take a tool from, and an empty list gives no plan. Both
  // must end in a null tool.
  const auto empty = planOf("", {});
  EXPECT_EQ(timeline->firstTool(plans({empty.get()})), nullptr);
  EXPECT_EQ(timeline->firstTool({}), nullptr);
}

TEST(WholeSecondsTotalTest, DropsTheFractionAfterEveryAddition) {
  struct Case {
    std::vector<double> seconds;
    double total;
  };
  // Worked through for the second row: 10.6 becomes 10, then 10 + 20.6 = 30.6 becomes 30. Cutting
  // the fraction once at the end would give 31 there, 2 for the three times 0.9, and 7 in the last
  // row.
  const Case kCases[] = {
      {{}, 0},
      {{10.6, 20.6}, 30},
      {{0.9, 0.9, 0.9}, 0},
      {{1.5, 2.5, 3}, 6},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.total);
    EXPECT_EQ(wholeSecondsTotal(c.seconds), c.total);
  }
}

TEST_F(TimelineTest, RunningTimeIsTheSumOfTheWorkplansWholeSeconds) {
  const auto plan = planOf("T1 M6\nG4 P10.6\nT2 M6\nG4 P20.6\n", {libraryTool(1), libraryTool(2)});
  ASSERT_EQ(plan->workplans().size(), 2);
  const double a = plan->workplans()[0]->runningTime();
  const double b = plan->workplans()[1]->runningTime();
  // Makes sure that the dwell times of the program count as running time; otherwise two zeros
  // would pass the sum below.
  ASSERT_GE(a, 10);
  ASSERT_GE(b, 20);
  timeline->addPlan(plan.get());
  QSignalSpy running(timeline, &OTimeline::runningTimeChanged);
  timeline->start();
  // The sum is there as soon as start returns, without a controller plugged in. Times of 10.6 and
  // 20.6 would give 30.
  EXPECT_EQ(timeline->runningTime(), std::trunc(std::trunc(a) + b));
  EXPECT_EQ(timeline->runningTime(), std::trunc(timeline->runningTime()));
  // One signal for the finished sum, not one for each workplan.
  EXPECT_EQ(running.count(), 1);
}

TEST_F(TimelineTest, TheTimerCountsWhileCuttingAndStopsOnPauseAndInterlock) {
  SimulatedController::Options options = instant(TinyGSingle);
  // The simulator has to take real time here, as an instant move would end before the timer could
  // count a second.
  options.instant = false;
  options.speed = 1;
  ASSERT_TRUE(plugIn(options));
  // Nothing in this test answers a tool request, so the tool of the job must be in the machine
  // beforehand.
  ASSERT_TRUE(installTool(libraryTool(1), -40));
  // A minute of cutting, far longer than the test: 100 mm at 100 mm/min.
  const auto plan = planOf("T1 M6\nG1 X100 F100\n", {libraryTool(1)});
  timeline->addPlan(plan.get());
  QSignalSpy done(timeline, &OTimeline::done);
  timeline->start();
  ASSERT_TRUE(waitUntil([&] { return timeline->timerRunning(); }));
  ASSERT_TRUE(waitUntil([&] { return timeline->elapsedTime() >= 1; }));
  // The timer counts whole seconds, so the value has no fraction.
  EXPECT_EQ(timeline->elapsedTime(), std::floor(timeline->elapsedTime()));

  timeline->pause();
  EXPECT_FALSE(timeline->timerRunning());
  timeline->resume();
  EXPECT_TRUE(timeline->timerRunning());

  mill->machineState()->setInterlock(true);
  EXPECT_FALSE(timeline->timerRunning());
  // Clearing the interlock does not start the timer again; that takes a resume, as after a pause.
  mill->machineState()->setInterlock(false);
  EXPECT_FALSE(timeline->timerRunning());
  timeline->resume();
  EXPECT_TRUE(timeline->timerRunning());

  // Read before the cancel, to show that neither the cancel nor done resets it.
  const double elapsed = timeline->elapsedTime();
  timeline->cancel();
  EXPECT_FALSE(timeline->timerRunning());
  EXPECT_EQ(done.count(), 1);
  // The figures stay for the pages after done.
  EXPECT_EQ(timeline->elapsedTime(), elapsed);
  EXPECT_EQ(mill->lastJobMillTime(), elapsed);
  // Called by hand, one tick adds one second even though the timer is stopped. It comes after the
  // check of the booked time, which it would put off by one.
  timeline->onUpdateTime();
  EXPECT_EQ(timeline->elapsedTime(), elapsed + 1.0);
  openMarks.clear();  // the cancel dropped the job that waited for its mark
  EXPECT_TRUE(waitIdle());
}

// A tool change inside the job: cancelling while the driver waits for it.
TEST_F(TimelineTest, CancelDuringAToolChangeBooksTheTimeAndIsDoneOnce) {
  ASSERT_TRUE(plugIn());
  // With tool 1 in place the first workplan runs without a request, so the first request that
  // arrives is the change to tool 2 between the two workplans.
  ASSERT_TRUE(installTool(libraryTool(1), -40));
  const auto plan = planOf("T1 M6\nG0 X1 Y1\nT2 M6\nG0 X2 Y2\n", {libraryTool(1), libraryTool(2)});
  ASSERT_EQ(plan->workplans().size(), 2);
  mill->setTotalMilledTime(50);
  ASSERT_TRUE(waitUntil([&] { return mill->totalMilledTime() == 50; }));
  timeline->addPlan(plan.get());
  QSignalSpy done(timeline, &OTimeline::done);
  QSignalSpy canceled(mill.get(), &OQuarvelin::canceled);
  timeline->start();
  ASSERT_TRUE(waitUntil([&] { return !requested.isEmpty(); }));
  // The driver must still be waiting for the tool, otherwise the cancel would hit an ordinary
  // moment of the job.
  ASSERT_TRUE(mill->tinyg()->isRequestPending());
  // Gives the booking a known figure: 50 before the job and 7 for it make the 57 below.
  timeline->setElapsedTime(7);  // as if it had cut for seven seconds

  // Taken just before the cancel, so the count below covers what the cancel itself sends.
  const size_t from = jobs.size();
  timeline->cancel();
  EXPECT_EQ(done.count(), 1);
  EXPECT_EQ(canceled.count(), 1);
  EXPECT_FALSE(timeline->timerRunning());
  EXPECT_EQ(timeline->currentWorkplan(), nullptr);
  EXPECT_EQ(mill->lastJobMillTime(), 7);
  EXPECT_TRUE(waitUntil([&] { return mill->totalMilledTime() == 57; }));
  ASSERT_TRUE(waitIdle());
  // The driver's cancel closes the job.
  EXPECT_EQ(postCancelJobs(from).size(), 1u);
  // The second workplan was still waiting for its tool and must not start after the cancel.
  EXPECT_EQ(startedWorkplans.size(), 1u);
  EXPECT_EQ(done.count(), 1);
}

// After cancel or completion a late notice finds the queue empty.
TEST_F(TimelineTest, AStrayJobFinishedNoticeIsIgnored) {
  ASSERT_TRUE(plugIn());
  const auto plan = planOf("T1 M6\nG0 X1 Y1\n", {libraryTool(1)});
  const size_t from = jobs.size();
  QSignalSpy done(timeline, &OTimeline::done);
  SignalRecorder recorder(timeline);
  // The plan is not queued yet, so the notice names a workplan the timeline does not know. No
  // signal of the timeline may follow.
  emit mill->jobFinished(plan->workplans()[0]->uuid());
  EXPECT_TRUE(recorder.names.isEmpty()) << recorder.names.join(' ').toStdString();

  timeline->addPlan(plan.get());
  timeline->start();
  ASSERT_TRUE(runToDone(done));
  ASSERT_TRUE(waitIdle());
  const int lines = timeline->finishedWorkplanLines();
  emit mill->jobFinished(plan->workplans()[0]->uuid());
  EXPECT_TRUE(waitIdle());
  EXPECT_EQ(done.count(), 1);
  EXPECT_EQ(timeline->finishedWorkplanLines(), lines);
  // Counted from before the first notice, so it shows that neither of the two stray notices sent a
  // closing job of its own.
  EXPECT_EQ(postCancelJobs(from).size(), 1u);
}

}  // namespace

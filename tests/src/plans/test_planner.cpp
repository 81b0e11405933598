/*
 * Plays back a scripted planner run: TestPlan emits its request through readyToPlan, the planner
 * steps through it while reporting progress, and finished brings the result to finishPlan, which
 * makes workplans of the program texts. A test can hold a run at a chosen step or make it throw.
 * When updateProgress returns false the run ends without finished, so its id is in startedIds but
 * never reaches finishedIds.
 */
#include "test_planner.h"

#include <QThread>
#include <stdexcept>

#include "motion/gcode_parser.h"

QList<int> TestPlanner::startedIds() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_startedIds;
}

void TestPlanner::start(PlanRequest request) {
  lastStart = std::chrono::steady_clock::now().time_since_epoch().count();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_startedIds << request.id;
  }
  ++runsStarted;
  if (!updateProgress(1))
    return;
  for (int step = 1; step <= request.steps; ++step) {
    if (step == request.holdAtStep) {
      // Announced before waiting: a test that waits on reachedHold before it releases releaseHold
      // would otherwise never wake.
      reachedHold.release();
      releaseHold.acquire();
    }
    if (step == request.throwAtStep)
      throw std::runtime_error("test planner failed");
    if (request.stepMs > 0)
      QThread::msleep(request.stepMs);
    // Spreads the steps over 2 to 99 and keeps 100 for the end: 4 steps report 25, 50, 74 and 99.
    if (!updateProgress(1 + step * 98 / request.steps))
      return;
  }
  if (!updateProgress(100))
    return;
  emit finished(PlanResult{request.id, request.programs, request.uncut});
}

TestPlan::TestPlan(QObject* parent) : OGeneratedPlan(parent) {
  qRegisterMetaType<PlanRequest>();
  qRegisterMetaType<PlanResult>();
}

void TestPlan::startPlan() {
  if (beginPlanRun())
    emit readyToPlan(request);
}

void TestPlan::takeBackMarks() {
  if (beginMarksRun())
    emit readyToPlan(request);
}

void TestPlan::finishPlan(PlanResult result) {
  finishedIds << result.id;
  setHasUncuttableGeometry(result.uncut);
  // A run for marks only has its id and uncut flag recorded, but keeps the workplans there are.
  if (runGivesMarksOnly()) {
    recalculateWarnings();
    return;
  }
  QList<OWorkplan*> workplans;
  for (const auto& [tool, side, text] : result.programs) {
    auto* workplan = new OWorkplan(this);
    workplan->setToolNumber(tool);
    workplan->setBlocks(qvd::parse_gcode(text));
    workplan->setGenerated(true);
    workplan->setSide(side);
    workplans << workplan;
  }
  sortAndSetWorkplans(workplans);
}

OGeneratedPlanner* TestPlan::createPlanner() {
  auto* planner = new TestPlanner;
  connect(this, &TestPlan::readyToPlan, planner, &TestPlanner::start);
  connect(planner, &TestPlanner::finished, this, &TestPlan::finishPlan);
  return planner;
}

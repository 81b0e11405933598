// Both sides of the generated 100 x 80 mm board with two end mills, planned
// through a board plan and its planner thread as the application does, and
// a replan with equal arguments, which must come from the operations'
// caches. Target: < 10 s for the run, the replan < 5 % of that.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>
#include <chrono>

#include "libraries/OCustomTool.h"
#include "plans/OPCBPlan.h"
#include "support/bench_application.h"
#include "support/generated_board.h"

namespace {

QCoreApplication& application() { return test_support::benchApplication<QCoreApplication>("pcb_plan_bench"); }

// The same copper on both sides.
class GeneratedBoardPlan : public OPCBPlan {
 public:
  using OPCBPlan::OPCBPlan;

 protected:
  BoardRegions loadBoard() override {
    BoardRegions board;
    board.topTraces = board.bottomTraces = qvd::testing::generated_board_copper();
    board.outline = qvd::testing::generated_board_outline();
    board.hasBottomTraces = true;
    return board;
  }
};

// Seconds until the plan's run has ended.
double plan(OPCBPlan& plan) {
  const auto start = std::chrono::steady_clock::now();
  plan.generateGcodeNow();
  while (plan.progress() != 100) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::usleep(200);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BoardPlanBothSides(benchmark::State& state) {
  application();
  OCustomTool large(QUuid::createUuid(), OMillTool::Custom);
  large.setDiameter(0.4);
  OCustomTool fine(QUuid::createUuid(), OMillTool::Custom);
  fine.setDiameter(0.16);
  for (auto _ : state) {
    GeneratedBoardPlan board;
    board.tools()->setMapping(0, &large);
    board.tools()->setMapping(1, &fine);
    board.setHasCustomTraceDepth(true);
    board.setTraceDepth(0.1);
    board.setHasCustomTraceClearance(true);
    board.setTraceClearance(0.5);
    board.load();
    const double run = plan(board);
    const double replan = plan(board);
    state.SetIterationTime(run);
    state.counters["run s"] = run;
    state.counters["replan s"] = replan;
    state.counters["replan %"] = 100 * replan / run;
    state.counters["workplans"] = board.workplanCount();
    if (board.messages()->hasFailures())
      state.SkipWithError(board.messages()->joinedMessages(OPlanMessage::Failure, ' ').toStdString().c_str());
  }
}
BENCHMARK(BM_BoardPlanBothSides)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

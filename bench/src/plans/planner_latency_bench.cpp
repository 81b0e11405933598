// Cancel latency of a generated plan: from a replan request during a run to
// the start of the new run, with a planner that reports progress every
// 10 ms. The request lands at a varying point of a step; the target is
// below 100 ms. Reports the mean (manual time) and the worst case.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>

#include "src/plans/test_planner.h"
#include "support/bench_application.h"

namespace {

using Clock = std::chrono::steady_clock;

QCoreApplication& application() { return test_support::benchApplication<QCoreApplication>("planner_latency_bench"); }

template<class Predicate> void spinUntil(Predicate done) {
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QThread::usleep(100);
  }
}

void BM_ReplanLatency(benchmark::State& state) {
  application();
  auto* plan = new TestPlan;
  // Long enough never to finish while measured.
  plan->request = {1, 1000000, 10, -1, -1, {}};
  TestPlanner* planner = plan->testPlanner();
  plan->generateGcodeNow();
  spinUntil([&] { return planner->runsStarted == 1 && planner->isPlanning(); });

  double worst = 0;
  int phase = 0;
  for (auto _ : state) {
    // Lands the request at 0, 1, ... 9 ms into a step.
    QThread::msleep(phase++ % 10);
    const int before = planner->runsStarted;
    const Clock::rep requested = Clock::now().time_since_epoch().count();
    plan->generateGcodeNow();
    spinUntil([&] { return planner->runsStarted > before && planner->isPlanning(); });
    const double seconds = std::chrono::duration<double>(Clock::duration(planner->lastStart - requested)).count();
    worst = std::max(worst, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["worst_ms"] = worst * 1000;
  delete plan;
  OGeneratedPlan::waitForPlannerThreads(5000);
}
BENCHMARK(BM_ReplanLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

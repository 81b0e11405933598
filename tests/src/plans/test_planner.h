// A generated plan whose planner takes configurable steps and returns
// given programs, for the tests and the benchmarks of the planner hand-off.
#pragma once

#include <QList>
#include <QMetaType>
#include <QSemaphore>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "plans/OGeneratedPlan.h"

struct PlanRequest {
  int id = 0;
  int steps = 4;
  int stepMs = 0;
  // The step at which the run waits for releaseHold (after announcing
  // reachedHold), and the step at which it throws; -1 for none.
  int holdAtStep = -1;
  int throwAtStep = -1;
  // (tool number, side, program text) of each workplan of the result.
  std::vector<std::tuple<int, int, std::string>> programs;
  // The result leaves an area uncut.
  bool uncut = false;
};
Q_DECLARE_METATYPE(PlanRequest)

struct PlanResult {
  int id = 0;
  std::vector<std::tuple<int, int, std::string>> programs;
  bool uncut = false;
};
Q_DECLARE_METATYPE(PlanResult)

class TestPlanner : public OGeneratedPlanner {
  Q_OBJECT

 public:
  // Thread-safe records and gates shared with the test.
  QSemaphore reachedHold;
  QSemaphore releaseHold;
  std::atomic<int> runsStarted{0};
  std::atomic<std::chrono::steady_clock::rep> lastStart{0};
  QList<int> startedIds() const;

 public slots:
  void start(PlanRequest request);

 signals:
  void finished(PlanResult result);

 private:
  mutable std::mutex m_mutex;
  QList<int> m_startedIds;
};

class TestPlan : public OGeneratedPlan {
  Q_OBJECT

 public:
  explicit TestPlan(QObject* parent = nullptr);

  // What the next run is given.
  PlanRequest request;
  // The ids of the results turned into workplans, in order.
  QList<int> finishedIds;
  geode::Box2 extent = geode::Box2::empty_box();
  bool nothingSelected = false;

  TestPlanner* testPlanner() { return static_cast<TestPlanner*>(planner()); }

  geode::Box2 designBounds() const override { return extent; }
  geode::Box2 scaledExtent() const override { return extent; }
  bool nothingSelectedToCut() const override { return nothingSelected; }

 public slots:
  void startPlan() override;
  void finishPlan(PlanResult result);

 signals:
  void readyToPlan(PlanRequest request);

 protected:
  OGeneratedPlanner* createPlanner() override;
  void takeBackMarks() override;
};

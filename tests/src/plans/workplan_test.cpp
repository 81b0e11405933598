#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>

#include "link/OGCodeRunnable.h"
#include "machine/OMillSetup.h"
#include "plans/WorkplanSimulation.h"
#include "plans_test_support.h"

namespace {

TEST(WorkplanTest, FirstUnsupportedFixtureIsReportedWithItsLine) {
  const struct {
    const char* program;
    const char* warning;
  } kCases[] = {
      {"G55\nG1 X1\n", ""},
      {"G1 X1\nG1 X2\nG54\n", "Unsupported G54 (line 3)"},
      {"G1 X1\nG57\nG1 X2\nG1 X3\nG54\n", "Unsupported G57 (line 2)"},
      {"G59.1\nG59\n", "Unsupported G59 (line 2)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.program);
    HeldPlan plan;
    plan.addPrograms({{1, c.program}});
    EXPECT_EQ(plan.workplans().front()->gcodeWarning().toStdString(), c.warning);
  }
}

TEST(WorkplanTest, BlocksAreRenumberedAndPrintedInOrder) {
  HeldPlan plan;
  plan.addPrograms({{1, "N100 G1 X1\nN7 G1 X2\n"}});
  OWorkplan* workplan = plan.workplans().front();
  EXPECT_TRUE(workplan->getBlock(0).startsWith("N1 "));
  EXPECT_TRUE(workplan->getBlock(1).startsWith("N2 "));
  EXPECT_TRUE(workplan->getBlock(size_t(workplan->blockCount())).isNull());
  EXPECT_EQ(workplan->getAllBlocks(), workplan->getBlock(0) + "\n" + workplan->getBlock(1) + "\n");
}

TEST(WorkplanTest, SimulationTimesTheProgramAndPassesItsEndStateOn) {
  HeldPlan plan;
  // 50 mm/s feed rate limit: 100 mm at F6000 takes 2 s.
  plan.addPrograms({{1, "G1 X100 F6000\n"}, {2, "G1 Y10\n"}});
  OWorkplan* first = plan.workplans()[0];
  OWorkplan* second = plan.workplans()[1];
  EXPECT_EQ(first->runningTime(), std::ceil(runningTimeEstimate(2.0)));
  EXPECT_DOUBLE_EQ(first->boundingBox().max.xyz.x, 100);
  EXPECT_DOUBLE_EQ(second->previewStart().position.xyz.x, 100);
  EXPECT_DOUBLE_EQ(second->boundingBox().min.xyz.x, 100);
  EXPECT_DOUBLE_EQ(plan.runningTime(), first->runningTime() + second->runningTime());
}

// The estimate of 2 s is 2.88 s, stored rounded up: the same program again
// leaves the running time as it was.
TEST(WorkplanTest, SimulatingTheSameProgramAgainKeepsTheRunningTimeQuiet) {
  HeldPlan plan;
  plan.addPrograms({{1, "G1 X100 F6000\n"}});
  OWorkplan* workplan = plan.workplans().front();
  ASSERT_EQ(workplan->runningTime(), 3.0);
  QSignalSpy times(workplan, &OWorkplan::runningTimeChanged);
  workplan->setBlocks(parseProgram("G1 X100 F6000\n"));
  EXPECT_EQ(times.count(), 0);
  EXPECT_EQ(workplan->runningTime(), 3.0);
}

TEST(WorkplanTest, ProgramWithoutMotionTakesNoTime) {
  HeldPlan plan;
  plan.addPrograms({{1, "G21\nM05\n"}});
  EXPECT_EQ(plan.workplans().front()->runningTime(), 0.0);
  EXPECT_EQ(plan.runningTime(), 0.0);
}

TEST(WorkplanTest, UnknownToolLengthSimulatesWithTheDefaultOffset) {
  HeldPlan plan;
  plan.addPrograms({{1, "G1 Z-1\n"}});
  OWorkplan* workplan = plan.workplans().front();
  EXPECT_TRUE(workplan->toolLengthUnknown());
  const QUuid tool = QUuid::createUuid();
  workplan->setTool(tool);
  plan.setExpectedStartInfo(qvd::MachineCoordinates(), OTouchoffRelativePoint{0, 0, 0}, tool, OToolOffset(30),
                            OToolOffset(0));
  EXPECT_FALSE(workplan->toolLengthUnknown());
  EXPECT_DOUBLE_EQ(workplan->simulationToolOffset().value(), 30);
}

TEST(WorkplanTest, SignalsComeAfterTheMutexIsReleased) {
  HeldPlan plan;
  plan.addPrograms({{1, "G1 X1\n"}});
  OWorkplan* workplan = plan.workplans().front();
  int unlockedCalls = 0;
  auto checkUnlocked = [&] {
    if (workplan->mutex().tryLock()) {
      workplan->mutex().unlock();
      unlockedCalls++;
    }
  };
  QObject::connect(workplan, &OWorkplan::runningTimeChanged, checkUnlocked);
  QObject::connect(workplan, &OWorkplan::boundingBoxChanged, checkUnlocked);
  QObject::connect(workplan, &OWorkplan::collisionsChanged, checkUnlocked);
  QSignalSpy times(workplan, &OWorkplan::runningTimeChanged);
  workplan->setBlocks(parseProgram("G1 X100 Y50 Z-1 F600\n"));
  EXPECT_EQ(times.count(), 1);
  EXPECT_GE(unlockedCalls, 2);
}

TEST(WorkplanTest, EmptyTravelBoxFlagsEveryWorkplan) {
  HeldPlan plan;
  plan.addPrograms({{1, "G1 X1\n"}});
  OWorkplan* workplan = plan.workplans().front();
  EXPECT_EQ(workplan->collisionFlags() & (kCollisionFrame | kDescendTooFar | kRetractTooFar),
            kCollisionFrame | kDescendTooFar | kRetractTooFar);
  plan.setAllowedBounds(OMillSetup::posLimitsForVersion(6));
  plan.setExpectedStartInfo(qvd::MachineCoordinates(geode::Vec3(0, 0, -20), geode::Vec3()),
                            OTouchoffRelativePoint{20, 20, 10}, QUuid(), OToolOffset(), OToolOffset(60));
  EXPECT_EQ(int(workplan->collisionFlags()), 0);
  EXPECT_FALSE(workplan->hasCollisionWarning());
}

}  // namespace

namespace {

TEST(WorkplanTest, RunnableCarriesTheWorkplanItsToolAndBothFlags) {
  HeldPlan plan;
  plan.addPrograms({{1, "G1 X1\nG1 X2\n"}});
  OWorkplan* workplan = plan.workplans().front();
  const QUuid tool = QUuid::createUuid();
  workplan->setTool(tool);
  std::unique_ptr<OGCodeRunnable> runnable(workplan->createRunnable());
  EXPECT_EQ(runnable->flags(), 3);
  EXPECT_EQ(runnable->toolId, tool);
  EXPECT_EQ(runnable->verificationJob.getWorkplan(), workplan);
  EXPECT_EQ(runnable->blocks().size(), 2u);
  EXPECT_EQ(runnable->jobState().active_fixture, 1);
}

}  // namespace

#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "link/OGCodeRunnable.h"
#include "machine/OMillSetup.h"
#include "plans/WorkplanSimulation.h"
#include "plans_test_support.h"

namespace {

// A job runs in G55, which carries its plan's placement: a program's own
// work-offset select is sent and simulated as G55, the first one mapped is
// told with its line, and the selects the program named are kept.
TEST(WorkplanTest, WorkOffsetSelectsRunInTheJobsOffset) {
  constexpr int kG54 = 1 << 0, kG55 = 1 << 1, kG57 = 1 << 3, kG59 = 1 << 5, kG59_1 = 1 << 6;
  const struct {
    const char* program;
    const char* warning;
    int named;
  } kCases[] = {
      {"G1 X1\n", "", 0},
      {"G55\nG1 X1\n", "", kG55},
      {"G17 G21 G90 G94 G54\nG1 X1\n", "G54 (line 1) runs in the job's work offset, where the plan is placed", kG54},
      {"G1 X1\nG1 X2\nG54\n", "G54 (line 3) runs in the job's work offset, where the plan is placed", kG54},
      {"G1 X1\nG57\nG1 X2\nG1 X3\nG54\n", "G57 (line 2) runs in the job's work offset, where the plan is placed",
       kG57 | kG54},
      {"G59.1\nG59\n", "G59.1 (line 1) runs in the job's work offset, where the plan is placed", kG59_1 | kG59},
  };
  const QRegularExpression otherSelect("G5(4|[6-9])");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.program);
    HeldPlan plan;
    plan.addPrograms({{1, c.program}});
    OWorkplan* workplan = plan.workplans().front();
    EXPECT_EQ(workplan->gcodeWarning().toStdString(), c.warning);
    EXPECT_EQ(workplan->workOffsets(), c.named);
    std::unique_ptr<OGCodeRunnable> job(workplan->createRunnable());
    QStringList sent;
    for (std::uint32_t i = 0; i < job->bodyLineCount(); i++) sent << job->bodyLine(i).text.trimmed();
    EXPECT_FALSE(sent.join('\n').contains(otherSelect)) << sent.join('\n').toStdString();
    EXPECT_EQ(sent.join('\n').count("G55"), QString(c.program).count(QRegularExpression("G5[4-9]")))
        << sent.join('\n').toStdString();
  }
}

// The preview cuts where the job will: a program's G54 moves nothing away
// from the plan's placement.
TEST(WorkplanTest, WorkOffsetSelectIsSimulatedAtThePlansPlacement) {
  const OTouchoffRelativePoint placed{10, 20, 5};
  std::vector<OWorkplan::MachineBox> boxes;
  for (const char* program : {"G55\nG1 X1 Y1 Z-1 F100\n", "G54\nG1 X1 Y1 Z-1 F100\n"}) {
    SCOPED_TRACE(program);
    HeldPlan plan;
    plan.setExpectedStartInfo(qvd::MachineCoordinates(), placed, QUuid(), OToolOffset(), OToolOffset(30));
    plan.addPrograms({{1, program}});
    boxes.push_back(plan.workplans().front()->boundingBox());
    EXPECT_DOUBLE_EQ(boxes.back().max.xyz.x, placed.x + 1);
    EXPECT_DOUBLE_EQ(boxes.back().max.xyz.y, placed.y + 1);
  }
  EXPECT_DOUBLE_EQ(boxes[0].min.xyz.z, boxes[1].min.xyz.z);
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

// Two slots 0.5 mm deep in 20 mm stock on the bed, the second tool touched
// off at 30 mm. With another tool the first part is simulated with the
// default offset (60.5) and ends far lower in machine z than the second
// tool's tip may go. Nothing here reaches the bed.
TEST(WorkplanTest, PartAfterAToolChangeStartsFromTheTopNotFromThePreviousPartsEnd) {
  const char* firstSlot = "G21 G90\nT1 M6\nG0 Z5\nG0 X5 Y5\nG1 Z-0.5 F100\nG1 X25 F30\nG0 Z5\n";
  const char* secondSlot = "T2 M6\nG0 Z5\nG0 X5 Y10\nG1 Z-0.5 F100\nG1 X25 F30\nG0 Z5\nM30\n";
  const QUuid t1 = QUuid::createUuid();
  const QUuid t2 = QUuid::createUuid();
  const struct {
    const char* name;
    QUuid firstTool;
    double startZ;  // machine z the second part starts from
  } kCases[] = {
      // The first part ends 5 mm above the stock.
      {"same tool, no change", t2, 19.75 - 30 + 5},
      {"tool change between", t1, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    HeldPlan plan;
    plan.addPrograms({{1, firstSlot}, {2, secondSlot}});
    OWorkplan* first = plan.workplans()[0];
    OWorkplan* second = plan.workplans()[1];
    first->setTool(c.firstTool);
    second->setTool(t2);
    plan.setAllowedBounds(OMillSetup::posLimitsForVersion(5));
    plan.setExpectedStartInfo(qvd::MachineCoordinates(), OTouchoffRelativePoint{14.69, 8.67, 19.75}, t2,
                              OToolOffset(30), OToolOffset(60.5));
    EXPECT_FALSE(second->toolLengthUnknown());
    EXPECT_DOUBLE_EQ(second->simulationInput().position.xyz.z, c.startZ);
    EXPECT_EQ(second->collisionFlags() & kCollisionBed, 0);
    EXPECT_EQ(messageTexts(plan, OPlanMessage::Problem).join('\n').toStdString(), "");
  }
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

// The job that cuts a workplan holds its blocks, not a copy of them, and
// keeps them when the workplan gets new ones while the job runs.
TEST(WorkplanTest, JobSharesTheBlocksAndKeepsThemThroughANewProgram) {
  HeldPlan plan;
  plan.addPrograms({{1, "G1 X1\nG1 X2\n"}});
  OWorkplan* workplan = plan.workplans().front();
  std::unique_ptr<OGCodeRunnable> job(workplan->createRunnable());
  EXPECT_EQ(job->blocks().data(), workplan->blocks().data());
  workplan->setBlocks(parseProgram("G1 Y7\n"));
  ASSERT_EQ(job->bodyLineCount(), 2u);
  EXPECT_EQ(job->bodyLine(1).text, QStringLiteral("N2 G01 X2\n"));
  EXPECT_EQ(workplan->getAllBlocks(), QStringLiteral("N1 G01 Y7\n"));
}

// A rapid move that ends inside the stock is a collision, on a box on the
// bed as on round stock in the rotary axis (the plan's origin then lies on
// the axis at the stock's free end); a rapid that stops on the surface or
// beside the stock, and a feed into it, are not.
TEST(WorkplanTest, ARapidThatEndsInsideTheStockIsACollision) {
  const struct {
    bool round;
    const char* program;
    bool inside;
  } kCases[] = {
      {false, "G0 X10 Y10 Z5\nG1 Z-2 F100\n", false},
      {false, "G0 X10 Y10 Z5\nG0 Z-2\nG0 Z5\n", true},
      {false, "G0 X10 Y10 Z0\n", false},
      {false, "G0 X150 Y10 Z-2\n", false},
      {true, "G0 X-20 Y0 Z15\nG1 Z10 F100\n", false},
      {true, "G0 X-20 Y0 Z10\nG0 Z30\n", true},
      {true, "G0 X-20 Y12 Z10\n", false},
      {true, "G0 X5 Y0 Z0\n", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.program);
    PlacedStock placed = c.round ? PlacedStock(12.7, 67.4) : PlacedStock(geode::Vec3(100, 80, 10));
    HeldPlan plan;
    placed.hold(plan);
    plan.addPrograms({{1, c.program}});
    const OWorkplan* workplan = plan.workplans().front();
    EXPECT_EQ(workplan->rapidIntoStock(), c.inside);
    EXPECT_EQ(workplan->collisionDescription().contains(rapidIntoStockSentence()), c.inside);
    EXPECT_EQ(messageTexts(plan, OPlanMessage::Problem).contains(rapidIntoStockSentence()), c.inside);
  }
}

// The rapids are looked at again when the stock changes, though the plan's
// origin stays where it was: thinner round stock leaves the rapid above it.
TEST(WorkplanTest, RapidsAreCheckedAgainstTheStockAsItIsNow) {
  PlacedStock placed(12.7, 67.4);
  HeldPlan plan;
  placed.hold(plan);
  plan.addPrograms({{1, "G0 X-20 Y0 Z10\n"}});
  const OWorkplan* workplan = plan.workplans().front();
  EXPECT_TRUE(workplan->rapidIntoStock());
  placed.cylinder.setSize(geode::Vec2(8, 67.4));
  EXPECT_FALSE(workplan->rapidIntoStock());
  EXPECT_FALSE(messageTexts(plan, OPlanMessage::Problem).contains(rapidIntoStockSentence()));
  placed.cylinder.setSize(geode::Vec2(12.7, 67.4));
  EXPECT_TRUE(workplan->rapidIntoStock());
}

}  // namespace

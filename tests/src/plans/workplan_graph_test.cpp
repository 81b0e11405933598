/*
 * Checks the order in which WorkplanGraph::findOrder puts the workplans of one or more plans: side
 * 0 before side 1, few tool changes among generated workplans, and plan order where that leaves a
 * choice. The tests fill plans through addWorkplans and compare the result by pointer, or by tool
 * alone where workplans with the same tool may swap places.
 */
#include <gtest/gtest.h>

#include "plans/WorkplanGraph.h"
#include "plans_test_support.h"

namespace {

// Workplans with the given tools, side and generated flag, in order.
std::vector<OWorkplan*> addWorkplans(HeldPlan& plan, const std::vector<QUuid>& tools, int side, bool generated) {
  std::vector<OWorkplan*> added;
  for (const QUuid& tool : tools) {
    auto* workplan = new OWorkplan(&plan);
    workplan->setTool(tool);
    workplan->setSide(side);
    workplan->setGenerated(generated);
    plan.addWorkplan(workplan);
    added.push_back(workplan);
  }
  return added;
}

std::vector<QUuid> toolsOf(const std::vector<OWorkplan*>& order) {
  std::vector<QUuid> tools;
  for (OWorkplan* workplan : order)
    tools.push_back(workplan->tool());
  return tools;
}

// The ids are new in each run, so an expected order can't rest on how they sort.
const QUuid kT1 = QUuid::createUuid();
const QUuid kT2 = QUuid::createUuid();
const QUuid kT3 = QUuid::createUuid();

TEST(WorkplanGraphTest, NoWorkplansGiveNoOrder) {
  EXPECT_TRUE(WorkplanGraph::findOrder({}).empty());
  HeldPlan plan;
  // A plan without workplans must give the same empty order as no plan at all.
  EXPECT_TRUE(WorkplanGraph::findOrder({&plan}).empty());
}

TEST(WorkplanGraphTest, SidesJoinWhereTheToolsMeet) {
  HeldPlan plan;
  addWorkplans(plan, {kT1, kT2}, 0, true);
  addWorkplans(plan, {kT2, kT3}, 1, true);
  // Side 0 has to end with the tool side 1 can begin with: this takes two changes, while kT2, kT1,
  // kT2, kT3 would take three.
  EXPECT_EQ(toolsOf(WorkplanGraph::findOrder({&plan})), (std::vector<QUuid>{kT1, kT2, kT2, kT3}));
}

TEST(WorkplanGraphTest, GeneratedWorkplansGroupByToolAndFixedOnesFollowInPlanOrder) {
  HeldPlan design;
  HeldPlan program;
  addWorkplans(design, {kT1, kT2, kT1, kT3, kT2}, 0, true);
  const std::vector<OWorkplan*> fixed = addWorkplans(program, {kT3, kT1}, 0, false);
  const std::vector<OWorkplan*> order = WorkplanGraph::findOrder({&design, &program});
  ASSERT_EQ(order.size(), 7u);
  // Compared by pointer: the fixed pair stays last and in its own order, kT3 then kT1, though
  // another order might save a change.
  EXPECT_EQ(std::vector<OWorkplan*>(order.end() - 2, order.end()), fixed);
  // Each tool's generated workplans are neighbours: three tools, two changes.
  int changes = 0;
  // Counts over the five generated workplans only, as entries 5 and 6 are the fixed ones. Left in
  // plan order they would need four changes.
  for (size_t i = 1; i < 5; i++)
    changes += order[i]->tool() != order[i - 1]->tool();
  EXPECT_EQ(changes, 2);
}

TEST(WorkplanGraphTest, FlippedSideComesAfterTheFirstAndOtherSidesAreLeftOut) {
  HeldPlan plan;
  // The back is added first, so the expected order shows that the side outweighs the plan order.
  const auto back = addWorkplans(plan, {kT1}, 1, true);
  const auto front = addWorkplans(plan, {kT2}, 0, true);
  addWorkplans(plan, {kT3}, 2, true);
  EXPECT_EQ(WorkplanGraph::findOrder({&plan}), (std::vector<OWorkplan*>{front[0], back[0]}));
}

// Orders of as many tool changes are told apart by plan order, never by
// where the workplans happen to lie in memory: two plans' cut-outs of two
// tools, made in either order, are cut in the order of their plans.
TEST(WorkplanGraphTest, EqualOrdersGoByPlanOrderWhereverTheWorkplansLie) {
  for (bool secondMadeFirst : {false, true}) {
    SCOPED_TRACE(secondMadeFirst ? "the second plan's workplan made first" : "in plan order");
    HeldPlan first;
    HeldPlan second;
    std::vector<OWorkplan*> made;
    for (HeldPlan* plan : secondMadeFirst ? std::vector<HeldPlan*>{&second, &first} : std::vector<HeldPlan*>{&first, &second}) {
      // Not added to its plan yet: both workplans are made first, so that the order of making them
      // can differ from the order of the plans.
      auto* workplan = new OWorkplan(plan);
      workplan->setTool(plan == &first ? kT1 : kT2);
      workplan->setSide(1);
      workplan->setGenerated(true);
      made.push_back(workplan);
    }
    OWorkplan* firsts = secondMadeFirst ? made[1] : made[0];
    OWorkplan* seconds = secondMadeFirst ? made[0] : made[1];
    first.addWorkplan(firsts);
    second.addWorkplan(seconds);
    EXPECT_EQ(WorkplanGraph::findOrder({&first, &second}), (std::vector<OWorkplan*>{firsts, seconds}));
    // Swapping the plans swaps the result, which shows that the order follows the list passed in
    // and not the tools.
    EXPECT_EQ(WorkplanGraph::findOrder({&second, &first}), (std::vector<OWorkplan*>{seconds, firsts}));
  }
}

}  // namespace

// Listeners: synchronous runs inside set, and what they may do there.
#include "geode/values/prop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace geode {
namespace {

TEST(ListenTest, ListenerRunsInsideSetWhileTheSubscriptionIsHeld) {
  const auto depth = new_<Prop<double>>("depth", -0.1);
  std::vector<double> seen;
  // The returned handle keeps the subscription alive. Setting it to null below ends the listening.
  Ptr<Listen> subscription = listen(*depth, [&] { seen.push_back(depth->pull()); });
  depth->set(-0.2);
  EXPECT_EQ(seen, std::vector<double>{-0.2});
  // Setting an equal value is no change, so the listener is not called.
  depth->set(-0.2);
  EXPECT_EQ(seen.size(), 1u);
  subscription = nullptr;
  depth->set(-0.3);
  EXPECT_EQ(seen.size(), 1u);
}

TEST(ListenTest, ListenerOfAComputedValueRunsWhenItTurnsStale) {
  const auto a = new_<Prop<double>>("a", 1);
  const auto twice = new_<Compute<double>>([&] { return 2 * a->pull(); });
  int runs = 0;
  const auto subscription = listen(*twice, [&] { ++runs; });
  a->set(2);
  EXPECT_EQ(runs, 0) << "never evaluated, so it read nothing yet";
  // This evaluation makes `a` an input of `twice`; from here a change of `a` reaches the listener.
  twice->pull();
  a->set(3);
  EXPECT_EQ(runs, 1);
  a->set(4);
  EXPECT_EQ(runs, 1) << "stale already; it signals again after the next pull";
  twice->pull();
  a->set(5);
  EXPECT_EQ(runs, 2);
}

TEST(ListenTest, ListenerFindsEverythingThatDependsOnTheChangeStale) {
  const auto a = new_<Prop<double>>("a", 1);
  std::vector<double> seen;
  Ptr<Compute<double>> twice;
  // Subscribed before `twice` reads `a`, so it is told first.
  const auto subscription = listen(*a, [&] { seen.push_back(twice->pull()); });
  // Assigned only after subscribing, which works because the listener captures `twice` by
  // reference and `a` is not set before this line.
  twice = new_<Compute<double>>([&] { return 2 * a->pull(); });
  twice->pull();
  // The listener runs before `twice` would be told in order of subscription, yet it must pull 10
  // and not the cached 2. Everything downstream therefore has to be stale before the first
  // listener runs.
  a->set(5);
  EXPECT_EQ(seen, std::vector<double>{10});
}

TEST(ListenTest, ListenerMayCreateAndPullComputedValuesDuringSet) {
  // Like a planner that rebuilds one step per tool whenever the tools change.
  const auto tools = new_<Prop<std::vector<double>>>("tools", std::vector<double>{});
  const auto clearance = new_<Prop<double>>("clearance", 0.25);
  std::vector<Ref<Compute<double>>> steps;
  std::vector<double> pulled_during_set;
  int evaluations = 0;
  const auto subscription = listen(*tools, [&] {
    steps.clear();
    for (const double radius : tools->pull()) {
      // `radius` is copied because the loop variable is gone by the time a step is evaluated
      // again, while `clearance` and the counter outlive the steps.
      steps.push_back(new_<Compute<double>>([&, radius] {
        ++evaluations;
        return radius + clearance->pull();
      }));
      pulled_during_set.push_back(steps.back()->pull());
    }
  });
  tools->set({1, 2});
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(pulled_during_set, (std::vector<double>{1.25, 2.25}));
  // The new values recorded their own inputs during the set.
  EXPECT_EQ(steps[1]->pull(), 2.25);
  EXPECT_EQ(evaluations, 2);
  // This makes both steps stale, but only the first is pulled, so one evaluation is added: 1 +
  // 0.5.
  clearance->set(0.5);
  EXPECT_EQ(steps[0]->pull(), 1.5);
  EXPECT_EQ(evaluations, 3);
}

TEST(ListenTest, ListenerHoldingTheLastValueOfASourceShieldsItsReaders) {
  // `held` follows the whole part of `length`; its readers recompute only
  // when that really changes.
  const auto length = new_<Prop<double>>("length", 1.2);
  const auto whole = new_<Compute<double>>([&] { return std::floor(length->pull()); });
  // Pulling `whole` here evaluates it once, so that it has read `length` and its listener can hear
  // the changes.
  const auto held = new_<Prop<double>>("", whole->pull());
  // Pulling inside the listener also readies `whole` to signal again at the next change of
  // `length`.
  const auto subscription = listen(*whole, [&] { held->set(whole->pull()); });
  int evaluations = 0;
  const auto reader = new_<Compute<double>>([&] {
    ++evaluations;
    return 10 * held->pull();
  });
  reader->pull();
  struct Case {
    double length, expected;
    int evaluations;
  };
  // 1.7 still floors to 1, so `held` is set to an equal value and the reader stays cached. 2.1
  // gives 2 and one more evaluation, 2.9 gives 2 again, and 0.5 drops to 0.
  const Case kCases[] = {{1.7, 10, 1}, {2.1, 20, 2}, {2.9, 20, 2}, {0.5, 0, 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.length);
    length->set(c.length);
    EXPECT_EQ(reader->pull(), c.expected);
    EXPECT_EQ(evaluations, c.evaluations);
  }
}

TEST(ListenTest, SubscriptionReleasedDuringASignalDoesNotRunAfterwards) {
  const auto prop = new_<Prop<int>>("tools", 0);
  int second_runs = 0, self_releasing_runs = 0;
  Ptr<Listen> second, self_releasing;
  // Subscribed first, so it releases `second` while the signal is under way and before that
  // listener has had its turn.
  const auto first = listen(*prop, [&] { second = nullptr; });
  second = listen(*prop, [&] { ++second_runs; });
  self_releasing = listen(*prop, [&] {
    ++self_releasing_runs;
    // The listener drops its own subscription while its function is still running, which must
    // neither crash nor let it run on the next set.
    self_releasing = nullptr;
  });
  prop->set(1);
  prop->set(2);
  EXPECT_EQ(second_runs, 0);
  EXPECT_EQ(self_releasing_runs, 1);
}

TEST(ListenTest, ThrowingListenerLeavesSetAfterTheOtherListenersRan) {
  const auto prop = new_<Prop<int>>("tools", 0);
  // Subscribed ahead of `counting`, so the count below shows that the throw does not cut the round
  // short.
  const auto failing = listen(*prop, [] { throw ValueError("refused"); });
  int runs = 0;
  const auto counting = listen(*prop, [&] { ++runs; });
  EXPECT_THROW(prop->set(1), ValueError);
  EXPECT_EQ(runs, 1);
  // The exception reports the listener's failure; the new value stays in place.
  EXPECT_EQ(prop->pull(), 1);
}

TEST(ListenTest, PullsOfAListenerAreNotInputsOfTheComputationThatSet) {
  const auto trigger = new_<Prop<int>>("trigger", 0);
  const auto other = new_<Prop<int>>("other", 0);
  // This pull happens while `setter` is being evaluated, on the same thread, but belongs to the
  // listener.
  const auto subscription = listen(*trigger, [&] { other->pull(); });
  int evaluations = 0;
  const auto setter = new_<Compute<int>>([&] {
    ++evaluations;
    trigger->set(evaluations);
    return evaluations;
  });
  setter->pull();
  // If `other` had become an input of `setter`, the pull below would evaluate again and return 2.
  other->set(1);
  EXPECT_EQ(setter->pull(), 1);
}

}  // namespace
}  // namespace geode

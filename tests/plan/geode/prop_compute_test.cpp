// Computed values: laziness, dependency capture, invalidation and failures.
#include "geode/values/prop.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace geode {
namespace {

// Two props and computed values over them that count their evaluations.
class TwoInputs : public testing::Test {
 protected:
  // The inputs and the counter are declared before `sum`, so they exist when its function is built
  // and are destroyed after it.
  const Ref<Prop<double>> a = new_<Prop<double>>("a", 1);
  const Ref<Prop<double>> b = new_<Prop<double>>("b", 10);
  int sum_evaluations = 0;
  const Ref<Compute<double>> sum = new_<Compute<double>>([this] {
    ++sum_evaluations;
    return a->pull() + b->pull();
  });
};

TEST_F(TwoInputs, NothingIsComputedBeforeTheFirstPull) {
  // Setting an input before any pull costs no evaluation; the first pull simply sees 2 + 10.
  a->set(2);
  EXPECT_EQ(sum_evaluations, 0);
  EXPECT_EQ(sum->pull(), 12);
  EXPECT_EQ(sum->pull(), 12);
  EXPECT_EQ(sum_evaluations, 1);
}

TEST_F(TwoInputs, ChangedInputRecomputesOnTheNextPullOnly) {
  sum->pull();
  // Two changes between pulls cost a single evaluation, which gives 2 + 20.
  a->set(2);
  b->set(20);
  EXPECT_EQ(sum_evaluations, 1);
  EXPECT_EQ(sum->pull(), 22);
  EXPECT_EQ(sum_evaluations, 2);
}

TEST_F(TwoInputs, OnlyReadersOfTheChangedPropRecompute) {
  int a_evaluations = 0;
  const auto twice_a = new_<Compute<double>>([&] {
    ++a_evaluations;
    return 2 * a->pull();
  });
  twice_a->pull();
  sum->pull();
  // `twice_a` never read `b`, so it keeps its cached 2, while `sum` becomes 1 + 20.
  b->set(20);
  EXPECT_EQ(twice_a->pull(), 2);
  EXPECT_EQ(sum->pull(), 21);
  EXPECT_EQ(a_evaluations, 1);
  EXPECT_EQ(sum_evaluations, 2);
}

TEST_F(TwoInputs, ChangeReachesReadersOfReadersAndEachEvaluatesOnce) {
  // A diamond: both branches read `sum`, the top reads both branches.
  int branch_evaluations = 0, top_evaluations = 0;
  const auto left = new_<Compute<double>>([&] {
    ++branch_evaluations;
    return sum->pull() + 1;
  });
  const auto right = new_<Compute<double>>([&] {
    ++branch_evaluations;
    return sum->pull() * 2;
  });
  const auto top = new_<Compute<double>>([&] {
    ++top_evaluations;
    return left->pull() + right->pull();
  });
  // With `sum` at 11 the branches give 12 and 22. After `a` becomes 2, `sum` is 12 and they give
  // 13 and 24.
  EXPECT_EQ(top->pull(), 12 + 22);
  a->set(2);
  EXPECT_EQ(top->pull(), 13 + 24);
  EXPECT_EQ(sum_evaluations, 2);
  // Two branches in each of two rounds. `sum` itself ran only twice although both branches pull
  // it.
  EXPECT_EQ(branch_evaluations, 4);
  EXPECT_EQ(top_evaluations, 2);
}

TEST_F(TwoInputs, InputsAreThoseOfTheLastEvaluation) {
  const auto use_a = new_<Prop<bool>>("use_a", true);
  int evaluations = 0;
  const auto chosen = new_<Compute<double>>([&] {
    ++evaluations;
    // Just one of `a` and `b` is read per evaluation, so the set of inputs changes with `use_a`.
    return use_a->pull() ? a->pull() : b->pull();
  });
  struct Step {
    const char* name;
    char prop;
    double value;
    double expected;
    int evaluations;
  };
  // The steps build on each other and must run in this order. Switching `use_a` off picks up the
  // 20 that `b` was given earlier, after which `a` no longer matters and `b` does. The last column
  // is the running total of evaluations.
  const Step kSteps[] = {
      {"b is not read while a is chosen", 'b', 20, 1, 1},
      {"the choice is read", 'u', 0, 20, 2},
      {"a is no longer read", 'a', 2, 20, 2},
      {"b is read now", 'b', 30, 30, 3},
  };
  EXPECT_EQ(chosen->pull(), 1);
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.name);
    if (s.prop == 'a') a->set(s.value);
    if (s.prop == 'b') b->set(s.value);
    if (s.prop == 'u') use_a->set(s.value != 0);
    EXPECT_EQ(chosen->pull(), s.expected);
    EXPECT_EQ(evaluations, s.evaluations);
  }
}

TEST_F(TwoInputs, ComputeThatThrewRetriesOnTheNextPull) {
  int evaluations = 0;
  const auto flaky = new_<Compute<double>>([&] {
    ++evaluations;
    // It throws before reading any input, so no change of a prop could prompt a retry. The next
    // pull has to evaluate again by itself.
    if (evaluations == 1) throw ValueError("first evaluation fails");
    return a->pull();
  });
  EXPECT_THROW(flaky->pull(), ValueError);
  EXPECT_EQ(flaky->pull(), 1);
  // This pull comes from the cache, which is why the total stays at 2.
  EXPECT_EQ(flaky->pull(), 1);
  EXPECT_EQ(evaluations, 2);
}

TEST_F(TwoInputs, ReaderThatCaughtAFailureHearsWhenItsInputsChange) {
  const auto checked = new_<Compute<double>>([this] {
    // `a` is read before the throw, so it must count as an input even though this evaluation
    // yields no value.
    if (a->pull() < 0) throw ValueError("negative");
    return a->pull();
  });
  const auto guarded = new_<Compute<double>>([&] {
    try {
      return checked->pull();
    } catch (const ValueError&) {
      return -1.0;
    }
  });
  a->set(-5);
  EXPECT_EQ(guarded->pull(), -1);
  // After -5 the value is already stale when 3 arrives, with no pull in between. The final pull
  // must still see 3, not the remembered failure.
  a->set(-6);
  a->set(3);
  EXPECT_EQ(guarded->pull(), 3);
}

TEST(ComputeTest, ComputeThatPullsItselfIsACycle) {
  Ptr<Compute<int>> self;
  // `self` is captured by reference because it is still null while the function is built. This
  // also keeps the value from owning itself.
  self = new_<Compute<int>>([&] { return self->pull() + 1; });
  EXPECT_THROW(self->pull(), AssertionError);
  // The second pull must report the cycle again, so the first failure may leave nothing behind
  // that changes the outcome.
  EXPECT_THROW(self->pull(), AssertionError);
}

// A computation running on one thread must not record pulls made on another:
// planner threads run graphs of their own at the same time.
TEST(ComputeTest, PullsOnAnotherThreadAreNotRecordedAsInputs) {
  const auto a = new_<Prop<double>>("a", 1);
  std::promise<void> evaluating, other_done;
  std::future<void> evaluating_started = evaluating.get_future();
  std::future<void> other_finished = other_done.get_future();
  int evaluations = 0;
  const auto slow = new_<Compute<double>>([&] {
    ++evaluations;
    // The promises fix the order: `slow` is in the middle of its evaluation while the other thread
    // builds, pulls and changes its own graph, and only then reads `a`. A second evaluation would
    // also fail here, since a promise can be set only once.
    evaluating.set_value();
    other_finished.wait();
    return a->pull();
  });
  double other_result = 0;
  std::thread other([&] {
    evaluating_started.wait();
    const auto b = new_<Prop<double>>("b", 2);
    const auto twice_b = new_<Compute<double>>([&] { return 2 * b->pull(); });
    twice_b->pull();
    b->set(3);
    other_result = twice_b->pull();
    other_done.set_value();
  });
  EXPECT_EQ(slow->pull(), 1);
  // Joining first makes `other_result` safe to read.
  other.join();
  EXPECT_EQ(other_result, 6);
  // Had `b` been recorded as an input of `slow`, its change to 3 could have made `slow` stale and
  // forced a second evaluation.
  EXPECT_EQ(slow->pull(), 1);
  EXPECT_EQ(evaluations, 1);
}

}  // namespace
}  // namespace geode

// Setting props: equality, allowed values, bounds and in-place changes.
#include "geode/shapes/circle_arc.h"
#include "geode/math/nested.h"
#include "geode/values/prop.h"
#include "support/not_a_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace geode {
namespace {

using test_support::kNaN;
const double kInf = std::numeric_limits<double>::infinity();

// Counts the signals of a value.
class SignalCounter {
 public:
  // The listener captures `this`, so a counter has to stay where it was built for as long as it is
  // subscribed.
  explicit SignalCounter(const ValueBase& value) : subscription_(listen(value, [this] { ++count_; })) {}
  int count() const { return count_; }

 private:
  // Declared before the subscription, so the count is ready before the listener can run and
  // outlives it on destruction.
  int count_ = 0;
  Ref<Listen> subscription_;
};

// NaN is unequal to itself, so a plain comparison would reject a NaN that is expected.
bool same_double(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

TEST(PropSetTest, EqualDoublesSignalNothingAndNaNAlwaysSignals) {
  struct Case {
    const char* name;
    double initial, value;
    bool signals;
  };
  // A signal follows from the == of doubles: -0.0 equals 0.0 and stays quiet, while NaN differs
  // from everything, itself included, and counts as a change each time.
  const Case kCases[] = {
      {"equal", 1.5, 1.5, false},
      {"different", 1.5, 2.5, true},
      {"zero and negative zero are equal", 0.0, -0.0, false},
      {"infinity equals itself", kInf, kInf, false},
      {"NaN over NaN", kNaN, kNaN, true},
      {"NaN over a number", 1.5, kNaN, true},
      {"number over NaN", kNaN, 1.5, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto prop = new_<Prop<double>>("depth", c.initial);
    int evaluations = 0;
    const auto twice = new_<Compute<double>>([&] {
      ++evaluations;
      return 2 * prop->pull();
    });
    // The first pull records `prop` as an input and brings the count to 1. A second evaluation
    // then happens only if the set signalled.
    twice->pull();
    const SignalCounter signals(*prop);
    prop->set(c.value);
    EXPECT_EQ(signals.count(), c.signals ? 1 : 0);
    EXPECT_TRUE(same_double(twice->pull(), 2 * c.value));
    EXPECT_EQ(evaluations, c.signals ? 2 : 1);
  }
}

TEST(PropSetTest, ArraysAndRegionsCompareElementByElement) {
  const auto values = new_<Prop<std::vector<double>>>("values", std::vector<double>{1, 2});
  const SignalCounter value_signals(*values);
  values->set({1, 2});
  EXPECT_EQ(value_signals.count(), 0);
  values->set({1, 2, 3});
  EXPECT_EQ(value_signals.count(), 1);
  // An element that is NaN is never equal, so the set signals every time.
  values->set({1, kNaN});
  values->set({1, kNaN});
  // One signal came from {1, 2, 3} and one from each of the two sets with NaN.
  EXPECT_EQ(value_signals.count(), 3);

  const Nested<CircleArc> square = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
  struct Case {
    const char* name;
    Nested<CircleArc> region;
    bool signals;
  };
  // The split region holds the same four arcs in the same order, so comparing the arcs alone would
  // miss the change; the contour boundaries have to be compared too.
  const Case kCases[] = {
      {"equal copy", square, false},
      {"one bulge differs", {{{0, 0, 0}, {1, 0, 0.5}, {1, 1, 0}, {0, 1, 0}}}, true},
      {"same arcs split into two contours", {{{0, 0, 0}, {1, 0, 0}}, {{1, 1, 0}, {0, 1, 0}}}, true},
      {"empty region", {}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh prop, so that every comparison is against the square.
    const auto geometry = new_<Prop<Nested<CircleArc>>>("geometry", square);
    const SignalCounter signals(*geometry);
    geometry->set(c.region);
    EXPECT_EQ(signals.count(), c.signals ? 1 : 0);
    EXPECT_EQ(geometry->pull(), c.region);
  }
}

TEST(PropSetTest, ValueOutsideAllowedValuesIsRefusedWithThePropName) {
  struct Case {
    const char* name;
    std::vector<double> allowed;
    double value;
    bool refused;
  };
  const double kDefault = 5;
  // The default 5 is itself outside {1, 2}, and set_allowed() lets it stand. Setting 5 again
  // passes because an equal value is recognised before the list is consulted. NaN equals no entry,
  // so a list that is not empty refuses it.
  const Case kCases[] = {
      {"no allowed values allow everything", {}, 3, false},
      {"allowed value", {1, 2}, 2, false},
      {"value outside the list", {1, 2}, 3, true},
      {"NaN is in no list", {1, 2}, kNaN, true},
      {"equal set of a value outside the list changes nothing", {1, 2}, kDefault, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto prop = new_<Prop<double>>("spindle_speed", kDefault);
    prop->set_allowed(c.allowed);
    const SignalCounter signals(*prop);
    // Left empty when nothing is thrown, which tells success apart from an exception with an empty
    // message.
    std::optional<std::string> error;
    try {
      prop->set(c.value);
    } catch (const ValueError& e) {
      error = e.what();
    }
    if (c.refused) {
      EXPECT_EQ(error, "value not in allowed values for spindle_speed");
      // A refusal must leave no trace: the old value stays and no listener is called.
      EXPECT_EQ(prop->pull(), kDefault);
      EXPECT_EQ(signals.count(), 0);
    } else {
      EXPECT_FALSE(error);
      EXPECT_EQ(prop->pull(), c.value);
    }
  }
}

enum class Pattern { Spiral, SingleDirection, Bidirectional };

TEST(PropSetTest, AllowedValuesWorkForEnumerations) {
  const auto pattern = new_<Prop<Pattern>>("facingType", Pattern::SingleDirection);
  pattern->set_allowed({Pattern::Spiral, Pattern::SingleDirection});
  pattern->set(Pattern::Spiral);
  EXPECT_EQ(pattern->pull(), Pattern::Spiral);
  EXPECT_THROW(pattern->set(Pattern::Bidirectional), ValueError);
  // The refused pattern leaves the last accepted one in place, not the default.
  EXPECT_EQ(pattern->pull(), Pattern::Spiral);
}

TEST(PropSetTest, DoublesAreClampedIntoTheirBounds) {
  struct Case {
    const char* name;
    double min, max, initial, value, expected;
    bool signals;
  };
  // Clamping comes before the comparison with the current value: in the last case -1 becomes 0,
  // equals the 0 already held and signals nothing. NaN is neither below nor above a bound and
  // passes through. Infinite bounds let infinities through as well.
  const Case kCases[] = {
      {"no bounds keep infinity", -kInf, kInf, 0.6, kInf, kInf, true},
      {"no bounds keep minus infinity", -kInf, kInf, 0.6, -kInf, -kInf, true},
      {"below the lower bound", 0, kInf, 0.6, -1, 0, true},
      {"minus infinity to the lower bound", 0, kInf, 0.6, -kInf, 0, true},
      {"inside the bounds", 0, 10, 0.6, 0.5, 0.5, true},
      {"above the upper bound", 0, 10, 0.6, 11, 10, true},
      {"NaN stays NaN", 0, 10, 0.6, kNaN, kNaN, true},
      {"clamped onto the current value signals nothing", 0, kInf, 0, -1, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto prop = new_<Prop<double>>("trace_clearance", c.initial);
    // The bounds go in before the counter subscribes, so only signals of the set itself are
    // counted.
    prop->set_min(c.min);
    prop->set_max(c.max);
    const SignalCounter signals(*prop);
    prop->set(c.value);
    EXPECT_TRUE(same_double(prop->pull(), c.expected)) << prop->pull();
    EXPECT_EQ(signals.count(), c.signals ? 1 : 0);
  }
}

TEST(PropSetTest, InPlaceChangeReachesReadersWhenSignalled) {
  const auto tools = new_<Prop<std::vector<double>>>("tools", std::vector<double>{});
  int evaluations = 0;
  const auto count = new_<Compute<int>>([&] {
    ++evaluations;
    return int(tools->pull().size());
  });
  EXPECT_EQ(count->pull(), 0);
  // Writing through mutable_value() bypasses set(), with its comparison and its checks. The caller
  // has to follow it with signal() so that `count`, which has cached 0, learns of the new element.
  tools->mutable_value().push_back(0.4);
  tools->signal();
  EXPECT_EQ(count->pull(), 1);
  EXPECT_EQ(evaluations, 2);
}

}  // namespace
}  // namespace geode

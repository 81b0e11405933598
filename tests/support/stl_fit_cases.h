// The cases of the STL fit rule, by which the STL plans fit their models:
// the plans alone and the 3D view that draws them must both pass, so that a
// display setting never changes what is cut. Each case opens box models on
// one stock and changes the stock, turns or types a scale; after each step
// every open plan's scale is checked.
#pragma once

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "machine/OMillStock.h"
#include "plans/OSTLPlan.h"
#include "support/stl_writer.h"

namespace stl_fit_cases {

struct Step {
  enum Kind { Open, Stock, Turn, Type, Remove };
  Kind kind;
  const char* what;
  // The plan the step opens, turns, types into or removes, by number.
  int plan;
  // The model's size (Open), the stock's size (Stock), the rotations in
  // degrees (Turn), the scale typed in x (Type).
  geode::Vec3 value;
  // Every plan's scale afterwards, by number; NaN for a removed plan.
  std::vector<double> scales;
};

struct Case {
  const char* name;
  geode::Vec3 stock;
  std::vector<Step> steps;
};

// A quotient of room and size as the fit takes it, in single precision.
inline double q(double room, double size) { return double(float(room / size)); }

constexpr double kGone = std::numeric_limits<double>::quiet_NaN();

inline std::vector<Case> cases() {
  using S = Step;
  using geode::Vec3;
  // Sizes of public models: a round bar and a plate with holes.
  const Vec3 round(5.08, 5.08, 60.96), plate(203.2, 304.8, 12.7);
  return {
      {"the first stock change grows the model in Z, later ones only shrink it",
       Vec3(75, 50, 20),
       {{S::Open, "opened", 0, round, {q(20, 60.96)}},
        {S::Stock, "Z 20 to 40", 0, Vec3(75, 50, 40), {q(40, 60.96)}},
        {S::Stock, "Z 40 to 20", 0, Vec3(75, 50, 20), {q(20, 60.96)}},
        {S::Stock, "Z 20 to 60", 0, Vec3(75, 50, 60), {q(20, 60.96)}}}},
      {"the first stock change shrinks the model in Z",
       Vec3(75, 50, 20),
       {{S::Open, "opened", 0, Vec3(20, 20, 10), {2}}, {S::Stock, "Z 20 to 5", 0, Vec3(75, 50, 5), {0.5}}}},
      {"the first stock change grows the model in X",
       Vec3(75, 50, 20),
       {{S::Open, "opened", 0, Vec3(150, 10, 2), {0.5}}, {S::Stock, "X 75 to 300", 0, Vec3(300, 50, 20), {2}}}},
      {"the first stock change shrinks the model in X",
       Vec3(75, 50, 20),
       {{S::Open, "opened", 0, plate, {q(50, 304.8)}},
        {S::Stock, "X 75 to 30", 0, Vec3(30, 50, 20), {q(30, 203.2)}}}},
      {"the first stock change grows the model in Y",
       Vec3(75, 50, 20),
       {{S::Open, "opened", 0, Vec3(10, 100, 5), {0.5}}, {S::Stock, "Y 50 to 150", 0, Vec3(75, 150, 20), {1.5}}}},
      {"the first stock change shrinks the model in Y",
       Vec3(75, 50, 20),
       {{S::Open, "opened", 0, Vec3(10, 100, 5), {0.5}}, {S::Stock, "Y 50 to 25", 0, Vec3(75, 25, 20), {0.25}}}},
      {"a turn that makes the model stand out shrinks it",
       Vec3(75, 50, 20),
       {{S::Open, "opened", 0, Vec3(40, 10, 5), {1.875}},
        {S::Turn, "about Z", 0, Vec3(0, 0, 90), {1.25}},
        {S::Stock, "Y 50 to 100", 0, Vec3(75, 100, 20), {2.5}}}},
      {"a turn that leaves the model in the stock keeps it",
       Vec3(75, 50, 20),
       {{S::Open, "opened", 0, Vec3(20, 20, 10), {2}}, {S::Turn, "about Z", 0, Vec3(0, 0, 90), {2}}}},
      {"a second turn is measured from the model, not on top of the first",
       Vec3(128, 96, 20),
       {{S::Open, "opened", 0, Vec3(64, 2, 2), {2}},
        {S::Turn, "about Z by 45, still in the stock", 0, Vec3(0, 0, 45), {2}},
        {S::Turn, "about Z by 90, standing out along Y", 0, Vec3(0, 0, 90), {1.5}}}},
      {"a turned model is fitted from its turned size at the first stock change",
       Vec3(150, 100, 10),
       {{S::Open, "opened", 0, Vec3(1000, 1500, 400), {q(10, 400)}},
        {S::Turn, "about X, to the lower limit", 0, Vec3(90, 0, 0), {0.01}},
        {S::Stock, "Z 10 to 20", 0, Vec3(150, 100, 20), {q(20, 1500)}}}},
      {"a typed scale is kept through stock changes and turns",
       Vec3(75, 50, 20),
       {{S::Open, "opened", 0, round, {q(20, 60.96)}},
        {S::Type, "typed", 0, Vec3(2, 0, 0), {2}},
        {S::Stock, "Z 20 to 40", 0, Vec3(75, 50, 40), {2}},
        {S::Turn, "about X", 0, Vec3(90, 0, 0), {2}}}},
      {"a tiny model is fitted at the upper limit",
       Vec3(75, 50, 20),
       {{S::Open, "opened", 0, Vec3(0.034, 0.034, 0.070), {OSTLPlan::kMaximumScale}},
        {S::Stock, "Z 20 to 40", 0, Vec3(75, 50, 40), {OSTLPlan::kMaximumScale}}}},
      {"a huge model is fitted at the lower limit",
       Vec3(75, 50, 20),
       {{S::Open, "opened", 0, Vec3(10000, 10, 10), {OSTLPlan::kMinimumScale}}}},
      {"two models keep their own fits through a stock change and a turn of the other",
       Vec3(75, 50, 20),
       {{S::Open, "round opened", 0, round, {q(20, 60.96)}},
        {S::Open, "plate opened", 1, plate, {q(20, 60.96), q(50, 304.8)}},
        {S::Stock, "Z 20 to 40", 0, Vec3(75, 50, 40), {q(40, 60.96), q(50, 304.8)}},
        {S::Turn, "the plate about X", 1, Vec3(90, 0, 0), {q(40, 60.96), q(40, 304.8)}},
        {S::Remove, "the plate removed", 1, Vec3(), {q(40, 60.96), kGone}},
        {S::Stock, "Z 40 to 30", 0, Vec3(75, 50, 30), {q(30, 60.96), kGone}}}},
      {"a model opened after a stock change is fitted as opened",
       Vec3(75, 50, 20),
       {{S::Open, "plate opened", 0, plate, {q(50, 304.8)}},
        {S::Stock, "Z 20 to 40", 0, Vec3(75, 50, 40), {q(50, 304.8)}},
        {S::Open, "round opened", 1, round, {q(50, 304.8), q(40, 60.96)}},
        {S::Stock, "Z 40 to 80", 0, Vec3(75, 50, 80), {q(50, 304.8), q(80, 60.96)}}}},
  };
}

// How a test opens, removes and watches STL plans: with the view or without.
class Driver {
 public:
  virtual ~Driver() = default;
  virtual OMillStock& stock() = 0;
  // A plan of the model, added as the document adds it, once its model is
  // read and the plan has answered its fit.
  virtual OSTLPlan* open(const QString& path) = 0;
  virtual void remove(OSTLPlan* plan) = 0;
  // Once the work that the step started is done: the plans' scales are the
  // expected ones, or what they came to.
  virtual void settle(const std::vector<OSTLPlan*>& plans, const std::vector<double>& scales) = 0;
};

inline void run(const Case& c, Driver& driver, const QDir& dir) {
  SCOPED_TRACE(c.name);
  driver.stock().setSize(c.stock);
  std::vector<OSTLPlan*> plans;
  for (const Step& step : c.steps) {
    SCOPED_TRACE(step.what);
    OSTLPlan* plan = step.plan < int(plans.size()) ? plans[size_t(step.plan)] : nullptr;
    switch (step.kind) {
      case Step::Open: {
        const QString path = dir.filePath(QStringLiteral("model_%1.stl").arg(step.plan));
        test_support::write_box_stl(path.toStdString(), float(step.value.x), float(step.value.y),
                                    float(step.value.z));
        plans.push_back(driver.open(path));
        ASSERT_TRUE(plans.back());
        break;
      }
      case Step::Stock:
        driver.stock().setSize(step.value);
        break;
      case Step::Turn:
        plan->setRotations(step.value);
        break;
      case Step::Type:
        plan->setScale(step.value.x);
        break;
      case Step::Remove:
        driver.remove(plan);
        plans[size_t(step.plan)] = nullptr;
        break;
    }
    driver.settle(plans, step.scales);
    for (size_t i = 0; i < plans.size(); i++) {
      SCOPED_TRACE(i);
      if (plans[i]) {
        EXPECT_DOUBLE_EQ(plans[i]->scale(), step.scales[i]);
      }
    }
  }
  for (OSTLPlan* plan : plans)
    if (plan) driver.remove(plan);
}

}  // namespace stl_fit_cases

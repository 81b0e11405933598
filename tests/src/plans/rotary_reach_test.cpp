// Plans on round stock in the rotary axis, whatever their kind: one that
// reaches into the chuck is refused with a sentence, one past the free end
// is named as lying off the material, one on the stock is cut there.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <memory>

#include "board_plan_support.h"
#include "plans/OGeneratedTextPlan.h"
#include "plans/OSVGPlan.h"
#include "plans_test_support.h"

namespace {

// A filled rectangle w by h millimetres.
QByteArray drawing(double w, double h) {
  return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1mm' height='%2mm' viewBox='0 0 %1 %2'>"
                        "<rect width='%1' height='%2'/></svg>")
      .arg(w)
      .arg(h)
      .toUtf8();
}

// The X words of the program's feed moves, about the plan's origin.
std::pair<double, double> feedXRange(const OPlan& plan) {
  double low = 1e9, high = -1e9;
  const QRegularExpression xWord(" [Xx](-?[\\d.]+)");
  for (const OWorkplan* workplan : plan.workplans())
    for (const QString& line : workplan->getAllBlocks().split('\n'))
      if (line.contains("G01"))
        if (const auto x = xWord.match(line); x.hasMatch()) {
          low = std::min(low, x.captured(1).toDouble());
          high = std::max(high, x.captured(1).toDouble());
        }
  return {low, high};
}

TEST(RotaryReachTest, DrawingsAndTextIntoTheChuckAreRefusedPastTheFreeEndNamedAndOnTheStockCut) {
  loadBuiltInLibraries();
  constexpr double kLength = 67;
  enum Outcome { Cut, Named, Refused };
  const struct {
    const char* name;
    bool text;
    // Refused: how far the drawing reaches into the chuck; Named: past the
    // free end; Cut: how far inside the free end it ends.
    double overhang;
    Outcome outcome;
  } kCases[] = {
      {"drawing into the chuck", false, 16.5, Refused},
      {"drawing past the free end", false, 24.3, Named},
      {"drawing on the stock", false, 5, Cut},
      {"text into the chuck", true, 3, Refused},
      {"text past the free end", true, 10, Named},
      {"text on the stock", true, 2, Cut},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    PlacedStock placed(12.7, kLength);
    std::unique_ptr<OSVGPlan> plan;
    if (c.text) {
      auto* text = new OGeneratedTextPlan;
      text->setText("Korvex");
      plan.reset(text);
      placed.hold(*plan);
      ASSERT_TRUE(plan->load());
    } else {
      plan = std::make_unique<OSVGPlan>();
      placed.hold(*plan);
      plan->loadSVGData(drawing(43.5, 20));
    }
    plan->setEngravingDepth(1);
    const double length = plan->scaledExtent().max.x;
    ASSERT_GT(length, 5);
    // The drawing ends at the origin, which the X offset moves from the
    // free end toward the chuck.
    const double offset = c.outcome == Refused ? kLength - length + c.overhang
                          : c.outcome == Named ? -c.overhang
                                               : c.overhang;
    plan->placement()->setOffset(geode::Vec3(offset, 0, 0));
    plan->generateGcodeNow();
    ASSERT_TRUE(runEventLoopUntil([&] { return plan->progress() == 100 && !plan->planner()->isPlanning(); },
                                  kPlanWaitMs));
    ASSERT_GT(plan->workplanCount(), 0);

    const QString intoChuck =
        QStringLiteral("The plan lies off the material: it reaches %1 mm past the stock's end in the chuck, where the "
                       "tool would cut into the jaws. Make the X offset in PLAN SETUP smaller, so that the plan lies "
                       "on the stock.")
            .arg(c.overhang, 0, 'f', 2);
    const QString pastFreeEnd =
        QStringLiteral("The plan lies off the material: it reaches %1 mm past the free end of the stock. Make the X "
                       "offset in PLAN SETUP larger, so that the plan lies on the stock.")
            .arg(c.overhang, 0, 'f', 2);
    const QStringList failures = messageTexts(*plan, OPlanMessage::Failure);
    const QStringList named = messageTexts(*plan, OPlanMessage::Problem).filter("off the material");
    EXPECT_EQ(failures, c.outcome == Refused ? QStringList{intoChuck} : QStringList());
    EXPECT_EQ(plan->cutRefusal(), c.outcome == Refused ? intoChuck : QString());
    EXPECT_EQ(named, c.outcome == Named ? QStringList{pastFreeEnd} : QStringList());
    EXPECT_EQ(plan->readyToCut(), c.outcome != Refused);

    // What is told is what the program does: its cuts reach into the chuck
    // or past the free end, or stay on the stock.
    const StockBody body = plan->stockBody();
    const auto [low, high] = feedXRange(*plan);
    EXPECT_EQ(low < body.min.x, c.outcome == Refused) << low << " " << body.min.x;
    EXPECT_EQ(high > body.max.x, c.outcome == Named) << high << " " << body.max.x;
  }
}

}  // namespace

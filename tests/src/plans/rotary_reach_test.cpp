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


// The tip's lowest point in the workplans' simulation, above the fixturing
// origin.
double lowestTip(const OPlan& plan) {
  double low = 1e9;
  for (const OWorkplan* workplan : plan.workplans())
    low = std::min(low, workplan->boundingBox().min.xyz.z -
                            workplan->simulationInput().state.fixture_offsets[1].xyz.z + plan.previewOrigin().z);
  return low;
}

TEST(RotaryReachTest, TheBedWarningTellsOfTheBedWhereItReallyLies) {
  loadBuiltInLibraries();
  const QString bedWarning = QStringLiteral("Toolpaths may cause collision with bed");
  const struct {
    const char* name;
    bool cylinder;
    double depth;
    // The bed's height above the fixturing origin (the axis centre line on
    // the rotary axis); relative to the plan's lowest point when `besideLowest`.
    double bed;
    bool besideLowest;
    bool warned;
  } kCases[] = {
      {"wrapped drawing, the bed below the mount", true, 1, -44, false, false},
      {"deep wrapped drawing, the bed below the mount", true, 10, -44, false, false},
      {"wrapped drawing, the bed taken at the stock's top line", true, 1, 12.7, false, true},
      {"wrapped drawing, a bed just below its lowest point", true, 1, -0.5, true, false},
      {"wrapped drawing, a bed above its lowest point", true, 1, 0.5, true, true},
      {"flat stock, the bed below it", false, 1, 0, false, false},
      {"flat stock, a bed above its lowest point", false, 1, 0.5, true, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PlacedStock> placed = c.cylinder ? std::make_unique<PlacedStock>(12.7, 67)
                                                     : std::make_unique<PlacedStock>(geode::Vec3(60, 40, 6));
    auto plan = std::make_unique<OSVGPlan>();
    placed->hold(*plan);
    // The plan's origin: on the axis centre line, or on the flat stock's top;
    // a tool whose tip is 70 mm above the fixturing origin at the top.
    plan->setExpectedStartInfo(qvd::MachineCoordinates(), OTouchoffRelativePoint{0, 0, c.cylinder ? 0.0 : 6.0},
                               QUuid(), OToolOffset(), OToolOffset(70.0));
    plan->loadSVGData(drawing(20, 10));
    plan->setEngravingDepth(c.depth);
    if (c.cylinder)
      plan->placement()->setOffset(geode::Vec3(10, 0, 0));
    plan->generateGcodeNow();
    ASSERT_TRUE(runEventLoopUntil([&] { return plan->progress() == 100 && !plan->planner()->isPlanning(); },
                                  kPlanWaitMs));
    ASSERT_GT(plan->workplanCount(), 0);
    const double lowest = lowestTip(*plan);
    ASSERT_GT(lowest, c.cylinder ? -12.7 : 0);
    plan->setBedHeight(c.besideLowest ? lowest + c.bed : c.bed);
    EXPECT_EQ(messageTexts(*plan, OPlanMessage::Problem).contains(bedWarning), c.warned) << lowest;
  }
}

}  // namespace

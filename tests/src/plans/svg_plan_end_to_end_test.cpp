// A colour-layered drawing planned through an SVG plan on its thread in both
// handlings: every workplan reads the same in LinuxCNC's interpreter, the
// cut-out stays above the stock's underside, the engraving above its depth,
// and everything within the stock grown by a tool diameter.
#include <gtest/gtest.h>

// First: it names ::testing from inside qvd, before qvd::testing exists.
#include "plan/motion/linuxcnc_trace.h"

#include <QRegularExpression>
#include <algorithm>

#include "board_plan_support.h"
#include "libraries/OMillTool.h"
#include "machine/OMillStock.h"
#include "plans/OSVGPlan.h"
#include "plans_test_support.h"
#include "support/event_loop_wait.h"

namespace {

constexpr double kStockSize = 60;
constexpr double kStockThickness = 3;

// Green outer cut-out with a red hole, a blue area and a magenta line.
const char kLayeredDrawing[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="50mm" height="50mm" viewBox="0 0 50 50">
  <rect x="5" y="5" width="40" height="40" fill="#00ff00"/>
  <circle cx="35" cy="35" r="5" fill="#ff0000"/>
  <rect x="10" y="10" width="15" height="10" fill="#0000ff"/>
  <path d="M 10 30 L 25 40" stroke="#ff00ff" stroke-width="0.5" fill="none"/>
</svg>)";

class SVGPlanEndToEndTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { loadBuiltInLibraries(); }
};

TEST_P(SVGPlanEndToEndTest, ProgramsReadAlikeInLinuxCNCAndStayInTheStock) {
  TempFile file("layered.svg", kLayeredDrawing);
  OSVGPlan plan;
  OMillStock stock;
  stock.setSize(geode::Vec3(kStockSize, kStockSize, kStockThickness));
  plan.setParentStock(&stock);
  plan.setUseAdvancedSVGHandlingRoutine(GetParam());
  plan.setFileUrl(file.url);
  ASSERT_TRUE(plan.load());
  plan.generateGcodeNow();
  ASSERT_TRUE(runEventLoopUntil([&] { return plan.progress() == 100; }, 120000));
  ASSERT_FALSE(plan.workplans().isEmpty());

  double diameter = 0;
  for (OMillTool* tool : plan.tools()->mappedTools())
    diameter = std::max(diameter, tool->diameter());
  bool sawCutout = false;
  for (OWorkplan* workplan : plan.workplans()) {
    SCOPED_TRACE(workplan->toolNumber());
    const std::string text = workplan->getAllBlocks().toStdString();
    const qvd::test::Trace trace = qvd::test::our_trace(text);
    const bool cutout = workplan->side() == 1;
    sawCutout = sawCutout || cutout;
    // The deepest Z of the work (the machine-coordinate retracts left out).
    double deepest = 0;
    const QRegularExpression zWord("Z(-?[0-9.]+)");
    for (const QString& line : QString::fromStdString(text).split('\n'))
      if (!line.contains("G53") && zWord.match(line).hasMatch())
        deepest = std::min(deepest, zWord.match(line).captured(1).toDouble());
    EXPECT_LT(deepest, 0);
    EXPECT_GE(deepest, (cutout ? -kStockThickness : -plan.engravingDepth()) - 1e-6);
    // Every program ends the job once, at its end.
    EXPECT_EQ(QString::fromStdString(text).count(QRegularExpression("M30\\b")), 1);
    EXPECT_GE(trace.box.min.x, -diameter);
    EXPECT_GE(trace.box.min.y, -diameter);
    EXPECT_LE(trace.box.max.x, kStockSize + diameter);
    EXPECT_LE(trace.box.max.y, kStockSize + diameter);
    if (qvd::test::has_rs274())
      qvd::test::expect_agrees_with_rs274(text);
  }
  EXPECT_TRUE(sawCutout);
}

INSTANTIATE_TEST_SUITE_P(Handlings, SVGPlanEndToEndTest, ::testing::Values(false, true));

}  // namespace

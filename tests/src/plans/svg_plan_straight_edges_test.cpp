// Drawings of long straight edges planned through an SVG plan on stocks of
// several sizes: the offset leaves near-straight bulges on such edges, and
// every program must still read alike in LinuxCNC's interpreter, hold no
// number in exponent form and no arc of a radius no bench mill needs.
#include <gtest/gtest.h>

// First: it names ::testing from inside qvd, before qvd::testing exists.
#include "plan/motion/linuxcnc_trace.h"

#include <ostream>

#include "board_plan_support.h"
#include "machine/OMillStock.h"
#include "plans/OSVGPlan.h"
#include "plans_test_support.h"
#include "support/event_loop_wait.h"

namespace {

struct Case {
  const char* name;
  double size;  // of the square drawing, in mm
  const char* path;
  geode::Vec3 stock;
};

// Test names show the drawing, not the record's bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"triangle60", 60, "M3 3 L57 9 L30 57 Z", geode::Vec3(100, 100, 3)},
    {"triangle200", 200, "M10 10 L190 30 L100 190 Z", geode::Vec3(300, 300, 3)},
    {"quadrilateral300", 300, "M2 5 L297 1 L280 298 L9 271 Z", geode::Vec3(310, 310, 6)},
    {"sliver150", 150, "M1 70 L149 74 L148 79 Z", geode::Vec3(200, 150, 2)},
};

class SVGPlanStraightEdgesTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { loadBuiltInLibraries(); }
};

TEST_P(SVGPlanStraightEdgesTest, ProgramsArePlainGCodeThatLinuxCNCReads) {
  const Case& c = GetParam();
  const QByteArray svg =
      QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1mm" height="%1mm" viewBox="0 0 %1 %1">)"
                     R"(<path d="%2"/></svg>)")
          .arg(c.size)
          .arg(QLatin1String(c.path))
          .toUtf8();
  TempFile file("edges.svg", svg);
  OSVGPlan plan;
  OMillStock stock;
  stock.setSize(c.stock);
  plan.setParentStock(&stock);
  plan.setFileUrl(file.url);
  ASSERT_TRUE(plan.load());
  plan.generateGcodeNow();
  ASSERT_TRUE(runEventLoopUntil([&] { return plan.progress() == 100; }, 60000));
  ASSERT_FALSE(plan.workplans().isEmpty());
  bool sawCutout = false;
  for (OWorkplan* workplan : plan.workplans()) {
    SCOPED_TRACE(workplan->toolNumber());
    sawCutout = sawCutout || workplan->side() == 1;
    const std::string text = workplan->getAllBlocks().toStdString();
    ASSERT_FALSE(text.empty());
    if (qvd::test::has_rs274())
      qvd::test::expect_agrees_with_rs274(text);
    else
      qvd::test::expect_plain_gcode(text);
  }
  EXPECT_TRUE(sawCutout);
}

INSTANTIATE_TEST_SUITE_P(Drawings, SVGPlanStraightEdgesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace

// Relief programs end to end, wired as the STL planner wires them: the
// engine's roughing levels and finishing passes written by the roughing and
// finishing operations. The programs read back without a report (ours and
// LinuxCNC's interpreter), stay in the stock, and the tools never reach into
// the model: the surface under every sampled tool position is the analytic
// shape the model was faceted from.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "plan/motion/linuxcnc_trace.h"
#include "plan/operations/operation_test_support.h"
#include "relief_programs.h"
#include "stl_fixtures.h"
#include "support/temp_dir.h"

namespace qvd::testing {
namespace {

using relief_test::Facet;

constexpr double kStock[3] = {30, 30, 15};
constexpr double kOffset[3] = {5, 5, -1};  // model corner at (5, 5), its top 1 below the stock top
constexpr double kRoughingRadius = 1.5, kFinishingRadius = 0.5;
const relief_test::ReliefParameters kParameters{{kStock[0], kStock[1], kStock[2]},
                                                {kOffset[0], kOffset[1], kOffset[2]},
                                                make_tool(kRoughingRadius, 1),
                                                make_tool(kFinishingRadius, 2),
                                                0.5,
                                                2};
// Facets, the engine's sampling (a twentieth of a unit), the levels' planes
// half a level above the cut and the output's thousandths may bring a tool
// this far into the analytic shape.
constexpr double kTolerance = 0.06;
// Roughing keeps the flat tool off the shadow of everything above its cut:
// only facets and the output's thousandths may bring it into the shape.
constexpr double kRoughingTolerance = 0.02;
// The finishing profile leaves its outermost samples out: at the model's
// outermost walls across the passes the ball may come up to two samples in.
constexpr double kFinishingTolerance = 0.11;

// A model in its own coordinates, with its height above its base: NaN where
// it has no material (the tools may go down to the base there).
struct Model {
  const char* name;
  std::vector<Facet> facets;
  double min_x, min_y, height;
  std::function<double(double, double)> surface;  // model coordinates
  double scale = 1;                                // millimetres per model unit
  const char* warning = "";                        // the engine's when it loads the model
};

std::vector<Model> models() {
  const auto dome = [](double x, double y) {
    const double d2 = x * x + y * y;
    return d2 < 100 ? std::sqrt(100 - d2) : NAN;
  };
  std::vector<Facet> steps = relief_test::boxFacets({0, 0, 0}, {20, 20, 4});
  for (const Facet& f : relief_test::boxFacets({5, 5, 4}, {15, 12, 8})) steps.push_back(f);
  const auto stepped = [](double x, double y) {
    if (x < 0 || y < 0 || x > 20 || y > 20) return double(NAN);
    return x >= 5 && x <= 15 && y >= 5 && y <= 12 ? 8.0 : 4.0;
  };
  const auto ring = [](double x, double y) {
    const double off = std::hypot(x, y) - 8;
    return std::abs(off) < 3 ? 3 + std::sqrt(9 - off * off) : NAN;  // base at the tube's bottom
  };
  // The hemisphere without its base: open at its rim.
  std::vector<Facet> shell = relief_test::hemisphereFacets({0, 0, 0}, 10, 48, 96);
  shell.resize(shell.size() - 96);
  std::vector<Facet> hole = relief_test::blockWithHoleFacets({0, 0, 0}, {20, 20, 4}, {8, 8}, {12, 12});
  const auto holed = [](double x, double y) {
    if (x < 0 || y < 0 || x > 20 || y > 20) return double(NAN);
    return x > 8 && x < 12 && y > 8 && y < 12 ? double(NAN) : 4.0;
  };
  return {
      {"hemisphere", relief_test::hemisphereFacets({0, 0, 0}, 10, 48, 96), -10, -10, 10, dome},
      {"stepped_block", steps, 0, 0, 8, stepped},
      {"torus", relief_test::torusFacets({0, 0, 0}, 8, 3, 96, 48), -11, -11, 6,
       [ring](double x, double y) { return ring(x, y); }},
      {"block_with_through_hole", hole, 0, 0, 4, holed},
      // Its equator lies between two slicing planes and reaches further out than either cut.
      {"sphere", relief_test::sphereFacets({0, 0, 0}, 3.5, 24, 48), -3.5, -3.5, 7,
       [](double x, double y) {
         const double d2 = x * x + y * y;
         return d2 < 3.5 * 3.5 ? 3.5 + std::sqrt(3.5 * 3.5 - d2) : NAN;
       }},
      // The hemisphere drawn at a quarter of its size and placed four times as large.
      {"quarter_hemisphere_scaled_4", relief_test::hemisphereFacets({0, 0, 0}, 2.5, 48, 96), -2.5, -2.5, 2.5,
       [dome](double x, double y) { return dome(4 * x, 4 * y) / 4; }, 4},
      {"open_hemisphere", shell, -10, -10, 10, dome, 1, "The model is not closed: 96 edges have a facet on one side only."},
  };
}

// Height of the model's surface over the stock top at a program position,
// or the model's base where it has no material.
double surface_at(const Model& m, double x, double y) {
  const double base = kOffset[2] - m.height * m.scale;
  const double h = m.surface((x - kOffset[0]) / m.scale + m.min_x, (y - kOffset[1]) / m.scale + m.min_y);
  return std::isnan(h) ? base : base + h * m.scale;
}

// Tool tips along a cut, no farther apart than spacing.
std::vector<Vec3> tips(const CutMove& cut, double spacing) {
  std::vector<Vec3> result;
  const Array<Vec2> xy = track_points(cut, spacing);
  const int steps = std::max(xy.size() - 1, int(std::ceil(std::abs(cut.to.z - cut.from.z) / spacing)));
  for (int i = 0; i <= steps; i++) {
    const double t = steps ? double(i) / steps : 0;
    const Vec2 p = xy.size() > 1 ? xy[std::min(xy.size() - 1, int(std::lround(t * (xy.size() - 1))))] : xy[0];
    result.emplace_back(p.x, p.y, cut.from.z + t * (cut.to.z - cut.from.z));
  }
  return result;
}

// How far the tool with its tip at `tip` reaches into the model, measured
// across the tool's surface: the model is a column of material from its base
// up to its surface at every point, so a steep wall touched by the tool's
// side counts by how far the side goes in, not by the wall's height. A flat
// end mill is a cylinder standing on its tip, a ball end mill the ball.
double reach_into_model(const Model& m, const Vec3& tip, double r, bool ball) {
  constexpr double kFlat = 0.01;  // a flat floor the tip stands on is no cut
  double worst = -std::numeric_limits<double>::infinity();
  const Vec3 centre = tip + Vec3(0, 0, ball ? r : 0);
  for (int i = 0; i <= 16; i++) {
    const double d = r * i / 16;
    for (int k = 0; k < (i ? 48 : 1); k++) {
      const double a = 2 * M_PI * k / 48;
      const double top = surface_at(m, tip.x + d * std::cos(a), tip.y + d * std::sin(a));
      if (ball)
        worst = std::max(worst, r - std::hypot(d, std::max(0.0, centre.z - top)));
      else if (top > tip.z + kFlat)
        worst = std::max(worst, r - d);
    }
  }
  return worst;
}

class ReliefProgramsTest : public ::testing::TestWithParam<int> {
 protected:
  ReliefProgramsTest() : model(models()[size_t(GetParam())]) {
    relief_test::writeBinaryStl(dir.file("model.stl"), model.facets);
    relief_test::ReliefParameters parameters = kParameters;
    parameters.scale = model.scale;
    programs = relief_test::plan_relief(dir.file("model.stl"), parameters);
    EXPECT_EQ(programs.error, "");
    EXPECT_EQ(programs.warning, model.warning);
  }
  test_support::TempDir dir;
  Model model;
  relief_test::Programs programs;
};

TEST_P(ReliefProgramsTest, ToolsStayInTheStockAndOutOfTheModel) {
  const struct {
    const char* name;
    const std::string& program;
    double radius;
    bool ball;
    double tolerance;
  } kStages[] = {{"roughing", programs.roughing, kRoughingRadius, false, kRoughingTolerance},
                 {"finishing", programs.finishing, kFinishingRadius, true, kFinishingTolerance}};
  for (const auto& stage : kStages) {
    SCOPED_TRACE(stage.name);
    const std::vector<CutMove> cuts = simulate_cuts(stage.program);
    ASSERT_FALSE(cuts.empty());
    double deepest = 0, worst = -1;
    Vec3 worst_at;
    for (const CutMove& cut : cuts)
      for (const Vec3& tip : tips(cut, 0.05)) {
        EXPECT_GE(tip.x, -stage.radius - kTolerance);
        EXPECT_LE(tip.x, kStock[0] + stage.radius + kTolerance);
        EXPECT_GE(tip.y, -stage.radius - kTolerance);
        EXPECT_LE(tip.y, kStock[1] + stage.radius + kTolerance);
        deepest = std::min(deepest, tip.z);
        const double reach = reach_into_model(model, tip, stage.radius, stage.ball);
        if (reach > worst) worst = reach, worst_at = tip;
      }
    EXPECT_GE(deepest, -kStock[2] - kTolerance);
    EXPECT_LE(worst, stage.tolerance) << "the tool at " << worst_at << " reaches into the model";
  }
}

TEST_P(ReliefProgramsTest, LinuxCncReadsBothProgramsAsWeDo) {
  if (!test::has_rs274()) GTEST_SKIP() << "rs274 (linuxcnc-uspace) is not installed";
  test::expect_agrees_with_rs274(programs.roughing);
  test::expect_agrees_with_rs274(programs.finishing);
}

INSTANTIATE_TEST_SUITE_P(Models, ReliefProgramsTest, ::testing::Range(0, int(models().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(models()[size_t(info.param)].name);
                         });

}  // namespace
}  // namespace qvd::testing

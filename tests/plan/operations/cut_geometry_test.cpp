// What the programs cut, simulated with the project's motion model: the tool
// never reaches past a wall or into an island, a profile runs at its radius
// from the boundary, a pocket leaves nothing within its tools' reach, and
// LinuxCNC's interpreter reads every program as ours does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "geometry/arc_fitting.h"
#include "plan/motion/linuxcnc_trace.h"
#include "plan/operations/operation_cases.h"
#include "support/command_output.h"

namespace qvd::testing {
namespace {

// Ours: exact offsets, simplification within 1/1200, output in thousandths
// and ring fitting that strays up to about 0.004 from the exact offset.
constexpr real kTolerance = 0.005;
// The margin the reach gives up for the flattening of arcs for shapely.
constexpr real kReachMargin = 0.002;

// The area of the pocket's reach that no cut swept, and of its reach within
// the reported uncleared region, by the shapely script.
std::pair<real, real> shapely_coverage(const std::string& pocket) {
  const std::string file = ::testing::TempDir() + "qvd_coverage_" + std::to_string(getpid());
  std::ofstream(file) << pocket;
  const std::string command = "/usr/bin/python3 '" + std::string(OPERATIONS_TEST_DIR) +
                              "/coverage_oracle.py' '" + file + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  EXPECT_EQ(pipe ? pclose(pipe) : -1, 0) << output;
  std::remove(file.c_str());
  std::pair<real, real> areas(NAN, NAN);
  std::string name;
  std::istringstream(output) >> name >> areas.first >> areas.second;
  return areas;
}

// One case of operation_cases() per instance.
class CutGeometryTest : public ::testing::TestWithParam<int> {
 protected:
  const OperationCase c = operation_cases()[size_t(GetParam())];
};

TEST_P(CutGeometryTest, ToolStaysOffTheWallsAndProfilesFollowTheOffset) {
  for (const CutKind kind : kCutKinds) {
    SCOPED_TRACE(kind_name(kind));
    const Ref<MillingOperation> op = make_case_operation(c, kind);
    const Programs programs = op->computed_gcode->pull();
    ASSERT_EQ(programs.size(), size_t(c.tools.size()));
    for (int i = 0; i < c.tools.size(); i++) {
      if (programs[size_t(i)].empty()) continue;
      SCOPED_TRACE(i);
      const real r = tool_radius(c.tools[i]);
      const std::vector<CutMove> cuts = simulate_cuts(programs[size_t(i)]);
      EXPECT_FALSE(cuts.empty());
      for (const CutMove& cut : cuts) EXPECT_NEAR(std::min(cut.from.z, cut.to.z), -0.6, 0.6);
      const real least = expect_no_gouge(cuts, c.region, r, kind == CutKind::kOutside, kTolerance);
      if (kind == CutKind::kPocket) continue;
      // A profile's tool touches the boundary; the first tool's (or an
      // outside one's) all along.
      EXPECT_NEAR(least, r, kTolerance);
      if (kind == CutKind::kOutside || i == 0) {
        real farthest = 0;
        for (const CutMove& cut : cuts)
          for (const Vec2& p : track_points(cut, 0.05)) farthest = std::max(farthest, boundary_distance(c.region, p));
        EXPECT_NEAR(farthest, r, kTolerance);
      }
    }
  }
}

TEST_P(CutGeometryTest, PocketLeavesNothingWithinItsToolsReach) {
  if (!test_support::python_module_installed("shapely")) GTEST_SKIP() << "python3-shapely is not installed";
  const Ref<MillingOperation> op = make_case_operation(c, CutKind::kPocket);
  const Programs programs = op->computed_gcode->pull();
  real smallest = std::numeric_limits<real>::infinity();
  for (const MachiningProperties& tool : c.tools) smallest = std::min(smallest, tool_radius(tool));
  std::ostringstream pocket;
  pocket.precision(17);
  pocket << "case pocket " << smallest << ' ' << kReachMargin << '\n';
  for (const auto contour : c.region) write_ring(pocket, "G", arcs_to_polyline(contour, true, kShapelyFlattening));
  for (const auto contour : static_cast<PocketOperation&>(*op).uncleared_region->pull())
    write_ring(pocket, "U", arcs_to_polyline(contour, true, kShapelyFlattening));
  for (int i = 0; i < c.tools.size(); i++)
    for (const CutMove& cut : simulate_cuts(programs[size_t(i)])) {
      pocket << "C " << tool_radius(c.tools[i]) << ' ';
      write_ring(pocket, "", track_points(cut, 0.05));
    }
  const auto [missed, reported] = shapely_coverage(pocket.str());
  EXPECT_LT(missed, 1e-4) << "area the cuts missed";
  EXPECT_LT(reported, 1e-4) << "reachable area reported uncleared";
}

TEST_P(CutGeometryTest, LinuxCncReadsEveryProgramAsWeDo) {
  if (!test::has_rs274()) GTEST_SKIP() << "rs274 (linuxcnc-uspace) is not installed";
  for (const CutKind kind : kCutKinds) {
    SCOPED_TRACE(kind_name(kind));
    const Ref<MillingOperation> op = make_case_operation(c, kind);
    for (const std::string& program : op->computed_gcode->pull())
      if (!program.empty()) test::expect_agrees_with_rs274(program);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CutGeometryTest, ::testing::Range(0, int(operation_cases().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = operation_cases()[size_t(info.param)].name;
                           for (char& ch : name) ch = std::isalnum(ch) ? ch : '_';
                           return name;
                         });

}  // namespace
}  // namespace qvd::testing

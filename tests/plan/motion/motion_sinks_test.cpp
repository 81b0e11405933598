// The recording, vector and printing sinks.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>
#include <vector>

#include "geode/shapes/circle_arc.h"
#include "motion/arc_subdivision.h"
#include "motion/default_controller.h"
#include "motion/gcode_parser.h"
#include "motion/printing_motors.h"
#include "motion/recording_motors.h"
#include "motion/vector_motors.h"
#include "motion_test_support.h"

namespace qvd {
namespace {

using test::coords;
using test::kNaN;

using geode::Vec2;
using geode::Vec3;

// Gives a target for the linear axes only. The NaN rotary axes are unspecified, so a move to it
// leaves them where they are.
MachineCoordinates xyz_target(double x, double y, double z) {
  return coords(x, y, z, kNaN, kNaN, kNaN);
}

const MachineCoordinates kFast = coords(1000, 1000, 1000, 1000, 1000, 1000);

struct ReportedMove {
  MotionSample from;
  int32_t kind;
  MotionSample to;
};

// Keeps every move; arcs go through the default add_arc.
class MoveHistory : public MotionHistory {
 public:
  std::vector<ReportedMove> moves;
  void add_move(const MotionSample& from, int32_t kind, const MotionSample& to) override {
    moves.push_back({from, kind, to});
  }
};

TEST(RecordingMotorsTest, ReportsMovesWithTheirMachinePositionsAndTimes) {
  MoveHistory history;
  RecordingMotors motors(coords(0, 0, 0), kFast, kFast, history);
  // The dwell moves the clock from 0 to 10 but is no move, so the feed that follows runs from time
  // 10 to 16.
  motors.dwell(10);
  motors.straight_feed(xyz_target(6, kNaN, kNaN), 6);
  motors.assume_at_zero(ParamName::X);
  motors.straight_traverse(xyz_target(1, kNaN, kNaN));
  motors.straight_probe(xyz_target(kNaN, kNaN, -1), 2);
  motors.home_axis(ParamName::Z);
  // Six calls give four moves, because neither the dwell nor the zeroing of X is reported.
  ASSERT_EQ(history.moves.size(), 4u);
  const ReportedMove& feed = history.moves[0];
  EXPECT_EQ(feed.kind, kFeedMotion);
  EXPECT_EQ(feed.from.time, 10);
  EXPECT_EQ(feed.to.time, 16);
  EXPECT_EQ(feed.to.position.xyz, Vec3(6, 0, 0));
  // After zeroing X at 6 the traverse to X1 reaches machine X 7.
  EXPECT_EQ(history.moves[1].kind, kTraverseMotion);
  EXPECT_EQ(history.moves[1].to.position.xyz, Vec3(7, 0, 0));
  EXPECT_EQ(history.moves[2].kind, kProbeMotion);
  // Only the difference is checked, since the probe's start time depends on how long the traverse
  // took.
  EXPECT_EQ(history.moves[2].to.time - history.moves[2].from.time, 2);
  // Homing is reported as a feed.
  EXPECT_EQ(history.moves[3].kind, kFeedMotion);
  // The probe left Z at -1 and homing takes it back to machine 0, while X stays at 7.
  EXPECT_EQ(history.moves[3].to.position.xyz, Vec3(7, 0, 0));
}

TEST(RecordingMotorsTest, DefaultArcReportGivesThePointsEqualShares) {
  MoveHistory history;
  const MachineCoordinates points[] = {coords(1, 0, 0), coords(2, 0, 0), coords(3, 0, 0),
                                       coords(4, 0, 0)};
  // The arc lasts from time 10 to 12, so each of its four points gets (12 - 10) / 4 = 0.5 seconds.
  // Each move starts at the time the one before it ended.
  history.add_arc({coords(0, 0, 0), 10}, kArcMotion,
                  geode::RawArray<const MachineCoordinates>(points, 4), 12);
  ASSERT_EQ(history.moves.size(), 4u);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(history.moves[i].kind, kArcMotion);
    EXPECT_DOUBLE_EQ(history.moves[i].from.time, 10 + 0.5 * i);
    EXPECT_DOUBLE_EQ(history.moves[i].to.time, 10 + 0.5 * (i + 1));
    EXPECT_EQ(history.moves[i].to.position.xyz, points[i].xyz);
  }
}

TEST(RecordingMotorsTest, ArcPieceIsReportedAsPointsOnTheArc) {
  MoveHistory history;
  RecordingMotors motors(coords(0, 0, 0), kFast, kFast, history);
  // The offset is added to program coordinates to get machine ones, so program (0, 0, 0) lies at
  // machine (100, 0, 0).
  motors.offset = coords(100, 0, 0);
  // A quarter circle about machine (100, 10) from (100, 0) to (110, 10).
  motors.arc_feed(std::tan(M_PI / 8), xyz_target(10, 10, -1), 3, ActivePlane::xy);
  ASSERT_GT(history.moves.size(), 4u);
  for (const ReportedMove& move : history.moves) {
    EXPECT_EQ(move.kind, kArcMotion);
    const Vec3 p = move.to.position.xyz;
    EXPECT_NEAR(magnitude(Vec2(p.x, p.y) - Vec2(100, 10)), 10, 1e-9);
    // Each chord stays within the drawing tolerance of the arc.
    const Vec3 mid = (move.from.position.xyz + p) / 2.;
    // A chord is farthest from its arc at the midpoint, so checking that one point bounds the
    // error of the whole chord.
    EXPECT_GT(magnitude(Vec2(mid.x, mid.y) - Vec2(100, 10)), 10 - kArcDrawTolerance);
  }
  // The comparison is exact: the last point has to be the requested end itself, so that rounding
  // from the subdivision does not carry into the next move.
  EXPECT_EQ(history.moves.back().to.position.xyz, Vec3(110, 10, -1));
  EXPECT_EQ(history.moves.back().to.time, motors.running_time);
}

TEST(ArcSubdivisionTest, HelixDescendsInEqualSteps) {
  // Each row is the same quarter turn with a drop of 1 along the axis perpendicular to its plane,
  // and with A turning from 0 to 4.
  struct Case {
    ActivePlane plane;
    MachineCoordinates start, end;
  } const kCases[] = {
      {ActivePlane::xy, coords(0, 0, 0), coords(10, 10, -1, 4)},
      {ActivePlane::zx, coords(0, 0, 0), coords(10, -1, 10, 4)},
      {ActivePlane::yz, coords(0, 0, 0), coords(-1, 10, 10, 4)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(to_string(c.plane));
    const geode::Array<MachineCoordinates> points =
        subdivide_arc_piece(c.start, c.end, 0.4142, c.plane);
    const int n = points.size();
    ASSERT_GT(n, 2);
    for (int k = 0; k < n; k++) {
      const double t = double(k + 1) / n;
      // The permutation puts the perpendicular axis last, so z is the height in each plane. For ZX
      // the end (10, -1, 10) becomes (10, 10, -1). The start is not among the points: the first
      // has t = 1/n and the last t = 1.
      EXPECT_NEAR(permute_for_plane(points[k].xyz, c.plane).z, -t, 1e-12);
      EXPECT_NEAR(points[k].abc.x, 4 * t, 1e-12);
    }
    EXPECT_EQ(points[n - 1].xyz, c.end.xyz);
  }
}

class VectorMotorsTest : public testing::Test {
 protected:
  // Each test gets its own fixture and so a fresh sink whose path starts at (0, 0, 5).
  VectorMotors motors{coords(0, 0, 5)};

  // Copied into a std::vector so that it can be compared with a literal list and printed on
  // failure.
  std::vector<int> kinds() const { return {motors.kinds.begin(), motors.kinds.end()}; }
  std::vector<int> lengths() const {
    std::vector<int> result;
    for (int i = 0; i < motors.paths.size(); i++) result.push_back(motors.paths.size(i));
    return result;
  }
};

TEST_F(VectorMotorsTest, RunsOfOneKindShareAPolylineAndPolylinesJoin) {
  motors.straight_feed(xyz_target(1, kNaN, kNaN), 1);
  motors.straight_feed(xyz_target(kNaN, 2, kNaN), 1);
  motors.straight_traverse(xyz_target(10, 10, kNaN));
  motors.straight_feed(xyz_target(kNaN, kNaN, 0), 1);
  motors.straight_probe(xyz_target(kNaN, kNaN, -1), 1);
  motors.dwell(1);
  // The start is a path of one point. Each later path repeats the last point of the one before, so
  // the two feeds in a row give 1 + 2 = 3 points and the single moves give 2. A probe is filed as
  // a traverse.
  EXPECT_EQ(kinds(), (std::vector<int>{kStartPath, kFeedPath, kTraversePath, kFeedPath,
                                       kTraversePath, kDwellPath}));
  EXPECT_EQ(lengths(), (std::vector<int>{1, 3, 2, 2, 2, 2}));
  EXPECT_EQ(motors.paths(3, 0).xyz, Vec3(10, 10, 5));  // starts at the traverse's end
  EXPECT_EQ(motors.paths(5, 1).xyz, Vec3(10, 10, -1));
  // Only the feeds' points count for the box.
  EXPECT_EQ(motors.box_min, Vec3(1, 0, 0));
  EXPECT_EQ(motors.box_max, Vec3(10, 10, 5));
}

TEST_F(VectorMotorsTest, BoxStartsEmpty) {
  motors.straight_traverse(xyz_target(3, 3, 3));
  // An empty box has its minimum above its maximum, so the first feed point can set both. The
  // traverse must leave it in that state.
  EXPECT_GT(motors.box_min.x, motors.box_max.x);
  EXPECT_EQ(motors.box_max.x, -std::numeric_limits<double>::max());
}

TEST_F(VectorMotorsTest, ArcPieceIsOneRunOfPoints) {
  // A value of 1 is tan(pi/4), a half circle. The two calls go out to X10 and back, closing a
  // circle of radius 5 about (5, 0), and share one path because their kind is the same.
  motors.arc_feed(1, xyz_target(10, 0, kNaN), 1, ActivePlane::xy);
  motors.arc_feed(1, xyz_target(0, 0, kNaN), 1, ActivePlane::xy);
  EXPECT_EQ(kinds(), (std::vector<int>{kStartPath, kArcPath}));
  EXPECT_GT(motors.paths.size(1), 10);
  EXPECT_EQ(motors.last_point().xyz, Vec3(0, 0, 5));
  // The points need not hit the lowest and highest spot of the circle, hence the drawing
  // tolerance.
  EXPECT_NEAR(motors.box_min.y, -5, kArcDrawTolerance);
  EXPECT_NEAR(motors.box_max.y, 5, kArcDrawTolerance);
}

TEST_F(VectorMotorsTest, ZeroingAndHomingKeepTheMachinePath) {
  motors.straight_feed(xyz_target(12, kNaN, kNaN), 1);
  motors.assume_at_zero(ParamName::X);
  EXPECT_EQ(motors.current_position().xyz.x, 0);
  // X0 now stands for machine X 12, so the feed to X5 ends at machine 12 + 5 = 17.
  motors.straight_feed(xyz_target(5, kNaN, kNaN), 1);
  EXPECT_EQ(motors.last_point().xyz.x, 17);
  motors.home_axis(ParamName::X);
  // Homing goes to machine zero and also drops the shift made by zeroing; otherwise the current
  // position would read -12.
  EXPECT_EQ(motors.last_point().xyz.x, 0);
  EXPECT_EQ(motors.current_position().xyz.x, 0);
  // Zeroing gets a path of its own, which splits the two feeds although they have the same kind.
  EXPECT_EQ(kinds(), (std::vector<int>{kStartPath, kFeedPath, kAssumeAtZeroPath, kFeedPath,
                                       kHomingPath}));
}

TEST(PrintingMotorsTest, WritesOneLinePerAction) {
  std::ostringstream out;
  PrintingMotors motors(out);
  motors.straight_traverse(xyz_target(1, kNaN, kNaN));
  motors.straight_feed(xyz_target(kNaN, 2, kNaN), 0.5);
  motors.straight_probe(xyz_target(kNaN, kNaN, -3), 2);
  motors.arc_feed(0.5, coords(1, 2, 0), 1.25, ActivePlane::zx);
  motors.arc_feed(-0.5, coords(1, 2, 1), 1, ActivePlane::yz);
  motors.dwell(1.5);
  motors.set_spindle_velocity(-10);
  motors.tool_change(3);
  motors.home_axis(ParamName::Z);
  motors.assume_at_zero(ParamName::A);
  // Starting points are full positions that the sink tracks from call to call, while targets are
  // printed as given, with nan for the axes left out. The old spindle velocity, 0 here, is
  // remembered in the same way.
  EXPECT_EQ(out.str(),
            "Traverse from [[0,0,0], [0,0,0]] to [[1,nan,nan], [nan,nan,nan]]\n"
            "Feeding from [[1,0,0], [0,0,0]] to [[nan,2,nan], [nan,nan,nan]] over duration of "
            "0.5 seconds\n"
            "Probing from [[1,2,0], [0,0,0]] to [[nan,nan,-3], [nan,nan,nan]] over duration of "
            "2 seconds\n"
            "Arc feed from [[1,2,-3], [0,0,0]] to [[1,2,0], [0,0,0]] with q = 0.5 over duration "
            "of 1.25 seconds in ZX plane\n"
            "Arc feed from [[1,2,0], [0,0,0]] to [[1,2,1], [0,0,0]] with q = -0.5 over duration "
            "of 1 seconds in YZ plane\n"
            "Dwell for 1.5 seconds\n"
            "Set spindle velocity from 0 to -10 rads per second.\n"
            "Switching to tool in slot 3\n"
            "Homing Z\n"
            "Assuming at zero A\n");
  // The second arc ended at Z 1, and homing Z brought it back to 0.
  EXPECT_EQ(motors.position.xyz, Vec3(1, 2, 0));
}

TEST(PrintProgramTest, TracesStandardInput) {
  std::istringstream program("G1 X1 F60\nG4 P2\n");
  // print_program() reads std::cin, so its buffer is swapped for the program text. The old buffer
  // is kept to be put back.
  std::streambuf* const saved = std::cin.rdbuf(program.rdbuf());
  testing::internal::CaptureStdout();
  print_program();
  // Restored before the string stream is destroyed, or std::cin would be left with a dangling
  // buffer.
  std::cin.rdbuf(saved);
  // One unit at 60 units per minute takes one second.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Feeding from [[0,0,0], [0,0,0]] to [[1,nan,nan], [nan,nan,nan]] over duration of 1 "
            "seconds\n"
            "Dwell for 2 seconds\n");
}

}  // namespace
}  // namespace qvd

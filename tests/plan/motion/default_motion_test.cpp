// Lines, arcs and the rotary wrap of the default controller.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "geode/shapes/circle_arc.h"
#include "geode/core/constants.h"
#include "geode/core/error.h"
#include "motion/default_controller.h"
#include "motion/gcode_parser.h"
#include "motion/timed_motors.h"
#include "motion/vector_motors.h"
#include "motion_test_support.h"

namespace qvd {
namespace {

using test::coords;

using geode::Vec2;
using geode::Vec3;

enum class MoveKind { traverse, feed, arc };

struct Move {
  MoveKind kind;
  MachineCoordinates target;
  double seconds = 0;
  double q = 0;
  ActivePlane plane = ActivePlane::xy;
  MachineCoordinates start;  // where the sink stood before the move
};

// A sink that keeps every move with the position it started from.
class MoveLog : public CanonicalMotors {
 public:
  MachineCoordinates position;
  std::vector<Move> moves;

  MachineCoordinates current_position() const override { return position; }
  void home_axis(ParamName axis) override { position[axis] = 0; }
  void assume_at_zero(ParamName axis) override { position[axis] = 0; }
  void straight_feed(const MachineCoordinates& target, double seconds) override {
    add(MoveKind::feed, target, seconds);
  }
  void straight_probe(const MachineCoordinates& target, double seconds) override {
    add(MoveKind::feed, target, seconds);
  }
  void arc_feed(double q, const MachineCoordinates& end, double seconds,
                ActivePlane plane) override {
    add(MoveKind::arc, end, seconds, q, plane);
  }
  void straight_traverse(const MachineCoordinates& target) override {
    add(MoveKind::traverse, target);
  }
  void dwell(double) override {}
  void set_spindle_velocity(double) override {}
  void tool_change(int) override {}

 private:
  void add(MoveKind kind, const MachineCoordinates& target, double seconds = 0, double q = 0,
           ActivePlane plane = ActivePlane::xy) {
    moves.push_back({kind, target, seconds, q, plane, position});
    position.update(target);
  }
};

// The moves of a program run on a fresh controller from the origin.
std::vector<Move> run(const std::string& program,
                      const CanonicalMachineState& state = CanonicalMachineState()) {
  MoveLog log;
  DefaultController controller(log, state);
  parse_gcode(program, &controller);
  return log.moves;
}

// The moves from the given block on: the earlier blocks set things up.
std::vector<Move> moves_of_last_block(const std::string& setup, const std::string& block) {
  const size_t before = run(setup).size();
  std::vector<Move> moves = run(setup + block);
  moves.erase(moves.begin(), moves.begin() + long(before));
  return moves;
}

// Centre of an arc piece in its plane's (u, v).
Vec2 piece_center(const Move& move) {
  const Vec3 s = permute_for_plane(move.start.xyz, move.plane);
  const Vec3 e = permute_for_plane(move.target.xyz, move.plane);
  return geode::ArcSegment(Vec2(s.x, s.y), Vec2(e.x, e.y), move.q).center();
}

void expect_near(const Vec3& actual, const Vec3& expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(DefaultMotionTest, LinesMoveToTheOriginPlusTheWords) {
  CanonicalMachineState state;
  state.fixture_offsets[0] = coords(1, 2, 3);
  const std::vector<Move> moves = run("G0 X1\nG1 Y2 F600\nG20 G1 Z1\n", state);
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0].kind, MoveKind::traverse);
  EXPECT_EQ(moves[0].target.xyz.x, 2);
  EXPECT_TRUE(std::isnan(moves[0].target.xyz.y));
  EXPECT_EQ(moves[1].kind, MoveKind::feed);
  EXPECT_EQ(moves[1].target.xyz.y, 4);
  // From (2, 0, 0) to (2, 4, 0) at 10 mm/s.
  EXPECT_DOUBLE_EQ(moves[1].seconds, 0.4);
  EXPECT_DOUBLE_EQ(moves[2].target.xyz.z, 3 + 25.4);
}

TEST(DefaultMotionTest, IncrementalLineMovesOnlyTheNamedAxis) {
  MoveLog log;
  log.position = coords(1, 2, 3);
  DefaultController controller(log, CanonicalMachineState());
  parse_gcode("G91 G1 X10 F60\n", &controller);
  ASSERT_EQ(log.moves.size(), 1u);
  EXPECT_EQ(log.moves[0].target.xyz.x, 11);
  EXPECT_TRUE(std::isnan(log.moves[0].target.xyz.y));
  EXPECT_TRUE(std::isnan(log.moves[0].target.abc.x));
  EXPECT_DOUBLE_EQ(log.moves[0].seconds, 10);
}

TEST(DefaultMotionTest, AxisWordsMoveNothingWithoutAMotionMode) {
  EXPECT_TRUE(run("X5 Y5\n").empty());
  EXPECT_TRUE(run("G1 F100\nG28.2 X0\nX5\n").empty());
}

TEST(DefaultMotionTest, AMoveIsDrawnOnACircleOfTheLastZWord) {
  struct Case {
    const char* program;
    double y, z;
  } const kCases[] = {
      {"G1 F100 A90\n", 20, 0},                // no Z word yet: radius 20
      {"G1 F100 Z10\nA90\n", 10, 0},           // the last Z word
      {"G1 F100 Z10\nA180\n", 0, -10},
      {"G20 G1 F100 Z1\nA90\n", 25.4, 0},      // in millimetres
      {"G1 F100 Z10\nG1 Z5 A0\n", 0, 5},       // the block's own Z word counts
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.program);
    const std::vector<Move> moves = run(c.program);
    const MachineCoordinates& target = moves.back().target;
    EXPECT_TRUE(std::isnan(target.xyz.x));
    EXPECT_NEAR(target.xyz.y, c.y, 1e-9);
    EXPECT_NEAR(target.xyz.z, c.z, 1e-9);
    EXPECT_EQ(target.abc, Vec3(0, 0, 0));
  }
}

TEST(DefaultMotionTest, RotaryRadiusBelongsToOneControllerRun) {
  // A Z word seen by one run does not change the radius of another.
  MoveLog first_log, second_log;
  DefaultController first(first_log, CanonicalMachineState());
  DefaultController second(second_log, CanonicalMachineState());
  parse_gcode("G1 F100 Z10\n", &first);
  parse_gcode("G1 F100 A90\n", &second);
  EXPECT_NEAR(second_log.moves.back().target.xyz.y, 20, 1e-9);
}

TEST(DefaultMotionTest, RadiusArcsFindTheirCentreOnTheChordsSide) {
  struct Case {
    const char* block;
    int pieces;
    Vec2 center;
  } const kCases[] = {
      {"G2 X10 Y0 R5\n", 2, Vec2(5, 0)},   // half circle
      {"G2 X10 Y0 R-5\n", 2, Vec2(5, 0)},  // the same half circle
      {"G2 X10 Y0 R4\n", 2, Vec2(5, 0)},   // too small: the chord's midpoint
      {"G2 X10 Y0 R8\n", 1, Vec2(5, -std::sqrt(39.))},   // short arc, centre right of the chord
      {"G2 X10 Y0 R-8\n", 3, Vec2(5, std::sqrt(39.))},   // long arc, centre left of it
      {"G3 X10 Y0 R8\n", 1, Vec2(5, std::sqrt(39.))},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.block);
    const std::vector<Move> moves = moves_of_last_block("G1 F600\n", c.block);
    ASSERT_EQ(int(moves.size()), c.pieces);
    for (const Move& piece : moves) {
      EXPECT_EQ(piece.kind, MoveKind::arc);
      EXPECT_EQ(piece.q < 0, c.block[1] == '2');
      EXPECT_LE(std::abs(piece.q), std::tan(geode::pi / 6) + 1e-12);
      const Vec2 center = piece_center(piece);
      EXPECT_NEAR(center.x, c.center.x, 1e-9);
      EXPECT_NEAR(center.y, c.center.y, 1e-9);
    }
    expect_near(moves.back().target.xyz, Vec3(10, 0, 0));
  }
}

TEST(DefaultMotionTest, HalfCircleGoesOverTheTopClockwise) {
  const std::vector<Move> moves = moves_of_last_block("G1 F600\n", "G2 X10 Y0 R5\n");
  ASSERT_EQ(moves.size(), 2u);
  expect_near(moves[0].target.xyz, Vec3(5, 5, 0));
  EXPECT_NEAR(moves[0].q, -std::tan(geode::pi / 8), 1e-12);
}

TEST(DefaultMotionTest, ZeroRadiusIsAStraightFeed) {
  const std::vector<Move> moves = moves_of_last_block("G1 F600\n", "G2 X10 Y0 R0\n");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].kind, MoveKind::feed);
  EXPECT_EQ(moves[0].target.xyz.x, 10);
  EXPECT_DOUBLE_EQ(moves[0].seconds, 1);
}

TEST(DefaultMotionTest, FullCircleIsThreePiecesOf120Degrees) {
  const std::vector<Move> moves = moves_of_last_block("G1 F600\n", "G3 X0 Y0 I5 J0\n");
  ASSERT_EQ(moves.size(), 3u);
  const double piece_length = 2 * geode::pi * 5 / 3;
  for (const Move& piece : moves) {
    EXPECT_NEAR(piece.q, std::tan(geode::pi / 6), 1e-12);
    EXPECT_NEAR(geode::arc_length(Vec2(piece.start.xyz.x, piece.start.xyz.y),
                                  Vec2(piece.target.xyz.x, piece.target.xyz.y), piece.q),
                piece_length, 1e-9);
    EXPECT_NEAR(piece.seconds, piece_length / 10, 1e-9);
    EXPECT_EQ(piece.target.abc, Vec3(0, 0, 0));
  }
  expect_near(moves[0].target.xyz, Vec3(5 + 5 * std::cos(-geode::pi / 3), 5 * std::sin(-geode::pi / 3), 0));
  EXPECT_EQ(moves[2].target.xyz, Vec3(0, 0, 0));
}

TEST(DefaultMotionTest, HelixRisesEvenlyAndIsTimedAlongItsLength) {
  const std::vector<Move> moves = moves_of_last_block("G1 F600\n", "G3 X0 Y0 Z-3 I5 J0\n");
  ASSERT_EQ(moves.size(), 3u);
  const double in_plane = 2 * geode::pi * 5 / 3;
  for (int k = 0; k < 3; k++) {
    EXPECT_NEAR(moves[k].target.xyz.z, -(k + 1), 1e-12);
    EXPECT_NEAR(moves[k].seconds, std::sqrt(in_plane * in_plane + 1) / 10, 1e-9);
  }
}

TEST(DefaultMotionTest, InverseTimeShareIsSplitOverThePieces) {
  const std::vector<Move> moves = moves_of_last_block("G93 G1 F2\n", "G3 X0 Y0 I5 J0 F2\n");
  ASSERT_EQ(moves.size(), 3u);
  for (const Move& piece : moves) EXPECT_DOUBLE_EQ(piece.seconds, 10);
}

TEST(DefaultMotionTest, CentreWordsFollowThePlane) {
  struct Case {
    const char* block;
    ActivePlane plane;
    Vec3 center;  // machine x, y, z
  } const kCases[] = {
      {"G17 G3 X0 Y0 I5 J1\n", ActivePlane::xy, Vec3(5, 1, 0)},
      {"G18 G3 X0 Z0 I1 K5\n", ActivePlane::zx, Vec3(1, 0, 5)},
      {"G19 G3 Y0 Z0 J5 K1\n", ActivePlane::yz, Vec3(0, 5, 1)},
      {"G20 G3 X0 Y0 I0.5\n", ActivePlane::xy, Vec3(12.7, 0, 0)},  // in millimetres
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.block);
    const std::vector<Move> moves = moves_of_last_block("G1 F600\n", c.block);
    ASSERT_EQ(moves.size(), 3u);
    const Vec3 center = permute_for_plane(c.center, c.plane);
    const double radius = magnitude(Vec2(center.x, center.y));
    for (const Move& piece : moves) {
      EXPECT_EQ(piece.plane, c.plane);
      const Vec2 found = piece_center(piece);
      EXPECT_NEAR(found.x, center.x, 1e-9);
      EXPECT_NEAR(found.y, center.y, 1e-9);
      const Vec3 end = permute_for_plane(piece.target.xyz, c.plane);
      EXPECT_NEAR(magnitude(Vec2(end.x, end.y) - Vec2(center.x, center.y)), radius, 1e-9);
      EXPECT_EQ(end.z, 0);
    }
  }
}

TEST(DefaultMotionTest, CentreFartherFromTheEndIsAStraightFeed) {
  // 5.2 from the start, 4.8 from the end.
  const std::vector<Move> moves = moves_of_last_block("G1 F600\n", "G2 X10 Y0 I5.2 J0\n");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].kind, MoveKind::feed);
  EXPECT_EQ(moves[0].target.xyz.x, 10);
  EXPECT_EQ(moves[0].target.xyz.y, 0);
  EXPECT_TRUE(std::isnan(moves[0].target.xyz.z));
}

TEST(DefaultMotionTest, ArcWithoutCentreWordsMakesNoMove) {
  for (const char* block : {"G2 X5\n", "G2 X5 K1\n", "G18 G2 X5 J1\n", "G19 G2 Y5 I1\n"}) {
    SCOPED_TRACE(block);
    EXPECT_TRUE(moves_of_last_block("G1 F600\n", block).empty());
  }
}

TEST(DefaultMotionTest, DegenerateCentresEndInAnOrderlyWay) {
  // Centre on the start point: no circle, so a straight feed.
  std::vector<Move> moves = moves_of_last_block("G1 F600\n", "G2 X0 Y0 I0 J0\n");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].kind, MoveKind::feed);
  // An end 0.09 off its circle of radius 0.05: the last chord is longer than
  // the diameter and is taken as a half circle.
  moves = moves_of_last_block("G1 F600\n", "G2 X0.19 Y0 I0.05 J0\n");
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[1].q, -1);
  expect_near(moves[1].target.xyz, Vec3(0.19, 0, 0), 1e-7);
  // Words too long for the dialect can read as infinite: no circle either.
  for (const ParamName word : {ParamName::J, ParamName::R}) {
    MoveLog log;
    CanonicalMachineState state;
    state.current_raw_feedrate = 600;
    DefaultController controller(log, state);
    GCodeBlock block(GCommand::G03);
    block.params.set(ParamName::X, 1);
    block.params.set(word, INFINITY);
    block.execute(controller);
    ASSERT_EQ(log.moves.size(), 1u);
    EXPECT_EQ(log.moves[0].kind, MoveKind::feed);
    EXPECT_EQ(log.moves[0].target.xyz.x, 1);
  }
}

// Each arc warning is given once per process, whichever controller meets it.
// Every case runs in a fresh process of its own; the exit code is the
// number of times the text was written for two controllers meeting it.
struct WarningCase {
  const char* text;
  const char* program;
};

int times_warned(const WarningCase& c) {
  testing::internal::CaptureStderr();
  for (int run = 0; run < 2; run++) {
    const MachineCoordinates rates(Vec3(1, 1, 1), Vec3(1, 1, 1));
    TimedMotors motors(MachineCoordinates(), rates, rates);
    DefaultController controller(motors, CanonicalMachineState());
    parse_gcode(c.program, &controller);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  int count = 0;
  for (size_t at = err.find(c.text); at != std::string::npos; at = err.find(c.text, at + 1))
    count++;
  return count;
}

TEST(DefaultMotionDeathTest, EachArcWarningIsGivenOncePerProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const WarningCase kCases[] = {
      {"Arc specified with zero radius", "G2 F60 X10 Y0 R0\nG2 X0 Y0 R0\n"},
      {"Arc specified with radius too small to connect endpoints",
       "G2 F60 X10 Y0 R4\nG2 X0 Y0 R4\n"},
      {"Arc in XY plane specified without any center point", "G2 F60 X5\nX6\n"},
      {"Arc in XZ plane specified without any center point", "G18 G2 F60 X5\nX6\n"},
      {"Arc in YZ plane specified without any center point", "G19 G2 F60 Y5\nY6\n"},
      {"Arc specified with invalid center point", "G2 F60 X10 Y0 I5.2\nG2 X0 Y0 I-5.2\n"},
      {"Feedrate for arc motion exceeds maximum feedrate for one or more axis. Time estimates "
       "will be inaccurate",
       "G2 F6000 X10 Y0 R5\nG2 X0 Y0 R5\n"},
  };
  for (const WarningCase& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EXIT(std::exit(times_warned(c)), testing::ExitedWithCode(1), "");
  }
}

// Motions that would reach past any machine are refused with their line:
// the running time and the extents stay finite, and what is left is drawn.
TEST(MachineReachTest, MotionsBeyondTheMachineAreRefusedWithTheirLine) {
  struct Case {
    const char* program;
    const char* error = "";  // empty: none
    const char* second_error = "";
  };
  const Case kCases[] = {
      {"G21 G90 G17 F100\nG0 X0 Y0\nG2 X0 Y0 I1000000000000 J0\nM2\n",
       "Line 3: arc of radius 1e+12 mm reaches beyond the machine's travel; the move is refused."},
      {"G1 F100 X350000000000000000000000000000000000000\n",
       "Line 1: target Xinf lies beyond the machine's travel; the move is refused."},
      {"F100\nG0 Z-2001\n", "Line 2: target Z-2001 lies beyond the machine's travel; the move is refused."},
      {"G91 G1 F100 Y1500\nY1500\n",
       "Line 2: target Y1500 (Y3000 mm on the machine) lies beyond the machine's travel; the move is refused."},
      // The word as the file writes it, not what offsets and units make of it.
      {"G20 G1 F10 X79\n",
       "Line 1: target X79 (X2006.6 mm on the machine) lies beyond the machine's travel; the move is refused."},
      {"G10 L2 P2 X2\nG55 G1 F100 X-5000\n",
       "Line 2: target X-5000 lies beyond the machine's travel; the move is refused."},
      {"G1 F100 X1000000000 Y20\n",
       "Line 1: target X1000000000 lies beyond the machine's travel; the move is refused."},
      {"G38.2 F10 Y-2001\n", "Line 1: target Y-2001 lies beyond the machine's travel; the move is refused."},
      {"G28 X2001\n", "Line 1: target X2001 lies beyond the machine's travel; the move is refused."},
      {"G1 F100 A9999999999999999999999999999999999999999\n",
       "Line 1: target Ainf lies beyond the machine's travel; the move is refused."},
      {"G1 F100 Z3000\nG0 A90\n",
       "Line 1: target Z3000 lies beyond the machine's travel; the move is refused.",
       "Line 2: target Y3000 lies beyond the machine's travel; the move is refused."},
      // A whole circle whose ends are near but which bulges past the travel.
      {"G0 X1500 Y0\nG2 X1500 Y0 I400 J0 F100\n",
       "Line 2: arc of radius 400 mm reaches beyond the machine's travel; the move is refused."},
      {"G18 G0 X0 Z1900\nG2 X0 Z1900 K-2000 F100\n",
       "Line 2: arc of radius 2000 mm reaches beyond the machine's travel; the move is refused."},
      // Within the travel: drawn as before.
      {"G0 X1500 Y0\nG2 X1600 Y0 I50 J0 F100\n"},
      {"G0 X0 Y0\nG2 X10 Y0 R1000000 F100\n"},
      {"G1 F100 X-2000 Y2000 Z-2000\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.program);
    const MachineCoordinates rates(Vec3(25, 25, 25), Vec3(25, 25, 25));
    TimedMotors motors(MachineCoordinates(), rates, rates);
    DefaultController controller(motors, CanonicalMachineState());
    parse_gcode(c.program, &controller);
    std::vector<std::string> refused;
    for (const char* error : {c.error, c.second_error})
      if (*error) refused.push_back(error);
    EXPECT_EQ(controller.refused_moves, refused);
    // Told apart from what the controller itself would refuse.
    EXPECT_EQ(controller.errors, std::vector<std::string>());
    EXPECT_TRUE(std::isfinite(motors.running_time));
    for (int axis = 0; axis < 3; axis++) {
      EXPECT_LE(std::abs(motors.extents_min.xyz[axis]), kMachineReach + 1e-9);
      EXPECT_LE(std::abs(motors.extents_max.xyz[axis]), kMachineReach + 1e-9);
    }
  }
}

// Drawn within the chord tolerance, no arc the machine can hold takes more
// than a few thousand points: the largest is a whole circle at the reach.
TEST(MachineReachTest, ArcPolylinesAreBoundedByTheReachAndTheTolerance) {
  struct Case {
    const char* program;
    int min_points, max_points;
  };
  const Case kCases[] = {
      {"G0 X1999.9 Y0\nG2 X1999.9 Y0 I-1999.9 J0 F100\n", 2000, 3000},
      {"G0 X0 Y0\nG2 X1000 Y0 R1000000000 F100\n", 1, 10},
      {"G21 G90 G17 F100\nG0 X0 Y0\nG2 X0 Y0 I1000000000000 J0\nM2\n", 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.program);
    VectorMotors motors{MachineCoordinates()};
    DefaultController controller(motors, CanonicalMachineState());
    parse_gcode(c.program, &controller);
    int points = 0;
    for (int i = 0; i < motors.paths.size(); i++)
      if (motors.kinds[i] == kArcPath) points += motors.paths[i].size() - 1;  // less the join
    EXPECT_GE(points, c.min_points);
    EXPECT_LE(points, c.max_points);
  }
}

}  // namespace
// The writers retract with "G53 G00 Z-0.5" before turning to a cut's start.
// That Z is a machine position, not a height above the axis: a turn after it
// moves the stock alone and leaves the tool where it is, until a Z word in
// work coordinates gives the height again.
TEST(DefaultMotionTest, AZInMachineCoordinatesIsNoRadiusForTheTurnsAfterIt) {
  const double kStays = std::nan("");
  struct Case {
    const char* program;
    double y, z;  // NaN: the axis stays where it is
  } const kCases[] = {
      {"G1 F100 Z10\nG53 G0 Z-0.5\nG0 A90\n", kStays, kStays},
      {"G1 F100 Z10\nG53 G0 Z-0.5 A90\n", kStays, -0.5},
      {"G53 G0 Z-0.5\nG0 Z8\nA90\n", 8, 0},
      {"G53 G0 Z-0.5\nG0 Z8 A180\n", 0, -8},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.program);
    const MachineCoordinates& target = run(c.program).back().target;
    for (const auto& [actual, expected] : {std::pair(target.xyz.y, c.y), std::pair(target.xyz.z, c.z)}) {
      if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << actual;
      else
        EXPECT_NEAR(actual, expected, 1e-9);
    }
    EXPECT_EQ(target.abc, Vec3(0, 0, 0));
  }
}

}  // namespace qvd

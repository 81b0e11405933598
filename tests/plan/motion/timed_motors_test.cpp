/*
 * Checks a motion model that adds up running time and tracks the box the tool reaches while moves
 * are fed to it. The TimedMotors tests build one from a start, the traverse rates and the feed
 * rates, make moves, and then read its public state. Position plus offset is the machine position,
 * and the extents are kept in machine coordinates. A move starts where the last one ended, so the
 * order of calls matters. The later tests drive the same model through the G-code parser, from
 * text or from standard input.
 */
#include "motion/timed_motors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>

#include "motion/default_controller.h"
#include "motion/gcode_parser.h"
#include "motion_test_support.h"

namespace qvd {
namespace {

using test::coords;
using test::kNaN;

using geode::Vec3;

const MachineCoordinates kTenPerSecond = coords(10, 10, 10, 10, 10, 10);

// The time is the largest of distance over rate: in the first case 10/10, 20/10 and 5/5 give 2. A
// zero rate does no harm on an axis that stays put. A rotary move without a rotary rate prints the
// complaint and is left out, so 10/5 = 2 remains, while a zero linear rate gives infinity without
// a message.
TEST(ClampedTravelTimeTest, SlowestAxisDecides) {
  struct Case {
    const char* name;
    MachineCoordinates to, rates;
    double seconds;
    bool bogus;  // the rotary-rate complaint is printed
  } const kCases[] = {
      {"linear", coords(10, 20, 5), coords(10, 10, 5, 1, 1, 1), 2, false},
      {"rotary slower", coords(1, 0, 0, 90), coords(10, 10, 10, 30, 0, 0), 3, false},
      {"no rotary rate, no rotary move", coords(10, 0, 0), coords(5, 5, 5, 0, 0, 0), 2, false},
      {"no rotary rate, rotary move", coords(10, 0, 0, 90), coords(5, 5, 5, 0, 0, 0), 2, true},
      {"zero linear rate", coords(0, 0, 1), coords(5, 5, 0, 1, 1, 1), INFINITY, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStdout();
    EXPECT_EQ(TimedMotors::clamped_travel_time(coords(0, 0, 0), c.to, c.rates), c.seconds);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              c.bogus ? "!!! bogus clamped_travel_time from uninitialized abc max in TimedMotors\n"
                      : "");
  }
}

TEST(TimedMotorsTest, FeedTakesTheLongerOfProgrammedAndAxisTime) {
  // For 100 units, 5 per second needs 20 s and overrides the programmed 10 s; 50 per second needs
  // only 2 s, so the programmed time stands.
  for (const double x_rate : {5., 50.}) {
    TimedMotors motors(coords(0, 0, 0), kTenPerSecond, coords(x_rate, 50, 50, 1, 1, 1));
    // A NaN coordinate leaves its axis where it is, so y and z stay 0.
    motors.straight_feed(coords(100, kNaN, kNaN, kNaN, kNaN, kNaN), 10);
    EXPECT_EQ(motors.running_time, x_rate == 5 ? 20 : 10);
    EXPECT_EQ(motors.position.xyz, Vec3(100, 0, 0));
  }
}

TEST(TimedMotorsTest, TraverseUsesTheTraverseRates) {
  TimedMotors motors(coords(0, 0, 0), coords(10, 10, 5, 1, 1, 1), kTenPerSecond);
  motors.straight_traverse(coords(10, 20, 5, kNaN, kNaN, kNaN));
  EXPECT_EQ(motors.running_time, 2);
  EXPECT_EQ(motors.extents_max.xyz, Vec3(10, 20, 5));
  motors.dwell(1.5);
  EXPECT_EQ(motors.running_time, 3.5);
}

// The probe ends at machine height -50, and the programmed time shrinks with the share of the way
// covered. With the offset that share is 40 of 100: 0.4 * 8 = 3.2 s programmed against 40/10 = 4 s
// by rate gives 4. A start below the floor is not lifted to it.
TEST(TimedMotorsTest, ProbeStopsAtTheFloor) {
  struct Case {
    const char* name;
    double start_z, offset_z, target_z, programmed;
    double end_z, seconds;
  } const kCases[] = {
      // Half way: the larger of 5 s at the axis rate and half of 4 s.
      {"from zero", 0, 0, -100, 4, -50, 5},
      {"programmed time longer", 0, 0, -100, 20, -50, 10},
      {"floor not reached", 0, 0, -20, 4, -20, 4},
      {"already at the floor", -50, 0, -100, 8, -50, 0},
      {"below the floor", -60, 0, -100, 8, -60, 0},
      // The floor is a machine height: position -40 is machine -50 here.
      {"with an offset", 0, -10, -100, 8, -40, 4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TimedMotors motors(coords(0, 0, c.start_z), kTenPerSecond, kTenPerSecond);
    motors.offset.xyz.z = c.offset_z;
    motors.straight_probe(coords(kNaN, kNaN, c.target_z, kNaN, kNaN, kNaN), c.programmed);
    EXPECT_DOUBLE_EQ(motors.position.xyz.z, c.end_z);
    EXPECT_DOUBLE_EQ(motors.running_time, c.seconds);
  }
}

TEST(TimedMotorsTest, ProbeMovesTheOtherAxesInProportion) {
  TimedMotors motors(coords(0, 0, 0), kTenPerSecond, kTenPerSecond);
  motors.straight_probe(coords(20, kNaN, -100, kNaN, kNaN, kNaN), 1);
  EXPECT_EQ(motors.position.xyz, Vec3(10, 0, -50));
  EXPECT_EQ(motors.extents_min.xyz.z, -50);
}

TEST(TimedMotorsTest, AssumeAtZeroKeepsTheMachinePosition) {
  TimedMotors motors(coords(12, 0, 0), kTenPerSecond, kTenPerSecond);
  // The 12 moves from position to offset, so their sum, and with it the extents, does not change.
  // The feed to 5 then reaches 5 + 12 = 17.
  motors.assume_at_zero(ParamName::X);
  EXPECT_EQ(motors.position.xyz.x, 0);
  EXPECT_EQ(motors.offset.xyz.x, 12);
  EXPECT_EQ(motors.extents_min.xyz, Vec3(12, 0, 0));
  EXPECT_EQ(motors.extents_max.xyz, Vec3(12, 0, 0));
  // Later moves are measured from the new zero.
  motors.straight_feed(coords(5, kNaN, kNaN, kNaN, kNaN, kNaN), 0);
  EXPECT_EQ(motors.extents_max.xyz.x, 17);
}

TEST(TimedMotorsTest, HomingFeedsToMachineZeroAndClearsTheOffset) {
  TimedMotors motors(coords(30, 0, 0), kTenPerSecond, kTenPerSecond);
  motors.home_axis(ParamName::X);
  EXPECT_EQ(motors.running_time, 3);
  EXPECT_EQ(motors.position.xyz.x, 0);
  EXPECT_EQ(motors.offset.xyz.x, 0);
  EXPECT_EQ(motors.extents_min.xyz.x, 0);
  EXPECT_EQ(motors.extents_max.xyz.x, 30);
}

// The half circle has radius 5 about (5, 0), so its top at y = 5 lies outside the box of its end
// points.
TEST(TimedMotorsTest, ArcExtentsHoldTheWholeArcAndItsHeights) {
  TimedMotors motors(coords(0, 0, 0), kTenPerSecond, kTenPerSecond);
  // A clockwise half circle from (0, 0) to (10, 0) over the top, descending.
  motors.arc_feed(-1, coords(10, 0, -1), 1, ActivePlane::xy);
  EXPECT_EQ(motors.position.xyz, Vec3(10, 0, -1));
  EXPECT_NEAR(motors.extents_max.xyz.y, 5, 1e-12);
  EXPECT_NEAR(motors.extents_min.xyz.y, 0, 1e-12);
  EXPECT_EQ(motors.extents_min.xyz.z, -1);
  EXPECT_EQ(motors.extents_max.xyz.x, 10);
  // Timed by its chord at the axis rates, not its length.
  EXPECT_EQ(motors.running_time, 1);
}

TEST(TimedMotorsTest, ArcExtentsInTheOtherPlanes) {
  TimedMotors motors(coords(0, 0, 0), kTenPerSecond, kTenPerSecond);
  // Counter-clockwise half circle in ZX from (z 0, x 0) to (z 10, x 0):
  // counter-clockwise in (z, x) bulges towards negative x.
  motors.arc_feed(1, coords(kNaN, kNaN, 10), 100, ActivePlane::zx);
  EXPECT_NEAR(motors.extents_min.xyz.x, -5, 1e-12);
  EXPECT_EQ(motors.extents_max.xyz.z, 10);
  // This arc starts at y 0, z 10, where the last one ended. Its chord of 4 gives radius 2, and
  // clockwise bulges towards positive z: 10 + 2 = 12.
  motors.arc_feed(-1, coords(kNaN, 4, 10), 100, ActivePlane::yz);
  EXPECT_NEAR(motors.extents_max.xyz.z, 12, 1e-12);
}

TEST(ProgramRunningTimeTest, SumsEveryMoveAndDwell) {
  // F600 is per minute, so 10 units per second, well under the axis limit of 100. It stays in
  // force for the last line, whose 20 units take 2 s.
  const std::vector<GCodeBlock> blocks = parse_gcode("G0 X10\nG1 X20 F600\nG4 P2\nG1 X0\n");
  // 1 s rapid, 1 s feed, 2 s dwell, 2 s feed back.
  EXPECT_DOUBLE_EQ(program_running_time(blocks, MachineCoordinates(), kTenPerSecond,
                                        coords(100, 100, 100, 1, 1, 1), CanonicalMachineState()),
                   6);
  EXPECT_EQ(program_running_time({}, MachineCoordinates(), kTenPerSecond, kTenPerSecond,
                                 CanonicalMachineState()),
            0);
}

TEST(ProgramRunningTimeTest, EmptyProgramKeepsTheStartAsExtents) {
  TimedMotors motors(coords(1, 2, 3), kTenPerSecond, kTenPerSecond);
  DefaultController controller(motors, CanonicalMachineState());
  parse_gcode("(nothing)\n", &controller);
  EXPECT_EQ(motors.running_time, 0);
  EXPECT_EQ(motors.extents_min.xyz, Vec3(1, 2, 3));
  EXPECT_EQ(motors.extents_max.xyz, Vec3(1, 2, 3));
}

TEST(PrintRunningTimeTest, ReadsStandardInputAtTwentyFivePerSecond) {
  std::istringstream program("G0 X10\nG1 F60 Y1\n");
  // The saved buffer must go back before program is destroyed, or std::cin would be left pointing
  // at a dead buffer for the tests that follow.
  std::streambuf* const saved = std::cin.rdbuf(program.rdbuf());
  testing::internal::CaptureStdout();
  print_running_time();
  std::cin.rdbuf(saved);
  // 0.4 s rapid; the feed takes its programmed 1 s.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Estimated time to execute: 1.4 seconds\n");
}

}  // namespace
}  // namespace qvd

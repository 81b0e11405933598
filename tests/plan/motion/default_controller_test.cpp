/*
 * Checks how G-code blocks become motor calls, modal state and errors. Most tests preset a start
 * state and a motor position, run program text through the parser and compare the recorded calls
 * as text. The recording motors stay where the test puts them, so moves there are worked out from
 * a standing machine; the tests of end points and running time use timed motors instead. The last
 * part covers feed durations, the writing of a state as G-code blocks and its dump.
 */
#include "motion/default_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "motion/gcode_parser.h"
#include "motion/timed_motors.h"
#include "recorders.h"
#include "motion_test_support.h"

namespace qvd {
namespace {

using test::coords;
using test::kNaN;

using Texts = std::vector<std::string>;

// A controller over a recording sink; run() parses a program onto it and
// returns the sink calls that program made.
class DefaultControllerTest : public testing::Test {
 protected:
  test::RecordingMotors motors;
  // Read only when the controller is built. A later change has no effect until controller is reset
  // and built anew.
  CanonicalMachineState start;
  std::unique_ptr<DefaultController> controller;

  // Building on first use lets a test fill in start beforehand. Afterwards the same controller,
  // with its state and errors, serves each further run().
  DefaultController& machine() {
    if (!controller) controller = std::make_unique<DefaultController>(motors, start);
    return *controller;
  }
  Texts run(const std::string& program) {
    // Called for its effect: without it controller.get() below could still be null.
    machine();
    // Drops the calls of earlier programs; the modal state they left behind stays.
    motors.calls.clear();
    // Expects one block for each newline, so a program given to run() must end its last line with
    // one.
    EXPECT_EQ(parse_gcode(program, controller.get()).size(),
              size_t(std::count(program.begin(), program.end(), '\n')));
    return motors.calls;
  }
  const CanonicalMachineState& state() { return machine().state; }
};

// NaN marks an axis that the move doesn't name. Without words the first move therefore names
// nothing, and the second goes home on all axes.
TEST_F(DefaultControllerTest, G28WithoutWordsTraversesNowhereThenHomeAndKeepsTheMotionMode) {
  motors.position = coords(1, 2, 3);
  start.g28_home = coords(10, 20, 30);
  start.motion_mode = MotionMode::straight_feed;
  EXPECT_EQ(run("G28\n"), (Texts{"straight_traverse [[nan,nan,nan], [nan,nan,nan]]",
                                 "straight_traverse [[10,20,30], [0,0,0]]"}));
  EXPECT_EQ(state().motion_mode, MotionMode::straight_feed);
}

// X1 in inches is 25.4 mm, plus the offset 1 of the active system gives 26.4. A5 is an angle and
// stays 5 under G20. The second move takes home only the axes named, X and A.
TEST_F(DefaultControllerTest, G28WordsAreMeasuredFromTheWorkOriginInMillimetres) {
  start.fixture_offsets[1] = coords(1, 2, 3);
  start.active_fixture = 1;
  EXPECT_EQ(run("G20 G28 X1 A5\n"), (Texts{"straight_traverse [[26.4,nan,nan], [5,nan,nan]]",
                                           "straight_traverse [[0,nan,nan], [0,nan,nan]]"}));
}

// What is stored is the position of the motors; the word X9 plays no part. The motors are then set
// elsewhere, so that the stored point can't be mistaken for the current one.
TEST_F(DefaultControllerTest, G28Point1StoresTheHomeThatG28Visits) {
  motors.position = coords(4, 5, 6);
  run("G28.1 X9\n");
  motors.position = coords(0, 0, 0);
  EXPECT_EQ(run("G28\n").back(), "straight_traverse [[4,5,6], [0,0,0]]");
  EXPECT_EQ(state().g30_home.xyz, geode::Vec3());
}

TEST_F(DefaultControllerTest, G30UsesItsOwnHome) {
  motors.position = coords(7, 8, 9);
  run("G30.1\n");
  motors.position = coords(0, 0, 0);
  // By way of Z1, then to the stored 9 on Z alone, because no other axis was named.
  EXPECT_EQ(run("G30 Z1\n"), (Texts{"straight_traverse [[nan,nan,1], [nan,nan,nan]]",
                                    "straight_traverse [[nan,nan,9], [nan,nan,nan]]"}));
  EXPECT_EQ(state().g28_home.xyz, geode::Vec3());
}

// The homing order is fixed whatever the order of the words: Z before X, and Y before A although A
// is written first. B and C are named but cause no call. G1 comes first so that the change to
// no_motion can be seen.
TEST_F(DefaultControllerTest, G28Point2HomesZBeforeXAndStopsMotion) {
  run("G1 F100\n");
  EXPECT_EQ(run("G28.2 X0 Z0 B0 C0\n"), (Texts{"home_axis Z", "home_axis X"}));
  EXPECT_EQ(state().motion_mode, MotionMode::no_motion);
  EXPECT_EQ(run("G28.4 A1 Y1\n"), (Texts{"home_axis Y", "home_axis A"}));
}

// The numbers after the axis letters don't count here: X5 makes the current place zero and not 5.
TEST_F(DefaultControllerTest, G28Point3AndG10WithoutL2OrL20ZeroTheNamedAxesWithoutMoving) {
  start.fixture_offsets[0] = coords(1, 1, 1);
  EXPECT_EQ(run("G10 P1 X5\n"), (Texts{"assume_at_zero X"}));
  EXPECT_EQ(run("G28.3 A0 Y3 Z2\n"), (Texts{"assume_at_zero Z", "assume_at_zero Y",
                                            "assume_at_zero A"}));
  EXPECT_EQ(state().fixture_offsets[0].xyz, geode::Vec3(1, 1, 1));
}

// G10 L2 and L20 set the offsets of the numbered system, as the controller
// firmware does; nothing moves and the motors' frame stays machine terms.
TEST_F(DefaultControllerTest, G10L2AndL20SetTheOffsetsOfTheNumberedSystem) {
  struct Case {
    const char* program;
    int fixture;
    geode::Vec3 offset;
  };
  // P counts from 1 while the offsets are indexed from 0, so P9 is index 8. L2 stores the word
  // itself, in millimetres, and L20 stores position minus word: with the motors at X5, X1 gives 4,
  // and at Z7, Z-1 gives 8. Axes without a word keep their old offset.
  const Case kCases[] = {
      {"G10 L2 P1 X10\n", 0, {10, 1, 1}},
      {"G10 L2 P2 X-3 Z4\n", 1, {-3, 2, 4}},
      {"G10 L2 P0 Y7\n", 0, {1, 7, 1}},  // P0: the active system
      {"G20 G10 L2 P1 X1\n", 0, {25.4, 1, 1}},
      {"G10 L20 P1 X0 Y0\n", 0, {5, 6, 1}},  // here becomes X0 Y0
      {"G10 L20 P2 X1\n", 1, {4, 2, 2}},
      {"G10 L20 P9 Z-1\n", 8, {0, 0, 8}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.program);
    // A new controller for each row, so that offsets and errors of the row before don't carry
    // over.
    controller.reset();
    motors.position = coords(5, 6, 7);
    start.fixture_offsets[0] = coords(1, 1, 1);
    start.fixture_offsets[1] = coords(2, 2, 2);
    EXPECT_EQ(run(c.program), Texts());
    EXPECT_EQ(state().fixture_offsets[c.fixture].xyz, c.offset);
    EXPECT_EQ(state().active_fixture, 0);
    EXPECT_TRUE(machine().errors.empty());
  }
  // The origin offset, when enabled, is part of the position L20 names.
  controller.reset();
  start.origin_offset = coords(1, 0, 0);
  start.offset_enabled = true;
  // The motors still stand at X5 from the loop above. Of that the origin offset accounts for 1,
  // which leaves 4 for the fixture.
  run("G10 L20 P1 X0\n");
  EXPECT_EQ(state().fixture_offsets[0].xyz.x, 4);
}

TEST_F(DefaultControllerTest, G10WithAnInvalidSystemChangesNothingAndIsReported) {
  start.fixture_offsets[0] = coords(1, 1, 1);
  // One number above the range, one that isn't whole and one below zero.
  for (const char* program : {"G10 L2 P10 X5\n", "G10 L20 P1.5 X5\n", "G10 L2 P-1 X5\n"}) {
    SCOPED_TRACE(program);
    controller.reset();
    EXPECT_EQ(run(program), Texts());
    for (int fixture = 0; fixture < kFixtureCount; fixture++)
      EXPECT_EQ(state().fixture_offsets[fixture].xyz, fixture ? geode::Vec3() : geode::Vec3(1, 1, 1));
    ASSERT_EQ(machine().errors.size(), 1u);
    // rfind with position 0 matches only at the start of the text, so the rest of the message is
    // left open.
    EXPECT_EQ(machine().errors[0].rfind("G10 with invalid coordinate system P", 0), 0u);
  }
}

// Where a program ends and how its last move goes, as LinuxCNC's rs274 has
// it: tool-table writes move nothing, G28 and G30 keep the modal motion, and
// a G10 rotation is reported as not applied.
TEST(ControllerEndTest, ToolTableWritesHomesAndRotationsEndWhereRs274Does) {
  struct Case {
    const char* program;
    double end_x;
    const char* last_move;  // "feed" or "traverse"
    size_t errors;
  };
  // After G10 L20 P1 X0 at X5 the offset is 5, so X10 ends at 15; the L1, L10 and L11 rows end at
  // 10 because no offset changes. A bare X5 after G28 or G30 runs in the mode set before it, feed
  // after G1 and traverse after G0. With R30 the end is still 3 + 1 = 4, unturned, and an error is
  // reported.
  const Case kCases[] = {
      {"G21 G90\nG0 X5\nG10 L1 P1 X0\nG0 X10\n", 10, "traverse", 0},
      {"G21 G90\nG0 X5\nG10 L1 P1 Z2 R1\nG0 X10\n", 10, "traverse", 0},
      {"G21 G90\nG0 X5\nG10 L10 P1 X0 Z0\nG0 X10\n", 10, "traverse", 0},
      {"G21 G90\nG0 X5\nG10 L11 P1 X0 Z0\nG0 X10\n", 10, "traverse", 0},
      {"G21 G90\nG0 X5\nG10 L20 P1 X0\nG0 X10\n", 15, "traverse", 0},
      {"G21 G90\nG1 F100 X10\nG28\nX5\n", 5, "feed", 0},
      {"G21 G90\nG1 F100 X10\nG30\nX5\n", 5, "feed", 0},
      {"G21 G90\nG0 X10\nG28 X2\nX5\n", 5, "traverse", 0},
      {"G21 G90\nG10 L2 P1 X3 R30\nG0 X1\n", 4, "traverse", 1},
      {"G21 G90\nG10 L2 P1 X3 R0\nG0 X1\n", 4, "traverse", 0},  // R0 turns nothing
      {"G21 G90\nG0 X2\nG10 L20 P1 X0 R15\nG0 X1\n", 3, "traverse", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.program);
    const MachineCoordinates rates(geode::Vec3(50, 50, 50), geode::Vec3(100, 100, 100));
    TimedMotors motors(MachineCoordinates(), rates, rates);
    // A second controller runs the same blocks, because the timed motors give the end point and
    // the recorder the kind of the last move. The recorder's position stays put, so its
    // coordinates are not compared.
    test::RecordingMotors recorder;
    DefaultController timed(motors, CanonicalMachineState());
    DefaultController recorded(recorder, CanonicalMachineState());
    for (const GCodeBlock& block : parse_gcode(c.program)) {
      block.execute(timed);
      block.execute(recorded);
    }
    EXPECT_NEAR((motors.position + motors.offset).xyz.x, c.end_x, 1e-9);
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.back().rfind(std::string("straight_") + c.last_move, 0), 0u) << recorder.calls.back();
    // Has to be fatal: the next check reads errors[0].
    ASSERT_EQ(timed.errors.size(), c.errors);
    if (c.errors) {
      EXPECT_EQ(timed.errors[0].rfind("G10 rotation R", 0), 0u) << timed.errors[0];
    }
  }
}

// After zeroing with G10 the targets of G53 and G28 stay in machine terms.
TEST_F(DefaultControllerTest, G53AndG28AfterG10StayInMachineTerms) {
  start.g28_home = coords(0, 0, 0);
  motors.position = coords(5, 5, 0);  // the recording sink stays here
  // With the motors at 5, zeroing makes the offset 5. G53 X1 ignores it and stays 1, while X2
  // becomes 7. The feed move is timed from the standing 5: 2 mm at 100 mm/min take 1.2 seconds.
  const Texts calls = run("G10 L20 P1 X0 Y0\nG53 G0 X1\nG1 F100 X2\nG28\n");
  EXPECT_EQ(calls, (Texts{"straight_traverse [[1,nan,nan], [nan,nan,nan]]",
                          "straight_feed [[7,nan,nan], [nan,nan,nan]] 1.2",
                          "straight_traverse [[nan,nan,nan], [nan,nan,nan]]",
                          "straight_traverse [[0,0,0], [0,0,0]]"}));
}

// The controller firmware refuses feed moves before any feed rate: no
// motion, no endless running time, and an error for the plan to show.
TEST_F(DefaultControllerTest, FeedMovesWithoutAFeedRateAreRefused) {
  // Line, arc and probe are each refused with an error of their own; the traverse needs no feed
  // rate and still runs.
  EXPECT_EQ(run("G21 G90\nG1 X10\nG2 X0 Y0 I-5\nG38.2 Z-5\nG0 X3\n"),
            (Texts{"straight_traverse [[3,nan,nan], [nan,nan,nan]]"}));
  EXPECT_EQ(machine().errors, (Texts(3, kFeedWithoutRate)));
  // Once F is set the same controller moves again: 4 mm at 60 mm/min take 4 seconds. The error
  // count stays at 3, since errors are kept from run to run.
  EXPECT_EQ(run("F60\nG1 X4\n"), (Texts{"straight_feed [[4,nan,nan], [nan,nan,nan]] 4"}));
  EXPECT_EQ(machine().errors.size(), 3u);
}

TEST(FeedWithoutRateTest, TheRunningTimeStaysFinite) {
  const MachineCoordinates rates(geode::Vec3(25, 25, 25), geode::Vec3());
  const double seconds = program_running_time(parse_gcode("G21 G90\nG1 X10\nM2\n"),
                                              MachineCoordinates(), rates, rates,
                                              CanonicalMachineState());
  // The refused move adds no time; 10 mm at a feed of 0 would otherwise be a division by zero.
  EXPECT_EQ(seconds, 0);
}

TEST_F(DefaultControllerTest, ProbeTargetIsInMachineTermsInAbsoluteMode) {
  // The offset is there to be ignored: the probe goes to -10 and not to -5.
  start.fixture_offsets[0] = coords(0, 0, 5);
  // 10 mm down at 600 mm/min: one second.
  EXPECT_EQ(run("F600\nG38.2 Z-10\n"), (Texts{"straight_probe [[nan,nan,-10], [nan,nan,nan]] 1"}));
  EXPECT_EQ(state().motion_mode, MotionMode::no_motion);
}

TEST_F(DefaultControllerTest, ProbeTargetIsRelativeInIncrementalMode) {
  motors.position = coords(1, 2, 3);
  // From Z3 down by 2 gives a target of 1, and 2 mm at 60 mm/min take 2 seconds.
  EXPECT_EQ(run("G91 F60\nG38.2 Z-2\n"),
            (Texts{"straight_probe [[nan,nan,1], [nan,nan,nan]] 2"}));
}

TEST_F(DefaultControllerTest, G53AppliesToItsOwnBlockOnly) {
  start.fixture_offsets[0] = coords(100, 0, 0);
  // The two runs share one controller, so the second shows that G53 has lapsed and the offset of
  // 100 counts again.
  EXPECT_EQ(run("G53 G28 X1\n").front(), "straight_traverse [[1,nan,nan], [nan,nan,nan]]");
  EXPECT_EQ(run("G28 X1\n").front(), "straight_traverse [[101,nan,nan], [nan,nan,nan]]");
}

TEST_F(DefaultControllerTest, CurrentOriginFollowsDistanceModeAndOffsets) {
  motors.position = coords(1, 2, 3);
  start.fixture_offsets[2] = coords(10, 20, 30);
  start.active_fixture = 2;
  start.origin_offset = coords(1, 1, 1, 1, 1, 1);
  EXPECT_EQ(machine().current_origin().xyz, geode::Vec3(10, 20, 30));
  // The origin offset is added only while enabled. The state is changed directly, as the
  // controller already exists and no longer looks at start.
  machine().state.offset_enabled = true;
  EXPECT_EQ(machine().current_origin().xyz, geode::Vec3(11, 21, 31));
  machine().state.distance_mode = DistanceMode::incremental_distance;
  // In incremental mode the origin is where the motors stand, and the offsets drop out.
  EXPECT_EQ(machine().current_origin().xyz, geode::Vec3(1, 2, 3));
  machine().state.distance_mode = DistanceMode(5);
  EXPECT_DEATH(machine().current_origin(), "Invalid distance mode");
}

TEST_F(DefaultControllerTest, M30SelectsG55AndResetsTheModes) {
  start.offset_enabled = true;
  start.origin_offset = coords(1, 2, 3);
  // Each mode is first set to something other than what M30 leaves, so that a reset left out would
  // show. Even the fixture changes, from G54 to index 1.
  EXPECT_EQ(run("G54 G91 G93 G18 S1000 M3\nM30\n").back(), "set_spindle_velocity 0");
  EXPECT_EQ(state().active_fixture, 1);
  EXPECT_EQ(state().motion_mode, MotionMode::straight_feed);
  EXPECT_EQ(state().feedrate_mode, FeedrateMode::units_per_minute);
  EXPECT_EQ(state().distance_mode, DistanceMode::absolute_distance);
  EXPECT_EQ(state().active_plane, ActivePlane::xy);
  EXPECT_EQ(state().spindle_mode, SpindleMode::off);
  EXPECT_EQ(state().origin_offset.xyz, geode::Vec3());
  // The switch stays on, but with the offset back at zero it moves nothing.
  EXPECT_TRUE(state().offset_enabled);
}

TEST_F(DefaultControllerTest, SpindleSpeedAndDirection) {
  // S before M03 in one block: the speed is set while the spindle is still off.
  EXPECT_EQ(run("S1000 M3\n"), (Texts{"set_spindle_velocity 0", "set_spindle_velocity -104.72"}));
  EXPECT_EQ(run("S2000\n"), (Texts{"set_spindle_velocity -209.44"}));
  EXPECT_EQ(run("M4\n"), (Texts{"set_spindle_velocity 209.44"}));
  // The spindle is stopped before the tool change. The speed of 2000 is remembered all the same,
  // as the last check shows.
  EXPECT_EQ(run("T2 M6\n"), (Texts{"set_spindle_velocity 0", "tool_change 2"}));
  EXPECT_EQ(state().next_tool, 2);
  EXPECT_EQ(state().spindle_mode, SpindleMode::off);
  EXPECT_DOUBLE_EQ(state().current_spindle_speed, 2000 * kRadiansPerSecondPerRpm);
}

TEST_F(DefaultControllerTest, DwellNeedsAP) {
  EXPECT_EQ(run("G4 P1.5\n"), (Texts{"dwell 1.5"}));
  // Negative or endless dwells take no time (with a warning once per process).
  EXPECT_EQ(run("G4 P-5\n"), (Texts{"dwell 0"}));
  // A number of 400 digits is beyond the range of a double.
  EXPECT_EQ(run("G4 P" + std::string(400, '9') + "\n"), (Texts{"dwell 0"}));
  EXPECT_EQ(run("G4\n"), Texts{});
}

TEST_F(DefaultControllerTest, ModalCommandsAreStoredAndFeedIsKeptAsWritten) {
  run("G93 G91 G19 G20 G59.1 G61.1 G2 F2.5\n");
  EXPECT_EQ(state().feedrate_mode, FeedrateMode::inverse_time);
  EXPECT_EQ(state().distance_mode, DistanceMode::incremental_distance);
  EXPECT_EQ(state().active_plane, ActivePlane::yz);
  EXPECT_EQ(state().units_mode, UnitsMode::in);
  // Index 6 is G59.1, the seventh system.
  EXPECT_EQ(state().active_fixture, 6);
  EXPECT_EQ(state().path_mode, PathMode::exact_stop);
  EXPECT_EQ(state().motion_mode, MotionMode::cw_arc_feed);
  // Neither inches nor inverse time change the stored number; units and feed mode are applied when
  // a move is timed.
  EXPECT_EQ(state().current_raw_feedrate, 2.5);
}

TEST_F(DefaultControllerTest, OriginAndFixtureOffsetsAreSetFromWords) {
  motors.position = coords(5, 5, 5);
  start.fixture_offsets[0] = coords(1, 0, 0);
  BlockParams params;
  params.set(ParamName::X, 2);
  machine().begin_block(params);
  machine().set_origin_offset(params);
  // Work X 2 is machine X 3; the machine stands at 5.
  EXPECT_EQ(state().origin_offset.xyz, geode::Vec3(-2, 0, 0));
  params.set(ParamName::Z, 7);
  // The parameters still hold X 2 from above, hence the 2 in the result. The first argument is the
  // index from 0 and not a P number.
  machine().set_fixture_offset(3, params);
  EXPECT_EQ(state().fixture_offsets[3].xyz, geode::Vec3(2, 0, 7));
}

TEST(ComputeFeedSecondsTest, DurationsByFeedMode) {
  const auto mm = UnitsMode::mm;
  const auto upm = FeedrateMode::units_per_minute;
  struct Case {
    const char* name;
    MachineCoordinates from, to;
    double feed;
    FeedrateMode mode;
    UnitsMode units;
    double seconds;
  };
  // 600 mm/min are 10 mm/s, so 100 mm take 10 seconds. In the third row Y has no target: 3 and 4
  // give 5 mm at 5 mm/s. Inverse time F2 means half a minute whatever the distance. The last row
  // would be 0/0 if it were simply divided.
  const Case kCases[] = {
      {"100 mm at 600 mm/min", coords(0, 0, 0), coords(100, 0, 0), 600, upm, mm, 10},
      {"one inch at 60 in/min", coords(0, 0, 0), coords(25.4, 0, 0), 60, upm, UnitsMode::in, 1},
      {"unnamed axes do not count", coords(0, 0, 0), coords(3, kNaN, 4), 300, upm, mm, 1},
      {"rotary term when longer", coords(0, 0, 0, 0), coords(0, 0, 0, 90), 600, upm, mm,
       90 / (600 * 0.017453292519943295 / 60)},
      {"inverse time ignores distance", coords(0, 0, 0), coords(1, 0, 0), 2,
       FeedrateMode::inverse_time, mm, 30},
      {"no distance takes no time at F0", coords(1, 2, 3), coords(1, 2, 3), 0, upm, mm, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(compute_feed_seconds(c.from, c.to, c.feed, c.mode, c.units, 0), c.seconds);
  }
  EXPECT_DEATH(compute_feed_seconds(coords(0, 0, 0), coords(1, 0, 0), 1,
                                    FeedrateMode::units_per_revolution, mm, 100),
               "units_per_revolution");
}

std::string joined(const std::vector<GCodeBlock>& blocks) {
  std::ostringstream out;
  // Taken by value, because the line number is changed before printing while the caller's blocks
  // are const.
  for (GCodeBlock block : blocks) {
    block.line_number = -2;
    out << block;
  }
  return out.str();
}

TEST(StateToBlocksTest, DefaultStateWritesEveryModalGroupThenFeedAndSpeed) {
  const CanonicalMachineState state;
  EXPECT_EQ(joined(state_to_blocks(state, kStateAll)), "M05 G94 G90 G21 G64 G17 G54 F0S0");
  CanonicalMachineState job_state;
  job_state.active_fixture = 1;
  EXPECT_EQ(joined(state_to_blocks(job_state, kStateAll)), "M05 G94 G90 G21 G64 G17 G55 F0S0");
  // Seven modal words and one block each for F and S. The motion mode no_motion writes no block.
  EXPECT_EQ(state_to_blocks(state, kStateAll).size(), 9u);
}

TEST(StateToBlocksTest, OnlyChangedSelectedItemsAreWritten) {
  CanonicalMachineState previous;
  CanonicalMachineState state;
  EXPECT_TRUE(state_to_blocks(state, kStateAll, &previous).empty());

  state.motion_mode = MotionMode::ccw_arc_feed;
  state.units_mode = UnitsMode::in;
  state.current_raw_feedrate = 250;
  state.current_spindle_speed = 12000 * kRadiansPerSecondPerRpm;
  // Motion and units come first, then F and S; the speed is turned back from radians per second
  // into rpm.
  EXPECT_EQ(joined(state_to_blocks(state, kStateAll, &previous)), "G03 G20 F250S12000");
  EXPECT_EQ(joined(state_to_blocks(state, kStateFeedRate, &previous)), "F250");
  EXPECT_EQ(joined(state_to_blocks(state, kStateSpindleSpeed | kStateModalGroups, &previous)),
            "G03 G20 S12000");

  state = previous;
  state.feedrate_mode = FeedrateMode::units_per_revolution;
  state.active_fixture = 12;
  state.current_raw_feedrate = previous.current_raw_feedrate = kNaN;
  // Feed per revolution and a fixture index beyond the nine systems differ from before but write
  // nothing. NaN is unequal even to itself, so the feed counts as changed and is written.
  EXPECT_EQ(joined(state_to_blocks(state, kStateAll, &previous)), "Fnan");
}

TEST(CanonicalMachineStateTest, DumpListsEveryField) {
  CanonicalMachineState state;
  state.active_plane = ActivePlane::zx;
  state.fixture_offsets[6] = coords(1, 2, 3);
  std::ostringstream out;
  out << state;
  // The text is compared whole, so a field that is added, renamed or moved has to be changed here
  // too. Index 6 appears under its name G59_1.
  EXPECT_EQ(out.str(),
            "motion_mode: no_motion\n"
            "spindle_mode: off\n"
            "feedrate_mode: units_per_minute\n"
            "distance_mode: absolute_distance\n"
            "units_mode: mm\n"
            "path_mode: continuous_path\n"
            "active_plane: zx\n"
            "current_raw_feedrate: 0\n"
            "current_spindle_speed: 0\n"
            "feedrate_override: 1\n"
            "spindle_speed_override: 1\n"
            "active_fixture: G54\n"
            "next_tool: 1\n"
            "offset_enabled: 0\n"
            "origin_offset: [[0,0,0], [0,0,0]]\n"
            "g28_home: [[0,0,0], [0,0,0]]\n"
            "g30_home: [[0,0,0], [0,0,0]]\n"
            "fixture_offsets[G54]: [[0,0,0], [0,0,0]]\n"
            "fixture_offsets[G55]: [[0,0,0], [0,0,0]]\n"
            "fixture_offsets[G56]: [[0,0,0], [0,0,0]]\n"
            "fixture_offsets[G57]: [[0,0,0], [0,0,0]]\n"
            "fixture_offsets[G58]: [[0,0,0], [0,0,0]]\n"
            "fixture_offsets[G59]: [[0,0,0], [0,0,0]]\n"
            "fixture_offsets[G59_1]: [[1,2,3], [0,0,0]]\n"
            "fixture_offsets[G59_2]: [[0,0,0], [0,0,0]]\n"
            "fixture_offsets[G59_3]: [[0,0,0], [0,0,0]]\n");
}

}  // namespace
}  // namespace qvd

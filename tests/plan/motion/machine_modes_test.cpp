/*
 * Pins down the tables behind the machine modes: the text of each tested mode, the G or M command
 * that selects it, the length of a unit in millimetres and the axis order of a plane. Values
 * outside the enumerations are cast in on purpose to fix the fallbacks. Text, command and
 * permutation lookups return a default for them, whereas the unit conversion ends the process.
 */
#include "motion/machine_modes.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qvd {
namespace {

template<class Enum> std::string streamed(Enum value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

TEST(MachineModesTest, TextsKeepTheirSpellingOutsideTheEnumerations) {
  struct Case {
    std::string text, expected;
  };
  // The fallback texts are compared letter for letter, and PathMode and ActivePlane use another
  // prefix than the other enumerations. Fixture offsets are written with a dot, so G59_2 reads
  // "G59.2".
  const Case kCases[] = {
      {to_string(FeedrateMode::units_per_revolution), "units_per_revolution"},
      {to_string(FeedrateMode(3)), "uninitilized_FeedrateMode"},
      {to_string(DistanceMode(2)), "uninitilized_DistanceMode"},
      {to_string(UnitsMode::in), "in"},
      {to_string(UnitsMode(-1)), "uninitilized_UnitsMode"},
      {to_string(SpindleMode::cw), "cw"},
      {to_string(SpindleMode(3)), "uninitilized_SpindleMode"},
      {to_string(MotionMode::ccw_arc_feed), "ccw_arc_feed"},
      {to_string(MotionMode(5)), "uninitilized_MotionMode"},
      {to_string(PathMode(3)), "uninitialize_PathMode"},
      {to_string(ActivePlane::zx), "zx"},
      {to_string(ActivePlane(3)), "uninitialize_ActivePlane"},
      {to_string(FixtureOffset::G59_2), "G59.2"},
      {to_string(FixtureOffset(9)), "uninitilized_FixtureOffset"},
      {streamed(PathMode::exact_path), "exact_path"},
      {streamed(DistanceMode::incremental_distance), "incremental_distance"},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.text, c.expected);
}

TEST(MachineModesTest, ModesMapToTheirCommands) {
  struct Case {
    GCommand command, expected;
  };
  // Besides the values out of range, two real modes give noop: units_per_revolution and no_motion.
  // A caller therefore cannot take noop as proof of a bad value.
  const Case kCases[] = {
      {mode_to_command(FeedrateMode::inverse_time), GCommand::G93},
      {mode_to_command(FeedrateMode::units_per_minute), GCommand::G94},
      {mode_to_command(FeedrateMode::units_per_revolution), GCommand::noop},
      {mode_to_command(DistanceMode::incremental_distance), GCommand::G91},
      {mode_to_command(UnitsMode::mm), GCommand::G21},
      {mode_to_command(UnitsMode::in), GCommand::G20},
      {mode_to_command(SpindleMode::off), GCommand::M05},
      {mode_to_command(SpindleMode::ccw), GCommand::M04},
      {mode_to_command(SpindleMode::cw), GCommand::M03},
      {mode_to_command(MotionMode::no_motion), GCommand::noop},
      {mode_to_command(MotionMode::straight_traverse), GCommand::G00},
      {mode_to_command(MotionMode::cw_arc_feed), GCommand::G02},
      {mode_to_command(PathMode::exact_stop), GCommand::G61_1},
      {mode_to_command(PathMode::exact_path), GCommand::G61},
      {mode_to_command(ActivePlane::yz), GCommand::G19},
      {mode_to_command(FixtureOffset::G59_3), GCommand::G59_3},
      {mode_to_command(FixtureOffset(9)), GCommand::noop},
      {mode_to_command(MotionMode(-1)), GCommand::noop},
  };
  for (int i = 0; i < int(std::size(kCases)); i++) {
    // The rows carry no name, so the index is what identifies a failing one.
    SCOPED_TRACE(i);
    EXPECT_EQ(kCases[i].command, kCases[i].expected);
  }
}

TEST(MachineModesTest, InchesAreTwentyFivePointFourMillimetres) {
  EXPECT_EQ(mm_per_units(UnitsMode::mm), 1.0);
  EXPECT_EQ(mm_per_units(UnitsMode::in), 25.4);
  EXPECT_DEATH(mm_per_units(UnitsMode(2)), "Invalid UnitsMode value 2");
}

TEST(MachineModesTest, PlanePermutationBringsThePlaneAxesFirst) {
  const geode::Vec3 v(1, 2, 3);
  EXPECT_EQ(permute_for_plane(v, ActivePlane::xy), v);
  // The plane's own two axes come first and the axis perpendicular to it last. For ZX, (1,2,3)
  // becomes (3,1,2), with Y at the end; for YZ it becomes (2,3,1), with X at the end. An unknown
  // plane leaves the order alone.
  EXPECT_EQ(permute_for_plane(v, ActivePlane::zx), geode::Vec3(3, 1, 2));
  EXPECT_EQ(permute_for_plane(v, ActivePlane::yz), geode::Vec3(2, 3, 1));
  EXPECT_EQ(permute_for_plane(v, ActivePlane(7)), v);
  // Swapping the two directions would still pass for XY, but not for the two cyclic shifts.
  for (ActivePlane plane : {ActivePlane::xy, ActivePlane::zx, ActivePlane::yz})
    EXPECT_EQ(unpermute_for_plane(permute_for_plane(v, plane), plane), v);
}

}  // namespace
}  // namespace qvd

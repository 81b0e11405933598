/*
 * Checks how positions with three linear and three rotary components treat NaN as an axis left
 * unspecified, and how machining properties compare. Positions are built with coords(), then
 * updated, measured, indexed or combined. Where an axis may be unset the result is compared as
 * stream text, because NaN never equals itself as a number but always matches as "nan".
 */
#include "motion/machine_coordinates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "geode/shapes/box.h"
#include "motion/machining_properties.h"
#include "motion_test_support.h"

namespace qvd {
namespace {

using test::coords;
using test::kNaN;

std::string text(const MachineCoordinates& c) {
  std::ostringstream out;
  out << c;
  return out.str();
}

TEST(MachineCoordinatesTest, UpdateCopiesOnlySpecifiedComponents) {
  MachineCoordinates c = coords(1, 2, 3, kNaN, kNaN, kNaN);
  // Only Y and A are given here, so 2 becomes 5 and the unset A becomes 7, while the NaN
  // components leave 1 and 3 standing.
  c.update(coords(kNaN, 5, kNaN, 7, kNaN, kNaN));
  EXPECT_EQ(text(c), "[[1,5,3], [7,nan,nan]]");
}

TEST(MachineCoordinatesTest, DistancesCountOnlyAxesSpecifiedOnBothSides) {
  // Y is NaN on one side and drops out, which leaves sqrt(9 + 16) = 5. When no axis is shared the
  // distance is 0, not NaN.
  EXPECT_EQ(coords(0, 0, 0, 0, 0, 0).xyz_distance(coords(3, kNaN, 4, 0, 0, 0)), 5);
  EXPECT_EQ(MachineCoordinates::unspecified().xyz_distance(coords(1, 2, 3, 4, 5, 6)), 0);
  EXPECT_EQ(coords(0, 0, 0, 0, 0, 0).abc_distance(coords(9, 9, 9, 3, kNaN, 4)), 5);
}

TEST(MachineCoordinatesTest, IndexingByLetterAndNumber) {
  MachineCoordinates c = coords(1, 2, 3, 4, 5, 6);
  c[ParamName::B] = 50;
  EXPECT_EQ(c[4], 50);
  EXPECT_EQ(c.at(2), 3);
  EXPECT_EQ(c[ParamName::Z], 3);
  // F is a parameter letter but no axis, so indexing with it must end the process.
  EXPECT_DEATH(c[ParamName::F], "Invalid index for machine position");
}

TEST(MachineCoordinatesTest, SpecifiedAxisQueries) {
  const MachineCoordinates none = MachineCoordinates::unspecified();
  EXPECT_FALSE(none.any_xyz());
  EXPECT_FALSE(none.any_abc());
  EXPECT_TRUE(coords(kNaN, 1, kNaN, kNaN, kNaN, kNaN).any_xyz());
  EXPECT_FALSE(coords(kNaN, 1, 2, 0, 0, 0).all_xyz());
  EXPECT_TRUE(coords(0, 1, 2, kNaN, kNaN, kNaN).all_xyz());
  EXPECT_TRUE(coords(kNaN, kNaN, kNaN, kNaN, kNaN, 1).any_abc());
}

TEST(MachineCoordinatesTest, ArithmeticAndText) {
  EXPECT_EQ(text(coords(1, 2, 3, 0, 0, 0)), "[[1,2,3], [0,0,0]]");
  // Unlike update(), addition does not skip an unset axis: 2 + NaN stays NaN.
  EXPECT_EQ(text(coords(1, 2, 3, 4, 5, 6) + coords(0.5, kNaN, 1, 1, 1, 1)),
            "[[1.5,nan,4], [5,6,7]]");
  EXPECT_EQ(text(coords(1, 2, 3, 4, 5, 6) - coords(1, 1, 1, 1, 1, 1)), "[[0,1,2], [3,4,5]]");
}

TEST(MachineCoordinatesTest, BoxesOfCoordinatesHoldTwoCorners) {
  const geode::Box<MachineCoordinates> box(coords(0, 0, 0, 0, 0, 0), coords(1, 2, 3, 4, 5, 6));
  EXPECT_EQ(text(box.max), "[[1,2,3], [4,5,6]]");
}

TEST(MachiningPropertiesTest, EqualityComparesEveryFieldAsNumbers) {
  const MachiningProperties base{1.5, 600, 200, 12000, 0, 0.4, 0.2, 3, 25.0};
  MachiningProperties other = base;
  EXPECT_TRUE(base == other);
  EXPECT_FALSE(base != other);
  // None of the base values is 1, so this is certain to change the field.
  other.tool_number = 1;
  EXPECT_TRUE(base != other);
  MachiningProperties with_nan = base;
  with_nan.ramp_angle = kNaN;
  // Even a plain copy is unequal once a field is NaN, so the comparison must be numeric and not
  // bytewise.
  const MachiningProperties also_nan = with_nan;
  EXPECT_FALSE(with_nan == also_nan);
  EXPECT_TRUE(with_nan != also_nan);
  EXPECT_TRUE(MachiningProperties() == MachiningProperties());
}

}  // namespace
}  // namespace qvd

/*
 * Pins the numbers that OMillSetup hands out: travel limits per model, the default limits, the
 * emptiness test, the tool offset and the simulation rates. The first test carries each table row
 * through the whole chain: the model gives limits, the limits are judged empty or not, and the
 * tool offset is derived from those same limits. The later tests take single links of that chain,
 * with hand-made boxes where no model supplies the case.
 */
#include <gtest/gtest.h>
#include <limits>

#include "machine/OMillSetup.h"

namespace {

using geode::Vec3;

TEST(TravelLimitsTest, EveryModelRow) {
  // Models outside the table get a minimum of +largest and a maximum of -largest, an inverted box
  // that the emptiness test must recognise.
  const double largest = std::numeric_limits<double>::max();
  struct Row {
    OMillVersion model;
    Vec3 min, max;
    // The first rotary component runs from -aRange to +aRange, and the other two stay zero. For a
    // range of 0 the expected minimum is -0.0, which compares equal to 0.
    double aRange;
  } kRows[] = {
      {0, Vec3(0, 0, -60.5), Vec3(146, 119.5, 0), 0},
      {1, Vec3(0, 0, -65.5), Vec3(138, 115, 0), 0},
      {2, Vec3(0, 0, -60.5), Vec3(146, 119.5, 0), 0},
      {3, Vec3(0, 0, -60.5), Vec3(146, 119.5, 0), 0},
      {4, Vec3(0, 0, -60.5), Vec3(146, 119.5, 0), 0},
      {5, Vec3(0, 0, -60.5), Vec3(146, 119.5, 0), 0},
      {6, Vec3(0, 0, -110), Vec3(187, 237, 0), 144000},
      {7, Vec3(0, 0, -110), Vec3(187, 237, 0), 144000},
      {8, Vec3(0, 0, -110), Vec3(187, 237, 0), 144000},
      {9, Vec3(0, 0, -75), Vec3(164, 109.5, 0), 0},
      {10, Vec3(0, 0, -75), Vec3(164, 109.5, 0), 0},
      {11, Vec3(0, 0, -215), Vec3(564, 218, 0), 0},
      {12, Vec3(largest, largest, largest), -Vec3(largest, largest, largest), 0},
      {13, Vec3(largest, largest, largest), -Vec3(largest, largest, largest), 0},
      {-1, Vec3(largest, largest, largest), -Vec3(largest, largest, largest), 0},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.model);
    const OPosLimits limits = OMillSetup::posLimitsForVersion(row.model);
    EXPECT_EQ(limits.min.xyz, row.min);
    EXPECT_EQ(limits.max.xyz, row.max);
    EXPECT_EQ(limits.min.abc, Vec3(-row.aRange, 0, 0));
    EXPECT_EQ(limits.max.abc, Vec3(row.aRange, 0, 0));
    const bool known = row.model >= 0 && row.model <= 11;
    EXPECT_EQ(OMillSetup::isEmptyPosLimits(limits), !known);
    const OToolOffset offset = OMillSetup::toolOffsetForPosLimits(limits);
    EXPECT_EQ(offset.valid(), known);
    // The offset is the depth of travel below zero: a minimum z of -60.5 gives 60.5. Empty limits
    // give an invalid offset, so its value is not read.
    if (known) {
      EXPECT_EQ(offset.value(), -row.min.z);
    }
  }
}

TEST(TravelLimitsTest, DefaultLimitsAreModelSixWithToolOffset110) {
  const OPosLimits& limits = OMillSetup::defaultPosLimits();
  // Both calls must return the same object, not equal copies.
  EXPECT_EQ(&limits, &OMillSetup::defaultPosLimits());
  EXPECT_EQ(limits.min.xyz, Vec3(0, 0, -110));
  EXPECT_EQ(limits.max.xyz, Vec3(187, 237, 0));
  EXPECT_EQ(limits.min.abc.x, -144000);
  const OToolOffset offset = OMillSetup::toolOffsetForPosLimits(limits);
  EXPECT_TRUE(offset.valid());
  EXPECT_EQ(offset.value(), 110);
}

TEST(TravelLimitsTest, EmptinessTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Vec3 min, max;
    // One reversed axis is enough for empty, while equal bounds are not. Comparisons with NaN are
    // false, so a NaN corner does not count as reversed.
    bool empty;
  } kCases[] = {
      {"flat box", Vec3(0, 0, 0), Vec3(1, 1, 0), false},
      {"x reversed", Vec3(2, 0, 0), Vec3(1, 1, 1), true},
      {"z reversed", Vec3(0, 0, 1), Vec3(1, 1, 0), true},
      {"NaN corner", Vec3(nan, 0, 0), Vec3(1, 1, 1), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const OPosLimits limits(qvd::MachineCoordinates(c.min, Vec3()), qvd::MachineCoordinates(c.max, Vec3()));
    EXPECT_EQ(OMillSetup::isEmptyPosLimits(limits), c.empty);
  }
}

TEST(TravelLimitsTest, SimulationRates) {
  EXPECT_EQ(OMillSetup::simulationAxisRates().xyz, Vec3(83.33, 83.33, 83.33));
  EXPECT_EQ(OMillSetup::simulationAxisRates().abc, Vec3(0, 0, 0));
  EXPECT_EQ(OMillSetup::simulationAxisRatesSlow().xyz, Vec3(50, 50, 50));
  EXPECT_EQ(OMillSetup::simulationAxisRatesSlow().abc, Vec3(0, 0, 0));
}

}  // namespace

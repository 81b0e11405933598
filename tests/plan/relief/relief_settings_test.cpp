/*
 * ReliefSettings is pinned down as a plain store whose rotation getter hands out a copy and whose
 * setters keep what they are given.
 */
#include <gtest/gtest.h>

#include "relief/relief_settings.h"

namespace qvd {
namespace {

TEST(ReliefSettingsTest, RotationStartsZeroAndTheGetterReturnsACopy) {
  ReliefSettings settings;
  for (float c : settings.rotation()) EXPECT_EQ(c, 0);
  settings.setRotation({1, 0, 0, 0, 1, 0, 0, 0, 1});
  auto copy = settings.rotation();
  copy[0] = 7;
  EXPECT_EQ(settings.rotation()[0], 1);
}

// Code that reads these values cannot assume a positive size or step.
TEST(ReliefSettingsTest, ValuesAreStoredUnchecked) {
  ReliefSettings settings;
  settings.setStockSizeX(-5);
  settings.setStepDown(0);
  settings.setFinishingAlongX(true);
  EXPECT_EQ(settings.stockSizeX(), -5);
  EXPECT_EQ(settings.stepDown(), 0);
  EXPECT_TRUE(settings.finishingAlongX());
}

}  // namespace
}  // namespace qvd

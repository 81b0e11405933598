// Helpers shared by the scene tests.
#pragma once

#include <gtest/gtest.h>

#include "geode/math/vector.h"

constexpr double kPi = 3.14159265358979323846;

// Compares one component at a time, so a failure names the index, 0 to 2, that is off.
inline void expectNear(const geode::Vec3& actual, const geode::Vec3& expected, double tolerance = 1e-9) {
  for (int k = 0; k < 3; k++) EXPECT_NEAR(actual[k], expected[k], tolerance) << "component " << k;
}

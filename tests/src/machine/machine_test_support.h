// Helpers shared by the machine tests.
#pragma once

#include <gtest/gtest.h>

#include "geode/math/vector.h"
#include "machine/OLocatableOrigin.h"

// Where an origin's local zero lies in the reference frame.
inline geode::Vec3 positionOf(OLocatableOrigin* origin) { return origin->referenceFromLocal().t; }

inline void expectNear(const geode::Vec3& actual, const geode::Vec3& expected, double tolerance = 1e-9) {
  for (int i = 0; i < 3; i++) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

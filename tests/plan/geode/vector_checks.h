// Checks of vectors shared by the geode tests.
#pragma once

#include <gtest/gtest.h>

#include "geode/math/vector.h"

namespace geode::test {

template<int d> void expect_near(const Vector<real, d>& a, const Vector<real, d>& b, real tolerance = 1e-12) {
  for (int i = 0; i < d; i++) EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

}  // namespace geode::test

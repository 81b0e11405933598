// The rotary axis, vise and small-board records.
#include <cmath>
#include <gtest/gtest.h>

#include "libraries/OAAxisGeometry.h"
#include "libraries/ODuvePCBGeometry.h"
#include "libraries/OLPVGeometry.h"

namespace {

using geode::Vec3;

// One nonzero component in either vector is enough, whatever its sign.
TEST(AAxisGeometryTest, SetWhileEitherPositionIsNotZero) {
  EXPECT_FALSE(OAAxisGeometry().isSet());
  EXPECT_TRUE(OAAxisGeometry(Vec3(0, 0, 1), Vec3()).isSet());
  EXPECT_TRUE(OAAxisGeometry(Vec3(), Vec3(0, -1, 0)).isSet());
}

TEST(AAxisGeometryTest, CopyingOriginsKeepsTheRotations) {
  OAAxisGeometry geometry;
  // A null source is reported with false instead of being read.
  EXPECT_FALSE(geometry.copyOrigins(nullptr));
  const OAAxisGeometry other(Vec3(1, 2, 3), Vec3(4, 5, 6));
  EXPECT_TRUE(geometry.copyOrigins(&other));
  EXPECT_EQ(geometry.drawOrigin(), Vec3(1, 2, 3));
  EXPECT_EQ(geometry.centerOrigin(), Vec3(4, 5, 6));
  EXPECT_EQ(geometry, other);
  EXPECT_EQ(geometry.centerFrame().t, Vec3(4, 5, 6));
}

TEST(LPVGeometryTest, UpdateEndstopMeasuresFromTheOriginAlongTheOrientation) {
  // Vertical measures along y: 50 - 92 = -42 for the left stop and 200 - 92 = 108 for the right.
  // The first argument picks left or right.
  OLPVGeometry vertical(QPointF(42, 92), false);
  vertical.updateEndstop(true, 50);
  EXPECT_EQ(vertical.leftEndstop(), 50 - 92);
  vertical.updateEndstop(false, 200);
  EXPECT_EQ(vertical.rightEndstop(), 200 - 92);

  // Horizontal measures along x, and the same argument now picks bottom or top: 50 - 42 = 8 and
  // 100 - 42 = 58.
  OLPVGeometry horizontal(QPointF(42, 92), true);
  horizontal.updateEndstop(true, 50);
  EXPECT_EQ(horizontal.bottomEndstop(), 50 - 42);
  horizontal.updateEndstop(false, 100);
  EXPECT_EQ(horizontal.topEndstop(), 100 - 42);
  EXPECT_EQ(horizontal.leftEndstop(), 19.5);  // untouched
}

TEST(LPVGeometryTest, ComparisonAndCopyLeaveTheRotationAlone) {
  OLPVGeometry a(QPointF(42, 92), false);
  OLPVGeometry b = a;
  b.setSurface(2);
  EXPECT_NE(a, b);
  // The rotation set here has to survive the copy, while the surface returns to the 0 of the
  // source.
  b.setRotation(0, 1);
  EXPECT_TRUE(b.copyFrom(&a));
  EXPECT_EQ(b.surface(), 0);
  EXPECT_EQ(b.sine(), 1);
  EXPECT_FALSE(b.copyFrom(nullptr));
  EXPECT_EQ(OLPVGeometry(), OLPVGeometry(QPointF(0, 0), true));  // both unset
}

TEST(DuvePCBGeometryTest, RightPinLiesLengthAlongTheRotatedAxis) {
  // The right pin is the origin plus length times (cosine, sine): (10 + 0, 5 + 50).
  const ODuvePCBGeometry pins(QPointF(10, 5), 0, 1, 50);
  EXPECT_NEAR(pins.rightPoint().x(), 10, 1e-12);
  EXPECT_NEAR(pins.rightPoint().y(), 55, 1e-12);
  EXPECT_TRUE(ODuvePCBGeometry(QPointF(), 1, 0, 3).isSet());
  EXPECT_FALSE(ODuvePCBGeometry().isSet());
  ODuvePCBGeometry copy;
  EXPECT_TRUE(copy.copyFrom(&pins));
  EXPECT_EQ(copy.cosine(), 1);  // the rotation is not copied
  EXPECT_EQ(copy.length(), 50);
}

}  // namespace

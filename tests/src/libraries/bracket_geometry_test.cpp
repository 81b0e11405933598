/*
 * Checks the bracket record, which turns an origin, a rotation given as cosine and sine, and a
 * length into four corner points, three segments and a 3D frame. The corners go out through
 * cornersOf and come back through fromStoredCoordinates, so the order of the points is the
 * contract between both directions. A record with zero origin and zero length counts as not set,
 * and its rotation then has no meaning.
 */
#include "libraries/OBracketGeometry.h"

#include <cmath>
#include <gtest/gtest.h>

#include "geode/core/constants.h"

namespace {


void expectNear(const QPointF& actual, const QPointF& expected) {
  EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
  EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

// The order is the one fromStoredCoordinates expects: offset point, origin, far point, far offset
// point. Swapping two would read back another geometry.
OBracketGeometry::Corners cornersOf(const OBracketGeometry& geometry) {
  return {geometry.originOffsetPoint(), geometry.origin(), geometry.farPoint(),
          geometry.farOffsetPoint()};
}

TEST(BracketGeometryTest, CornersLieAlongTheRotatedEdges) {
  // With cosine 0 and sine 1 the length runs along +y, so the far point is (10, 20 + 100). The
  // 19.05 offset is perpendicular to it and points to -x, at 10 - 19.05 = -9.05.
  const OBracketGeometry geometry(QPointF(10, 20), 0, 1, 100);  // turned by 90 degrees
  expectNear(geometry.originOffsetPoint(), QPointF(10 - 19.05, 20));
  expectNear(geometry.farPoint(), QPointF(10, 120));
  expectNear(geometry.farOffsetPoint(), QPointF(10 - 19.05, 120));
}

TEST(BracketGeometryTest, StoredCornersGiveBackTheGeometry) {
  struct Case {
    double x, y, degrees, length;
  };
  // The last case has length 0, so origin and far point coincide and the 90 degrees can be
  // recovered only from the offset points.
  const Case kCases[] = {
      {10, 20, 0, 100}, {-5, 3, 30, 80}, {0, 0, 180, 50}, {7, 0, -45, 12.5}, {1, 2, 90, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.degrees);
    const double angle = c.degrees * geode::pi / 180;
    const OBracketGeometry geometry(QPointF(c.x, c.y), std::cos(angle), std::sin(angle), c.length);
    const OBracketGeometry read = OBracketGeometry::fromStoredCoordinates(cornersOf(geometry));
    expectNear(read.origin(), geometry.origin());
    EXPECT_NEAR(read.cosine(), geometry.cosine(), 1e-9);
    EXPECT_NEAR(read.sine(), geometry.sine(), 1e-9);
    EXPECT_NEAR(read.length(), geometry.length(), 1e-9);
  }
}

TEST(BracketGeometryTest, AllZeroCornersAreTheDefaultThatIsNotSet) {
  // Four coincident points give no direction; a division by their zero distance would give NaN, so
  // the exact defaults are checked.
  const OBracketGeometry read = OBracketGeometry::fromStoredCoordinates({});
  EXPECT_FALSE(read.isSet());
  EXPECT_EQ(read.origin(), QPointF(0, 0));
  EXPECT_EQ(read.cosine(), 1);
  EXPECT_EQ(read.sine(), 0);
  EXPECT_EQ(read.length(), 0);
}

TEST(BracketGeometryTest, SetWhenTheOriginOrTheLengthIsNotZero) {
  struct Case {
    OBracketGeometry geometry;
    bool set;
  };
  const Case kCases[] = {
      {OBracketGeometry(), false},
      {OBracketGeometry(QPointF(0, 0), 0, 1, 0), false},  // a rotation alone says nothing
      {OBracketGeometry(QPointF(0, 0), 1, 0, 5), true},
      {OBracketGeometry(QPointF(0, -1), 1, 0, 0), true},
      {OBracketGeometry(QPointF(2, 0), 1, 0, 0), true},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.geometry.isSet(), c.set);
}

TEST(BracketGeometryTest, SegmentsRunAlongTheInnerFaces) {
  using Segment = OBracketGeometry::Segment;
  const OBracketGeometry geometry(QPointF(10, 20), 0, 1, 100);
  const auto middle = geometry.segment(Segment::Middle);
  const auto left = geometry.segment(Segment::Left);
  const auto right = geometry.segment(Segment::Right);
  EXPECT_EQ(middle.x0, geode::Vec2(10, 20));
  EXPECT_NEAR(middle.x1.y, 120, 1e-9);
  EXPECT_NEAR(left.x0.x, 10 - 19.05, 1e-9);
  EXPECT_EQ(left.x1, geode::Vec2(10, 20));
  EXPECT_NEAR(right.x1.x, 10 - 19.05, 1e-9);
  EXPECT_NEAR(right.x1.y, 120, 1e-9);
  // A value outside the enumeration yields a segment with both ends at zero.
  const auto none = geometry.segment(Segment(7));
  EXPECT_EQ(none.x0, geode::Vec2(0, 0));
  EXPECT_EQ(none.x1, geode::Vec2(0, 0));
}

TEST(BracketGeometryTest, FrameTurnsAboutZByTheRotation) {
  const OBracketGeometry geometry(QPointF(10, 20), 0, 1, 100);
  // (100, 0, 0) in the bracket's own axes turns to (0, 100, 0) and is then shifted by the origin
  // to (10, 120, 0).
  const geode::Vec3 far = geometry.frame() * geode::Vec3(100, 0, 0);
  EXPECT_NEAR(far.x, 10, 1e-9);
  EXPECT_NEAR(far.y, 120, 1e-9);
  EXPECT_NEAR(far.z, 0, 1e-9);
}

TEST(BracketGeometryTest, UnsetRecordsCompareEqualWhateverTheyHold) {
  EXPECT_EQ(OBracketGeometry(), OBracketGeometry(QPointF(0, 0), 0, 1, 0));
  EXPECT_NE(OBracketGeometry(), OBracketGeometry(QPointF(1, 0), 1, 0, 0));
  // Once the records are set the rotation counts: these two differ in nothing else.
  EXPECT_NE(OBracketGeometry(QPointF(1, 0), 1, 0, 5), OBracketGeometry(QPointF(1, 0), 0, 1, 5));
  EXPECT_EQ(OBracketGeometry(QPointF(1, 0), 1, 0, 5), OBracketGeometry(QPointF(1, 0), 1, 0, 5));
}

}  // namespace

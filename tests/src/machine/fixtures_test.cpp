// The rotary axis, the vise and the small-board pins.
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

#include "machine/OAAxis.h"
#include "machine/ODuvePCB.h"
#include "machine/OLPV.h"
#include "support/signal_recorder.h"
#include "machine_test_support.h"

namespace {

using geode::Vec3;

// Attaching puts both origins at their nominal places and announces the new state before the new
// geometry. A repeated setAttached(true) is compared with the present state and stays silent, so
// the recorder still holds two names. Detaching sends the same pair again, which mid(2) picks out.
TEST(AAxisTest, AttachingPlacesTheAxisAndSignalsOnce) {
  OAAxis axis;
  SignalRecorder recorder(&axis);
  axis.setAttached(true);
  EXPECT_TRUE(axis.attached());
  expectNear(positionOf(axis.axisOrigin()), Vec3(33, 119, 65));
  expectNear(positionOf(axis.modelOrigin()), Vec3(4.25, 2.55, -21));
  EXPECT_EQ(recorder.names, (QStringList{"attachedChanged", "geometryChanged"}));
  axis.setAttached(true);
  EXPECT_EQ(recorder.names.size(), 2);
  axis.setAttached(false);
  EXPECT_EQ(recorder.names.mid(2), (QStringList{"attachedChanged", "geometryChanged"}));
  // The origins keep their last place while detached.
  expectNear(positionOf(axis.axisOrigin()), Vec3(33, 119, 65));
}

// The three numbers are added to the present centre: (33, 119, 65) plus 10 on each axis gives (43,
// 129, 75).
TEST(AAxisTest, RelativeCentreUpdatesAlwaysSignal) {
  OAAxis axis;
  axis.setAttached(true);
  QSignalSpy geometry(&axis, &OAAxis::geometryChanged);
  axis.updateCenterOriginRelative(10, 10, 10);
  expectNear(positionOf(axis.axisOrigin()), Vec3(43, 129, 75));
  // A move by zero is not compared with the present place, so it signals too and brings the count
  // to 2.
  axis.updateCenterOriginRelative(0, 0, 0);
  EXPECT_EQ(geometry.count(), 2);
}

// A centre the calibration finds farther from where the mount holds the
// axis than the mount allows names its axis: x first, then y, then z.
TEST(AAxisTest, CentresBeyondWhatTheMountAllowsNameTheirAxis) {
  // A default axis is enough here: the check takes the nominal centre (33, 119, 65) as its
  // reference although nothing is attached.
  const OAAxis axis;
  struct Case {
    const char* name;
    Vec3 center;
    // The index expected back is 0 for x, 1 for y, 2 for z, or -1 when no axis is too far off.
    int axis;
  };
  // The limits themselves are accepted: (43, 116, 68) is off by +10, -3 and +3 and still gives -1.
  // The low and forward centre is off by -4 in y and -3.5 in z, both too far, and y is named
  // because it comes before z. NaN must count as beyond the limit, although an ordinary
  // greater-than test on it would be false.
  const Case kCases[] = {
      {"nominal", Vec3(33, 119, 65), -1},
      {"a little off everywhere", Vec3(32.6, 119.25, 64.85), -1},
      {"at every limit", Vec3(43, 116, 68), -1},
      {"face 10.5 to the left", Vec3(22.5, 119, 65), 0},
      {"centre line 3.5 behind", Vec3(33, 122.5, 65), 1},
      {"gauge pin 20.85 high", Vec3(33, 119, 85.85), 2},
      {"3.5 low and 4 in front", Vec3(33, 115, 61.5), 1},
      {"not a number", Vec3(33, 119, std::nan("")), 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(axis.axisBeyondTolerance(c.center.x, c.center.y, c.center.z), c.axis);
  }
}

// A default record equals what a detached axis already holds, so setting it must send neither
// signal.
TEST(AAxisTest, UnsetRecordOnADetachedAxisChangesNothing) {
  OAAxis axis;
  SignalRecorder recorder(&axis);
  axis.setAAxisGeometry(OAAxisGeometry());
  EXPECT_TRUE(recorder.names.isEmpty());
}

// Being attached follows from the stored frames, not only from setAttached. A centre of (33, 119,
// 65) turns it on, going back to (0, 0, 0) turns it off, and a draw origin of (1, 0, 0) alone
// changes it once more.
TEST(AAxisTest, EveryChangeOfTheSetStateSignalsAttachment) {
  OAAxis axis;
  QSignalSpy attached(&axis, &OAAxis::attachedChanged);
  axis.updateCenterOrigin(33, 119, 65);
  ASSERT_EQ(attached.count(), 1);
  EXPECT_TRUE(attached.last().at(0).toBool());
  axis.updateCenterOrigin(0, 0, 0);
  ASSERT_EQ(attached.count(), 2);
  EXPECT_FALSE(attached.last().at(0).toBool());
  axis.updateDrawOrigin(1, 0, 0);
  EXPECT_EQ(attached.count(), 3);
}

// A quaternion and its negation describe the same turn. The axis must hand back the sign it was
// given, yet treat a record that differs only in that sign as equal.
TEST(AAxisTest, RotationKeepsItsSignAndMatchesItsNegation) {
  // A quarter turn about z written with a negative scalar part.
  const geode::Vec4 q(-std::sqrt(0.5), 0, 0, -std::sqrt(0.5));
  const auto rotation = geode::Rotation<Vec3>::from_quaternion(q);
  const auto negation = geode::Rotation<Vec3>::from_quaternion(-q);
  const OAAxisGeometry stored(geode::Frame3(Vec3(1, 2, 3), rotation),
                              geode::Frame3(Vec3(4, 5, 6), rotation));
  OAAxis axis;
  axis.setAAxisGeometry(stored);
  // Comparing the four numbers, not the turns, is what shows that the sign was kept.
  EXPECT_EQ(axis.geometry().draw().r.quaternion(), q);
  EXPECT_EQ(axis.geometry().center().r.quaternion(), q);

  QSignalSpy geometry(&axis, &OAAxis::geometryChanged);
  axis.setAAxisGeometry(OAAxisGeometry(geode::Frame3(Vec3(1, 2, 3), negation),
                                       geode::Frame3(Vec3(4, 5, 6), negation)));
  EXPECT_EQ(geometry.count(), 0);  // the same turn
  // The equal record was not stored over the old one, so the first sign is still there.
  EXPECT_EQ(axis.geometry().draw().r.quaternion(), q);
  // Either sign turns the drawn frames the same way.
  const Vec3 x = axis.axisOrigin()->referenceFromLocal().rotate(Vec3(1, 0, 0));
  // The quarter turn about z carries the x direction onto y.
  expectNear(x, Vec3(0, 1, 0));
}

// A null source is refused with false. A real one brings its centre (30, 100, 60) along, and
// because the target was detached before, the copy also announces the attachment once.
TEST(AAxisTest, AssignCopiesPositionsOnly) {
  OAAxis axis, other;
  EXPECT_FALSE(axis.assign(nullptr));
  other.setAttached(true);
  other.updateCenterOrigin(30, 100, 60);
  QSignalSpy attached(&axis, &OAAxis::attachedChanged);
  EXPECT_TRUE(axis.assign(&other));
  EXPECT_EQ(attached.count(), 1);
  expectNear(positionOf(axis.axisOrigin()), Vec3(30, 100, 60));
}

// One placement of the vise, with the expected origins given relative to its corner at (42, 92,
// 0).
struct ViseCase {
  int surface;
  bool horizontal;
  Vec3 frontLeft, backLeft, frontRight;
  double zoffset;
};

// When vertical, the left origins take their endstops along y; a step shifts them towards -x and
// shifts the front right origin towards +y. Surface 1 thus puts the front left at (42 - 3, 92 +
// 19.5, 20) = (39, 111.5, 20). When horizontal, the endstops run along x, the step shifts all
// three origins towards +y, and both left origins coincide. Surface 5 is not a known step and
// gives the offsets of surface 0.
TEST(LPVTest, OffsetsFollowSurfaceAndOrientation) {
  // Endstops 19.5, 121.5, 19.5, 121.5 of the attached vise.
  const ViseCase kCases[] = {
      {0, false, Vec3(0, 19.5, 0), Vec3(0, 121.5, 0), Vec3(121.5, 0, 0), 0},
      {1, false, Vec3(-3, 19.5, 20), Vec3(-3, 121.5, 20), Vec3(121.5, 3, 20), 20},
      {2, false, Vec3(-39, 19.5, 23), Vec3(-39, 121.5, 23), Vec3(121.5, 39, 23), 23},
      {0, true, Vec3(19.5, 0, 0), Vec3(19.5, 0, 0), Vec3(121.5, 0, 0), 0},
      {1, true, Vec3(19.5, 3, 20), Vec3(19.5, 3, 20), Vec3(121.5, 3, 20), 20},
      {2, true, Vec3(19.5, 39, 23), Vec3(19.5, 39, 23), Vec3(121.5, 39, 23), 23},
      {5, false, Vec3(0, 19.5, 0), Vec3(0, 121.5, 0), Vec3(121.5, 0, 0), 0},
  };
  for (const ViseCase& c : kCases) {
    // The trace shows one number per case: 2 is surface 2 vertical, 12 is surface 2 horizontal.
    SCOPED_TRACE(c.surface + (c.horizontal ? 10 : 0));
    OLPV vise;
    vise.setAttached(true);
    vise.setHorizontal(c.horizontal);
    vise.setSurface(c.surface);
    EXPECT_EQ(vise.zoffset(), c.zoffset);
    const Vec3 corner(42, 92, 0);
    expectNear(positionOf(vise.frontLeftOrigin()), corner + c.frontLeft);
    expectNear(positionOf(vise.backLeftOrigin()), corner + c.backLeft);
    expectNear(positionOf(vise.frontRightOrigin()), corner + c.frontRight);
  }
}

// The surface is announced before the height and the geometry that follow from it. Setting the
// same surface again adds nothing to the three names.
TEST(LPVTest, SurfaceChangeSignalsInOrder) {
  OLPV vise;
  vise.setAttached(true);
  SignalRecorder recorder(&vise);
  vise.setSurface(2);
  EXPECT_EQ(recorder.names, (QStringList{"surfaceChanged", "zoffsetChanged", "geometryChanged"}));
  vise.setSurface(2);
  EXPECT_EQ(recorder.names.size(), 3);
}

// Bindings on the orientation and the surface follow a replaced record:
// detaching a horizontal vise on a step makes it vertical on the bed.
TEST(LPVTest, ReplacedRecordAnnouncesTheOrientationAndSurfaceItChanged) {
  OLPV vise, other;
  vise.setAttached(true);
  vise.setHorizontal(true);
  vise.setSurface(2);
  SignalRecorder recorder(&vise);
  vise.setAttached(false);
  EXPECT_EQ(recorder.names, (QStringList{"horizontalChanged", "surfaceChanged", "zoffsetChanged", "attachedChanged",
                                         "geometryChanged"}));
  // The other vise is horizontal but still on the bed, as the detached one is. Only the
  // orientation differs between the two, so the assignment sends no surfaceChanged or
  // zoffsetChanged.
  other.setAttached(true);
  other.setHorizontal(true);
  recorder.names.clear();
  vise.assign(&other);
  EXPECT_EQ(recorder.names, (QStringList{"horizontalChanged", "attachedChanged", "geometryChanged"}));
  EXPECT_TRUE(vise.horizontal());
}

TEST(LPVTest, DetachedViseKeepsItsOrigins) {
  OLPV vise;
  vise.setAttached(true);
  vise.setSurface(2);
  const Vec3 before = positionOf(vise.frontLeftOrigin());
  vise.setAttached(false);
  // Asking for a recalculation while detached must not move the origins either, although the
  // record now says surface 0.
  vise.recalculateOffsets();
  expectNear(positionOf(vise.frontLeftOrigin()), before);
}

TEST(LPVTest, EndstopsAndOriginUpdatesMoveTheCorners) {
  OLPV vise;
  vise.setAttached(true);
  QSignalSpy geometry(&vise, &OLPV::geometryChanged);
  // The endstop is given as a position on the machine and stored relative to the corner's y of 92,
  // so 100 is kept as 8 and the front left origin comes back to y = 92 + 8 = 100.
  vise.updateEndstop(true, 100);  // endstop 1 = 100 - 92
  vise.updateEndstop(true, 100);  // no comparison
  EXPECT_EQ(geometry.count(), 2);
  expectNear(positionOf(vise.frontLeftOrigin()), Vec3(42, 100, 0));
  vise.updateOrigin(50, 92);
  vise.updateOrigin(50, 92);
  // Two signals came from updateEndstop, which does not compare, and one from updateOrigin, which
  // ignores the repeated values.
  EXPECT_EQ(geometry.count(), 3);
  // Moving the corner's x from 42 to 50 carries the origin along, and the endstop keeps its y at
  // 100.
  expectNear(positionOf(vise.frontLeftOrigin()), Vec3(50, 100, 0));
}

TEST(LPVTest, AssignTakesEverythingButTheRotation) {
  OLPV vise, other;
  EXPECT_FALSE(vise.assign(static_cast<const OLPV*>(nullptr)));
  other.setAttached(true);
  other.setSurface(1);
  other.setHorizontal(true);
  QSignalSpy attached(&vise, &OLPV::attachedChanged);
  EXPECT_TRUE(vise.assign(&other));
  EXPECT_EQ(attached.count(), 1);
  // Neither vise is given a rotation here, so the whole records can be compared.
  EXPECT_EQ(vise.geometry(), other.geometry());
}

// The length is the distance in x between the pins, 60 - 10 = 50, and the right pin sits that far
// from the left one at (10, 5). Turned by 90 degrees the same 50 points along y, which gives (10,
// 5 + 50) = (10, 55).
TEST(DuvePCBTest, UpdateOriginsSetsTheLengthAndTheRightPin) {
  ODuvePCB pins;
  pins.setAttached(true);
  QSignalSpy length(&pins, &ODuvePCB::lengthChanged);
  pins.updateOrigins(10, 5, 60);
  EXPECT_EQ(pins.length(), 50);
  EXPECT_EQ(length.count(), 1);
  expectNear(positionOf(pins.rightOrigin()), Vec3(60, 5, 0));
  pins.updateAngle(90);
  expectNear(positionOf(pins.rightOrigin()), Vec3(10, 55, 0));
  EXPECT_NEAR(pins.rotationDegrees(), 90, 1e-9);
}

TEST(DuvePCBTest, AttachmentAndNaNLength) {
  ODuvePCB pins;
  // Before the pins are attached there is no angle to report, and callers get NaN instead of 0.
  EXPECT_TRUE(std::isnan(pins.rotationDegrees()));
  QSignalSpy attached(&pins, &ODuvePCB::attachedChanged);
  pins.setAttached(true);
  EXPECT_EQ(pins.length(), 163.0);
  EXPECT_EQ(attached.count(), 1);
  QSignalSpy length(&pins, &ODuvePCB::lengthChanged);
  // NaN is unequal to itself, so the second identical call still counts as a change and signals.
  pins.setLength(std::nan(""));
  pins.setLength(std::nan(""));
  EXPECT_EQ(length.count(), 2);
}

}  // namespace

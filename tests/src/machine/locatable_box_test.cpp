/*
 * Checks how a box finds its place from four anchors, two flags that choose one of them, a
 * centring flag, an offset and a size. The placement picks the anchor in force and the box derives
 * its lower corner and its top corners from it, so most tests set up origins, change one input and
 * read positions in the root's frame. Signal recorders check the other half of the contract: equal
 * or unusable input stays silent, and corners are up to date before a size change is announced. A
 * box without an anchor has no position at all, which shows as NaN.
 */
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

#include "machine/OLocatableBox.h"
#include "support/signal_recorder.h"
#include "machine_test_support.h"

namespace {

using geode::Vec3;

// Four anchors at the corners of a 200 x 300 area on a root.
struct FourAnchors {
  // Declared first, so it is destroyed last, after the anchors that have it as their parent.
  ORootOrigin root;
  OOffsetOrigin frontLeft, frontRight, backLeft, backRight;
  FourAnchors() {
    const Vec3 places[] = {Vec3(0, 0, 0), Vec3(200, 0, 0), Vec3(0, 300, 0), Vec3(200, 300, 0)};
    // Must stay in the same order as the places above: index 1 is the front right anchor at (200,
    // 0, 0).
    OOffsetOrigin* anchors[] = {&frontLeft, &frontRight, &backLeft, &backRight};
    for (int i = 0; i < 4; i++) {
      anchors[i]->setParentOrigin(&root);
      anchors[i]->setOffset(places[i]);
    }
  }
  // The placement gets pointers to these members. The tests declare the anchors before the box or
  // placement, so the anchors are destroyed after it.
  void anchor(OLocatablePlacement* placement) {
    placement->setParentOrigins(&frontLeft, &frontRight, &backLeft, &backRight);
  }
};

TEST(LocatableBoxTest, BoxWithoutFlagsSitsAtItsOffset) {
  ORootOrigin root;
  OLocatableBox box;
  box.placement()->setParentOrigins(&root, &root, &root, &root);
  box.setSize(Vec3(100, 50, 10));
  box.placement()->setOffset(Vec3(5, 7, 0));
  EXPECT_EQ(positionOf(box.minOrigin()), Vec3(5, 7, 0));
  EXPECT_EQ(positionOf(box.top()), Vec3(5, 7, 10));
  EXPECT_EQ(positionOf(box.topRight()), Vec3(105, 7, 10));
  EXPECT_EQ(positionOf(box.topBack()), Vec3(5, 57, 10));
  EXPECT_EQ(positionOf(box.topBackRight()), Vec3(105, 57, 10));
}

// From a right or back anchor the offset is measured inwards and the box lies on the near side: x
// = 200 - 5 - 100 = 95, y = 300 - 7 - 50 = 243. Centring moves the box by half its size in y and z
// instead, so y = 7 - 25 = -18 and z = 2 - 5 = -3; with the back anchor y = 300 - 7 - 25 = 268.
// The z offset keeps its sign under every flag.
TEST(LocatableBoxTest, AnchorFlagCombinations) {
  // Box (100, 50, 10) at offset (5, 7, 2) against the anchors of FourAnchors.
  struct Case {
    bool right, back, centerYZ;
    Vec3 minCorner;
    // Measured from the lower corner. With centring it points to the middle of the right face,
    // (100, 25, 5), not to the upper front corner.
    Vec3 topRightOffset;
  } kCases[] = {
      {false, false, false, Vec3(5, 7, 2), Vec3(100, 0, 10)},
      {true, false, false, Vec3(95, 7, 2), Vec3(100, 0, 10)},
      {false, true, false, Vec3(5, 243, 2), Vec3(100, 0, 10)},
      {true, true, false, Vec3(95, 243, 2), Vec3(100, 0, 10)},
      {false, false, true, Vec3(5, -18, -3), Vec3(100, 25, 5)},
      {true, false, true, Vec3(95, -18, -3), Vec3(100, 25, 5)},
      {false, true, true, Vec3(5, 268, -3), Vec3(100, 25, 5)},
      {true, true, true, Vec3(95, 268, -3), Vec3(100, 25, 5)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "right " << c.right << " back " << c.back << " centre "
                                    << c.centerYZ);
    FourAnchors anchors;
    OLocatableBox box;
    anchors.anchor(box.placement());
    box.placement()->setOffset(Vec3(5, 7, 2));
    box.placement()->setAnchorRight(c.right);
    box.placement()->setAnchorBack(c.back);
    box.placement()->setAnchorCenterYZ(c.centerYZ);
    // The size comes after the flags here, so the corners must be worked out again from flags
    // already set.
    box.setSize(Vec3(100, 50, 10));
    expectNear(positionOf(box.minOrigin()), c.minCorner, 1e-12);
    EXPECT_EQ(box.topRight()->offset(), c.topRightOffset);
    // Unlike topRight, this corner and the top one stay true corners of the box when it is
    // centred.
    expectNear(positionOf(box.topBackRight()), c.minCorner + Vec3(100, 50, 10), 1e-12);
    expectNear(positionOf(box.top()), c.minCorner + Vec3(0, 0, 10), 1e-12);
  }
}

TEST(LocatableBoxTest, RightAnchorMeasuresFromTheRightFace) {
  ORootOrigin root;
  OOffsetOrigin right;
  right.setParentOrigin(&root);
  right.setOffset(Vec3(200, 0, 0));
  OLocatableBox box;
  box.setSize(Vec3(100, 50, 10));
  // The form with two arguments takes only a left and a right origin, wrapped in QVariant.
  box.placement()->setParentOrigins(QVariant::fromValue(&root), QVariant::fromValue(&right));
  box.placement()->setOffset(Vec3(5, 7, 0));
  box.placement()->setAnchorRight(true);
  EXPECT_EQ(positionOf(box.minOrigin()).x, 95);
  // The right face lies 5 inside the anchor, 200 - 5 = 195, and the lower corner a box width
  // further left at 95.
  EXPECT_EQ(positionOf(box.topRight()).x, 195);
}

TEST(LocatableBoxTest, CentredBoxHasItsRightFaceCentreAsTopRight) {
  ORootOrigin root;
  OLocatableBox box;
  box.placement()->setParentOrigins(&root, &root, &root, &root);
  box.placement()->setAnchorCenterYZ(true);
  box.setSize(Vec3(40, 20, 10));
  EXPECT_EQ(positionOf(box.minOrigin()), Vec3(0, -10, -5));
  // The lower corner at (0, -10, -5) plus (40, 10, 5), the way to the middle of the right face.
  EXPECT_EQ(positionOf(box.topRight()), Vec3(40, 0, 0));
}

TEST(LocatableBoxTest, EqualValuesAndNonOriginsChangeNothing) {
  FourAnchors anchors;
  OLocatableBox box;
  anchors.anchor(box.placement());
  box.setSize(Vec3(10, 20, 30));
  box.placement()->setOffset(Vec3(1, 2, 3));
  // The recorders are attached after the set-up, so they hear only the calls that should change
  // nothing.
  SignalRecorder boxSignals(&box);
  SignalRecorder placementSignals(box.placement());
  QSignalSpy moved(box.minOrigin(), &OLocatableOrigin::referenceFromLocalChanged);

  box.setSize(Vec3(10, 20, 30));
  box.placement()->setOffset(Vec3(1, 2, 3));
  box.placement()->setAnchorRight(false);
  QObject notAnOrigin;
  // One unusable argument, on either side, rejects the whole call: the valid root beside it is not
  // taken, and the front left anchor stays in force.
  box.placement()->setParentOrigins(QVariant::fromValue(&notAnOrigin), QVariant::fromValue(&anchors.root));
  box.placement()->setParentOrigins(QVariant::fromValue(&anchors.root), QVariant(3));
  EXPECT_TRUE(boxSignals.names.isEmpty());
  EXPECT_TRUE(placementSignals.names.isEmpty());
  EXPECT_EQ(moved.count(), 0);
  EXPECT_EQ(box.placement()->frontLeftAnchor(), &anchors.frontLeft);
}

// The two origins lie at the same place, so what counts is which object is in force, not where it
// is. The back flag goes from root to root and announces only itself; the right flag then goes
// from root to the other origin.
TEST(LocatableBoxTest, FlagSwitchAnnouncesTheAnchorOnlyWhenTheAnchorsDiffer) {
  ORootOrigin root;
  OOffsetOrigin right;
  right.setParentOrigin(&root);
  OLocatablePlacement placement;
  // Front and back are the same objects here.
  placement.setParentOrigins(&root, &right, &root, &right);
  QSignalSpy anchorSpy(&placement, &OLocatablePlacement::currentAnchorChanged);
  SignalRecorder recorder(&placement);

  placement.setAnchorBack(true);
  EXPECT_EQ(recorder.names, QStringList({"anchorBackChanged"}));
  placement.setAnchorRight(true);
  EXPECT_EQ(recorder.names, QStringList({"anchorBackChanged", "anchorRightChanged", "currentAnchorChanged"}));
  ASSERT_EQ(anchorSpy.count(), 1);
  EXPECT_EQ(placement.currentAnchor(), &right);
}

TEST(LocatableBoxTest, NewAnchorsAreAnnouncedWhenTheAnchorInForceChanges) {
  FourAnchors anchors;
  OLocatablePlacement placement;
  QSignalSpy anchorSpy(&placement, &OLocatablePlacement::currentAnchorChanged);
  anchors.anchor(&placement);
  // The front left anchor replaces no anchor at all, which counts as a change.
  EXPECT_EQ(anchorSpy.count(), 1);
  // Same front-left anchor, other corners: nothing to announce.
  placement.setParentOrigins(&anchors.frontLeft, &anchors.root, &anchors.root, &anchors.root);
  EXPECT_EQ(anchorSpy.count(), 1);
  // No anchor in force: nothing to announce either.
  placement.setParentOrigins(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(anchorSpy.count(), 1);
  EXPECT_EQ(placement.currentAnchor(), nullptr);
}

TEST(LocatableBoxTest, BoxFollowsItsAnchorAndResizesBeforeAnnouncing) {
  FourAnchors anchors;
  OLocatableBox box;
  anchors.anchor(box.placement());
  box.setSize(Vec3(10, 10, 10));

  // Raising the anchor by 5 must reach the box with no call to it: its top goes to 5 + 10 = 15.
  anchors.frontLeft.setOffset(Vec3(0, 0, 5));
  EXPECT_EQ(positionOf(box.top()), Vec3(0, 0, 15));

  // Listeners of sizeChanged already see the new corners.
  Vec3 topSeen;
  QObject::connect(&box, &OLocatableBox::sizeChanged, [&] { topSeen = positionOf(box.top()); });
  // The listener reads the top while the signal is being sent. The value 25 is 5 from the anchor
  // plus the new height of 20; a box that announced first would show 15.
  box.setSize(Vec3(10, 10, 20));
  EXPECT_EQ(topSeen, Vec3(0, 0, 25));
}

// NaN marks a position that was never known, so it cannot be mistaken for the root's zero. The
// size set meanwhile is kept and counts as soon as an anchor arrives, putting the top at z = 3.
TEST(LocatableBoxTest, BoxThatNeverHadAnAnchorIsNowhere) {
  OLocatableBox box;
  box.setSize(Vec3(1, 2, 3));
  EXPECT_TRUE(std::isnan(positionOf(box.top()).x));
  EXPECT_TRUE(std::isnan(positionOf(box.minOrigin()).z));

  // Losing the anchor keeps the frame last taken from it.
  FourAnchors anchors;
  anchors.anchor(box.placement());
  EXPECT_EQ(positionOf(box.top()), Vec3(0, 0, 3));
  box.placement()->setParentOrigins(nullptr, nullptr, nullptr, nullptr);
  // With no anchor in force, neither a new offset nor a move of the former anchor may reach the
  // box.
  box.placement()->setOffset(Vec3(1, 0, 0));
  anchors.frontLeft.setOffset(Vec3(0, 0, 100));
  EXPECT_EQ(positionOf(box.top()), Vec3(0, 0, 3));
}

TEST(LocatableBoxTest, AssignCopiesFlagsAndOffsetButNotAnchors) {
  FourAnchors anchors;
  OLocatablePlacement source, target;
  anchors.anchor(&source);
  source.setAnchorRight(true);
  source.setAnchorBack(true);
  source.setAnchorCenterYZ(true);
  source.setOffset(Vec3(1, 2, 3));
  target.assign(&source);
  EXPECT_TRUE(target.anchorRight());
  EXPECT_TRUE(target.anchorBack());
  EXPECT_TRUE(target.anchorCenterYZ());
  EXPECT_EQ(target.offset(), Vec3(1, 2, 3));
  // The target never had anchors and must not borrow the source's, whose lifetime it does not
  // control.
  EXPECT_EQ(target.currentAnchor(), nullptr);
  // A null source leaves the values copied before as they are.
  target.assign(nullptr);
  EXPECT_EQ(target.offset(), Vec3(1, 2, 3));
}

}  // namespace

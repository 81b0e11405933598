/*
 * Checks how a tree of origins works out frames relative to a common reference, and which signals
 * it sends when they change. The tests hang origins below a root at the identity, give them
 * offsets or whole frames, and compare the frames and signals that come out. A change enters
 * through a setter, moves that node's frame first and then goes down to its children, ending where
 * a recomputed frame is the same as before. Signal order is read from a recorder on one object, or
 * from WaveLog across several.
 */
#include <QSignalSpy>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include "machine/OLocatableOrigin.h"
#include "support/signal_recorder.h"
#include "support/not_a_number.h"
#include "machine_test_support.h"

namespace {

using geode::Frame3;
using geode::Vec3;
using geode::Vec4;
using Rotation3 = geode::Rotation<Vec3>;

using test_support::kNaN;

Frame3 frame(const Vec3& t, const Vec4& q) { return Frame3(t, Rotation3::from_quaternion(q)); }

bool isNaN(const Vec3& v) { return std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z); }

// Collects the names of the origins announcing a new frame, in order, so
// propagation order across objects can be checked.
struct WaveLog {
  QStringList names;
  void watch(OLocatableOrigin& origin, const char* name) {
    origin.setObjectName(QLatin1String(name));
    // The origin is sender and context at once, so the connection ends with it and the captured
    // reference cannot dangle. The log is captured by pointer and must outlive the last signal.
    QObject::connect(&origin, &OLocatableOrigin::referenceFromLocalChanged, &origin,
                     [this, &origin] { names << origin.objectName(); });
  }
};

// A frame is judged by the motion it describes: q and -q are one rotation, so all four signs may
// flip, but not just two. Translations must match exactly; at 1.0 a single ulp, about 2.2e-16,
// already makes a difference. NaN equals nothing, so a NaN frame differs even from its own copy.
TEST(OriginFrameTest, SameFrameRuleTable) {
  const Vec4 q = geode::normalized(Vec4(0.9, 0.1, -0.3, 0.2));
  struct Case {
    const char* name;
    Frame3 a, b;
    bool same;
  } kCases[] = {
      {"identical", frame(Vec3(1, 2, 3), q), frame(Vec3(1, 2, 3), q), true},
      {"negated quaternion", frame(Vec3(1, 2, 3), q), frame(Vec3(1, 2, 3), -q), true},
      {"identity and its negation", Frame3(), frame(Vec3(), Vec4(-1, 0, 0, 0)), true},
      {"NaN translation", frame(Vec3(kNaN, 0, 0), q), frame(Vec3(kNaN, 0, 0), q), false},
      {"moved by an ulp", frame(Vec3(1, 2, 3), q),
       frame(Vec3(std::nextafter(1.0, 2.0), 2, 3), q), false},
      {"partly negated quaternion", frame(Vec3(), q), frame(Vec3(), Vec4(-q.x, -q.y, q.z, q.w)), false},
      {"other rotation", frame(Vec3(), q), Frame3(), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isSameFrame(c.a, c.b), c.same);
    EXPECT_EQ(isSameFrame(c.b, c.a), c.same);
  }
}

// At the first call there is no known frame to compare with, so it counts as a change. The second
// finds the same frame and stays silent.
TEST(OriginTreeTest, NeverReadOriginAnnouncesItsFirstInvalidationOnly) {
  ORootOrigin root;
  QSignalSpy spy(&root, &OLocatableOrigin::referenceFromLocalChanged);
  root.invalidateReferenceFromLocal();
  root.invalidateReferenceFromLocal();
  EXPECT_EQ(spy.count(), 1);

  // A read fills the cache silently, so an unchanged frame is not announced.
  ORootOrigin read;
  QSignalSpy readSpy(&read, &OLocatableOrigin::referenceFromLocalChanged);
  EXPECT_EQ(read.referenceFromLocal(), Frame3());
  read.invalidateReferenceFromLocal();
  EXPECT_EQ(readSpy.count(), 0);
}

TEST(OriginTreeTest, OffsetIsTakenInTheParentsAxes) {
  ORootOrigin root;
  OChildOrigin parent;
  parent.setParentOrigin(&root);
  parent.setParentFromLocal(Frame3(Vec3(5, 6, 7), Rotation3::about_z(M_PI / 2)));
  OOffsetOrigin child;
  child.setParentOrigin(&parent);
  child.setOffset(Vec3(10, 0, 0));
  // The quarter turn carries the offset's x onto y: (5, 6, 7) + (0, 10, 0) = (5, 16, 7). The
  // tolerance is needed because cos(M_PI / 2) is not exactly 0 in doubles.
  expectNear(child.referenceFromLocal().t, Vec3(5, 16, 7), 1e-12);
  expectNear(parent.relativeOriginOf(&child), Vec3(10, 0, 0), 1e-12);
  // A quarter turn maps axes onto axes but still is not aligned; turning about z leaves only the z
  // axes in agreement.
  EXPECT_FALSE(root.isAxisAligned(&child));
  EXPECT_TRUE(root.isZAxisAligned(&child, 1e-12));
}

TEST(OriginTreeTest, SameOffsetIsSilentAndNewOffsetMovesTheFrameFirst) {
  ORootOrigin root;
  OOffsetOrigin origin;
  origin.setParentOrigin(&root);
  origin.setOffset(Vec3(1, 2, 3));
  SignalRecorder recorder(&origin);
  origin.setOffset(Vec3(1, 2, 3));
  EXPECT_TRUE(recorder.names.isEmpty());

  QSignalSpy offsetSpy(&origin, &OOffsetOrigin::offsetChanged);
  origin.setOffset(Vec3(4, 5, 6));
  // The frame moves before the offset is announced, so a slot on offsetChanged already reads the
  // new frame.
  EXPECT_EQ(recorder.names, QStringList({"referenceFromLocalChanged", "offsetChanged"}));
  ASSERT_EQ(offsetSpy.count(), 1);
  EXPECT_EQ(offsetSpy.at(0).at(0).value<Vec3>(), Vec3(4, 5, 6));
  EXPECT_EQ(origin.referenceFromLocal().t, Vec3(4, 5, 6));
}

TEST(OriginTreeTest, NegatedQuaternionIsNoChangeOfParentFromLocal) {
  ORootOrigin root;
  OChildOrigin child;
  child.setParentOrigin(&root);
  const Vec4 q = geode::normalized(Vec4(0.5, 0.5, 0.1, -0.2));
  child.setParentFromLocal(frame(Vec3(1, 1, 1), q));
  SignalRecorder recorder(&child);
  // Compared number by number, -q would look like a change and set off a needless wave below the
  // child.
  child.setParentFromLocal(frame(Vec3(1, 1, 1), -q));
  EXPECT_TRUE(recorder.names.isEmpty());
  child.setParentFromLocal(frame(Vec3(1, 1, 2), q));
  EXPECT_EQ(recorder.names, QStringList({"referenceFromLocalChanged", "parentFromLocalChanged"}));
}

TEST(OriginTreeTest, ChangeTravelsDepthFirstAndStopsAtUnchangedNodes) {
  // root -> a -> {b -> d, c}; c sits on a with a frame of its own.
  ORootOrigin root;
  OOffsetOrigin a, b, d;
  OChildOrigin c;
  // Watched before the tree is built, so each name is logged before the
  // origin's children hear of the change.
  WaveLog log;
  log.watch(a, "a");
  log.watch(b, "b");
  log.watch(c, "c");
  log.watch(d, "d");
  a.setParentOrigin(&root);
  b.setParentOrigin(&a);
  d.setParentOrigin(&b);
  // Attached to a after b, so c hears of a's change only once b's whole branch is done.
  c.setParentOrigin(&a);
  b.setOffset(Vec3(0, 1, 0));
  d.setOffset(Vec3(0, 0, 1));
  c.setParentFromLocal(Frame3(Vec3(3, 0, 0), Rotation3::about_x(0.5)));
  log.names.clear();
  QSignalSpy offsetSpy(&a, &OOffsetOrigin::offsetChanged);

  a.setOffset(Vec3(10, 0, 0));
  EXPECT_EQ(log.names, QStringList({"a", "b", "d", "c"}));
  EXPECT_EQ(offsetSpy.count(), 1);
  // Offsets add up along the path: (10, 0, 0) + (0, 1, 0) + (0, 0, 1). The turn c has of its own
  // does not affect where it sits, so its x is 10 + 3 = 13.
  expectNear(d.referenceFromLocal().t, Vec3(10, 1, 1), 1e-12);
  expectNear(c.referenceFromLocal().t, Vec3(13, 0, 0), 1e-12);

  log.names.clear();
  a.setOffset(Vec3(10, 0, 0));
  EXPECT_TRUE(log.names.isEmpty());
  EXPECT_EQ(offsetSpy.count(), 1);

  // Moving b to a parent at the same place announces nothing below it.
  OOffsetOrigin twin;
  twin.setParentOrigin(&root);
  twin.setOffset(Vec3(10, 0, 0));
  log.names.clear();
  // Both a and twin stand at (10, 0, 0), so b comes out at the (10, 1, 0) it had before and the
  // wave ends there.
  b.setParentOrigin(&twin);
  EXPECT_TRUE(log.names.isEmpty());
  // ... and b now follows its new parent, no longer a.
  twin.setOffset(Vec3(20, 0, 0));
  EXPECT_EQ(log.names, QStringList({"b", "d"}));
  log.names.clear();
  a.setOffset(Vec3(30, 0, 0));
  EXPECT_EQ(log.names, QStringList({"a", "c"}));
}

TEST(OriginTreeTest, DestroyedParentGivesNaNAfterTheNextSync) {
  ORootOrigin root;
  auto parent = std::make_unique<OOffsetOrigin>();
  parent->setParentOrigin(&root);
  parent->setOffset(Vec3(1, 2, 3));
  OOffsetOrigin child;
  child.setParentOrigin(parent.get());
  child.setOffset(Vec3(1, 0, 0));
  QSignalSpy spy(&child, &OLocatableOrigin::referenceFromLocalChanged);

  // Losing the parent only clears the pointer. The child keeps its last frame, (1, 2, 3) + (1, 0,
  // 0) = (2, 2, 3), and sends no signal until it is synced.
  parent.reset();
  EXPECT_EQ(child.parentOrigin(), nullptr);
  EXPECT_EQ(child.referenceFromLocal().t, Vec3(2, 2, 3));
  EXPECT_EQ(spy.count(), 0);

  child.syncParentOrigin();
  EXPECT_TRUE(isNaN(child.referenceFromLocal().t));
  EXPECT_EQ(child.referenceFromLocal().r, Rotation3());
  EXPECT_EQ(spy.count(), 1);
  // A NaN frame never equals itself, so every sync announces it again.
  child.syncParentOrigin();
  EXPECT_EQ(spy.count(), 2);

  child.setParentOrigin(&root);
  EXPECT_EQ(child.referenceFromLocal().t, Vec3(1, 0, 0));
}

// A missing parent shows only after a sync, so an identity frame is no proof that an origin is
// attached.
TEST(OriginTreeTest, NewRelativeOriginIsIdentityUntilItsFirstSync) {
  ORelativeOrigin origin;
  EXPECT_EQ(origin.referenceFromLocal(), Frame3());
  origin.syncParentOrigin();
  EXPECT_TRUE(isNaN(origin.referenceFromLocal().t));
}

TEST(OriginTreeTest, VariantWithoutOriginStopsFollowingAfterOneLastLook) {
  ORootOrigin root;
  OOffsetOrigin parent;
  parent.setParentOrigin(&root);
  OOffsetOrigin child;
  child.setParentOrigin(QVariant::fromValue(&parent));
  EXPECT_EQ(child.parentOrigin(), &parent);

  parent.setOffset(Vec3(1, 0, 0));
  EXPECT_EQ(child.referenceFromLocal().t, Vec3(1, 0, 0));

  QObject notAnOrigin;
  // None of the three holds an origin: a number, a QObject of another kind and an invalid variant.
  // The old parent is still returned afterwards, so parentOrigin() does not tell whether the child
  // is following it.
  for (const QVariant& var : {QVariant(5), QVariant::fromValue(&notAnOrigin), QVariant()}) {
    SCOPED_TRACE(var.typeName() ? var.typeName() : "invalid");
    child.setParentOrigin(var);
    EXPECT_EQ(child.parentOrigin(), &parent);
  }
  // The child stays at x = 1 while the parent goes to 2, until detachParent() reads the parent
  // once more.
  parent.setOffset(Vec3(2, 0, 0));
  EXPECT_EQ(child.referenceFromLocal().t, Vec3(1, 0, 0));
  // The last look takes the parent's current frame.
  child.detachParent();
  EXPECT_EQ(child.referenceFromLocal().t, Vec3(2, 0, 0));
}

TEST(OriginTreeTest, QueriesWithVariants) {
  ORootOrigin root;
  OChildOrigin turned;
  turned.setParentOrigin(&root);
  turned.setParentFromLocal(Frame3(Vec3(1, 2, 3), Rotation3::about_z(0.3)));
  OOffsetOrigin shifted;
  shifted.setParentOrigin(&turned);
  shifted.setOffset(Vec3(4, 0, 0));
  QObject notAnOrigin;

  // An origin seen from itself.
  const Frame3 self = turned.from(QVariant::fromValue(&turned));
  expectNear(self.t, Vec3(), 1e-12);
  // The scalar part may come out as 1 or -1, both the identity, so only its size is compared.
  EXPECT_NEAR(std::abs(self.r.s()), 1, 1e-15);
  expectNear(self.r.v(), Vec3(), 1e-12);

  // A variant holding a derived pointer type counts, and so does QObject*.
  expectNear(turned.relativeOrigin(QVariant::fromValue(&shifted)), Vec3(4, 0, 0), 1e-12);
  expectNear(turned.relativeOrigin(QVariant::fromValue<QObject*>(&shifted)), Vec3(4, 0, 0), 1e-12);
  EXPECT_FALSE(root.isAxisAligned(QVariant::fromValue(&shifted)));
  OOffsetOrigin moved;
  moved.setParentOrigin(&root);
  moved.setOffset(Vec3(1, 2, 3));
  EXPECT_TRUE(root.isAxisAligned(QVariant::fromValue(&moved)));
  EXPECT_TRUE(moved.isAxisAligned(QVariant::fromValue(&root)));

  for (const QVariant& var : {QVariant(5.0), QVariant::fromValue(&notAnOrigin), QVariant()}) {
    SCOPED_TRACE(var.typeName() ? var.typeName() : "invalid");
    EXPECT_TRUE(isNaN(turned.relativeOrigin(var)));
    const Frame3 f = turned.from(var);
    EXPECT_TRUE(isNaN(f.t));
    EXPECT_EQ(f.r, Rotation3());
    EXPECT_FALSE(turned.isAxisAligned(var));
  }
}

TEST(OriginTreeTest, ZAxisAlignmentHonoursTheTolerance) {
  ORootOrigin root;
  struct Case {
    const char* name;
    Rotation3 rotation;
    double tolerance;
    bool aligned;
  } kCases[] = {
      {"turned about z", Rotation3::about_z(1.0), 0, true},
      {"tilted within tolerance", Rotation3::about_x(0.001), 0.0011, true},
      {"tilted beyond tolerance", Rotation3::about_x(0.001), 0.0009, false},
      {"tilted about y beyond", Rotation3::about_y(-0.01), 0.009, false},
      {"upside down", Rotation3::about_x(M_PI), 1.9, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OChildOrigin child;
    child.setParentOrigin(&root);
    child.setParentFromLocal(Frame3(Vec3(7, 8, 9), c.rotation));
    EXPECT_EQ(root.isZAxisAligned(&child, c.tolerance), c.aligned);
  }
  EXPECT_FALSE(root.isZAxisAligned(nullptr, 1));
}

TEST(OriginTreeTest, LocalFromReferenceInvertsTheFrame) {
  ORootOrigin root;
  OChildOrigin child;
  child.setParentOrigin(&root);
  // With both a turn and a shift, the inverse must undo the shift before the turn; merely flipping
  // the signs of both would not bring p back.
  child.setParentFromLocal(Frame3(Vec3(1, -2, 3), Rotation3::from_angle_axis(0.7, Vec3(1, 2, 3))));
  const Vec3 p(4, 5, 6);
  expectNear(child.localFromReference() * (child.referenceFromLocal() * p), p, 1e-12);
}

}  // namespace

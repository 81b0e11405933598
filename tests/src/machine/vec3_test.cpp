// The observable three-component value: which signals a change emits, NaN
// handling, following and the debug form.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>

#include "machine/OVec3.h"
#include "support/signal_recorder.h"

namespace {

TEST(Vec3Test, ChangedComponentsSignalInOrderThenAnyChangedOnce) {
  struct Case {
    geode::Vec3 start, value;
    QStringList emitted;
  };
  const Case kCases[] = {
      {{0, 0, 0}, {1, 2, 3}, {"xChanged", "yChanged", "zChanged", "anyChanged"}},
      {{0, 0, 0}, {0, 5, 0}, {"yChanged", "anyChanged"}},
      {{1, 2, 3}, {1, 2, 3}, {}},
      {{NAN, 0, 0}, {NAN, 0, 0}, {"xChanged", "anyChanged"}},  // NaN is never equal
  };
  for (const Case& c : kCases) {
    OVec3 vec(c.start);
    // Recording starts after construction, so the list holds just what the change itself emits.
    SignalRecorder recorder(&vec);
    QObject::connect(&vec, &OVec3::anyChanged, [&vec](OVec3* const sender) { EXPECT_EQ(sender, &vec); });
    vec.set(c.value);
    EXPECT_EQ(recorder.names, c.emitted);
    // Assignment behaves as set.
    OVec3 assigned(c.start);
    SignalRecorder assignedRecorder(&assigned);
    // Assigning a plain vector must go through the same signals as set, including silence when
    // nothing differs.
    assigned = c.value;
    EXPECT_EQ(assignedRecorder.names, c.emitted);
  }
}

TEST(Vec3Test, SingleComponentSettersCarryTheNewValue) {
  OVec3 vec;
  QSignalSpy y(&vec, &OVec3::yChanged);
  QSignalSpy any(&vec, &OVec3::anyChanged);
  vec.setY(4.5);
  // Repeating the value must stay silent, so both spies still count one emission afterwards.
  vec.setY(4.5);
  ASSERT_EQ(y.count(), 1);
  EXPECT_EQ(y.first().first().toDouble(), 4.5);
  EXPECT_EQ(any.count(), 1);
  vec.setX(NAN);
  vec.setX(NAN);
  // One emission came from setY. Each setX(NAN) adds another, because NaN differs from the NaN
  // already stored: 1 + 2 = 3.
  EXPECT_EQ(any.count(), 3);
}

TEST(Vec3Test, ConversionsComparisonAndComponents) {
  const OVec3 vec(geode::Vec3(1, -2, 3.5));
  EXPECT_EQ(vec.toVec3(), geode::Vec3(1, -2, 3.5));
  EXPECT_EQ(vec.component(0), 1);
  EXPECT_EQ(vec.component(1), -2);
  EXPECT_EQ(vec.component(2), 3.5);
  EXPECT_TRUE(vec == OVec3(geode::Vec3(1, -2, 3.5)));
  EXPECT_FALSE(vec == OVec3(geode::Vec3(1, -2, 3)));
  // Equality follows floating-point rules, so a value holding NaN is unequal even to itself.
  const OVec3 nan(geode::Vec3(NAN, 0, 0));
  EXPECT_FALSE(nan == nan);
}

TEST(Vec3Test, AFollowerTakesEveryChangedComponent) {
  OVec3 source, target(geode::Vec3(9, 9, 9));
  OVec3::follow(&source, &target);
  source.set(1, 9, 3);  // y unchanged in the source: the target keeps its own
  EXPECT_EQ(target.toVec3(), geode::Vec3(1, 9, 3));
  // A single-component change reaches the target too, and leaves its x and z as the earlier set
  // put them.
  source.setY(-4);
  EXPECT_EQ(target.toVec3(), geode::Vec3(1, -4, 3));
}

TEST(Vec3Test, DebugFormHasNoExtraBlanks) {
  QString text;
  // The temporary stream lives until the end of the statement, so its output has reached the text
  // before the comparison. Turning spacing off here leaves the blanks after the commas as the
  // value's own.
  QDebug(&text).nospace() << OVec3(geode::Vec3(1, 2, 3));
  EXPECT_EQ(text, "{1, 2, 3}");
}

}  // namespace

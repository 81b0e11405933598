// The machine flags, observable coordinates and the tool offset.
#include "link/OMachineCoordinates.h"
#include "link/OMachineState.h"
#include "link/OTinyGCoord.h"
#include "link/OToolOffset.h"

#include "support/signal_recorder.h"
#include "support/not_a_number.h"
#include "link_test_support.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <limits>

namespace {

using test_support::kNaN;

// Each case works on a fresh object and calls the setter three times: with the value already held,
// with the opposite value, and with that opposite value again. The middle call is the one that may
// signal.
TEST(MachineStateTest, EachFlagSignalsOnlyWhenItChanges) {
  struct Case {
    const char* name;
    // Member pointers let one test body serve the whole table, so a new flag needs a row here and
    // no code of its own.
    void (OMachineState::*set)(bool);
    bool (OMachineState::*get)() const;
    // The value a new object holds; idle is the one flag in the table that starts true.
    bool initial;
  };
  const Case kCases[] = {
      {"connectedChanged", &OMachineState::setConnected, &OMachineState::connected, false},
      {"initializingChanged", &OMachineState::setInitializing, &OMachineState::initializing, false},
      {"homedChanged", &OMachineState::setHomed, &OMachineState::homed, false},
      {"idleChanged", &OMachineState::setIdle, &OMachineState::idle, true},
      {"interlockChanged", &OMachineState::setInterlock, &OMachineState::interlock, false},
      {"estopChanged", &OMachineState::setEstop, &OMachineState::estop, false},
      {"escRebootingChanged", &OMachineState::setEscRebooting, &OMachineState::escRebooting, false},
      {"vfdlockChanged", &OMachineState::setVfdlock, &OMachineState::vfdlock, false},
      {"vfdlock2Changed", &OMachineState::setVfdlock2, &OMachineState::vfdlock2, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OMachineState flags;
    EXPECT_EQ((flags.*c.get)(), c.initial);
    // Attached after the initial value is checked, so the recorder sees just the three setter
    // calls that follow.
    SignalRecorder recorder(&flags);
    (flags.*c.set)(c.initial);
    (flags.*c.set)(!c.initial);
    (flags.*c.set)(!c.initial);
    // The joined text must equal a single name. Had the first or third call signalled too, it
    // would read "homedChanged homedChanged" and fail.
    EXPECT_EQ(text(recorder.names), QString(c.name));
    EXPECT_EQ((flags.*c.get)(), !c.initial);
  }
}

// A new object already holds the reset values, so its reset is silent. Moving connected and idle
// away from them makes the second reset signal exactly these two, connected before idle.
TEST(MachineStateTest, ResetSignalsOnlyTheFlagsThatChange) {
  OMachineState flags;
  SignalRecorder recorder(&flags);
  flags.reset();
  EXPECT_TRUE(recorder.names.isEmpty());

  flags.setConnected(true);
  flags.setIdle(false);
  // Created after setIdle(false), so the one signal counted comes from reset, and its argument is
  // the new value, true.
  QSignalSpy idle(&flags, &OMachineState::idleChanged);
  recorder.names.clear();
  flags.reset();
  EXPECT_EQ(text(recorder.names), "connectedChanged idleChanged");
  ASSERT_EQ(idle.count(), 1);
  EXPECT_TRUE(idle.at(0).at(0).toBool());
}

// All nine flags are first moved away from their defaults, so that disconnected has something to
// change in each. The expected text also fixes the order of the signals, with idle last.
TEST(MachineStateTest, DisconnectedClearsEveryFlagButIdle) {
  OMachineState flags;
  for (auto set : {&OMachineState::setConnected, &OMachineState::setInitializing,
                   &OMachineState::setHomed, &OMachineState::setInterlock,
                   &OMachineState::setVfdlock, &OMachineState::setVfdlock2,
                   &OMachineState::setEstop, &OMachineState::setEscRebooting})
    (flags.*set)(true);
  // Idle is handled apart from the loop because its default is true: false is the value that makes
  // its return visible as a signal.
  flags.setIdle(false);
  SignalRecorder recorder(&flags);
  flags.disconnected();
  EXPECT_EQ(text(recorder.names),
            "connectedChanged initializingChanged homedChanged interlockChanged vfdlockChanged "
            "vfdlock2Changed estopChanged escRebootingChanged idleChanged");
  EXPECT_TRUE(flags.idle());
  EXPECT_FALSE(flags.connected() || flags.estop() || flags.homed());
}

class MachineCoordinatesTest : public testing::Test {
protected:
  // X, Y and Z start at 1, 2 and 3; the rotary axes start as NaN, which stands for an unset axis.
  // The recorder below takes the address of this member, so it has to stay declared after it.
  OMachineCoordinates coords{qvd::MachineCoordinates(geode::Vec3(1, 2, 3), geode::Vec3(kNaN, kNaN, kNaN))};
  SignalRecorder recorder{&coords};
};

// A plain comparison would find NaN different from NaN and signal on setA. There is no tolerance
// either: going from 1.0 to 1.0000001 counts as a change.
TEST_F(MachineCoordinatesTest, SingleAxisComparesExactlyWithNaNEqualToNaN) {
  coords.setA(kNaN);
  coords.setX(1.0);
  EXPECT_TRUE(recorder.names.isEmpty());
  QSignalSpy x(&coords, &OMachineCoordinates::xChanged);
  coords.setX(1.0000001);
  EXPECT_EQ(text(recorder.names), "xChanged anyChanged");
  ASSERT_EQ(x.count(), 1);
  EXPECT_EQ(x.at(0).at(0).toDouble(), 1.0000001);
}

// Set compares all six axes and closes with one anyChanged, while setReported applies axis by axis
// and sends anyChanged after each axis that changed. A listener to anyChanged therefore runs three
// times for the same kind of move.
TEST_F(MachineCoordinatesTest, WholeSetSignalsAnyChangedOnceButReportedAxesEachTime) {
  coords.set(5, 6, 7, kNaN, kNaN, kNaN);
  EXPECT_EQ(text(recorder.names), "xChanged yChanged zChanged anyChanged");
  recorder.names.clear();
  coords.setReported(OTinyGCoord(8, 9, 10));
  EXPECT_EQ(text(recorder.names), "xChanged anyChanged yChanged anyChanged zChanged anyChanged");
}

// NaN in a report means that the controller said nothing about the axis: Z stays 3 and sends no
// signal, while A goes from unset to 90.
TEST_F(MachineCoordinatesTest, ReportedUnsetAxesKeepTheStoredValue) {
  coords.setReported(OTinyGCoord(5, kNaN, kNaN, 90, kNaN, kNaN));
  EXPECT_EQ(coords.x(), 5.0);
  EXPECT_EQ(coords.z(), 3.0);
  EXPECT_EQ(coords.a(), 90.0);
  EXPECT_EQ(text(recorder.names), "xChanged anyChanged aChanged anyChanged");
}

// Null and the string "7" are no numbers, so Y stays 2, and a Z of 3 equals the stored value. An
// empty object, an array and a bare number change nothing at all.
TEST_F(MachineCoordinatesTest, FromJsonReadsNumbersOfANonEmptyObject) {
  struct Case {
    QJsonValue value;
    const char* signalNames;
    double x;
    double y;
  };
  const Case kCases[] = {
      {QJsonDocument::fromJson(R"({"x":5,"y":null})").object(), "xChanged anyChanged", 5, 2},
      {QJsonDocument::fromJson(R"({"y":"7","z":3})").object(), "", 1, 2},
      {QJsonObject(), "", 1, 2},
      {QJsonArray{1, 2, 3}, "", 1, 2},
      {QJsonValue(4.0), "", 1, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.signalNames);
    // The first case moves X to 5, so the start values are put back for each case; the clear then
    // drops the signals this causes.
    coords.set(1, 2, 3, kNaN, kNaN, kNaN);
    recorder.names.clear();
    coords.fromJson(c.value);
    EXPECT_EQ(text(recorder.names), QString(c.signalNames));
    EXPECT_EQ(coords.x(), c.x);
    EXPECT_EQ(coords.y(), c.y);
  }
}

// A, B and C are unset from the start and stay silent. The second reset finds NaN everywhere and
// sends nothing, not even anyChanged.
TEST_F(MachineCoordinatesTest, ResetUnsetsEveryAxisWithOneAnyChanged) {
  coords.reset();
  EXPECT_EQ(text(recorder.names), "xChanged yChanged zChanged anyChanged");
  EXPECT_TRUE(std::isnan(coords.x()));
  recorder.names.clear();
  coords.reset();
  EXPECT_TRUE(recorder.names.isEmpty());
}

// The copy equals its source although both hold NaN axes. The bind with a null source must leave
// the earlier binding working, since the later change of Y still has to reach the target.
TEST_F(MachineCoordinatesTest, AssignmentAndBindingFollowTheSource) {
  OMachineCoordinates target(qvd::MachineCoordinates::unspecified());
  EXPECT_NE(target, coords);
  target = coords;
  EXPECT_EQ(target, coords);

  OMachineCoordinates::bind(&coords, &target);
  OMachineCoordinates::bind(nullptr, &target);
  coords.setY(-4);
  EXPECT_EQ(target.y(), -4.0);
  const qvd::MachineCoordinates values = target;
  EXPECT_EQ(values.xyz, geode::Vec3(1, -4, 3));
  EXPECT_EQ(target.component(1), -4.0);
}

TEST_F(MachineCoordinatesTest, DebugOutputShowsUnsetAxesAsNan) {
  OMachineCoordinates partial(geode::Vec3(1, 2, kNaN), geode::Vec3(kNaN, kNaN, kNaN));
  QString out;
  // The temporary QDebug has written its text by the end of the statement; it may leave a blank at
  // the end, hence the trimming below.
  QDebug(&out) << partial;
  EXPECT_EQ(out.trimmed(), "(1,2,nan,nan,nan,nan)");
}

// From a vector the offset is Z with its sign turned: -30 gives 30. Without a finite value the
// JSON form is null.
TEST(ToolOffsetTest, OnlyAFiniteValueIsValid) {
  struct Case {
    OToolOffset offset;
    bool valid;
    QJsonValue json;
  };
  const Case kCases[] = {
      {OToolOffset(), false, QJsonValue()},
      {OToolOffset(12.5), true, QJsonValue(12.5)},
      {OToolOffset(kNaN), false, QJsonValue()},
      {OToolOffset(std::numeric_limits<double>::infinity()), false, QJsonValue()},
      {OToolOffset(geode::Vec3(1, 2, -30)), true, QJsonValue(30.0)},
      {OToolOffset(geode::Vec3(1, 2, kNaN)), false, QJsonValue()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.offset.value());
    EXPECT_EQ(c.offset.valid(), c.valid);
    EXPECT_EQ(c.offset.toJson(), c.json);
  }
}

// An offset without a value behaves like NaN: == is false and != is true, even between two default
// ones. Code that looks for a change by != will see one each time.
TEST(ToolOffsetTest, InvalidOffsetsAreNeverEqual) {
  EXPECT_FALSE(OToolOffset() == OToolOffset());
  EXPECT_TRUE(OToolOffset() != OToolOffset());
  EXPECT_TRUE(OToolOffset(3) == OToolOffset(3));
  EXPECT_TRUE(OToolOffset(3) != OToolOffset(3.5));
  EXPECT_TRUE(OToolOffset(3) != OToolOffset());
}

TEST(ToolOffsetTest, RegisteredConverterTurnsAVariantIntoJson) {
  OToolOffset::registerMetaType();
  OToolOffset::registerMetaType();  // twice is harmless
  // The variant holds an OToolOffset, so asking it for a QJsonValue works through the converter
  // registered above.
  EXPECT_EQ(QVariant::fromValue(OToolOffset(-2.25)).value<QJsonValue>(), QJsonValue(-2.25));
  EXPECT_EQ(QVariant::fromValue(OToolOffset()).value<QJsonValue>(), QJsonValue());
}

}  // namespace

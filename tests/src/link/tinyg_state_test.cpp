/*
 * Checks how OTinyGState turns received JSON objects and direct setter calls into stored values
 * and change signals. A large table drives the parsing: deliver() parses a message and hands it to
 * the matching reader, a SignalRecorder lists the signals that follow, and an optional check looks
 * at the stored result. The remaining tests cover reset(), disconnected() and the setters' own
 * rule for what counts as a change. Signal order is compared as well as content, so a recorder has
 * to be attached after the setup messages and before the call under test.
 */
#include "link/OTinyGState.h"

#include "support/signal_recorder.h"
#include "support/not_a_number.h"
#include "link_test_support.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

using test_support::kNaN;

// One received object, as the driver hands it over: "sr", "r", "prb" or "er"
// with the object's text.
struct Message {
  // Compared as plain text in deliver(); a name outside the four known ones fails the test instead
  // of passing without any input.
  const char* reader;
  const char* json;
};

// Picks the reader by name, so that a table row can mix report kinds, for example a probe report
// as setup and a status report as input.
void deliver(OTinyGState& state, const Message& message) {
  // Malformed text gives a null document and so an empty object. A typing error in a row's JSON
  // therefore behaves like an empty report and shows up just as missing signals.
  const QJsonObject object = QJsonDocument::fromJson(message.json).object();
  const QString reader = message.reader;
  if (reader == "sr")
    state.parseStatusReport(object);
  else if (reader == "r")
    state.parseResponse(object);
  else if (reader == "prb")
    state.parseProbeReport(object);
  else if (reader == "er")
    state.parseExceptionReport(object);
  else
    ADD_FAILURE() << "no reader " << message.reader;
}

// QJsonObject does not keep the order of keys in the text, so the expected sequences come from the
// order in which a reader looks up its keys. The first row shows this by listing its keys in
// nearly the reverse order. Despite the general rule, stat is signalled even when its value stays
// the same, which has a row of its own.
TEST(TinyGStateTest, ReadersSignalOnlyWhatChangedInKeyOrder) {
  struct Case {
    const char* name;
    std::vector<Message> before;  // brings the model to the case's start
    Message input;
    // Names separated by single spaces; an empty string demands that the input emits nothing.
    const char* signalNames;  // emitted by input, in order
    // May be nullptr where the signals alone decide the case; the loop tests for that before
    // calling it.
    std::function<void(const OTinyGState&)> check;
  };
  // Coordinates change on a grid: from 1.0, a report of 1.0001 is dropped, while 1.0006 is stored
  // unrounded. The work position is machine position minus offset, so 10, 20, 5 less 1, 2, 3 gives
  // 9, 18, 2, and it stays empty until x, y and z all have an offset. In the override row, mpox 11
  // first derives x as 10 and posx then makes it 50, hence posChanged twice.
  const Case kCases[] = {
      {"every status key, in the documented order",
       {},
       {"sr", R"({"stat":5,"prbe":2,"mark":12,"home":1,"mots":1,"path":2,"plan":1,"momo":1,
                  "frmo":0,"dist":1,"coor":3,"unit":0,"spo":0.5,"fro":0.8,"feed":300,"vel":12,
                  "sps":9000,"spc":1,"g55x":4,"posx":3,"ofsx":2,"mpox":1,"line":7})"},
       "lineNumberChanged mposChanged ofsChanged posChanged g55Changed spindleModeChanged "
       "spindleSpeedChanged velocityChanged feedrateChanged feedrateOverrideChanged "
       "spindleSpeedOverrideChanged unitsChanged coordinateSystemChanged distanceModeChanged "
       "feedrateModeChanged motionModeChanged arcPlaneModeChanged pathModeChanged "
       "motionStateChanged stateChanged homingStateChanged probingStateChanged markMessage",
       [](const OTinyGState& s) {
         EXPECT_EQ(s.lineNumber(), 7);
         // The reported number 3 selects G56; in the reset test 4 selects G57.
         EXPECT_EQ(s.coordinateSystem(), OTinyGState::G56);
         // Zero differs from the initial value 1, otherwise unitsChanged would be absent from the
         // expected list.
         EXPECT_EQ(s.units(), 0);
         EXPECT_EQ(s.state(), 5);
         EXPECT_EQ(s.probingState(), 2);
         // Just the reported axis is printed, with three decimals; axes never reported are left
         // out rather than shown as 0.
         EXPECT_EQ(s.g55().toString(), "{X 4.000}");
         EXPECT_EQ(s.spindleSpeedOverride(), 0.5);
       }},
      {"a move below the grid keeps the stored value",
       {{"sr", R"({"mpox":1.0})"}},
       {"sr", R"({"mpox":1.0001})"},
       "",
       [](const OTinyGState& s) { EXPECT_EQ(s.mpos().x(), 1.0); }},
      {"a move on the grid stores the new value",
       {{"sr", R"({"mpox":1.0})"}},
       {"sr", R"({"mpox":1.0006})"},
       "mposChanged",
       [](const OTinyGState& s) { EXPECT_EQ(s.mpos().x(), 1.0006); }},
      {"a null axis is skipped",
       {{"sr", R"({"mpox":1.0})"}},
       {"sr", R"({"mpox":null,"mpoy":"2"})"},
       "",
       [](const OTinyGState& s) { EXPECT_EQ(s.mpos().toString(), "{X 1.000}"); }},
      {"a null velocity reads as 0",
       {{"sr", R"({"vel":5})"}},
       {"sr", R"({"vel":null})"},
       "velocityChanged",
       [](const OTinyGState& s) { EXPECT_EQ(s.velocity(), 0.0); }},
      {"an unchanged state is signalled again",
       {{"sr", R"({"stat":5})"}},
       {"sr", R"({"stat":5})"},
       "stateChanged",
       nullptr},
      {"a spindle number other than 0 or 1 is counter-clockwise",
       {},
       {"sr", R"({"spc":3})"},
       "spindleModeChanged",
       [](const OTinyGState& s) { EXPECT_EQ(s.spindleMode(), 2); }},
      {"a spindle mode or speed as text is ignored",
       {},
       {"sr", R"({"spc":"1","sps":"100"})"},
       "",
       nullptr},
      {"a null line number reads as 0",
       {{"sr", R"({"line":7})"}},
       {"sr", R"({"line":null})"},
       "lineNumberChanged",
       [](const OTinyGState& s) { EXPECT_EQ(s.lineNumber(), 0); }},
      {"the offset derives the work position before it is heard of",
       {{"sr", R"({"mpox":10,"mpoy":20,"mpoz":5})"}},
       {"sr", R"({"ofsx":1,"ofsy":2,"ofsz":3})"},
       "posChanged ofsChanged",
       [](const OTinyGState& s) { EXPECT_EQ(s.pos().toString(), "{X 9.000 Y 18.000 Z 2.000}"); }},
      {"no work position without every linear offset",
       {{"sr", R"({"mpox":10,"mpoy":20,"mpoz":5})"}},
       {"sr", R"({"ofsx":1,"ofsy":2})"},
       "ofsChanged",
       [](const OTinyGState& s) { EXPECT_TRUE(s.pos().isEmpty()); }},
      {"reported work position keys override the derived one",
       {{"sr", R"({"mpox":10,"mpoy":20,"mpoz":5,"ofsx":1,"ofsy":2,"ofsz":3})"}},
       {"sr", R"({"mpox":11,"posx":50})"},
       "posChanged mposChanged posChanged",
       [](const OTinyGState& s) { EXPECT_EQ(s.pos().toString(), "{X 50.000 Y 18.000 Z 2.000}"); }},
      {"homing of x, y and z with success homes the machine",
       {},
       {"r", R"({"hom":{"e":1,"x":1,"y":1,"z":1,"a":0}})"},
       "homingFlagsChanged homingStateChanged",
       [](const OTinyGState& s) {
         // The three homed axes set the three lowest bits, 1 + 2 + 4 = 7; a is reported as 0 and
         // adds nothing.
         EXPECT_EQ(s.homingFlags(), 7);
         EXPECT_EQ(s.homingState(), 1);
       }},
      {"homing without success leaves the machine unhomed",
       {},
       {"r", R"({"home":{"e":0,"x":1,"y":1,"z":1,"a":0}})"},
       "homingFlagsChanged homingStateChanged",
       [](const OTinyGState& s) {
         // The axis flags are taken over even though e is 0; success decides the homing state
         // alone.
         EXPECT_EQ(s.homingFlags(), 7);
         // A failed homing stores 0, which is distinct from the -1 that reset() restores.
         EXPECT_EQ(s.homingState(), 0);
       }},
      {"a plain number under home in a response changes nothing",
       {},
       {"r", R"({"home":1})"},
       "",
       nullptr},
      {"a failed probe unsets the probe coordinates before its state",
       {{"prb", R"({"e":1,"x":1,"y":2,"z":-3})"}},
       {"sr", R"({"prbe":0})"},
       "probeCoordinatesChanged probingStateChanged",
       [](const OTinyGState& s) { EXPECT_TRUE(s.probeCoordinates().isEmpty()); }},
      {"a successful probe report sets its state, then the coordinates",
       {},
       {"prb", R"({"e":1,"x":1,"z":-3})"},
       "probingStateChanged probeCoordinatesChanged",
       [](const OTinyGState& s) { EXPECT_EQ(s.probeCoordinates().toString(), "{X 1.000 Z -3.000}"); }},
      {"a mark message is passed on, not shown",
       {{"r", R"({"msg":"hello"})"}},
       {"r", R"({"msg":"@mark:17"})"},
       "markMessage",
       [](const OTinyGState& s) { EXPECT_EQ(s.message(), "hello"); }},
      {"a leading comma of a message is dropped",
       {},
       {"r", R"({"msg":",ok"})"},
       "messageChanged",
       [](const OTinyGState& s) { EXPECT_EQ(s.message(), "ok"); }},
      {"a routine kill note is not an error",
       {{"er", R"({"msg":"Limit hit"})"}},
       {"er", R"({"fb":100,"st":4,"msg":"Kill job - job killed"})"},
       "",
       [](const OTinyGState& s) { EXPECT_EQ(s.errorMessage(), "Limit hit"); }},
      {"an exception replaces the error message",
       {},
       {"er", R"({"msg":"Probe Feedhol"})"},
       "errorMessageChanged",
       [](const OTinyGState& s) { EXPECT_EQ(s.errorMessage(), "Probe Feedhol"); }},
      {"clr in a response clears the error message",
       {{"er", R"({"msg":"Limit hit"})"}},
       {"r", R"({"clr":null})"},
       "errorMessageChanged",
       [](const OTinyGState& s) { EXPECT_TRUE(s.errorMessage().isEmpty()); }},
      {"an empty tool table does not end the reading of the body",
       {},
       {"r", R"({"tofs":{},"tuid":{},"wdog":5,"msg":"tools","jogx":1,"clr":null})"},
       "wdogChanged messageChanged jogStarted",
       [](const OTinyGState& s) {
         // The empty tables emit no signal, yet the keys after them must still be read, as wdog
         // shows.
         EXPECT_TRUE(s.tofs().isEmpty());
         EXPECT_EQ(s.wdog(), 5);
       }},
      {"tool tables and fixtures are stored as maps",
       {},
       {"r", R"({"tuid":{"1":"abc"},"tofs":{"1":12.5},"fxa":{"n":1}})"},
       "fxaChanged tofsChanged tuidChanged",
       [](const OTinyGState& s) { EXPECT_EQ(s.tofs().value("1").toDouble(), 12.5); }},
      {"an empty user-data group keeps what was reported",
       {{"r", R"({"uda":{"0":1}})"}},
       {"r", R"({"uda":{},"udb":{"0":2}})"},
       "udbChanged",
       [](const OTinyGState& s) { EXPECT_EQ(s.uda().value("0").toInt(), 1); }},
      {"a work offset merges its numbers",
       {{"r", R"({"g56":{"x":1,"y":2}})"}},
       {"r", R"({"g56":{"x":5,"y":"7"},"g59":{"z":-1}})"},
       "g56Changed g59Changed",
       [](const OTinyGState& s) {
         // x is replaced by 5, while y arrives as text, is skipped and keeps its earlier 2.
         EXPECT_EQ(s.g56().toString(), "{X 5.000 Y 2.000}");
         EXPECT_EQ(s.g59().toString(), "{Z -1.000}");
       }},
      {"switch states come from ss or in, empty included",
       {{"r", R"({"ss":{"1":1}})"}},
       {"r", R"({"in":{}})"},
       "switchStateChanged",
       [](const OTinyGState& s) { EXPECT_TRUE(s.switchState().isEmpty()); }},
      {"several jog keys start one jog",
       {},
       {"r", R"({"jogx":1,"jogy":-1,"joga":2})"},
       "jogStarted",
       nullptr},
      {"a probe report inside a response is read",
       {},
       {"r", R"({"prb":{"e":0}})"},
       "probingStateChanged",
       nullptr},
      {"an empty status report does nothing", {}, {"sr", "{}"}, "", nullptr},
      {"an empty response does nothing", {}, {"r", "{}"}, "", nullptr},
      {"an empty probe report does nothing", {}, {"prb", "{}"}, "", nullptr},
      {"an exception report without a message does nothing", {}, {"er", R"({"st":20})"}, "", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new model for each row, so that values from one case cannot suppress signals in the next.
    OTinyGState state;
    for (const Message& message : c.before)
      deliver(state, message);
    // Attached after the setup messages, so their signals do not count towards the expected list.
    SignalRecorder recorder(&state);
    deliver(state, c.input);
    // The whole sequence must match, which also catches a signal that is repeated or comes too
    // early.
    EXPECT_EQ(text(recorder.names), QString(c.signalNames));
    if (c.check)
      c.check(state);
  }
}

// On a new model the coordinate sets are already empty, but reset() announces them anyway,
// together with the state. Other values, such as velocity or units, stay silent because they
// already hold their initial values.
TEST(TinyGStateTest, ResetSignalsEveryCoordinateSetEvenWhenUnset) {
  OTinyGState state;
  QSignalSpy mpos(&state, &OTinyGState::mposChanged);
  SignalRecorder recorder(&state);
  state.reset();
  EXPECT_EQ(text(recorder.names),
            "stateChanged mposChanged posChanged ofsChanged g55Changed g56Changed g57Changed "
            "g58Changed g59Changed");
  // An assertion rather than an expectation, since the next line reads the first recorded emission
  // and needs it to exist.
  ASSERT_EQ(mpos.count(), 1);
  EXPECT_TRUE(mpos.at(0).at(0).value<OTinyGCoord>().isEmpty());
}

TEST(TinyGStateTest, ResetReturnsToInitialValuesButKeepsMaps) {
  OTinyGState state;
  // The values differ from the initial ones, so that a field which reset() leaves out is noticed
  // below.
  deliver(state, {"sr", R"({"stat":5,"mots":1,"line":9,"coor":4,"mpox":1,"vel":3,"unit":0,
                            "fro":0.5,"home":1,"prbe":1})"});
  deliver(state, {"prb", R"({"e":1,"x":4})"});
  deliver(state, {"r", R"({"hom":{"e":1,"x":1,"y":1,"z":0},"uda":{"0":1},"msg":"m","wdog":2})"});
  deliver(state, {"er", R"({"msg":"bad"})"});
  state.reset();
  EXPECT_EQ(state.state(), -1);
  EXPECT_EQ(state.motionState(), 0);
  EXPECT_EQ(state.lineNumber(), 0);
  EXPECT_EQ(state.coordinateSystem(), OTinyGState::G57);  // not reset
  EXPECT_TRUE(state.mpos().isEmpty());
  EXPECT_EQ(state.velocity(), 0.0);
  EXPECT_EQ(state.units(), 1);
  EXPECT_EQ(state.feedrateOverride(), 1.0);
  EXPECT_EQ(state.homingState(), -1);
  EXPECT_EQ(state.homingFlags(), 0);
  EXPECT_EQ(state.probingState(), -1);
  EXPECT_TRUE(state.probeCoordinates().isEmpty());
  EXPECT_TRUE(state.message().isEmpty());
  EXPECT_TRUE(state.errorMessage().isEmpty());
  EXPECT_EQ(state.wdog(), 0);
  // The user-data map survives, unlike the message and wdog that came in the same response.
  EXPECT_EQ(state.uda().value("0").toInt(), 1);
}

TEST(TinyGStateTest, DisconnectedForgetsOnlyTheState) {
  OTinyGState state;
  deliver(state, {"sr", R"({"stat":4,"mpox":2})"});
  // The recorder gives the names and their order; this spy is needed for the value the signal
  // carries.
  QSignalSpy stateSpy(&state, &OTinyGState::stateChanged);
  SignalRecorder recorder(&state);
  state.disconnected();
  EXPECT_EQ(text(recorder.names), "stateChanged");
  ASSERT_EQ(stateSpy.count(), 1);
  EXPECT_EQ(stateSpy.at(0).at(0).toInt(), -1);
  // The last known position remains readable after the connection has ended.
  EXPECT_EQ(state.mpos().x(), 2.0);
}

// The expected list has four signals for nine calls: the repeated flags and message, and the three
// values that a new model already holds, emit nothing.
TEST(TinyGStateTest, SettersSignalOnlyOnChange) {
  OTinyGState state;
  SignalRecorder recorder(&state);
  state.setHomingFlags(7);
  state.setHomingFlags(0x107);  // only the low 8 bits count
  state.setVelocity(kNaN);
  state.setVelocity(kNaN);  // NaN never equals the stored value
  state.setProbingState(-1);
  state.setUnits(1);
  state.setMessage("x");
  state.setMessage("x");
  state.setCoordinateSystem(OTinyGState::G54);
  EXPECT_EQ(text(recorder.names), "homingFlagsChanged velocityChanged velocityChanged messageChanged");
  // The stored value is the masked one: 0x107 is 263, and its low 8 bits are 7.
  EXPECT_EQ(state.homingFlags(), 7);
}

TEST(TinyGStateTest, CoordinateSetterKeepsTheStoredValueWhenEqualOnTheGrid) {
  OTinyGState state;
  // Set before the spy exists, so this first change is not counted.
  state.setG57(OTinyGCoord(1, 2, 3));
  QSignalSpy spy(&state, &OTinyGState::g57Changed);
  state.setG57(OTinyGCoord(1.0004, 2, 3));
  state.setG57(OTinyGCoord(1.0004, 2, 3));
  EXPECT_EQ(spy.count(), 0);
  // The old value has to stay exactly 1.0. If 1.0004 had been stored, the next step to 1.0008
  // would be just 0.0004 away and would go unnoticed too.
  EXPECT_EQ(state.g57().x(), 1.0);
  // Drift in steps below the grid does not add up unnoticed.
  state.setG57(OTinyGCoord(1.0008, 2, 3));
  // Measured from the kept 1.0, the step is 0.0008, which is enough for a change.
  EXPECT_EQ(spy.count(), 1);
}

}  // namespace

// The modal state mirror: the controller's numbering converted, the work
// position derived, the interpreter state kept in step.
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

#include "machine/mill/OGCodeState.h"
#include "support/signal_recorder.h"

namespace {

// The mirror is connected to a controller state that the tests drive through its setters. The
// results are read straight after, with no event loop in between, so the reports must arrive
// directly. The mirror is declared second and so is destroyed before the controller it listens to.
class GCodeStateTest : public ::testing::Test {
protected:
  GCodeStateTest() { mirror.connectControllerState(&controller); }

  OTinyGState controller;
  OGCodeState mirror;
};

// Each table is checked at its known numbers and mostly at one outside them, which gives an empty
// optional rather than a default, so that the caller can ignore the report. Coordinate systems are
// the exception, having a fallback instead.
TEST(GCodeStateConversionTest, ControllerNumbersMapToTheInterpreterNumbering) {
  using S = OGCodeState;
  EXPECT_EQ(S::convertUnits(0), S::InchUnits);
  EXPECT_EQ(S::convertUnits(1), S::MillimeterUnits);
  EXPECT_EQ(S::convertUnits(5), std::nullopt);
  EXPECT_EQ(S::convertArcPlane(0), S::XYPlane);
  EXPECT_EQ(S::convertArcPlane(1), S::XZPlane);
  EXPECT_EQ(S::convertArcPlane(2), S::YZPlane);
  EXPECT_EQ(S::convertArcPlane(3), std::nullopt);
  // The firmware's path modes: 0 G61 exact path, 1 G61.1 exact stop, 2 G64.
  EXPECT_EQ(S::convertPathMode(0), S::ExactPath);
  EXPECT_EQ(S::convertPathMode(1), S::ExactStop);
  EXPECT_EQ(S::convertPathMode(2), S::ContinuousPath);
  EXPECT_EQ(S::convertPathMode(-1), std::nullopt);
  // Feed-rate modes: 0 G93, 1 G94, 2 G95.
  EXPECT_EQ(S::convertFeedrateMode(0), S::InverseTime);
  EXPECT_EQ(S::convertFeedrateMode(1), S::UnitsPerMinute);
  EXPECT_EQ(S::convertFeedrateMode(2), S::UnitsPerRevolution);
  EXPECT_EQ(S::convertFeedrateMode(3), std::nullopt);
  EXPECT_EQ(S::convertDistanceMode(0), S::Absolute);
  EXPECT_EQ(S::convertDistanceMode(1), S::Incremental);
  EXPECT_EQ(S::convertDistanceMode(2), std::nullopt);
  EXPECT_EQ(S::convertSpindleMode(0), S::SpindleOff);
  EXPECT_EQ(S::convertSpindleMode(1), S::SpindleCW);
  EXPECT_EQ(S::convertSpindleMode(2), S::SpindleCCW);
  EXPECT_EQ(S::convertSpindleMode(3), std::nullopt);
  // Here -1 is a valid number that stands for the unknown state, while for the path mode it lies
  // outside the table.
  EXPECT_EQ(S::convertHomingState(-1), S::HomingStateUnknown);
  EXPECT_EQ(S::convertHomingState(1), S::HomingStateHomed);
  EXPECT_EQ(S::convertHomingState(2), std::nullopt);
  EXPECT_EQ(S::convertProbingState(2), S::ProbingStateWaiting);
  EXPECT_EQ(S::convertProbingState(3), std::nullopt);
  // G53 has no counterpart among the interpreter's systems and is turned into G54, as is the
  // unlisted number 9.
  EXPECT_EQ(S::convertCoordSystem(OTinyGState::G53), S::G54);
  EXPECT_EQ(S::convertCoordSystem(OTinyGState::G54), S::G54);
  EXPECT_EQ(S::convertCoordSystem(OTinyGState::G55), S::G55);
  EXPECT_EQ(S::convertCoordSystem(OTinyGState::G59), S::G59);
  EXPECT_EQ(S::convertCoordSystem(OTinyGState::CoordSystem(9)), S::G54);
}

// These values hold before any controller report. The probe position starts as NaN, so it cannot
// be taken for a probed zero.
TEST_F(GCodeStateTest, StartsInTheInterpreterDefaults) {
  EXPECT_EQ(mirror.units(), OGCodeState::MillimeterUnits);
  EXPECT_EQ(mirror.arcPlaneMode(), OGCodeState::XYPlane);
  EXPECT_EQ(mirror.pathMode(), OGCodeState::ContinuousPath);
  EXPECT_EQ(mirror.feedrateMode(), OGCodeState::UnitsPerMinute);
  EXPECT_EQ(mirror.spindleMode(), OGCodeState::SpindleOff);
  EXPECT_EQ(mirror.coordinateSystem(), OGCodeState::G54);
  EXPECT_EQ(mirror.homingState(), OGCodeState::HomingStateUnknown);
  EXPECT_FALSE(mirror.toolOffset().valid());
  EXPECT_TRUE(std::isnan(mirror.probeCoordinates()->x()));
}

TEST_F(GCodeStateTest, ControllerReportsReachTheInterpreterState) {
  QSignalSpy units(&mirror, &OGCodeState::unitsChanged);
  controller.setUnits(0);
  controller.setSpindleMode(1);
  controller.setPathMode(OTinyGState::PathExactPath);
  controller.setFeedrateMode(OTinyGState::FeedInverseTime);
  controller.setArcPlaneMode(2);
  controller.setDistanceMode(1);
  controller.setCoordinateSystem(OTinyGState::G57);
  controller.setFeedrate(120);
  controller.setSpindleSpeed(9000);
  const qvd::CanonicalMachineState state = mirror.canonicalState();
  EXPECT_EQ(state.units_mode, qvd::UnitsMode::in);
  EXPECT_EQ(state.spindle_mode, qvd::SpindleMode::cw);
  EXPECT_EQ(state.path_mode, qvd::PathMode::exact_path);
  EXPECT_EQ(state.feedrate_mode, qvd::FeedrateMode::inverse_time);
  EXPECT_EQ(state.active_plane, qvd::ActivePlane::yz);
  EXPECT_EQ(state.distance_mode, qvd::DistanceMode::incremental_distance);
  // Fixtures are counted from 0 at G54, so G57 is number 3.
  EXPECT_EQ(state.active_fixture, 3);
  EXPECT_EQ(state.current_raw_feedrate, 120);
  EXPECT_EQ(state.current_spindle_speed, 9000);
  // One report gives one signal, and it carries the converted value, not the controller's number.
  ASSERT_EQ(units.count(), 1);
  EXPECT_EQ(units.at(0).at(0).value<OGCodeState::Units>(), OGCodeState::InchUnits);
}

// The slots are called directly, so the odd numbers reach the mirror without passing through the
// controller state. The recorder listens to the whole object: no other property may react either.
TEST_F(GCodeStateTest, ValuesOutsideTheTableChangeNothing) {
  SignalRecorder recorder(&mirror);
  mirror.onTinyGUnitsChanged(5);
  mirror.onTinyGSpindleModeChanged(7);
  mirror.onTinyGFeedrateModeChanged(3);
  mirror.onTinyGPathModeChanged(3);
  mirror.onTinyGHomingStateChanged(4);
  EXPECT_TRUE(recorder.names.isEmpty()) << recorder.names.join(' ').toStdString();
  EXPECT_EQ(mirror.units(), OGCodeState::MillimeterUnits);
}

// NaN never equals NaN, so both NaN calls signal, and so does the first 5. Only the second 5 is
// equal to the stored value, which leaves three.
TEST_F(GCodeStateTest, NaNDoublesAlwaysCountAsChanges) {
  QSignalSpy feed(&mirror, &OGCodeState::feedrateChanged);
  mirror.setFeedrate(NAN);
  mirror.setFeedrate(NAN);
  mirror.setFeedrate(5);
  mirror.setFeedrate(5);
  EXPECT_EQ(feed.count(), 3);
}

// Each axis is machine position less offset: 10 - 4 = 6, 20 - 25 = -5, and -5 - (-30.5) = 25.5.
TEST_F(GCodeStateTest, WorkPositionIsMachinePositionLessOffset) {
  controller.setMpos(OTinyGCoord(10, 20, -5, 0, 0, 0));
  controller.setOfs(OTinyGCoord(4, 25, -30.5, 0, 0, 0));
  EXPECT_EQ(mirror.pos()->x(), 6);
  EXPECT_EQ(mirror.pos()->y(), -5);
  EXPECT_EQ(mirror.pos()->z(), 25.5);
  // Changing one axis of the mirror's own machine position also renews the work position. The NaN
  // stays on its axis, and y keeps its value.
  mirror.mpos()->setX(NAN);
  EXPECT_TRUE(std::isnan(mirror.pos()->x()));
  EXPECT_EQ(mirror.pos()->y(), -5);
}

TEST_F(GCodeStateTest, StoredOffsetsFollowIntoTheInterpreterFixtures) {
  // G56 is the third system, so its offset lands at index 2 of the interpreter's fixtures, as 1,
  // 2, 3 and then zeros for the remaining axes.
  controller.setG56(OTinyGCoord(1, 2, 3, 0, 0, 0));
  EXPECT_EQ(mirror.g56()->y(), 2);
  for (int axis = 0; axis < 6; axis++)
    EXPECT_EQ(mirror.canonicalState().fixture_offsets[2][axis], axis < 3 ? axis + 1 : 0);
  // An index outside the stored systems is accepted and leaves the G56 offset as it was.
  mirror.updateCoordinates(9);
  EXPECT_EQ(mirror.canonicalState().fixture_offsets[2][1], 2);
  EXPECT_EQ(mirror.coordinatesFor(OGCodeState::G54), mirror.mpos());
  EXPECT_EQ(mirror.coordinatesFor(OGCodeState::G59), mirror.g59());
  // There are no stored coordinates for G59_1, so callers must be ready for a null pointer.
  EXPECT_EQ(mirror.coordinatesFor(OGCodeState::G59_1), nullptr);
}

TEST_F(GCodeStateTest, ProbeCoordinatesAreForgottenBeforeAnyStateButSuccess) {
  controller.setProbingState(1);
  controller.setProbeCoordinates(OTinyGCoord(1, 2, 3, 0, 0, 0));
  EXPECT_EQ(mirror.probeCoordinates()->z(), 3);
  // Starts as a plain number, so that finding NaN later shows both that the listener ran and that
  // it read forgotten coordinates.
  double zWhenSignalled = 0;
  QObject::connect(&mirror, &OGCodeState::probingStateChanged,
                   [&] { zWhenSignalled = mirror.probeCoordinates()->z(); });
  // The waiting state clears the old result before it signals, so no listener can pair a new probe
  // with the last one's position.
  mirror.onTinyGProbingStateChanged(2);
  EXPECT_TRUE(std::isnan(zWhenSignalled));
  // A position that arrives ahead of the success state must survive it, since it is the result of
  // that probe.
  mirror.probeCoordinates()->setZ(4);
  mirror.setProbingState(OGCodeState::ProbingStateSucceeded);
  EXPECT_EQ(mirror.probeCoordinates()->z(), 4);
}

TEST_F(GCodeStateTest, DisconnectionMarksPositionsAndStatesUnknown) {
  controller.setMpos(OTinyGCoord(10, 20, -5, 0, 0, 0));
  controller.setG55(OTinyGCoord(1, 2, 3, 0, 0, 0));
  // Homed first, so that the unknown state checked below comes from markUnknown and is not just
  // the starting value.
  controller.setHomingState(1);
  // The NaN must also reach what is derived from the positions: the work position and the
  // interpreter's fixture offsets, where G55 is index 1.
  mirror.markUnknown();
  EXPECT_TRUE(std::isnan(mirror.mpos()->x()));
  EXPECT_TRUE(std::isnan(mirror.pos()->z()));
  EXPECT_TRUE(std::isnan(mirror.g55()->x()));
  EXPECT_TRUE(std::isnan(mirror.canonicalState().fixture_offsets[1][0]));
  EXPECT_EQ(mirror.homingState(), OGCodeState::HomingStateUnknown);
  // The next connection's reports bring the values back.
  controller.reset();
  // This is the same position as before the disconnection, and the mirror must take it again in
  // place of the NaN.
  controller.setMpos(OTinyGCoord(10, 20, -5, 0, 0, 0));
  EXPECT_EQ(mirror.mpos()->x(), 10);
}

// The mirror does not own the tool. Once the tool is deleted elsewhere, tool() must give null and
// not a dangling pointer.
TEST_F(GCodeStateTest, ToolReadsNullOnceTheToolIsGone) {
  auto* tool = new OMillTool;
  QSignalSpy changed(&mirror, &OGCodeState::toolChanged);
  mirror.setTool(tool);
  delete tool;
  EXPECT_EQ(mirror.tool(), nullptr);
  // The deletion sent no signal, and the tool already reads null, so this call changes nothing.
  // The single signal is the one from setting the tool.
  mirror.setTool(nullptr);
  EXPECT_EQ(changed.count(), 1);
}

}  // namespace

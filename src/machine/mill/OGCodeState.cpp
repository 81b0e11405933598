/*
 * Mirrors the controller's reported state and announces changes to it. Reports enter through the
 * connections made in connectControllerState(): positions and offsets go straight to coordinate
 * objects, plain numbers to setters, and most enumerations through a convert function that rejects
 * unknown numbers before the setter runs. Setters compare with the held value, store, then emit.
 * Changes of the coordinate objects feed back in: machine position and offset recompute the work
 * position, and the G55 to G59 offsets are copied into m_state.
 */
#include "machine/mill/OGCodeState.h"

#include <QDebug>
#include <cmath>

#include "libraries/OMillConfigurationManager.h"
#include "machine/mill/MillLogging.h"
#include "machine/mill/ModalValue.h"

OGCodeState::OGCodeState(QObject* parent) : QObject(parent) {
  // Queued connections and signal spies need the enumerations by name.
  qRegisterMetaType<Units>("OGCodeState::Units");
  qRegisterMetaType<CoordSystem>("OGCodeState::CoordSystem");
  qRegisterMetaType<FeedrateMode>("OGCodeState::FeedrateMode");
  qRegisterMetaType<DistanceMode>("OGCodeState::DistanceMode");
  qRegisterMetaType<SpindleMode>("OGCodeState::SpindleMode");
  qRegisterMetaType<ArcPlane>("OGCodeState::ArcPlane");
  qRegisterMetaType<PathMode>("OGCodeState::PathMode");
  qRegisterMetaType<HomingState>("OGCodeState::HomingState");
  qRegisterMetaType<ProbingState>("OGCodeState::ProbingState");
  qRegisterMetaType<HomingFlags>("OGCodeState::HomingFlags");
  qRegisterMetaType<OToolOffset>("OToolOffset");
  // The parent makes the mapper follow this object to another thread. As a member it is destroyed
  // before the QObject base deletes its children, so it is not deleted twice.
  m_coordinateMapper.setParent(this);
  for (int i = 0; i < 5; i++) {
    // The parameterless map() identifies the coordinate object by the signal's sender, so the
    // connection must be direct from that object.
    connect(&m_g5x[i], &OMachineCoordinates::anyChanged, &m_coordinateMapper,
            qOverload<>(&QSignalMapper::map));
    // Id 0 stands for G54 in updateCoordinates(), hence the shift: G55 at array index 0 gets id 1,
    // and G59 at index 4 gets id 5.
    m_coordinateMapper.setMapping(&m_g5x[i], i + 1);
  }
  connect(&m_coordinateMapper, &QSignalMapper::mappedInt, this, &OGCodeState::updateCoordinates);
  connect(&m_mpos, &OMachineCoordinates::anyChanged, this, &OGCodeState::updateWorkPosition);
  connect(&m_ofs, &OMachineCoordinates::anyChanged, this, &OGCodeState::updateWorkPosition);
}

// The result points to a member and lives as long as this object; callers must not delete it. G57,
// for example, gives m_g5x[2], and a value outside G54 to G59 gives null.
OMachineCoordinates* OGCodeState::coordinatesFor(CoordSystem system) {
  if (system == G54) return &m_mpos;
  if (system >= G55 && system <= G59) return &m_g5x[system - G55];
  qCDebug(lcGCodeState) << "no state for coordinate system" << int(system);
  return nullptr;
}

// The arithmetic needs G55 to G59 to be consecutive in both enumerations. Unlike the other
// conversions this one has no empty result: a system outside that range is taken as G54.
OGCodeState::CoordSystem OGCodeState::convertCoordSystem(OTinyGState::CoordSystem system) {
  if (system >= OTinyGState::G55 && system <= OTinyGState::G59)
    return CoordSystem(G55 + (system - OTinyGState::G55));
  return G54;
}

// An empty result tells the handler to keep the units it has. A number such as 2 must not fall
// back to either unit, since that would change the meaning of every length.
std::optional<OGCodeState::Units> OGCodeState::convertUnits(int controllerUnits) {
  switch (controllerUnits) {
    case 0: return InchUnits;
    case 1: return MillimeterUnits;
  }
  return std::nullopt;
}

std::optional<OGCodeState::ArcPlane> OGCodeState::convertArcPlane(int controllerPlane) {
  switch (controllerPlane) {
    case 0: return XYPlane;
    case 1: return XZPlane;
    case 2: return YZPlane;
  }
  return std::nullopt;
}

// The firmware numbers G61 (exact path) 0, G61.1 (exact stop) 1, G64 2.
std::optional<OGCodeState::PathMode> OGCodeState::convertPathMode(int controllerPathMode) {
  // Translated case by case and not cast, so this enumeration's numbering need not match the
  // firmware's.
  switch (controllerPathMode) {
    case OTinyGState::PathExactPath: return ExactPath;
    case OTinyGState::PathExactStop: return ExactStop;
    case OTinyGState::PathContinuous: return ContinuousPath;
  }
  return std::nullopt;
}

// The firmware numbers G93 0, G94 1, G95 2.
std::optional<OGCodeState::FeedrateMode> OGCodeState::convertFeedrateMode(int controllerFeedrateMode) {
  switch (controllerFeedrateMode) {
    case OTinyGState::FeedInverseTime: return InverseTime;
    case OTinyGState::FeedUnitsPerMinute: return UnitsPerMinute;
    case OTinyGState::FeedUnitsPerRevolution: return UnitsPerRevolution;
  }
  return std::nullopt;
}

std::optional<OGCodeState::DistanceMode> OGCodeState::convertDistanceMode(int controllerDistanceMode) {
  switch (controllerDistanceMode) {
    case 0: return Absolute;
    case 1: return Incremental;
  }
  return std::nullopt;
}

std::optional<OGCodeState::SpindleMode> OGCodeState::convertSpindleMode(int controllerSpindleMode) {
  switch (controllerSpindleMode) {
    case 0: return SpindleOff;
    case 1: return SpindleCW;
    case 2: return SpindleCCW;
  }
  return std::nullopt;
}

std::optional<OGCodeState::HomingState> OGCodeState::convertHomingState(int controllerHomingState) {
  // The check and the cast hold only while this enumeration has the controller's numbering, with
  // HomingStateUnknown lowest and HomingStateHomed highest. A state added above the last one is
  // dropped until this bound is moved.
  if (controllerHomingState < HomingStateUnknown || controllerHomingState > HomingStateHomed)
    return std::nullopt;
  return HomingState(controllerHomingState);
}

std::optional<OGCodeState::ProbingState> OGCodeState::convertProbingState(int controllerProbingState) {
  // Same scheme as for homing, with ProbingStateWaiting as the upper bound to move when a state is
  // added.
  if (controllerProbingState < ProbingStateUnknown || controllerProbingState > ProbingStateWaiting)
    return std::nullopt;
  return ProbingState(controllerProbingState);
}

// Call once per state object: a second call would double the connections and run each slot twice.
// Only later changes arrive, as values the state already holds are not copied here.
void OGCodeState::connectControllerState(OTinyGState* state) {
  connect(state, &OTinyGState::mposChanged, &m_mpos, &OMachineCoordinates::setReported);
  connect(state, &OTinyGState::posChanged, &m_pos, &OMachineCoordinates::setReported);
  connect(state, &OTinyGState::ofsChanged, &m_ofs, &OMachineCoordinates::setReported);
  // The array index is the G number minus 55, the same order that coordinatesFor() and the mapper
  // ids rely on.
  connect(state, &OTinyGState::g55Changed, &m_g5x[0], &OMachineCoordinates::setReported);
  connect(state, &OTinyGState::g56Changed, &m_g5x[1], &OMachineCoordinates::setReported);
  connect(state, &OTinyGState::g57Changed, &m_g5x[2], &OMachineCoordinates::setReported);
  connect(state, &OTinyGState::g58Changed, &m_g5x[3], &OMachineCoordinates::setReported);
  connect(state, &OTinyGState::g59Changed, &m_g5x[4], &OMachineCoordinates::setReported);
  connect(state, &OTinyGState::lineNumberChanged, this, &OGCodeState::setLineNumber);
  connect(state, &OTinyGState::coordinateSystemChanged, this, &OGCodeState::onTinyGCoordinateSystemChanged);
  connect(state, &OTinyGState::velocityChanged, this, &OGCodeState::setVelocity);
  connect(state, &OTinyGState::feedrateChanged, this, &OGCodeState::setFeedrate);
  connect(state, &OTinyGState::unitsChanged, this, &OGCodeState::onTinyGUnitsChanged);
  connect(state, &OTinyGState::arcPlaneModeChanged, this, &OGCodeState::onTinyGArcPlaneModeChanged);
  connect(state, &OTinyGState::pathModeChanged, this, &OGCodeState::onTinyGPathModeChanged);
  connect(state, &OTinyGState::distanceModeChanged, this, &OGCodeState::onTinyGDistanceModeChanged);
  connect(state, &OTinyGState::feedrateModeChanged, this, &OGCodeState::onTinyGFeedrateModeChanged);
  connect(state, &OTinyGState::spindleModeChanged, this, &OGCodeState::onTinyGSpindleModeChanged);
  connect(state, &OTinyGState::spindleSpeedChanged, this, &OGCodeState::setSpindleSpeed);
  connect(state, &OTinyGState::feedrateOverrideChanged, this, &OGCodeState::setFeedrateOverride);
  connect(state, &OTinyGState::spindleSpeedOverrideChanged, this, &OGCodeState::setSpindleSpeedOverride);
  connect(state, &OTinyGState::homingStateChanged, this, &OGCodeState::onTinyGHomingStateChanged);
  // The signal carries a plain int, which the lambda converts explicitly to the flags type.
  // Passing this as context ends the connection when either object is destroyed.
  connect(state, &OTinyGState::homingFlagsChanged, this,
          [this](int flags) { setHomingFlags(HomingFlags(flags)); });
  connect(state, &OTinyGState::probingStateChanged, this, &OGCodeState::onTinyGProbingStateChanged);
  connect(state, &OTinyGState::probeCoordinatesChanged, &m_probeCoordinates,
          &OMachineCoordinates::setReported);
  connect(state, &OTinyGState::messageChanged, this, &OGCodeState::setMessage);
  connect(state, &OTinyGState::errorMessageChanged, this, &OGCodeState::setErrorMessage);
}

// Tool and tool offset come from the configuration and not from the controller's reports. As
// above, only changes after this call arrive.
void OGCodeState::connectConfiguration(OMillConfigurationManager* configuration) {
  connect(configuration, &OMillConfigurationManager::toolOffsetChanged, this, &OGCodeState::setToolOffset);
  connect(configuration, &OMillConfigurationManager::toolChanged, this, &OGCodeState::setTool);
}

void OGCodeState::setLineNumber(int lineNumber) {
  if (lineNumber == m_lineNumber) return;
  m_lineNumber = lineNumber;
  emit lineNumberChanged(lineNumber);
}

void OGCodeState::setCoordinateSystem(CoordSystem coordinateSystem) {
  if (coordinateSystem == this->coordinateSystem()) return;
  m_state.active_fixture = coordinateSystem;
  emit coordinateSystemChanged(coordinateSystem);
}

void OGCodeState::setToolOffset(const OToolOffset& toolOffset) {
  if (toolOffset == m_toolOffset) return;
  m_toolOffset = toolOffset;
  emit toolOffsetChanged(toolOffset);
}

void OGCodeState::setTool(OMillTool* tool) {
  if (tool == m_tool.data()) return;
  m_tool = tool;
  emit toolChanged(tool);
}

void OGCodeState::setVelocity(double velocity) {
  // A NaN differs even from a held NaN, so repeated NaN reports each emit the signal, while
  // repeated ordinary values emit nothing.
  if (!differs(velocity, m_velocity)) return;
  m_velocity = velocity;
  emit velocityChanged(velocity);
}

void OGCodeState::setFeedrate(double feedrate) {
  if (!differs(feedrate, m_state.current_raw_feedrate)) return;
  m_state.current_raw_feedrate = feedrate;
  emit feedrateChanged(feedrate);
}

void OGCodeState::setUnits(Units units) {
  if (units == this->units()) return;
  // The cast keeps the number, so Units and qvd::UnitsMode must agree value by value. The same
  // holds for the plane, path, feedrate, distance and spindle casts below.
  m_state.units_mode = qvd::UnitsMode(units);
  emit unitsChanged(units);
}

void OGCodeState::setArcPlaneMode(ArcPlane arcPlaneMode) {
  if (arcPlaneMode == this->arcPlaneMode()) return;
  m_state.active_plane = qvd::ActivePlane(arcPlaneMode);
  emit arcPlaneModeChanged(arcPlaneMode);
}

void OGCodeState::setPathMode(PathMode pathMode) {
  if (pathMode == this->pathMode()) return;
  m_state.path_mode = qvd::PathMode(pathMode);
  emit pathModeChanged(pathMode);
}

void OGCodeState::setFeedrateMode(FeedrateMode feedrateMode) {
  if (feedrateMode == this->feedrateMode()) return;
  m_state.feedrate_mode = qvd::FeedrateMode(feedrateMode);
  emit feedrateModeChanged(feedrateMode);
}

void OGCodeState::setDistanceMode(DistanceMode distanceMode) {
  if (distanceMode == this->distanceMode()) return;
  m_state.distance_mode = qvd::DistanceMode(distanceMode);
  emit distanceModeChanged(distanceMode);
}

void OGCodeState::setSpindleMode(SpindleMode spindleMode) {
  if (spindleMode == this->spindleMode()) return;
  m_state.spindle_mode = qvd::SpindleMode(spindleMode);
  emit spindleModeChanged(spindleMode);
}

void OGCodeState::setSpindleSpeed(double spindleSpeed) {
  if (!differs(spindleSpeed, m_state.current_spindle_speed)) return;
  m_state.current_spindle_speed = spindleSpeed;
  emit spindleSpeedChanged(spindleSpeed);
}

void OGCodeState::setFeedrateOverride(double feedrateOverride) {
  if (!differs(feedrateOverride, m_state.feedrate_override)) return;
  m_state.feedrate_override = feedrateOverride;
  emit feedrateOverrideChanged(feedrateOverride);
}

void OGCodeState::setSpindleSpeedOverride(double spindleSpeedOverride) {
  if (!differs(spindleSpeedOverride, m_state.spindle_speed_override)) return;
  m_state.spindle_speed_override = spindleSpeedOverride;
  emit spindleSpeedOverrideChanged(spindleSpeedOverride);
}

void OGCodeState::setHomingState(HomingState homingState) {
  if (homingState == m_homingState) return;
  m_homingState = homingState;
  emit homingStateChanged(homingState);
}

void OGCodeState::setHomingFlags(HomingFlags homingFlags) {
  if (homingFlags == m_homingFlags) return;
  m_homingFlags = homingFlags;
  emit homingFlagsChanged(homingFlags);
}

void OGCodeState::setProbingState(ProbingState probingState) {
  if (probingState == m_probingState) return;
  // Old probe coordinates are cleared before the new state is announced, so a listener does not
  // read the last probe's result as this one's. On a change to success they stay, so coordinates
  // that were reported just before the state survive.
  if (probingState != ProbingStateSucceeded) m_probeCoordinates.reset();
  m_probingState = probingState;
  emit probingStateChanged(probingState);
}

void OGCodeState::setMessage(const QString& message) {
  if (message == m_message) return;
  m_message = message;
  emit messageChanged(message);
}

// An error shows before a notice; a new one replaces the notice, which
// would otherwise come back, out of date, once the error is gone.
void OGCodeState::setErrorMessage(const QString& errorMessage) {
  if (errorMessage == m_errorMessage) return;
  m_errorMessage = errorMessage;
  emit errorMessageChanged(errorMessage);
  // Clearing the error leaves the notice alone. A repeat of the same error returns above, so a
  // notice set in the meantime survives it.
  if (!errorMessage.isEmpty()) setNotice(QString());
}

void OGCodeState::setNotice(const QString& notice) {
  if (notice == m_notice) return;
  m_notice = notice;
  emit noticeChanged(notice);
}

void OGCodeState::updateCoordinates(int idx) {
  // The mapper sends 1 to 5, and 0 selects the machine position. The range is checked before
  // indexing, so another id is logged and changes nothing.
  OMachineCoordinates* source = idx == 0 ? &m_mpos : idx >= 1 && idx <= 5 ? &m_g5x[idx - 1] : nullptr;
  if (!source) {
    qCDebug(lcGCodeState) << "no state for coordinate system" << idx;
    return;
  }
  // This stores a copy, not a link, which is why it has to run again whenever the source changes.
  m_state.fixture_offsets[idx] = *source;
}

void OGCodeState::onTinyGCoordinateSystemChanged(OTinyGState::CoordSystem system) {
  // There is no empty case to test here, because convertCoordSystem() always returns a system.
  setCoordinateSystem(convertCoordSystem(system));
}

void OGCodeState::onTinyGArcPlaneModeChanged(int plane) {
  // An unknown number yields an empty optional, so the held plane stays and no signal is sent. The
  // handlers below treat their values the same way.
  if (const auto value = convertArcPlane(plane)) setArcPlaneMode(*value);
}

void OGCodeState::onTinyGUnitsChanged(int units) {
  if (const auto value = convertUnits(units)) setUnits(*value);
}

void OGCodeState::onTinyGPathModeChanged(int pathMode) {
  if (const auto value = convertPathMode(pathMode)) setPathMode(*value);
}

void OGCodeState::onTinyGDistanceModeChanged(int distanceMode) {
  if (const auto value = convertDistanceMode(distanceMode)) setDistanceMode(*value);
}

void OGCodeState::onTinyGFeedrateModeChanged(int feedrateMode) {
  if (const auto value = convertFeedrateMode(feedrateMode)) setFeedrateMode(*value);
}

void OGCodeState::onTinyGSpindleModeChanged(int spindleMode) {
  if (const auto value = convertSpindleMode(spindleMode)) setSpindleMode(*value);
}

void OGCodeState::onTinyGHomingStateChanged(int homingState) {
  if (const auto value = convertHomingState(homingState)) setHomingState(*value);
}

void OGCodeState::onTinyGProbingStateChanged(int probingState) {
  if (const auto value = convertProbingState(probingState)) setProbingState(*value);
}

// Drops what describes the machine's position and motion, homing and probing included. Modal
// values, overrides, tool, line number and messages keep their last values.
void OGCodeState::markUnknown() {
  m_mpos.reset();
  m_ofs.reset();
  // Reset after the two values it is computed from: their change signals run updateWorkPosition(),
  // which would write a computed position over an earlier reset.
  m_pos.reset();
  for (OMachineCoordinates& offsets : m_g5x) offsets.reset();
  setVelocity(0);
  setHomingState(HomingStateUnknown);
  // Going through the setter also clears the probe coordinates, unless the state was unknown
  // already.
  setProbingState(ProbingStateUnknown);
}

// Runs on a change of either input, so the work position follows without waiting for its own
// report. A machine x of 30 with an offset of 10 gives 20. The controller's reported position
// writes to m_pos as well, and the later of the two stands.
void OGCodeState::updateWorkPosition() {
  const qvd::MachineCoordinates machine = m_mpos;
  const qvd::MachineCoordinates offset = m_ofs;
  m_pos.assign(machine - offset);
}

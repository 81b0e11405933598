/*
 * Keeps the last value of the reported quantities and tells listeners when one changes. Most
 * setters hand their field and its signal to storeIfChanged, or to storeCoord for coordinate sets.
 * The work position is also computed here: a change of machine position, offset or units runs
 * derivePos through the object's own signals, and the result goes out through setPos. Setting the
 * probing state can likewise clear the probe coordinates, so the order of those two calls matters.
 */
#include "link/OTinyGState.h"

#include <QDebug>

namespace {

// Stores value and emits changed with it when it differs from stored. A NaN
// never equals anything, so a NaN double always counts as a change.
template <class T, class Object, class Signal>
void storeIfChanged(Object* object, T& stored, const T& value, Signal changed) {
  if (stored == value)
    return;
  // Stored before the signal, so a receiver that calls the getter reads the new value.
  stored = value;
  emit(object->*changed)(stored);
}

}  // namespace

OTinyGState::OTinyGState(QObject* parent) : QObject(parent) {
  // Connected first, so the derived work position is signalled before other
  // receivers hear of the machine position or offset that caused it.
  connect(this, &OTinyGState::mposChanged, this, &OTinyGState::derivePos);
  connect(this, &OTinyGState::ofsChanged, this, &OTinyGState::derivePos);
  // Units count as an input too: after a switch between inches and millimetres the same machine
  // position gives different work numbers.
  connect(this, &OTinyGState::unitsChanged, this, &OTinyGState::derivePos);
}

void OTinyGState::reset() {
  // Signalled even if the state is already -1. Receivers that run now still read the old values of
  // everything reset below.
  setState(-1);
  setMotionState(0);
  setLineNumber(0);
  // The two tables are matched by index, so a set added to one needs its signal at the same place
  // in the other, and the loop bound of 8 must follow.
  OTinyGCoord* const sets[] = {&m_mpos, &m_pos, &m_ofs, &m_g5x[0], &m_g5x[1],
                               &m_g5x[2], &m_g5x[3], &m_g5x[4]};
  const CoordSignal signalsOfSets[] = {&OTinyGState::mposChanged, &OTinyGState::posChanged,
                                       &OTinyGState::ofsChanged,  &OTinyGState::g55Changed,
                                       &OTinyGState::g56Changed,  &OTinyGState::g57Changed,
                                       &OTinyGState::g58Changed,  &OTinyGState::g59Changed};
  for (int i = 0; i < 8; i++) {
    *sets[i] = OTinyGCoord();
    emit(this->*signalsOfSets[i])(*sets[i]);
  }
  setVelocity(0);
  setFeedrate(0);
  // Comes after the coordinate sets are cleared: a change from inches runs derivePos, which would
  // otherwise convert the positions of the previous connection.
  setUnits(1);
  setArcPlaneMode(0);
  setPathMode(PathExactStop);
  setMotionMode(0);
  setFeedrateMode(FeedUnitsPerMinute);
  setDistanceMode(0);
  setSpindleMode(0);
  setSpindleSpeed(0);
  setFeedrateOverride(1.0);
  setSpindleSpeedOverride(1.0);
  setHomingState(-1);
  setHomingFlags(0);
  // Leaving another probing state also clears the probe coordinates, which the table above does
  // not include.
  setProbingState(-1);
  // Qt treats a null and an empty string as equal, so an already empty message gives no signal.
  setMessage(QString());
  setErrorMessage(QString());
  setWdog(0);
}

void OTinyGState::disconnected() { setState(-1); }

void OTinyGState::setState(int state) {
  m_state = state;
  emit stateChanged(m_state);
}

void OTinyGState::setMotionState(int motionState) {
  storeIfChanged(this, m_motionState, motionState, &OTinyGState::motionStateChanged);
}

void OTinyGState::setLineNumber(int lineNumber) {
  storeIfChanged(this, m_lineNumber, lineNumber, &OTinyGState::lineNumberChanged);
}

// This does not recompute the work position itself; pos follows when the offset changes.
void OTinyGState::setCoordinateSystem(OTinyGState::CoordSystem coordinateSystem) {
  storeIfChanged(this, m_coordinateSystem, coordinateSystem,
                 &OTinyGState::coordinateSystemChanged);
}

// The comparison is with the last stored value, not the last report, so a slow creep is signalled
// once its total shows on the grid.
void OTinyGState::storeCoord(OTinyGCoord& stored, const OTinyGCoord& value, CoordSignal changed) {
  // Equal on the grid: the stored value stays, so small drifts never add up.
  if (stored == value)
    return;
  stored = value;
  emit(this->*changed)(stored);
}

void OTinyGState::setMpos(const OTinyGCoord& mpos) {
  storeCoord(m_mpos, mpos, &OTinyGState::mposChanged);
}

// Also called by derivePos, so a position set from outside lasts until the next derivation
// replaces it.
void OTinyGState::setPos(const OTinyGCoord& pos) {
  storeCoord(m_pos, pos, &OTinyGState::posChanged);
}

void OTinyGState::setOfs(const OTinyGCoord& ofs) {
  storeCoord(m_ofs, ofs, &OTinyGState::ofsChanged);
}

// The array starts at G55, so the index is the CoordSystem number less 2: G55 (2) uses slot 0, G59
// (6) slot 4.
void OTinyGState::setG55(const OTinyGCoord& g55) {
  storeCoord(m_g5x[0], g55, &OTinyGState::g55Changed);
}

void OTinyGState::setG56(const OTinyGCoord& g56) {
  storeCoord(m_g5x[1], g56, &OTinyGState::g56Changed);
}

void OTinyGState::setG57(const OTinyGCoord& g57) {
  storeCoord(m_g5x[2], g57, &OTinyGState::g57Changed);
}

void OTinyGState::setG58(const OTinyGCoord& g58) {
  storeCoord(m_g5x[3], g58, &OTinyGState::g58Changed);
}

void OTinyGState::setG59(const OTinyGCoord& g59) {
  storeCoord(m_g5x[4], g59, &OTinyGState::g59Changed);
}

void OTinyGState::setProbeCoordinates(const OTinyGCoord& probeCoordinates) {
  storeCoord(m_probeCoordinates, probeCoordinates, &OTinyGState::probeCoordinatesChanged);
}

// Until both sets have x, y and z, pos keeps its previous value. With x at 50.8 and an offset of
// 25.4, work x is 25.4 in millimetres and 1 in inches.
void OTinyGState::derivePos() {
  if (!m_mpos.hasXyz() || !m_ofs.hasXyz()) return;
  // Machine position and offsets come in millimetres, the work position in
  // the active units; rotary axes stay in degrees.
  OTinyGCoord work = m_mpos - m_ofs;
  if (m_units == 0) {
    constexpr double kMmPerInch = 25.4;
    work.setX(work.x() / kMmPerInch);
    work.setY(work.y() / kMmPerInch);
    work.setZ(work.z() / kMmPerInch);
  }
  // In inches a grid step of 0.001 is 0.0254 mm, so a tiny machine move can leave pos unchanged
  // and unsignalled.
  setPos(work);
}

void OTinyGState::setVelocity(double velocity) {
  storeIfChanged(this, m_velocity, velocity, &OTinyGState::velocityChanged);
}

void OTinyGState::setFeedrate(double feedrate) {
  storeIfChanged(this, m_feedrate, feedrate, &OTinyGState::feedrateChanged);
}

void OTinyGState::setUnits(int units) {
  storeIfChanged(this, m_units, units, &OTinyGState::unitsChanged);
}

void OTinyGState::setArcPlaneMode(int arcPlaneMode) {
  storeIfChanged(this, m_arcPlaneMode, arcPlaneMode, &OTinyGState::arcPlaneModeChanged);
}

void OTinyGState::setPathMode(int pathMode) {
  storeIfChanged(this, m_pathMode, pathMode, &OTinyGState::pathModeChanged);
}

void OTinyGState::setMotionMode(int motionMode) {
  storeIfChanged(this, m_motionMode, motionMode, &OTinyGState::motionModeChanged);
}

void OTinyGState::setFeedrateMode(int feedrateMode) {
  storeIfChanged(this, m_feedrateMode, feedrateMode, &OTinyGState::feedrateModeChanged);
}

void OTinyGState::setDistanceMode(int distanceMode) {
  storeIfChanged(this, m_distanceMode, distanceMode, &OTinyGState::distanceModeChanged);
}

void OTinyGState::setSpindleMode(int spindleMode) {
  storeIfChanged(this, m_spindleMode, spindleMode, &OTinyGState::spindleModeChanged);
}

void OTinyGState::setSpindleSpeed(double spindleSpeed) {
  storeIfChanged(this, m_spindleSpeed, spindleSpeed, &OTinyGState::spindleSpeedChanged);
}

void OTinyGState::setFeedrateOverride(double feedrateOverride) {
  storeIfChanged(this, m_feedrateOverride, feedrateOverride,
                 &OTinyGState::feedrateOverrideChanged);
}

void OTinyGState::setSpindleSpeedOverride(double spindleSpeedOverride) {
  storeIfChanged(this, m_spindleSpeedOverride, spindleSpeedOverride,
                 &OTinyGState::spindleSpeedOverrideChanged);
}

void OTinyGState::setHomingState(int homingState) {
  storeIfChanged(this, m_homingState, homingState, &OTinyGState::homingStateChanged);
}

void OTinyGState::setHomingFlags(int homingFlags) {
  // Masked before comparing: 0x103 becomes 3, x and y homed, and gives no signal if 3 is already
  // stored.
  storeIfChanged(this, m_homingFlags, homingFlags & 0xff, &OTinyGState::homingFlagsChanged);
}

void OTinyGState::setProbingState(int probingState) {
  if (m_probingState == probingState)
    return;
  // Stored before the coordinates are cleared, so receivers of probeCoordinatesChanged already
  // read the new state. Going from 2 to 1 keeps the coordinates; going from 1 to 2 clears them.
  m_probingState = probingState;
  // A probe that has not succeeded has no result to show.
  if (probingState != 1)
    setProbeCoordinates(OTinyGCoord());
  // Signalled last, so a receiver told of a failed or waiting probe does not find the old result
  // still in place.
  emit probingStateChanged(m_probingState);
}

// The map is replaced whole, not merged: keys absent from the new map are gone.
void OTinyGState::setUda(const QVariantMap& uda) {
  storeIfChanged(this, m_ud[0], uda, &OTinyGState::udaChanged);
}

void OTinyGState::setUdb(const QVariantMap& udb) {
  storeIfChanged(this, m_ud[1], udb, &OTinyGState::udbChanged);
}

void OTinyGState::setUdc(const QVariantMap& udc) {
  storeIfChanged(this, m_ud[2], udc, &OTinyGState::udcChanged);
}

void OTinyGState::setUdd(const QVariantMap& udd) {
  storeIfChanged(this, m_ud[3], udd, &OTinyGState::uddChanged);
}

void OTinyGState::setFxa(const QVariantMap& fxa) {
  storeIfChanged(this, m_fxa, fxa, &OTinyGState::fxaChanged);
}

void OTinyGState::setSwitchState(const QVariantMap& switchState) {
  storeIfChanged(this, m_switchState, switchState, &OTinyGState::switchStateChanged);
}

void OTinyGState::setTofs(const QVariantMap& tofs) {
  if (m_tofs == tofs)
    return;
  m_tofs = tofs;
  emit tofsChanged(m_tofs);
  // Reached after the receivers of a direct connection have run, and skipped when the table is
  // unchanged.
  qDebug() << "TinyGState::setTofs: " << m_tofs;
}

void OTinyGState::setTuid(const QVariantMap& tuid) {
  storeIfChanged(this, m_tuid, tuid, &OTinyGState::tuidChanged);
}

// The same text twice in a row signals once; a repeat is announced again if the message was
// changed or cleared in between.
void OTinyGState::setMessage(const QString& message) {
  storeIfChanged(this, m_message, message, &OTinyGState::messageChanged);
}

void OTinyGState::setErrorMessage(const QString& errorMessage) {
  storeIfChanged(this, m_errorMessage, errorMessage, &OTinyGState::errorMessageChanged);
}

void OTinyGState::setWdog(int wdog) {
  storeIfChanged(this, m_wdog, wdog, &OTinyGState::wdogChanged);
}

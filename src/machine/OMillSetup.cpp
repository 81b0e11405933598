/*
 * Keeps the bed's origins, spoilboard, travel limits and collet offset in step as fixtures,
 * switches or the machine model change. Fixture signals, wired in the constructor, lead to
 * updateFixturingOrigin, which re-parents the four fixturing origins and, when the chosen name
 * changes, refits the spoilboard and refreshes the fixturing offset and touch-off height, both of
 * which feed the collet offset. setMillVersion drives the same helpers from the model side.
 * Setters return early on an unchanged value, which helps keep these signals from running in
 * circles.
 */
#include "machine/OMillSetup.h"

#include <QDebug>
#include <cmath>

#include "frame/SameNumber.h"
#include "libraries/LibraryMetaTypes.h"
#include "libraries/OSettings.h"
#include "machine/OSavedSetupObjects.h"

namespace {

// Published as fixturingOriginName and compared in updateFixturingOrigin to notice a new choice,
// so each name must differ from the others. bedHeight also tests for kAAxisName.
constexpr char kBracketName[] = "bracket";
constexpr char kAAxisName[] = "A-axis-mount";
constexpr char kLPVName[] = "low-profile-vise";
constexpr char kPinsName[] = "PCB Pins";
constexpr char kPalletName[] = "PCB-pallet";
constexpr char kPlateName[] = "fixturing-plate";
constexpr char kSpoilboardName[] = "spoilboard";
constexpr char kBedName[] = "bed";

// These groups must match the case labels in computeColletOffset and posLimitsForVersion; a model
// added here alone would fall to the defaults there.
bool isCNCModel(OMillVersion version) { return version >= 6 && version <= 8; }
bool isCompactModel(OMillVersion version) { return version == 9 || version == 10; }

bool sameLimits(const OPosLimits& a, const OPosLimits& b) {
  for (int i = 0; i < 6; ++i)
    if (!sameNumber(a.min[i], b.min[i]) || !sameNumber(a.max[i], b.max[i])) return false;
  return true;
}

geode::Vec3 positionOf(const OLocatableOrigin* origin) { return origin->referenceFromLocal().t; }

}  // namespace

OMillSetup::OMillSetup(QObject* parent) : QObject(parent) {
  registerValueMetaTypes();
  registerLibraryMetaTypes();
  OToolOffset::registerMetaType();
  qRegisterMetaType<OSpoilboard*>("OSpoilboard*");

  m_posLimits = posLimitsForVersion(0);
  m_bracket.setTravelBox(posLimitsXYZ());
  m_colletOffset = computeColletOffset();

  connect(&m_spoilboard, &OSpoilboard::attachedChanged, this, &OMillSetup::updateTouchoffOrigin);
  connect(&m_spoilboard, &OSpoilboard::attachedChanged, this, &OMillSetup::updateFixturingOrigin);
  connect(m_spoilboard.top(), &OLocatableOrigin::referenceFromLocalChanged, this,
          &OMillSetup::updateTouchoffOrigin);
  connect(&m_bracket, &OBracket::attachedChanged, this, &OMillSetup::updateFixturingOrigin);
  connect(&m_aaxis, &OAAxis::attachedChanged, this, &OMillSetup::aAxisAttachedChanged);
  connect(&m_aaxis, &OAAxis::attachedChanged, this, &OMillSetup::onAAxisPropertiesChanged);
  connect(&m_aaxis, &OAAxis::geometryChanged, this, &OMillSetup::updateFixturingOrigin);
  connect(&m_aaxis, &OAAxis::geometryChanged, this, &OMillSetup::onAAxisPropertiesChanged);
  connect(&m_lpv, &OLPV::attachedChanged, this, &OMillSetup::updateFixturingOrigin);
  connect(&m_lpv, &OLPV::attachedChanged, this, &OMillSetup::onLPVPropertiesChanged);
  connect(&m_lpv, &OLPV::horizontalChanged, this, &OMillSetup::onLPVPropertiesChanged);
  connect(&m_lpv, &OLPV::surfaceChanged, this, &OMillSetup::onLPVPropertiesChanged);
  connect(&m_lpv, &OLPV::geometryChanged, this, &OMillSetup::onLPVPropertiesChanged);
  connect(&m_lpv, &OLPV::surfaceChanged, this, &OMillSetup::onLPVSurfaceChanged);
  connect(&m_minipcb, &ODuvePCB::attachedChanged, this, &OMillSetup::updateFixturingOrigin);
  connect(&m_minipcb, &ODuvePCB::attachedChanged, this, &OMillSetup::onDuvePCBPropertiesChanged);
  connect(&m_minipcb, &ODuvePCB::lengthChanged, this, &OMillSetup::onDuvePCBPropertiesChanged);
  connect(&m_minipcb, &ODuvePCB::geometryChanged, this, &OMillSetup::onDuvePCBPropertiesChanged);
  // Catches a fixture that moves while it stays the chosen one, when updateFixturingOrigin has no
  // new name to act on.
  connect(&m_fixturingFrontLeft, &OLocatableOrigin::referenceFromLocalChanged, this,
          &OMillSetup::updateFixturingOffset);
  connect(this, &OMillSetup::posLimitsChanged, this, &OMillSetup::updateOptimisticToolOffset);

  m_experimentalFlags.load();

  {
    const OSettings settings;
    // Read before the model is set, so that setMillVersion below picks the board with the switches
    // in place: model 6 with the fixturing plate gets 280 x 229 instead of 180 x 232.
    if (settings.fixturingPlateInstalled()) setFixturingPlateAttached(true);
    if (settings.thirdPalletAttached()) setThirdPalletAttached(true);
  }

  // Loading the experimental flags may have switched 4th-axis support on. Both are forced off
  // directly, because setUsingCylindricalStock(false) would return early on the unchanged flag and
  // leave the switch alone.
  m_isUsingCylindricalStock = false;
  m_experimentalFlags.setEnable4thAxisSupport(false);
  // The spoilboard hangs from the root because the touch-off height is taken from its top; under
  // the touch-off origin it would depend on itself. The fixtures sit on the touch-off surface, so
  // they rise with it.
  m_touchoffOrigin.setParentOrigin(&m_rootOrigin);
  m_spoilboard.placement()->setParentOrigins(&m_rootOrigin, &m_rootOrigin, &m_rootOrigin,
                                             &m_rootOrigin);
  m_bracket.origin()->setParentOrigin(&m_touchoffOrigin);
  m_lpv.origin()->setParentOrigin(&m_touchoffOrigin);
  m_minipcb.origin()->setParentOrigin(&m_touchoffOrigin);
  m_aaxis.modelOrigin()->setParentOrigin(&m_touchoffOrigin);
  updateTouchoffOrigin();

  // Called directly because setMillVersion returns early, with no posLimitsChanged, when the
  // version passed equals the initial 0.
  updateOptimisticToolOffset();
  updateFixturingOffset();
  setMillVersion(lastMillVersion());

  restoreSavedFixtures();
  updateFixturingOrigin();
}

void OMillSetup::restoreSavedFixtures() {
  const OSettings settings;
  OSavedLPV lpv = savedLPVOf(m_lpv.geometry());
  if (settings.savedLPV(lpv)) m_lpv.assign(lpvGeometryOf(lpv));
  OSavedDuvePCB pins = savedDuvePCBOf(m_minipcb.geometry());
  if (settings.savedDuvePCB(pins)) m_minipcb.assign(duvePCBGeometryOf(pins));
  OSavedAAxis aaxis = savedAAxisOf(m_aaxis.geometry());
  // A rotary axis saved as detached is not restored at all, unlike the vise and pins, whose saved
  // geometry is applied either way. An attached one brings cylindrical stock and 4th-axis support
  // with it.
  if (settings.savedAAxis(aaxis) && aaxis.attached) {
    m_aaxis.assign(aAxisGeometryOf(aaxis));
    setUsingCylindricalStock(true);
    updateFixturingOrigin();
    emit spoilboardPtrChanged(&m_spoilboard);
  }
}

double OMillSetup::leftRightFixturingSpan() const {
  return positionOf(&m_fixturingBackRight).x - positionOf(&m_fixturingBackLeft).x;
}

double OMillSetup::frontBackFixturingSpan() const {
  return positionOf(&m_fixturingBackLeft).y - positionOf(&m_fixturingFrontLeft).y;
}

geode::Box3 OMillSetup::posLimitsXYZ() const {
  return geode::Box3(m_posLimits.min.xyz, m_posLimits.max.xyz);
}

// The order of the tests is the ranking: with bracket and vise both attached, the bracket wins. A
// fixture with fewer than four origins of its own lends one to several corners, which makes the
// span between those corners zero.
void OMillSetup::updateFixturingOrigin() {
  OLocatableOrigin *frontLeft, *frontRight, *backLeft, *backRight;
  QString name;
  if (m_bracket.attached()) {
    frontLeft = backLeft = m_bracket.origin();
    frontRight = backRight = m_bracket.farOrigin();
    name = kBracketName;
  } else if (m_aaxis.attached()) {
    frontLeft = frontRight = backLeft = backRight = m_aaxis.axisOrigin();
    name = kAAxisName;
  } else if (m_lpv.attached()) {
    frontLeft = m_lpv.frontLeftOrigin();
    frontRight = backRight = m_lpv.frontRightOrigin();
    backLeft = m_lpv.backLeftOrigin();
    name = kLPVName;
  } else if (m_minipcb.attached()) {
    frontLeft = m_minipcb.origin();
    frontRight = m_minipcb.rightOrigin();
    backLeft = m_bracket.origin();
    backRight = m_bracket.farOrigin();
    name = kPinsName;
  } else if (m_spoilboard.attached()) {
    frontLeft = m_spoilboard.top();
    frontRight = m_spoilboard.topRight();
    backLeft = m_spoilboard.topBack();
    backRight = m_spoilboard.topBackRight();
    name = m_thirdPalletAttached      ? kPalletName
           : m_fixturingPlateAttached ? kPlateName
                                      : kSpoilboardName;
  } else {
    frontLeft = frontRight = backLeft = backRight = &m_rootOrigin;
    name = kBedName;
  }
  m_fixturingFrontLeft.setParentOrigin(frontLeft);
  m_fixturingFrontRight.setParentOrigin(frontRight);
  m_fixturingBackLeft.setParentOrigin(backLeft);
  m_fixturingBackRight.setParentOrigin(backRight);
  // The name is the change key: going from plate to pallet keeps the same four parents but still
  // passes this test, so the spoilboard is refitted.
  if (name == m_fixturingOriginName) return;
  m_fixturingOriginName = name;
  emit fixturingOriginNameChanged(name);
  applySpoilboardForVersion();
  updateFixturingOffset();
  updateTouchoffOrigin();
}

// Only the height follows the spoilboard; x and y stay 0 relative to the root. With no spoilboard
// attached the surface is the bed itself, at z 0.
void OMillSetup::updateTouchoffOrigin() {
  const double z = m_spoilboard.attached() ? positionOf(m_spoilboard.top()).z : 0;
  m_touchoffOrigin.setOffset(geode::Vec3(0, 0, z));
  // The collet offset of the larger models hangs on the touch-off height;
  // a spoilboard change can move it without moving the fixturing origin.
  updateColletOffset();
}

void OMillSetup::updateFixturingOffset() {
  const geode::Vec3 position = positionOf(&m_fixturingFrontLeft);
  if (position == m_fixturingOffset) return;
  m_fixturingOffset = position;
  updateColletOffset();
  emit fixturingOffsetChanged(position);
}

double OMillSetup::computeColletOffset() const {
  const double touchoffZ = positionOf(&m_touchoffOrigin).z;
  switch (m_millVersion) {
    case 1:
      return -72.206;
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
      return m_fixturingOffset.z - 76.85;
    case 6:
    case 7:
    case 8:
      return touchoffZ - 146;
    case 9:
    case 10:
      return touchoffZ - 99.5;
    case 11:
      return touchoffZ - 235;
    default:
      return -70;
  }
}

void OMillSetup::updateColletOffset() {
  const double offset = computeColletOffset();
  if (offset == m_colletOffset) return;
  m_colletOffset = offset;
  emit colletOffsetChanged(offset);
}

// Runs on a model change and whenever the fixturing name changes. On models 6 to 10 it also
// replaces the probe position, even one set through setLastProbePosition; on the others probe
// keeps its current value, so the last call does nothing.
void OMillSetup::applySpoilboardForVersion() {
  geode::Vec3 size, offset;
  QVector2D probe = m_lastProbePosition;
  if (isCNCModel(m_millVersion)) {
    if (m_aaxis.attached()) {
      size = geode::Vec3(304.5, 190, 21);
      offset = geode::Vec3(-58, 23.55, 0);
      probe = QVector2D(148, 49);
    } else if (m_fixturingPlateAttached) {
      size = geode::Vec3(280, 229, 18.5);
      offset = geode::Vec3(-45.75, 4.05, 0);
      probe = QVector2D(170, 20);
    } else {
      size = geode::Vec3(180, 232, 18.5);
      offset = geode::Vec3(4.69, 3.67, 0);
      probe = QVector2D(170, 20);
    }
  } else if (isCompactModel(m_millVersion)) {
    size = geode::Vec3(160, 105, 18.5);
    offset = geode::Vec3(2.65, 2.34, 0);
    probe = QVector2D(61.3f, 43.3f);
  } else if (m_millVersion == 11) {
    size = geode::Vec3(400, 224, 23);
    offset = geode::Vec3(91.8, -3.0, 0);
  } else {
    // The plate a start with this model has, whichever model came before.
    size = OSpoilboard::defaultSize();
    offset = OSpoilboard::defaultOffset();
  }
  m_spoilboard.setSize(size);
  m_spoilboard.placement()->setOffset(offset);
  setLastProbePosition(probe);
}

void OMillSetup::setMillVersion(OMillVersion version) {
  // Model 0 and numbers outside the table have no key to store.
  if (millVersionKey(version).isValid()) saveLastMillVersion(version);
  if (version == m_millVersion) return;
  m_millVersion = version;
  m_posLimits = posLimitsForVersion(version);
  m_bracket.setTravelBox(posLimitsXYZ());
  updateColletOffset();
  // The model's own probe position first: the plate under a fixture may
  // have one of its own, as at a start with this model.
  if (isCNCModel(version))
    setLastProbePosition(QVector2D(170, 20));
  else if (isCompactModel(version))
    setLastProbePosition(QVector2D(61.3f, 43.3f));
  else if (version == 11)
    setLastProbePosition(QVector2D(490, 130));
  else
    setLastProbePosition(QVector2D(137, 40));
  applySpoilboardForVersion();
  updateTouchoffOrigin();
  updateFixturingOffset();
  if (version == 1) {
    m_bracket.setMaxAcceptableFit(0.5);
    m_bracket.setExpectedYOffset(-3.175);
    m_bracket.setExpectedXOffset(0);
  } else {
    m_bracket.setMaxAcceptableFit(0.1);
    m_bracket.setExpectedYOffset(0);
    m_bracket.setExpectedXOffset(isCNCModel(version) ? 5 : 0);
  }
  // Announced last, when limits, spoilboard and bracket tuning already match the model.
  // posLimitsChanged is sent even if both models share their limits, as 4 and 5 do; it also drives
  // updateOptimisticToolOffset.
  emit millVersionChanged(version);
  emit posLimitsChanged(m_posLimits);
}

// The argument is a position in kChoices, not a model number: 0 selects model 4 and 3 selects
// model 11.
void OMillSetup::setMillVersionInt(int millVersionInt) {
  qDebug() << "MillSetup setMillVerionInt triggered: " << millVersionInt;
  // The PCB machine, the CNC machine, the Ardentyl and the Elite, as the
  // settings page names them.
  static const OMillVersion kChoices[] = {4, 6, 9, 11};
  if (millVersionInt < 0 || millVersionInt > 3) return;
  setMillVersion(kChoices[millVersionInt]);
}

// Validity is compared before value, so two invalid offsets count as equal. Going from model 4 to
// model 6 changes the offset from 60.5 to 110; from 4 to 5 nothing is emitted.
void OMillSetup::updateOptimisticToolOffset() {
  const OToolOffset candidate = toolOffsetForPosLimits(m_posLimits);
  if (m_optimisticToolOffset.valid() && candidate.valid() &&
      m_optimisticToolOffset.value() == candidate.value())
    return;
  if (!m_optimisticToolOffset.valid() && !candidate.valid()) return;
  m_optimisticToolOffset = candidate;
  emit optimisticToolOffsetChanged(candidate);
}

void OMillSetup::setLastProbePosition(QVector2D position) {
  if (position.x() == m_lastProbePosition.x() && position.y() == m_lastProbePosition.y()) return;
  m_lastProbePosition = position;
  emit lastProbePositionChanged(position);
}

void OMillSetup::setInitialMPos(qvd::MachineCoordinates position) {
  // NaN is unequal to itself, so without this step a position with a NaN x would fail the
  // comparison below and be announced on each call.
  for (int i = 0; i < 6; ++i)
    if (std::isnan(position[i])) position[i] = 0;
  if (position.xyz == m_initialMPos.xyz) return;
  m_initialMPos = position;
  emit initialMPosChanged(position);
}

void OMillSetup::setPosLimits(geode::Box<qvd::MachineCoordinates> limits) {
  if (sameLimits(limits, m_posLimits)) return;
  if (isEmptyPosLimits(limits) && isEmptyPosLimits(m_posLimits)) return;
  m_posLimits = limits;
  m_bracket.setTravelBox(posLimitsXYZ());
  emit posLimitsChanged(m_posLimits);
}

void OMillSetup::setPosLimitsXYZ(geode::Box3 limits) {
  OPosLimits full = m_posLimits;
  full.min.xyz = limits.min;
  full.max.xyz = limits.max;
  setPosLimits(full);
}

void OMillSetup::setFixturingPlateAttached(bool attached) {
  if (attached == m_fixturingPlateAttached) return;
  m_fixturingPlateAttached = attached;
  updateFixturingOrigin();
  OSettings().setFixturingPlateInstalled(attached);
  emit fixturingPlateAttachedChanged(attached);
}

void OMillSetup::setThirdPalletAttached(bool attached) {
  if (attached == m_thirdPalletAttached) return;
  m_thirdPalletAttached = attached;
  updateFixturingOrigin();
  OSettings().setThirdPalletAttached(attached);
  emit thirdPalletAttachedChanged(attached);
}

void OMillSetup::setUsingCylindricalStock(bool b) {
  if (b == m_isUsingCylindricalStock) return;
  m_isUsingCylindricalStock = b;
  m_experimentalFlags.setEnable4thAxisSupport(b);
  emit isUsingCylindricalStockChanged(b);
}

OTouchoffRelativePoint OMillSetup::touchoffRelativePoint(const OLocatableOrigin* origin) const {
  OTouchoffRelativePoint point;
  if (!origin) return point;
  const geode::Vec3 position = positionOf(origin);
  point.x = position.x;
  point.y = position.y;
  point.z = position.z - positionOf(&m_fixturingFrontLeft).z;
  return point;
}

// Inverse of touchoffRelativePoint as long as the front-left origin stays put: with that origin at
// z 18.5, a point at z 30 becomes 11.5 and comes back as 30.
geode::Vec3 OMillSetup::pointFromTouchoffRelative(const OTouchoffRelativePoint& point) const {
  return geode::Vec3(point.x, point.y, point.z + positionOf(&m_fixturingFrontLeft).z);
}

// Tests the chosen name rather than the attached state, because a bracket can outrank an attached
// rotary axis. A touch-off surface at 21 under an axis at 60 gives -39.
double OMillSetup::bedHeight() const {
  if (m_fixturingOriginName != QLatin1String(kAAxisName)) return 0;
  return positionOf(&m_touchoffOrigin).z - positionOf(&m_fixturingFrontLeft).z;
}

void OMillSetup::leaveCylindricalStock() { setUsingCylindricalStock(false); }

void OMillSetup::detachRotaryAxis() {
  if (!m_aaxis.attached()) return;
  m_aaxis.setAttached(false);
  leaveCylindricalStock();
}

// The rotary axis and the bracket rank above the vise in updateFixturingOrigin, so left attached
// they would keep the fixturing origins. Adopting new values for a vise already attached here
// detaches nothing.
void OMillSetup::adoptLPV(const OLPV* other) {
  if (!other) return;
  if (other->attached() && !m_lpv.attached()) {
    detachRotaryAxis();
    m_minipcb.setAttached(false);
    m_bracket.setAttached(false);
  }
  m_lpv.assign(other);
}

void OMillSetup::adoptDuvePCB(const ODuvePCB* other) {
  if (!other) return;
  if (other->attached() && !m_minipcb.attached()) {
    detachRotaryAxis();
    m_lpv.setAttached(false);
    m_bracket.setAttached(false);
  }
  m_minipcb.assign(other);
}

// The cylindrical stock follows the incoming axis both ways: adopting a detached one also turns it
// off.
void OMillSetup::adoptAAxis(const OAAxis* other) {
  if (!other) return;
  if (other->attached() && !m_aaxis.attached()) {
    m_lpv.setAttached(false);
    m_bracket.setAttached(false);
    m_minipcb.setAttached(false);
  }
  m_aaxis.assign(other);
  setUsingCylindricalStock(other->attached());
}

void OMillSetup::aAxisAttachedChanged() {
  updateFixturingOrigin();
  // The pointer is the same as before; the signal makes bindings read the spoilboard again, since
  // its size on models 6 to 8 depends on the axis.
  emit spoilboardPtrChanged(&m_spoilboard);
}

void OMillSetup::onAAxisPropertiesChanged() {
  OSettings().setSavedAAxis(savedAAxisOf(m_aaxis.geometry()));
}

void OMillSetup::onLPVPropertiesChanged() {
  OSettings().setSavedLPV(savedLPVOf(m_lpv.geometry()));
}

void OMillSetup::onLPVSurfaceChanged() { emit invalidateTool(); }

void OMillSetup::onDuvePCBPropertiesChanged() {
  OSettings().setSavedDuvePCB(savedDuvePCBOf(m_minipcb.geometry()));
}

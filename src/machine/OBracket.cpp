/*
 * Turns probe touches on the bracket's three inner faces into a fitted geometry, and judges
 * whether a geometry is believable. A run goes from resetProbes through nine rounds of
 * nextProbeTarget and addProbe; the ninth touch starts the fit, which sets poorestFit and then the
 * geometry. Located, stored and default geometries alike end in setBracketGeometry, which moves
 * the two origins before it signals. A stored geometry is checked on the way in, whereas a fitted
 * one is applied as it comes and refusalReason judges it only when asked.
 */
#include "machine/OBracket.h"

#include <QDebug>
#include <cmath>
#include <limits>

#include "libraries/LibraryMetaTypes.h"
#include "libraries/OMillConfigurationManager.h"
#include "link/OMachineCoordinates.h"
#include "machine/FixtureSignals.h"

namespace {

using Segment = OBracketGeometry::Segment;

// A stored bracket further off than this is taken for garbage.
constexpr double kStoredLengthTolerance = 3.0;
// Each end face of a located bracket is found within a few hundredths, so
// its probing explains far less than this. A probe of another size than the
// one chosen shows its whole diameter error in the length, and standard
// sizes lie 1/32 inch (0.79 mm) apart.
constexpr double kLocatedLengthTolerance = 0.4;
// Applies to either direction of turn and to stored and located brackets alike. refusalReason
// prints it without decimals, so a fractional limit would be shown rounded.
constexpr double kPlausibleRotationDegrees = 5.0;
// Thinner end mills break on a touch-off before they tell anything; no
// collet of these machines holds a shank thicker than half an inch.
constexpr double kThinnestProbingTool = 0.5;
// Both bounds are diameters in millimetres and count as possible. They only choose the explanation
// refusalReason gives, not whether the bracket is refused.
constexpr double kThickestProbingTool = 12.7;

// Three touches per face, in the order left, middle, right. The third and fourth targets share a
// start point, as do the sixth and seventh, so at each corner only the probe axis changes. The
// table needs kProbesPerRun rows: a missing one would be filled with defaults, whose axis 0 is
// neither x nor y.
const OBracketProbeTarget kProbeTargets[OBracket::kProbesPerRun] = {
    {false, geode::Vec2(14.955, 25.7955), OBracketProbeTarget::kAxisX, -10, 0, Segment::Left},
    {false, geode::Vec2(14.955, 19.05), OBracketProbeTarget::kAxisX, -10, 0, Segment::Left},
    {false, geode::Vec2(14.955, 17.625), OBracketProbeTarget::kAxisX, -10, 0, Segment::Left},
    {false, geode::Vec2(14.955, 17.625), OBracketProbeTarget::kAxisY, -10, 0.5, Segment::Middle},
    {true, geode::Vec2(65.85, 17.625), OBracketProbeTarget::kAxisY, -10, 0.5, Segment::Middle},
    {true, geode::Vec2(128.745, 17.625), OBracketProbeTarget::kAxisY, -10, 0, Segment::Middle},
    {false, geode::Vec2(128.745, 17.625), OBracketProbeTarget::kAxisX, 10, 0, Segment::Right},
    {false, geode::Vec2(128.745, 19.05), OBracketProbeTarget::kAxisX, 10, 0, Segment::Right},
    {false, geode::Vec2(128.745, 25.7955), OBracketProbeTarget::kAxisX, 10, 0.5, Segment::Right},
};

// The way the probe moves towards each face, indexed by Segment.
const geode::Vec2 kProbeDirections[OBracketProbeSet::kSegments] = {
    geode::Vec2(0, -1), geode::Vec2(-1, 0), geode::Vec2(1, 0)};

// The segment becomes an array index in addProbe, and an enum argument can hold a number that
// names no face.
bool isSegment(Segment k) { return int(k) >= 0 && int(k) < OBracketProbeSet::kSegments; }

// Stores and tells whether it differed; a NaN always differs.
bool storeIfDifferent(double& stored, double value) {
  // Infinity equals itself, so a second failed fit in a row does not signal poorestFit again.
  if (stored == value) return false;
  stored = value;
  return true;
}

}  // namespace

OBracketGeometry OBracket::attachedGeometry() {
  return OBracketGeometry(QPointF(7.969, 11.877), 1, 0, OBracketGeometry::kNominalLength);
}

OBracket::OBracket(QObject* parent) : QObject(parent) {
  registerValueMetaTypes();
  registerLibraryMetaTypes();
  qRegisterMetaType<OBracketProbeTarget>("OBracketProbeTarget");
  // The far origin hangs below the origin, so its offset is measured along the bracket and turns
  // with it.
  m_farOrigin.setParentOrigin(&m_origin);
}

double OBracket::rotationDegrees() const {
  if (!attached()) return std::numeric_limits<double>::quiet_NaN();
  return m_geometry.rotationDegrees();
}

OBracketProbeTarget OBracket::nextProbeTarget() const {
  // The count wraps: with nine probes taken the index is 0 again, and a tenth touch would follow
  // the first target.
  OBracketProbeTarget target = kProbeTargets[m_probes.count() % kProbesPerRun];
  target.start += geode::Vec2(m_expectedXOffset, m_expectedYOffset);
  return target;
}

bool OBracket::isRunUnderway() const {
  // False at 0 and again from 9 on. In between the expected offsets are frozen, so that the
  // targets of one run are shifted by the same amount.
  const int count = m_probes.count();
  return count >= 1 && count < kProbesPerRun;
}

OBracket::Implausibility OBracket::implausibilityOf(const OBracketGeometry& geometry,
                                                    const geode::Box3& travel, double lengthTolerance) {
  if (!geometry.isSet()) return Implausibility::None;
  // All four corners are tested, because a turned or overlong bracket can start inside the travel
  // and end outside it.
  for (const QPointF& corner : {geometry.origin(), geometry.originOffsetPoint(),
                                geometry.farPoint(), geometry.farOffsetPoint()}) {
    // This and the two checks below are written as negated "within" tests, so that a NaN, for
    // which every comparison is false, counts as implausible.
    if (!(travel.min.x <= corner.x() && corner.x() <= travel.max.x && travel.min.y <= corner.y() &&
          corner.y() <= travel.max.y))
      return Implausibility::OutsideTravel;
  }
  if (!(std::abs(geometry.length() - OBracketGeometry::kNominalLength) <= lengthTolerance))
    return Implausibility::Length;
  if (!(std::abs(geometry.rotationDegrees()) <= kPlausibleRotationDegrees))
    return Implausibility::Rotation;
  return Implausibility::None;
}

bool OBracket::isPlausible(const OBracketGeometry& geometry, const geode::Box3& travel) {
  return implausibilityOf(geometry, travel, kStoredLengthTolerance) == Implausibility::None;
}

QString OBracket::refusalReason(const OBracketGeometry& geometry) const {
  const auto mm = [](double value) { return QString::number(value, 'f', 2); };
  switch (implausibilityOf(geometry, m_travel, kLocatedLengthTolerance)) {
    case Implausibility::None:
      return QString();
    case Implausibility::OutsideTravel:
      return QStringLiteral("The bracket was found reaching outside the machine's travel.");
    case Implausibility::Length: {
      const double excess = geometry.length() - OBracketGeometry::kNominalLength;
      const QString found = QStringLiteral("The bracket was found %1 mm long, %2 mm %3 than it is made (%4 mm).")
                                .arg(mm(geometry.length()), mm(std::abs(excess)),
                                     excess > 0 ? QStringLiteral("longer") : QStringLiteral("shorter"),
                                     mm(OBracketGeometry::kNominalLength));
      // A probe of another diameter moves both end faces by half the
      // difference: the length shows it whole. Where no tool that probes
      // could be that size, the probe touched something else.
      const double chosen = 2 * (m_tool ? m_tool->shankRadius() : kDefaultProbeRadius);
      // The fit adds the chosen radius at both ends, so the excess is the chosen diameter minus
      // the real one. With 3.175 mm chosen and a bracket found 0.794 mm too long, the tool
      // measures 2.381 mm; found 3 mm too long, it would be 0.175 mm, which no probing tool is.
      // This holds only while m_tool is still the tool the fit used.
      const double probed = chosen - excess;
      if (!(probed >= kThinnestProbingTool && probed <= kThickestProbingTool))
        return found + QStringLiteral(" No tool that probes finds it so: the probe likely touched something "
                                      "other than the bracket's end faces.");
      return found + QStringLiteral(" A tool %1 mm across, in place of the %2 mm tool chosen, finds it so: "
                                    "the tool in the spindle is likely not the one chosen.")
                         .arg(QString::number(probed, 'f', 3), QString::number(chosen, 'f', 3));
    }
    case Implausibility::Rotation:
      return QStringLiteral("The bracket was found turned %1 degrees from square, where it is fastened "
                            "within %2 degrees of square.")
          .arg(QString::number(std::abs(geometry.rotationDegrees()), 'f', 1),
               QString::number(kPlausibleRotationDegrees, 'f', 0));
  }
  return QString();
}

void OBracket::setBracketGeometry(const OBracketGeometry& newGeometry) {
  if (newGeometry == m_geometry) return;
  const bool wasAttached = attached();
  m_geometry = newGeometry;
  // The origins are moved before the signals go out, so receivers read matching positions. When
  // the geometry is unset they keep their last values.
  if (attached()) {
    m_origin.setParentFromLocal(m_geometry.frame());
    m_farOrigin.setOffset(geode::Vec3(m_geometry.length(), 0, 0));
  }
  announceGeometryChange(this, wasAttached);
}

void OBracket::setStoredBracketGeometry(const OBracketGeometry& stored) {
  // An unset record passes and so detaches the bracket, without the warning below.
  if (isPlausible(stored, m_travel)) {
    setBracketGeometry(stored);
    return;
  }
  qWarning().nospace() << "Bracket stored in the controller is not plausible (origin "
                       << stored.origin().x() << ", " << stored.origin().y() << ", length "
                       << stored.length() << "); using the default";
  setBracketGeometry(OBracketGeometry());
}

void OBracket::setAttached(bool newAttached) {
  // Attaching a bracket that is already attached keeps its located geometry instead of putting the
  // nominal one back.
  if (newAttached == attached()) return;
  setBracketGeometry(newAttached ? attachedGeometry() : OBracketGeometry());
}

void OBracket::setPoorestFit(geode::real poorestFit) {
  if (storeIfDifferent(m_poorestFit, poorestFit)) emit poorestFitChanged(poorestFit);
}

void OBracket::setMaxAcceptableFit(geode::real maxAcceptableFit) {
  if (storeIfDifferent(m_maxAcceptableFit, maxAcceptableFit))
    emit maxAcceptableFitChanged(maxAcceptableFit);
}

void OBracket::setExpectedYOffset(geode::real offset) {
  if (isRunUnderway()) return;
  if (storeIfDifferent(m_expectedYOffset, offset)) emit nextProbeTargetChanged();
}

void OBracket::setExpectedXOffset(geode::real offset) {
  if (isRunUnderway()) return;
  if (storeIfDifferent(m_expectedXOffset, offset)) emit nextProbeTargetChanged();
}

// Changes no fit already made; the radius is read when the next one runs.
void OBracket::setTool(OMillTool* tool) { m_tool = tool; }

// Drops the touches only: the geometry and poorestFit of the last fit stay.
void OBracket::resetProbes() {
  const int before = m_probes.count();
  const bool wasSufficient = sufficientlyProbed();
  m_probes.clear();
  if (before > 0) emit nextProbeTargetChanged();
  if (wasSufficient != sufficientlyProbed()) emit sufficientlyProbedChanged();
}

void OBracket::addProbe(OBracketGeometry::Segment segment, OMachineCoordinates* coordinates) {
  if (!coordinates || !isSegment(segment)) return;
  const int k = int(segment);
  m_probes.directions[k] = kProbeDirections[k];
  m_probes.points[k].push_back(geode::Vec2(coordinates->x(), coordinates->y()));
  emit nextProbeTargetChanged();
  const int count = m_probes.count();
  // The fit runs before sufficientlyProbedChanged, so its receivers already find the new geometry
  // and poorestFit. Later probes fit again, but the flag is true by then and is not signalled
  // twice.
  if (count > kProbesPerRun - 1) updateGeometryFromProbes();
  if (count == kProbesPerRun) emit sufficientlyProbedChanged();
}

void OBracket::updateGeometryFromProbes() {
  // A tool deleted meanwhile reads as null here and gives the default radius.
  m_probes.radius = m_tool ? m_tool->shankRadius() : kDefaultProbeRadius;

  if (m_probes.count() > 0 && isDegenerateBracketProbeSet(m_probes)) {
    qWarning() << "PCB Bracket probes do not outline the bracket; the geometry stays";
    setPoorestFit(std::numeric_limits<double>::infinity());
    return;
  }
  // Without probes the present geometry stands and poorestFit becomes 0. A fit that comes back
  // unset reports infinity and, unlike the degenerate case above, goes on to detach the bracket.
  const OBracketGeometry fitted = m_probes.count() > 0 ? fitBracket(m_probes) : m_geometry;
  if (m_probes.count() == 0)
    setPoorestFit(0);
  else if (!fitted.isSet())
    setPoorestFit(std::numeric_limits<double>::infinity());
  else
    setPoorestFit(poorestBracketFit(fitted, m_probes));
  // Comes after setPoorestFit, so a receiver of geometryChanged reads the fit that belongs to the
  // new geometry.
  setBracketGeometry(fitted);
}

void OBracket::connectToConfiguration(OMillConfigurationManager* configuration) {
  // The check uses the travel box held when the signal arrives, so setTravelBox has to come first;
  // setting the box later does not check again.
  connect(configuration, &OMillConfigurationManager::bracketChanged, this,
          &OBracket::setStoredBracketGeometry);
}

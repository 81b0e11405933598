/*
 * Turns the entered numbers into an outline of straight rows, from the shank down to the tip, and
 * hands it to the base class. Number setters store the raw value, then refresh the flags, and only
 * then rebuild the profile, because the rebuild consults the flags before it warns. A group change
 * arrives through the base class's signal, since it can replace the taper angle and move the
 * diameter's bound. Copying and loading start from a ready profile instead and fill in the numbers
 * to match.
 */
#include "libraries/OCustomTool.h"

#include <cmath>

#include "geode/core/constants.h"

namespace {

// Shank radius of every built custom tool that is thinner than it.
constexpr double kMinShankRadius = 1.5875;
constexpr double kShankTop = 36.5;
// A cone taller than this ends here, below a transition up to the shank.
constexpr double kMaxConeHeight = 26.5;
constexpr double kConeTransitionTop = 27.5;
// Differences between built and expected geometry smaller than this are noise.
constexpr double kGeometryTolerance = 0.001;

// Both ends are allowed values: clamping leaves them unchanged, so they are not flagged.
struct Bounds {
  double lower, upper;
};

constexpr Bounds kTaperAngleBounds{1, 180};
constexpr Bounds kFluteLengthBounds{0.01, 36};

Bounds diameterBounds(OMillTool::Group group) {
  return {0.01, group == OMillTool::Group::Engraving ? 3.0 : 45.0};
}

// A NaN has no place within the bounds: it becomes the lower one, so the
// geometry stays finite and the value is flagged.
double clamped(double value, Bounds bounds) {
  // Negated because ordered comparisons with NaN are false; a plain value <= lower would let NaN
  // through.
  if (!(value > bounds.lower))
    return bounds.lower;
  return value >= bounds.upper ? bounds.upper : value;
}

// A value is out of bounds when clamping changes it (always for NaN).
bool outOfBounds(double value, Bounds bounds) { return !(value == clamped(value, bounds)); }

// Sets flag to value and emits the signal when that changed it.
template <class Signal>
bool updateFlag(bool& flag, bool value, OCustomTool* tool, Signal signal) {
  if (flag == value)
    return false;
  flag = value;
  emit(tool->*signal)();
  return true;
}

}  // namespace

// The signals are connected last, so nothing the base class emits during construction runs
// onGroupChanged or is passed on as profileChanged.
OCustomTool::OCustomTool(const QUuid& uuid, Source source, QObject* parent)
    : OMillTool(uuid, source, parent) {
  OMillTool::setGroup(Group::Endmill);
  updateProfile();
  connectSignals();
}

OCustomTool::OCustomTool(Source source, QObject* parent) : OCustomTool(QUuid(), source, parent) {}

// Writes the fields directly, since the number setters would rebuild the profile and lose the
// exact one taken from the tool.
OCustomTool::OCustomTool(const QUuid& uuid, const OMillTool* tool, Source source, QObject* parent)
    : OMillTool(uuid, source, parent) {
  OMillTool::setName(tool->name() + QStringLiteral(" copy"));
  OMillTool::setGroup(tool->group());
  setFluteCountField(tool->fluteCount());
  setConductive(tool->conductive());
  setProfile(tool->profile(), tool->flags());
  if (tool->source() != Default) {
    m_diameter = tool->diameter();
    m_taperAngleDegrees = tool->taperAngleDegrees();
    m_fluteLength = tool->fluteLength();
    // The raw numbers come with their flags because updateOutOfBounds() is not called here. A tool
    // of another class leaves the flags false.
    if (const auto* custom = qobject_cast<const OCustomTool*>(tool)) {
      m_diameterOutOfBounds = custom->m_diameterOutOfBounds;
      m_taperAngleOutOfBounds = custom->m_taperAngleOutOfBounds;
      m_fluteLengthOutOfBounds = custom->m_fluteLengthOutOfBounds;
    }
  } else {
    // The base versions are named explicitly: the overrides would return the very fields being
    // filled.
    m_diameter = OMillTool::diameter();
    m_taperAngleDegrees = OMillTool::taperAngleDegrees();
    m_fluteLength = maxPassDepth();
  }
  connectSignals();
}

// This class's profileChanged hides the base signal of the same name and is the one its properties
// notify with, so the base signal is forwarded to it.
void OCustomTool::connectSignals() {
  connect(this, &OMillTool::profileChanged, this, &OCustomTool::profileChanged);
  connect(this, &OMillTool::groupChanged, this, &OCustomTool::onGroupChanged);
}

double OCustomTool::clampedDiameter() const { return clamped(m_diameter, diameterBounds(group())); }

double OCustomTool::clampedTaperAngleDegrees() const {
  return clamped(m_taperAngleDegrees, kTaperAngleBounds);
}

double OCustomTool::clampedFluteLength() const {
  return clamped(m_fluteLength, kFluteLengthBounds);
}

bool OCustomTool::updateOutOfBounds() {
  const bool diameter = outOfBounds(m_diameter, diameterBounds(group()));
  const bool taper = outOfBounds(m_taperAngleDegrees, kTaperAngleBounds);
  const bool fluteLength = outOfBounds(m_fluteLength, kFluteLengthBounds);
  bool changed =
      updateFlag(m_diameterOutOfBounds, diameter, this, &OCustomTool::diameterOutOfBoundsChanged);
  // Uses |= and not ||, so each flag is still updated, and its signal emitted, after an earlier
  // one has changed.
  changed |=
      updateFlag(m_taperAngleOutOfBounds, taper, this, &OCustomTool::taperAngleOutOfBoundsChanged);
  changed |= updateFlag(m_fluteLengthOutOfBounds, fluteLength, this,
                        &OCustomTool::fluteLengthOutOfBoundsChanged);
  return changed;
}

void OCustomTool::setName(const QString& name) { OMillTool::setName(name); }

// Only passes the group on; the taper angle and the flags follow in onGroupChanged() once the base
// class signals the change.
void OCustomTool::setGroup(Group group) { OMillTool::setGroup(group); }

// Compares raw numbers: on an end mill, 60 after 50 is stored and rebuilt although both are built
// as 45.
void OCustomTool::setDiameter(double diameter) {
  if (diameter == m_diameter)
    return;
  m_diameter = diameter;
  onNumberChanged();
}

void OCustomTool::setTaperAngleDegrees(double taperAngleDegrees) {
  if (taperAngleDegrees == m_taperAngleDegrees)
    return;
  m_taperAngleDegrees = taperAngleDegrees;
  onNumberChanged();
}

void OCustomTool::setFluteLength(double fluteLength) {
  if (fluteLength == m_fluteLength)
    return;
  m_fluteLength = fluteLength;
  onNumberChanged();
}

void OCustomTool::setFluteCount(int fluteCount) {
  if (fluteCount == this->fluteCount())
    return;
  setFluteCountField(fluteCount);
  // The count plays no part in the outline, but the rebuild still replaces a copied or loaded
  // profile with the built one.
  onNumberChanged();
}

void OCustomTool::onNumberChanged() {
  updateOutOfBounds();
  updateProfile();
}

void OCustomTool::onGroupChanged() {
  // End mills get a flat 180 degrees and engraving bits 45; other groups keep their angle.
  const double taper = group() == Group::Endmill     ? 180
                       : group() == Group::Engraving ? 45
                                                     : m_taperAngleDegrees;
  // onNumberChanged() already judges the diameter by the new group, so after this branch the check
  // below finds no further change and the profile is not built twice.
  if (taper != m_taperAngleDegrees) {
    m_taperAngleDegrees = taper;
    onNumberChanged();
  }
  // The diameter's upper bound depends on the group.
  if (updateOutOfBounds())
    updateProfile();
}

// Each row is a radius and a height above the tip. The default tool, diameter 3.175 and flute
// length 6, has a tip as wide as the thinnest shank, so its rows are (1.5875, 36.5), (1.5875, 6)
// and (1.5875, 0).
void OCustomTool::updateProfile() {
  const double tipRadius = clampedDiameter() / 2;
  const double shankRadius = std::max(kMinShankRadius, tipRadius);
  const double angle = clampedTaperAngleDegrees();
  const double fluteLength = clampedFluteLength();

  geode::Array<geode::CircleArc> rows;
  geode::Array<Flag> flags;
  // Appends a row and its flag together, so the two arrays keep the same length.
  const auto add = [&](double x, double y, Flag flag) {
    rows.append(geode::CircleArc(x, y, 0));
    flags.append(flag);
  };
  add(shankRadius, kShankTop, Shank);
  if (angle != 180) {
    // Radius gained per unit of height, from half the full cone angle. Diameter 0.2 at 45 degrees
    // gives a slope of 0.414 and a cone height of 1.4875 / 0.414, about 3.59.
    const double slope = std::tan(angle / 2 * geode::pi / 180);
    const double coneHeight = (shankRadius - tipRadius) / slope;
    // Small angles would carry the cone past the shank's top: diameter 0.2 at 1 degree needs a
    // height of about 170. The cone is cut off at 26.5, where its radius is about 0.33, and the
    // transition widens it to the shank.
    if (coneHeight > kMaxConeHeight) {
      add(shankRadius, kConeTransitionTop, Transition);
      add(slope * kMaxConeHeight + tipRadius, kMaxConeHeight, Cutting);
    } else {
      add(shankRadius, coneHeight, Cutting);
    }
  } else {
    // A tip thinner than the shank needs a step: diameter 1 with flute length 6 goes from (1.5875,
    // 7) to (0.5, 6).
    if (shankRadius != tipRadius)
      add(shankRadius, fluteLength + 1, Transition);
    add(tipRadius, fluteLength, Cutting);
  }
  add(tipRadius, 0, Cutting);
  setProfile(std::move(rows), std::move(flags));

  // Measures the profile just set as a check on the construction; the override would only return
  // the entered number. The comparison is with the clamped value, and a flagged number gives no
  // warning.
  const double builtDiameter = OMillTool::diameter();
  if (std::abs(builtDiameter - 2 * tipRadius) > kGeometryTolerance && !m_diameterOutOfBounds)
    qCWarning(lcTools).noquote() << QStringLiteral("Custom tool diameter was %1 , expected %2")
                                        .arg(QString::number(builtDiameter),
                                             QString::number(2 * tipRadius));
  const double builtAngle = OMillTool::taperAngleDegrees();
  if (std::abs(builtAngle - angle) > kGeometryTolerance && !m_taperAngleOutOfBounds)
    qCWarning(lcTools).noquote() << QStringLiteral("Custom tool taper angle was %1 , expected %2")
                                        .arg(QString::number(builtAngle), QString::number(angle));
}

bool OCustomTool::fromJson(const QJsonObject& json) {
  if (!OMillTool::fromJson(json))
    return false;
  // Stored directly, not through the setters, which would replace the profile just read.
  m_diameter = OMillTool::diameter();
  m_taperAngleDegrees = OMillTool::taperAngleDegrees();
  m_fluteLength = maxPassDepth();
  updateOutOfBounds();
  // Without a rebuild, profileChanged is emitted by hand, because the numbers were stored after
  // the base class had finished reading.
  if (m_diameterOutOfBounds || m_taperAngleOutOfBounds || m_fluteLengthOutOfBounds)
    updateProfile();
  else
    emit profileChanged();
  return true;
}

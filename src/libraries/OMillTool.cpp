/*
 * Describes a milling tool by profile rows that run from the top down to the tip, and derives its
 * dimensions from them. setProfile replaces the rows and recomputes bounds, height, radii and pass
 * depth together; the radius and taper queries rely on those results. JSON input passes through
 * setProfileRows to setProfile, and toJson writes the same row format back. Tools of source
 * Default refuse setName and setGroup, while fromJson sets the members directly.
 */
#include "libraries/OMillTool.h"

#include <QHash>
#include <QJsonArray>
#include <array>
#include <cmath>

#include "libraries/LibraryJsonKeys.h"
#include "geode/core/constants.h"

Q_LOGGING_CATEGORY(lcTools, "tools")

namespace {

// Group values index kGroupNames directly, so a new group needs its name at the matching position.
constexpr int kGroupCount = int(OMillTool::Group::qvd_contiguous_enum_max_valid_marker) + 1;

// The names of the tool file, indexed by group value.
const std::array<const char*, kGroupCount> kGroupNames = {
    {"", "Endmill", "Engraving", "Ballmill", "Probe"}};

const QHash<QString, OMillTool::Group>& groupsByName() {
  static const QHash<QString, OMillTool::Group> groups = [] {
    QHash<QString, OMillTool::Group> byName;
    for (int value = 0; value < kGroupCount; ++value)
      byName.insert(QString::fromLatin1(kGroupNames[value]), OMillTool::Group(value));
    return byName;
  }();
  return groups;
}

// A profile row written as [diameter, y, q, flag].
QJsonArray rowToJson(const geode::CircleArc& arc, OMillTool::Flag flag) {
  // Rows hold a diameter, the profile a radius: 1.5 is written as 3 and halved again in
  // setProfileRows.
  return QJsonArray{2 * arc.x.x, arc.x.y, arc.q, int(flag)};
}

}  // namespace

OMillTool::OMillTool(QObject* parent) : OMillTool(QUuid(), Default, parent) {}

OMillTool::OMillTool(const QUuid& uuid, Source source, QObject* parent)
    : QObject(parent), m_uuid(uuid), m_source(source) {}

QString OMillTool::groupName(Group group) {
  const int value = int(group);
  if (value < 0 || value >= kGroupCount)
    return QString();
  return QString::fromLatin1(kGroupNames[value]);
}

double OMillTool::diameter() const { return 2 * profileRadiusAtHeight(0); }

double OMillTool::taperAngleDegrees() const {
  if (m_group != Group::Engraving)
    return 180;
  const double a = m_maxPassDepth / 2;
  // Returns before the division by a below.
  if (a == 0)
    return 0;
  // Dividing by pi / 2 instead of pi doubles the flank's angle to the full taper: a radius growing
  // by 1 over a height of 1 gives 90. Parallel flanks give 0, reported as 180.
  const double angle =
      std::atan((profileRadiusAtHeight(a) - profileRadiusAtHeight(0)) / a) * 180 / (geode::pi / 2);
  return angle == 0 ? 180 : angle;
}

double OMillTool::fluteLength() const { return m_maxPassDepth; }

int OMillTool::fluteCount() const { return m_fluteCount; }

double OMillTool::profileRadiusAtHeight(double h) const {
  const int n = rowCount();
  // -1 stands for no cutting radius: below the last row, at or above the top one, or in a segment
  // whose upper row is not Cutting.
  if (n == 0 || h < m_profile[n - 1].x.y)
    return -1;
  // The segment from row i down to row i + 1 holds h: y(i + 1) <= h < y(i).
  int i = n - 1;
  // The last row is not above h, so the loop steps at least once and row i + 1 exists; dy cannot
  // be 0 either. With rows at 10, 4 and 0, h = 4 stops at row 0.
  while (i >= 0 && !(m_profile[i].x.y > h))
    --i;
  if (i < 0 || m_flags[i] != Cutting)
    return -1;
  const geode::Vec2 top = m_profile[i].x;
  const geode::Vec2 bottom = m_profile[i + 1].x;
  const double q = m_profile[i].q;
  const double dx = bottom.x - top.x;
  const double dy = bottom.y - top.y;
  // A q near 0 is a straight segment, and the arc formulas below divide by q.
  if (std::abs(q) < 0.001)
    return top.x + dx * (h - top.y) / dy;
  // An arc whose centre lies on the tool axis, as in the ball mills.
  const double halfChord = std::sqrt((dx / 2) * (dx / 2) + (dy / 2) * (dy / 2));
  // A quarter arc from (1, 1) down to (0, 0) with q = -0.4142 gives centreY 1 and radius 1, so h =
  // 0.5 returns 0.866.
  const double centreY = (top.y + bottom.y) / 2 - ((q * q - 1) / (2 * q)) * (dx / 2);
  const double radius = std::abs(halfChord / (2 * q / (q * q + 1)));
  const double phi = std::asin((h - centreY) / radius);
  return q < 0 ? radius * std::cos(phi) : radius * std::cos(geode::pi - phi);
}

double OMillTool::radiusAtHeight(double h) const {
  const double radius = profileRadiusAtHeight(h);
  return radius < 0 ? m_maxCuttingRadius : radius;
}

void OMillTool::setName(const QString& name) {
  if (m_source == Default || name == m_name)
    return;
  m_name = name;
  emit nameChanged(name);
}

void OMillTool::setGroup(Group group) {
  if (m_source == Default || group == m_group)
    return;
  m_group = group;
  emit groupChanged(group);
}

// flags[i] belongs to profile[i], and the loops index both by one row count, so the arrays must be
// equally long.
void OMillTool::setProfile(geode::Array<geode::CircleArc> profile, geode::Array<Flag> flags) {
  m_profile = std::move(profile);
  m_flags = std::move(flags);
  const int n = rowCount();

  double radius = 0, yMin = 0, yMax = 0;
  for (int i = 0; i < n; ++i) {
    const geode::Vec2 x = m_profile[i].x;
    // The first row supplies the starting values, so 0 does not widen the bounds.
    radius = i ? std::max(radius, x.x) : x.x;
    yMin = i ? std::min(yMin, x.y) : x.y;
    yMax = i ? std::max(yMax, x.y) : x.y;
  }
  m_bounds = geode::Box3(geode::Vec3(-radius, -radius, yMin), geode::Vec3(radius, radius, yMax));
  m_height = yMax - yMin;

  m_maxCuttingRadius = 0;
  m_shankRadius = 0;
  for (int i = 0; i < n; ++i) {
    if (m_flags[i] == Cutting)
      m_maxCuttingRadius = std::max(m_maxCuttingRadius, m_profile[i].x.x);
    else if (m_flags[i] == Shank)
      m_shankRadius = std::max(m_shankRadius, m_profile[i].x.x);
  }

  // The uninterrupted cutting part that ends at the tip.
  m_maxPassDepth = 0;
  // Stops at the first row that is not Cutting; cutting rows above it do not count. Cutting rows
  // at 0, 2 and 12 under a shank give 12.
  for (int i = n - 1; i >= 0 && m_flags[i] == Cutting; --i)
    m_maxPassDepth = m_profile[i].x.y;

  emit profileChanged();
}

QJsonObject OMillTool::toJson() const {
  QJsonObject json;
  json.insert(LibraryJsonKey::kUuid, m_uuid.toString());
  json.insert(LibraryJsonKey::kName, m_name);
  json.insert(LibraryJsonKey::kFlutes, QString::number(fluteCount()));
  json.insert(LibraryJsonKey::kGroup, groupName(m_group));
  json.insert(LibraryJsonKey::kConductive, m_conductive ? "yes" : "no");
  json.insert(LibraryJsonKey::kProfile, profileRows());
  return json;
}

QJsonArray OMillTool::profileRows() const {
  QJsonArray rows;
  for (int i = 0; i < rowCount(); ++i)
    rows.append(rowToJson(m_profile[i], m_flags[i]));
  return rows;
}

void OMillTool::setProfileRows(const QJsonArray& rows) {
  geode::Array<geode::CircleArc> profile;
  geode::Array<Flag> flags;
  for (const QJsonValue& element : rows) {
    const QJsonArray row = element.toArray();
    // Dropping a malformed row from both arrays keeps them parallel.
    if (row.size() != 4)
      continue;
    profile.append(
        geode::CircleArc{geode::Vec2(row[0].toDouble() / 2, row[1].toDouble()), row[2].toDouble()});
    flags.append(Flag(row[3].toInt()));
  }
  setProfile(std::move(profile), std::move(flags));
}

bool OMillTool::fromJson(const QJsonObject& json) {
  using namespace LibraryJsonKey;
  // Checked before any member is set, so a missing key leaves the tool unchanged.
  for (const QLatin1String& key : {kUuid, kName, kGroup, kFlutes, kConductive, kProfile})
    if (!json.contains(key))
      return false;

  m_uuid = QUuid(json.value(kUuid).toString());
  m_name = json.value(kName).toString();
  const QJsonValue flutes = json.value(kFlutes);
  // Only text is read, as toJson writes it; a JSON number gives 0 flutes.
  m_fluteCount = flutes.isString() ? flutes.toString().toInt() : 0;
  const auto group = groupsByName().constFind(json.value(kGroup).toString());
  // An unlisted name keeps the previous group.
  if (group != groupsByName().constEnd())
    m_group = *group;
  m_conductive = json.value(kConductive).toString().contains(QLatin1String("yes"));

  setProfileRows(json.value(kProfile).toArray());
  // Unlike a missing key, false here comes after the other values were taken over.
  return m_group != Group::Unknown;
}

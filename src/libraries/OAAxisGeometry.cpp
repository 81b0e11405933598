/*
 * Stores two frames for the rotary mount and derives the placing frames from them. Both derived
 * frames share one turn, taken from the draw rotation alone; the stored rotations stay untouched
 * and count only in comparisons. Whether a record is set depends on its translations, and
 * operator== looks at that first.
 */
#include "libraries/OAAxisGeometry.h"

#include <cmath>

namespace {

bool isSameRotation(const geode::Rotation<geode::Vec3>& a, const geode::Rotation<geode::Vec3>& b) {
  const geode::Vec4 qa = a.quaternion(), qb = b.quaternion();
  return qa == qb || qa == -qb;
}

bool isZero(const geode::Vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

}  // namespace

OAAxisGeometry::OAAxisGeometry(const geode::Vec3& drawOrigin, const geode::Vec3& centerOrigin)
    : m_draw(drawOrigin), m_center(centerOrigin) {}

OAAxisGeometry::OAAxisGeometry(const geode::Frame3& draw, const geode::Frame3& center)
    : m_draw(draw), m_center(center) {}

geode::Rotation<geode::Vec3> OAAxisGeometry::turnAboutZ() const {
  const geode::Vec4 q = m_draw.r.quaternion();
  // Half the rotation angle, between 0 and 90 degrees, with q.x the scalar part. Only the size of
  // the turn survives, not its axis: (-0.6, 0, 0, 0.8) and (0.6, 0, 0, 0.8) both give (0.6, 0, 0,
  // 0.8).
  const double theta = std::atan2(magnitude(geode::Vec3(q.y, q.z, q.w)), std::abs(q.x));
  return geode::Rotation<geode::Vec3>::from_quaternion(
      geode::Vec4(std::cos(theta), 0, 0, std::sin(theta)));
}

geode::Frame3 OAAxisGeometry::drawFrame() const { return geode::Frame3(m_draw.t, turnAboutZ()); }

geode::Frame3 OAAxisGeometry::centerFrame() const {
  return geode::Frame3(m_center.t, turnAboutZ());
}

// A NaN component is not zero, so it makes the record set, and such a record does not even equal
// itself.
bool OAAxisGeometry::isSet() const { return !isZero(m_draw.t) || !isZero(m_center.t); }

bool OAAxisGeometry::operator==(const OAAxisGeometry& other) const {
  if (isSet() != other.isSet()) return false;
  if (!isSet()) return true;
  return m_draw.t == other.m_draw.t && m_center.t == other.m_center.t &&
         isSameRotation(m_draw.r, other.m_draw.r) && isSameRotation(m_center.r, other.m_center.r);
}

bool OAAxisGeometry::copyOrigins(const OAAxisGeometry* other) {
  if (!other) return false;
  m_draw.t = other->m_draw.t;
  m_center.t = other->m_center.t;
  return true;
}

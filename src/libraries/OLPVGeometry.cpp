/*
 * Places the vise's four endstops on the bed and compares or copies whole records. Endstops are
 * stored as distances from the origin along the vise's own axes, and rotated() turns them into bed
 * points on demand. Changing the origin or rotation therefore moves all four points without
 * touching the distances.
 */
#include "libraries/OLPVGeometry.h"

#include <cmath>

OLPVGeometry::OLPVGeometry(const QPointF& origin, bool horizontal)
    : m_origin(origin),
      m_leftEndstop(19.5),
      m_rightEndstop(121.5),
      m_bottomEndstop(19.5),
      m_topEndstop(121.5),
      m_horizontal(horizontal) {}

void OLPVGeometry::setRotation(double cosine, double sine) {
  m_cosine = cosine;
  m_sine = sine;
}

void OLPVGeometry::setEndstops(double left, double right, double bottom, double top) {
  m_leftEndstop = left;
  m_rightEndstop = right;
  m_bottomEndstop = bottom;
  m_topEndstop = top;
}

QPointF OLPVGeometry::rotated(double x, double y) const {
  return m_origin + QPointF(x * m_cosine - y * m_sine, x * m_sine + y * m_cosine);
}

// Left and right lie on the vise's y axis: unrotated, a left endstop of 19.5 gives the origin plus
// (0, 19.5).
QPointF OLPVGeometry::leftEndstopPoint() const { return rotated(0, m_leftEndstop); }
QPointF OLPVGeometry::rightEndstopPoint() const { return rotated(0, m_rightEndstop); }
QPointF OLPVGeometry::bottomEndstopPoint() const { return rotated(m_bottomEndstop, 0); }
QPointF OLPVGeometry::topEndstopPoint() const { return rotated(m_topEndstop, 0); }

geode::Frame3 OLPVGeometry::frame() const {
  return geode::Frame3(geode::Vec3(m_origin.x(), m_origin.y(), 0),
                       geode::Rotation<geode::Vec3>::about_z(std::atan2(m_sine, m_cosine)));
}

// Endstops do not count, so a vise constructed at (0, 0) is unset although its endstops are not 0.
bool OLPVGeometry::isSet() const { return m_origin.x() != 0 || m_origin.y() != 0; }

bool OLPVGeometry::operator==(const OLPVGeometry& other) const {
  if (isSet() != other.isSet()) return false;
  if (!isSet()) return true;
  return m_origin.x() == other.m_origin.x() && m_origin.y() == other.m_origin.y() &&
         m_cosine == other.m_cosine && m_sine == other.m_sine &&
         m_horizontal == other.m_horizontal && m_surface == other.m_surface &&
         m_leftEndstop == other.m_leftEndstop && m_rightEndstop == other.m_rightEndstop &&
         m_bottomEndstop == other.m_bottomEndstop && m_topEndstop == other.m_topEndstop;
}

// With the origin's y at 30 and the vise not horizontal, a coordinate of 151.5 gives 121.5. The
// origin has to be final before this call, as the distance is not recomputed when the origin
// changes later. The rotation is not applied.
void OLPVGeometry::updateEndstop(bool first, double coord) {
  if (!m_horizontal)
    (first ? m_leftEndstop : m_rightEndstop) = coord - m_origin.y();
  else
    (first ? m_bottomEndstop : m_topEndstop) = coord - m_origin.x();
}

// The rotation stays as it was, so a caller who wants it too has to set it separately.
bool OLPVGeometry::copyFrom(const OLPVGeometry* other) {
  if (!other) return false;
  m_origin = other->m_origin;
  m_horizontal = other->m_horizontal;
  m_surface = other->m_surface;
  setEndstops(other->m_leftEndstop, other->m_rightEndstop, other->m_bottomEndstop,
              other->m_topEndstop);
  return true;
}

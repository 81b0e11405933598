/*
 * Does the arithmetic for a fixture held as an origin, a cosine and sine, and a length along the
 * turned x axis. The right point and the frame are computed on each call, so they follow every
 * setter at once.
 */
#include "libraries/ODuvePCBGeometry.h"

#include <cmath>

ODuvePCBGeometry::ODuvePCBGeometry(const QPointF& origin, double cosine, double sine,
                                   double length)
    : m_origin(origin), m_cosine(cosine), m_sine(sine), m_length(length) {}

void ODuvePCBGeometry::setRotation(double cosine, double sine) {
  m_cosine = cosine;
  m_sine = sine;
}

// With length 10, cosine 0 and sine 1 this is the origin plus (0, 10).
QPointF ODuvePCBGeometry::rightPoint() const {
  return m_origin + QPointF(m_length * m_cosine, m_length * m_sine);
}

geode::Frame3 ODuvePCBGeometry::frame() const {
  return geode::Frame3(geode::Vec3(m_origin.x(), m_origin.y(), 0),
                       geode::Rotation<geode::Vec3>::about_z(std::atan2(m_sine, m_cosine)));
}

// The rotation does not count: a record that has only been turned is still unset.
bool ODuvePCBGeometry::isSet() const {
  return m_origin.x() != 0 || m_origin.y() != 0 || m_length != 0;
}

bool ODuvePCBGeometry::operator==(const ODuvePCBGeometry& other) const {
  if (isSet() != other.isSet()) return false;
  if (!isSet()) return true;
  return m_origin.x() == other.m_origin.x() && m_origin.y() == other.m_origin.y() &&
         m_cosine == other.m_cosine && m_sine == other.m_sine && m_length == other.m_length;
}

bool ODuvePCBGeometry::copyFrom(const ODuvePCBGeometry* other) {
  if (!other) return false;
  m_origin = other->m_origin;
  m_length = other->m_length;
  return true;
}

/*
 * Computes points, the angle and the rigid transform of a fixture from its origin, its cosine and
 * sine, and its length. The pair is stored as given and must have unit length for the results to
 * agree: rotated() multiplies by it directly, while frame() and rotationDegrees() take only its
 * angle.
 */
#include "libraries/OFixturePlacement.h"

#include <cmath>

#include "geode/core/constants.h"

namespace {


}  // namespace

OFixturePlacement::OFixturePlacement(const QPointF& origin, double cosine, double sine, double length)
    : m_origin(origin), m_cosine(cosine), m_sine(sine), m_length(length) {}

void OFixturePlacement::setRotation(double cosine, double sine) {
  m_cosine = cosine;
  m_sine = sine;
}

// 90 degrees stores a cosine of about 6e-17, which operator== tells apart from an exact 0.
void OFixturePlacement::setRotationDegrees(double degrees) {
  const double radians = degrees * geode::pi / 180;
  setRotation(std::cos(radians), std::sin(radians));
}

// The result lies within -180 to 180, so 270 degrees set comes back as -90.
double OFixturePlacement::rotationDegrees() const { return std::atan2(m_sine, m_cosine) * 180 / geode::pi; }

// With cosine 0 and sine 1, (2, 1) becomes the origin plus (-1, 2).
QPointF OFixturePlacement::rotated(double x, double y) const {
  return m_origin + QPointF(x * m_cosine - y * m_sine, x * m_sine + y * m_cosine);
}

geode::Frame3 OFixturePlacement::frame() const {
  return geode::Frame3(geode::Vec3(m_origin.x(), m_origin.y(), 0),
                       geode::Rotation<geode::Vec3>::about_z(std::atan2(m_sine, m_cosine)));
}

bool OFixturePlacement::isSet() const { return m_length != 0 || m_origin.x() != 0 || m_origin.y() != 0; }

bool OFixturePlacement::operator==(const OFixturePlacement& other) const {
  if (isSet() != other.isSet()) return false;
  if (!isSet()) return true;
  return m_length == other.m_length && m_origin.x() == other.m_origin.x() &&
         m_origin.y() == other.m_origin.y() && m_cosine == other.m_cosine && m_sine == other.m_sine;
}

bool OFixturePlacement::copyFrom(const OFixturePlacement* other) {
  if (!other) return false;
  m_origin = other->m_origin;
  m_length = other->m_length;
  return true;
}

#include "libraries/OBracketGeometry.h"

#include <cmath>

#include "libraries/OBracketFit.h"

OBracketGeometry::OBracketGeometry(const QPointF& origin, double cosine, double sine, double length)
    : m_origin(origin), m_cosine(cosine), m_sine(sine), m_length(length) {}

bool OBracketGeometry::isSet() const {
  return m_length != 0 || m_origin.x() != 0 || m_origin.y() != 0;
}

QPointF OBracketGeometry::rotated(double x, double y) const {
  return m_origin + QPointF(x * m_cosine - y * m_sine, x * m_sine + y * m_cosine);
}

QPointF OBracketGeometry::originOffsetPoint() const { return rotated(0, kOffsetDistance); }

QPointF OBracketGeometry::farPoint() const { return rotated(m_length, 0); }

QPointF OBracketGeometry::farOffsetPoint() const { return rotated(m_length, kOffsetDistance); }

namespace {

geode::Vec2 vec(const QPointF& p) { return geode::Vec2(p.x(), p.y()); }

}  // namespace

geode::Segment<geode::Vec2> OBracketGeometry::segment(Segment k) const {
  switch (k) {
    case Segment::Middle:
      return {vec(m_origin), vec(farPoint())};
    case Segment::Left:
      return {vec(originOffsetPoint()), vec(m_origin)};
    case Segment::Right:
      return {vec(farPoint()), vec(farOffsetPoint())};
  }
  return {};
}

geode::Frame3 OBracketGeometry::frame() const {
  return geode::Frame3(geode::Vec3(m_origin.x(), m_origin.y(), 0),
                       geode::Rotation<geode::Vec3>::about_z(std::atan2(m_sine, m_cosine)));
}

bool OBracketGeometry::operator==(const OBracketGeometry& other) const {
  if (isSet() != other.isSet()) return false;
  if (!isSet()) return true;
  return m_length == other.m_length && m_origin.x() == other.m_origin.x() &&
         m_origin.y() == other.m_origin.y() && m_cosine == other.m_cosine &&
         m_sine == other.m_sine;
}

OBracketGeometry OBracketGeometry::fromStoredCoordinates(const Corners& corners) {
  bool allZero = true;
  for (const QPointF& corner : corners) allZero = allZero && corner.x() == 0 && corner.y() == 0;
  if (allZero) return OBracketGeometry();

  const geode::Vec2 topLeft = vec(corners[0]), bottomLeft = vec(corners[1]);
  const geode::Vec2 bottomRight = vec(corners[2]), topRight = vec(corners[3]);
  // The stored shape says which way its faces look: the long side faces
  // from the top corners towards the bottom ones, whatever the rotation.
  OBracketProbeSet probes;
  const geode::Vec2 down = bottomLeft - topLeft;
  const geode::Vec2 middle = magnitude(down) > 0 ? normalized(down) : geode::Vec2(0, -1);
  const geode::Vec2 xAxis(-middle.y, middle.x);
  using S = Segment;
  probes.directions[int(S::Middle)] = middle;
  probes.directions[int(S::Left)] = -xAxis;
  probes.directions[int(S::Right)] = xAxis;
  probes.points[int(S::Left)] = {topLeft, bottomLeft};
  probes.points[int(S::Middle)] = {bottomLeft, bottomRight};
  probes.points[int(S::Right)] = {bottomRight, topRight};
  return fitBracket(probes);
}

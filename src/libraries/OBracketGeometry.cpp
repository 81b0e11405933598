#include "libraries/OBracketGeometry.h"

#include <cmath>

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

OBracketGeometry OBracketGeometry::fromStoredCoordinates(const Corners& corners) {
  const QPointF& topLeft = corners[0];
  const QPointF& bottomLeft = corners[1];
  const QPointF& bottomRight = corners[2];
  bool allZero = true;
  for (const QPointF& corner : corners) allZero = allZero && corner.x() == 0 && corner.y() == 0;
  if (allZero) return OBracketGeometry();

  const QPointF along = bottomRight - bottomLeft;
  const double length = std::hypot(along.x(), along.y());
  if (length > 0)
    return OBracketGeometry(bottomLeft, along.x() / length, along.y() / length, length);
  // No length: the left edge, (0, 19.05) rotated, still gives the direction.
  const QPointF up = topLeft - bottomLeft;
  const double depth = std::hypot(up.x(), up.y());
  if (depth > 0) return OBracketGeometry(bottomLeft, up.y() / depth, -up.x() / depth, 0);
  return OBracketGeometry(bottomLeft, 1, 0, 0);
}

/*
 * Derives the bracket's corners and inner faces from one origin, rotation and length, and turns
 * four stored corners back into such a record. Neighbouring faces are built from the same corner
 * point, so they meet exactly. Stored corners go through the fit as if they were touched points,
 * so they need not form an exact rectangle.
 */
#include "libraries/OBracketGeometry.h"

#include "libraries/OBracketFit.h"

QPointF OBracketGeometry::originOffsetPoint() const { return rotated(0, kOffsetDistance); }

QPointF OBracketGeometry::farPoint() const { return rotated(length(), 0); }

QPointF OBracketGeometry::farOffsetPoint() const { return rotated(length(), kOffsetDistance); }

namespace {

geode::Vec2 vec(const QPointF& p) { return geode::Vec2(p.x(), p.y()); }

}  // namespace

geode::Segment<geode::Vec2> OBracketGeometry::segment(Segment k) const {
  switch (k) {
    case Segment::Middle:
      return {vec(origin()), vec(farPoint())};
    case Segment::Left:
      return {vec(originOffsetPoint()), vec(origin())};
    case Segment::Right:
      return {vec(farPoint()), vec(farOffsetPoint())};
  }
  return {};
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
  // Coinciding left corners give no direction to normalise; (0, -1) is the downward direction of
  // an unrotated bracket.
  const geode::Vec2 middle = magnitude(down) > 0 ? normalized(down) : geode::Vec2(0, -1);
  // A quarter turn anticlockwise: (0, -1) gives (1, 0).
  const geode::Vec2 xAxis(-middle.y, middle.x);
  using S = Segment;
  probes.directions[int(S::Middle)] = middle;
  probes.directions[int(S::Left)] = -xAxis;
  probes.directions[int(S::Right)] = xAxis;
  // Each bottom corner lies on two faces and counts for both.
  probes.points[int(S::Left)] = {topLeft, bottomLeft};
  probes.points[int(S::Middle)] = {bottomLeft, bottomRight};
  probes.points[int(S::Right)] = {bottomRight, topRight};
  return fitBracket(probes);
}

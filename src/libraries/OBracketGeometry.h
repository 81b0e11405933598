// Where the board bracket sits on the bed.
#pragma once

#include <QMetaType>
#include <QObject>
#include <array>

#include "geode/shapes/segment.h"
#include "libraries/OFixturePlacement.h"

// The U-shaped bracket, open towards +y in its own axes: its origin (the
// inner corner of the long side and the left side), its direction as cosine
// and sine, and its inner length, in millimetres. The default, at the origin
// with no length, means the bracket has not been located.
class OBracketGeometry : public OFixturePlacement {
  Q_GADGET
  Q_PROPERTY(QPointF origin READ origin)
  Q_PROPERTY(double cosine READ cosine)
  Q_PROPERTY(double sine READ sine)
  Q_PROPERTY(double length READ length)
  Q_PROPERTY(bool isSet READ isSet)

 public:
  // The three inner faces.
  enum class Segment {
    Middle = 0,  // the long side
    Left = 1,    // the side at the origin
    Right = 2,   // the side at the far end
    qvd_contiguous_enum_max_valid_marker = 2
  };
  Q_ENUM(Segment)

  // Depth of the bracket: how far its short sides reach from the long one.
  static constexpr double kOffsetDistance = 19.05;
  // Inner length of the bracket as made.
  static constexpr double kNominalLength = 127.762;

  using OFixturePlacement::OFixturePlacement;
  OBracketGeometry() = default;

  // The corners: the origin plus the rotated vectors (0, 19.05), (length, 0)
  // and (length, 19.05).
  QPointF originOffsetPoint() const;
  QPointF farPoint() const;
  QPointF farOffsetPoint() const;
  // The inner face k as a segment: Middle from the origin to farPoint, Left
  // from originOffsetPoint to the origin, Right from farPoint to
  // farOffsetPoint; two zero points for any other value.
  geode::Segment<geode::Vec2> segment(Segment k) const;

  // Corners in the order top left (originOffsetPoint), bottom left (origin),
  // bottom right (farPoint), top right (farOffsetPoint).
  using Corners = std::array<QPointF, 4>;
  // The geometry whose corners these are, through the bracket fit with no
  // tool radius (the faces facing the way the corners say). All eight
  // numbers 0 give the default.
  static OBracketGeometry fromStoredCoordinates(const Corners& corners);
};

Q_DECLARE_METATYPE(OBracketGeometry)

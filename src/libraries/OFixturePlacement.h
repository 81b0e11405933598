// Where a board fixture sits on the bed: the record the bracket and the
// small-board pins share.
#pragma once

#include <QPointF>

#include "frame/ValueMetaTypes.h"

// An origin (x, y), a rotation about +z as cosine and sine, and a length
// along the rotated x axis, in millimetres. The default, at the origin with
// no length, means the fixture has not been located.
class OFixturePlacement {
 public:
  OFixturePlacement() = default;
  OFixturePlacement(const QPointF& origin, double cosine, double sine, double length);

  QPointF origin() const { return m_origin; }
  double cosine() const { return m_cosine; }
  double sine() const { return m_sine; }
  double length() const { return m_length; }
  void setOrigin(const QPointF& origin) { m_origin = origin; }
  void setRotation(double cosine, double sine);
  void setRotationDegrees(double degrees);
  void setLength(double length) { m_length = length; }

  // atan2(sine, cosine) in degrees.
  double rotationDegrees() const;
  // The origin plus the vector (x, y) turned by the rotation.
  QPointF rotated(double x, double y) const;
  // Translation (x, y, 0), turned about +z by atan2(sine, cosine).
  geode::Frame3 frame() const;

  // The length or a coordinate of the origin is not 0.
  bool isSet() const;
  // Unset records are equal whatever they hold; a set one differs from an
  // unset one; two set ones compare every field exactly.
  bool operator==(const OFixturePlacement& other) const;
  bool operator!=(const OFixturePlacement& other) const { return !(*this == other); }

  // Takes the other's origin and length, not its rotation. False for null.
  bool copyFrom(const OFixturePlacement* other);

 private:
  QPointF m_origin{0, 0};
  double m_cosine = 1;
  double m_sine = 0;
  double m_length = 0;
};

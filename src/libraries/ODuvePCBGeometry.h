// Where the small-board pins sit on the bed.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointF>

#include "frame/ValueMetaTypes.h"

// The small-board fixture: its left pin (the origin), its rotation and the
// distance to the right pin along the rotated x axis, in millimetres. Set
// while the origin or the length is not 0.
class ODuvePCBGeometry {
  Q_GADGET
  Q_PROPERTY(QPointF origin READ origin)
  Q_PROPERTY(double length READ length)
  Q_PROPERTY(bool isSet READ isSet)

 public:
  ODuvePCBGeometry() = default;
  ODuvePCBGeometry(const QPointF& origin, double cosine, double sine, double length);

  QPointF origin() const { return m_origin; }
  double cosine() const { return m_cosine; }
  double sine() const { return m_sine; }
  double length() const { return m_length; }
  void setOrigin(const QPointF& origin) { m_origin = origin; }
  void setRotation(double cosine, double sine);
  void setLength(double length) { m_length = length; }

  // origin + R(length, 0).
  QPointF rightPoint() const;
  // Translation (x, y, 0), turned about +z by the rotation.
  geode::Frame3 frame() const;

  bool isSet() const;
  // Unset records are equal; set ones compare every field exactly.
  bool operator==(const ODuvePCBGeometry& other) const;
  bool operator!=(const ODuvePCBGeometry& other) const { return !(*this == other); }

  // Takes the other's origin and length, not its rotation. False for null.
  bool copyFrom(const ODuvePCBGeometry* other);

 private:
  QPointF m_origin{0, 0};
  double m_cosine = 1;
  double m_sine = 0;
  double m_length = 0;
};

Q_DECLARE_METATYPE(ODuvePCBGeometry)

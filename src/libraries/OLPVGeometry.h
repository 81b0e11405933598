// Where the low-profile vise sits on the bed.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointF>

#include "frame/ValueMetaTypes.h"

// The low-profile vise: its reference corner and rotation, the measured
// endstops, its orientation and the jaw step the stock rests on. The four
// endstops are the distances 1 and 2 along the vise's y axis (left and
// right, used when it is not horizontal) and 3 and 4 along its x axis
// (bottom and top, used when it is). Set while the origin is not (0, 0).
class OLPVGeometry {
  Q_GADGET
  Q_PROPERTY(QPointF origin READ origin)
  Q_PROPERTY(bool horizontal READ horizontal)
  Q_PROPERTY(int surface READ surface)
  Q_PROPERTY(double leftEndstop READ leftEndstop)
  Q_PROPERTY(double rightEndstop READ rightEndstop)
  Q_PROPERTY(double bottomEndstop READ bottomEndstop)
  Q_PROPERTY(double topEndstop READ topEndstop)
  Q_PROPERTY(bool isSet READ isSet)

 public:
  OLPVGeometry() = default;
  // Rotation (1, 0), endstops 19.5, 121.5, 19.5, 121.5, surface 0.
  OLPVGeometry(const QPointF& origin, bool horizontal);

  QPointF origin() const { return m_origin; }
  double cosine() const { return m_cosine; }
  double sine() const { return m_sine; }
  bool horizontal() const { return m_horizontal; }
  int surface() const { return m_surface; }
  double leftEndstop() const { return m_leftEndstop; }
  double rightEndstop() const { return m_rightEndstop; }
  double bottomEndstop() const { return m_bottomEndstop; }
  double topEndstop() const { return m_topEndstop; }

  void setOrigin(const QPointF& origin) { m_origin = origin; }
  void setRotation(double cosine, double sine);
  void setHorizontal(bool horizontal) { m_horizontal = horizontal; }
  void setSurface(int surface) { m_surface = surface; }
  void setEndstops(double left, double right, double bottom, double top);

  // origin + R(0, endstop 1), R(0, endstop 2), R(endstop 3, 0), R(endstop 4, 0).
  QPointF leftEndstopPoint() const;
  QPointF rightEndstopPoint() const;
  QPointF bottomEndstopPoint() const;
  QPointF topEndstopPoint() const;
  // Translation (x, y, 0), turned about +z by the rotation.
  geode::Frame3 frame() const;

  bool isSet() const;
  // Unset records are equal; set ones compare every field exactly.
  bool operator==(const OLPVGeometry& other) const;
  bool operator!=(const OLPVGeometry& other) const { return !(*this == other); }

  // A measured endstop coordinate in the touch-off frame: not horizontal,
  // endstop 1 (first) or 2 becomes coord - y; horizontal, endstop 3 (first)
  // or 4 becomes coord - x.
  void updateEndstop(bool first, double coord);
  // Takes the other's origin, orientation, endstops and surface, not its
  // rotation. False for null.
  bool copyFrom(const OLPVGeometry* other);

 private:
  QPointF rotated(double x, double y) const;

  QPointF m_origin{0, 0};
  double m_cosine = 1;
  double m_sine = 0;
  double m_leftEndstop = 0;
  double m_rightEndstop = 0;
  double m_bottomEndstop = 0;
  double m_topEndstop = 0;
  bool m_horizontal = false;
  int m_surface = 0;
};

Q_DECLARE_METATYPE(OLPVGeometry)

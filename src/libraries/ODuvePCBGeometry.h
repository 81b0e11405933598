// Where the small-board pins sit on the bed.
#pragma once

#include <QMetaType>
#include <QObject>

#include "libraries/OFixturePlacement.h"

// The small-board fixture: its left pin (the origin), its rotation and the
// distance to the right pin along the rotated x axis, in millimetres. Set
// while the origin or the length is not 0.
class ODuvePCBGeometry : public OFixturePlacement {
  Q_GADGET
  Q_PROPERTY(QPointF origin READ origin)
  Q_PROPERTY(double length READ length)
  Q_PROPERTY(bool isSet READ isSet)

 public:
  using OFixturePlacement::OFixturePlacement;
  ODuvePCBGeometry() = default;

  // origin + R(length, 0).
  QPointF rightPoint() const { return rotated(length(), 0); }
};

Q_DECLARE_METATYPE(ODuvePCBGeometry)

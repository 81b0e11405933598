// An observable point or vector of three doubles for QML bindings: each
// component notifies on its own, and anyChanged once per change of the whole.
#pragma once

#include <QDebug>
#include <QObject>

#include "geode/math/vector.h"

class OVec3 : public QObject {
  Q_OBJECT
  Q_PROPERTY(double x READ x WRITE setX NOTIFY xChanged)
  Q_PROPERTY(double y READ y WRITE setY NOTIFY yChanged)
  Q_PROPERTY(double z READ z WRITE setZ NOTIFY zChanged)

 public:
  explicit OVec3(QObject* parent = nullptr);
  explicit OVec3(const geode::Vec3& value, QObject* parent = nullptr);

  OVec3& operator=(const geode::Vec3& value);
  // A NaN component is never equal.
  bool operator==(const OVec3& other) const;
  // 0 = x, 1 = y, 2 = z.
  double component(int index) const;
  geode::Vec3 toVec3() const { return geode::Vec3(m_x, m_y, m_z); }

  // The target takes every component the source changes.
  static void follow(const OVec3* source, OVec3* target);

 public slots:
  double x() const { return m_x; }
  double y() const { return m_y; }
  double z() const { return m_z; }
  void setX(double newX);
  void setY(double newY);
  void setZ(double newZ);
  void set(const geode::Vec3& value);
  void set(double newX, double newY, double newZ);

 signals:
  void xChanged(double newX);
  void yChanged(double newY);
  void zChanged(double newZ);
  void anyChanged(OVec3* const vec);

 private:
  // Stores a differing value (NaN differs from everything) and emits its
  // signal; true when it changed.
  bool store(double& slot, double value, void (OVec3::*changed)(double));

  double m_x = 0, m_y = 0, m_z = 0;
};

// "{x, y, z}".
QDebug operator<<(QDebug debug, const OVec3& vec);

// One observable six-axis coordinate set for QML and the 3D view.
#pragma once

#include <QJsonValue>
#include <QObject>

#include "motion/machine_coordinates.h"

class OTinyGCoord;
class QDebug;

// x, y, z, a, b, c with a signal per axis and anyChanged for the whole set.
// Values compare exactly, with NaN (unset) equal to NaN: any difference in
// the double is a change.
//
// Single-axis setters and setReported emit anyChanged after every axis that
// changed; the whole-set operations (set, assign, reset, fromJson) emit the
// axis signals in order x .. c and then anyChanged once.
class OMachineCoordinates : public QObject {
  Q_OBJECT
  Q_PROPERTY(double x READ x WRITE setX NOTIFY xChanged)
  Q_PROPERTY(double y READ y WRITE setY NOTIFY yChanged)
  Q_PROPERTY(double z READ z WRITE setZ NOTIFY zChanged)
  Q_PROPERTY(double a READ a WRITE setA NOTIFY aChanged)
  Q_PROPERTY(double b READ b WRITE setB NOTIFY bChanged)
  Q_PROPERTY(double c READ c WRITE setC NOTIFY cChanged)

public:
  explicit OMachineCoordinates(const qvd::MachineCoordinates& values, QObject* parent = nullptr);
  OMachineCoordinates(const geode::Vec3& xyz, const geode::Vec3& abc, QObject* parent = nullptr);

  // Takes the other's six values by the whole-set rule; the parent stays.
  OMachineCoordinates& operator=(const OMachineCoordinates& other);
  OMachineCoordinates& operator=(const qvd::MachineCoordinates& values);
  void assign(const qvd::MachineCoordinates& values);

  void set(double x, double y, double z, double a, double b, double c);
  // Every set axis becomes NaN.
  void reset();
  // The axes the controller reported, one by one; unset axes of the report
  // leave the stored ones alone.
  void setReported(const OTinyGCoord& reported);
  // A non-empty JSON object: each of "x" .. "c" that holds a number replaces
  // its axis (whole-set rule). Anything else changes nothing.
  void fromJson(const QJsonValue& value);

  // The target follows every axis change of the source; nothing when either
  // is null.
  static void bind(const OMachineCoordinates* source, OMachineCoordinates* target);

  // Axis 0..5 = x, y, z, a, b, c; the index is not checked.
  double component(int index) const { return m_values[index]; }
  operator qvd::MachineCoordinates() const { return m_values; }

  // Every axis equal, NaN equal to NaN.
  bool operator==(const OMachineCoordinates& other) const;
  bool operator!=(const OMachineCoordinates& other) const { return !(*this == other); }

public slots:
  double x() const { return m_values[0]; }
  double y() const { return m_values[1]; }
  double z() const { return m_values[2]; }
  double a() const { return m_values[3]; }
  double b() const { return m_values[4]; }
  double c() const { return m_values[5]; }

  void setX(double x);
  void setY(double y);
  void setZ(double z);
  void setA(double a);
  void setB(double b);
  void setC(double c);

signals:
  void xChanged(double x);
  void yChanged(double y);
  void zChanged(double z);
  void aChanged(double a);
  void bChanged(double b);
  void cChanged(double c);
  void anyChanged(OMachineCoordinates* coordinates);

private:
  // Stores the axis and emits its signal when it differs; returns whether it
  // did.
  bool storeAxis(int index, double value);
  void setAxis(int index, double value);

  qvd::MachineCoordinates m_values;
};

// "(x,y,z,a,b,c)"; unset axes print as nan.
QDebug operator<<(QDebug debug, const OMachineCoordinates& coordinates);

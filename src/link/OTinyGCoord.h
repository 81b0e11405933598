// One coordinate set as the controller reports it.
#pragma once

#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <iosfwd>
#include <limits>

#include "geode/math/vector.h"

// Six axis values x, y, z, a, b, c in the controller's units; NaN marks an
// axis the controller has not reported. Equality compares on the 0.001 grid
// of sameOnGrid, so reports that differ below a thousandth count as equal.
class OTinyGCoord {
public:
  // All six axes unset.
  OTinyGCoord() = default;
  OTinyGCoord(double x, double y, double z, double a, double b, double c);
  // a, b and c unset.
  OTinyGCoord(double x, double y, double z);
  // a, b and c at 0.
  explicit OTinyGCoord(const geode::Vec3& xyz);

  double x() const { return m_v[0]; }
  double y() const { return m_v[1]; }
  double z() const { return m_v[2]; }
  double a() const { return m_v[3]; }
  double b() const { return m_v[4]; }
  double c() const { return m_v[5]; }
  // Axis 0..5 = x, y, z, a, b, c; not checked.
  double axis(int i) const { return m_v[i]; }

  void setX(double v) { m_v[0] = v; }
  void setY(double v) { m_v[1] = v; }
  void setZ(double v) { m_v[2] = v; }
  void setA(double v) { m_v[3] = v; }
  void setB(double v) { m_v[4] = v; }
  void setC(double v) { m_v[5] = v; }
  void setAxis(int i, double v) { m_v[i] = v; }

  bool hasX() const { return has(0); }
  bool hasY() const { return has(1); }
  bool hasZ() const { return has(2); }
  bool hasA() const { return has(3); }
  bool hasB() const { return has(4); }
  bool hasC() const { return has(5); }
  bool hasXyz() const { return has(0) && has(1) && has(2); }
  bool isComplete() const;
  bool isEmpty() const;
  bool hasAnyUnset() const { return !isComplete(); }

  // Copies every axis that is set in other; the rest stay.
  void fill(const OTinyGCoord& other);
  void clearRotaryAxes();

  // Each of "x" .. "c" in value that holds a JSON number replaces its axis;
  // null, text and other types are skipped. A value that is not an object
  // changes nothing.
  void merge(const QJsonValue& value);

  // "{X 1.000 Z -2.500}": the set axes with three decimals; "{}" when none.
  QString toString() const;

  bool operator==(const OTinyGCoord& other) const;
  bool operator!=(const OTinyGCoord& other) const { return !(*this == other); }

  // Both NaN, or equal after dividing by 0.001 and rounding ties to even.
  static bool sameOnGrid(double a, double b);
  // At most one step apart on the 0.001 grid of sameOnGrid, the precision
  // the controller reports; for comparing work origins. NaN is never equal.
  static bool nearlyEqual(double a, double b);

private:
  bool has(int i) const { return m_v[i] == m_v[i]; }

  static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();
  double m_v[6] = {kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
};

// Per axis: the difference where both are set, otherwise unset.
OTinyGCoord operator-(const OTinyGCoord& a, const OTinyGCoord& b);

std::ostream& operator<<(std::ostream& out, const OTinyGCoord& coord);

Q_DECLARE_METATYPE(OTinyGCoord)

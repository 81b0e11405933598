// The tool length offset, which may be unknown.
#pragma once

#include <QJsonValue>
#include <QMetaType>
#include <QObject>

#include "geode/math/vector.h"

// A length offset in millimetres and whether it is known. Only a finite value
// is valid: a NaN or infinite offset would otherwise be stored and written
// out as if it had been measured.
class OToolOffset {
  Q_GADGET
  Q_PROPERTY(double value READ value)
  Q_PROPERTY(bool valid READ valid)

public:
  // Invalid, value NaN.
  OToolOffset();
  explicit OToolOffset(double value);
  // The point's z negated: the offset of a tool whose tip was touched off at
  // that point.
  explicit OToolOffset(const geode::Vec3& point);

  double value() const { return m_value; }
  bool valid() const { return m_valid; }

  // The value as a JSON number when valid, else null.
  QJsonValue toJson() const;

  // Both valid and the values equal; two invalid offsets are not equal.
  bool operator==(const OToolOffset& other) const;
  bool operator!=(const OToolOffset& other) const { return !(*this == other); }

  // Registers the metatype and its conversion to QJsonValue, which the JSON
  // helpers use when they store an offset property. Call once at start.
  static void registerMetaType();

private:
  double m_value;
  bool m_valid;
};

Q_DECLARE_METATYPE(OToolOffset)

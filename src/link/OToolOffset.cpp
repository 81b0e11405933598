/*
 * Keeps a length offset together with its validity, which a finiteness test settles once at
 * construction and which then decides both the JSON form and equality.
 */
#include "link/OToolOffset.h"

#include <cmath>
#include <limits>

OToolOffset::OToolOffset() : m_value(std::numeric_limits<double>::quiet_NaN()), m_valid(false) {}

OToolOffset::OToolOffset(double value) : m_value(value), m_valid(std::isfinite(value)) {}

OToolOffset::OToolOffset(const geode::Vec3& point) : OToolOffset(-point.z) {}

QJsonValue OToolOffset::toJson() const { return m_valid ? QJsonValue(m_value) : QJsonValue(); }

bool OToolOffset::operator==(const OToolOffset& other) const {
  return m_valid && other.m_valid && m_value == other.m_value;
}

void OToolOffset::registerMetaType() {
  qRegisterMetaType<OToolOffset>("OToolOffset");
  // Qt warns when the same conversion is registered twice, so a repeated call skips it.
  if (!QMetaType::hasRegisteredConverterFunction<OToolOffset, QJsonValue>())
    QMetaType::registerConverter<OToolOffset, QJsonValue>(&OToolOffset::toJson);
}

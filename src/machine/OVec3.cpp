/*
 * Turns writes to three doubles into change signals. Single setters and set() all go through
 * store(), which writes one component and emits its signal; the caller then emits anyChanged, at
 * most once per call.
 */
#include "machine/OVec3.h"

OVec3::OVec3(QObject* parent) : QObject(parent) {}

OVec3::OVec3(const geode::Vec3& value, QObject* parent)
    : QObject(parent), m_x(value.x), m_y(value.y), m_z(value.z) {}

OVec3& OVec3::operator=(const geode::Vec3& value) {
  set(value);
  return *this;
}

bool OVec3::operator==(const OVec3& other) const {
  return m_x == other.m_x && m_y == other.m_y && m_z == other.m_z;
}

// An index other than 0 or 1, even a negative one, gives z.
double OVec3::component(int index) const { return index == 0 ? m_x : index == 1 ? m_y : m_z; }

// Nothing is copied on connecting: the target keeps its values until the source next changes.
void OVec3::follow(const OVec3* source, OVec3* target) {
  connect(source, &OVec3::xChanged, target, &OVec3::setX);
  connect(source, &OVec3::yChanged, target, &OVec3::setY);
  connect(source, &OVec3::zChanged, target, &OVec3::setZ);
}

bool OVec3::store(double& slot, double value, void (OVec3::*changed)(double)) {
  if (slot == value)  // false for a NaN on either side
    return false;
  slot = value;
  emit(this->*changed)(value);
  return true;
}

void OVec3::setX(double newX) {
  if (store(m_x, newX, &OVec3::xChanged))
    emit anyChanged(this);
}

void OVec3::setY(double newY) {
  if (store(m_y, newY, &OVec3::yChanged))
    emit anyChanged(this);
}

void OVec3::setZ(double newZ) {
  if (store(m_z, newZ, &OVec3::zChanged))
    emit anyChanged(this);
}

void OVec3::set(const geode::Vec3& value) { set(value.x, value.y, value.z); }

void OVec3::set(double newX, double newY, double newZ) {
  // The three calls stand apart because joining them with || would stop at the first change and
  // leave y and z unstored. During xChanged, y and z still have their old values.
  const bool x = store(m_x, newX, &OVec3::xChanged);
  const bool y = store(m_y, newY, &OVec3::yChanged);
  const bool z = store(m_z, newZ, &OVec3::zChanged);
  if (x || y || z)
    emit anyChanged(this);
}

QDebug operator<<(QDebug debug, const OVec3& vec) {
  QDebugStateSaver saver(debug);
  debug.nospace() << "{" << vec.x() << ", " << vec.y() << ", " << vec.z() << "}";
  return debug;
}

/*
 * Keeps six doubles and tells listeners which of them changed. After construction every write ends
 * in storeAxis, which compares, stores and emits the axis signal; its callers decide whether
 * anyChanged follows each axis or the whole set. The signal and setter tables share the axis
 * numbering of m_values, so one loop over 0..5 serves all axes, including the connections that
 * make one set follow another.
 */
#include "link/OMachineCoordinates.h"

#include <QDebug>
#include <QJsonObject>
#include <cmath>

#include "frame/SameNumber.h"
#include "link/OTinyGCoord.h"
#include "link/TinyGProtocol.h"

namespace {

using AxisSignal = void (OMachineCoordinates::*)(double);
using AxisSetter = void (OMachineCoordinates::*)(double);

// Indexed by axis number. The order must match kAxisSetters and m_values, or a change of one axis
// would be announced or forwarded as another.
const AxisSignal kAxisSignals[6] = {
    &OMachineCoordinates::xChanged, &OMachineCoordinates::yChanged,
    &OMachineCoordinates::zChanged, &OMachineCoordinates::aChanged,
    &OMachineCoordinates::bChanged, &OMachineCoordinates::cChanged,
};
const AxisSetter kAxisSetters[6] = {
    &OMachineCoordinates::setX, &OMachineCoordinates::setY, &OMachineCoordinates::setZ,
    &OMachineCoordinates::setA, &OMachineCoordinates::setB, &OMachineCoordinates::setC,
};
using TinyGProtocol::kAxisKeys;

}  // namespace

OMachineCoordinates::OMachineCoordinates(const qvd::MachineCoordinates& values, QObject* parent)
    : QObject(parent), m_values(values) {}

OMachineCoordinates::OMachineCoordinates(const geode::Vec3& xyz, const geode::Vec3& abc,
                                         QObject* parent)
    : OMachineCoordinates(qvd::MachineCoordinates(xyz, abc), parent) {}

OMachineCoordinates& OMachineCoordinates::operator=(const OMachineCoordinates& other) {
  assign(other.m_values);
  return *this;
}

OMachineCoordinates& OMachineCoordinates::operator=(const qvd::MachineCoordinates& values) {
  assign(values);
  return *this;
}

void OMachineCoordinates::assign(const qvd::MachineCoordinates& values) {
  set(values[0], values[1], values[2], values[3], values[4], values[5]);
}

bool OMachineCoordinates::storeAxis(int index, double value) {
  // Stopping at an equal value also ends the echo between two sets bound to each other.
  if (sameNumber(m_values[index], value))
    return false;
  // Stored before the signal goes out, so a directly connected slot that reads the set sees the
  // new value.
  m_values[index] = value;
  emit(this->*kAxisSignals[index])(value);
  return true;
}

void OMachineCoordinates::setAxis(int index, double value) {
  if (storeAxis(index, value))
    emit anyChanged(this);
}

void OMachineCoordinates::setX(double x) { setAxis(0, x); }
void OMachineCoordinates::setY(double y) { setAxis(1, y); }
void OMachineCoordinates::setZ(double z) { setAxis(2, z); }
void OMachineCoordinates::setA(double a) { setAxis(3, a); }
void OMachineCoordinates::setB(double b) { setAxis(4, b); }
void OMachineCoordinates::setC(double c) { setAxis(5, c); }

void OMachineCoordinates::set(double x, double y, double z, double a, double b, double c) {
  const double values[6] = {x, y, z, a, b, c};
  bool changed = false;
  // storeAxis must run for each axis even after one has changed, which a short-circuiting || would
  // prevent. Going from all zeros to (1,0,2,0,0,0) emits xChanged, zChanged, then anyChanged once;
  // during xChanged, z still reads 0.
  for (int i = 0; i < 6; i++)
    changed |= storeAxis(i, values[i]);
  if (changed)
    emit anyChanged(this);
}

void OMachineCoordinates::reset() { assign(qvd::MachineCoordinates::unspecified()); }

void OMachineCoordinates::setReported(const OTinyGCoord& reported) {
  for (int i = 0; i < 6; i++)
    if (!std::isnan(reported.axis(i)))
      setAxis(i, reported.axis(i));
}

void OMachineCoordinates::fromJson(const QJsonValue& value) {
  const QJsonObject object = value.toObject();
  if (object.isEmpty())
    return;
  double values[6];
  // A key that is missing or holds no number falls back to the stored value, which set then finds
  // unchanged.
  for (int i = 0; i < 6; i++)
    values[i] = object.value(kAxisKeys[i]).toDouble(m_values[i]);
  set(values[0], values[1], values[2], values[3], values[4], values[5]);
}

void OMachineCoordinates::bind(const OMachineCoordinates* source, OMachineCoordinates* target) {
  if (!source || !target)
    return;
  // Only later changes travel; the target's present values stay until then. The single-axis
  // setters are connected, so a set() that changes three source axes gives three anyChanged on the
  // target.
  for (int i = 0; i < 6; i++)
    connect(source, kAxisSignals[i], target, kAxisSetters[i]);
}

bool OMachineCoordinates::operator==(const OMachineCoordinates& other) const {
  for (int i = 0; i < 6; i++)
    if (!sameNumber(m_values[i], other.m_values[i]))
      return false;
  return true;
}

QDebug operator<<(QDebug debug, const OMachineCoordinates& coordinates) {
  QDebugStateSaver saver(debug);
  debug.nospace() << '(';
  for (int i = 0; i < 6; i++)
    debug << (i ? "," : "") << coordinates.component(i);
  return debug << ')';
}

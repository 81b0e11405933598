#include "machine/OAAxis.h"

#include <cmath>

#include "libraries/OMillConfigurationManager.h"
#include "machine/FixtureSignals.h"

OAAxisGeometry OAAxis::attachedGeometry() {
  return OAAxisGeometry(geode::Vec3(4.25, 2.55, -21.0), geode::Vec3(33.0, 119.0, 65.0));
}

geode::Vec3 OAAxis::centerTolerance() {
  // The mount sits on the bed in fixed holes and is made to its height:
  // its own play and a spoilboard faced thinner than made account for a
  // few millimetres; the face also moves with how far the jaws are screwed
  // onto the spindle.
  return geode::Vec3(10.0, 3.0, 3.0);
}

int OAAxis::axisBeyondTolerance(double x, double y, double z) const {
  const geode::Vec3 nominal = nominalCenter();
  const geode::Vec3 tolerance = centerTolerance();
  const double found[3] = {x, y, z};
  for (int axis = 0; axis < 3; ++axis)
    if (!(std::abs(found[axis] - nominal[axis]) <= tolerance[axis])) return axis;
  return -1;
}

bool OAAxis::isGaugePinRadius(double radius) const {
  // The probe's own contacts come in thousandths; a tool 1/64" off the one
  // chosen already measures 0.2 mm off.
  constexpr double kTolerance = 0.1;
  return std::abs(radius - gaugePinRadius()) <= kTolerance;
}

OAAxis::OAAxis(QObject* parent) : QObject(parent) {}

void OAAxis::loadOrigins() {
  m_modelOrigin.setParentFromLocal(m_geometry.drawFrame());
  m_axisOrigin.setParentFromLocal(m_geometry.centerFrame());
}

void OAAxis::setAAxisGeometry(const OAAxisGeometry& newGeometry) {
  if (newGeometry == m_geometry) return;
  const bool wasAttached = attached();
  m_geometry = newGeometry;
  if (attached()) loadOrigins();
  announceGeometryChange(this, wasAttached);
}

void OAAxis::setAttached(bool newAttached) {
  if (newAttached == attached()) return;
  setAAxisGeometry(newAttached ? attachedGeometry() : OAAxisGeometry());
}

void OAAxis::updateCenterOrigin(double xcoord, double ycoord, double zcoord) {
  const geode::Vec3 center(xcoord, ycoord, zcoord);
  if (center == m_geometry.centerOrigin()) return;
  const bool wasAttached = attached();
  m_geometry.setCenterOrigin(center);
  m_axisOrigin.setParentFromLocal(m_geometry.centerFrame());
  announceGeometryChange(this, wasAttached);
}

void OAAxis::updateCenterOriginRelative(double xcoord, double ycoord, double zcoord) {
  const bool wasAttached = attached();
  m_geometry.setCenterOrigin(m_geometry.centerOrigin() + geode::Vec3(xcoord, ycoord, zcoord));
  m_axisOrigin.setParentFromLocal(m_geometry.centerFrame());
  announceGeometryChange(this, wasAttached);
}

void OAAxis::updateDrawOrigin(double xcoord, double ycoord, double zcoord) {
  const geode::Vec3 draw(xcoord, ycoord, zcoord);
  if (draw == m_geometry.drawOrigin()) return;
  const bool wasAttached = attached();
  m_geometry.setDrawOrigin(draw);
  m_modelOrigin.setParentFromLocal(m_geometry.drawFrame());
  announceGeometryChange(this, wasAttached);
}

bool OAAxis::assign(const OAAxis* other) { return other && assign(other->m_geometry); }

bool OAAxis::assign(const OAAxisGeometry& other) {
  const bool wasAttached = attached();
  m_geometry.copyOrigins(&other);
  loadOrigins();
  announceGeometryChange(this, wasAttached);
  return true;
}

void OAAxis::connectToConfiguration(OMillConfigurationManager* configuration) {
  connect(configuration, &OMillConfigurationManager::aAxisChanged, this, &OAAxis::setAAxisGeometry);
}

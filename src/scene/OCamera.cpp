/*
 * Turns the camera's pan offset, rotation and distance into matrices, and moves the camera with
 * their help. Points go from world to camera to clip to window space, and the inverse of the same
 * product brings them back. Rotating and zooming compare a point before and after the change and
 * correct m_center by the difference. m_center is in camera-aligned axes, so world vectors are
 * turned by the inverse rotation before they are added to it.
 */
#include "scene/OCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geode/core/constants.h"
#include "scene/UnitOrFirstAxis.h"

using geode::Vec3;
using geode::Vec4;
using qvd::unitOrFirstAxis;
using Rotation3 = geode::Rotation<Vec3>;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kOrthoNear = -4000;
constexpr double kOrthoFar = 4000;

OMatrix4 translation(const Vec3& t) {
  OMatrix4 m = OMatrix4::identity();
  for (int i = 0; i < 3; i++) m(i, 3) = t[i];
  return m;
}

// The inverse, or NaN everywhere for a singular matrix.
OMatrix4 inverseOrNaN(const OMatrix4& m) {
  const double det = m.determinant();
  if (det == 0 || !std::isfinite(det)) {
    OMatrix4 nan;
    for (int k = 0; k < 16; k++) nan.data()[k] = geode::not_a_number;
    return nan;
  }
  return m.inverse();
}

}  // namespace

OCamera::OCamera() : OCamera(0, 0, 0, 0, 0, 20) {}

OCamera::OCamera(double centerX, double centerY, double angleX, double angleY, double angleZ,
                 double distance)
    : m_distance(distance), m_fieldOfView(kPi / 4), m_center(centerX, centerY, 0) {
  // Half angles, hence 360 and not 180: angleX = -90 gives a = pi/4 and the quaternion (0.707,
  // 0.707, 0, 0), a quarter turn about X.
  const double a = -angleX * kPi / 360, b = -angleY * kPi / 360, c = -angleZ * kPi / 360;
  const double w = std::cos(c) * std::cos(a) * std::cos(b) + std::sin(c) * std::sin(a) * std::sin(b);
  const double x = std::cos(c) * std::sin(a) * std::cos(b) - std::sin(c) * std::cos(a) * std::sin(b);
  const double y = std::cos(c) * std::cos(a) * std::sin(b) + std::sin(c) * std::sin(a) * std::cos(b);
  const double z = std::sin(c) * std::cos(a) * std::cos(b) - std::cos(c) * std::sin(a) * std::sin(b);
  m_rotation = Rotation3::from_quaternion(Vec4(w, x, y, z));
}

bool OCamera::operator==(const OCamera& other) const {
  const Vec4 q = m_rotation.quaternion(), r = other.m_rotation.quaternion();
  return m_viewport == other.m_viewport && m_distance == other.m_distance &&
         m_fieldOfView == other.m_fieldOfView && m_sceneBounds == other.m_sceneBounds &&
         m_orthographic == other.m_orthographic && m_center == other.m_center &&
         (q == r || q == -r);
}

OMatrix4 OCamera::viewMatrix() const {
  const auto rt = rotationMatrix().transposed();
  OMatrix4 m = translation(-m_center - Vec3(0, 0, m_distance));
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) m(i, j) = rt(i, j);
  return m;
}

OMatrix4 OCamera::projectionMatrix() const {
  const auto [nearPlane, farPlane] = depthRange();
  OMatrix4 m;
  if (m_orthographic) {
    // Here the distance is the visible width in millimetres: at 20 on a 200 by 100 viewport the
    // view spans 20 by 10.
    m(0, 0) = 2 / m_distance;
    m(1, 1) = 2 * aspect() / m_distance;
    m(2, 2) = -2 / (farPlane - nearPlane);
    m(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    m(3, 3) = 1;
    return m;
  }
  const double top = nearPlane * std::tan(m_fieldOfView / 2);
  const double right = top * aspect();
  m(0, 0) = nearPlane / right;
  m(1, 1) = nearPlane / top;
  m(2, 2) = -(farPlane + nearPlane) / (farPlane - nearPlane);
  m(2, 3) = -2 * farPlane * nearPlane / (farPlane - nearPlane);
  m(3, 2) = -1;
  return m;
}

std::pair<double, double> OCamera::depthRange() const {
  if (m_orthographic) return {kOrthoNear, kOrthoFar};
  const double r = boundsRadius();
  // For bounds with an extent, the floor of 0.01 r keeps the near plane in front of the eye at
  // small distances. With the default bounds r is about 259.8, so distance 1000 gives near 610.3
  // and far 1389.7.
  const double nearPlane =
      std::max(0.01 * r, m_distance - (dot(m_sceneBounds.center(), backAxis()) + 1.5 * r));
  return {nearPlane, std::min(1e7, nearPlane + 3 * r)};
}

OMatrix4 OCamera::viewportMatrix() const {
  const double x0 = m_viewport[0], y0 = m_viewport[1], w = m_viewport[2], h = m_viewport[3];
  // The negative Y scale puts normalised y = 1 at the top edge y0, and depth -1 to 1 becomes 0 to
  // 1.
  return OMatrix4(w / 2, 0, 0, x0 + w / 2,
                  0, -h / 2, 0, y0 + h / 2,
                  0, 0, 0.5, 0.5,
                  0, 0, 0, 1);
}

OMatrix4 OCamera::windowMatrix() const { return viewportMatrix() * projectionMatrix() * viewMatrix(); }

OMatrix4 OCamera::orbitWindowMatrix() const {
  return viewportMatrix() * projectionMatrix() * translation(Vec3(0, 0, -m_distance));
}

Vec3 OCamera::project(const Vec3& world) const { return windowMatrix().homogeneous_times(world); }

Vec3 OCamera::unproject(const Vec3& window) const {
  return inverseOrNaN(windowMatrix()).homogeneous_times(window);
}

Vec3 OCamera::orbitProject(const Vec3& aligned) const {
  return orbitWindowMatrix().homogeneous_times(aligned);
}

Vec3 OCamera::orbitUnproject(const Vec3& window) const {
  return inverseOrNaN(orbitWindowMatrix()).homogeneous_times(window);
}

Vec3 OCamera::eyePosition() const {
  return inverseOrNaN(viewMatrix()).homogeneous_times(Vec3());
}

geode::Frame3 OCamera::pivotFrame() const { return geode::Frame3(m_rotation * m_center, m_rotation); }

Vec3 OCamera::rightAxis() const { return unitOrFirstAxis(rotationMatrix().column(0)); }
Vec3 OCamera::upAxis() const { return unitOrFirstAxis(rotationMatrix().column(1)); }
Vec3 OCamera::backAxis() const { return unitOrFirstAxis(rotationMatrix().column(2)); }

double OCamera::boundsRadius() const { return magnitude(m_sceneBounds.sizes()) / 2; }

geode::Ray<Vec3> OCamera::screenRay(double x, double y) const {
  const Vec3 nearPoint = unproject(Vec3(x, y, 0));
  const Vec3 farPoint = unproject(Vec3(x, y, 1));
  return geode::Ray<Vec3>(nearPoint, farPoint - nearPoint);
}

bool OCamera::decompose(double& yaw, double& tiltAngle) const {
  const auto r = rotationMatrix();
  // The sum is the squared cosine of the middle (Y) angle; near zero, yaw and tilt can no longer
  // be told apart and atan2 would return noise.
  if (r(0, 0) * r(0, 0) + r(1, 0) * r(1, 0) < 1e-30) return false;
  yaw = std::atan2(r(1, 0), r(0, 0));
  tiltAngle = std::atan2(r(2, 1), r(2, 2));
  return true;
}

bool OCamera::isTopView() const {
  double yaw, tiltAngle;
  return !decompose(yaw, tiltAngle) || tiltAngle < 0.025 * kPi;
}

bool OCamera::isStraightDown() const {
  double yaw, tiltAngle;
  return !decompose(yaw, tiltAngle) || tiltAngle < 0.01;
}

bool OCamera::isSideView() const {
  double yaw, tiltAngle;
  return decompose(yaw, tiltAngle) && tiltAngle > 0.475 * kPi;
}

int OCamera::sideViewAxis() const {
  double yaw, tiltAngle;
  if (!decompose(yaw, tiltAngle) || !(tiltAngle > 0.475 * kPi)) return 2;
  // A yaw within 45 degrees of 0 or 180 looks along world Y and gives 1; a yaw of 90 degrees gives
  // 0.
  return std::abs(yaw) < kPi / 4 || std::abs(yaw) > 3 * kPi / 4 ? 1 : 0;
}

bool OCamera::isFinite() const {
  return std::isfinite(m_distance) && is_finite(m_center) && is_finite(m_rotation.quaternion());
}

void OCamera::translate(const Vec3& v) {
  if (is_finite(v)) m_center += m_rotation.inverse_times(v);
}

void OCamera::pan(double dx, double dy) {
  if (!hasArea()) return;
  // The delta is applied at the depth of m_center, which is kept. In an orthographic view 100
  // pixels wide at distance 20, a dx of 10 adds 2 mm to m_center.x, and the scene moves left.
  Vec3 window = orbitProject(m_center);
  window.x += dx;
  window.y += dy;
  const Vec3 moved = orbitUnproject(window);
  if (is_finite(moved)) m_center = moved;
}

// After the change the old window position shows some other world point, and the camera moves by
// the difference. One translation is enough because the projection does not depend on m_center.
template<class Change> void OCamera::keepPointFixed(const Vec3& point, Change change) {
  if (!hasArea()) return;
  OCamera changed = *this;
  const Vec3 window = changed.project(point);
  change(changed);
  changed.translate(point - changed.unproject(window));
  if (changed.isFinite()) *this = changed;
}

void OCamera::rotate(double radians, const Vec3& axis, const Vec3& point) {
  const Rotation3 turn = Rotation3::from_angle_axis(radians, unitOrFirstAxis(axis));
  // Multiplying from the left turns about a world axis; from the right it would be a camera axis.
  keepPointFixed(point, [&](OCamera& camera) { camera.m_rotation = turn * camera.m_rotation; });
}

void OCamera::orbit(double degrees, const Vec3& point) {
  rotate(-degrees * kPi / 180, Vec3(0, 0, 1), point);
}

void OCamera::tilt(double degrees, const Vec3& point) {
  double angle = -degrees * kPi / 180;
  double yaw, current = 0;
  if (!decompose(yaw, current)) current = 0;
  // The angle is cut to what is left: at a tilt of 80 degrees, a request of -30 degrees turns by
  // 10 and stops at 90.
  if (current + angle > kPi / 2) angle = kPi / 2 - current;
  else if (current + angle < 0) angle = -current;
  rotate(angle, rightAxis(), point);
}

void OCamera::zoomTo(double distance, double x, double y) {
  if (!hasArea()) return;
  OCamera changed = *this;
  // In an orthographic view 100 pixels wide, going from distance 20 to 10 at x = 75, the point
  // lies 5 mm right of the centre before and 2.5 mm after, so m_center.x grows by 2.5.
  const Vec3 before = changed.unproject(Vec3(x, y, 0));
  changed.m_distance = distance;
  changed.translate(before - changed.unproject(Vec3(x, y, 0)));
  if (changed.isFinite()) *this = changed;
}

void OCamera::zoomToFit(const Vec3& min, const Vec3& max) {
  const geode::Box3 box(min, max);
  if (!hasArea() || box.empty() || !is_finite(min) || !is_finite(max)) return;
  const Vec3 c = box.center();
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int corner = 0; corner < 8; corner++) {
    const Vec3 p(corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z);
    // Measured from the box centre in camera axes, so the extent is that of the turned view.
    // Starting from 0 loses nothing, as the corners lie symmetrically about it.
    const Vec3 aligned = m_rotation.inverse_times(p - c);
    minX = std::min(minX, aligned.x);
    maxX = std::max(maxX, aligned.x);
    minY = std::min(minY, aligned.y);
    maxY = std::max(maxY, aligned.y);
  }
  m_center = m_rotation.inverse_times(c);
  // The height counts times the aspect, as the distance is a width: an extent of 100 by 80 mm at
  // aspect 2 gives 1.2 * max(100, 160) = 192.
  const double distance = 1.2 * std::max(maxX - minX, (maxY - minY) * aspect());
  // A single point keeps the zoom it had.
  if (distance > 0) m_distance = distance;
}

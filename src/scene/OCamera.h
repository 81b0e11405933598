// The orbit camera of the 3D view: a plain value, copied freely.
#pragma once

#include <array>
#include <utility>

#include "geode/shapes/box.h"
#include "geode/math/frame.h"
#include "geode/math/matrix.h"
#include "geode/shapes/ray.h"
#include "geode/math/rotation.h"
#include "geode/math/vector.h"

using OMatrix4 = geode::Matrix<double, 4>;

// The matrix in single precision, as the shaders take it.
inline std::array<float, 16> floats(const OMatrix4& m) {
  std::array<float, 16> out;
  for (int k = 0; k < 16; k++) out[k] = float(m.data()[k]);
  return out;
}

// A world point p is seen in camera coordinates as R^T p - center - (0, 0,
// distance); the camera looks down its -Z axis. Matrices are row-major and act
// on column vectors. Millimetres, Z up, double precision throughout.
//
// Every movement that goes through the window matrices leaves the camera as it
// was when the viewport has no area or the result would not be finite.
class OCamera {
public:
  // A top view looking down -Z from 20 mm.
  OCamera();
  // Euler angles in degrees (Z·Y·X order, negated), pan offset (x, y).
  OCamera(double centerX, double centerY, double angleX, double angleY, double angleZ,
          double distance);

  // --- fields ---
  geode::Vec4i viewport() const { return m_viewport; }  // x, y, width, height
  void setViewport(int x, int y, int width, int height) { m_viewport = geode::Vec4i(x, y, width, height); }
  double distance() const { return m_distance; }
  void setDistance(double distance) { m_distance = distance; }
  double fieldOfView() const { return m_fieldOfView; }
  void setFieldOfView(double radians) { m_fieldOfView = radians; }
  geode::Box3 sceneBounds() const { return m_sceneBounds; }
  void setSceneBounds(const geode::Box3& bounds) { m_sceneBounds = bounds; }
  bool isOrthographic() const { return m_orthographic; }
  void setOrthographic(bool orthographic) { m_orthographic = orthographic; }
  geode::Vec3 center() const { return m_center; }
  void setCenter(const geode::Vec3& center) { m_center = center; }
  geode::Rotation<geode::Vec3> rotation() const { return m_rotation; }
  void setRotation(const geode::Rotation<geode::Vec3>& rotation) { m_rotation = rotation; }

  // q and -q are the same rotation and compare equal.
  bool operator==(const OCamera& other) const;
  bool operator!=(const OCamera& other) const { return !(*this == other); }

  // --- matrices ---
  OMatrix4 viewMatrix() const;
  OMatrix4 projectionMatrix() const;
  // Near and far distances of the projection.
  std::pair<double, double> depthRange() const;
  // Normalised device coordinates to window pixels, Y down, depth 0 to 1.
  OMatrix4 viewportMatrix() const;
  OMatrix4 windowMatrix() const;
  // Camera-aligned coordinates before the pan offset to the window.
  OMatrix4 orbitWindowMatrix() const;

  // World to window (x, y in pixels, z depth 0 to 1) and back. A singular
  // window matrix unprojects to NaN.
  geode::Vec3 project(const geode::Vec3& world) const;
  geode::Vec3 unproject(const geode::Vec3& window) const;
  geode::Vec3 orbitProject(const geode::Vec3& aligned) const;
  geode::Vec3 orbitUnproject(const geode::Vec3& window) const;

  geode::Vec3 eyePosition() const;
  // The world point at the viewport centre on the pivot's plane, turned like the camera.
  geode::Frame3 pivotFrame() const;
  geode::Vec3 rightAxis() const;
  geode::Vec3 upAxis() const;
  // From the scene towards the viewer.
  geode::Vec3 backAxis() const;
  double boundsRadius() const;
  // Through the window point from the near to the far plane.
  geode::Ray<geode::Vec3> screenRay(double x, double y) const;

  // --- classification (tilt 0 looks straight down, pi/2 horizontally) ---
  bool isTopView() const;
  bool isStraightDown() const;
  bool isSideView() const;
  // 2 unless a side view; then 1 when looking along world Y, else 0.
  int sideViewAxis() const;

  // --- movements ---
  // Shows the scene moved by -v; a non-finite v changes nothing.
  void translate(const geode::Vec3& v);
  // By a window delta in pixels.
  void pan(double dx, double dy);
  // About a world axis through a world point, which stays where it is on screen.
  void rotate(double radians, const geode::Vec3& axis, const geode::Vec3& point);
  // About the vertical through the point.
  void orbit(double degrees, const geode::Vec3& point);
  // About the right axis, kept between straight down and horizontal.
  void tilt(double degrees, const geode::Vec3& point);
  // The world point under the window point stays under it.
  void zoomTo(double distance, double x, double y);
  // Centres the box and makes it fill the view with a 20 percent margin; an
  // empty or non-finite box changes nothing.
  void zoomToFit(const geode::Vec3& min, const geode::Vec3& max);

private:
  geode::Matrix<double, 3> rotationMatrix() const { return m_rotation.matrix(); }
  double aspect() const { return double(m_viewport[2]) / double(m_viewport[3]); }
  bool hasArea() const { return m_viewport[2] > 0 && m_viewport[3] > 0; }
  // Yaw and tilt from the Z·Y·X decomposition; false when degenerate.
  bool decompose(double& yaw, double& tiltAngle) const;
  bool isFinite() const;
  // Applies the change, then pans so that the world point is where it was.
  template<class Change> void keepPointFixed(const geode::Vec3& point, Change change);

  geode::Vec4i m_viewport{0, 0, 100, 100};
  double m_distance = 20;
  double m_fieldOfView;
  geode::Box3 m_sceneBounds{geode::Vec3(-150, -150, -150), geode::Vec3(150, 150, 150)};
  bool m_orthographic = true;
  geode::Vec3 m_center;
  geode::Rotation<geode::Vec3> m_rotation;
};

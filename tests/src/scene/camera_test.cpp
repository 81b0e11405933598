/*
 * Checks the camera's matrices, its view classification and the operations that move it, against
 * numbers worked out by hand, Qt's float matrices and, where its headers are found, GLM. The
 * shared table of cameras is turned into OCamera objects by makeCamera, so the matrix, round-trip
 * and zoom tests run over the same spread of views. Moves are mostly judged through the window: a
 * world point is projected, the camera is moved, and the point is projected again. Those tests
 * therefore rest on project and unproject, which the matrix comparisons and round trips check
 * separately.
 */
#include "scene/OCamera.h"

#include <QMatrix4x4>
#include <QVector3D>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#if __has_include(<glm/glm.hpp>)
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
// Without the GLM headers the comparison test below is not compiled at all, so it is absent from
// the results rather than reported as skipped.
#define HAVE_GLM 1
#endif

#include "scene_test_support.h"

namespace {

using geode::Vec3;

// Element (r, c) of a Qt matrix (float) against ours; the tolerance is
// relative to the larger of 1 and the scale.
void expectSameMatrix(const OMatrix4& ours, const QMatrix4x4& qt, double tolerance, double scale = 1) {
  // The element's own size counts too, because float rounding grows with the value: an entry of
  // 400 checked at 1e-5 may be off by 0.004, while small entries keep the plain 1e-5 unless a
  // larger scale is passed.
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++)
      EXPECT_NEAR(ours(r, c), qt(r, c), tolerance * std::max({1.0, scale, std::abs(ours(r, c))}))
          << "element (" << r << ", " << c << ")";
}

QVector3D q3(const Vec3& v) { return QVector3D(float(v.x), float(v.y), float(v.z)); }

// One camera's arguments in the order of OCamera's constructor, angles in degrees, then the
// viewport in pixels. In the orthographic cases distance is also the world width that the viewport
// spans.
struct CameraCase {
  const char* name;
  double centerX, centerY, ax, ay, az, distance;
  int width, height;
  bool orthographic;
};

// Wide, tall and square viewports are mixed, so that swapping width and height or dropping the
// aspect ratio makes a comparison fail.
const CameraCase kCameras[] = {
    {"default top view", 0, 0, 0, 0, 0, 20, 100, 100, true},
    {"front view, wide", 3, -2, -90, 0, 0, 250, 300, 120, true},
    {"tilted and turned", -10, 5, -35, 0, -30, 400, 640, 480, true},
    {"rolled", 1, 2, -20, 15, 70, 90, 200, 300, true},
    {"perspective", 0, 0, -40, 0, -20, 500, 800, 600, false},
    {"perspective from below", 5, 5, 30, 10, 120, 350, 400, 400, false},
};

OCamera makeCamera(const CameraCase& c) {
  OCamera camera(c.centerX, c.centerY, c.ax, c.ay, c.az, c.distance);
  camera.setViewport(0, 0, c.width, c.height);
  camera.setOrthographic(c.orthographic);
  return camera;
}

TEST(CameraTest, DefaultViewLooksDownFromTwentyMillimetres) {
  const OCamera camera;
  // The sixteen values run row by row, so -20 is the Z translation: the world origin lies 20 in
  // front of the eye, along the view's -Z.
  EXPECT_EQ(camera.viewMatrix(), OMatrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -20, 0, 0, 0, 1));
  EXPECT_EQ(camera.eyePosition(), Vec3(0, 0, 20));
  EXPECT_TRUE(camera.isTopView());
  EXPECT_TRUE(camera.isStraightDown());
  EXPECT_FALSE(camera.isSideView());
  EXPECT_EQ(camera.sideViewAxis(), 2);
}

TEST(CameraTest, FrontViewLooksAlongWorldY) {
  const OCamera camera(0, 0, -90, 0, 0, 100);
  // Turning -90 degrees about X carries the back axis from +Z to -Y and the up axis from +Y to +Z.
  // The small tolerance is there because the cosine of 90 degrees is not exactly 0 in floating
  // point.
  expectNear(camera.backAxis(), Vec3(0, -1, 0), 1e-15);
  expectNear(camera.upAxis(), Vec3(0, 0, 1), 1e-15);
  expectNear(camera.rightAxis(), Vec3(1, 0, 0), 1e-15);
  EXPECT_TRUE(camera.isSideView());
  EXPECT_FALSE(camera.isTopView());
  EXPECT_EQ(camera.sideViewAxis(), 1);
}

TEST(CameraTest, OrthographicProjectionAndViewportFlipY) {
  OCamera camera(0, 0, 0, 0, 0, 100);
  camera.setViewport(0, 0, 200, 100);
  const OMatrix4 p = camera.projectionMatrix();
  // The view is 100 wide, which gives 2 / 100; at aspect 2 it is 50 high, which gives 2 / 50. The
  // depth term is -2 / 8000, and planes placed symmetrically at -4000 and 4000 leave no offset in
  // (2, 3).
  EXPECT_DOUBLE_EQ(p(0, 0), 0.02);
  EXPECT_DOUBLE_EQ(p(1, 1), 0.04);
  EXPECT_DOUBLE_EQ(p(2, 2), -0.00025);
  EXPECT_DOUBLE_EQ(p(2, 3), 0);
  EXPECT_DOUBLE_EQ(p(3, 3), 1);
  EXPECT_EQ(camera.depthRange(), std::make_pair(-4000.0, 4000.0));
  // World +Y is up on screen, and window Y grows downwards.
  // The origin lies 100 in front of the eye: depth 0.5 + 0.5 * 0.00025 * 100.
  expectNear(camera.project(Vec3(0, 10, 0)), Vec3(100, 30, 0.5125), 1e-12);
  // This is the lower left corner of the 100 x 50 view, hence window (0, 100). The point before it
  // sits 10 up at 2 pixels per unit, so 20 pixels above the middle row 50.
  expectNear(camera.project(Vec3(-50, -25, 0)), Vec3(0, 100, 0.5125), 1e-12);
}

TEST(CameraTest, MatricesAgreeWithQtsOrthoPerspectiveAndLookAt) {
  for (const CameraCase& c : kCameras) {
    SCOPED_TRACE(c.name);
    const OCamera camera = makeCamera(c);
    const double aspect = double(c.width) / c.height;
    const auto [nearPlane, farPlane] = camera.depthRange();
    QMatrix4x4 projection;
    if (c.orthographic) {
      // The distance spans the width and the height follows from the aspect: 250 across a 300 x
      // 120 viewport is 100 high.
      projection.ortho(float(-c.distance / 2), float(c.distance / 2),
                       float(-c.distance / (2 * aspect)), float(c.distance / (2 * aspect)),
                       float(nearPlane), float(farPlane));
    } else {
      // The field of view is the full vertical angle in radians, so half of it gives the half
      // height at the near plane, and the aspect widens that to the half width.
      const double top = nearPlane * std::tan(camera.fieldOfView() / 2);
      projection.frustum(float(-top * aspect), float(top * aspect), float(-top), float(top),
                         float(nearPlane), float(farPlane));
    }
    expectSameMatrix(camera.projectionMatrix(), projection, 1e-5);

    // The target as far ahead as the eye is out keeps float's direction exact.
    QMatrix4x4 view;
    const Vec3 eye = camera.eyePosition();
    view.lookAt(q3(eye), q3(eye - c.distance * camera.backAxis()), q3(camera.upAxis()));
    // The translation column grows with the eye's distance, so the distance is the scale: at 500
    // an element may differ by 0.005, which float needs.
    expectSameMatrix(camera.viewMatrix(), view, 1e-5, c.distance);

    QMatrix4x4 viewport;
    viewport.viewport(0, 0, float(c.width), float(c.height));
    // Qt's viewport keeps Y up and maps depth to [0, 1]; ours flips Y.
    QMatrix4x4 flip;
    // Qt multiplies each step on the right, so a point is scaled first and then translated: y
    // becomes height - y, and 70 in a viewport 100 high becomes 30.
    flip.translate(0, float(c.height), 0);
    flip.scale(1, -1, 1);
    expectSameMatrix(camera.viewportMatrix(), flip * viewport, 1e-6);
  }
}

#ifdef HAVE_GLM
// Both sides compute in double here, which allows far tighter tolerances than the float comparison
// with Qt.
TEST(CameraTest, MatricesAgreeWithGlm) {
  for (const CameraCase& c : kCameras) {
    SCOPED_TRACE(c.name);
    const OCamera camera = makeCamera(c);
    const double aspect = double(c.width) / c.height;
    const auto [nearPlane, farPlane] = camera.depthRange();
    glm::dmat4 projection;
    if (c.orthographic) {
      projection = glm::ortho(-c.distance / 2, c.distance / 2, -c.distance / (2 * aspect),
                              c.distance / (2 * aspect), nearPlane, farPlane);
    } else {
      projection = glm::perspective(camera.fieldOfView(), aspect, nearPlane, farPlane);
    }
    const Vec3 eye = camera.eyePosition(), target = eye - camera.backAxis(), up = camera.upAxis();
    const glm::dmat4 view = glm::lookAt(glm::dvec3(eye.x, eye.y, eye.z),
                                        glm::dvec3(target.x, target.y, target.z),
                                        glm::dvec3(up.x, up.y, up.z));
    // GLM indexes column first.
    for (int r = 0; r < 4; r++)
      for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(camera.projectionMatrix()(r, k), projection[k][r], 1e-12);
        EXPECT_NEAR(camera.viewMatrix()(r, k), view[k][r], 1e-9);
      }
  }
}
#endif

TEST(CameraTest, ProjectThenUnprojectReturnsThePoint) {
  const Vec3 points[] = {Vec3(0, 0, 0), Vec3(12.5, -40, 3), Vec3(-100, 80, -20)};
  for (const CameraCase& c : kCameras) {
    SCOPED_TRACE(c.name);
    const OCamera camera = makeCamera(c);
    for (const Vec3& p : points) {
      expectNear(camera.unproject(camera.project(p)), p, 1e-7);
      // The orbit pair is a second projection with its own inverse; a point must survive it just
      // as it survives project and unproject.
      expectNear(camera.orbitUnproject(camera.orbitProject(p)), p, 1e-7);
    }
  }
}

TEST(CameraTest, TiltStopsExactlyAtHorizontal) {
  OCamera camera;
  camera.setViewport(0, 0, 400, 300);
  ASSERT_TRUE(camera.isStraightDown());
  camera.tilt(-90, Vec3(0, 0, 0));
  EXPECT_NEAR(camera.backAxis().z, 0, 1e-15);
  EXPECT_TRUE(camera.isSideView());
  const OCamera horizontal = camera;
  // The view is already at the stop, so neither the further angle nor the different pivot may
  // change its direction.
  camera.tilt(-30, Vec3(5, 5, 0));
  EXPECT_NEAR(camera.backAxis().z, 0, 1e-15);
  expectNear(camera.backAxis(), horizontal.backAxis(), 1e-15);
  // And back up: tilting the other way never passes straight down.
  camera.tilt(200, Vec3(0, 0, 0));
  // Straight down is 90 degrees away, so the remaining 110 of the 200 must be dropped instead of
  // turning the view over.
  expectNear(camera.backAxis(), Vec3(0, 0, 1), 1e-15);
}

TEST(CameraTest, ZoomKeepsTheWorldPointUnderThePixel) {
  // Some pixels lie outside the smaller viewports, such as (399, 299) in 100 x 100; the
  // orthographic mapping is linear, so the rule holds there as well.
  const double pixels[][2] = {{0, 0}, {37, 211}, {399, 299}, {200, 150}};
  for (const CameraCase& c : kCameras) {
    if (!c.orthographic) continue;
    SCOPED_TRACE(c.name);
    for (const auto& pixel : pixels) {
      // A fresh camera per pixel keeps one zoom from feeding into the next.
      OCamera camera = makeCamera(c);
      const Vec3 under = camera.unproject(Vec3(pixel[0], pixel[1], 0.5));
      camera.zoomTo(c.distance * 0.37, pixel[0], pixel[1]);
      EXPECT_DOUBLE_EQ(camera.distance(), c.distance * 0.37);
      const Vec3 window = camera.project(under);
      EXPECT_NEAR(window.x, pixel[0], 1e-9);
      EXPECT_NEAR(window.y, pixel[1], 1e-9);
    }
  }
}

TEST(CameraTest, ZoomToFitCentresTheBoxWithAMargin) {
  OCamera camera;
  camera.setViewport(0, 0, 200, 100);
  camera.zoomToFit(Vec3(10, 20, 0), Vec3(110, 70, 10));
  // The box is 100 wide and 50 high, which fills the 2:1 viewport exactly at distance 100; the
  // expected 120 is a margin of a fifth.
  EXPECT_DOUBLE_EQ(camera.distance(), 120);
  const Vec3 centre = camera.project(Vec3(60, 45, 5));
  EXPECT_NEAR(centre.x, 100, 1e-9);
  EXPECT_NEAR(centre.y, 50, 1e-9);

  // Turned views fit the box's outline as seen.
  OCamera turned(0, 0, -60, 0, -45, 10);
  turned.setViewport(0, 0, 300, 300);
  // Turned by 45 degrees the cube is about 14.1 wide on screen, so at the starting distance of 10
  // its corners would fall outside.
  turned.zoomToFit(Vec3(-5, -5, -5), Vec3(5, 5, 5));
  for (int corner = 0; corner < 8; corner++) {
    // The corner's three bits choose the sides of the box: 5, binary 101, gives (5, -5, 5).
    const Vec3 window = turned.project(Vec3(corner & 1 ? 5 : -5, corner & 2 ? 5 : -5, corner & 4 ? 5 : -5));
    EXPECT_GE(window.x, 0);
    EXPECT_LE(window.x, 300);
    EXPECT_GE(window.y, 0);
    EXPECT_LE(window.y, 300);
  }
}

TEST(CameraTest, UnusableInputsLeaveTheCameraUnchanged) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  OCamera camera(3, 4, -30, 0, -20, 150);
  camera.setViewport(0, 0, 320, 240);
  const OCamera before = camera;
  camera.zoomToFit(Vec3(1, 1, 1), Vec3(0, 0, 0));  // empty
  camera.zoomToFit(Vec3(0, 0, 0), Vec3(1, nan, 1));
  camera.zoomToFit(Vec3(-inf, 0, 0), Vec3(1, 1, 1));
  camera.translate(Vec3(nan, 0, 0));
  camera.zoomTo(nan, 10, 10);
  EXPECT_EQ(camera, before);

  // A viewport of zero height has no aspect ratio, so the moves below have no usable projection
  // and must do nothing.
  OCamera flat = camera;
  flat.setViewport(0, 0, 320, 0);
  const OCamera flatBefore = flat;
  flat.pan(10, 5);
  flat.zoomTo(50, 10, 10);
  flat.orbit(30, Vec3(1, 2, 3));
  flat.tilt(-20, Vec3(1, 2, 3));
  flat.rotate(0.5, Vec3(0, 1, 0), Vec3());
  flat.zoomToFit(Vec3(0, 0, 0), Vec3(10, 10, 10));
  EXPECT_EQ(flat, flatBefore);
}

TEST(CameraTest, OppositeQuaternionsAreTheSameCamera) {
  OCamera a(0, 0, -30, 10, 45, 80);
  OCamera b = a;
  const geode::Vec4 q = a.rotation().quaternion();
  b.setRotation(geode::Rotation<Vec3>::from_quaternion(-q));
  // The stored numbers must really differ, or the equality that follows would prove nothing: q and
  // -q describe the same rotation.
  EXPECT_NE(b.rotation().quaternion(), q);
  EXPECT_EQ(a, b);
  b.setDistance(81);
  EXPECT_NE(a, b);
}

TEST(CameraTest, ViewClassificationBounds) {
  struct Case {
    double tiltDegrees;
    bool top, straightDown, side;
  };
  const double radiansInDegrees = 180 / kPi;
  // Rows sit in pairs just either side of a limit: 0.01 radians for straight down, which is about
  // 0.57 degrees, then 4.5 degrees for the top view and 85.5 for the side view.
  const Case kCases[] = {
      {0, true, true, false},
      {0.0099 * radiansInDegrees, true, true, false},
      {0.0101 * radiansInDegrees, true, false, false},
      {4.49, true, false, false},
      {4.51, false, false, false},
      {85.49, false, false, false},
      {85.51, false, false, true},
      {90, false, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tiltDegrees);
    const OCamera camera(0, 0, -c.tiltDegrees, 0, 0, 100);
    EXPECT_EQ(camera.isTopView(), c.top);
    EXPECT_EQ(camera.isStraightDown(), c.straightDown);
    EXPECT_EQ(camera.isSideView(), c.side);
  }
}

TEST(CameraTest, SideViewAxisFollowsTheYaw) {
  struct Case {
    double yawDegrees;
    int axis;
  };
  // The answer is the world axis nearest the line of sight, whichever way along it the camera
  // looks. It changes at 45 and 135 degrees, so 44 gives Y (1), 46 gives X (0) and 136 gives Y
  // again.
  const Case kCases[] = {{0, 1}, {44, 1}, {46, 0}, {-90, 0}, {134, 0}, {136, 1}, {180, 1}, {-136, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.yawDegrees);
    const OCamera camera(0, 0, -90, 0, -c.yawDegrees, 100);
    EXPECT_EQ(camera.sideViewAxis(), c.axis);
  }
}

TEST(CameraTest, PanMovesTheSceneAgainstTheDelta) {
  OCamera camera(0, 0, -35, 0, -30, 200);
  camera.setViewport(0, 0, 400, 300);
  const Vec3 p(20, -10, 5);
  const Vec3 before = camera.project(p);
  camera.pan(15, -8);
  const Vec3 after = camera.project(p);
  // Both window coordinates move by minus the delta: 15 to the left, and 8 down for a delta of -8.
  EXPECT_NEAR(after.x, before.x - 15, 1e-9);
  EXPECT_NEAR(after.y, before.y + 8, 1e-9);
}

TEST(CameraTest, OrbitAndRotateKeepTheirPointOnScreen) {
  OCamera camera(5, 5, -35, 0, -30, 200);
  camera.setViewport(0, 0, 400, 300);
  const Vec3 pivot(30, 40, 2);
  const Vec3 before = camera.project(pivot);
  camera.orbit(37, pivot);
  // All three coordinates are compared, so the pivot has to keep its depth as well as its pixel.
  expectNear(camera.project(pivot), before, 1e-9);
  camera.rotate(0.3, Vec3(), pivot);  // a zero axis turns about X
  expectNear(camera.project(pivot), before, 1e-9);
  // Orbiting is about world Z: the up axis keeps its height.
  OCamera turned(0, 0, -35, 0, 0, 200);
  turned.setViewport(0, 0, 400, 300);
  const double upZ = turned.upAxis().z;
  turned.orbit(90, Vec3());
  EXPECT_NEAR(turned.upAxis().z, upZ, 1e-15);
  // A positive orbit turns the camera clockwise seen from above: +X goes to -Y.
  expectNear(turned.rightAxis(), Vec3(0, -1, 0), 1e-15);
}

TEST(CameraTest, ScreenRayRunsThroughThePixel) {
  OCamera camera(0, 0, -35, 0, -30, 200);
  camera.setViewport(0, 0, 400, 300);
  const Vec3 target(12, -7, 3);
  const Vec3 window = camera.project(target);
  const geode::Ray<Vec3> ray = camera.screenRay(window.x, window.y);
  expectNear(ray.direction, -camera.backAxis(), 1e-12);
  // The direction has unit length, so the dot product is directly the ray parameter of the point
  // nearest the target.
  const double t = dot(target - ray.start, ray.direction);
  expectNear(ray.point(t), target, 1e-9);
  EXPECT_TRUE(std::isinf(ray.t_max));
}

TEST(CameraTest, PivotFrameShowsTheViewCentre) {
  OCamera camera(7, -3, -35, 0, -30, 200);
  camera.setViewport(0, 0, 400, 300);
  const geode::Frame3 pivot = camera.pivotFrame();
  const Vec3 window = camera.project(pivot.t);
  EXPECT_NEAR(window.x, 200, 1e-9);
  EXPECT_NEAR(window.y, 150, 1e-9);
  EXPECT_EQ(pivot.r, camera.rotation());
}

}  // namespace

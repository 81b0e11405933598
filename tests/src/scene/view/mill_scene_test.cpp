// The 3D view item in a real Qt Quick window: queued camera commands, the
// input handler, the frame throttle and what the item follows. Runs with
// the basic and the threaded render loop.
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

#include "libraries/OMillTool.h"
#include "libraries/OMillVersion.h"
#include "machine/OMillSetup.h"
#include "machine/OMillStock.h"
#include "scene/OMillScene.h"
#include "scene/OMillSceneRenderer.h"
#include "scene_test_machine.h"

namespace {

using geode::Vec2;
using geode::Vec3;

// Shows the item in a 400 by 300 window and counts the swapped frames. Camera commands only queue
// up, so a test calls nextFrame before it reads the camera.
class MillSceneTest : public ::testing::Test {
protected:
  void SetUp() override {
    window.resize(400, 300);
    scene = new OMillScene(window.contentItem());
    scene->setSize(QSizeF(400, 300));
    scene->setRenderCtx(machine.ctx);
    // Counted on this thread: the threaded loop swaps on its render thread.
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] { ++frames; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The renderer comes with the first drawn frame, so the tests start only once both are there.
    ASSERT_TRUE(QTest::qWaitFor([this] { return scene->sceneRenderer() && frames > 0; }, 10000));
  }

  // Waits until a frame has applied every queued camera command.
  bool nextFrame() {
    // A frame already under way may be swapped before the commands are applied, so a higher count
    // alone isn't enough; the queue has to be empty too. Gives false after 10 seconds.
    const int before = frames;
    window.update();
    return QTest::qWaitFor([&] { return frames > before && scene->queuedCameraOperations() == 0; }, 10000);
  }

  // Returns a copy, which later frames leave as it is.
  OCamera camera() const { return *scene->userCamera(OMillScene::CameraName::Camera3D); }
  QPoint middle() const { return QPoint(200, 150); }

  // Declared before the window and so destroyed after it.
  SceneTestMachine machine;
  QQuickWindow window;
  OMillScene* scene = nullptr;
  int frames = 0;
};

TEST_F(MillSceneTest, TwoPansBeforeAFrameAreAppliedInCallOrder) {
  ASSERT_TRUE(nextFrame());
  OCamera expected = camera();
  // panDelta takes the opposite sign of the camera's own pan: (12, -5) there is (-12, 5) here.
  expected.pan(-12, 5);
  expected.pan(3, -40);
  scene->panDelta(Vec2(12, -5));
  scene->panDelta(Vec2(-3, 40));
  // Both are still waiting, since no frame has been handled between the calls.
  EXPECT_EQ(scene->queuedCameraOperations(), 2u);
  ASSERT_TRUE(nextFrame());
  EXPECT_EQ(camera(), expected);
}

TEST_F(MillSceneTest, ZoomIsClampedAndAnnouncesTheDistance) {
  QSignalSpy zoomed(scene, &OMillScene::zoomChanged);
  // A negative delta moves away and a positive one moves closer. Steps of 5000 overshoot both
  // ends, so the distance stops at 1000 and then at 2.
  scene->zoomDelta(-5000, Vec2(200, 150));
  ASSERT_TRUE(nextFrame());
  EXPECT_DOUBLE_EQ(camera().distance(), 1000);
  scene->zoomDelta(5000, Vec2(200, 150));
  ASSERT_TRUE(nextFrame());
  EXPECT_DOUBLE_EQ(camera().distance(), 2);
  // The signals may arrive after the frame that caused them, hence the wait for both.
  ASSERT_TRUE(QTest::qWaitFor([&] { return zoomed.count() == 2; }, 10000));
  EXPECT_FLOAT_EQ(zoomed.at(0).at(0).toFloat(), 1000.0f);
  EXPECT_FLOAT_EQ(zoomed.at(1).at(0).toFloat(), 2.0f);
}

TEST_F(MillSceneTest, WheelPixelDeltaOf64LowersTheDistanceBy60) {
  ASSERT_TRUE(nextFrame());
  const double before = camera().distance();
  // The event carries a pixel delta of 64 and an angle delta of 120.
  QWheelEvent wheel(QPointF(middle()), window.mapToGlobal(middle()), QPoint(0, 64), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&window, &wheel);
  ASSERT_TRUE(nextFrame());
  EXPECT_NEAR(camera().distance(), before - 60, 1e-9);
}

TEST_F(MillSceneTest, ControlDragOrbitsAboutTheLockedCentreUntilControlIsReleased) {
  auto* handler = scene->findChild<OMillSceneInputHandler*>(QString(), Qt::FindDirectChildrenOnly);
  // The handler may be a child item without being a direct QObject child, so the visual children
  // are searched next.
  if (!handler)
    for (QQuickItem* child : scene->childItems())
      if ((handler = qobject_cast<OMillSceneInputHandler*>(child))) break;
  ASSERT_NE(handler, nullptr);

  QKeyEvent controlDown(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  QCoreApplication::sendEvent(&window, &controlDown);
  EXPECT_TRUE(handler->controlHeld());
  QTest::mousePress(&window, Qt::LeftButton, Qt::ControlModifier, middle());
  // Mode 2 is the drag with Control held; a plain left drag gives 1, and 0 means no drag.
  EXPECT_EQ(handler->dragMode(), 2);
  // The centre is read only after a frame has worked off the queue.
  ASSERT_TRUE(nextFrame());
  const Vec3 centre = scene->lockedCenter();
  ASSERT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z));
  const OCamera before = camera();
  const Vec3 onScreen = before.project(centre);

  QTest::mouseMove(&window, middle() + QPoint(40, 0));
  ASSERT_TRUE(nextFrame());
  // Without a camera that has moved, the unchanged screen position below would prove nothing.
  EXPECT_NE(camera(), before);
  const Vec3 after = camera().project(centre);
  EXPECT_NEAR(after.x, onScreen.x, 1e-6);
  EXPECT_NEAR(after.y, onScreen.y, 1e-6);

  QKeyEvent controlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
  // The mouse button is still down here, so letting go of Control is enough to end the drag.
  QCoreApplication::sendEvent(&window, &controlUp);
  EXPECT_EQ(handler->dragMode(), 0);
  EXPECT_FALSE(handler->controlHeld());
  // NaN marks that no centre is locked.
  EXPECT_TRUE(std::isnan(scene->lockedCenter().x));
  QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, middle() + QPoint(40, 0));
}

TEST_F(MillSceneTest, WindowActivationChangeEndsTheDrag) {
  OMillSceneInputHandler* handler = nullptr;
  for (QQuickItem* child : scene->childItems())
    if ((handler = qobject_cast<OMillSceneInputHandler*>(child))) break;
  ASSERT_NE(handler, nullptr);
  QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, middle());
  EXPECT_EQ(handler->dragMode(), 1);
  // Raises the signal by name, so the test doesn't depend on the window system really changing the
  // focus.
  QMetaObject::invokeMethod(&window, "activeChanged");
  EXPECT_EQ(handler->dragMode(), 0);
  QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, middle());
}

// Each camera aims at the bed node of the model's mesh set: on every model
// the stock, where the setup puts it, lies within each camera's first view.
class MillSceneModelTest : public MillSceneTest, public ::testing::WithParamInterface<int> {
protected:
  // The model and the stock are in place before the renderer's creation
  // resets every camera.
  void SetUp() override {
    OMillSetup* setup = machine.mill.millSetup();
    setup->setMillVersion(OMillVersion(GetParam()));
    stock.placement()->setParentOrigins(setup->fixturingFrontLeft(), setup->fixturingFrontRight(),
                                        setup->fixturingBackLeft(), setup->fixturingBackRight());
    machine.ctx->setStock(&stock);
    MillSceneTest::SetUp();
  }
  // The stock goes before the window: a frame without it is drawn first.
  void TearDown() override {
    machine.ctx->setStock(nullptr);
    EXPECT_TRUE(nextFrame());
  }

  // A member of the derived class is destroyed before the base's window and machine. The context
  // must drop its pointer before that, which TearDown does.
  OMillStock stock;
};

TEST_P(MillSceneModelTest, EachCameraShowsTheWholeStock) {
  // The stock's lowest corner as seen from the scene's origin. The machine's y is added apart,
  // because the bed carries the stock towards negative y.
  const geode::Frame3 corner = scene->origin()->frameFrom(stock.minOrigin());
  const Vec3 moved(0, -scene->sceneOptions().machinePosition.y, 0);
  const Vec3 size = stock.size();
  for (auto name : {OMillScene::CameraName::CameraFront, OMillScene::CameraName::CameraTop,
                    OMillScene::CameraName::Camera3D}) {
    const OCamera camera = *scene->userCamera(name);
    for (int k = 0; k < 8; k++) {
      // The three bits of k choose the corner: k = 5 = 4 + 1 takes the full x and z sizes with y
      // at 0.
      const Vec3 local(k & 1 ? size.x : 0, k & 2 ? size.y : 0, k & 4 ? size.z : 0);
      const Vec3 s = camera.project(corner * local + moved);
      // Inside the 400 by 300 view, and with a depth strictly between 0 and 1, so neither the near
      // nor the far plane cuts it off.
      EXPECT_TRUE(s.x >= 0 && s.x <= 400 && s.y >= 0 && s.y <= 300 && s.z > 0 && s.z < 1)
          << "camera " << int(name) << " corner " << k << " at " << s;
    }
  }
}

// GoogleTest builds the test's name from this text, so it has to be unique for each model and made
// of letters, digits and underscores.
std::string modelKey(const ::testing::TestParamInfo<int>& info) {
  return millVersionKey(info.param).toString().toStdString();
}

// One model from each of three different mesh tables.
INSTANTIATE_TEST_SUITE_P(EachModel, MillSceneModelTest, ::testing::Values(1, 9, 11), modelKey);

TEST(MillSceneFrameThrottleTest, IntervalAfterAFrame) {
  // The interval is what is left of 66: after 60 there remain 6, after 70 nothing, and a negative
  // value counts as 0.
  EXPECT_EQ(OMillScene::frameInterval(-1), 66);
  EXPECT_EQ(OMillScene::frameInterval(0), 66);
  EXPECT_EQ(OMillScene::frameInterval(60), 6);
  EXPECT_EQ(OMillScene::frameInterval(70), 0);
  OMillScene scene;
  scene.checkFPS();
  EXPECT_EQ(scene.frameTimerInterval(), 66);
}

TEST(MillScenePropertiesTest, SamePreviewModeEmitsNothingAndSameToolConnectsOnce) {
  SceneTestMachine machine;
  OMillScene scene;
  QSignalSpy mode(&scene, &OMillScene::previewModeChanged);
  // This is the mode a new scene starts with, so setting it changes nothing.
  scene.setPreviewMode(OMillScene::PreviewMode::CutsAndGCode);
  EXPECT_EQ(mode.count(), 0);
  scene.setPreviewMode(OMillScene::PreviewMode::CutsOnly);
  EXPECT_EQ(mode.count(), 1);

  scene.setRenderCtx(machine.ctx);
  OMillTool tool;
  QSignalSpy invalidated(&scene, &OMillScene::toolInvalidated);
  scene.onToolChanged(&tool);
  scene.onToolChanged(&tool);
  EXPECT_EQ(invalidated.count(), 1);
  emit tool.profileChanged();
  // One change of the profile raises the count by one; a second connection would have made it 3.
  EXPECT_EQ(invalidated.count(), 2);
}

TEST(MillScenePropertiesTest, CameraNamesOutsideTheEnumerationAreIgnored) {
  OMillScene scene;
  QSignalSpy changed(&scene, &OMillScene::currentCameraChanged);
  // Neither 7 nor -1 names a camera, so both calls leave the current one alone.
  scene.switchUserCamera(7);
  scene.resetUserCamera(-1);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(scene.currentCamera(), OMillScene::CameraName::Camera3D);
}

}  // namespace

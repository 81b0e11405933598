/*
 * Keeps the state of the 3D view (cameras, machine position, tool, viewport) and brings it to the
 * renderer once per frame. Setters and slots store a change and usually call requestFrame; camera
 * gestures become functions in m_cameraOps. When the window synchronises, syncGL makes the
 * renderer on the first pass, lets it read the state, then runs the queued functions on
 * m_options.camera, an object shared with m_userCameras. After each frame checkFPS arms the timer
 * for the next one.
 */
#include "OMillScene.h"

#include <QOpenGLContext>
#include <QQuickWindow>
#include <QRunnable>
#include <cmath>
#include <iostream>
#include <limits>

#include "geode/core/constants.h"
#include "libraries/OMillTool.h"
#include "libraries/OSettings.h"
#include "link/OMachineCoordinates.h"
#include "machine/OLocatableOrigin.h"
#include "scene/OMillSceneRenderer.h"
#include "scene/OPlanPreviews.h"
#include "scene/ORenderContext.h"

namespace {

bool isLocked(const geode::Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A rectangle within a viewport of the given size, or the whole viewport
// when it has no area.
QRectF within(const QRectF& rect, const geode::Vec2i& size) {
  return rect.isEmpty() ? QRectF(0, 0, size.x, size.y) : rect;
}

// Deletes the scene renderer on the render thread with its context current.
// A job that never runs (window gone) deletes it where it is dropped: the
// renderer's OpenGL objects were already released when the scene graph went.
class DeleteRendererJob : public QRunnable {
public:
  explicit DeleteRendererJob(OMillSceneRenderer* renderer) : m_renderer(renderer) {}
  ~DeleteRendererJob() override { delete m_renderer; }
  void run() override {
    delete m_renderer;
    // Qt deletes the job after run, and the destructor then finds null instead of deleting the
    // renderer twice.
    m_renderer = nullptr;
  }

private:
  OMillSceneRenderer* m_renderer;
};

}  // namespace

OMillScene::OMillScene(QQuickItem* parent)
    : QQuickItem(parent),
      m_origin(std::make_unique<ORelativeOrigin>()),
      m_lockedCenter(geode::not_a_number, geode::not_a_number, geode::not_a_number),
      m_inputHandler(this),
      m_highResCutPreviews(OSettings().highResCutPreviews()) {
  m_defaultCameras.emplace(CameraName::CameraFront, OCamera(0, 0, -90, 0, 0, 300));
  m_defaultCameras.emplace(CameraName::CameraTop, OCamera(0, 0, 0, 0, 0, 300));
  m_defaultCameras.emplace(CameraName::Camera3D, OCamera(0, 0, -45, 0, -10, 300));
  connect(&m_frameTimer, &QTimer::timeout, this, &OMillScene::requestFrame);
  connect(this, &QQuickItem::windowChanged, this, &OMillScene::handleWindowChanged);
  setFlag(ItemHasContents);
  // Made with a parent item that already has a window: no windowChanged comes.
  if (window()) handleWindowChanged(window());
}

OMillScene::~OMillScene() {
  m_cameraOps.clear();
  m_frameTimer.stop();
  disconnect(m_mposConnection);
  disconnect(m_toolOffsetConnection);
  disconnect(m_toolConnection);
  disconnect(m_toolProfileConnection);
  disconnect(m_toolDestroyedConnection);
  // m_hookedWindow turns null when the window dies first. Then the job is dropped here and its
  // destructor frees the renderer.
  if (m_renderer) {
    auto* job = new DeleteRendererJob(m_renderer);
    if (m_hookedWindow)
      m_hookedWindow->scheduleRenderJob(job, QQuickWindow::NoStage);
    else
      delete job;
    m_renderer = nullptr;
  }
}

// The range mirrors CameraName. A further camera needs a wider range here and a preset in the
// constructor, since isCameraChanged looks it up with at(), which throws.
bool OMillScene::isValidCameraName(int name) {
  if (name >= 0 && name <= 2) return true;
  qWarning() << "OMillScene: no camera" << name;
  return false;
}

std::shared_ptr<OCamera> OMillScene::userCamera(CameraName name) const {
  const auto found = m_userCameras.find(name);
  return found == m_userCameras.end() ? nullptr : found->second;
}

void OMillScene::requestFrame() {
  if (!window()) return;
  m_frameClock.restart();
  window()->update();
}

// The function runs later, in order, on whichever camera is current at the next syncGL. Queueing
// alone asks for no frame.
void OMillScene::queue(CameraOp op) { m_cameraOps.push_back(std::move(op)); }

// --- properties ---

void OMillScene::setDocument(ODocument* document) {
  if (document == m_document) return;
  m_document = document;
  emit documentChanged(document);
}

void OMillScene::setPreviewMode(PreviewMode mode) {
  if (mode == m_previewMode) return;
  m_previewMode = mode;
  emit previewModeChanged(mode);
  requestFrame();
}

void OMillScene::setHighResCutPreviews(bool on) {
  if (on == m_highResCutPreviews) return;
  m_highResCutPreviews = on;
  emit highResCutPreviewsChanged(on);
  requestFrame();
  OSettings().setHighResPreview(on);
}

void OMillScene::setRenderCtx(ORenderContext* ctx) {
  if (ctx == m_renderCtx) return;
  disconnect(m_mposConnection);
  disconnect(m_toolOffsetConnection);
  disconnect(m_toolConnection);
  m_renderCtx = ctx;
  if (ctx) {
    m_origin->setParentOrigin(ctx->origin());
    OMachineCoordinates* mpos = ctx->gcode()->mpos();
    m_mposConnection = connect(mpos, &OMachineCoordinates::anyChanged, this, &OMillScene::onMposChanged);
    m_toolOffsetConnection =
        connect(ctx, &ORenderContext::toolOffsetChanged, this, &OMillScene::onToolOffsetChanged);
    // Signals report only later changes, so the present values are fetched by hand. onToolChanged
    // cannot stand in for the offset call: it returns early when the tool is the one already
    // shown.
    onMposChanged(mpos);
    onToolOffsetChanged();
    m_toolConnection = connect(ctx, &ORenderContext::toolChanged, this, &OMillScene::onToolChanged);
    onToolChanged(ctx->tool());
  } else {
    m_origin->detachParent();
  }
  emit renderCtxChanged(ctx);
}

void OMillScene::setCoveredLeft(qreal width) {
  if (width == m_coveredLeft) return;
  m_coveredLeft = width;
  emit coveredLeftChanged();
  requestFrame();
}

int OMillScene::drawnToolpaths() const { return m_renderer ? m_renderer->drawnToolpaths() : 0; }

bool OMillScene::drawingCuts() const { return m_renderer && m_renderer->drawingCuts(); }

int OMillScene::shownModels() const { return m_renderer ? m_renderer->planPreviews().shownModels() : 0; }

// --- cameras ---

void OMillScene::switchUserCamera(int name) {
  if (!isValidCameraName(name)) return;
  std::cout << "OMillScene::switchUserCamera reached" << std::endl;
  const auto camera = CameraName(name);
  // The index operator adds a null entry for a camera not reset yet, which is why loops over
  // m_userCameras test each pointer.
  std::shared_ptr<OCamera>& entry = m_userCameras[camera];
  m_currentCamera = camera;
  emit currentCameraChanged();
  // A null entry stays null until it is reset; the frame keeps its camera.
  if (entry) m_options.camera = entry;
  requestFrame();
}

void OMillScene::resetUserCamera(int name) {
  if (!isValidCameraName(name)) return;
  // Before the renderer exists there is no bed to aim at; its creation
  // resets every camera.
  if (m_renderer) resetCamera(CameraName(name));
  requestFrame();
}

// Aims a fresh camera at the origin, then pans it by the screen distance between the projected bed
// centre and the middle of the uncovered part. Needs the renderer.
void OMillScene::resetCamera(CameraName name) {
  const OCamera& preset = m_defaultCameras[name];
  OCamera camera;
  camera.setRotation(preset.rotation());
  camera.setDistance(preset.distance());
  camera.setFieldOfView(preset.fieldOfView());
  camera.setSceneBounds(preset.sceneBounds());
  camera.setOrthographic(preset.isOrthographic());
  camera.setCenter(geode::Vec3());
  const geode::Vec2i size = m_options.viewportSize;
  camera.setViewport(0, 0, size.x, size.y);

  geode::Vec3 target = m_renderer->bedBox().center();
  // onMposChanged moves existing cameras against the machine's y in the same way, so a reset
  // camera and one that followed along agree.
  target.y -= m_options.machinePosition.y;
  // Aimed at the middle of what is not covered.
  const QRectF framed = within(m_framedRect, size);
  const geode::Vec3 s = camera.project(target);
  // The front view puts the bed centre a quarter of the height below the middle: in an uncovered
  // part 800 high from y 0, it lands at 600 instead of 400.
  const double sy = name == CameraName::CameraFront ? s.y - framed.height() / 4.0 : s.y;
  camera.pan(s.x - framed.center().x(), sy - framed.center().y());

  std::shared_ptr<OCamera>& entry = m_userCameras[name];
  // The object is overwritten in place because m_options.camera may share it; a new pointer would
  // leave the view on the old camera.
  if (entry)
    *entry = camera;
  else
    entry = std::make_shared<OCamera>(camera);
}

bool OMillScene::isCameraChanged() const {
  const OCamera& preset = m_defaultCameras.at(m_currentCamera);
  const std::shared_ptr<OCamera> current = userCamera(m_currentCamera);
  return !current || *current != preset;
}

geode::Vec3 OMillScene::orbitCenter(OCamera& camera, const geode::Vec2& mouse) const {
  if (isLocked(m_lockedCenter)) return m_lockedCenter;
  return m_renderer->pickPoint(camera, mouse);
}

void OMillScene::panDelta(const geode::Vec2& delta) {
  // Negated so that the scene follows the pointer: a drag of 10 to the right pans the camera by
  // -10.
  queue([delta](OCamera& camera) { camera.pan(-delta.x, -delta.y); });
  requestFrame();
}

void OMillScene::rotateDelta(int zRotDelta, const geode::Vec2& mouse) {
  const double degrees = zRotDelta * 0.5;
  queue([this, degrees, mouse](OCamera& camera) { camera.orbit(degrees, orbitCenter(camera, mouse)); });
  requestFrame();
}

void OMillScene::tiltDelta(int zTiltDelta, const geode::Vec2& mouse) {
  const double degrees = zTiltDelta * 0.5;
  queue([this, degrees, mouse](OCamera& camera) { camera.tilt(degrees, orbitCenter(camera, mouse)); });
  requestFrame();
}

void OMillScene::rotateAndTiltDelta(int zRotDelta, int zTiltDelta, const geode::Vec2& mouse) {
  tiltDelta(zTiltDelta, mouse);
  rotateDelta(zRotDelta, mouse);
}

void OMillScene::zoomDelta(int zoomDelta, const geode::Vec2& zoomPoint) {
  queue([this, zoomDelta, zoomPoint](OCamera& camera) {
    // A positive delta moves closer. From distance 300 a delta of 30 gives 270; from 20 it would
    // give -10 and stops at 2.
    const double distance = std::clamp(camera.distance() - zoomDelta, 2.0, 1000.0);
    camera.zoomTo(distance, zoomPoint.x, zoomPoint.y);
    emit zoomChanged(float(camera.distance()));
  });
}

void OMillScene::zoomDeltaAboutCenter(int delta) {
  const QPointF c = within(m_framedRect, m_options.viewportSize).center();
  zoomDelta(delta, geode::Vec2(c.x(), c.y()));
}

void OMillScene::rotateAndZoomDelta(int zRotDelta, int zoom, const geode::Vec2& mouse) {
  if (zoom != 0) zoomDelta(zoom, mouse);
  // Rotation joins in only when it outweighs the zoom: rotation 20 with zoom 5 does both, 5 with
  // 20 only zooms, and so does a tie.
  if (zRotDelta != 0 && std::abs(zoom) < std::abs(zRotDelta)) rotateDelta(zRotDelta, mouse);
  requestFrame();
}

// The box is worked out at once, while the viewport and the uncovered part are read when the
// queued function runs.
void OMillScene::zoomToFit() {
  OMillStock* stock = m_renderCtx ? m_renderCtx->stock() : nullptr;
  if (!stock) {
    resetUserCamera(int(m_currentCamera));
    return;
  }
  const geode::Vec3 p = m_renderCtx->origin()->relativeOriginOf(stock->minOrigin());
  const geode::Vec3 lower(p.x, p.y - m_options.machinePosition.y, p.z);
  geode::Vec3 upper = lower + stock->size();
  // The front view also reaches up to the tool length plus the machine's z. An unknown length is
  // NaN, and std::max returns its first argument when the second is NaN, so upper.z must stay
  // first.
  if (m_currentCamera == CameraName::CameraFront)
    upper.z = std::max(upper.z, effectiveToolLength(OToolOffset()) + m_options.machinePosition.z);
  queue([this, lower, upper](OCamera& camera) {
    const geode::Vec4i viewport = camera.viewport();
    const QRectF framed = within(m_framedRect, geode::Vec2i(viewport[2], viewport[3]));
    // Fitted to the uncovered part as if it were the viewport, then moved
    // there within the whole one.
    if (framed.width() < 1 || framed.height() < 1) return;
    OCamera fitted = camera;
    fitted.setViewport(0, 0, int(std::lround(framed.width())), int(std::lround(framed.height())));
    fitted.zoomToFit(lower, upper);
    camera.setCenter(fitted.center());
    // With a viewport 1200 wide, uncovered from x 300 on, a fitted distance of 300 becomes 400.
    // The pan is then 600 - 750 = -150, which moves the picture 150 to the right.
    camera.setDistance(fitted.distance() * viewport[2] / framed.width());
    camera.pan(viewport[2] / 2.0 - framed.center().x(), viewport[3] / 2.0 - framed.center().y());
  });
}

void OMillScene::lockCameraCenter(const geode::Vec2& point) {
  queue([this, point](OCamera& camera) { m_lockedCenter = m_renderer->pickPoint(camera, point); });
}

void OMillScene::unlockCameraCenter() { m_lockedCenter = geode::Vec3(geode::not_a_number, geode::not_a_number, geode::not_a_number); }

// --- machine position and tool ---

double OMillScene::effectiveToolLength(const ORenderContext* ctx, const OToolOffset& offset) {
  if (!ctx) return 0;
  OMillSetup* setup = ctx->millSetup();
  const OToolOffset used = offset.valid() ? offset : setup->optimisticToolOffset();
  if (!used.valid()) return geode::not_a_number;
  return used.value() + setup->fixturingOffset().z;
}

void OMillScene::onMposChanged(OMachineCoordinates* mpos) {
  // An unknown axis (no controller) stays where it was last drawn: NaN
  // would carry the machine parts and the cameras out of the picture.
  geode::Vec3 position = m_options.machinePosition;
  if (std::isfinite(mpos->x())) position.x = mpos->x();
  if (std::isfinite(mpos->y())) position.y = mpos->y();
  if (std::isfinite(mpos->z())) position.z = mpos->z();
  // From y 10 to 25, dy is 15 and each camera made so far moves by -15, shown or not, so that
  // switching later finds it in step.
  const double dy = position.y - m_options.machinePosition.y;
  for (auto& entry : m_userCameras)
    if (entry.second) entry.second->translate(geode::Vec3(0, -dy, 0));
  m_options.machinePosition = position;
  requestFrame();
}

void OMillScene::onToolOffsetChanged() {
  if (!m_renderCtx) return;
  const QUuid held = m_options.tool ? m_options.tool->uuid() : QUuid();
  OGCodeState* gcode = m_renderCtx->gcode();
  const OMillTool* current = gcode->tool();
  // The offset in the G-code state counts only if its tool is the one shown, or if neither side
  // has a tool; otherwise the optimistic offset is used.
  const bool installed = current ? current->uuid() == held : held.isNull();
  const double length = effectiveToolLength(installed ? gcode->toolOffset() : OToolOffset());
  // NaN differs from itself, so an unknown length does not stop here and asks for a frame.
  if (length == m_options.toolLengthOffset) return;
  m_options.toolLengthOffset = length;
  requestFrame();
}

void OMillScene::onToolChanged(OMillTool* tool) {
  if (tool == m_options.tool) return;
  disconnect(m_toolProfileConnection);
  disconnect(m_toolDestroyedConnection);
  m_options.tool = tool;
  if (tool) {
    m_toolProfileConnection = connect(tool, &OMillTool::profileChanged, this, &OMillScene::toolInvalidated);
    m_toolDestroyedConnection = connect(tool, &QObject::destroyed, this, &OMillScene::toolInvalidated);
  }
  onToolOffsetChanged();
  emit toolInvalidated();
  requestFrame();
}

// --- frame pipeline ---

int OMillScene::frameInterval(qint64 elapsedMs) {
  // The period is 200/3 ms. 20 ms after the last request 46 remain; after 70 ms the result is 0
  // and the timer fires as soon as it can.
  if (elapsedMs < 0) return 66;
  const double left = 200.0 / 3.0 - double(elapsedMs);
  return left > 0 ? int(left) : 0;
}

// The time left counts from the last request, so frames drawn for other items do not delay the
// refresh. The automatic connection brings this call to the item's own thread, where its QTimer
// must be started.
void OMillScene::checkFPS() {
  m_frameTimer.start(frameInterval(m_frameClock.isValid() ? m_frameClock.elapsed() : -1));
}

// A null window leaves the old hooks in place. Direct connections run the handlers on the render
// thread: syncGL while the GUI thread waits, cleanupGL while the context still exists.
void OMillScene::handleWindowChanged(QQuickWindow* window) {
  if (!window) return;
  updateViewportSize();
  if (m_hookedWindow) disconnect(m_hookedWindow, nullptr, this, nullptr);
  m_hookedWindow = window;
  connect(window, &QQuickWindow::afterSynchronizing, this, &OMillScene::syncGL, Qt::DirectConnection);
  connect(window, &QQuickWindow::afterRendering, this, &OMillScene::checkFPS);
  connect(window, &QQuickWindow::sceneGraphInvalidated, this, &OMillScene::cleanupGL, Qt::DirectConnection);
  connect(window, &QQuickWindow::sceneGraphAboutToStop, this, &OMillScene::cleanupGL, Qt::DirectConnection);
  connect(window, &QQuickWindow::openglContextCreated, this, &OMillScene::handleWindowContextReady,
          Qt::DirectConnection);
  if (m_renderer)
    connect(window, &QQuickWindow::beforeRendering, m_renderer, &OMillSceneRenderer::render,
            Qt::DirectConnection);
  // The scene is drawn at beforeRendering, and Qt Quick's own clear would wipe it out.
  window->setClearBeforeRendering(false);
}

// A window 800 wide at a ratio of 1.25 gives 1000 device pixels; one without area keeps the last
// size. As syncGL calls this on each pass, a camera just switched to also gets the viewport.
void OMillScene::updateViewportSize() {
  QQuickWindow* w = window();
  if (!w || w->width() < 1 || w->height() < 1) return;
  const double ratio = w->effectiveDevicePixelRatio();
  m_options.devicePixelRatio = ratio;
  const int width = int(std::lround(w->width() * ratio));
  const int height = int(std::lround(w->height() * ratio));
  m_options.viewportSize = geode::Vec2i(width, height);
  queue([width, height](OCamera& camera) { camera.setViewport(0, 0, width, height); });
}

// An item 1000 wide that fills the window, with 300 covered, gives x 600 and width 1400 at a ratio
// of 2.
QRectF OMillScene::uncoveredRect() const {
  QQuickWindow* w = window();
  if (!w) return QRectF();
  const QRectF item = mapRectToScene(QRectF(m_coveredLeft, 0, width() - m_coveredLeft, height()))
                          .intersected(QRectF(0, 0, w->width(), w->height()));
  if (item.isEmpty()) return QRectF();
  const double r = m_options.devicePixelRatio;
  return QRectF(item.x() * r, item.y() * r, item.width() * r, item.height() * r);
}

void OMillScene::followUncoveredRect() {
  const QRectF now = uncoveredRect();
  const geode::Vec2i size = m_options.viewportSize;
  if (now == m_framedRect && size == m_framedViewportSize) return;
  // The cameras keep their aim at the viewport's middle: what was framed
  // at an offset from it moves to the new offset.
  const QPointF before = within(m_framedRect, m_framedViewportSize).center() -
                         QPointF(m_framedViewportSize.x / 2.0, m_framedViewportSize.y / 2.0);
  // When 300 of a viewport 1200 wide become covered, the offset goes from 0 to 750 - 600 = 150 and
  // the cameras pan by -150.
  const QPointF after = within(now, size).center() - QPointF(size.x / 2.0, size.y / 2.0);
  for (auto& entry : m_userCameras)
    if (entry.second) entry.second->pan(before.x() - after.x(), before.y() - after.y());
  m_framedRect = now;
  m_framedViewportSize = size;
}

void OMillScene::createRenderer() {
  m_framedRect = uncoveredRect();
  m_framedViewportSize = m_options.viewportSize;
  m_renderer = new OMillSceneRenderer(this);
  connect(window(), &QQuickWindow::beforeRendering, m_renderer, &OMillSceneRenderer::render,
          Qt::DirectConnection);
  connect(m_renderer, &OMillSceneRenderer::syncRequested, this, &OMillScene::requestFrame);
  // Told at sync, on the render thread.
  connect(
      &m_renderer->planPreviews(), &OPlanPreviews::loadingModelsChanged, this,
      [this](bool loading) {
        if (loading == m_loadingModels) return;
        m_loadingModels = loading;
        emit loadingModelsChanged();
      },
      Qt::QueuedConnection);
  for (const auto& entry : m_defaultCameras) resetCamera(entry.first);
  m_currentCamera = CameraName::Camera3D;
  emit currentCameraChanged();
  // Shares the pointer, so queued functions change the user camera itself. syncGL dereferences it
  // right after, and the resets above have made sure it is not null.
  m_options.camera = m_userCameras[CameraName::Camera3D];
  for (int k = 0; k < 6; k++) m_options.pointLightPositions[k] = geode::Vec3(-5 + 30 * k, -58, 178);
  m_options.toolLengthOffset = effectiveToolLength(OToolOffset());
  updateViewportSize();
}

void OMillScene::syncGL() {
  updateViewportSize();
  if (!m_renderer) createRenderer();
  m_renderer->sync(this);
  std::vector<CameraOp> ops;
  // Swapped out first, so a function queued during the loop waits for the next pass instead of
  // altering the vector being walked.
  ops.swap(m_cameraOps);
  for (const CameraOp& op : ops) op(*m_options.camera);
  // Comes after the queue: zoomToFit still aims at the old uncovered part, and this pan then
  // carries it to the new one.
  followUncoveredRect();
  window()->resetOpenGLState();
}

// Two scene graph signals lead here, so both calls must bear repetition. The renderer object
// stays, and a later syncGL goes on using it.
void OMillScene::cleanupGL() {
  if (!m_renderer) return;
  m_renderer->releaseGL();
  m_renderer->invalidateScene();
}

void OMillScene::handleWindowContextReady(QOpenGLContext* context) {
  const bool es = context->isOpenGLES();
  if (es == m_isOpenGLES) return;
  m_isOpenGLES = es;
  emit isOpenGLESChanged(es);
}

/*
 * Turns mouse, wheel and Control key events into camera commands of the scene. m_dragMode ties
 * them together: 0 is idle, 1 pans and 2 rotates about a locked centre. A button press, or the
 * wheel with Control held, starts a mode, moves act on it, and endDrag returns to 0 and unlocks
 * the centre. Pointer positions are mapped to the window and scaled to device pixels.
 */
#include "OMillSceneInputHandler.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QWheelEvent>

#include "scene/OMillScene.h"

OMillSceneInputHandler::OMillSceneInputHandler(OMillScene* scene) : m_scene(scene) {
  setParentItem(scene);
  setAcceptedMouseButtons(Qt::AllButtons);
  connect(this, &QQuickItem::windowChanged, this, &OMillSceneInputHandler::trackWindow);
  connect(scene, &QQuickItem::widthChanged, this, [this] { setWidth(m_scene->width()); });
  connect(scene, &QQuickItem::heightChanged, this, [this] { setHeight(m_scene->height()); });
  trackWindow(window());
}

double OMillSceneInputHandler::ratio() const { return m_scene->sceneOptions().devicePixelRatio; }

void OMillSceneInputHandler::mousePressEvent(QMouseEvent* event) {
  // A second button pressed during a drag changes nothing.
  if (m_dragMode == 0) {
    const QPoint p = mapToScene(event->localPos()).toPoint();
    if ((event->buttons() & Qt::LeftButton) && !m_controlHeld) {
      m_dragMode = 1;
    } else {
      m_dragMode = 2;
      m_scene->lockCameraCenter(geode::Vec2(p.x() * ratio(), p.y() * ratio()));
    }
    m_lastX = p.x();
    m_lastY = p.y();
  }
  event->accept();
}

void OMillSceneInputHandler::mouseMoveEvent(QMouseEvent* event) {
  if (m_dragMode != 0 && event->buttons() != Qt::NoButton) {
    const QPoint p = mapToScene(event->localPos()).toPoint();
    const int dx = p.x() - m_lastX;
    const int dy = p.y() - m_lastY;
    // Pans are scaled to device pixels, but rotation takes the plain difference, so the same hand
    // movement turns the view equally at any pixel ratio.
    const double r = ratio();
    if (m_dragMode == 1)
      m_scene->panDelta(geode::Vec2(dx * r, dy * r));
    else
      m_scene->rotateAndTiltDelta(dx, dy, geode::Vec2(p.x() * r, p.y() * r));
    m_lastX = p.x();
    m_lastY = p.y();
  }
  event->accept();
}

void OMillSceneInputHandler::mouseReleaseEvent(QMouseEvent* event) {
  // Ends only when the last button is up.
  if (m_dragMode != 0 && event->buttons() == Qt::NoButton) endDrag();
  event->accept();
}

void OMillSceneInputHandler::wheelEvent(QWheelEvent* event) {
  // 32 pixels or 120 angle units count as 1, which becomes 30 below: a zoom by 30, or a turn of 15
  // degrees.
  double h, v;
  if (!event->pixelDelta().isNull()) {
    h = event->pixelDelta().x() / 32.0;
    v = event->pixelDelta().y() / 32.0;
  } else {
    h = event->angleDelta().x() / 120.0;
    v = event->angleDelta().y() / 120.0;
  }
  const QPoint p = mapToScene(event->position()).toPoint();
  const geode::Vec2 mouse(p.x() * ratio(), p.y() * ratio());
  // Mode 2 outlasts this event, so later wheel steps keep the same centre until Control is
  // released.
  if (m_dragMode == 0 && m_controlHeld) {
    m_dragMode = 2;
    m_scene->lockCameraCenter(mouse);
  }
  const int rotation = int(h * 30);
  const int second = int(v * 30);
  if (m_dragMode == 2)
    m_scene->rotateAndTiltDelta(rotation, second, mouse);
  else
    m_scene->rotateAndZoomDelta(rotation, second, mouse);
  event->accept();
}

bool OMillSceneInputHandler::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Control) {
      const bool press = event->type() == QEvent::KeyPress;
      m_controlHeld = press;
      if (!press && m_dragMode == 2) endDrag();
      key->accept();
    }
  }
  return QQuickItem::eventFilter(watched, event);
}

void OMillSceneInputHandler::endDrag() {
  m_dragMode = 0;
  m_lastX = 0;
  m_lastY = 0;
  m_scene->unlockCameraCenter();
}

// The release of Control or of a button may go to another window, so a change of activation drops
// both states.
void OMillSceneInputHandler::resetOnActivationChange() {
  endDrag();
  m_controlHeld = false;
}

void OMillSceneInputHandler::trackWindow(QQuickWindow* window) {
  if (window == m_trackedWindow) return;
  if (m_trackedWindow) {
    disconnect(m_trackedWindow, nullptr, this, nullptr);
    m_trackedWindow->removeEventFilter(this);
  }
  if (window) {
    connect(window, &QWindow::activeChanged, this, &OMillSceneInputHandler::resetOnActivationChange);
    // Filtering on the window shows Control whichever item has the focus.
    window->installEventFilter(this);
  }
  m_trackedWindow = window;
}

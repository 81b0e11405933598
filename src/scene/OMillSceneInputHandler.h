// Turns mouse drags, wheel turns and the Control key over the 3D view into
// the view item's camera commands. A child item that always covers the view,
// so QML controls above the view still get their input first. GUI thread.
// Points are in window device pixels, as the view's viewport is the whole
// window while the item may sit right of a side panel.
#pragma once

#include <QPointer>
#include <QQuickItem>

class OMillScene;
class QQuickWindow;

class OMillSceneInputHandler : public QQuickItem {
  Q_OBJECT
public:
  // Becomes a child item of the scene and follows its size.
  explicit OMillSceneInputHandler(OMillScene* scene);

  // 0 none, 1 pan, 2 rotate.
  int dragMode() const { return m_dragMode; }
  bool controlHeld() const { return m_controlHeld; }

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // Watches the Control key on the window; the key event is not consumed.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void trackWindow(QQuickWindow* window);
  void endDrag();
  void resetOnActivationChange();
  double ratio() const;

  OMillScene* m_scene;
  int m_dragMode = 0;
  int m_lastX = 0;
  int m_lastY = 0;
  bool m_controlHeld = false;
  QPointer<QQuickWindow> m_trackedWindow;
};

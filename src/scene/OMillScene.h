// The Qt Quick item that hosts the 3D view. It draws nothing through the
// Qt Quick scene graph: it hooks its window and lets OMillSceneRenderer draw
// the whole scene underneath the QML layer. The item lives on the GUI
// thread; camera commands are queued and applied on the render thread during
// the next synchronisation, while the GUI thread is blocked. A steady
// refresh of 15 frames per second keeps the view alive; every change asks
// for a frame at once.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "documents/ODocument.h"
#include "geode/math/vector.h"
#include "link/OToolOffset.h"
#include "scene/OCamera.h"
#include "scene/OMillSceneInputHandler.h"
#include "scene/OSceneOptions.h"

class OMachineCoordinates;
class OMillSceneRenderer;
class OMillTool;
class ORelativeOrigin;
class ORenderContext;
class QOpenGLContext;

class OMillScene : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(CameraName currentCamera READ currentCamera NOTIFY currentCameraChanged)
  Q_PROPERTY(QColor skyColor READ skyColor WRITE setSkyColor)
  Q_PROPERTY(QColor groundColor READ groundColor WRITE setGroundColor)
  Q_PROPERTY(ODocument* document READ document WRITE setDocument NOTIFY documentChanged)
  Q_PROPERTY(ORenderContext* renderCtx READ renderCtx WRITE setRenderCtx NOTIFY renderCtxChanged)
  Q_PROPERTY(PreviewMode previewMode READ previewMode WRITE setPreviewMode NOTIFY previewModeChanged)
  Q_PROPERTY(bool highResCutPreviews READ highResCutPreviews WRITE setHighResCutPreviews NOTIFY
                 highResCutPreviewsChanged)
  Q_PROPERTY(bool isOpenGLES READ isOpenGLES NOTIFY isOpenGLESChanged)
  // Width at the item's left, in item pixels, that something else covers.
  Q_PROPERTY(qreal coveredLeft READ coveredLeft WRITE setCoveredLeft NOTIFY coveredLeftChanged)
  // Read by polling (the test driver's wait): it changes on the render thread.
  Q_PROPERTY(int drawnToolpaths READ drawnToolpaths)
  // Models of STL plans are being read for the view.
  Q_PROPERTY(bool loadingModels READ loadingModels NOTIFY loadingModelsChanged)
  // Models of STL plans in the view; read by polling like drawnToolpaths.
  Q_PROPERTY(int shownModels READ shownModels)
  // The cut stock is still being drawn, over several frames; read by
  // polling like drawnToolpaths.
  Q_PROPERTY(bool drawingCuts READ drawingCuts)

public:
  enum class CameraName { CameraFront = 0, CameraTop = 1, Camera3D = 2 };
  Q_ENUM(CameraName)
  enum class PreviewMode { CutsOnly = 0, GCodeOnly = 1, CutsAndGCode = 2 };
  Q_ENUM(PreviewMode)

  explicit OMillScene(QQuickItem* parent = nullptr);
  ~OMillScene() override;

  CameraName currentCamera() const { return m_currentCamera; }
  QColor skyColor() const { return m_skyColor; }
  void setSkyColor(const QColor& color) { m_skyColor = color; }
  QColor groundColor() const { return m_groundColor; }
  void setGroundColor(const QColor& color) { m_groundColor = color; }
  ODocument* document() const { return m_document; }
  void setDocument(ODocument* document);
  ORenderContext* renderCtx() const { return m_renderCtx; }
  void setRenderCtx(ORenderContext* ctx);
  PreviewMode previewMode() const { return m_previewMode; }
  void setPreviewMode(PreviewMode mode);
  bool highResCutPreviews() const { return m_highResCutPreviews; }
  void setHighResCutPreviews(bool on);
  bool isOpenGLES() const { return m_isOpenGLES; }
  qreal coveredLeft() const { return m_coveredLeft; }
  void setCoveredLeft(qreal width);
  // Workplans whose toolpath lines the last frame drew.
  int drawnToolpaths() const;
  bool loadingModels() const { return m_loadingModels; }
  int shownModels() const;
  bool drawingCuts() const;

  // A name outside 0..2 from QML is ignored with a warning.
  Q_INVOKABLE void switchUserCamera(int name);
  Q_INVOKABLE void resetUserCamera(int name);
  // False only when the current user camera equals its default.
  Q_INVOKABLE bool isCameraChanged() const;
  Q_INVOKABLE void zoomDeltaAboutCenter(int zoomDelta);
  Q_INVOKABLE void zoomToFit();

  // Camera commands in device pixels, queued for the next synchronisation.
  void panDelta(const geode::Vec2& delta);
  void rotateDelta(int zRotDelta, const geode::Vec2& mouse);
  void tiltDelta(int zTiltDelta, const geode::Vec2& mouse);
  void rotateAndTiltDelta(int zRotDelta, int zTiltDelta, const geode::Vec2& mouse);
  void zoomDelta(int zoomDelta, const geode::Vec2& zoomPoint);
  void rotateAndZoomDelta(int zRotDelta, int zoomDelta, const geode::Vec2& mouse);
  // The orbit centre is picked once under the point and kept until unlocked.
  void lockCameraCenter(const geode::Vec2& point);
  void unlockCameraCenter();

  // The frame timer's interval after a frame, from the milliseconds since
  // the last frame request (negative: no request yet).
  static int frameInterval(qint64 elapsedMs);
  // Tool length offset + fixturing z for an offset; 0 without render
  // context, NaN when neither the offset nor the optimistic one is valid.
  double effectiveToolLength(const OToolOffset& offset) const { return effectiveToolLength(m_renderCtx, offset); }
  // The same for a render context.
  static double effectiveToolLength(const ORenderContext* ctx, const OToolOffset& offset);

  // Read by the scene renderer during the synchronisation and by tests.
  const OSceneOptions& sceneOptions() const { return m_options; }
  ORelativeOrigin* origin() const { return m_origin.get(); }
  OMillSceneRenderer* sceneRenderer() const { return m_renderer; }
  std::shared_ptr<OCamera> userCamera(CameraName name) const;
  const OCamera& defaultCamera(CameraName name) const { return m_defaultCameras.at(name); }
  geode::Vec3 lockedCenter() const { return m_lockedCenter; }
  size_t queuedCameraOperations() const { return m_cameraOps.size(); }
  // The uncovered part of the item in window device pixels, where the
  // cameras frame what they aim at; the viewport itself is the whole window.
  QRectF framedRect() const { return m_framedRect; }
  int frameTimerInterval() const { return m_frameTimer.interval(); }

public slots:
  void syncGL();
  void cleanupGL();
  void handleWindowChanged(QQuickWindow* window);
  void handleWindowContextReady(QOpenGLContext* context);
  void checkFPS();
  void onMposChanged(OMachineCoordinates* mpos);
  void onToolChanged(OMillTool* tool);
  void onToolOffsetChanged();

signals:
  void currentCameraChanged();
  void documentChanged(ODocument* document);
  void renderCtxChanged(ORenderContext* ctx);
  void previewModeChanged(PreviewMode mode);
  void highResCutPreviewsChanged(bool on);
  void isOpenGLESChanged(bool isOpenGLES);
  void coveredLeftChanged();
  void loadingModelsChanged();
  // The installed tool or its profile changed.
  void toolInvalidated();
  // After each zoom, with the camera's new distance; from the render thread.
  void zoomChanged(float distance);

private:
  using CameraOp = std::function<void(OCamera&)>;

  void requestFrame();
  void queue(CameraOp op);
  void updateViewportSize();
  // The uncovered part of the item now, in window device pixels.
  QRectF uncoveredRect() const;
  // Pans every user camera along when the uncovered part moves, so that
  // what they frame stays where it was within it.
  void followUncoveredRect();
  void createRenderer();
  void resetCamera(CameraName name);
  // lockedCenter when locked, else the point picked under the mouse.
  geode::Vec3 orbitCenter(OCamera& camera, const geode::Vec2& mouse) const;
  static bool isValidCameraName(int name);

  std::unique_ptr<ORelativeOrigin> m_origin;
  CameraName m_currentCamera = CameraName::Camera3D;
  std::map<CameraName, OCamera> m_defaultCameras;
  std::map<CameraName, std::shared_ptr<OCamera>> m_userCameras;
  geode::Vec3 m_lockedCenter;
  OSceneOptions m_options;
  QColor m_skyColor;
  QColor m_groundColor;
  ODocument* m_document = nullptr;
  ORenderContext* m_renderCtx = nullptr;
  OMillSceneRenderer* m_renderer = nullptr;
  OMillSceneInputHandler m_inputHandler;
  PreviewMode m_previewMode = PreviewMode::CutsAndGCode;
  bool m_highResCutPreviews;
  bool m_isOpenGLES = false;
  qreal m_coveredLeft = 0;
  bool m_loadingModels = false;
  // The uncovered part that the user cameras are framed for.
  QRectF m_framedRect;
  geode::Vec2i m_framedViewportSize;
  QMetaObject::Connection m_mposConnection;
  QMetaObject::Connection m_toolOffsetConnection;
  QMetaObject::Connection m_toolConnection;
  QMetaObject::Connection m_toolProfileConnection;
  QMetaObject::Connection m_toolDestroyedConnection;
  QPointer<QQuickWindow> m_hookedWindow;
  QElapsedTimer m_frameClock;
  QTimer m_frameTimer;
  std::vector<CameraOp> m_cameraOps;
};

// The rectangular stock as a lit box, its material chosen by the stock's
// laminate, with a pick surface. The base of the cut-stock node, which
// overrides the cut-preview hooks.
#pragma once

#include <QPointer>

#include "geode/math/vector.h"
#include "scene/OFunctionalRenderingSceneNode.h"
#include "scene/OMeshGLData.h"
#include "scene/OMillScene.h"

class OLaminate;
class OMillStock;

class OStockNode : public OFunctionalRenderingSceneNode {
  Q_OBJECT
public:
  // Follows the view's preview mode and high-resolution switch.
  OStockNode(OMillScene* scene, const QString& name);

  // 8 for "Single-Sided FR-1", 9 for "Double-Sided FR-1", else 0 (also
  // without a laminate); case-sensitive.
  static int materialKindForLaminate(const OLaminate* laminate);

  // Nothing for the current stock; otherwise follows the new one and
  // invalidates. Its size and laminate signals invalidate the node on the
  // node's own thread (queued from the GUI thread).
  void setStock(OMillStock* stock);
  OMillStock* stock() const { return m_stock; }

  // NaN in all three without a stock.
  const geode::Vec3& stockSize() const { return m_stockSize; }
  int materialKind() const { return m_materialKind; }
  // All three sizes are numbers and none is 0.
  bool hasValidSize() const;

  double stockOpacity() const { return m_stockOpacity; }
  void setStockOpacity(double opacity) { m_stockOpacity = opacity; }
  bool isStockOpaque() const { return m_isStockOpaque; }
  void setStockOpaque(bool opaque) { m_isStockOpaque = opaque; }

  // The box from the origin to the size through the local frame.
  geode::Box3 worldBoundingBox() const override;

  // Cut-preview hooks; nothing here.
  virtual void setHighResolution(bool enabled);
  virtual void setGCodeOnly(bool gcodeOnly);
  virtual void renderCutDepth(const OSceneOptions& options);
  virtual void markCutChanged();
  // The cuts are still being drawn: another frame is needed.
  virtual bool isDrawingCuts() const { return false; }

public slots:
  void onPreviewModeChanged(OMillScene::PreviewMode mode);
  void onHighResChanged(bool enabled);

protected:
  // A new size builds a new pick box (and invalidates); a laminate change
  // alone only takes the material kind. Losing the stock invalidates once.
  void synchronize() override;
  void initializeGL(const OSceneOptions& options) override;
  void releaseGL() override;
  void updateGL(const OSceneOptions& options) override;
  // The box at opacity 0.7 when the size is valid.
  void renderOpacityPass(const OSceneOptions& options) override;
  void renderTransparencyDepthPass(const OSceneOptions& options) override;
  void renderTransparencyColorPass(const OSceneOptions& options) override;

  OMeshGLData& meshData() { return m_meshData; }

private:
  QPointer<OMillStock> m_stock;
  QMetaObject::Connection m_sizeConnection;
  QMetaObject::Connection m_laminateConnection;
  geode::Vec3 m_stockSize;
  OMeshGLData m_meshData;
  int m_materialKind = 0;
  double m_stockOpacity = 1.0;
  bool m_isStockOpaque = true;
};

// The rectangular stock in the 3D view, and the base of the cut-stock
// preview: it follows the document's stock (size and laminate) and declares
// the cut-preview hooks, which do nothing here.
#pragma once

#include <QMetaObject>
#include <QPointer>

#include "machine/OMillStock.h"
#include "scene/OFunctionalRenderingSceneNode.h"
#include "scene/OMillScene.h"

class OStockNode : public OFunctionalRenderingSceneNode {
  Q_OBJECT
public:
  // Follows the view's preview mode and high-resolution setting.
  OStockNode(OMillScene* view, const QString& name);

  // Nothing for the current stock; otherwise follows the new one's size and
  // laminate and invalidates.
  void setStock(OMillStock* stock);
  OMillStock* stock() const { return m_stock; }

  // Size last read from the stock; NaN without one.
  const geode::Vec3& stockSize() const { return m_stockSize; }
  // All three components numbers and none 0.
  bool hasValidSize() const;
  int materialKind() const { return m_materialKind; }

  double stockOpacity() const { return m_stockOpacity; }
  void setStockOpacity(double opacity) { m_stockOpacity = opacity; }
  bool isStockOpaque() const { return m_isStockOpaque; }
  void setStockOpaque(bool opaque) { m_isStockOpaque = opaque; }

  // Cut-preview hooks.
  virtual void setHighResolution(bool) {}
  virtual void setGCodeOnly(bool) {}
  virtual void renderCutDepth(const OSceneOptions&) {}
  virtual void markCutChanged() {}

  // 8 for "Single-Sided FR-1", 9 for "Double-Sided FR-1", else 0.
  static int materialKindForLaminate(const OLaminate* laminate);

  geode::Box3 worldBoundingBox() const override;

public slots:
  void onPreviewModeChanged(OMillScene::PreviewMode mode);
  void onHighResChanged(bool enabled);

protected:
  void synchronize() override;
  void initializeGL(const OSceneOptions&) override {}
  void releaseGL() override {}
  void updateGL(const OSceneOptions&) override {}
  void renderOpacityPass(const OSceneOptions&) override {}
  void renderTransparencyDepthPass(const OSceneOptions&) override {}
  void renderTransparencyColorPass(const OSceneOptions&) override {}

  QPointer<OMillStock> m_stock;
  QMetaObject::Connection m_sizeConnection;
  QMetaObject::Connection m_laminateConnection;
  geode::Vec3 m_stockSize;
  int m_materialKind = 0;
  int m_programMaterialKind = -1;
  double m_stockOpacity = 1.0;
  bool m_isStockOpaque = true;
};

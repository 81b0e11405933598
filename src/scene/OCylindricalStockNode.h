// The round stock on the rotary axis: a lit cylinder from the node's origin
// along +X, radius and length from the stock's size.
#pragma once

#include <QPointer>

#include "geode/math/vector.h"
#include "scene/OFunctionalRenderingSceneNode.h"
#include "scene/OMeshGLData.h"
#include "scene/OMillScene.h"

class OCylindricalStock;

class OCylindricalStockNode : public OFunctionalRenderingSceneNode {
  Q_OBJECT
public:
  OCylindricalStockNode(OMillScene* scene, const QString& name);

  // Nothing for the current stock; otherwise follows the new one (null for
  // none) and invalidates. Its size signal invalidates the node on the
  // node's own thread.
  void setCylindricalStock(OCylindricalStock* stock);

  // Radius, length; NaN in both without a stock.
  const geode::Vec2& stockSize() const { return m_stockSize; }
  // Both numbers and non-zero.
  bool hasValidSize() const;

  // Preview hooks; nothing here.
  virtual void setGCodeOnly(bool gcodeOnly);
  virtual void setHighResolution(bool enabled);

public slots:
  void _onPreviewModeChanged(OMillScene::PreviewMode mode);
  void _onHighResChanged(bool enabled);

protected:
  void synchronize() override;
  void initializeGL(const OSceneOptions& options) override;
  void releaseGL() override;
  void updateGL(const OSceneOptions& options) override;
  void renderOpacityPass(const OSceneOptions& options) override;
  void renderTransparencyDepthPass(const OSceneOptions& options) override;
  void renderTransparencyColorPass(const OSceneOptions& options) override;

private:
  int m_materialKind = 1;
  QPointer<OCylindricalStock> m_stock;
  QMetaObject::Connection m_sizeConnection;
  OMeshGLData m_meshData;
  geode::Vec2 m_stockSize;
};

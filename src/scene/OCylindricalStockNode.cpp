/*
 * Keeps a cylinder mesh in step with the size of a stock object and draws it as an opaque surface.
 * A new stock or a size signal invalidates the node; the next synchronize reads the size and sets
 * the pick mesh, and updateGL then copies that mesh to the GPU. The order matters, because
 * updateGL looks at the pick mesh and not at the stock. The transparency passes are empty.
 */
#include "scene/OCylindricalStockNode.h"

#include <cmath>
#include <limits>

#include "frame/ValueMetaTypes.h"
#include "machine/OCylindricalStock.h"
#include "scene/OMeshModel.h"

OCylindricalStockNode::OCylindricalStockNode(OMillScene* scene, const QString& name)
    : OFunctionalRenderingSceneNode(name) {
  // The stock's size signals are queued to the node's thread.
  registerValueMetaTypes();
  connect(scene, &OMillScene::previewModeChanged, this, &OCylindricalStockNode::_onPreviewModeChanged);
  connect(scene, &OMillScene::highResCutPreviewsChanged, this, &OCylindricalStockNode::_onHighResChanged);
}

void OCylindricalStockNode::setCylindricalStock(OCylindricalStock* stock) {
  // The scene renderer hands the stock over at every synchronisation.
  if (stock == m_stock) return;
  m_stock = stock;
  // The old stock's connection has to go, or its later size changes would keep invalidating this
  // node.
  disconnect(m_sizeConnection);
  // Queued onto the node's thread when the stock's signal comes from the GUI thread.
  if (stock) m_sizeConnection = connect(stock, &OCylindricalStock::sizeChanged, this, [this] { invalidate(); });
  invalidate();
}

bool OCylindricalStockNode::hasValidSize() const {
  for (int k = 0; k < 2; k++)
    if (std::isnan(m_stockSize[k]) || m_stockSize[k] == 0) return false;
  return true;
}

void OCylindricalStockNode::setGCodeOnly(bool) {}
void OCylindricalStockNode::setHighResolution(bool) {}

void OCylindricalStockNode::_onPreviewModeChanged(OMillScene::PreviewMode mode) {
  setGCodeOnly(mode == OMillScene::PreviewMode::GCodeOnly);
}

void OCylindricalStockNode::_onHighResChanged(bool enabled) { setHighResolution(enabled); }

void OCylindricalStockNode::synchronize() {
  if (!m_stock) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // The mesh is dropped once; after that both parts of the stored size are NaN and later calls
    // skip this.
    if (!std::isnan(m_stockSize.x) || !std::isnan(m_stockSize.y)) setPickMesh(nullptr);
    m_stockSize = geode::Vec2(nan, nan);
    return;
  }
  const geode::Vec2 size = m_stock->size();
  // NaN matches NaN here, so that a NaN size does not rebuild at every synchronisation.
  const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  if (same(size.x, m_stockSize.x) && same(size.y, m_stockSize.y)) return;
  // A NaN or infinite size gets no mesh, and updateGL then clears the GPU data. The size is stored
  // all the same, so the comparison above ends the next call early.
  const bool finite = std::isfinite(size.x) && std::isfinite(size.y);
  setPickMesh(finite ? std::make_unique<OMeshModel>(size.x, size.y) : nullptr);
  m_stockSize = size;
}

void OCylindricalStockNode::initializeGL(const OSceneOptions&) { m_meshData.initialize(); }

void OCylindricalStockNode::releaseGL() { m_meshData.release(); }

void OCylindricalStockNode::updateGL(const OSceneOptions&) {
  if (const OMeshModel* model = pickMesh()) m_meshData.fillFromMesh(model->mesh());
  else m_meshData.clear();
  m_meshData.upload();
}

void OCylindricalStockNode::renderOpacityPass(const OSceneOptions& options) {
  // Goes by the size stored at the last synchronize; without a stock that is NaN and nothing is
  // drawn.
  if (hasValidSize()) m_meshData.draw(modelViewMatrix(), projectionMatrix(), options, m_materialKind, 1.0f);
}

void OCylindricalStockNode::renderTransparencyDepthPass(const OSceneOptions&) {}

void OCylindricalStockNode::renderTransparencyColorPass(const OSceneOptions&) {}

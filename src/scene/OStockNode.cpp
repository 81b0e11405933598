#include "scene/OStockNode.h"

#include <cmath>
#include <limits>

#include "libraries/OLaminate.h"

OStockNode::OStockNode(OMillScene* view, const QString& name) : OFunctionalRenderingSceneNode(name) {
  connect(view, &OMillScene::previewModeChanged, this, &OStockNode::onPreviewModeChanged);
  connect(view, &OMillScene::highResCutPreviewsChanged, this, &OStockNode::onHighResChanged);
  onPreviewModeChanged(view->previewMode());
}

void OStockNode::setStock(OMillStock* stock) {
  if (stock == m_stock) return;
  m_stock = stock;
  disconnect(m_sizeConnection);
  disconnect(m_laminateConnection);
  if (stock) {
    m_sizeConnection = connect(stock, &OLocatableBox::sizeChanged, stock, [this] { invalidate(); }, Qt::DirectConnection);
    m_laminateConnection = connect(stock, &OMillStock::laminateChanged, stock, [this] { invalidate(); }, Qt::DirectConnection);
  }
  invalidate();
}

bool OStockNode::hasValidSize() const {
  for (int i = 0; i < 3; i++)
    if (std::isnan(m_stockSize[i]) || m_stockSize[i] == 0) return false;
  return true;
}

int OStockNode::materialKindForLaminate(const OLaminate* laminate) {
  if (!laminate) return 0;
  if (laminate->name() == QLatin1String("Single-Sided FR-1")) return 8;
  if (laminate->name() == QLatin1String("Double-Sided FR-1")) return 9;
  return 0;
}

geode::Box3 OStockNode::worldBoundingBox() const {
  geode::Box3 box;
  if (!hasValidSize()) return box;
  const geode::Frame3 frame = localFrame();
  for (int corner = 0; corner < 8; corner++)
    box.enlarge(frame * geode::Vec3(corner & 1 ? m_stockSize.x : 0, corner & 2 ? m_stockSize.y : 0,
                                    corner & 4 ? m_stockSize.z : 0));
  return box;
}

void OStockNode::onPreviewModeChanged(OMillScene::PreviewMode mode) {
  setGCodeOnly(mode == OMillScene::PreviewMode::GCodeOnly);
}

void OStockNode::onHighResChanged(bool enabled) { setHighResolution(enabled); }

void OStockNode::synchronize() {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const geode::Vec3 size = m_stock ? m_stock->size() : geode::Vec3(nan, nan, nan);
  m_materialKind = m_stock ? materialKindForLaminate(m_stock->laminate()) : 0;
  if (size == m_stockSize) return;
  m_stockSize = size;
  invalidate();
}

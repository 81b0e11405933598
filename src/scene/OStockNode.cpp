/*
 * Keeps a box in step with the size and laminate of a stock and draws it. Signals from the stock
 * only invalidate the node; synchronize then reads the stock, picks the material kind and, for a
 * new size, replaces the pick mesh. updateGL fills the GL data from that same pick mesh, so the
 * drawn box and the pickable one agree, and renderOpacityPass draws it. The other two passes and
 * the cut hooks are empty here.
 */
#include "scene/OStockNode.h"

#include <cmath>
#include <limits>

#include "frame/ValueMetaTypes.h"
#include "geode/core/constants.h"
#include "libraries/OLaminate.h"
#include "machine/OMillStock.h"
#include "scene/OMeshModel.h"

namespace {

bool isNaN(const geode::Vec3& v) { return std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z); }

// NaN matches NaN here: a size that stays NaN must not rebuild (and
// invalidate) at every synchronisation.
bool isSameSize(const geode::Vec3& a, const geode::Vec3& b) {
  // Two all-NaN sizes count as the same, while (10, NaN, 5) against (10, 3, 5) differs at k = 1.
  for (int k = 0; k < 3; k++)
    if (!(a[k] == b[k] || (std::isnan(a[k]) && std::isnan(b[k])))) return false;
  return true;
}

}  // namespace

OStockNode::OStockNode(OMillScene* scene, const QString& name) : OFunctionalRenderingSceneNode(name) {
  // The stock's size signals are queued to the node's thread.
  registerValueMetaTypes();
  connect(scene, &OMillScene::previewModeChanged, this, &OStockNode::onPreviewModeChanged);
  connect(scene, &OMillScene::highResCutPreviewsChanged, this, &OStockNode::onHighResChanged);
  onPreviewModeChanged(scene->previewMode());
}

int OStockNode::materialKindForLaminate(const OLaminate* laminate) {
  if (!laminate) return 0;
  if (laminate->name() == QLatin1String("Single-Sided FR-1")) return 8;
  if (laminate->name() == QLatin1String("Double-Sided FR-1")) return 9;
  return 0;
}

void OStockNode::setStock(OMillStock* stock) {
  if (stock == m_stock) return;
  m_stock = stock;
  // The previous stock may live on, and without this its signals would go on invalidating a node
  // that no longer shows it.
  disconnect(m_sizeConnection);
  disconnect(m_laminateConnection);
  if (stock) {
    // The stock lives on the GUI thread, the node on the render thread: the
    // node as context makes the invalidation a queued call there, never one
    // that runs while the render thread prepares the node.
    m_sizeConnection = connect(stock, &OLocatableBox::sizeChanged, this, [this] { invalidate(); });
    m_laminateConnection = connect(stock, &OMillStock::laminateChanged, this, [this] { invalidate(); });
  }
  invalidate();
}

bool OStockNode::hasValidSize() const {
  for (int k = 0; k < 3; k++)
    if (std::isnan(m_stockSize[k]) || m_stockSize[k] == 0) return false;
  return true;
}

geode::Box3 OStockNode::worldBoundingBox() const {
  geode::Box3 box;
  if (std::isnan(m_stockSize.x) || std::isnan(m_stockSize.y) || std::isnan(m_stockSize.z)) return box;
  const geode::Frame3 frame = localFrame();
  for (int corner = 0; corner < 8; corner++) {
    // With a size of (100, 50, 10), corner 5 (binary 101) gives (100, 0, 10) before the local
    // frame is applied.
    const geode::Vec3 local(corner & 1 ? m_stockSize.x : 0, corner & 2 ? m_stockSize.y : 0,
                            corner & 4 ? m_stockSize.z : 0);
    box.enlarge(frame * local);
  }
  return box;
}

void OStockNode::setHighResolution(bool) {}
void OStockNode::setGCodeOnly(bool) {}
void OStockNode::renderCutDepth(const OSceneOptions&) {}
void OStockNode::markCutChanged() {}

void OStockNode::onPreviewModeChanged(OMillScene::PreviewMode mode) {
  setGCodeOnly(mode == OMillScene::PreviewMode::GCodeOnly);
}

void OStockNode::onHighResChanged(bool enabled) { setHighResolution(enabled); }

void OStockNode::synchronize() {
  if (!m_stock) {
    // setPickMesh invalidates, so it is called only while a size is still held; otherwise a node
    // without a stock would invalidate itself at every synchronisation.
    if (!isNaN(m_stockSize)) setPickMesh(nullptr);
    m_stockSize = geode::Vec3(geode::not_a_number, geode::not_a_number, geode::not_a_number);
    m_materialKind = 0;
    return;
  }
  const geode::Vec3 size = m_stock->size();
  // Taken before the early return below, because a laminate can change while the size stays the
  // same.
  m_materialKind = materialKindForLaminate(m_stock->laminate());
  if (isSameSize(size, m_stockSize)) return;
  const bool finite = std::isfinite(size.x) && std::isfinite(size.y) && std::isfinite(size.z);
  // A NaN or infinite size gets no pick box, yet is stored below like any other, so the next
  // synchronisation finds it unchanged and stops early.
  setPickMesh(finite ? std::make_unique<OMeshModel>(geode::Vec3(0, 0, 0), size) : nullptr);
  m_stockSize = size;
}

void OStockNode::initializeGL(const OSceneOptions&) { m_meshData.initialize(); }

void OStockNode::releaseGL() { m_meshData.release(); }

void OStockNode::updateGL(const OSceneOptions&) {
  if (const OMeshModel* model = pickMesh()) m_meshData.fillFromMesh(model->mesh());
  else m_meshData.clear();
  // Runs in both branches, so that a cleared mesh also replaces what was uploaded before.
  m_meshData.upload();
}

void OStockNode::renderOpacityPass(const OSceneOptions& options) {
  if (hasValidSize()) m_meshData.draw(modelViewMatrix(), projectionMatrix(), options, m_materialKind, 0.7f);
}

void OStockNode::renderTransparencyDepthPass(const OSceneOptions&) {}

void OStockNode::renderTransparencyColorPass(const OSceneOptions&) {}

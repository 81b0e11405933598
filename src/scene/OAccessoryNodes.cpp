/*
 * Shows the mill's accessories as scene nodes that follow the machine setup. When the render
 * context changes, follow hands its setup to the node's followSetup, which picks one accessory and
 * moves the signal connection to it through followAccessory. The handler then decides whether the
 * node is shown and, for the bracket, how far it is stretched. Changes only mark the geometry
 * dirty; updateRenderNode refills it later.
 */
#include "scene/OAccessoryNodes.h"

#include <cmath>

#include "machine/OAAxis.h"
#include "machine/OBracket.h"
#include "machine/ODuvePCB.h"
#include "machine/OLPV.h"
#include "machine/OMillSetup.h"
#include "openmesh/tri_mesh.h"
#include "scene/OGeometryRenderNode.h"
#include "scene/OMillScene.h"
#include "scene/ORenderContext.h"
#include "scene/ORenderGeometryWithNormals.h"
#include "scene/PhongMaterial.h"

namespace {

// Drops the connections of the accessory followed so far, then takes the new one.
template<class Accessory, class Node, class Handler>
void followAccessory(QPointer<Accessory>& followed, Accessory* next, Node* node, Handler handler) {
  // Cuts every connection from the old accessory to this node, not just geometryChanged. Without
  // this, a replaced accessory would go on triggering the handler.
  if (followed) QObject::disconnect(followed, nullptr, node, nullptr);
  followed = next;
  if (next) QObject::connect(next, &Accessory::geometryChanged, node, handler);
  // Runs even when next is null, so a node whose accessory has gone hides at once.
  handler();
}

}  // namespace

OAccessoryNode::OAccessoryNode(const QString& name, const QString& modelFile, int presetKind)
    : OSceneNode(name), m_meshModel(modelFile), m_presetKind(presetKind) {}

// A null context is passed on as a null setup, which leaves the node without an accessory.
void OAccessoryNode::follow(ORenderContext* ctx) { followSetup(ctx ? ctx->millSetup() : nullptr); }

void OAccessoryNode::invalidate() {
  // Any invalidation through here therefore costs a full refill of the geometry at the next
  // update.
  m_geometryDirty = true;
  OSceneNode::invalidate();
}

void OAccessoryNode::setShown(bool shown) {
  // Leaves early when nothing changes, because invalidate would force a needless refill.
  if (isHidden() == !shown) return;
  setHidden(!shown);
  invalidate();
}

void OAccessoryNode::fillGeometry(ORenderGeometryWithNormals& geometry) const {
  geometry.setMesh(m_meshModel.mesh(), ORenderGeometryWithNormals::SmoothNormals);
}

void OAccessoryNode::updateRenderNode(std::shared_ptr<ORenderNode>& renderNode, const OSceneOptions&) {
  // A hidden node is still built once. After that its dirty mark stays set while it is hidden, and
  // the refill happens at the first update after it is shown.
  if (isHidden() && m_renderNodeBuilt) return;
  // The cast gives null both for a missing render node and for one of another type; either is
  // replaced.
  auto* node = dynamic_cast<OGeometryRenderNode*>(renderNode.get());
  if (!node) {
    auto made = std::make_shared<OGeometryRenderNode>();
    made->setMaterial(phongMaterial(m_presetKind));
    made->setDrawMode(GL_TRIANGLES);
    renderNode = made;
    node = made.get();
  }
  if (!node->geometry()) {
    node->setGeometry(std::make_shared<ORenderGeometryWithNormals>());
    m_geometryDirty = true;
  }
  // The unchecked cast relies on this node's geometry being of the type created just above.
  if (m_geometryDirty) fillGeometry(static_cast<ORenderGeometryWithNormals&>(*node->geometry()));
  m_geometryDirty = false;
  m_renderNodeBuilt = true;
}

OAAxisNode::OAAxisNode(OMillScene* scene, const QString& name)
    : OAccessoryNode(name, QStringLiteral("stl:a-axis.stl"), 5) {
  connect(scene, &OMillScene::renderCtxChanged, this, [this](ORenderContext* ctx) { onRenderContextChanged(ctx); });
  // Picks up a context that was there before the connection. This is done in each derived
  // constructor because followSetup is virtual and a call from the base constructor would not
  // reach the override.
  onRenderContextChanged(scene->renderCtx());
}

void OAAxisNode::followSetup(OMillSetup* setup) {
  followAccessory(m_accessory, setup ? setup->aaxis() : nullptr, this, [this] { refreshVisibility(); });
}

void OAAxisNode::refreshVisibility() { setShown(m_accessory && m_accessory->attached()); }

OBracketNode::OBracketNode(OMillScene* scene, const QString& name)
    : OAccessoryNode(name, QStringLiteral("stl:bracket.stl"), 6) {
  connect(scene, &OMillScene::renderCtxChanged, this, [this](ORenderContext* ctx) { onRenderContextChanged(ctx); });
  onRenderContextChanged(scene->renderCtx());
}

void OBracketNode::followSetup(OMillSetup* setup) {
  followAccessory(m_accessory, setup ? setup->bracket() : nullptr, this, [this] { onGeometryChanged(); });
}

void OBracketNode::onGeometryChanged() {
  // Hiding leaves the stored stretch as it is; it is worked out again once the bracket is
  // attached.
  if (!m_accessory || !m_accessory->attached()) {
    setShown(false);
    return;
  }
  const double length = m_accessory->geometry().length();
  // A length that is no number stretches nothing: no vertex may become NaN.
  const double stretch = std::isfinite(length) ? length - kModelLength : 0.0;
  // Compared first so that a signal without a change in length does not refill the mesh.
  if (stretch != m_bracketStretch) {
    m_bracketStretch = stretch;
    invalidate();
  }
  setShown(true);
}

geode::Array<geode::Vec3> OBracketNode::stretchedPositions() const {
  // Works on a copy, so the model keeps its original shape and repeated stretches do not add up.
  geode::Array<geode::Vec3> positions = meshModel().mesh().X_copy();
  const geode::Box3& bounds = meshModel().bounds();
  if (bounds.empty()) return positions;
  const double min = bounds.min.x, max = bounds.max.x;
  // The near third stays, the middle third moves by half the stretch and the far third by all of
  // it. For a model from 0 to 30 stretched by 6, x = 5 stays, 15 becomes 18 and 25 becomes 31. A
  // vertex exactly at 20 still counts as middle.
  const double farThird = (2 * max + min) / 3, middleThird = (2 * min + max) / 3;
  for (geode::Vec3& p : positions) {
    if (p.x > farThird) p.x += m_bracketStretch;
    else if (p.x > middleThird) p.x += m_bracketStretch / 2;
  }
  return positions;
}

void OBracketNode::fillGeometry(ORenderGeometryWithNormals& geometry) const {
  geometry.setTriangles(meshModel().mesh().elements(), stretchedPositions(), ORenderGeometryWithNormals::SmoothNormals);
}

OLPVNode::OLPVNode(OMillScene* scene, const QString& name)
    : OAccessoryNode(name, QStringLiteral("stl:LPVfixed.stl"), 5) {
  connect(scene, &OMillScene::renderCtxChanged, this, [this](ORenderContext* ctx) { onRenderContextChanged(ctx); });
  onRenderContextChanged(scene->renderCtx());
}

void OLPVNode::followSetup(OMillSetup* setup) {
  followAccessory(m_accessory, setup ? setup->lpv() : nullptr, this, [this] { refreshVisibility(); });
}

// Depends on the geometry being set, where the A axis and the bracket ask for attached().
void OLPVNode::refreshVisibility() { setShown(m_accessory && m_accessory->geometry().isSet()); }

ODuvePCBNode::ODuvePCBNode(OMillScene* scene, const QString& name)
    : OAccessoryNode(name, QStringLiteral("stl:compact-PCB-pins.stl"), 5) {
  connect(scene, &OMillScene::renderCtxChanged, this, [this](ORenderContext* ctx) { onRenderContextChanged(ctx); });
  onRenderContextChanged(scene->renderCtx());
}

void ODuvePCBNode::followSetup(OMillSetup* setup) {
  followAccessory(m_accessory, setup ? setup->minipcb() : nullptr, this, [this] { refreshVisibility(); });
}

// m_accessory is a QPointer and turns null if the accessory is destroyed, so it is tested before
// use.
void ODuvePCBNode::refreshVisibility() { setShown(m_accessory && m_accessory->geometry().isSet()); }

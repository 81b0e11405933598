/*
 * Keeps a render node, or a null entry, for each scene node it has refreshed, and draws them pass
 * by pass. Change signals only set flags or queue nodes and ask for a sync; sync() then walks the
 * whole scene, refreshes the queued nodes, or just builds new pass lists. render() draws from
 * those lists, so sync() has to run first, and the OpenGL context must be current. m_lookup
 * survives a full reset, so a scene node is offered its former render node again when the scene is
 * walked.
 */
#include "scene/ORenderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "scene/OCamera.h"
#include "scene/OGeometryRenderNode.h"
#include "scene/ORenderMaterial.h"
#include "scene/ORenderNode.h"
#include "scene/OSceneNode.h"
#include "scene/OSceneOptions.h"

namespace {

OUniformValue floatVec3(const geode::Vec3& v) { return OUniformValue::vec3(float(v.x), float(v.y), float(v.z)); }

// Visits a node before its children and the first child before the second, as the children go onto
// the stack in reverse. A with children B and C, where B has a child D, gives A, B, D, C. Null
// children are skipped.
template<class Visit> void walkRenderNode(const std::shared_ptr<ORenderNode>& top, Visit&& visit) {
  std::vector<std::shared_ptr<ORenderNode>> stack{top};
  while (!stack.empty()) {
    const std::shared_ptr<ORenderNode> node = std::move(stack.back());
    stack.pop_back();
    visit(node);
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
      if (*child) stack.push_back(*child);
  }
}

}  // namespace

ORenderer::ORenderer() = default;

ORenderer::~ORenderer() = default;

void ORenderer::setRootNode(std::shared_ptr<OSceneNode> root) {
  m_root = std::move(root);
  m_fullReset = true;
  emit syncRequested();
}

void ORenderer::invalidateAll() {
  m_fullReset = true;
  emit syncRequested();
}

void ORenderer::releaseGL() {
  // Goes through m_lookup rather than the pass lists, because hidden nodes are missing from those
  // and may hold GL objects too.
  for (const auto& entry : m_lookup)
    if (entry.second) walkRenderNode(entry.second, [](const auto& node) { node->releaseGL(); });
  // Set here as well, since flagsChanged is connected for top render nodes but not for their
  // children.
  m_listsDirty = true;
  emit syncRequested();
}

template<class Visit> void ORenderer::walkScene(Visit&& visit) const {
  if (!m_root) return;
  std::vector<std::shared_ptr<OSceneNode>> stack{m_root};
  while (!stack.empty()) {
    const std::shared_ptr<OSceneNode> node = std::move(stack.back());
    stack.pop_back();
    visit(node);
    const auto& children = node->children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back(*child);
  }
}

void ORenderer::applySceneTransforms(const OSceneOptions& options) const {
  walkScene([&](const std::shared_ptr<OSceneNode>& node) { node->updateCameraMatrices(options); });
}

std::shared_ptr<ORenderNode> ORenderer::refreshRenderNode(const std::shared_ptr<OSceneNode>& sceneNode,
                                                          const OSceneOptions& options) {
  const auto found = m_lookup.find(sceneNode);
  std::shared_ptr<ORenderNode> renderNode = found != m_lookup.end() ? found->second : nullptr;
  // The former render node goes in by reference, so the scene node can keep it, replace it or set
  // it to null.
  sceneNode->updateRenderNode(renderNode, options);
  // A new node is attached before its flagsChanged is connected, so its first flags do not mark
  // the lists dirty.
  if (renderNode) renderNode->attachSceneNode(sceneNode);
  m_lookup[sceneNode] = renderNode;
  // This runs again at every refresh; without the unique type each run would add another
  // connection and the slots would be called several times per signal.
  const auto unique = Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection);
  OSceneNode* scene = sceneNode.get();
  connect(scene, &OSceneNode::structureInvalidated, this, &ORenderer::onSceneStructureInvalidated, unique);
  connect(scene, &OSceneNode::invalidated, this, &ORenderer::onSceneNodeInvalidated, unique);
  connect(scene, &OSceneNode::cumulativeTransformChanged, this, &ORenderer::onSceneNodeInvalidated, unique);
  if (renderNode)
    connect(renderNode.get(), &ORenderNode::flagsChanged, this, &ORenderer::rebuildRenderLists, unique);
  return renderNode;
}

void ORenderer::dropLists() {
  m_passLists.clear();
  m_frameCallbacks.clear();
  m_prepareList.clear();
}

void ORenderer::sync(const OSceneOptions& options) {
  if (m_fullReset) {
    dropLists();
    m_topLevel.clear();
    m_invalidated.clear();
    // Entries of living scene nodes stay, so their render nodes can be used again.
    for (auto entry = m_lookup.begin(); entry != m_lookup.end();)
      entry = entry->first.expired() ? m_lookup.erase(entry) : std::next(entry);
    m_fullReset = false;
  }
  if (m_listsDirty) {
    dropLists();
    m_listsDirty = false;
  }
  // Also true when no scene node has a render node; the scene is then walked at every sync.
  if (m_topLevel.empty()) {
    // Invalidations during the walk are served by it already.
    walkScene([&](const std::shared_ptr<OSceneNode>& node) {
      if (auto renderNode = refreshRenderNode(node, options)) m_topLevel.push_back(std::move(renderNode));
    });
    m_invalidated.clear();
  } else if (!m_invalidated.empty()) {
    dropLists();
    // Nodes invalidated while these are queried wait for the next sync.
    const std::vector<std::shared_ptr<OSceneNode>> pending = std::move(m_invalidated);
    m_invalidated.clear();
    for (const auto& node : pending) {
      const auto found = m_lookup.find(node);
      const std::shared_ptr<ORenderNode> old = found != m_lookup.end() ? found->second : nullptr;
      const std::shared_ptr<ORenderNode> fresh = refreshRenderNode(node, options);
      // The same render node keeps its place, and its changed flags are read when the dropped
      // lists are built again below.
      if (fresh == old) continue;
      const auto place = old ? std::find(m_topLevel.begin(), m_topLevel.end(), old) : m_topLevel.end();
      if (place == m_topLevel.end()) {
        // A render node with no predecessor in the list goes to the end of the drawing order until
        // the next full walk.
        if (fresh) m_topLevel.push_back(fresh);
      } else if (fresh) {
        *place = fresh;
      } else {
        m_topLevel.erase(place);
      }
    }
  }
  // buildLists() makes an entry for each pass even when nothing is drawn, so an empty map means
  // that the lists were dropped or never built.
  if (m_passLists.empty()) buildLists();
}

// Appends to m_frameCallbacks and m_prepareList without clearing them, so it may only run on
// dropped lists; otherwise nodes would be called twice.
void ORenderer::buildLists() {
  std::vector<std::shared_ptr<ORenderNode>> flat;
  for (const auto& top : m_topLevel) {
    const std::shared_ptr<OSceneNode> owner = top->sceneNode();
    walkRenderNode(top, [&](const std::shared_ptr<ORenderNode>& node) {
      // Children take their top node's owner, and with it Hidden and Transparent.
      if (node != top && owner) node->attachSceneNode(owner);
      flat.push_back(node);
    });
  }
  std::map<OSceneRenderPass, ORenderPassList> lists;
  // Runs backwards because ORenderPassList is built from the last node to the first; push_front
  // below restores the order of the other two lists in the same way.
  for (auto node = flat.rbegin(); node != flat.rend(); ++node) {
    const std::shared_ptr<ORenderNode>& n = *node;
    if (n->hasFlag(ORenderNode::Hidden)) continue;
    if (n->hasFlag(ORenderNode::Transparent)) {
      lists[TransparencyDepth].add(n);
      lists[TransparencyColor].add(n);
    } else {
      lists[Opacity].add(n);
    }
    if (n->hasFlag(ORenderNode::FrameCallback)) m_frameCallbacks.push_front(n);
    if (n->hasFlag(ORenderNode::PreparePending)) m_prepareList.push_front(n);
  }
  for (OSceneRenderPass pass : kSceneRenderPasses) {
    lists[pass].close();
    m_passLists[pass] = std::move(lists[pass]);
  }
}

void ORenderer::render(const OSceneOptions& options) {
  initializeOpenGLFunctions();
  glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, m_lineWidthRange);
  for (const auto& node : m_frameCallbacks) node->runFrameCallback(options);
  for (const auto& node : m_prepareList) node->prepare(options);
  // One prepare per list build: a node that asks again waits for the next sync.
  m_prepareList.clear();
  applySceneTransforms(options);

  const geode::Vec2i size = options.viewportSize;
  // OpenGL refuses negative sizes, so with one the former viewport simply stays.
  if (size.x >= 0 && size.y >= 0) glViewport(0, 0, size.x, size.y);
  glClearDepthf(1.0f);
  // The last pass of a frame turns depth writes off, and a masked clear clears nothing.
  glDepthMask(GL_TRUE);
  // Colour is not cleared, so whatever the framebuffer already shows stays behind the scene.
  glClear(GL_DEPTH_BUFFER_BIT);
  glDepthFunc(GL_LEQUAL);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBlendEquation(GL_FUNC_ADD);

  // Starts empty, meaning unknown, so the first node sets all of its state whatever other code
  // left in the context.
  TrackedState tracked;
  for (OSceneRenderPass pass : kSceneRenderPasses) {
    setPassState(pass);
    const auto list = m_passLists.find(pass);
    if (list == m_passLists.end()) continue;
    for (const ORenderBatch& batch : list->second.batches()) tracked = renderBatch(batch, tracked, options, pass);
  }
}

void ORenderer::setPassState(OSceneRenderPass pass) {
  // Depth testing is each node's own state, tracked across passes.
  const bool colour = pass != TransparencyDepth;
  // The depth pass for transparent nodes must run before their colour pass. With surfaces at 0.3
  // and 0.6 it leaves 0.3 in the buffer; under GL_LEQUAL the colour pass then blends the nearer
  // one and refuses the other.
  glDepthMask(pass == TransparencyColor ? GL_FALSE : GL_TRUE);
  if (pass == TransparencyColor) glEnable(GL_BLEND);
  else glDisable(GL_BLEND);
  glColorMask(colour, colour, colour, colour);
}

ORenderer::TrackedState ORenderer::renderBatch(const ORenderBatch& batch, TrackedState tracked,
                                               const OSceneOptions& options, OSceneRenderPass pass) {
  const std::shared_ptr<ORenderMaterial>& material = batch.material;
  if (material) {
    // A program that failed to build draws nothing.
    if (!material->bind()) return tracked;
    // Sent after bind(), so these values win over stored uniforms of the same names. The camera
    // must not be null here.
    material->setUniform("pMtx", OUniformValue::mat4(floats(options.camera->projectionMatrix())));
    material->setUniform("eyePosWorld", floatVec3(options.camera->eyePosition()));
    material->setUniform("lightPosWorld", floatVec3(options.lightPosition()));
  }
  for (const auto& node : batch.nodes) {
    applyRenderState(tracked, node->renderState);
    node->render(options, pass);
    // A node without a batch material sets GL state of its own.
    tracked = material ? TrackedState(node->renderState) : std::nullopt;
  }
  if (material) material->release();
  return tracked;
}

float ORenderer::clampedLineWidth(float width) const {
  if (!std::isfinite(width)) return 1.0f;
  // With a range of 1 to 10, a width of 0.5 becomes 1 and 20 becomes 10. The inner max keeps the
  // upper bound from falling below the lower, which std::clamp does not allow.
  return std::clamp(width, m_lineWidthRange[0], std::max(m_lineWidthRange[0], m_lineWidthRange[1]));
}

// Calls OpenGL only for what differs from the tracked state; with an empty one, all four settings
// are sent.
void ORenderer::applyRenderState(const TrackedState& current, const ORenderState& next) {
  const bool known = current.has_value();
  const bool depthTestChanges = !known || current->depthTest != next.depthTest;
  const bool cullFaceChanges = !known || current->cullFace != next.cullFace;
  if (depthTestChanges && next.depthTest) glEnable(GL_DEPTH_TEST);
  if (cullFaceChanges && next.cullFace) glEnable(GL_CULL_FACE);
  if (depthTestChanges && !next.depthTest) glDisable(GL_DEPTH_TEST);
  if (cullFaceChanges && !next.cullFace) glDisable(GL_CULL_FACE);
  // A NaN width compares unequal and is drawn 1 wide.
  if (!known || !(current->lineWidth == next.lineWidth)) glLineWidth(clampedLineWidth(next.lineWidth));
  if (!known || current->depthFunc != next.depthFunc) glDepthFunc(next.depthFunc);
}

void ORenderer::onSceneNodeInvalidated() {
  auto* node = qobject_cast<OSceneNode*>(sender());
  // The lock fails for a node that is already being destroyed, which is then ignored. A queued
  // node is kept alive until sync() has handled it.
  const std::shared_ptr<OSceneNode> owned = node ? node->weak_from_this().lock() : nullptr;
  if (!owned) return;
  if (std::find(m_invalidated.begin(), m_invalidated.end(), owned) == m_invalidated.end())
    m_invalidated.push_back(owned);
  emit syncRequested();
}

void ORenderer::onSceneStructureInvalidated() {
  m_fullReset = true;
  emit syncRequested();
}

// The render nodes and their order stay; only their sorting into lists is done again.
void ORenderer::rebuildRenderLists() {
  m_listsDirty = true;
  emit syncRequested();
}

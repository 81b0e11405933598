/*
 * Keeps the frames of a node tree in step and answers picking rays. A new local frame or parent
 * goes through refreshLocalOffset, which composes the parent's cached frame with the local one and
 * signals a change; children are connected to that signal, so the same slot runs for them in turn,
 * down the subtree. updateCameraMatrices reads the cached result, while intersectRay composes the
 * ancestors afresh. Opacity and pick mesh changes go through invalidate(), and changes of the
 * child list emit structureInvalidated.
 */
#include "scene/OSceneNode.h"

#include <QOpenGLContext>
#include <cmath>
#include <limits>

#include "scene/OMeshModel.h"
#include "scene/OSceneOptions.h"

using geode::Frame3;
using geode::Vec3;

bool isCurrentContextOpenGLES() {
  const QOpenGLContext* context = QOpenGLContext::currentContext();
  return context && context->isOpenGLES();
}

OSceneNode::OSceneNode(const QString& name) : m_name(name) {}

OSceneNode::~OSceneNode() = default;

void OSceneNode::setOpacity(float opacity) {
  if (opacity == m_opacity) return;
  m_opacity = opacity;
  invalidate();
}

void OSceneNode::setPickMesh(std::unique_ptr<OMeshModel> model) {
  m_pickMesh = std::move(model);
  invalidate();
}

std::unique_ptr<OMeshModel> OSceneNode::takePickMesh() { return std::move(m_pickMesh); }

geode::Box3 OSceneNode::worldBoundingBox() const {
  if (m_boundingBox.empty()) return geode::Box3();
  const Frame3 frame = localFrame();
  geode::Box3 world;
  for (int corner = 0; corner < 8; corner++) {
    // Bits 0, 1 and 2 of corner pick max over min for x, y and z: corner 5 (binary 101) is max x,
    // min y, max z.
    const Vec3 p((corner & 1 ? m_boundingBox.max : m_boundingBox.min).x,
                 (corner & 2 ? m_boundingBox.max : m_boundingBox.min).y,
                 (corner & 4 ? m_boundingBox.max : m_boundingBox.min).z);
    const Vec3 q = frame * p;
    for (int k = 0; k < 3; k++) {
      world.min[k] = std::min(world.min[k], q[k]);
      world.max[k] = std::max(world.max[k], q[k]);
    }
  }
  return world;
}

void OSceneNode::setLocalFrame(const Frame3& frame) {
  if (isSameFrame(frame, m_localOffset)) return;
  m_localOffset = frame;
  refreshLocalOffset();
}

void OSceneNode::setLocalTranslation(const Vec3& translation) {
  setLocalFrame(Frame3(translation, localFrame().r));
}

void OSceneNode::setLocalRotation(const geode::Rotation<Vec3>& rotation) {
  setLocalFrame(Frame3(localFrame().t, rotation));
}

void OSceneNode::refreshLocalOffset() {
  const std::shared_ptr<OSceneNode> parent = m_parent.lock();
  const Frame3 frame = parent ? parent->m_cumulativeFrame * localFrame() : localFrame();
  if (isSameFrame(frame, m_cumulativeFrame)) return;
  // Stored before the signal, because the children's slots run inside the emit and read this
  // cached frame directly.
  m_cumulativeFrame = frame;
  emit cumulativeTransformChanged();
}

Frame3 OSceneNode::cumulativeFrame() const {
  const std::shared_ptr<OSceneNode> parent = m_parent.lock();
  return parent ? parent->cumulativeFrame() * localFrame() : localFrame();
}

void OSceneNode::setParentNode(std::weak_ptr<OSceneNode> parent) {
  if (const auto old = m_parent.lock())
    disconnect(old.get(), &OSceneNode::cumulativeTransformChanged, this, &OSceneNode::refreshLocalOffset);
  if (const auto next = parent.lock())
    connect(next.get(), &OSceneNode::cumulativeTransformChanged, this, &OSceneNode::refreshLocalOffset,
            Qt::DirectConnection);
  // Must precede the refresh, which locks m_parent to find the frame to compose with.
  m_parent = std::move(parent);
  refreshLocalOffset();
}

void OSceneNode::addChild(std::shared_ptr<OSceneNode> child) {
  const std::shared_ptr<OSceneNode> self = shared_from_this();  // throws before any change
  m_children.append(child);
  child->setParentNode(self);
  emit structureInvalidated();
}

void OSceneNode::removeChild(const std::shared_ptr<OSceneNode>& child) {
  m_children.removeAll(child);
  child->setParentNode({});
  emit structureInvalidated();
}

void OSceneNode::updateCameraMatrices(const OSceneOptions& options) {
  m_modelViewMatrix = options.camera->viewMatrix() * m_cumulativeFrame.matrix();
  m_projectionMatrix = options.camera->projectionMatrix();
}

Vec3 OSceneNode::intersectRay(const geode::Ray<Vec3>& ray) const {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Vec3 none(nan, nan, nan);
  if (m_hidden || m_opacity == 0.0f || !m_pickMesh) return none;
  const Frame3 frame = cumulativeFrame();
  geode::Ray<Vec3> local = ray;
  local.start = frame.inverse_times(ray.start);
  // The direction takes the rotation only, since a translation must not bend it. Lengths are kept,
  // so a ray parameter found in node coordinates means the same distance in the scene.
  local.direction = frame.r.inverse_times(ray.direction);
  double nearest = std::numeric_limits<double>::infinity();
  bool hit = false;
  for (const geode::Ray<Vec3>& h : m_pickMesh->intersections(local)) {
    if (!hit || h.t_max < nearest) nearest = h.t_max;
    hit = true;
  }
  // Written as a negated comparison so that a NaN distance is rejected together with an infinite
  // one.
  if (!hit || !(std::abs(nearest) <= std::numeric_limits<double>::max())) return none;
  return frame * local.point(nearest);
}

void OSceneNode::invalidate() { emit invalidated(); }

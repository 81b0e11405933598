/*
 * Turns the current tool's profile into a lit solid and rebuilds it only when needed. The render
 * context supplies the tool length and the change signals, whose slots end in invalidate(), which
 * sets m_meshDirty and notifies the renderer. The tool itself comes from the scene options when
 * updateRenderNode next runs, and that call clears the flag.
 */
#include "scene/OToolNode.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "geometry/arc_fitting.h"
#include "libraries/OMillTool.h"
#include "scene/OGeometryRenderNode.h"
#include "scene/OMillScene.h"
#include "scene/ORenderContext.h"
#include "scene/ORenderGeometryWithNormals.h"
#include "scene/OSceneOptions.h"
#include "scene/PhongMaterial.h"

namespace {

constexpr double kProfileTolerance = 0.01;
constexpr int kRevolutionSteps = 20;

}  // namespace

OToolNode::OToolNode(OMillScene* scene, int presetKind, const QString& name)
    : OSceneNode(name), m_presetKind(presetKind) {
  connect(scene, &OMillScene::renderCtxChanged, this, &OToolNode::onNewRenderContext);
  // The signal reports later changes only, so the context already in place, which may be null, is
  // taken here.
  onNewRenderContext(scene->renderCtx());
}

bool OToolNode::takeToolLength() {
  const double length = m_renderContext
                            ? OMillScene::effectiveToolLength(m_renderContext, m_renderContext->gcode()->toolOffset())
                            : 0.0;
  if (length == m_lastToolLength) return false;
  m_lastToolLength = length;
  return true;
}

void OToolNode::invalidate() {
  m_meshDirty = true;
  OSceneNode::invalidate();
}

void OToolNode::onNewRenderContext(ORenderContext* ctx) {
  if (ctx) {
    // Assigning to the scoped connection first drops the one to the previous context; the null
    // branch has nothing to assign and must disconnect explicitly.
    m_toolOffsetConnection = connect(ctx, &ORenderContext::toolOffsetChanged, this, &OToolNode::onToolOffsetChanged);
    m_toolConnection = connect(ctx, &ORenderContext::toolChanged, this, &OToolNode::onToolChanged);
  } else {
    m_toolOffsetConnection.disconnect();
    m_toolConnection.disconnect();
  }
  m_renderContext = ctx;
  takeToolLength();
  invalidate();
}

void OToolNode::onToolOffsetChanged() {
  if (takeToolLength()) invalidate();
}

void OToolNode::onToolChanged() {
  onToolOffsetChanged();
  // Needed even when the length is unchanged, since two tools of equal length can have different
  // profiles.
  invalidate();
}

geode::RevolvedSurface OToolNode::toolSurface(const OMillTool& tool) {
  geode::Array<geode::Vec2> profile;
  try {
    profile = qvd::arcs_to_polyline(tool.profile(), false, kProfileTolerance);
  } catch (const std::exception&) {
    // A profile with a non-finite bulge: nothing to draw rather than a failed frame.
    return {};
  }
  // The profile runs from the shank down to the tip; revolved from the tip
  // up, the surface faces outward.
  std::reverse(profile.begin(), profile.end());
  return geode::surface_of_revolution(profile, kRevolutionSteps);
}

void OToolNode::updateRenderNode(std::shared_ptr<ORenderNode>& renderNode, const OSceneOptions& options) {
  // The cast gives null for an empty pointer and for another kind of render node, so both are
  // replaced.
  auto* node = dynamic_cast<OGeometryRenderNode*>(renderNode.get());
  if (!node) {
    auto made = std::make_shared<OGeometryRenderNode>();
    made->setDrawMode(GL_TRIANGLES);
    renderNode = made;
    node = made.get();
  }
  if (!node->geometry()) {
    node->setGeometry(std::make_shared<ORenderGeometryWithNormals>());
    // Its own material, outside the shared cache.
    node->setMaterial(makePhongMaterial(m_presetKind));
    // New geometry is empty; without the flag an unchanged tool would return below and leave it
    // so.
    m_meshDirty = true;
  }
  const OMillTool* tool = options.tool.data();
  // The pointer is compared as well as the flag: a deleted tool reads as null here, differs from
  // m_builtTool and so empties the mesh. m_builtTool is only compared, never dereferenced.
  if (!m_meshDirty && tool == m_builtTool) return;
  m_meshDirty = false;
  m_builtTool = tool;
  auto& geometry = static_cast<ORenderGeometryWithNormals&>(*node->geometry());
  if (tool) {
    const geode::RevolvedSurface surface = toolSurface(*tool);
    geometry.setTriangles(surface.triangles, surface.X, ORenderGeometryWithNormals::SmoothNormals);
  } else {
    geometry.setVertices({});
  }
}

/*
 * Finds the first surface below the tool tip and rebuilds the cross-hair's lines there. Machine
 * position changes reach the node through a connection to invalidate. updateRenderNode then
 * creates the render node if needed, runs updatePlacement and uploads lineVertices. Placement has
 * to come first, because lineVertices reads the radius, distance and drop-line flag it stores.
 */
#include "scene/OToolReticleNode.h"

#include <algorithm>
#include <cmath>

#include "libraries/OMillTool.h"
#include "link/OMachineCoordinates.h"
#include "scene/OGeometryRenderNode.h"
#include "scene/OMillScene.h"
#include "scene/ORenderContext.h"
#include "scene/ORenderGeometry.h"
#include "scene/ORenderMaterial.h"
#include "scene/OSceneOptions.h"
#include "scene/RayIntervals.h"

namespace {

constexpr double kArmLength = 3.0;
constexpr double kLift = 0.1;

// A NaN in one component is enough to make updatePlacement skip the box; a zero size still counts
// as a box.
bool isValidBox(const geode::Vec3& size) { return !std::isnan(size.x) && !std::isnan(size.y) && !std::isnan(size.z); }

}  // namespace

OToolReticleNode::OToolReticleNode(OMillScene* scene, const QString& name) : OSceneNode(name) {
  connect(scene, &OMillScene::renderCtxChanged, this, &OToolReticleNode::onRenderContextChanged);
  // The signal reports changes only, so a context that already exists is picked up by hand.
  if (scene->renderCtx()) onRenderContextChanged(scene->renderCtx());
}

void OToolReticleNode::onRenderContextChanged(ORenderContext* ctx) {
  // A null context leaves the previous connection in place.
  if (!ctx) return;
  m_positionConnection =
      connect(ctx->gcode()->mpos(), &OMachineCoordinates::anyChanged, this, &OToolReticleNode::invalidate);
}

void OToolReticleNode::updatePlacement(const OSceneOptions& options) {
  const geode::Vec3& machine = options.machinePosition;
  const geode::Vec3 tip(machine.x, machine.y, machine.z + options.toolLengthOffset);
  // The direction has length 1, so ray parameters are distances in millimetres and compare
  // directly with tip.z, the distance to the plane z = 0.
  const geode::Vec3 down(0, 0, -1);
  double d = tip.z;
  if (isValidBox(options.stockSize)) {
    const auto [entry, exit] = qvd::ray_box_interval(options.stockFrame, options.stockSize, tip, down);
    const double t = std::max(entry, 0.0);
    // A tip at z = 30 over stock with its top at 20 gives entry 10 and so d = 10. A miss has exit
    // below entry and leaves d alone; a tip inside the stock gets 0.
    if (!(std::min(exit, d) < t)) d = t;
  }
  if (isValidBox(options.spoilboardSize)) {
    const auto [entry, exit] = qvd::ray_box_interval(options.spoilboardFrame, options.spoilboardSize, tip, down);
    if (entry > 0) {
      // The spoilboard wins only if it is reached no later than the surface found so far: with d =
      // 10 from the stock, an entry of 20 changes nothing.
      if (!(std::min(exit, d) < entry)) d = entry;
    } else if (!(std::min(exit, d) < 0)) {
      d = 0;  // the tip is inside the spoilboard
    }
  }
  // Below everything, or no number at all: the reticle stays where it was.
  if (!(d >= 0)) return;
  m_showDropLine = !options.camera->isStraightDown();
  m_reticleRadius = options.tool ? options.tool->maxCuttingRadius() : kDefaultRadius;
  m_reticleDistance = d;
  setLocalTranslation(geode::Vec3(tip.x, tip.y, tip.z - d + kLift));
}

OPositionVertices OToolReticleNode::lineVertices() const {
  const float r = float(m_reticleRadius);
  const float t = float(m_reticleRadius + kArmLength);
  // Consecutive pairs form the GL_LINES segments. With the default radius each arm runs from
  // 1.5875 to 4.5875, relative to the node's origin.
  OPositionVertices vertices{{r, 0, 0}, {t, 0, 0}, {0, r, 0}, {0, t, 0}, {-r, 0, 0}, {-t, 0, 0}, {0, -r, 0}, {0, -t, 0}};
  if (m_showDropLine) vertices << OPositionVertex{0, 0, 0} << OPositionVertex{0, 0, float(m_reticleDistance)};
  return vertices;
}

void OToolReticleNode::updateRenderNode(std::shared_ptr<ORenderNode>& renderNode, const OSceneOptions& options) {
  auto* node = dynamic_cast<OGeometryRenderNode*>(renderNode.get());
  // The cast fails for an empty pointer as well as for another node type; both get a new node. The
  // static_cast below relies on the geometry having the vertex type set here.
  if (!node) {
    auto made = std::make_shared<OGeometryRenderNode>();
    made->setGeometry(std::make_shared<ORenderGeometry<OToolReticleVertex>>());
    auto material = std::make_shared<ORenderMaterial>();
    material->setShaders(":/shaders/tool_reticle.vsh", ":/shaders/tool_reticle.fsh", OToolReticleVertex::attributes());
    made->setDrawMode(GL_LINES);
    made->setMaterial(material);
    // Seen from straight above the cross must show even inside the stock.
    made->setFrameCallback([](ORenderNode& self, const OSceneOptions& frame) {
      const bool straightDown = frame.camera->isStraightDown();
      self.renderState.depthTest = !straightDown;
      self.renderState.lineWidth = straightDown ? 2.0f : 1.0f;
    });
    renderNode = made;
    node = made.get();
  }
  updatePlacement(options);
  static_cast<ORenderGeometry<OToolReticleVertex>&>(*node->geometry()).setVertices(lineVertices());
}

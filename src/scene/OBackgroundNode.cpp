/*
 * Builds one render node holding a four-vertex strip in clip space and a two-colour gradient
 * material. Nothing in it depends on the camera or the options, so a node once made is kept as it
 * is.
 */
#include "scene/OBackgroundNode.h"

#include "scene/OGeometryRenderNode.h"
#include "scene/ORenderGeometry.h"
#include "scene/ORenderMaterial.h"

namespace {

// Clip-space x and y.
struct OBackgroundVertex {
  float x;
  float y;

  static OVertexAttributes attributes() { return {{"position", 2, GL_FLOAT, false, sizeof(OBackgroundVertex), 0}}; }
};

static_assert(sizeof(OBackgroundVertex) == 8, "uploaded as is");

// A triangle strip over the whole viewport.
const QVector<OBackgroundVertex> kFullScreenQuad{{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// Channels run from 0 to 255 and become 0 to 1, so 0x7F (127) gives about 0.498; alpha is fixed at
// 1.
OUniformValue colour(int red, int green, int blue) {
  return OUniformValue::vec4(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
}

}  // namespace

OBackgroundNode::OBackgroundNode() : OSceneNode(QStringLiteral("Background")) {}

void OBackgroundNode::updateRenderNode(std::shared_ptr<ORenderNode>& renderNode, const OSceneOptions&) {
  if (renderNode) return;
  auto node = std::make_shared<OGeometryRenderNode>();
  auto geometry = std::make_shared<ORenderGeometry<OBackgroundVertex>>();
  geometry->setVertices(kFullScreenQuad);
  auto material = std::make_shared<ORenderMaterial>();
  material->setShaders(":/shaders/gradient.vsh", ":/shaders/gradient.fsh", OBackgroundVertex::attributes());
  material->uniforms["skyColor"] = colour(0x7F, 0x87, 0x91);
  material->uniforms["groundColor"] = colour(0xAA, 0x9C, 0x8B);
  node->setGeometry(geometry);
  node->setMaterial(material);
  node->setDrawMode(GL_TRIANGLE_STRIP);
  node->renderState.depthTest = false;
  // The strip starts (-1, -1), (-1, 1), (1, -1), which is clockwise, a back face under GL's
  // default winding.
  node->renderState.cullFace = false;
  renderNode = node;
}

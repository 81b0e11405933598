/*
 * Turns a marker's arc contours and 3D loops into a GL line list. updateFromMarker copies the
 * shape and, when it differs, raises a dirty flag through invalidate; the next updateRenderNode
 * clears that flag and refills the geometry from lineVertices. The colour takes a separate path:
 * it is written straight into the material's uniform, so a new colour needs no new lines.
 */
#include "scene/OGeomMarkerNode.h"

#include "geometry/arc_fitting.h"
#include "machine/OLocatableOrigin.h"
#include "plans/OGeomMarker.h"
#include "scene/OGeometryRenderNode.h"
#include "scene/ORenderGeometry.h"
#include "scene/ORenderMaterial.h"

namespace {

constexpr double kOutlineTolerance = 0.003;

// Each point to the next, then the last back to the first.
template<class Point, class Convert>
void appendClosedLoop(OPositionVertices& vertices, geode::RawArray<const Point> points, Convert vertex) {
  const int n = points.size();
  for (int i = 0; i < n; i++) {
    vertices.push_back(vertex(points[i]));
    vertices.push_back(vertex(points[(i + 1) % n]));
  }
}

}  // namespace

OGeomMarkerNode::OGeomMarkerNode(const QString& name) : OSceneNode(name) {}

std::shared_ptr<OGeomMarkerNode> OGeomMarkerNode::create(const OGeomMarker*) {
  return std::make_shared<OGeomMarkerNode>(QStringLiteral("GenericMarkerNode"));
}

std::array<float, 3> OGeomMarkerNode::colourOfKind(int kind) {
  switch (kind) {
  case 0: return {1, 0, 0};
  case 1: return {0.5f, 0.5f, 0.5f};
  case 2: return {0, 0, 0};
  }
  return {1, 0, 1};
}

void OGeomMarkerNode::updateFromMarker(const OGeomMarker& marker, const OLocatableOrigin* reference) {
  const geode::Nested<geode::CircleArc> outlines = marker.arcContours();
  const geode::Nested<geode::Vec3> loops = marker.pointContours();
  // Exact comparison: CircleArc and Vec3 find a NaN unequal to anything.
  bool changed = false;
  if (outlines != m_outlines) {
    m_outlines = outlines;
    changed = true;
  }
  if (loops != m_loops) {
    m_loops = loops;
    changed = true;
  }
  if (changed) invalidate();
  // Without a living origin or a reference the node keeps the frame it had before.
  if (const OLocatableOrigin* origin = marker.origin(); origin && reference)
    setLocalFrame(reference->frameFrom(origin));
  m_colour = colourOfKind(marker.kind());
  applyColour();
}

void OGeomMarkerNode::invalidate() {
  // Without this flag updateRenderNode would return early and keep the old lines.
  m_linesDirty = true;
  OSceneNode::invalidate();
}

void OGeomMarkerNode::applyColour() {
  // Before the first updateRenderNode there is no material; the colour then waits in m_colour and
  // is applied when the material is made.
  if (m_material) m_material->uniforms["color"] = OUniformValue::vec3(m_colour[0], m_colour[1], m_colour[2]);
}

OPositionVertices OGeomMarkerNode::lineVertices() const {
  OPositionVertices vertices;
  const geode::Nested<geode::Vec2> polylines = qvd::arcs_to_polylines(m_outlines, true, kOutlineTolerance);
  for (int i = 0; i < polylines.size(); i++) {
    // The closed polyline repeats its first point at the end; the loop closes itself.
    geode::RawArray<const geode::Vec2> polyline = polylines[i];
    // Leaving the repeat in would add a line of zero length. A contour A B C D A shrinks to four
    // points and so to eight vertices. The size test keeps back() and front() off an empty
    // polyline.
    if (polyline.size() > 1 && polyline.back() == polyline.front()) polyline = polyline.slice(0, polyline.size() - 1);
    appendClosedLoop(vertices, polyline, [](const geode::Vec2& p) {
      return OPositionVertex{float(p.x), float(p.y), 0.0f};
    });
  }
  for (int i = 0; i < m_loops.size(); i++)
    appendClosedLoop(vertices, m_loops[i], [](const geode::Vec3& p) {
      return OPositionVertex{float(p.x), float(p.y), float(p.z)};
    });
  return vertices;
}

void OGeomMarkerNode::updateRenderNode(std::shared_ptr<ORenderNode>& renderNode, const OSceneOptions&) {
  if (!m_material) {
    m_material = std::make_shared<ORenderMaterial>();
    m_material->setShaders(":/shaders/geom_marker.vsh", ":/shaders/geom_marker.fsh",
                           OGeomMarkerNodeVertex::attributes());
    applyColour();
  }
  // The cast gives null for an empty slot and for a render node of another kind, so both are
  // replaced; the replacement shares the material already made.
  auto* node = dynamic_cast<OGeometryRenderNode*>(renderNode.get());
  if (!node) {
    auto made = std::make_shared<OGeometryRenderNode>();
    made->setMaterial(m_material);
    made->setDrawMode(GL_LINES);
    // Over whatever was drawn before: every line passes and writes depth.
    made->renderState.depthFunc = GL_ALWAYS;
    made->renderState.lineWidth = 3.0f;
    renderNode = made;
    node = made.get();
  }
  if (!node->geometry()) {
    node->setGeometry(std::make_shared<ORenderGeometry<OGeomMarkerNodeVertex>>());
    // New geometry starts without lines, so it must be filled even if the marker has not changed
    // since the last build.
    m_linesDirty = true;
  }
  if (!m_linesDirty) return;
  m_linesDirty = false;
  // The cast relies on this function being the one that gives the node its geometry, with this
  // vertex type.
  static_cast<ORenderGeometry<OGeomMarkerNodeVertex>&>(*node->geometry()).setVertices(lineVertices());
}

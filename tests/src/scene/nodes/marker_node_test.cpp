/*
 * Checks how a marker becomes line vertices, a colour and a placement. A node is created first and
 * then fed through updateFromMarker, which takes over loops, kind and origin and signals a change;
 * updateRenderNode afterwards carries the result into the render node. Arcs are flattened to
 * chords, loops are closed, and the vertices come in pairs, one pair per line. Most checks read
 * the node directly, and only the material test needs a render node.
 */
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

#include "machine/OLocatableOrigin.h"
#include "plans/OGeomMarker.h"
#include "scene/OGeomMarkerNode.h"
#include "scene/OGeometryRenderNode.h"
#include "scene/ORenderGeometry.h"
#include "scene/ORenderMaterial.h"
#include "scene/OSceneOptions.h"

namespace {

using geode::CircleArc;
using geode::Nested;
using geode::Vec3;

// The third value of an arc bends the edge to the next point: 0 is a straight edge, as here, and 1
// is a half circle.
const Nested<CircleArc> kSquare{{CircleArc(0, 0, 0), CircleArc(10, 0, 0), CircleArc(10, 10, 0), CircleArc(0, 10, 0)}};

// Widens the float vertices to doubles. The exact comparisons below work because their coordinates
// are small whole numbers, which a float holds without loss.
std::vector<Vec3> points(const OPositionVertices& vertices) {
  std::vector<Vec3> result;
  for (const OPositionVertex& v : vertices) result.emplace_back(v.x, v.y, v.z);
  return result;
}

// Creating a node does not load the marker's loops, so it is fed at once. The null root leaves out
// the placement, which these checks do not need.
std::shared_ptr<OGeomMarkerNode> fed(const OGeomMarker& marker) {
  auto node = OGeomMarkerNode::create(&marker);
  node->updateFromMarker(marker, nullptr);
  return node;
}

TEST(MarkerNodeTest, FourCornerSquareGivesFourClosedLines) {
  const OGeomMarker marker(kSquare, 0);
  const auto node = fed(marker);
  EXPECT_EQ(node->name(), "GenericMarkerNode");
  EXPECT_EQ(points(node->lineVertices()),
            (std::vector<Vec3>{Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(10, 0, 0), Vec3(10, 10, 0), Vec3(10, 10, 0),
                               Vec3(0, 10, 0), Vec3(0, 10, 0), Vec3(0, 0, 0)}));
}

TEST(MarkerNodeTest, LoopsKeepTheirHeightAndAOnePointLoopIsAZeroLine) {
  // Three points give three lines and so six vertices, the last line leading back to the first
  // point. The single point adds two equal vertices.
  const OGeomMarker marker(Nested<Vec3>{{Vec3(0, 0, 1), Vec3(5, 0, 2), Vec3(5, 5, 3)}, {Vec3(7, 7, 7)}}, 1);
  EXPECT_EQ(points(fed(marker)->lineVertices()),
            (std::vector<Vec3>{Vec3(0, 0, 1), Vec3(5, 0, 2), Vec3(5, 0, 2), Vec3(5, 5, 3), Vec3(5, 5, 3),
                               Vec3(0, 0, 1), Vec3(7, 7, 7), Vec3(7, 7, 7)}));
  EXPECT_TRUE(fed(OGeomMarker(Nested<Vec3>(), 0))->lineVertices().empty());
}

TEST(MarkerNodeTest, ArcsAreChainsWithinThreeMicrometres) {
  // A circle of radius 10 about (10, 0) as two half arcs.
  const OGeomMarker marker(Nested<CircleArc>{{CircleArc(0, 0, 1), CircleArc(20, 0, 1)}}, 0);
  const std::vector<Vec3> line = points(fed(marker)->lineVertices());
  // At radius 10 a sag of 0.003 allows chords of about 2.8 degrees, so the circle takes roughly
  // 130 of them, or 260 vertices. The low bound of 40 leaves the exact number open but keeps the
  // loop below from passing on an empty list.
  ASSERT_GT(line.size(), 40u);
  for (std::size_t k = 0; k < line.size(); k += 2) {
    const Vec3 a = line[k], b = line[k + 1];
    EXPECT_NEAR((a - Vec3(10, 0, 0)).magnitude(), 10, 1e-5);
    // The chord's middle is its farthest point from the arc.
    EXPECT_LE(10 - ((a + b) / 2 - Vec3(10, 0, 0)).magnitude(), 0.003 + 1e-6);
  }
}

TEST(MarkerNodeTest, ColoursByKind) {
  struct Case {
    int kind;
    std::array<float, 3> colour;
  };
  // Kinds 0 to 2 have a colour of their own. Others, negative ones included, fall back to magenta.
  const Case kCases[] = {{0, {1, 0, 0}}, {1, {0.5f, 0.5f, 0.5f}}, {2, {0, 0, 0}}, {3, {1, 0, 1}}, {7, {1, 0, 1}},
                         {-1, {1, 0, 1}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(OGeomMarkerNode::colourOfKind(c.kind), c.colour);
  }
}

TEST(MarkerNodeTest, AKindChangeReachesTheBuiltMaterial) {
  OGeomMarker magenta(kSquare, 7);
  const auto node = fed(magenta);
  std::shared_ptr<ORenderNode> renderNode;
  const OSceneOptions options;
  node->updateRenderNode(renderNode, options);
  auto* geometryNode = dynamic_cast<OGeometryRenderNode*>(renderNode.get());
  ASSERT_NE(geometryNode, nullptr);
  const auto material = geometryNode->material();
  EXPECT_EQ(material->uniforms.at("color").floats[0], 1.0f);
  EXPECT_EQ(material->uniforms.at("color").floats[2], 1.0f);
  EXPECT_EQ(geometryNode->drawMode(), GLenum(GL_LINES));
  // GL_ALWAYS lets the lines pass the depth test wherever they are, so nearer geometry drawn
  // earlier does not hide them.
  EXPECT_EQ(geometryNode->renderState.depthFunc, GLenum(GL_ALWAYS));
  EXPECT_EQ(geometryNode->renderState.lineWidth, 3.0f);
  EXPECT_EQ(geometryNode->geometry()->vertexCount(), 8);

  const OGeomMarker red(kSquare, 0);
  // The loops are the same as before and only the kind differs, so a comparison of the loops alone
  // would miss this change.
  node->updateFromMarker(red, nullptr);
  node->updateRenderNode(renderNode, options);
  // The material stays the same object and its uniform is rewritten in place, so the pointer taken
  // earlier must show the new colour.
  EXPECT_EQ(geometryNode->material(), material);
  const OUniformValue colour = material->uniforms.at("color");
  EXPECT_EQ(colour.tag, OUniformValue::Vec3);
  EXPECT_EQ((std::array<float, 3>{colour.floats[0], colour.floats[1], colour.floats[2]}),
            (std::array<float, 3>{1, 0, 0}));
}

TEST(MarkerNodeTest, AnUnchangedMarkerInvalidatesOnceAndANaNAlways) {
  const OGeomMarker marker(kSquare, 0);
  const auto node = OGeomMarkerNode::create(&marker);
  QSignalSpy spy(node.get(), &OSceneNode::invalidated);
  node->updateFromMarker(marker, nullptr);
  node->updateFromMarker(marker, nullptr);
  // The first feed differs from the empty node and signals; the second brings nothing new and
  // stays silent.
  EXPECT_EQ(spy.count(), 1);
  const OGeomMarker other(Nested<CircleArc>{{CircleArc(0, 0, 0), CircleArc(10, 0, 0), CircleArc(10, 11, 0)}}, 0);
  node->updateFromMarker(other, nullptr);
  EXPECT_EQ(spy.count(), 2);
  // NaN is not equal to itself, so this marker never matches its own stored copy. Both feeds count
  // as changes and take the count from 2 to 4.
  const OGeomMarker nan(Nested<CircleArc>{{CircleArc(0, 0, 0), CircleArc(std::nan(""), 0, 0)}}, 0);
  node->updateFromMarker(nan, nullptr);
  node->updateFromMarker(nan, nullptr);
  EXPECT_EQ(spy.count(), 4);
}

TEST(MarkerNodeTest, FollowsItsOriginAndKeepsTheFrameWhenItIsGone) {
  ORootOrigin root;
  // Allocated on the heap so that the test can delete it while the marker and the node live on.
  auto* placed = new OOffsetOrigin;
  placed->setParentOrigin(&root);
  placed->setOffset(Vec3(5, 6, 7));
  OGeomMarker marker(kSquare, 0);
  marker.setOrigin(placed);
  const auto node = fed(marker);
  node->updateFromMarker(marker, &root);
  EXPECT_EQ(node->localFrame().t, Vec3(5, 6, 7));
  // With the origin gone there is no placement to work out, so the next feed must leave the frame
  // at its last value and not reset it to zero.
  delete placed;
  node->updateFromMarker(marker, &root);
  EXPECT_EQ(node->localFrame().t, Vec3(5, 6, 7));
}

}  // namespace

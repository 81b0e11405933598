// The renderer's frames on a real context, with its GL calls recorded.
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "gl_call_recorder.h"
#include "openmesh/tri_mesh.h"
#include "scene/OFunctionalRenderingSceneNode.h"
#include "scene/OGeometryRenderNode.h"
#include "scene/ORenderGeometryWithNormals.h"
#include "scene/ORenderer.h"
#include "scene/OSceneOptions.h"
#include "scene/PhongMaterial.h"
#include "../scene_test_nodes.h"
#include "support/gl_test_context.h"

namespace {

using geode::Vec3;
using Calls = std::vector<std::string>;

// Holds the options shared by a test's frames, with a camera viewport that matches the 64 by 64
// options viewport.
class RendererGlTest : public GlTest {
protected:
  RendererGlTest() {
    m_options.viewportSize = geode::Vec2i(64, 64);
    m_options.camera = std::make_shared<OCamera>(0, 0, 0, 0, 0, 100);
    m_options.camera->setViewport(0, 0, 64, 64);
  }
  // Sync comes first so that changes to the scene nodes reach the render nodes before they are
  // drawn, both steps using the same options.
  void frame(ORenderer& renderer) {
    renderer.sync(m_options);
    renderer.render(m_options);
  }
  // Children keep the order of the list, which the tests rely on when they look for state calls
  // between two neighbouring draws.
  std::shared_ptr<CallbackSceneNode> rootWith(const std::vector<std::shared_ptr<OSceneNode>>& children) {
    auto root = std::make_shared<CallbackSceneNode>();
    for (const auto& child : children) root->addChild(child);
    return root;
  }

  OSceneOptions m_options;
};

// A geometry node of the Phong material 4: a box (36 vertices), a triangle
// (3) or a line (2, GL_LINES), told apart by their draw calls.
std::shared_ptr<CallbackSceneNode> geometryNode(int vertices, const std::function<void(ORenderState&)>& state = {}) {
  // Both values are captured by copy because the factory runs during a later sync, after this
  // function has returned.
  return sceneNodeWith([vertices, state] {
    auto node = std::make_shared<OGeometryRenderNode>();
    auto geometry = std::make_shared<ORenderGeometryWithNormals>();
    if (vertices == 36) {
      geode::TriMesh mesh;
      mesh.add_box(Vec3(-10, -10, -10), Vec3(10, 10, 10));
      geometry->setMesh(mesh, ORenderGeometryWithNormals::FlatNormals);
    } else {
      QVector<qvd::OVertexWithNormal> corners;
      // The y coordinate alternates between 0 and 1: three vertices give (0,0), (1,1), (2,0), and
      // two give the line from (0,0) to (1,1).
      for (int k = 0; k < vertices; k++) corners.push_back({{float(k), float(k % 2), 0, 1}, {0, 0, 1, 0}});
      geometry->setVertices(corners);
    }
    node->setGeometry(geometry);
    node->setMaterial(phongMaterial(4));
    node->setDrawMode(vertices == 2 ? GL_LINES : GL_TRIANGLES);
    // The default argument is an empty function, which tests false and leaves the node's render
    // state as constructed.
    if (state) state(node->renderState);
    return node;
  });
}

// These must match the recorder's text exactly: mode in hex, then vertex count. GL_TRIANGLES is
// 0x4 and GL_LINES is 0x1.
const std::string kDrawBox = "DrawArrays 0x4 36", kDrawTriangle = "DrawArrays 0x4 3", kDrawLine = "DrawArrays 0x1 2";

// The state calls recorded between two entries.
Calls stateCallsBetween(const Calls& calls, const std::string& from, const std::string& to) {
  // Takes the first match of from, then the first match of to after it. The checks are EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  auto begin = std::find(calls.begin(), calls.end(), from);
  EXPECT_NE(begin, calls.end()) << from;
  if (begin == calls.end()) return {};
  const auto end = std::find(begin + 1, calls.end(), to);
  EXPECT_NE(end, calls.end()) << to;
  Calls between;
  // Finding a prefix at position 0 keeps only the state calls, so clears, buffer uploads, draws
  // and markers in the range are dropped. If to was not found, the range runs to the end of the
  // list, but the test has failed by then.
  for (auto call = begin + 1; call < end; ++call)
    if (call->rfind("Enable", 0) == 0 || call->rfind("Disable", 0) == 0 || call->rfind("LineWidth", 0) == 0 ||
        call->rfind("DepthFunc", 0) == 0)
      between.push_back(*call);
  return between;
}

// Each subtree is a render node with one child, both reporting to the same counts. The visible one
// therefore reaches 2 everywhere, and hiding the scene node must keep the child at 0 as well as
// its parent.
TEST_F(RendererGlTest, AHiddenSubtreeIsNeitherDrawnNorPreparedNorCalledBack) {
  FunctionalCounts visibleCounts, hiddenCounts;
  const auto withChild = [](FunctionalCounts& counts) {
    return sceneNodeWith([&counts] {
      auto node = countingRenderNode(counts);
      node->children.push_back(countingRenderNode(counts));
      return node;
    });
  };
  const auto visible = withChild(visibleCounts), hidden = withChild(hiddenCounts);
  hidden->setHidden(true);
  ORenderer renderer;
  renderer.setRootNode(rootWith({visible, hidden}));
  frame(renderer);
  EXPECT_EQ(visibleCounts.prepared, 2);
  EXPECT_EQ(visibleCounts.frameCallbacks, 2);
  // One opaque pass per node, parent and child.
  EXPECT_EQ(visibleCounts.passes, (std::vector<OSceneRenderPass>{Opacity, Opacity}));
  EXPECT_EQ(hiddenCounts.prepared, 0);
  EXPECT_EQ(hiddenCounts.frameCallbacks, 0);
  EXPECT_TRUE(hiddenCounts.passes.empty());
}

// Opacity 0.5 must move the node out of the opaque pass altogether, and the depth pass must come
// before the colour pass.
TEST_F(RendererGlTest, ATransparentNodeIsDrawnInBothTransparencyPassesOnly) {
  FunctionalCounts counts;
  const auto node = sceneNodeWith([&counts] { return countingRenderNode(counts); });
  node->setOpacity(0.5f);
  ORenderer renderer;
  renderer.setRootNode(rootWith({node}));
  frame(renderer);
  EXPECT_EQ(counts.passes, (std::vector<OSceneRenderPass>{TransparencyDepth, TransparencyColor}));
}

TEST_F(RendererGlTest, FlagsChangedDuringSyncGivesExactlyOneMoreRebuild) {
  FunctionalCounts counts;
  const auto node = std::make_shared<CallbackSceneNode>([&counts](std::shared_ptr<ORenderNode>& renderNode) {
    // The render node is created once and then reused, so later queries change the existing node
    // and the counts carry on.
    if (!renderNode) renderNode = countingRenderNode(counts);
    renderNode->setFrameCallback([](ORenderNode&, const OSceneOptions&) {});
  });
  ORenderer renderer;
  renderer.setRootNode(rootWith({node}));
  frame(renderer);
  EXPECT_EQ(counts.prepared, 1);
  // Queried again: the frame callback it sets now reaches the renderer.
  node->invalidate();
  frame(renderer);
  EXPECT_EQ(counts.prepared, 2);
  // The invalidated frame prepares once, raising the count to 2. The change made during that sync
  // costs one more rebuild here, giving 3, and the two frames after it show that the count
  // settles.
  frame(renderer);
  EXPECT_EQ(counts.prepared, 3);
  frame(renderer);
  frame(renderer);
  EXPECT_EQ(counts.prepared, 3);
}

// Preparation happens once per build of the render lists, while the frame callback runs per frame:
// two frames give 1 and 2. A forced rebuild adds one preparation, however many frames follow.
TEST_F(RendererGlTest, AFunctionalNodePreparesAgainAfterEveryRebuild) {
  FunctionalCounts counts;
  ORenderer renderer;
  renderer.setRootNode(rootWith({sceneNodeWith([&counts] { return countingRenderNode(counts); })}));
  frame(renderer);
  frame(renderer);
  EXPECT_EQ(counts.prepared, 1);
  EXPECT_EQ(counts.frameCallbacks, 2);
  renderer.rebuildRenderLists();
  frame(renderer);
  frame(renderer);
  EXPECT_EQ(counts.prepared, 2);
}

TEST_F(RendererGlTest, OnlyDifferingStateCallsAreIssued) {
  ORenderer renderer;
  renderer.setRootNode(rootWith({geometryNode(36), geometryNode(3), geometryNode(2, [](ORenderState& state) {
                                   state.lineWidth = 3;
                                   state.cullFace = false;
                                 })}));
  frame(renderer);  // prepares
  // Started after the first frame, so the list holds the calls of one settled frame without the
  // uploads.
  GlCallRecorder recorder;
  frame(renderer);
  const Calls& calls = GlCallRecorder::calls();
  // Box and triangle have equal render states, so nothing is issued between them. The line differs
  // in two settings and causes just those two calls.
  EXPECT_EQ(stateCallsBetween(calls, kDrawBox, kDrawTriangle), Calls());
  EXPECT_EQ(stateCallsBetween(calls, kDrawTriangle, kDrawLine),
            (Calls{GlCallRecorder::call("Disable", GL_CULL_FACE), "LineWidth 3.000000"}));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), kDrawBox), 1);
}

// The triangle sets no depth function of its own. Its default must still be issued, or it would
// inherit GL_ALWAYS from the box, and it must be the only call because the rest of the state
// agrees.
TEST_F(RendererGlTest, TheNodeAfterAnAlwaysNodeDrawsWithLequal) {
  ORenderer renderer;
  renderer.setRootNode(rootWith({geometryNode(36, [](ORenderState& state) { state.depthFunc = GL_ALWAYS; }),
                                 geometryNode(3)}));
  frame(renderer);
  GlCallRecorder recorder;
  frame(renderer);
  EXPECT_EQ(stateCallsBetween(GlCallRecorder::calls(), kDrawBox, kDrawTriangle),
            Calls{GlCallRecorder::call("DepthFunc", GL_LEQUAL)});
}

// The box and the triangle have equal states, yet all four calls are expected: whatever the
// functional node's callback did to the GL state is unknown to the renderer, so the values set for
// the box no longer count.
TEST_F(RendererGlTest, AfterANodeWithItsOwnStateTheNextIssuesItsWholeState) {
  const auto functional = sceneNodeWith([] {
    return std::make_shared<OFunctionalRenderNode>([](const OSceneOptions&) {},
                                                   [](const OSceneOptions&, OSceneRenderPass) {
                                                     // The callback makes no GL calls, so the marker is
                                                     // what gives its place in the list. Markers from the
                                                     // first frame are gone, because the recorder's
                                                     // constructor clears the list.
                                                     GlCallRecorder::mark("functional");
                                                   });
  });
  ORenderer renderer;
  renderer.setRootNode(rootWith({geometryNode(36), functional, geometryNode(3)}));
  frame(renderer);
  GlCallRecorder recorder;
  frame(renderer);
  EXPECT_EQ(stateCallsBetween(GlCallRecorder::calls(), "functional", kDrawTriangle),
            (Calls{GlCallRecorder::call("Enable", GL_DEPTH_TEST), GlCallRecorder::call("Enable", GL_CULL_FACE),
                   "LineWidth 1.000000", GlCallRecorder::call("DepthFunc", GL_LEQUAL)}));
}

TEST_F(RendererGlTest, AnEmptySceneStillClearsTheDepthBuffer) {
  ORenderer renderer;
  renderer.setRootNode(std::make_shared<CallbackSceneNode>());
  GlCallRecorder recorder;
  frame(renderer);
  const Calls& calls = GlCallRecorder::calls();
  // The whole mask is compared, so a clear that combined depth with other buffers would not be
  // counted.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), GlCallRecorder::call("Clear", GL_DEPTH_BUFFER_BIT)), 1);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Draw", 0) == 0; }), 0);
}

// Counts the calls the render node makes into it.
class CountingFunctionalNode : public OFunctionalRenderingSceneNode {
public:
  CountingFunctionalNode() : OFunctionalRenderingSceneNode(QStringLiteral("functional")) {}
  int initialized = 0, released = 0, updated = 0, synchronized = 0, opaqueDraws = 0;

protected:
  void initializeGL(const OSceneOptions&) override { initialized++; }
  void releaseGL() override { released++; }
  void synchronize() override { synchronized++; }
  void updateGL(const OSceneOptions&) override { updated++; }
  void renderOpacityPass(const OSceneOptions&) override { opaqueDraws++; }
  void renderTransparencyDepthPass(const OSceneOptions&) override {}
  void renderTransparencyColorPass(const OSceneOptions&) override {}
};

// The first frame initialises and updates, the second only draws. Invalidation brings one more
// synchronize and update without a new initialisation. Releasing drops the GL side, so the next
// frame does both again, ending at 2 initialisations and 3 updates.
TEST_F(RendererGlTest, FunctionalSceneNodesInitialiseOnceAndUpdateAfterInvalidation) {
  const auto node = std::make_shared<CountingFunctionalNode>();
  ORenderer renderer;
  renderer.setRootNode(rootWith({node}));
  frame(renderer);
  frame(renderer);
  EXPECT_EQ(node->initialized, 1);
  EXPECT_EQ(node->updated, 1);
  EXPECT_EQ(node->opaqueDraws, 2);
  node->invalidate();
  frame(renderer);
  EXPECT_EQ(node->updated, 2);
  EXPECT_EQ(node->synchronized, 2);
  EXPECT_EQ(node->initialized, 1);
  renderer.releaseGL();
  EXPECT_EQ(node->released, 1);
  frame(renderer);
  EXPECT_EQ(node->initialized, 2);
  EXPECT_EQ(node->updated, 3);
}

TEST_F(RendererGlTest, ReleasedGeometryIsBuiltAgainAndDrawn) {
  ORenderer renderer;
  renderer.setRootNode(rootWith({geometryNode(36)}));
  frame(renderer);
  frame(renderer);
  renderer.releaseGL();
  // Releasing marks the node for preparation instead of removing it from the lists; the next frame
  // prepares it, clears the flag and draws in the same go.
  EXPECT_TRUE(renderer.topLevelRenderNodes()[0]->hasFlag(ORenderNode::PreparePending));
  GlCallRecorder recorder;
  frame(renderer);
  const Calls& calls = GlCallRecorder::calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), kDrawBox), 1);
  EXPECT_FALSE(renderer.topLevelRenderNodes()[0]->hasFlag(ORenderNode::PreparePending));
}

TEST_F(RendererGlTest, ChangedVerticesAreUploadedAtTheNextFrameOnly) {
  auto geometry = std::make_shared<ORenderGeometryWithNormals>();
  const qvd::OVertexWithNormal corner{{0, 0, 0, 1}, {0, 0, 1, 0}};
  // A vertex is two vectors of four floats, 32 bytes, so three corners upload 96 bytes and six
  // upload 192.
  geometry->setVertices({corner, corner, corner});
  ORenderer renderer;
  // The lambda shares ownership of the geometry, so the test can later change the very object that
  // the render node draws.
  renderer.setRootNode(rootWith({sceneNodeWith([geometry] {
    auto node = std::make_shared<OGeometryRenderNode>();
    node->setGeometry(geometry);
    node->setMaterial(phongMaterial(4));
    node->setDrawMode(GL_TRIANGLES);
    return node;
  })}));
  // Installed before the first frame, since that is when the first upload happens.
  GlCallRecorder recorder;
  Calls& calls = GlCallRecorder::calls();
  const auto uploads = [&calls] {
    return std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("BufferData", 0) == 0; });
  };
  frame(renderer);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "BufferData 96"), 1);
  // Emptied between phases so that each count covers only the frames that follow.
  calls.clear();
  frame(renderer);
  frame(renderer);
  EXPECT_EQ(uploads(), 0);
  // The scene node is not invalidated: new vertices in the geometry alone must lead to one upload
  // and a draw with the new count.
  geometry->setVertices({corner, corner, corner, corner, corner, corner});
  frame(renderer);
  EXPECT_EQ(uploads(), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "BufferData 192"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "DrawArrays 0x4 6"), 1);
  calls.clear();
  frame(renderer);
  EXPECT_EQ(uploads(), 0);
}

}  // namespace

// The renderer's lists and re-queries, without drawing.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "scene/OGeometryRenderNode.h"
#include "scene/ORenderMaterial.h"
#include "scene/ORenderer.h"
#include "scene/OSceneOptions.h"
#include "scene_test_nodes.h"

namespace {

std::shared_ptr<ORenderNode> geometryNodeWith(const std::shared_ptr<ORenderMaterial>& material) {
  auto node = std::make_shared<OGeometryRenderNode>();
  node->setMaterial(material);
  return node;
}

// A root without a render node and the given children.
std::shared_ptr<CallbackSceneNode> rootWith(const std::vector<std::shared_ptr<OSceneNode>>& children) {
  auto root = std::make_shared<CallbackSceneNode>();
  for (const auto& child : children) root->addChild(child);
  return root;
}

TEST(RendererTest, ConsecutiveNodesOfOneMaterialShareABatch) {
  const auto a = std::make_shared<ORenderMaterial>(), b = std::make_shared<ORenderMaterial>();
  std::vector<std::shared_ptr<OSceneNode>> nodes;
  for (const auto& material : {a, a, b, a}) nodes.push_back(sceneNodeWith([material] { return geometryNodeWith(material); }));
  ORenderer renderer;
  renderer.setRootNode(rootWith(nodes));
  renderer.sync(OSceneOptions());

  const auto& batches = renderer.passLists().at(Opacity).batches();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].material, a);
  EXPECT_EQ(batches[1].material, b);
  EXPECT_EQ(batches[2].material, a);
  EXPECT_EQ(batches[0].nodes.size(), 2u);
  EXPECT_EQ(batches[1].nodes.size(), 1u);
  EXPECT_EQ(batches[2].nodes.size(), 1u);
  // Scene order is kept within and across batches.
  EXPECT_EQ(batches[0].nodes[0], renderer.topLevelRenderNodes()[0]);
  EXPECT_EQ(batches[0].nodes[1], renderer.topLevelRenderNodes()[1]);
  EXPECT_EQ(batches[2].nodes[0], renderer.topLevelRenderNodes()[3]);
  for (OSceneRenderPass pass : {TransparencyDepth, TransparencyColor}) {
    ASSERT_EQ(renderer.passLists().at(pass).batches().size(), 1u);
    EXPECT_TRUE(renderer.passLists().at(pass).batches()[0].nodes.empty());
  }
}

TEST(RendererTest, AnEmptySceneStillHasOneEmptyBatchPerPass) {
  ORenderer renderer;
  renderer.setRootNode(std::make_shared<CallbackSceneNode>());
  renderer.sync(OSceneOptions());
  ASSERT_EQ(renderer.passLists().size(), 3u);
  for (const auto& [pass, list] : renderer.passLists()) {
    ASSERT_EQ(list.batches().size(), 1u) << pass;
    EXPECT_TRUE(list.batches()[0].nodes.empty());
  }
}

TEST(RendererTest, TransparentAndHiddenNodesAndTheirChildren) {
  FunctionalCounts counts;
  const auto material = std::make_shared<ORenderMaterial>();
  const auto transparent = sceneNodeWith([&] {
    auto node = countingRenderNode(counts);
    node->children.push_back(geometryNodeWith(material));
    return node;
  });
  const auto hidden = sceneNodeWith([&] {
    auto node = countingRenderNode(counts);
    node->children.push_back(geometryNodeWith(material));
    return node;
  });
  transparent->setOpacity(0.5f);
  hidden->setHidden(true);
  ORenderer renderer;
  renderer.setRootNode(rootWith({transparent, hidden}));
  renderer.sync(OSceneOptions());

  EXPECT_TRUE(renderer.passLists().at(Opacity).batches()[0].nodes.empty());
  for (OSceneRenderPass pass : {TransparencyDepth, TransparencyColor}) {
    SCOPED_TRACE(pass);
    const auto& batches = renderer.passLists().at(pass).batches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].nodes.front(), renderer.topLevelRenderNodes()[0]);
    EXPECT_EQ(batches[1].material, material);
    EXPECT_TRUE(batches[1].nodes.front()->hasFlag(ORenderNode::Transparent));
  }
  const auto hiddenChild = renderer.topLevelRenderNodes()[1]->children[0];
  EXPECT_TRUE(hiddenChild->hasFlag(ORenderNode::Hidden));
}

TEST(RendererTest, ANodeInvalidatedTwiceIsQueriedOnce) {
  const auto a = sceneNodeWith([] { return std::make_shared<ORenderNode>(); });
  const auto b = sceneNodeWith([] { return std::make_shared<ORenderNode>(); });
  ORenderer renderer;
  renderer.setRootNode(rootWith({a, b}));
  renderer.sync(OSceneOptions());
  QSignalSpy requests(&renderer, &ORenderer::syncRequested);
  a->invalidate();
  a->setLocalTranslation(geode::Vec3(1, 0, 0));
  renderer.sync(OSceneOptions());
  EXPECT_EQ(a->updateCount, 2);
  EXPECT_EQ(b->updateCount, 1);
  EXPECT_EQ(requests.count(), 2);
  renderer.sync(OSceneOptions());
  EXPECT_EQ(a->updateCount, 2);
}

TEST(RendererTest, AReplacedRenderNodeKeepsItsPlace) {
  bool replace = false, drop = false;
  const auto first = sceneNodeWith([] { return std::make_shared<ORenderNode>(); });
  const auto changing = std::make_shared<CallbackSceneNode>([&](std::shared_ptr<ORenderNode>& node) {
    if (!node || replace) node = std::make_shared<ORenderNode>();
    if (drop) node.reset();
  });
  const auto last = sceneNodeWith([] { return std::make_shared<ORenderNode>(); });
  ORenderer renderer;
  renderer.setRootNode(rootWith({first, changing, last}));
  renderer.sync(OSceneOptions());
  const auto before = renderer.topLevelRenderNodes();
  ASSERT_EQ(before.size(), 3u);

  replace = true;
  changing->invalidate();
  renderer.sync(OSceneOptions());
  const auto after = renderer.topLevelRenderNodes();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_NE(after[1], before[1]);
  EXPECT_EQ(after[1]->sceneNode(), changing);
  EXPECT_EQ(after[2], before[2]);
  EXPECT_EQ(renderer.passLists().at(Opacity).batches()[0].nodes[1], after[1]);

  drop = true;
  changing->invalidate();
  renderer.sync(OSceneOptions());
  EXPECT_EQ(renderer.topLevelRenderNodes(), (std::vector<std::shared_ptr<ORenderNode>>{before[0], before[2]}));
}

TEST(RendererTest, StructureChangesQueryTheWholeSceneAgain) {
  const auto a = sceneNodeWith([] { return std::make_shared<ORenderNode>(); });
  const auto root = rootWith({a});
  ORenderer renderer;
  renderer.setRootNode(root);
  renderer.sync(OSceneOptions());
  auto b = sceneNodeWith([] { return std::make_shared<ORenderNode>(); });
  root->addChild(b);
  renderer.sync(OSceneOptions());
  EXPECT_EQ(a->updateCount, 2);
  ASSERT_EQ(renderer.topLevelRenderNodes().size(), 2u);
  EXPECT_EQ(renderer.topLevelRenderNodes()[1]->sceneNode(), b);

  // A removed node is let go: its render node does not keep it alive.
  std::weak_ptr<OSceneNode> gone = b;
  root->removeChild(b);
  b.reset();
  EXPECT_TRUE(gone.expired());
  renderer.sync(OSceneOptions());
  EXPECT_EQ(renderer.topLevelRenderNodes().size(), 1u);
}

TEST(RendererTest, SignalsFromANodeWithoutOwnerAreIgnored) {
  ORenderer renderer;
  renderer.setRootNode(std::make_shared<CallbackSceneNode>());
  renderer.sync(OSceneOptions());
  CallbackSceneNode unowned;
  QObject::connect(&unowned, &OSceneNode::invalidated, &renderer, &ORenderer::onSceneNodeInvalidated);
  QSignalSpy requests(&renderer, &ORenderer::syncRequested);
  unowned.invalidate();
  EXPECT_EQ(requests.count(), 0);
  renderer.sync(OSceneOptions());
  EXPECT_EQ(unowned.updateCount, 0);
}

TEST(RendererTest, RenderNodeFlags) {
  const auto owner = std::make_shared<CallbackSceneNode>();
  OGeometryRenderNode node;
  EXPECT_TRUE(node.renderState.depthTest);
  EXPECT_TRUE(node.renderState.cullFace);
  EXPECT_EQ(node.renderState.depthFunc, GLenum(GL_LEQUAL));
  EXPECT_EQ(node.renderState.lineWidth, 1.0f);
  EXPECT_TRUE(node.hasFlag(ORenderNode::PreparePending));
  QSignalSpy spy(&node, &ORenderNode::flagsChanged);
  node.attachSceneNode(owner);
  EXPECT_EQ(spy.count(), 0);
  node.setFrameCallback([](ORenderNode&, const OSceneOptions&) {});
  node.setFrameCallback([](ORenderNode&, const OSceneOptions&) {});
  EXPECT_EQ(spy.count(), 2);
  EXPECT_TRUE(node.hasFlag(ORenderNode::FrameCallback));
  node.setFrameCallback({});
  EXPECT_FALSE(node.hasFlag(ORenderNode::FrameCallback));
  owner->setOpacity(0.0f);
  node.refreshFlags();
  EXPECT_TRUE(node.hasFlag(ORenderNode::Hidden));
  EXPECT_TRUE(node.hasFlag(ORenderNode::Transparent));
}

}  // namespace

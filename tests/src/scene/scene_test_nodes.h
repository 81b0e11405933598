// Scene nodes for renderer tests: what updateRenderNode does is given as a
// function, and the calls are counted.
#pragma once

#include <functional>
#include <memory>

#include "scene/ORenderNode.h"
#include "scene/OSceneNode.h"

class CallbackSceneNode : public OSceneNode {
public:
  using Update = std::function<void(std::shared_ptr<ORenderNode>&)>;

  explicit CallbackSceneNode(Update update = {}, const QString& name = QStringLiteral("test"))
      : OSceneNode(name), update(std::move(update)) {}

  void updateRenderNode(std::shared_ptr<ORenderNode>& renderNode, const OSceneOptions&) override {
    updateCount++;
    if (update) update(renderNode);
  }

  Update update;
  int updateCount = 0;
};

// Counts what the renderer asks of a functional render node.
struct FunctionalCounts {
  int prepared = 0;
  int frameCallbacks = 0;
  std::vector<OSceneRenderPass> passes;
};

// A functional render node that counts into the record, with a frame callback.
inline std::shared_ptr<OFunctionalRenderNode> countingRenderNode(FunctionalCounts& counts) {
  auto node = std::make_shared<OFunctionalRenderNode>(
      [&counts](const OSceneOptions&) { counts.prepared++; },
      [&counts](const OSceneOptions&, OSceneRenderPass pass) { counts.passes.push_back(pass); });
  node->setFrameCallback([&counts](ORenderNode&, const OSceneOptions&) { counts.frameCallbacks++; });
  return node;
}

// A node whose render node is made once by the factory.
inline std::shared_ptr<CallbackSceneNode> sceneNodeWith(std::function<std::shared_ptr<ORenderNode>()> make) {
  return std::make_shared<CallbackSceneNode>([make](std::shared_ptr<ORenderNode>& renderNode) {
    if (!renderNode) renderNode = make();
  });
}

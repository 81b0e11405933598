// The scene of the toolpath preview tests and benchmarks: a stock and its
// cut-stock node below a background root, a renderer over them and an
// offscreen OpenGL target of the picture's size. Its user places the stock
// and the camera in the options. Links scene, test_support_gl and
// test_support_user_folders.
#pragma once

#include <QSize>
#include <memory>
#include <vector>

#include "scene/OBackgroundNode.h"
#include "scene/OCutStockNode.h"
#include "scene/OGCodePreviewNode.h"
#include "scene/OMillScene.h"
#include "scene/ORenderer.h"
#include "support/gl_test_context.h"
#include "support/user_folders.h"

struct CutPreviewScene {
  CutPreviewScene(QSize size, const geode::Vec3& stockSize) : target(size) {
    stock.setSize(stockSize);
    cutStock = std::make_shared<OCutStockNode>(&view, "Stock");
    cutStock->setStock(&stock);
    root->addChild(cutStock);
    renderer.setRootNode(root);
    options.viewportSize = geode::Vec2i(size.width(), size.height());
  }

  // A preview of the program below the root, cutting into the stock, listed
  // in the options as the view lists a workplan's.
  std::shared_ptr<OGCodePreviewNode> addPreview(std::vector<qvd::GCodeBlock> blocks, const PreviewToolShape& shape) {
    auto preview = std::make_shared<OGCodePreviewNode>();
    preview->setToolShape(shape);
    preview->setBlocks(qvd::SharedBlocks(std::move(blocks)));
    preview->setStockNode(cutStock);
    root->addChild(preview);
    options.gcodePreviews.insert(reinterpret_cast<const OWorkplan*>(preview.get()), preview);
    return preview;
  }

  // A frame; when it started simulations of listed previews, waits for them
  // and draws again with their results, as the view's next frame would.
  void frame() {
    drawFrame();
    bool simulated = false;
    for (const auto& preview : options.gcodePreviews) simulated = preview->waitForRun() || simulated;
    if (simulated) drawFrame();
  }
  // One frame, finished on the GPU.
  void drawFrame() {
    renderer.sync(options);
    renderer.render(options);
    target.gl().glFinish();
  }

  UserFolders folders;
  GlTestContext target;
  OMillScene view;
  OMillStock stock;
  std::shared_ptr<OSceneNode> root = std::make_shared<OBackgroundNode>();
  std::shared_ptr<OCutStockNode> cutStock;
  ORenderer renderer;
  OSceneOptions options;
};

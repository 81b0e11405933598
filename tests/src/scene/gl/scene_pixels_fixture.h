// A 256 x 256 framebuffer seen from straight above with 1 mm per pixel,
// one frame of a scene through the renderer, and the Phong colour the
// shaders give a top face. The pictures are kept in the test's working folder.
#pragma once

#include <QImage>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "phong_reference.h"
#include "scene/OBackgroundNode.h"
#include "scene/ORenderer.h"
#include "scene/OSceneOptions.h"
#include "scene/PhongMaterial.h"
#include "support/gl_test_context.h"

namespace scene_pixels {

using geode::Vec3;
using Pixel = std::array<std::uint8_t, 4>;

constexpr int kSize = 256;
const Vec3 kSky(0x7F, 0x87, 0x91), kGround(0xAA, 0x9C, 0x8B);

class ScenePixelsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(m_target.failure(), "");
    m_options.viewportSize = geode::Vec2i(kSize, kSize);
    m_options.camera = std::make_shared<OCamera>(0, 0, 0, 0, 0, kSize);
    m_options.camera->setViewport(0, 0, kSize, kSize);
  }
  void TearDown() override { EXPECT_EQ(m_target.takeErrors(), std::vector<GLenum>()) << "glGetError after the frame"; }

  // One frame of the scene on a fresh renderer; the picture goes to the file.
  void draw(const std::shared_ptr<OSceneNode>& root, const char* picture) {
    ORenderer renderer;
    renderer.setRootNode(root);
    renderer.sync(m_options);
    renderer.render(m_options);
    m_target.framebuffer().toImage().save(QString::fromLatin1(picture));
  }
  // Background at the root, the nodes under it.
  std::shared_ptr<OSceneNode> scene(const std::vector<std::shared_ptr<OSceneNode>>& nodes) {
    auto root = std::make_shared<OBackgroundNode>();
    for (const auto& node : nodes) root->addChild(node);
    return root;
  }
  Pixel pixel(int x, int y) { return m_target.pixel(x, y); }
  // The framebuffer pixel under a world point (framebuffer rows from the bottom).
  Pixel pixelAt(const Vec3& world, int dx = 0, int dy = 0) {
    const Vec3 window = m_options.camera->project(world);
    return pixel(int(std::floor(window.x)) + dx, kSize - 1 - int(std::floor(window.y)) + dy);
  }
  // The Phong colour of a face point with the world normal, as the shaders
  // compute it (they see position and normal after the view matrix).
  Vec3 faceColour(int materialKind, const Vec3& world, const Vec3& normal) {
    const OMatrix4 view = m_options.camera->viewMatrix();
    const Vec3 inView = view.homogeneous_times(world);
    const Vec3 normalInView = view.homogeneous_times(world + normal) - inView;
    return phongColour(materialPreset(materialKind), inView, normalInView, m_options.lightPosition(),
                       m_options.camera->eyePosition()) * 255.0;
  }
  Vec3 topFaceColour(int materialKind, const Vec3& world) { return faceColour(materialKind, world, Vec3(0, 0, 1)); }

  GlTestContext m_target{QSize(kSize, kSize)};
  OSceneOptions m_options;
};

inline void expectColour(const Pixel& actual, const Vec3& expected, double tolerance) {
  for (int c = 0; c < 3; c++)
    EXPECT_NEAR(actual[c], std::clamp(expected[c], 0.0, 255.0), tolerance) << "channel " << c;
}

inline Vec3 rgb(const Pixel& p) { return Vec3(p[0], p[1], p[2]); }

}  // namespace scene_pixels

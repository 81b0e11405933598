// What the background and mesh nodes put on the screen, through the
// renderer, into a 256 x 256 framebuffer seen from straight above with
// 1 mm per pixel. The pictures are kept in the test's working folder.
#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>

#include "phong_reference.h"
#include "scene/OBackgroundNode.h"
#include "scene/OGeometryRenderNode.h"
#include "scene/OMeshNode.h"
#include "scene/ORenderGeometryWithNormals.h"
#include "scene/ORenderer.h"
#include "scene/OSceneOptions.h"
#include "scene/PhongMaterial.h"
#include "../scene_test_nodes.h"
#include "support/gl_test_context.h"

namespace {

using geode::Vec3;
using Pixel = std::array<std::uint8_t, 4>;

constexpr int kSize = 256;
const Vec3 kSky(0x7F, 0x87, 0x91), kGround(0xAA, 0x9C, 0x8B);

class ScenePixelsGlTest : public ::testing::Test {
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
  // The Phong colour of a top face point (normal +z) as the shaders compute it.
  Vec3 topFaceColour(int materialKind, const Vec3& world) {
    const Vec3 inView = m_options.camera->viewMatrix().homogeneous_times(world);
    return phongColour(materialPreset(materialKind), inView, Vec3(0, 0, 1), m_options.lightPosition(),
                       m_options.camera->eyePosition()) * 255.0;
  }

  GlTestContext m_target{QSize(kSize, kSize)};
  OSceneOptions m_options;
};

void expectColour(const Pixel& actual, const Vec3& expected, double tolerance) {
  for (int c = 0; c < 3; c++)
    EXPECT_NEAR(actual[c], std::clamp(expected[c], 0.0, 255.0), tolerance) << "channel " << c;
}

Vec3 rgb(const Pixel& p) { return Vec3(p[0], p[1], p[2]); }

std::shared_ptr<OMeshNode> box(const Vec3& min, const Vec3& max, int materialKind, float opacity = 1) {
  auto node = std::make_shared<OMeshNode>(std::make_unique<OMeshModel>(min, max), materialKind, "box");
  node->setOpacity(opacity);
  return node;
}

TEST_F(ScenePixelsGlTest, BackgroundRunsFromGroundToSky) {
  draw(scene({}), "scene_background.png");
  for (int x : {0, 100, kSize - 1}) {
    SCOPED_TRACE(x);
    expectColour(pixel(x, 0), kGround, 1);
    expectColour(pixel(x, kSize - 1), kSky, 1);
    const Vec3 middle = (rgb(pixel(x, kSize / 2 - 1)) + rgb(pixel(x, kSize / 2))) / 2;
    expectColour({std::uint8_t(std::lround(middle.x)), std::uint8_t(std::lround(middle.y)),
                  std::uint8_t(std::lround(middle.z)), 255},
                 (kSky + kGround) / 2, 1);
    EXPECT_EQ(pixel(x, 0)[3], 255);
  }
  // The camera does not move the backdrop.
  m_options.camera->orbit(40, Vec3(0, 0, 0));
  m_options.camera->tilt(30, Vec3(0, 0, 0));
  draw(scene({}), "scene_background_turned.png");
  expectColour(pixel(5, 0), kGround, 1);
  expectColour(pixel(5, kSize - 1), kSky, 1);
}

TEST_F(ScenePixelsGlTest, ABoxCoversThePixelsItsCornersProjectTo) {
  draw(scene({box(Vec3(-60, -40, 0), Vec3(50, 30, 10), 5)}), "scene_box.png");
  struct Corner {
    Vec3 world;
    int inwardX, inwardY;
  };
  const Corner kCorners[] = {{Vec3(-60, -40, 10), 1, 1}, {Vec3(50, -40, 10), -1, 1},
                             {Vec3(-60, 30, 10), 1, -1}, {Vec3(50, 30, 10), -1, -1}};
  for (const Corner& corner : kCorners) {
    SCOPED_TRACE(corner.world);
    const Vec3 inside = corner.world + Vec3(corner.inwardX, corner.inwardY, 0) * 2;
    expectColour(pixelAt(inside), topFaceColour(5, inside), 2);
    // Two pixels outside the corner the backdrop shows.
    const Pixel outside = pixelAt(corner.world - Vec3(corner.inwardX, corner.inwardY, 0) * 2);
    EXPECT_GT(outside[0], outside[2] - 40) << "backdrop";
    EXPECT_GT(std::abs(int(outside[0]) - int(pixelAt(inside)[0])), 8);
  }
}

TEST_F(ScenePixelsGlTest, HalfTransparentBoxesBehindLeaveNoTraceAndInFrontBlend) {
  const Vec3 centre(0, 0, 10);
  draw(scene({box(Vec3(-20, -20, 0), Vec3(20, 20, 10), 5)}), "scene_opaque.png");
  const Pixel opaque = pixelAt(centre);
  draw(scene({box(Vec3(-40, -40, 20), Vec3(40, 40, 30), 0)}), "scene_front_alone.png");
  const Pixel front = pixelAt(centre);

  draw(scene({box(Vec3(-20, -20, 0), Vec3(20, 20, 10), 5), box(Vec3(-40, -40, -30), Vec3(40, 40, -20), 0, 0.5f)}),
       "scene_behind.png");
  EXPECT_EQ(pixelAt(centre), opaque);
  // Beside the opaque box the one behind shows through.
  const Pixel beside = pixelAt(Vec3(30, 0, 0));
  draw(scene({}), "scene_background.png");
  EXPECT_NE(beside, pixelAt(Vec3(30, 0, 0)));

  draw(scene({box(Vec3(-20, -20, 0), Vec3(20, 20, 10), 5), box(Vec3(-40, -40, 20), Vec3(40, 40, 30), 0, 0.5f)}),
       "scene_in_front.png");
  expectColour(pixelAt(centre), (rgb(front) + rgb(opaque)) / 2, 2);
}

TEST_F(ScenePixelsGlTest, LinesThreeWideCoverThreePixels) {
  const auto line = sceneNodeWith([] {
    auto node = std::make_shared<OGeometryRenderNode>();
    auto geometry = std::make_shared<ORenderGeometryWithNormals>();
    // Along a row's centre line: 1 mm is 1 pixel and y = 0 is a row boundary.
    geometry->setVertices({{{-100, 0.5f, 5, 1}, {0, 0, 1, 0}}, {{100, 0.5f, 5, 1}, {0, 0, 1, 0}}});
    node->setGeometry(geometry);
    node->setMaterial(phongMaterial(4));
    node->setDrawMode(GL_LINES);
    node->renderState.lineWidth = 3;
    return node;
  });
  draw(scene({}), "scene_background.png");
  std::vector<Pixel> backdrop;
  for (int y = 0; y < kSize; y++) backdrop.push_back(pixel(kSize / 2, y));
  draw(scene({line}), "scene_line.png");
  std::vector<int> covered;
  for (int y = 0; y < kSize; y++) {
    const Pixel p = pixel(kSize / 2, y);
    for (int c = 0; c < 3; c++) {
      if (std::abs(int(p[c]) - int(backdrop[y][c])) > 3) {
        covered.push_back(y);
        break;
      }
    }
  }
  EXPECT_EQ(covered, (std::vector<int>{127, 128, 129}));
}

}  // namespace

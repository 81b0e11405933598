// What the background and mesh nodes put on the screen, through the
// renderer, into a 256 x 256 framebuffer seen from straight above with
// 1 mm per pixel. The pictures are kept in the test's working folder.
#include <cstdlib>

#include "scene/OGeometryRenderNode.h"
#include "scene/OMeshNode.h"
#include "scene/ORenderGeometryWithNormals.h"
#include "scene_pixels_fixture.h"
#include "../scene_test_nodes.h"

namespace {

using namespace scene_pixels;
using ScenePixelsGlTest = ScenePixelsFixture;

// The node takes over the mesh made here. Opacity defaults to 1, so a call that names no opacity
// gives a solid box.
std::shared_ptr<OMeshNode> box(const Vec3& min, const Vec3& max, int materialKind, float opacity = 1) {
  auto node = std::make_shared<OMeshNode>(std::make_unique<OMeshModel>(min, max), materialKind, "box");
  node->setOpacity(opacity);
  return node;
}

TEST_F(ScenePixelsGlTest, BackgroundRunsFromGroundToSky) {
  draw(scene({}), "scene_background.png");
  // The left edge, a column between and the right edge (255) must agree: the gradient runs along y
  // alone.
  for (int x : {0, 100, kSize - 1}) {
    SCOPED_TRACE(x);
    expectColour(pixel(x, 0), kGround, 1);
    expectColour(pixel(x, kSize - 1), kSky, 1);
    // With 256 rows the exact middle lies between rows 127 and 128, so the mean of both is
    // compared with the mean of the end colours. For red that is (0x7F + 0xAA) / 2 = (127 + 170) /
    // 2 = 148.5.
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
  // The signs point from a corner into the box. From (-60, -40) the inner sample is (-58, -38) and
  // the outer one (-62, -42). The height 10 is that of the top face, the one seen from above.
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
  // The two solid pictures give the reference colours: the lower box by itself and the upper box
  // by itself. The half transparent cases below are measured against them.
  draw(scene({box(Vec3(-20, -20, 0), Vec3(20, 20, 10), 5)}), "scene_opaque.png");
  const Pixel opaque = pixelAt(centre);
  draw(scene({box(Vec3(-40, -40, 20), Vec3(40, 40, 30), 0)}), "scene_front_alone.png");
  const Pixel front = pixelAt(centre);

  // The second box spans z = -30 to -20, below the opaque one, so from above it must lose the
  // depth test at the centre.
  draw(scene({box(Vec3(-20, -20, 0), Vec3(20, 20, 10), 5), box(Vec3(-40, -40, -30), Vec3(40, 40, -20), 0, 0.5f)}),
       "scene_behind.png");
  EXPECT_EQ(pixelAt(centre), opaque);
  // Beside the opaque box the one behind shows through.
  const Pixel beside = pixelAt(Vec3(30, 0, 0));
  // This draws into the same framebuffer, so the pixel beside the box had to be read first.
  draw(scene({}), "scene_background.png");
  EXPECT_NE(beside, pixelAt(Vec3(30, 0, 0)));

  draw(scene({box(Vec3(-20, -20, 0), Vec3(20, 20, 10), 5), box(Vec3(-40, -40, 20), Vec3(40, 40, 30), 0, 0.5f)}),
       "scene_in_front.png");
  // At opacity 0.5 the result is half the front box's colour and half of what lies under it, which
  // is the mean.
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
  // The line runs from x = -100 to 100, so the middle column crosses it. This column is kept as it
  // looks without the line, because the gradient differs from row to row.
  for (int y = 0; y < kSize; y++) backdrop.push_back(pixel(kSize / 2, y));
  draw(scene({line}), "scene_line.png");
  std::vector<int> covered;
  for (int y = 0; y < kSize; y++) {
    const Pixel p = pixel(kSize / 2, y);
    for (int c = 0; c < 3; c++) {
      // The first channel that differs by more than 3 settles the row, and the break keeps it from
      // being listed twice. The line's centre at y = 0.5 lies in row 128 from the bottom, so a
      // width of 3 adds rows 127 and 129.
      if (std::abs(int(p[c]) - int(backdrop[y][c])) > 3) {
        covered.push_back(y);
        break;
      }
    }
  }
  EXPECT_EQ(covered, (std::vector<int>{127, 128, 129}));
}

}  // namespace

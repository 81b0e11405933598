// The toolpath previews and the cut stock on Mesa: the height map read back
// against a brute-force evaluation of the tool sweeping over each texel, and
// the pictures of a known program seen from straight above. The pictures
// are kept in the test's working folder.
#include <QImage>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "libraries/OLaminate.h"
#include "motion/gcode_parser.h"
#include "support/cut_preview_scene.h"

namespace {

using geode::Vec3;
using Pixel = std::array<std::uint8_t, 4>;

constexpr int kPicture = 256;
constexpr double kInf = std::numeric_limits<double>::infinity();
// Stock 40 x 30 x 10 mm with its top at z 0.
const Vec3 kStockCorner(0, 0, -10);
const Vec3 kPreviewStockSize(40, 30, 10);

// Height of the tool's surface at horizontal distance d from its axis, above the tip.
double surfaceAbove(const PreviewToolShape& shape, double d) {
  const double R = shape.radius;
  switch (shape.kind) {
  case CutterShape::FlatEnd: return d <= R ? 0 : kInf;
  case CutterShape::BallEnd: return d <= R ? R - std::sqrt(R * R - d * d) : kInf;
  case CutterShape::Tapered: return d < R ? std::max(d - shape.tipRadius, 0.0) * shape.slope : kInf;
  default: return kInf;
  }
}

// The lowest height the tool reaches over the point during the program's
// straight moves, by stepping along each move: independent of the shader's
// closed forms.
double lowestTool(const std::vector<StockCutVertex>& cuts, const PreviewToolShape& shape, double x, double y) {
  double lowest = kInf;
  for (std::size_t i = 0; i < cuts.size(); i += 6) {
    const StockCutVertex& c = cuts[i];
    const double minX = std::min(c.startX, c.endX) - shape.radius, maxX = std::max(c.startX, c.endX) + shape.radius;
    const double minY = std::min(c.startY, c.endY) - shape.radius, maxY = std::max(c.startY, c.endY) + shape.radius;
    if (x < minX || x > maxX || y < minY || y > maxY) continue;
    // Only where the tool's axis passes within R of the point, and at both ends.
    const double vx = c.endX - c.startX, vy = c.endY - c.startY, vv = vx * vx + vy * vy;
    double t0 = 0, t1 = 1;
    if (vv > 0) {
      const double along = ((x - c.startX) * vx + (y - c.startY) * vy) / vv;
      const double across = std::hypot(x - (c.startX + along * vx), y - (c.startY + along * vy));
      if (across > shape.radius) continue;
      const double half = std::sqrt(shape.radius * shape.radius - across * across) / std::sqrt(vv);
      t0 = std::max(0.0, along - half);
      t1 = std::min(1.0, along + half);
      if (t1 < t0) t0 = t1 = 0;  // only the ends can reach the point
    }
    constexpr int kSteps = 200;
    for (int s = -1; s <= kSteps + 1; s++) {
      const double t = s < 0 ? 0.0 : s > kSteps ? 1.0 : t0 + (t1 - t0) * s / kSteps;
      const double tx = c.startX + t * vx, ty = c.startY + t * vy;
      const double tz = c.startZ + t * (c.endZ - c.startZ);
      lowest = std::min(lowest, tz + surfaceAbove(shape, std::hypot(x - tx, y - ty)));
    }
  }
  return lowest;
}

// The cut fraction the map should hold for a lowest tool height.
double expectedRed(double height) {
  const double top = kStockCorner.z + kPreviewStockSize.z;
  if (!(height < top)) return 0;
  return std::min((top - height) / kPreviewStockSize.z * 0.95, 1.0);
}

class CutPreviewGlTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(m_scene.target.failure(), "");
    ASSERT_TRUE(OCutStockNode::hasRequiredExtensions());
    m_scene.cutStock->setLocalTranslation(kStockCorner);
    m_scene.options.stockFrame = geode::Frame3(kStockCorner);
    m_scene.options.stockSize = kPreviewStockSize;
    // Straight down on the stock's centre, 50 mm across the picture.
    m_scene.options.camera = std::make_shared<OCamera>(20, 15, 0, 0, 0, 50);
    m_scene.options.camera->setViewport(0, 0, kPicture, kPicture);
  }
  void TearDown() override {
    EXPECT_EQ(m_scene.target.takeErrors(), std::vector<GLenum>()) << "glGetError after the frame";
  }

  std::shared_ptr<OGCodePreviewNode> addPreview(const std::string& program, const PreviewToolShape& shape) {
    return m_scene.addPreview(qvd::parse_gcode(program), shape);
  }

  // Frames until the stock has drawn every queued cut (the cuts of one frame
  // are bounded by time, so loaded cores may need more than one); the last
  // picture goes to the file when one is named.
  void frame(const char* picture = nullptr) {
    m_scene.frame();
    // Each frame draws a slice at least: a bound far above any program here.
    for (int more = 0; m_scene.cutStock->isDrawingCuts() && more < 1000; more++) m_scene.frame();
    if (picture) m_scene.target.framebuffer().toImage().save(QString::fromLatin1(picture));
  }

  // The height map's red channel, row by row from the stock's lower corner.
  std::vector<float> heightmap() {
    QOpenGLFramebufferObject* map = m_scene.cutStock->framebuffer();
    if (!map) return {};
    const int n = map->width();
    std::vector<float> red(std::size_t(n) * n);
    map->bind();
    m_scene.target.gl().glReadPixels(0, 0, n, n, GL_RED, GL_FLOAT, red.data());
    m_scene.target.framebuffer().bind();
    return red;
  }

  // Every texel of the map lies between the least and the greatest expected
  // value of its 3 x 3 neighbourhood (the texel ring), within the tolerance.
  void expectMapMatches(const std::vector<StockCutVertex>& cuts, const PreviewToolShape& shape, double tolerance) {
    const std::vector<float> map = heightmap();
    const int n = int(std::lround(std::sqrt(double(map.size()))));
    ASSERT_EQ(n, 1024);
    std::vector<double> expected(map.size());
    for (int j = 0; j < n; j++)
      for (int i = 0; i < n; i++) {
        const double x = kStockCorner.x + (i + 0.5) / n * kPreviewStockSize.x;
        const double y = kStockCorner.y + (j + 0.5) / n * kPreviewStockSize.y;
        expected[std::size_t(j) * n + i] = expectedRed(lowestTool(cuts, shape, x, y));
      }
    int mismatches = 0;
    for (int j = 0; j < n; j++)
      for (int i = 0; i < n; i++) {
        double low = 2, high = -1;
        for (int dj = -1; dj <= 1; dj++)
          for (int di = -1; di <= 1; di++) {
            const int ii = std::clamp(i + di, 0, n - 1), jj = std::clamp(j + dj, 0, n - 1);
            low = std::min(low, expected[std::size_t(jj) * n + ii]);
            high = std::max(high, expected[std::size_t(jj) * n + ii]);
          }
        const double actual = map[std::size_t(j) * n + i];
        if (actual < low - tolerance || actual > high + tolerance) {
          if (++mismatches <= 5)
            ADD_FAILURE() << "texel (" << i << ", " << j << "): " << actual << " not in [" << low << ", " << high << "]";
        }
      }
    EXPECT_EQ(mismatches, 0);
  }

  std::vector<StockCutVertex> recordedCuts(const std::string& program, const PreviewToolShape& shape) {
    GCodePreviewInput input;
    input.toolRadius = shape.radius;
    return recordGCodePreview(qvd::SharedBlocks(qvd::parse_gcode(program)), input).cuts;
  }

  Pixel pixelAt(const Vec3& world) {
    const Vec3 window = m_scene.options.camera->project(world);
    return m_scene.target.pixel(int(std::floor(window.x)), kPicture - 1 - int(std::floor(window.y)));
  }

  // Whether a pixel within two of the point's pixel passes the test.
  template<class Test> bool anyPixelNear(const Vec3& world, Test test) {
    const Vec3 window = m_scene.options.camera->project(world);
    const int x = int(std::floor(window.x)), y = kPicture - 1 - int(std::floor(window.y));
    for (int dy = -2; dy <= 2; dy++)
      for (int dx = -2; dx <= 2; dx++)
        if (test(m_scene.target.pixel(x + dx, y + dy))) return true;
    return false;
  }

  CutPreviewScene m_scene{QSize(kPicture, kPicture), kPreviewStockSize};
};

const PreviewToolShape kFlat{CutterShape::FlatEnd, 1.5875, 0, 0};

TEST_F(CutPreviewGlTest, HeightMapAgreesWithTheSweptToolForEachShape) {
  struct Case {
    const char* name;
    PreviewToolShape shape;
    const char* program;
  };
  const Case kCases[] = {
      {"flat slot", kFlat, "G0 X10 Y15 Z1\nG1 Z-1 F100\nG1 X30 F600\nG0 Z5\n"},
      {"ball groove", {CutterShape::BallEnd, 2, 0, 0}, "G0 X8 Y10 Z1\nG1 Z-1 F100\nG1 X32 Y20 Z-8 F600\nG0 Z5\n"},
      {"V-bit with tip", {CutterShape::Tapered, 3, 0.2, 1.0}, "G0 X10 Y20 Z1\nG1 Z-1.5 F100\nG1 X30 Y8 Z-0.5 F600\nG0 Z5\n"},
      {"above the top", kFlat, "G0 X10 Y15 Z1\nG1 Z0.5 F100\nG1 X30 F600\n"},
      {"through cut", kFlat, "G0 X10 Y15 Z1\nG1 Z-12 F100\nG1 X30 F600\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto preview = addPreview(c.program, c.shape);
    frame();
    EXPECT_FALSE(m_scene.cutStock->isCutChanged());
    expectMapMatches(recordedCuts(c.program, c.shape), c.shape, 2e-3);
    m_scene.root->removeChild(preview);
    m_scene.options.gcodePreviews.clear();
    m_scene.cutStock->markCutChanged();
  }
}

TEST_F(CutPreviewGlTest, FlatSlotIsOneTenthDeepAndTwoRadiiWide) {
  addPreview("G0 X10 Y15 Z1\nG1 Z-1 F100\nG1 X30 F600\nG0 Z5\n", kFlat);
  frame();
  const std::vector<float> map = heightmap();
  ASSERT_EQ(map.size(), 1024u * 1024u);
  // Column through x = 20 mm.
  const int column = int(20.0 / 40.0 * 1024);
  int cutTexels = 0;
  for (int j = 0; j < 1024; j++) {
    const float red = map[std::size_t(j) * 1024 + column];
    if (red > 0) {
      cutTexels++;
      EXPECT_NEAR(red, 0.095, 1e-5) << "row " << j;
    }
  }
  // 2R = 3.175 mm over 30 mm / 1024 texels: 108.4 texels.
  EXPECT_NEAR(cutTexels, 2 * kFlat.radius / 30.0 * 1024, 1.5);
  // Nothing outside the slot's ends.
  EXPECT_EQ(map[std::size_t(512) * 1024 + int(5.0 / 40 * 1024)], 0.0f);
}

TEST_F(CutPreviewGlTest, EmptyProgramStillRedrawsTheMap) {
  auto preview = addPreview("", kFlat);
  frame();
  EXPECT_EQ(preview->pathVertexCount(), 0);
  EXPECT_EQ(preview->cutVertexCount(), 0);
  EXPECT_EQ(preview->totalTime(), 0);
  EXPECT_FALSE(m_scene.cutStock->isCutChanged());
  // The rebuild after new blocks tells the stock.
  preview->setBlocks({});
  frame();
  EXPECT_FALSE(m_scene.cutStock->isCutChanged());
  m_scene.options.gcodePreviews.clear();
  preview->setBlocks({});
  m_scene.renderer.sync(m_scene.options);
  m_scene.renderer.render(m_scene.options);
  // Nothing listed: the map is cleared and stays so.
  const std::vector<float> map = heightmap();
  EXPECT_EQ(*std::max_element(map.begin(), map.end()), 0.0f);
}

TEST_F(CutPreviewGlTest, GCodeOnlyShowsTheStockUncutAndSwitchingBackShowsEveryCut) {
  addPreview("G0 X10 Y15 Z1\nG1 Z-1 F100\nG1 X30 F600\n", kFlat);
  addPreview("G0 X20 Y5 Z1\nG1 Z-3 F100\nG1 Y25 F600\n", kFlat);
  frame();
  const auto deepest = [this] {
    const std::vector<float> map = heightmap();
    return map.empty() ? -1.0f : *std::max_element(map.begin(), map.end());
  };
  EXPECT_NEAR(deepest(), 0.285, 1e-5);
  m_scene.view.setPreviewMode(OMillScene::PreviewMode::GCodeOnly);
  EXPECT_TRUE(m_scene.cutStock->isGCodeOnly());
  frame();
  EXPECT_EQ(deepest(), 0.0f);
  m_scene.view.setPreviewMode(OMillScene::PreviewMode::CutsAndGCode);
  frame();
  EXPECT_NEAR(deepest(), 0.285, 1e-5);
  // Both slots are there: the first one's middle too.
  const std::vector<float> map = heightmap();
  EXPECT_NEAR(map[std::size_t(512) * 1024 + int(12.0 / 40 * 1024)], 0.095, 1e-5);
}

// The grid follows the map on a GPU; a software renderer (Mesa's, here)
// draws the same map over a coarser grid.
TEST_F(CutPreviewGlTest, HighResolutionSwitchesTheGridAndMap) {
  addPreview("G0 X10 Y15 Z1\nG1 Z-1 F100\nG1 X30 F600\n", kFlat);
  frame();
  const bool software = OCutStockNode::isSoftwareRenderer();
  // N x N top samples, 4 (N - 1) bottom ones; one strip of 2N(N-1) + 2(N-2) + 8(N-1) + 10 indices.
  const auto expectGrid = [this](int n) {
    EXPECT_EQ(m_scene.cutStock->gridResolution(), n);
    EXPECT_EQ(m_scene.cutStock->gridVertexCount(), n * n + 4 * (n - 1));
    EXPECT_EQ(m_scene.cutStock->gridIndexCount(), 2 * n * (n - 1) + 2 * (n - 2) + 8 * (n - 1) + 10);
  };
  expectGrid(OCutStockNode::gridSamples(1024, software));
  m_scene.view.setHighResCutPreviews(true);
  frame();
  expectGrid(OCutStockNode::gridSamples(2048, software));
  ASSERT_NE(m_scene.cutStock->framebuffer(), nullptr);
  EXPECT_EQ(m_scene.cutStock->framebuffer()->size(), QSize(2048, 2048));
  m_scene.view.setHighResCutPreviews(false);
  frame();
  expectGrid(OCutStockNode::gridSamples(1024, software));
}

TEST(CutStockGridTest, ASoftwareRendererDrawsAtMostTwoHundredAndFiftySixSamples) {
  struct Case {
    int map;
    bool software;
    int grid;
  };
  for (const Case& c : {Case{1024, false, 1024}, Case{2048, false, 2048}, Case{1024, true, 256},
                        Case{2048, true, 256}, Case{128, true, 128}}) {
    SCOPED_TRACE(testing::Message() << c.map << (c.software ? " software" : " GPU"));
    EXPECT_EQ(OCutStockNode::gridSamples(c.map, c.software), c.grid);
  }
}

// A slot cut in thousands of tiny moves has more cuts than one slice of a
// frame: the frames that follow draw the rest, and once none is left the
// map holds the very slot that one move cuts.
TEST_F(CutPreviewGlTest, CutsLeftForLaterFramesCompleteTheMap) {
  std::string program = "G0 X5 Y15 Z1\nG1 Z-1 F100\nG1 F600\n";
  constexpr int kMoves = 3000;
  // X 5.01, 5.02, ... 35.00, written from integers whatever the locale.
  for (int i = 1; i <= kMoves; i++)
    program += "G1 X" + std::to_string(5 + i / 100) + (i % 100 < 10 ? ".0" : ".") + std::to_string(i % 100) + "\n";
  auto preview = addPreview(program, kFlat);
  m_scene.frame();
  ASSERT_GT(preview->cutVertexCount(), 3 * 4096);
  // Each frame draws at least one slice of 4096 triangles.
  const int mostFrames = (preview->cutVertexCount() + 3 * 4096 - 1) / (3 * 4096);
  int frames = 1;
  while (m_scene.cutStock->isDrawingCuts() && frames <= mostFrames) {
    m_scene.frame();
    frames++;
  }
  EXPECT_FALSE(m_scene.cutStock->isDrawingCuts()) << "after " << frames << " frames";
  const std::vector<float> sliced = heightmap();

  m_scene.root->removeChild(preview);
  m_scene.options.gcodePreviews.clear();
  addPreview("G0 X5 Y15 Z1\nG1 Z-1 F100\nG1 X35 F600\n", kFlat);
  m_scene.cutStock->markCutChanged();
  m_scene.frame();
  ASSERT_FALSE(m_scene.cutStock->isDrawingCuts());
  const std::vector<float> whole = heightmap();
  ASSERT_EQ(sliced.size(), whole.size());
  int apart = 0;
  for (std::size_t k = 0; k < whole.size(); k++) apart += std::abs(sliced[k] - whole[k]) > 1e-5f;
  EXPECT_EQ(apart, 0);
  EXPECT_NEAR(*std::max_element(sliced.begin(), sliced.end()), 0.095, 1e-5);
}

// While a model is previewed the stock is drawn translucent, cut or uncut:
// a box inside it (of another material, as a model would be) shows through.
TEST_F(CutPreviewGlTest, WhatLiesInsideATranslucentStockShowsThrough) {
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut elsewhere" : "uncut");
    CutPreviewScene scene(QSize(kPicture, kPicture), kPreviewStockSize);
    scene.cutStock->setLocalTranslation(kStockCorner);
    scene.options.stockFrame = geode::Frame3(kStockCorner);
    scene.options.stockSize = kPreviewStockSize;
    scene.options.camera = m_scene.options.camera;
    scene.options.hideToolpaths = true;
    if (cut) scene.addPreview(qvd::parse_gcode("G0 X3 Y3 Z1\nG1 Z-1 F100\nG1 X8 F600\n"), kFlat);
    OLaminate copper;
    copper.setName("Single-Sided FR-1");
    OMillStock inside;
    inside.setSize(Vec3(10, 10, 5));
    inside.setLaminate(&copper);
    const auto inner = std::make_shared<OStockNode>(&scene.view, "Inside");
    inner->setStock(&inside);
    inner->setLocalTranslation(Vec3(15, 10, -8));
    scene.root->addChild(inner);
    const auto pixel = [&] {
      scene.frame();
      return scene.target.pixel(kPicture / 2, kPicture / 2);
    };
    const auto distance = [](const Pixel& a, const Pixel& b) {
      int sum = 0;
      for (int c = 0; c < 3; c++) sum += std::abs(int(a[c]) - int(b[c]));
      return sum;
    };
    const Pixel opaque = pixel();
    scene.cutStock->setStockOpacity(0.66);
    scene.cutStock->setStockOpaque(false);
    const Pixel translucent = pixel();
    scene.cutStock->setHidden(true);
    scene.cutStock->invalidate();
    const Pixel alone = pixel();
    ASSERT_GT(distance(opaque, alone), 60) << "the inner box looks like the stock";
    EXPECT_LT(distance(translucent, alone), distance(opaque, alone) / 2) << "the inner box is hidden";
    EXPECT_EQ(scene.target.takeErrors(), std::vector<GLenum>());
  }
}

// A 3.175 mm flat tool cuts a 20 x 10 mm rectangle at Z-1 after a traverse.
const char kRectangle[] =
    "G0 Z5\nG0 X10 Y10\nG1 Z-1 F200\nG1 X30 F600\nG1 Y20\nG1 X10\nG1 Y10\nG0 Z5\nG0 X2 Y2\n";

TEST_F(CutPreviewGlTest, KnownProgramFromAbove) {
  addPreview(kRectangle, kFlat);
  frame("cut_preview_rectangle.png");
  // The stock around is dark blue (red near 10), the slot floor a lighter blue.
  const auto white = [](const Pixel& p) { return p[0] > 150 && p[1] > 150 && p[2] > 150; };
  const auto lightBlue = [](const Pixel& p) { return p[0] > 60 && p[2] > p[0] + 40; };
  const auto line = [](const Pixel& p) { return p[0] > 60; };
  const Vec3 corners[] = {{10, 10, -1}, {30, 10, -1}, {30, 20, -1}, {10, 20, -1}};
  for (const Vec3& corner : corners) {
    SCOPED_TRACE(corner.x + corner.y);
    EXPECT_TRUE(anyPixelNear(corner, white));
  }
  const Vec3 traverse(5, 5, 5);
  EXPECT_TRUE(anyPixelNear(traverse, lightBlue));
  const Pixel uncut = pixelAt(Vec3(20, 15, 0));

  // Without the lines the cut shows: the slot floor differs from the uncut top.
  m_scene.view.setPreviewMode(OMillScene::PreviewMode::CutsOnly);
  m_scene.options.hideToolpaths = true;
  frame("cut_preview_rectangle_cuts_only.png");
  for (const Vec3& corner : corners) EXPECT_FALSE(anyPixelNear(corner, line));
  EXPECT_FALSE(anyPixelNear(traverse, line));
  const Pixel floor = pixelAt(Vec3(20, 10, -1));
  const Pixel top = pixelAt(Vec3(20, 15, 0));
  int difference = 0;
  for (int c = 0; c < 3; c++) difference += std::abs(int(floor[c]) - int(top[c]));
  EXPECT_GT(difference, 20) << "slot floor and uncut top look alike";
  EXPECT_EQ(top, uncut) << "the uncut top changed with the lines gone";
}

TEST_F(CutPreviewGlTest, ThroughCutLeavesAHole) {
  addPreview("G0 X10 Y15 Z1\nG1 Z-12 F100\nG1 X30 F600\nG0 Z5\n", kFlat);
  m_scene.options.hideToolpaths = true;
  frame("cut_preview_through.png");
  const Pixel hole = pixelAt(Vec3(20, 15, -10));
  const Pixel stock = pixelAt(Vec3(20, 25, 0));
  // Left of the stock, on the same row, the background shows; the hole shows the same.
  const Pixel outside = pixelAt(Vec3(-3, 15, 0));
  EXPECT_NE(stock, outside);
  for (int c = 0; c < 3; c++) EXPECT_NEAR(hole[c], outside[c], 12) << "channel " << c;
}

}  // namespace

// What the stock, tool, reticle, fixture indicator and marker nodes put on
// the screen over a 100 x 50 x 10 stock, through the renderer, with the
// camera of the pixel fixture (straight down, 1 mm per pixel) or tilted.
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <algorithm>

#include "gl_call_recorder.h"
#include "libraries/OLaminate.h"
#include "libraries/OMillTool.h"
#include "machine/OMillStock.h"
#include "plans/OGeomMarker.h"
#include "scene/OFixtureOffsetIndicatorNode.h"
#include "scene/OGeomMarkerNode.h"
#include "scene/OMeshNode.h"
#include "scene/OMillScene.h"
#include "scene/OStockNode.h"
#include "scene/OToolNode.h"
#include "scene/OToolReticleNode.h"
#include "scene_pixels_fixture.h"

namespace {

using namespace scene_pixels;

const Vec3 kSceneStockSize(100, 50, 10);
const Vec3 kRed(255, 0, 0), kMagenta(255, 0, 255), kOlive(102, 102, 0), kLightBlue(153, 153, 255);

class SceneNodesPixelsGlTest : public ScenePixelsFixture {
protected:
  SceneNodesPixelsGlTest() {
    laminate.setName("Single-Sided FR-1");
    stock.setSize(kSceneStockSize);
    stock.setLaminate(&laminate);
    stockNode->setStock(&stock);
    const QJsonArray rows{QJsonArray{6, 20, 0, 1}, QJsonArray{6, 0, 0, 1}, QJsonArray{0, 0, 0, 1}};
    tool.fromJson(QJsonObject{{"uuid", QUuid::createUuid().toString()}, {"name", "6 mm"}, {"flutes", "2"},
                              {"group", "Endmill"}, {"conductive", "no"}, {"profile", rows}});
  }

  // Any pixel within one of the point's that has the colour.
  bool anyNear(const Vec3& world, const Vec3& colour, double tolerance = 2) {
    for (int dx = -1; dx <= 1; dx++)
      for (int dy = -1; dy <= 1; dy++) {
        const Vec3 d = rgb(pixelAt(world, dx, dy)) - colour;
        if (std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)}) <= tolerance) return true;
      }
    return false;
  }

  OMillScene view;
  OLaminate laminate;
  OMillStock stock;
  OMillTool tool;
  std::shared_ptr<OStockNode> stockNode = std::make_shared<OStockNode>(&view, "Stock");
};

TEST_F(SceneNodesPixelsGlTest, StockOfKindEightOnTopAndAtTheFront) {
  draw(scene({stockNode}), "nodes_stock_top.png");
  EXPECT_EQ(stockNode->materialKind(), 8);
  for (const Vec3& p : {Vec3(50, 25, 10), Vec3(5, 5, 10), Vec3(95, 45, 10)}) {
    SCOPED_TRACE(p);
    expectColour(pixelAt(p), topFaceColour(8, p), 3);
  }
  // Just beyond the back edge the backdrop shows.
  EXPECT_GT(std::abs(int(pixelAt(Vec3(50, 53, 10))[0]) - int(pixelAt(Vec3(50, 47, 10))[0])), 20);

  // Tilted towards the viewer in front of the stock, its front face shows.
  m_options.camera = std::make_shared<OCamera>(0, 0, -60, 0, 0, kSize);
  m_options.camera->setViewport(0, 0, kSize, kSize);
  draw(scene({stockNode}), "nodes_stock_tilted.png");
  const Vec3 front(50, 0, 5), top(50, 25, 10);
  expectColour(pixelAt(front), faceColour(8, front, Vec3(0, -1, 0)), 3);
  expectColour(pixelAt(top), faceColour(8, top, Vec3(0, 0, 1)), 3);
  EXPECT_NE(pixelAt(front), pixelAt(top));
}

TEST_F(SceneNodesPixelsGlTest, ToolSilhouetteAtItsProjectedTip) {
  auto toolNode = std::make_shared<OToolNode>(&view, 7, "Tool");
  toolNode->setLocalTranslation(Vec3(-60, 20.5, 15));
  m_options.tool = &tool;
  draw(scene({stockNode, toolNode}), "nodes_tool.png");
  // From above the tool's top cap shows as a disc of its radius about the tip.
  const Vec3 tip(-60, 20.5, 15), capCentre(-60, 20.5, 35);
  expectColour(pixelAt(tip), topFaceColour(7, capCentre), 3);
  expectColour(pixelAt(tip + Vec3(2, 0, 0)), topFaceColour(7, capCentre + Vec3(2, 0, 0)), 3);
  const Pixel outside = pixelAt(tip + Vec3(4, 0, 0));
  EXPECT_GT(std::abs(int(outside[2]) - int(pixelAt(tip)[2])), 10) << "the backdrop beside the 3 mm radius";
}

TEST_F(SceneNodesPixelsGlTest, RedReticleOutsideTheCuttingRadius) {
  auto reticle = std::make_shared<OToolReticleNode>(&view, "ToolReticle");
  m_options.tool = &tool;
  m_options.machinePosition = Vec3(-60.5, 60.5, 20);
  draw(scene({stockNode, reticle}), "nodes_reticle.png");
  ASSERT_EQ(tool.maxCuttingRadius(), 3);
  const Vec3 centre(-60.5, 60.5, 0.1);
  for (const Vec3& arm : {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, -1, 0)}) {
    SCOPED_TRACE(arm);
    EXPECT_TRUE(anyNear(centre + arm * 4.5, kRed)) << "1.5 mm outside the radius";
    EXPECT_FALSE(anyNear(centre + arm * 0.5, kRed)) << "inside the open centre";
    EXPECT_FALSE(anyNear(centre + arm * 8, kRed)) << "beyond the 3 mm arm";
  }

  // Over the stock the cross lies on its top face and still shows from above.
  m_options.stockFrame = geode::Frame3();
  m_options.stockSize = kSceneStockSize;
  m_options.machinePosition = Vec3(50.5, 25.5, 30);
  draw(scene({stockNode, reticle}), "nodes_reticle_on_stock.png");
  EXPECT_EQ(reticle->localFrame().t.z, 10.1);
  EXPECT_TRUE(anyNear(Vec3(50.5 + 4.5, 25.5, 10.1), kRed));
}

TEST_F(SceneNodesPixelsGlTest, IndicatorOliveInTheOpenAndLightBlueBehindTheStock) {
  auto indicator = std::make_shared<OFixtureOffsetIndicatorNode>(&view);
  indicator->setHidden(false);
  // On the stock's left face, half way up: the +x arm runs inside the stock.
  indicator->setLocalTranslation(Vec3(0, 25.5, 5));
  draw(scene({stockNode, indicator}), "nodes_indicator.png");
  EXPECT_TRUE(anyNear(Vec3(-3, 25.5, 5), kOlive));
  EXPECT_TRUE(anyNear(Vec3(3, 25.5, 5), kLightBlue));
  EXPECT_FALSE(anyNear(Vec3(3, 25.5, 5), kOlive));
}

TEST_F(SceneNodesPixelsGlTest, MagentaMarkerOverTheStockAndNoGreaterEqualDepthAfterIt) {
  OGeomMarker marker(geode::Nested<geode::CircleArc>{{geode::CircleArc(20.5, 10.5, 0), geode::CircleArc(40.5, 10.5, 0),
                                                      geode::CircleArc(40.5, 30.5, 0), geode::CircleArc(20.5, 30.5, 0)}},
                     7);
  auto markerNode = OGeomMarkerNode::create(&marker);
  markerNode->updateFromMarker(marker, nullptr);
  // Drawn after the marker: a box beside the stock.
  auto after = std::make_shared<OMeshNode>(std::make_unique<OMeshModel>(Vec3(-80, -80, 0), Vec3(-60, -60, 5)), 5, "after");
  GlCallRecorder recorder;
  draw(scene({stockNode, markerNode, after}), "nodes_marker.png");
  // The outline lies at z = 0, inside the stock, and still shows over its top.
  EXPECT_TRUE(anyNear(Vec3(20.5, 20.5, 0), kMagenta));
  EXPECT_TRUE(anyNear(Vec3(30.5, 30.5, 0), kMagenta));
  expectColour(pixelAt(Vec3(30.5, 20.5, 10)), topFaceColour(8, Vec3(30.5, 20.5, 10)), 3);

  const std::vector<std::string>& calls = GlCallRecorder::calls();
  const auto markerDraw = std::find(calls.begin(), calls.end(), "DrawArrays 0x1 8");
  ASSERT_NE(markerDraw, calls.end());
  EXPECT_NE(std::find(calls.begin(), markerDraw, GlCallRecorder::call("DepthFunc", GL_ALWAYS)), markerDraw);
  EXPECT_EQ(std::find(markerDraw, calls.end(), GlCallRecorder::call("DepthFunc", GL_GEQUAL)), calls.end());
}

}  // namespace

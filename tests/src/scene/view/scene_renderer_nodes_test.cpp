// The stock, tool, reticle, indicator, accessory and cylinder nodes in the
// scene renderer: where they hang, what the synchronisation gives them, and
// a picture of the fixed scene with every fixture mounted.
#include <QImage>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include "machine/OAAxis.h"
#include "machine/OBracket.h"
#include "machine/OCylindricalStock.h"
#include "machine/ODuvePCB.h"
#include "machine/OLPV.h"
#include "machine/OMillSetup.h"
#include "machine/OMillStock.h"
#include "scene/OMillScene.h"
#include "scene/OAccessoryNodes.h"
#include "scene/OMillSceneRenderer.h"
#include "scene/OStockNode.h"
#include "scene/OToolNode.h"
#include "support/gl_test_context.h"
#include "scene_test_machine.h"

namespace {

using geode::Vec3;

class SceneRendererNodesTest : public ::testing::Test {
protected:
  static constexpr int kWidth = 640, kHeight = 480;

  void SetUp() override { ASSERT_EQ(target.failure(), ""); }
  void TearDown() override { EXPECT_EQ(target.takeErrors(), std::vector<GLenum>()) << "glGetError after the frame"; }

  OMillSetup& setup() { return *machine.mill.millSetup(); }
  std::unique_ptr<OMillSceneRenderer> makeRenderer() {
    view.setRenderCtx(machine.ctx);
    auto renderer = std::make_unique<OMillSceneRenderer>(&view);
    renderer->sync(&view);
    return renderer;
  }

  GlTestContext target{QSize(kWidth, kHeight)};
  SceneTestMachine machine;
  OMillScene view;
};

TEST_F(SceneRendererNodesTest, NodesHangBelowTheBedAndTheToolBelowTheZCarriage) {
  const auto renderer = makeRenderer();
  const auto bed = renderer->node("Y-Bed");
  for (const char* name : {"Stock", "Bracket", "A-AxisMount", "LowProfileVise", "PCB Pins", "ToolReticle",
                           "Fixture Offset", "CylindricalStock"}) {
    const auto node = renderer->node(name);
    ASSERT_TRUE(node) << name;
    EXPECT_EQ(node->parentNode(), bed) << name;
  }
  EXPECT_EQ(renderer->node("Tool")->parentNode(), renderer->node("Z-Carriage"));
  EXPECT_EQ(renderer->node("Tool"), renderer->toolNode());
}

TEST_F(SceneRendererNodesTest, StockOrCylinderShowsAndTheStockGetsItsFrame) {
  OMillStock stock;
  stock.placement()->setParentOrigins(setup().fixturingFrontLeft(), setup().fixturingFrontRight(),
                                      setup().fixturingBackLeft(), setup().fixturingBackRight());
  stock.setSize(Vec3(100, 50, 10));
  machine.ctx->setStock(&stock);
  const auto renderer = makeRenderer();
  const auto stockNode = renderer->node("Stock");
  const auto cylinder = renderer->node("CylindricalStock");
  EXPECT_EQ(renderer->stockNode()->stock(), &stock);
  EXPECT_EQ(stockNode->localFrame().t, machine.ctx->origin()->frameFrom(stock.minOrigin()).t);
  EXPECT_FALSE(stockNode->isHidden());
  EXPECT_TRUE(cylinder->isHidden());

  setup().setUsingCylindricalStock(true);
  renderer->sync(&view);
  EXPECT_TRUE(stockNode->isHidden());
  EXPECT_FALSE(cylinder->isHidden());
  EXPECT_EQ(cylinder->localFrame().t, machine.ctx->origin()->frameFrom(setup().aaxis()->axisOrigin()).t);

  machine.ctx->setStock(nullptr);
  renderer->sync(&view);
  EXPECT_EQ(renderer->stockNode()->stock(), nullptr);
}

// The reticle and the stock are refreshed only when what they show changed.
TEST_F(SceneRendererNodesTest, AnIdleSyncWithStockAndFixturesAsksForNoFrame) {
  // Not placed against any origin: its frame has no numbers.
  OMillStock stock;
  stock.setSize(Vec3(100, 50, 10));
  machine.ctx->setStock(&stock);
  OCylindricalStock round;
  machine.ctx->setCylindricalStock(&round);
  setup().bracket()->setAttached(true);
  setup().lpv()->setAttached(true);
  const auto renderer = makeRenderer();
  for (int k = 0; k < 3; k++) {
    renderer->render();
    renderer->sync(&view);
  }
  QSignalSpy requested(renderer.get(), &OMillSceneRenderer::syncRequested);
  renderer->sync(&view);
  renderer->render();
  renderer->sync(&view);
  EXPECT_EQ(requested.count(), 0);

  // A move of the machine re-places the reticle once.
  QSignalSpy reticle(renderer->node("ToolReticle").get(), &OSceneNode::invalidated);
  machine.mill.gcodeState()->mpos()->setX(12);
  renderer->sync(&view);
  EXPECT_GE(reticle.count(), 1);
  const int afterMove = reticle.count();
  renderer->sync(&view);
  EXPECT_EQ(reticle.count(), afterMove);
}

TEST_F(SceneRendererNodesTest, APickStraightDownHitsTheStockBeforeTheSpoilboard) {
  OMillStock stock;
  stock.placement()->setParentOrigins(setup().fixturingFrontLeft(), setup().fixturingFrontRight(),
                                      setup().fixturingBackLeft(), setup().fixturingBackRight());
  stock.setSize(Vec3(100, 50, 10));
  machine.ctx->setStock(&stock);
  const auto renderer = makeRenderer();
  const OSceneOptions& options = renderer->sceneOptions();
  const Vec3 centre = options.stockFrame.t + Vec3(50, 25, 10);
  OCamera down(0, 0, 0, 0, 0, 300);
  down.setViewport(0, 0, 100, 100);
  down.setCenter(Vec3(-centre.x, -centre.y, 0));
  const Vec3 onScreen = down.project(centre);
  const Vec3 hit = renderer->pickPoint(down, geode::Vec2(onScreen.x, onScreen.y));
  for (int k = 0; k < 3; k++) EXPECT_NEAR(hit[k], centre[k], 1e-6) << k;
}

TEST_F(SceneRendererNodesTest, ToolRidesAtItsLengthOffsetAndTheViseShowsAtItsOrigin) {
  const auto renderer = makeRenderer();
  renderer->render();
  const double length = view.sceneOptions().toolLengthOffset;
  ASSERT_TRUE(std::isfinite(length));
  EXPECT_EQ(renderer->node("Tool")->localFrame().t, Vec3(0, 0, length));

  const auto vise = renderer->node("LowProfileVise");
  ASSERT_FALSE(setup().lpv()->attached());
  EXPECT_TRUE(vise->isHidden());
  setup().lpv()->setAttached(true);
  renderer->sync(&view);
  const geode::Frame3 expected = view.origin()->frameFrom(setup().lpv()->origin());
  EXPECT_EQ(vise->localFrame().t, expected.t);
  EXPECT_FALSE(vise->isHidden());
}

// The vise's model lies clear of the stock its endstops place, along the
// configuration's axis: in the X configuration (the stock's front edge
// along x at the vise's y = 0) in front of the stock, in the Y
// configuration (its left edge along y at x = 0) left of it, where the
// program's preview never cuts into it.
TEST_F(SceneRendererNodesTest, TheViseLiesBesideTheStockInEitherConfiguration) {
  const struct {
    const char* name;
    bool horizontal;
    int along;   // the axis the model's long side follows
    int across;  // the axis on whose negative side it lies
  } kCases[] = {{"X configuration", true, 0, 1}, {"Y configuration", false, 1, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    setup().lpv()->setAttached(true);
    setup().lpv()->setHorizontal(c.horizontal);
    const auto renderer = makeRenderer();
    const auto vise = std::dynamic_pointer_cast<OAccessoryNode>(renderer->node("LowProfileVise"));
    ASSERT_TRUE(vise);
    const geode::Box3 model = vise->meshModel().bounds();
    ASSERT_FALSE(model.empty()) << "the placeholder model";
    // The model's corners in the vise's own frame.
    const geode::Frame3 viseFrame = view.origin()->frameFrom(setup().lpv()->origin());
    geode::Box3 placed = geode::Box3::empty_box();
    for (int corner = 0; corner < 8; corner++) {
      const Vec3 p(corner & 1 ? model.max.x : model.min.x, corner & 2 ? model.max.y : model.min.y,
                   corner & 4 ? model.max.z : model.min.z);
      placed.enlarge(viseFrame.inverse_times(vise->localFrame() * p));
    }
    EXPECT_LE(placed.max[c.across], 1e-9);
    EXPECT_GT(placed.max[c.along] - placed.min[c.along], placed.max[c.across] - placed.min[c.across]);
  }
}

// Kept as scene_fixtures.png in the test's working folder.
TEST_F(SceneRendererNodesTest, PictureOfTheFixedSceneWithEveryFixture) {
  setup().setMillVersion(OMillVersion(6));
  setup().bracket()->setAttached(true);
  setup().lpv()->setAttached(true);
  setup().minipcb()->setAttached(true);
  // Without the rotary axis, whose placeholder block would hide the bracket and the pins.
  setup().setUsingCylindricalStock(true);
  OCylindricalStock round;
  machine.ctx->setCylindricalStock(&round);
  // The bed's box is at machine position zero: the fixtures are framed with it there.
  machine.mill.gcodeState()->mpos()->setY(0);
  const auto renderer = makeRenderer();
  for (const char* name : {"Bracket", "LowProfileVise", "PCB Pins", "CylindricalStock"}) {
    EXPECT_FALSE(renderer->node(name)->isHidden()) << name;
  }

  // The bed and the fixtures' origins, with room for their models.
  geode::Box3 shown = renderer->bedBox();
  for (const char* name : {"Bracket", "LowProfileVise", "PCB Pins", "CylindricalStock"}) {
    const Vec3 origin = renderer->node(name)->cumulativeFrame().t;
    shown.enlarge(origin);
    shown.enlarge(origin + Vec3(140, 50, 50));
  }
  OCamera camera(0, 0, -55, 0, 30, 400);
  camera.setViewport(0, 0, kWidth, kHeight);
  camera.zoomToFit(shown.min, shown.max);
  *view.sceneOptions().camera = camera;
  renderer->sync(&view);
  renderer->render();
  const QImage picture = target.framebuffer().toImage();
  ASSERT_TRUE(picture.save(QStringLiteral("scene_fixtures.png")));
  // The fixtures are drawn: pixels that are neither backdrop nor bed vary.
  int distinct = 0;
  const QRgb corner = picture.pixel(0, 0);
  for (int y = 0; y < kHeight; y += 8)
    for (int x = 0; x < kWidth; x += 8) distinct += picture.pixel(x, y) != corner;
  EXPECT_GT(distinct, 100);
}

}  // namespace

// The tool, reticle, fixture indicator and accessory nodes with a real
// machine object and render context: what they follow and what they build.
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "libraries/OMillTool.h"
#include "machine/OAAxis.h"
#include "machine/OBracket.h"
#include "machine/ODuvePCB.h"
#include "machine/OLPV.h"
#include "machine/OMillStock.h"
#include "scene/OAccessoryNodes.h"
#include "scene/OFixtureOffsetIndicatorNode.h"
#include "openmesh/tri_mesh.h"
#include "scene/OGeometryRenderNode.h"
#include "scene/OMillScene.h"
#include "scene/ORenderGeometryWithNormals.h"
#include "scene/ORenderMaterial.h"
#include "scene/OSceneOptions.h"
#include "scene/OToolNode.h"
#include "scene/OToolReticleNode.h"
#include "support/stl_writer.h"
#include "support/temp_dir.h"
#include "../view/scene_test_machine.h"
#include "support/not_a_number.h"

namespace {

using geode::Vec3;

using test_support::kNaN;

// A tool read from its record; rows are (radius, height) from the shank down.
void readTool(OMillTool& tool, const std::vector<std::pair<double, double>>& rows) {
  // The record holds diameters, so each radius is doubled: 1.5 goes in as 3 and comes back as a
  // maxCuttingRadius of 1.5.
  QJsonArray profile;
  for (const auto& [radius, height] : rows) profile.append(QJsonArray{2 * radius, height, 0, int(OMillTool::Cutting)});
  // ASSERT_TRUE needs a function that returns void, and on failure it leaves just this helper. The
  // calling test then goes on with a tool that was not read.
  ASSERT_TRUE(tool.fromJson(QJsonObject{{"uuid", QUuid::createUuid().toString()}, {"name", "Test"}, {"flutes", "2"},
                                        {"group", "Endmill"}, {"conductive", "no"}, {"profile", profile}}));
}

// A flat end mill: shank down to the tip, then in to the axis.
void makeEndMill(OMillTool& tool, double radius = 1.5) { readTool(tool, {{radius, 20}, {radius, 0}, {0, 0}}); }

// Holds what a node needs to be tried without a window: a machine with its render context, a
// scene, options and one render node slot. Tests change the machine or the options, call refresh
// where a render node matters, and then inspect the node or what it built.
class FollowedNodesTest : public ::testing::Test {
protected:
  // The context is set before a test creates its nodes, because they read their starting state
  // from the scene's context.
  void SetUp() override { scene.setRenderCtx(machine.ctx); }

  // The slot is passed by reference, so the first call fills it and later calls offer the node its
  // earlier result for reuse. The return value is null when the slot holds another kind of render
  // node.
  OGeometryRenderNode* refresh(OSceneNode& node) {
    node.updateRenderNode(renderNode, options);
    return dynamic_cast<OGeometryRenderNode*>(renderNode.get());
  }

  // Members are destroyed in reverse order, so the render node and the scene go before the machine
  // whose context the scene was given.
  SceneTestMachine machine;
  OMillScene scene;
  OSceneOptions options;
  std::shared_ptr<ORenderNode> renderNode;
};

// --- tool ---

TEST_F(FollowedNodesTest, ToolLengthChangesInvalidateAndEqualOnesDoNot) {
  OGCodeState* gcode = machine.ctx->gcode();
  // A default offset stands for an unknown one. Together with the limits below it leaves the node
  // without any source for a length, which is why lastToolLength starts as NaN.
  gcode->setToolOffset(OToolOffset());
  // Travel limits with no z give no optimistic offset either.
  machine.mill.millSetup()->setPosLimitsXYZ(geode::Box3(Vec3(0, 0, kNaN), Vec3(100, 100, kNaN)));
  auto tool = std::make_shared<OToolNode>(&scene, 7, "Tool");
  ASSERT_TRUE(std::isnan(tool->lastToolLength())) << "no offset known at all";
  QSignalSpy spy(tool.get(), &OSceneNode::invalidated);
  // The tool length includes the height of the fixturing offset, so the last step must end at 30
  // plus this z.
  const double z = machine.mill.millSetup()->fixturingOffset().z;
  struct Step {
    OToolOffset offset;
    bool invalidates;
  };
  // Each step is judged against the one before it, so the order matters. The second 12.5 is the
  // only repeat and the only step that must stay silent; going from a known offset to none counts
  // as a change.
  const Step kSteps[] = {{OToolOffset(12.5), true}, {OToolOffset(12.5), false}, {OToolOffset(), true},
                         {OToolOffset(30), true}};
  for (const Step& step : kSteps) {
    spy.clear();
    gcode->setToolOffset(step.offset);
    // The test emits the signal itself and asks only whether anything arrived, so the number of
    // invalidations per change is left open.
    emit machine.ctx->toolOffsetChanged();
    EXPECT_EQ(spy.count() > 0, step.invalidates) << step.offset.value();
  }
  EXPECT_EQ(tool->lastToolLength(), 30 + z);

  // Another tool with the same offset rebuilds.
  OMillTool first, second;
  makeEndMill(first);
  makeEndMill(second, 2);
  machine.ctx->setTool(&first);
  // The spy still holds signals from the last step and from the first tool, so the next check
  // compares with this count instead of zero.
  const int afterFirst = spy.count();
  machine.ctx->setTool(&second);
  EXPECT_GT(spy.count(), afterFirst);
}

TEST_F(FollowedNodesTest, AFormerContextNoLongerReachesTheTool) {
  auto tool = std::make_shared<OToolNode>(&scene, 7, "Tool");
  ORenderContext* former = machine.ctx;
  auto* other = new ORenderContext(&machine.mill);
  scene.setRenderCtx(other);
  // The spy starts after the switch, so an invalidation caused by the switch itself is not
  // counted.
  QSignalSpy spy(tool.get(), &OSceneNode::invalidated);
  emit former->toolChanged(nullptr);
  emit former->toolOffsetChanged();
  EXPECT_EQ(spy.count(), 0);
  emit other->toolChanged(nullptr);
  // Exactly one signal also shows that the node is connected to the new context once and not
  // twice.
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(FollowedNodesTest, ToolMeshIsAClosedSolidAndNothingWithoutATool) {
  auto toolNode = std::make_shared<OToolNode>(&scene, 7, "Tool");
  auto tool = std::make_unique<OMillTool>();
  makeEndMill(*tool);
  options.tool = tool.get();
  OGeometryRenderNode* node = refresh(*toolNode);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->drawMode(), GLenum(GL_TRIANGLES));
  EXPECT_TRUE(node->renderState.cullFace);
  // This reference is taken once and read again after both later refreshes, so the checks rely on
  // the node refilling the same geometry object.
  const auto& geometry = static_cast<const ORenderGeometryWithNormals&>(*node->geometry());
  // Bottom fan, side quads and top cap of 20 steps: 80 triangles.
  EXPECT_EQ(geometry.vertexCount(), 80 * 3);
  float low = 1e9f, high = -1e9f;
  for (const auto& v : geometry.vertices()) {
    low = std::min(low, v.position[2]);
    high = std::max(high, v.position[2]);
    // Vertices on the axis have a distance of 0, so only the upper bound is checked. The small
    // margin covers float rounding of sine and cosine.
    EXPECT_LE(std::hypot(v.position[0], v.position[1]), 1.5f + 1e-5f);
  }
  // Heights are taken straight from the profile rows, and 0 and 20 are exact as floats, so no
  // tolerance is needed.
  EXPECT_EQ(low, 0.0f);
  EXPECT_EQ(high, 20.0f);

  // The tool deleted during the synchronisation, then a profile too short.
  tool.reset();
  // The options are plain fields changed by hand, so the test invalidates the node itself before
  // asking for a rebuild.
  toolNode->invalidate();
  refresh(*toolNode);
  EXPECT_EQ(geometry.vertexCount(), 0);
  OMillTool point;
  // A single row describes no surface between two rows, so the expected result is an empty
  // geometry, not a degenerate one.
  readTool(point, {{1, 0}});
  options.tool = &point;
  toolNode->invalidate();
  refresh(*toolNode);
  EXPECT_EQ(geometry.vertexCount(), 0);
}

// --- reticle ---

struct Boxes {
  geode::Frame3 stockFrame;
  // A NaN size stands for a box that is not there. The first case below relies on this default.
  Vec3 stockSize{kNaN, kNaN, kNaN};
  geode::Frame3 boardFrame;
  Vec3 boardSize{kNaN, kNaN, kNaN};
};

TEST_F(FollowedNodesTest, ReticlePlacementBelowTheTip) {
  // A 100 x 50 x 10 stock on a 5 mm spoilboard.
  Boxes onBoard;
  // The stock fills x 0 to 100, y 0 to 50 and z 5 to 15. A tip at 40 above it has 40 - 15 = 25 to
  // go, and the reticle lies 0.1 above the surface at 15.1.
  onBoard.stockFrame = geode::Frame3(Vec3(0, 0, 5));
  onBoard.stockSize = Vec3(100, 50, 10);
  // The board reaches from -50 to 250 in x and y with its top at 5. At x = 200 the tip is past the
  // stock but still over the board, which gives 40 - 5 = 35.
  onBoard.boardFrame = geode::Frame3(Vec3(-50, -50, 0));
  onBoard.boardSize = Vec3(300, 300, 5);
  struct Case {
    const char* name;
    Boxes boxes;
    Vec3 tip;
    Vec3 placed;
    double distance;
  };
  // Without boxes the plane z = 0 is the target. A tip inside a box has distance 0, and the
  // reticle goes to the tip itself plus the 0.1 lift, so 10 becomes 10.1. The corner cases fix
  // that edges belong to the stock, at its low side as well as its high side.
  const Case kCases[] = {
      {"no boxes", Boxes(), Vec3(10, 20, 30), Vec3(10, 20, 0.1), 30},
      {"over the stock", onBoard, Vec3(50, 25, 40), Vec3(50, 25, 15.1), 25},
      {"over the spoilboard beside the stock", onBoard, Vec3(200, 25, 40), Vec3(200, 25, 5.1), 35},
      {"inside the stock", onBoard, Vec3(50, 25, 10), Vec3(50, 25, 10.1), 0},
      {"inside the spoilboard", onBoard, Vec3(200, 25, 3), Vec3(200, 25, 3.1), 0},
      {"on the stock's corner x", onBoard, Vec3(0, 25, 40), Vec3(0, 25, 15.1), 25},
      {"on the stock's corner x and y", onBoard, Vec3(100, 50, 40), Vec3(100, 50, 15.1), 25},
  };
  // The camera starts out looking straight down, where the drop line is left out. Tilting it first
  // makes the line part of every case.
  options.camera->tilt(-30, Vec3(0, 0, 0));
  ASSERT_FALSE(options.camera->isStraightDown());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A reticle keeps its last placement when it finds nothing below the tip, so each case gets a
    // new one and cannot pass on the result of the case before.
    auto reticle = std::make_shared<OToolReticleNode>(&scene, "ToolReticle");
    options.stockFrame = c.boxes.stockFrame;
    options.stockSize = c.boxes.stockSize;
    options.spoilboardFrame = c.boxes.boardFrame;
    options.spoilboardSize = c.boxes.boardSize;
    // The tip is the machine z plus the tool length offset.
    options.machinePosition = c.tip - Vec3(0, 0, 2);
    // The tip of a case is split into two parts: a tip at z 40 is entered as machine z 38 plus
    // this offset of 2.
    options.toolLengthOffset = 2;
    // The slot still holds the render node of the previous reticle, so it is emptied to make this
    // one build its own.
    renderNode.reset();
    refresh(*reticle);
    const Vec3 t = reticle->localFrame().t;
    for (int k = 0; k < 3; k++) EXPECT_NEAR(t[k], c.placed[k], 1e-9) << k;
    EXPECT_NEAR(reticle->reticleDistance(), c.distance, 1e-9);
    EXPECT_TRUE(reticle->showDropLine());
    // The first eight vertices are the four segments of the reticle and the last two are the drop
    // line. They are relative to the reticle's own frame, so the z of the upper end equals the
    // distance and not the height of the tip.
    const OPositionVertices lines = reticle->lineVertices();
    ASSERT_EQ(lines.size(), 10);
    EXPECT_NEAR(lines[9].z, c.distance, 1e-5);
  }
}

TEST_F(FollowedNodesTest, ReticleBelowEverythingStaysAndTheRadiusFollowsTheTool) {
  auto reticle = std::make_shared<OToolReticleNode>(&scene, "ToolReticle");
  options.machinePosition = Vec3(10, 20, 30);
  refresh(*reticle);
  // With no tool in the options the radius falls back to 1.5875. The first segment starts at that
  // radius and runs 3 outwards, to 4.5875.
  EXPECT_EQ(reticle->reticleRadius(), 1.5875);
  EXPECT_EQ(reticle->lineVertices()[0].x, 1.5875f);
  EXPECT_EQ(reticle->lineVertices()[1].x, float(1.5875 + 3));

  // A tip at -5 is below the z = 0 plane, so there is nothing to project onto. The whole update is
  // skipped: position and distance stay, and so does the radius, although a tool of another size
  // has arrived.
  options.machinePosition = Vec3(40, 40, -5);
  OMillTool tool;
  makeEndMill(tool, 1.5);
  options.tool = &tool;
  refresh(*reticle);
  EXPECT_EQ(reticle->localFrame().t, Vec3(10, 20, 0.1));
  EXPECT_EQ(reticle->reticleDistance(), 30);
  EXPECT_EQ(reticle->reticleRadius(), 1.5875);

  // Back above the plane the update runs again and now picks up the radius of the tool set
  // earlier.
  options.machinePosition = Vec3(40, 40, 5);
  refresh(*reticle);
  EXPECT_EQ(reticle->reticleRadius(), tool.maxCuttingRadius());
  EXPECT_EQ(tool.maxCuttingRadius(), 1.5);
}

TEST_F(FollowedNodesTest, StraightDownReticleHasNoDropLineAndIsNotDepthTested) {
  auto reticle = std::make_shared<OToolReticleNode>(&scene, "ToolReticle");
  options.machinePosition = Vec3(10, 20, 30);
  ASSERT_TRUE(options.camera->isStraightDown());
  OGeometryRenderNode* node = refresh(*reticle);
  ASSERT_NE(node, nullptr);
  EXPECT_FALSE(reticle->showDropLine());
  EXPECT_EQ(node->geometry()->vertexCount(), 8);
  EXPECT_EQ(node->drawMode(), GLenum(GL_LINES));
  // Depth test and line width depend on the camera, so they are set by a callback for each frame.
  // Below, a tilt changes both without another refresh.
  ASSERT_TRUE(node->hasFlag(ORenderNode::FrameCallback));
  node->runFrameCallback(options);
  EXPECT_FALSE(node->renderState.depthTest);
  EXPECT_EQ(node->renderState.lineWidth, 2.0f);
  options.camera->tilt(-30, Vec3(0, 0, 0));
  node->runFrameCallback(options);
  EXPECT_TRUE(node->renderState.depthTest);
  EXPECT_EQ(node->renderState.lineWidth, 1.0f);
}

TEST_F(FollowedNodesTest, ReticleFollowsTheMachinePositionOfTheCurrentContextOnly) {
  auto reticle = std::make_shared<OToolReticleNode>(&scene, "ToolReticle");
  QSignalSpy spy(reticle.get(), &OSceneNode::invalidated);
  emit machine.ctx->gcode()->mpos()->anyChanged(machine.ctx->gcode()->mpos());
  EXPECT_EQ(spy.count(), 1);
  auto* other = new ORenderContext(&machine.mill);
  scene.setRenderCtx(other);
  // The count must be exactly 2. A connection left over from the former context would deliver this
  // signal twice and give 3, and an invalidation by the switch itself would also raise it.
  emit machine.ctx->gcode()->mpos()->anyChanged(machine.ctx->gcode()->mpos());
  EXPECT_EQ(spy.count(), 2) << "both contexts share the machine's position object";
}

// --- fixture offset indicator ---

TEST(FixtureIndicatorTest, LineWidthByCameraDistance) {
  // Between the limits the width falls by 0.04 per unit: 8.48 at 100.5, 4.5 at 200, 0.5 at 300. Up
  // to 100 it is a flat 8, so it steps up slightly just past 100. From 300 on it stays at 0.5, and
  // a negative distance counts by its magnitude.
  const std::pair<double, float> kCases[] = {{50, 8}, {100, 8}, {100.5, 8.48f}, {200, 4.5f}, {300, 0.5f},
                                             {400, 0.5f}, {-200, 4.5f}};
  for (const auto& [distance, width] : kCases)
    EXPECT_NEAR(OFixtureOffsetIndicatorNode::lineWidthForDistance(distance), width, 1e-5) << distance;
}

TEST_F(FollowedNodesTest, IndicatorFollowsTheCurrentAnchorAndHidesWithoutStock) {
  OMillStock stock;
  ORootOrigin root;
  OOffsetOrigin left, right;
  left.setParentOrigin(&root);
  right.setParentOrigin(&root);
  // Both origins hang directly from the root, so these offsets are also the positions expected of
  // the indicator.
  left.setOffset(Vec3(10, 20, 0));
  right.setOffset(Vec3(90, 20, 0));
  stock.placement()->setParentOrigins(&left, &right, &left, &right);
  machine.ctx->setStock(&stock);

  auto indicator = std::make_shared<OFixtureOffsetIndicatorNode>(&scene);
  // The stock was set before the node existed, so the constructor has to read the current state
  // and cannot wait for a signal.
  EXPECT_FALSE(indicator->isHidden());
  EXPECT_EQ(indicator->localFrame().t, Vec3(10, 20, 0));

  // The frame is checked right after each change with no refresh between, so the node must move as
  // the signal arrives.
  stock.placement()->setAnchorRight(true);
  EXPECT_EQ(indicator->localFrame().t, Vec3(90, 20, 0));
  right.setOffset(Vec3(95, 20, 0));
  EXPECT_EQ(indicator->localFrame().t, Vec3(95, 20, 0));
  left.setOffset(Vec3(0, 0, 0));
  EXPECT_EQ(indicator->localFrame().t, Vec3(95, 20, 0)) << "the old anchor no longer moves it";

  QSignalSpy spy(indicator.get(), &OSceneNode::invalidated);
  machine.ctx->setStock(nullptr);
  EXPECT_TRUE(indicator->isHidden());
  EXPECT_EQ(spy.count(), 1) << "the renderer must learn of the hiding";
  // Without a stock the indicator must ignore its former anchor. The move is not lost: once the
  // stock is back, the frame is read anew and gives (50, 50, 0).
  right.setOffset(Vec3(50, 50, 0));
  EXPECT_EQ(indicator->localFrame().t, Vec3(95, 20, 0));
  machine.ctx->setStock(&stock);
  EXPECT_FALSE(indicator->isHidden());
  EXPECT_EQ(indicator->localFrame().t, Vec3(50, 50, 0));

  scene.setRenderCtx(nullptr);
  EXPECT_TRUE(indicator->isHidden());
}

TEST_F(FollowedNodesTest, IndicatorRenderTreeIsBuiltOnce) {
  auto indicator = std::make_shared<OFixtureOffsetIndicatorNode>(&scene);
  indicator->updateRenderNode(renderNode, options);
  ASSERT_NE(renderNode, nullptr);
  // This copy keeps the first tree alive, so the comparison at the end cannot be fooled by a new
  // tree at a reused address.
  const auto built = renderNode;
  ASSERT_EQ(built->children.size(), 2u);
  // The same ten vertices are drawn by two children: the first ignores depth, the second is depth
  // tested. The overlay uniform, 0 or 1, tells the material which of the two it is drawing.
  for (int k = 0; k < 2; k++) {
    auto* child = dynamic_cast<OGeometryRenderNode*>(built->children[k].get());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->geometry()->vertexCount(), 10);
    EXPECT_EQ(child->renderState.depthTest, k == 1);
    EXPECT_EQ(child->material()->uniforms.at("overlay").floats[0], float(k));
    options.camera->setDistance(200);
    child->runFrameCallback(options);
    EXPECT_EQ(child->renderState.lineWidth, 4.5f);
  }
  indicator->updateRenderNode(renderNode, options);
  EXPECT_EQ(renderNode, built);
}

// --- accessories ---

TEST_F(FollowedNodesTest, AccessoriesShowWhileMounted) {
  OMillSetup* setup = machine.mill.millSetup();
  auto aAxis = std::make_shared<OAAxisNode>(&scene, "A-AxisMount");
  auto bracket = std::make_shared<OBracketNode>(&scene, "Bracket");
  auto vise = std::make_shared<OLPVNode>(&scene, "LowProfileVise");
  auto pins = std::make_shared<ODuvePCBNode>(&scene, "PCB Pins");
  // A hidden node leaves its place empty, so one string checks all four at once. Three bare commas
  // mean that none is shown.
  const auto shown = [&] {
    return QStringList{aAxis->isHidden() ? "" : "a-axis", bracket->isHidden() ? "" : "bracket",
                       vise->isHidden() ? "" : "vise", pins->isHidden() ? "" : "pins"}
        .join(",");
  };
  EXPECT_EQ(shown(), ",,,");
  // The mesh is there although the node is still hidden, so loading does not wait for the
  // accessory to be mounted.
  EXPECT_GT(aAxis->meshModel().mesh().n_faces(), 0u) << "the placeholder model";

  // Nothing is refreshed after these calls; the nodes must change their visibility from the
  // machine's signals alone.
  setup->aaxis()->setAttached(true);
  setup->bracket()->setAttached(true);
  EXPECT_EQ(shown(), "a-axis,bracket,,");

  // The vise shows once its origin is off (0, 0); a NaN counts as set.
  setup->lpv()->setLPVGeometry(OLPVGeometry(QPointF(0, 0), false));
  EXPECT_EQ(shown(), "a-axis,bracket,,");
  setup->lpv()->setLPVGeometry(OLPVGeometry(QPointF(kNaN, 0), false));
  EXPECT_EQ(shown(), "a-axis,bracket,vise,");
  setup->minipcb()->setAttached(true);
  EXPECT_EQ(shown(), "a-axis,bracket,vise,pins");

  // A render context without machine setup hides all four.
  scene.setRenderCtx(nullptr);
  EXPECT_EQ(shown(), ",,,");
}

TEST_F(FollowedNodesTest, AHiddenAccessoryKeepsItsBuiltRenderNode) {
  OMillSetup* setup = machine.mill.millSetup();
  setup->aaxis()->setAttached(true);
  auto aAxis = std::make_shared<OAAxisNode>(&scene, "A-AxisMount");
  OGeometryRenderNode* node = refresh(*aAxis);
  ASSERT_NE(node, nullptr);
  const auto built = renderNode;
  const auto geometry = node->geometry();
  const int vertices = geometry->vertexCount();
  EXPECT_GT(vertices, 0);
  // Pointer comparisons would miss a geometry that was refilled in place, so the spy also watches
  // for new data.
  QSignalSpy geometrySpy(geometry.get(), &OBaseRenderGeometry::dataChanged);
  setup->aaxis()->setAttached(false);
  refresh(*aAxis);
  EXPECT_EQ(renderNode, built);
  EXPECT_EQ(node->geometry(), geometry);
  EXPECT_EQ(geometrySpy.count(), 0);
}

// Puts a small bracket.stl of known x values in a temporary folder, so that the stretching can be
// checked by numbers. The scene and machine come from the base fixture.
class BracketStretchTest : public FollowedNodesTest {
protected:
  // A bracket model of three slabs whose x values fall in each third.
  void SetUp() override {
    // This override replaces the base version, so it must be called here or the scene has no
    // render context.
    FollowedNodesTest::SetUp();
    {
      // The inner block ends the writer's life, so its destructor has run before any node can open
      // the file.
      test_support::BinaryStlWriter stl(dir.file("bracket.stl"));
      // The thirds of 127.762 meet at about 42.59 and 85.17, so 0 and 20 are in the first, 60 in
      // the middle, and 100 and 127.762 in the last.
      const float xs[] = {0, 20, 60, 100, 127.762f};
      for (float x : xs) {
        // The three corners of a facet share one x, so they move together and each facet still
        // gives a single value after stretching.
        const float a[3] = {x, 0, 0}, b[3] = {x, 10, 0}, c[3] = {x, 0, 10};
        stl.facet(a, b, c);
      }
    }
    // Folders are searched in order: the bracket is found in the temporary one, and models that
    // are not there come from the placeholder folder.
    QDir::setSearchPaths("stl", {QString::fromStdString(dir.path()), QStringLiteral(PLACEHOLDER_MESH_DIR)});
  }

  std::vector<double> stretchedXs(OBracketNode& node) {
    std::vector<double> xs;
    for (const Vec3& p : node.stretchedPositions()) xs.push_back(p.x);
    std::sort(xs.begin(), xs.end());
    // std::unique drops only neighbouring duplicates, so the values have to be sorted first.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    return xs;
  }

  test_support::TempDir dir;
};

TEST_F(BracketStretchTest, StretchMovesTheFarThirdAndHalfOfItTheMiddle) {
  OBracket* bracket = machine.mill.millSetup()->bracket();
  auto node = std::make_shared<OBracketNode>(&scene, "Bracket");
  const float x127 = 127.762f;
  struct Case {
    double length;
    std::vector<double> xs;
  };
  // A length of 137.762 is 10 more than the model's. The last third moves by all 10 (100 to 110),
  // the middle by half (60 to 65) and the first not at all. A NaN or infinite length leaves the
  // model as it is.
  const Case kCases[] = {
      {127.762, {0, 20, 60, 100, x127}},
      {137.762, {0, 20, 65, 110, x127 + 10.0}},
      {kNaN, {0, 20, 60, 100, x127}},
      {std::numeric_limits<double>::infinity(), {0, 20, 60, 100, x127}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.length);
    // The bracket is never attached explicitly here; giving it a geometry must be enough to show
    // the node.
    bracket->setBracketGeometry(OBracketGeometry(QPointF(7, 11), 1, 0, c.length));
    ASSERT_FALSE(node->isHidden());
    const std::vector<double> xs = stretchedXs(*node);
    // A wrong count has to stop the test, as the loop below indexes both lists with the same k.
    ASSERT_EQ(xs.size(), c.xs.size());
    for (std::size_t k = 0; k < xs.size(); k++) EXPECT_NEAR(xs[k], c.xs[k], 1e-4) << k;
  }
  // Drawn from the stretched positions.
  bracket->setBracketGeometry(OBracketGeometry(QPointF(7, 11), 1, 0, 137.762));
  OGeometryRenderNode* drawn = refresh(*node);
  ASSERT_NE(drawn, nullptr);
  float far = 0;
  for (const auto& v : static_cast<const ORenderGeometryWithNormals&>(*drawn->geometry()).vertices())
    far = std::max(far, v.position[0]);
  EXPECT_NEAR(far, 137.762, 1e-4);
}

}  // namespace

// The scene renderer on a real OpenGL context: the machine-model mesh table,
// the bed plates, picking, the carriages and the pixels of one frame.
#include <QSignalSpy>
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "machine/OAAxis.h"
#include "machine/OMillSetup.h"
#include "scene/OMeshModel.h"
#include "scene/OMeshNode.h"
#include "scene/OMillScene.h"
#include "scene/OMillSceneRenderer.h"
#include "support/gl_test_context.h"
#include "scene_test_machine.h"

namespace {

using geode::Vec3;

// Turns a part into one line, such as "Frame stl:Mk2frame.stl fading 4", so that whole tables
// compare as string lists and a failure prints readable rows.
QString describe(const OMillSceneRenderer::MachinePart& p) {
  return QStringLiteral("%1 %2 %3 %4").arg(p.name, p.file, p.fading ? "fading" : "plain").arg(p.material);
}

QStringList describeTable(int model) {
  QStringList rows;
  for (const auto& part : OMillSceneRenderer::machineParts(model)) rows << describe(part);
  return rows;
}

// The lists compare in order, so a part that changes places fails too. Z-Carriage stands before
// Fixturing-Plate in the first two tables and after it in the other two.
TEST(MachinePartsTest, TablesOfTheModelsInCreationOrder) {
  const QStringList early{"Frame stl:Mk2frame.stl fading 4",
                          "E-Stop stl:Mk2estop.stl fading 4",
                          "X-Carriage stl:Mk2x-carriage.stl fading 4",
                          "Y-Carriage stl:Mk2y-carriage-bed.stl fading 4",
                          "Y-Bed stl:Mk2y-carriage-bed.stl plain 5",
                          "Spoilboard stl:Mk2spoilboard.stl plain 5",
                          "Z-Carriage stl:Mk2z-carriage.stl fading 4",
                          "Fixturing-Plate stl:estop.stl plain 5",
                          "Unused-Pallet stl:estop.stl plain 5"};
  // The last part is PCB-Pallet here and Unused-Pallet in the other tables, so a lookup of that
  // node by name depends on the model.
  const QStringList compact{"Frame stl:frame.stl fading 5",
                            "E-Stop stl:estop.stl fading 4",
                            "X-Carriage stl:compact-x-carriage.stl fading 5",
                            "Y-Carriage stl:compact-y-carriage.stl fading 5",
                            "Y-Bed stl:estop.stl fading 5",
                            "Spoilboard stl:compact-T-slot.stl plain 5",
                            "Z-Carriage stl:compact-z-carriage.stl fading 5",
                            "Fixturing-Plate stl:compact-fixturing-plate.stl plain 5",
                            "PCB-Pallet stl:compact-PCB-pallet.stl plain 5"};
  const QStringList mk3{"Frame stl:frame.stl fading 5",
                        "E-Stop stl:estop.stl fading 4",
                        "X-Carriage stl:Mk3-top-gantry.stl fading 5",
                        "Y-Carriage stl:y-carriage.stl fading 5",
                        "Y-Bed stl:y-carriage-bed.stl fading 5",
                        "Spoilboard stl:Mk3-T-slot.stl plain 5",
                        "Fixturing-Plate stl:fixturing-plate.stl plain 5",
                        "Z-Carriage stl:Mk3-z-carriage.stl fading 5",
                        "Unused-Pallet stl:estop.stl plain 5"};
  const QStringList others{"Frame stl:frame.stl fading 5",
                           "E-Stop stl:estop.stl fading 4",
                           "X-Carriage stl:x-carriage.stl fading 5",
                           "Y-Carriage stl:y-carriage.stl fading 5",
                           "Y-Bed stl:y-carriage-bed.stl plain 5",
                           "Spoilboard stl:spoilboard.stl plain 5",
                           "Fixturing-Plate stl:fixturing-plate.stl plain 5",
                           "Z-Carriage stl:z-carriage.stl fading 5",
                           "Unused-Pallet stl:estop.stl plain 5"};
  for (int model : {1, 3, 5}) EXPECT_EQ(describeTable(model), early) << model;
  for (int model : {9, 10}) EXPECT_EQ(describeTable(model), compact) << model;
  EXPECT_EQ(describeTable(11), mk3);
  // Models 6 and 7 share this table, which is why the model switch test can expect the nodes to
  // stay when it goes from one to the other.
  for (int model : {0, 6, 7, 8, 12}) EXPECT_EQ(describeTable(model), others) << model;
}

// Tests change the machine, call sync to bring the change into the renderer, and then look at its
// nodes or at a frame.
class MillSceneRendererTest : public GlTest {
protected:
  OMillSetup& setup() { return *machine.mill.millSetup(); }
  // The model and the render context are set before the renderer is created, and one sync follows,
  // so a test gets nodes already placed for the current machine state. A later change to the
  // machine needs a sync of its own.
  std::unique_ptr<OMillSceneRenderer> makeRenderer(int model) {
    setup().setMillVersion(OMillVersion(model));
    view.setRenderCtx(machine.ctx);
    auto renderer = std::make_unique<OMillSceneRenderer>(&view);
    renderer->sync(&view);
    return renderer;
  }
  // False as soon as one component is NaN or infinite.
  static bool isPoint(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

  // Declared before the view, so the view is destroyed first, while the machine still exists.
  SceneTestMachine machine;
  OMillScene view;
};

TEST_F(MillSceneRendererTest, BuildsTheTableOfItsModelWithTheMeshesBesideTheProgram) {
  for (int model : {1, 9, 11, 0}) {
    const auto renderer = makeRenderer(model);
    for (const auto& part : OMillSceneRenderer::machineParts(model)) {
      const auto node = renderer->node(part.name);
      ASSERT_TRUE(node) << model << " " << part.name.toStdString();
      // qobject_cast gives null for a node of another class, so the comparison fails both for a
      // fading part built plain and for a plain part built fading.
      EXPECT_EQ(qobject_cast<OFadingFrameMeshNode*>(node.get()) != nullptr, part.fading) << describe(part).toStdString();
      // The cast is unchecked and relies on the table's parts being built as mesh nodes.
      EXPECT_EQ(static_cast<OMeshNode*>(node.get())->materialKind(), part.material);
      // Fatal, because the next lines go through the pointer.
      ASSERT_NE(node->pickMesh(), nullptr);
      EXPECT_TRUE(node->pickMesh()->errorText().isEmpty()) << node->pickMesh()->errorText().toStdString();
      EXPECT_GT(node->pickMesh()->sizeX(), 0);
    }
    // These parents carry the motion: the spoilboard follows the Y carriage through the bed, and
    // the Z carriage follows X.
    EXPECT_EQ(renderer->node("Y-Bed")->parentNode(), renderer->node("Y-Carriage"));
    EXPECT_EQ(renderer->node("Z-Carriage")->parentNode(), renderer->node("X-Carriage"));
    EXPECT_EQ(renderer->node("Spoilboard")->parentNode(), renderer->node("Y-Bed"));
  }
}

TEST_F(MillSceneRendererTest, ModelSevenPutsTheFixturingPlateAtItsOwnCorner) {
  auto renderer = makeRenderer(7);
  EXPECT_EQ(renderer->node("Fixturing-Plate")->localFrame().t, Vec3(4.25, 2.55, 0));
  // The new renderer is built and synced before the assignment destroys the old one, so both exist
  // on the same view for a moment.
  renderer = makeRenderer(11);
  // On model 11 the plate shares the spoilboard's corner, and the scene options report that same
  // corner.
  EXPECT_EQ(renderer->node("Fixturing-Plate")->localFrame().t, renderer->node("Spoilboard")->localFrame().t);
  EXPECT_EQ(renderer->sceneOptions().spoilboardFrame.t, renderer->node("Spoilboard")->localFrame().t);
}

// An idle view draws at the steady rate only: a sync or a frame with
// nothing changed asks for no further frame.
TEST_F(MillSceneRendererTest, NothingChangedAsksForNoFrame) {
  for (int model : {7, 11}) {
    const auto renderer = makeRenderer(model);
    // Set after makeRenderer's sync, so there is a real change to work off. The sync, render and
    // sync that follow let it settle.
    machine.mill.gcodeState()->mpos()->setY(model);
    renderer->sync(&view);
    renderer->render();
    renderer->sync(&view);
    // Created only now, so requests made while the change was settling don't count.
    QSignalSpy requested(renderer.get(), &OMillSceneRenderer::syncRequested);
    renderer->sync(&view);
    renderer->render();
    renderer->sync(&view);
    EXPECT_EQ(requested.count(), 0) << model;
  }
}

TEST_F(MillSceneRendererTest, OnlyOneBedPlateShowsAndNoneWithTheAAxis) {
  const auto renderer = makeRenderer(6);
  // Joins the names of the visible plates, so two at once would read "spoilboardplate" and fail,
  // and none gives an empty text.
  const auto shown = [&] {
    return QStringList{renderer->node("Spoilboard")->isHidden() ? "" : "spoilboard",
                       renderer->node("Fixturing-Plate")->isHidden() ? "" : "plate",
                       renderer->node("Unused-Pallet")->isHidden() ? "" : "pallet"}
        .join("");
  };
  EXPECT_EQ(shown(), "spoilboard");
  // The attachments add up from here on, none being taken off again. The steps thus show the
  // ranking: the plate hides the pallet although that is still attached, and the A axis hides
  // both.
  setup().setThirdPalletAttached(true);
  renderer->sync(&view);
  EXPECT_EQ(shown(), "pallet");
  setup().setFixturingPlateAttached(true);
  renderer->sync(&view);
  EXPECT_EQ(shown(), "plate");
  setup().aaxis()->setAttached(true);
  // Makes sure that the setter took effect before the empty bed is put down to the axis.
  ASSERT_TRUE(setup().aaxis()->attached());
  renderer->sync(&view);
  EXPECT_EQ(shown(), "");
}

TEST_F(MillSceneRendererTest, APickThatHitsNothingFallsBackToTheStockOrTheBedCentre) {
  // Set before makeRenderer, whose sync brings it into the renderer.
  machine.mill.gcodeState()->mpos()->setY(20);
  const auto renderer = makeRenderer(6);
  // Far beside the machine: the ray meets nothing.
  const OCamera down(0, 0, 0, 0, 0, 300);
  const geode::Vec2 beside(-1e6, 50);
  // The box is taken at machine position zero, and the bed moves towards negative y as the
  // machine's y grows. At y = 20 its centre is therefore 20 lower.
  Vec3 bed = renderer->bedBox().center();
  bed.y -= 20;
  EXPECT_EQ(renderer->pickPoint(down, beside), bed);

  // With a stock on the front-left fixturing origin: the stock's centre.
  OMillStock stock;
  stock.placement()->setParentOrigins(setup().fixturingFrontLeft(), setup().fixturingFrontRight(),
                                      setup().fixturingBackLeft(), setup().fixturingBackRight());
  stock.setSize(Vec3(50, 40, 10));
  machine.ctx->setStock(&stock);
  renderer->sync(&view);
  const OSceneOptions& options = renderer->sceneOptions();
  ASSERT_TRUE(isPoint(options.stockFrame.t));
  const Vec3 stockCentre = renderer->pickPoint(down, beside);
  // Half the size is (25, 20, 5). The bed's move of -20 cancels the 20 in y, which leaves (25, 0,
  // 5).
  const Vec3 expected = options.stockFrame.t + Vec3(25, 0, 5);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(stockCentre[k], expected[k], 1e-9) << k;
  // The stock is a local declared after the renderer and so is destroyed before it; the context
  // has to let go of it first.
  machine.ctx->setStock(nullptr);

  // Straight down onto the bed: a hit on the bed.
  OCamera onto = down;
  // Fitting the camera to the box centres the view on the bed, so the pick at (50, 50) meets it at
  // the middle in x.
  onto.zoomToFit(renderer->bedBox().min, renderer->bedBox().max);
  const Vec3 hit = renderer->pickPoint(onto, geode::Vec2(50, 50));
  EXPECT_TRUE(isPoint(hit));
  EXPECT_NEAR(hit.x, renderer->bedBox().center().x, 1e-6);
}

// Draws frames of 64 by 64 pixels and reads them back. Aim first and draw afterwards: aimAtBed
// stores the camera in the view's options, frame draws with it, and pixelAt projects through that
// same camera to find the pixel of a world point.
class MillSceneFrameTest : public MillSceneRendererTest {
protected:
  static constexpr int kSize = 64;
  void SetUp() override {
    MillSceneRendererTest::SetUp();
    // Straight down over a box larger than the bed: its corners show the background.
    camera.setViewport(0, 0, kSize, kSize);
  }
  // Where the bed is now: its box is taken at machine position zero.
  void aimAtBed(OMillSceneRenderer& renderer) {
    // The box is shifted to where the bed stands now and widened by 60 on each side in x and y,
    // which leaves background around it.
    const geode::Box3 bed = renderer.bedBox();
    const Vec3 moved(0, -view.sceneOptions().machinePosition.y, 0);
    camera.zoomToFit(bed.min + moved - Vec3(60, 60, 0), bed.max + moved + Vec3(60, 60, 0));
    *view.sceneOptions().camera = camera;
  }
  OCamera camera{0, 0, 0, 0, 0, 280};
  std::array<int, 3> pixelAt(const Vec3& world) {
    // Projected y counts from the top and framebuffer rows from the bottom, so a y of 0.5 reads
    // row 63.
    const Vec3 s = view.sceneOptions().camera->project(world);
    return rgb(int(s.x), kSize - 1 - int(s.y));
  }
  std::array<int, 3> rgb(int x, int y) {
    const auto p = glContext().pixel(x, y);
    return {p[0], p[1], p[2]};
  }
  // The limit applies to each channel by itself and is inclusive; a tolerance of 0 asks for the
  // exact colour.
  static bool near(const std::array<int, 3>& a, const std::array<int, 3>& b, int tolerance) {
    for (int k = 0; k < 3; k++)
      if (std::abs(a[k] - b[k]) > tolerance) return false;
    return true;
  }
  // The gradient from ground (bottom) to sky (top) at a framebuffer row.
  static std::array<int, 3> backgroundAt(int row) {
    // Sampled at the pixel's centre: row 0 has t = 0.5 / 64, about 0.008, and its red stays at
    // 170, while row 63 has t of about 0.992 and a red of 127.
    const double t = (row + 0.5) / kSize;
    const int sky[3] = {0x7F, 0x87, 0x91}, ground[3] = {0xAA, 0x9C, 0x8B};
    std::array<int, 3> c;
    for (int k = 0; k < 3; k++) c[k] = int(std::lround(ground[k] + (sky[k] - ground[k]) * t));
    return c;
  }
  // The mesh bounds are in the part's own coordinates. The cumulative frame adds the parents'
  // motion, so the result holds for the machine position of the last sync.
  Vec3 bedCentre(OMillSceneRenderer& renderer) {
    const auto board = renderer.node("Spoilboard");
    return board->cumulativeFrame() * board->pickMesh()->bounds().center();
  }
  void frame(OMillSceneRenderer& renderer) {
    renderer.sync(&view);
    // Red is not in the gradient, so a pixel the renderer left alone stands out.
    gl().glClearColor(1, 0, 0, 1);
    gl().glClear(GL_COLOR_BUFFER_BIT);
    renderer.render();
  }
};

TEST_F(MillSceneFrameTest, GradientCornersBedColourAndItsMoveWithTheMachine) {
  const auto renderer = makeRenderer(6);
  // From machine position zero, so that the move below is 50 mm.
  machine.mill.gcodeState()->mpos()->setY(0);
  aimAtBed(*renderer);
  frame(*renderer);
  for (int x : {0, kSize - 1}) {
    EXPECT_TRUE(near(rgb(x, 0), backgroundAt(0), 4));
    EXPECT_TRUE(near(rgb(x, kSize - 1), backgroundAt(kSize - 1), 4));
  }
  // Taken before the move. Both this point and the one 50 mm behind it stay fixed in the world
  // while the bed slides away below them.
  const Vec3 centre = bedCentre(*renderer);
  const Vec3 back = centre + Vec3(0, 50, 0);
  const auto bed = pixelAt(centre);
  const Vec3 screenCentre = view.sceneOptions().camera->project(centre);
  const int row = kSize - 1 - int(screenCentre.y);
  // Unless the bed differs from the gradient in its row, the checks after the move couldn't tell
  // one from the other.
  EXPECT_FALSE(near(bed, backgroundAt(row), 12)) << bed[0] << " " << bed[1] << " " << bed[2];
  // The lit light grey of the bed's material, also near its back edge.
  for (const auto& grey : {bed, pixelAt(back)}) {
    // The brightest channel of the gradient is 170, so a darkest channel above 180 can't be
    // background. The small spread between the channels makes it a grey.
    EXPECT_GT(*std::min_element(grey.begin(), grey.end()), 180);
    EXPECT_LT(*std::max_element(grey.begin(), grey.end()) - *std::min_element(grey.begin(), grey.end()), 16);
  }

  machine.mill.gcodeState()->mpos()->setY(50);
  frame(*renderer);
  // The bed has moved 50 towards negative y, so its centre's colour is looked for there. The point
  // that lay near the back edge must now show the gradient.
  EXPECT_TRUE(near(pixelAt(centre - Vec3(0, 50, 0)), bed, 16));
  const Vec3 backOnScreen = view.sceneOptions().camera->project(back);
  const auto moved = pixelAt(back);
  const auto expected = backgroundAt(kSize - 1 - int(backOnScreen.y));
  EXPECT_TRUE(near(moved, expected, 4)) << moved[0] << " " << moved[1] << " " << moved[2] << " / " << expected[0]
                                        << " " << expected[1] << " " << expected[2] << " centre " << centre << " bed "
                                        << renderer->bedBox().min << renderer->bedBox().max;
}

TEST_F(MillSceneFrameTest, SwitchedOffTheCarriagesFollowButNothingIsDrawn) {
  const auto renderer = makeRenderer(6);
  machine.ctx->setRenderEnabled(false);
  machine.mill.gcodeState()->mpos()->setX(10);
  machine.mill.gcodeState()->mpos()->setY(20);
  machine.mill.gcodeState()->mpos()->setZ(-5);
  frame(*renderer);
  // Each frame is relative to the parent: the Z carriage holds only its own -5, as the 10 in x
  // comes from the X carriage above it.
  EXPECT_EQ(renderer->node("X-Carriage")->localFrame().t, Vec3(10, 0, 0));
  EXPECT_EQ(renderer->node("Y-Carriage")->localFrame().t, Vec3(0, -20, 0));
  EXPECT_EQ(renderer->node("Z-Carriage")->localFrame().t, Vec3(0, 0, -5));
  // Still exactly the clear colour, so not even the background was drawn.
  for (int x : {0, kSize / 2, kSize - 1}) EXPECT_TRUE(near(rgb(x, kSize / 2), {255, 0, 0}, 0));
}

// Nodes of the tree with the name.
int countInTree(const OMillSceneRenderer& renderer, const QString& name) {
  int count = 0;
  // Walks down from the root with a stack of its own. A node is counted each time it is reached,
  // so an old part left in the tree, or one hanging under two parents, gives more than 1.
  std::vector<std::shared_ptr<OSceneNode>> stack{renderer.rootNode()};
  while (!stack.empty()) {
    const auto next = stack.back();
    stack.pop_back();
    if (next->name() == name) count++;
    for (const auto& child : next->children()) stack.push_back(child);
  }
  return count;
}

// A controller of another type connects after the view started: the view
// draws that machine as if it had started with it, and whatever stood on
// the old bed stands on the new one.
TEST_F(MillSceneRendererTest, AModelSwitchDrawsTheNewModelsMachineWithTheFixturesOnItsBed) {
  struct Case {
    int from, to;
  };
  // The four switches lead once into each of the four part tables.
  const Case kCases[] = {{6, 5}, {5, 11}, {11, 9}, {9, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    const auto renderer = makeRenderer(c.from);
    // Fetched before the switch, to show below that these very nodes were moved to the new bed and
    // not left on the old one.
    const auto stock = renderer->node("Stock"), reticle = renderer->node("ToolReticle");
    setup().setMillVersion(OMillVersion(c.to));
    renderer->sync(&view);
    renderer->render();
    // The reference: a renderer that starts with the new model, on the same view and machine.
    const auto fresh = makeRenderer(c.to);
    fresh->render();
    for (const auto& part : OMillSceneRenderer::machineParts(c.to)) {
      SCOPED_TRACE(describe(part).toStdString());
      const auto node = renderer->node(part.name), expected = fresh->node(part.name);
      ASSERT_TRUE(node);
      // A part of the old model still in the tree under the same name would make this 2.
      EXPECT_EQ(countInTree(*renderer, part.name), 1);
      EXPECT_EQ(qobject_cast<OFadingFrameMeshNode*>(node.get()) != nullptr, part.fading);
      EXPECT_EQ(node->pickMesh()->bounds().min, expected->pickMesh()->bounds().min);
      EXPECT_EQ(node->pickMesh()->bounds().max, expected->pickMesh()->bounds().max);
      EXPECT_EQ(node->localFrame().t, expected->localFrame().t);
      EXPECT_EQ(node->isHidden(), expected->isHidden());
    }
    EXPECT_EQ(renderer->bedBox().min, fresh->bedBox().min);
    EXPECT_EQ(renderer->bedBox().max, fresh->bedBox().max);
    EXPECT_EQ(stock->parentNode(), renderer->node("Y-Bed"));
    EXPECT_EQ(reticle->parentNode(), renderer->node("Y-Bed"));
    EXPECT_EQ(countInTree(*renderer, "Stock"), 1);
    EXPECT_EQ(renderer->node("Tool")->parentNode(), renderer->node("Z-Carriage"));
  }

  // Models drawn alike keep their nodes.
  const auto renderer = makeRenderer(6);
  const auto spoilboard = renderer->node("Spoilboard");
  setup().setMillVersion(OMillVersion(7));
  renderer->sync(&view);
  // Compares the pointers: the node itself is kept, not replaced by an equal one.
  EXPECT_EQ(renderer->node("Spoilboard"), spoilboard);
}

TEST_F(MillSceneFrameTest, AfterAModelSwitchTheFrameIsTheNewModelsOwn) {
  // Takes every second pixel both ways, 32 by 32 = 1024 samples.
  const auto picture = [this] {
    std::vector<std::array<int, 3>> pixels;
    for (int y = 0; y < kSize; y += 2)
      for (int x = 0; x < kSize; x += 2) pixels.push_back(rgb(x, y));
    return pixels;
  };
  machine.mill.gcodeState()->mpos()->setY(0);
  // This renderer serves only to give the bed box of model 5 and is gone after the statement. The
  // camera stays in the view's options and is used for all the frames below.
  aimAtBed(*makeRenderer(5));
  // Built at this camera distance, as the switched one is: the frame fades by it.
  const auto mk2 = makeRenderer(5);
  frame(*mk2);
  const auto expected = picture();

  const auto renderer = makeRenderer(6);
  frame(*renderer);
  // Guards the last comparison, which would pass without any switch if both models gave the same
  // picture.
  EXPECT_NE(picture(), expected) << "the two machines look alike from here";
  setup().setMillVersion(OMillVersion(5));
  frame(*renderer);
  // No tolerance, as both frames come from the same context, camera and machine position.
  EXPECT_EQ(picture(), expected);
}

}  // namespace

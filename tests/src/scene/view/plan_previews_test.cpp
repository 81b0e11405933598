// The document's plans, workplans, STL models and markers in a real view,
// with the basic and the threaded render loop: what each change leaves in
// the scene after the next frame. The plans are plain plans put into the
// document's list, so that the tests control every signal.
#include <algorithm>
#include <cmath>
#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <QFileInfo>
#include <QImage>
#include <QQuaternion>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSemaphore>
#include <QThreadPool>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "documents/ODocument.h"
#include "libraries/LibraryResources.h"
#include "libraries/OMillToolLibrary.h"
#include "motion/gcode_parser.h"
#include "plans/OGeomMarker.h"
#include "plans/OPlan.h"
#include "plans/OPlanMessage.h"
#include "plans/OSTLPlan.h"
#include "plans/OWorkplan.h"
#include "plans/WorkplanSimulation.h"
#include "scene/OGCodePreviewNode.h"
#include "scene/OGeomMarkerNode.h"
#include "scene/OMeshNode.h"
#include "scene/OMillScene.h"
#include "scene/OMillSceneRenderer.h"
#include "scene/ORenderGeometryWithNormals.h"
#include "scene/OPlanPreviews.h"
#include "scene/OStockNode.h"
#include "scene_test_machine.h"
#include "support/log_capture.h"
#include "support/stl_fit_cases.h"
#include "support/stl_writer.h"

namespace {

using geode::Vec3;

// Counts the default scales it is given.
class ScaleRecordingPlan : public OPlan {
public:
  using OPlan::OPlan;
  void setDefaultScale(double scale) override { scales.push_back(scale); }
  std::vector<double> scales;
};

// A model plan that draws its model at half its size, as an STL plan that
// fitted it so.
class ModelPlan : public OPlan {
public:
  using OPlan::OPlan;
  double modelScale() const override { return 0.5; }
};

// A model plan whose offset in the stock the test moves.
class OffsetPlan : public ModelPlan {
public:
  OffsetPlan(const Vec3& offset, QObject* parent) : ModelPlan(parent), m_offset(offset) {}
  Vec3 modelOffset() const override { return m_offset; }
  void moveModel(const Vec3& offset) {
    m_offset = offset;
    emit modelOffsetChanged(this, offset);
  }

private:
  Vec3 m_offset;
};

// A model plan that the test turns: the view draws the turn the plan
// reports, which the signal only announces.
class TurningPlan : public ModelPlan {
public:
  using ModelPlan::ModelPlan;
  QQuaternion modelRotation() const override { return m_turn; }
  void turn(const QQuaternion& turn) {
    m_turn = turn;
    emit stlRotated(this, turn, 1);
  }

private:
  QQuaternion m_turn;
};

// An axis-aligned box as a binary STL file.
void writeBox(const std::string& path, const Vec3& size) {
  test_support::write_box_stl(path, float(size.x), float(size.y), float(size.z));
}

class PlanPreviewsTest : public ::testing::Test {
protected:
  void SetUp() override {
    window.resize(200, 150);
    scene = new OMillScene(window.contentItem());
    scene->setSize(QSizeF(200, 150));
    scene->setRenderCtx(machine.ctx);
    scene->setDocument(&document);
    document.stock()->setSize(Vec3(100, 80, 10));
    machine.ctx->setStock(document.stock());
    // Counted where they happen: on the render thread with the threaded loop.
    QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &window, [this] { ++syncs; }, Qt::DirectConnection);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] { swappedSync = syncs.load(); },
                     Qt::DirectConnection);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([this] { return scene->sceneRenderer() && swappedSync > 0; }, 10000));
  }
  void TearDown() override {
    // The plans go before the view stops following them.
    document.clearWorkspace();
    ASSERT_TRUE(nextFrame());
  }

  // Waits until a frame synchronised after this call is on screen; the
  // scene is only read between frames, while the render thread leaves it
  // alone. A count of swaps alone could include frames synchronised before.
  bool nextFrame() {
    const int before = syncs.load();
    window.update();
    return QTest::qWaitFor([&] { return swappedSync.load() > before; }, 10000);
  }
  // Frames until every preview's simulation, run on a worker, is uploaded.
  bool simulated() {
    for (int frame = 0; frame < 1000; frame++) {
      if (!nextFrame()) return false;
      bool pending = false;
      for (const auto& node : previews().gcodePreviews()) pending = pending || node->simulationPending();
      if (!pending) return true;
    }
    return false;
  }
  // Frames until every model read on a worker is in the scene.
  bool modelsRead() {
    for (int frame = 0; frame < 1000; frame++) {
      if (!nextFrame()) return false;
      if (previews().modelsLoading() == 0) return true;
    }
    return false;
  }
  OPlanPreviews& previews() { return scene->sceneRenderer()->planPreviews(); }
  OSceneNode* bed() { return scene->sceneRenderer()->node("Y-Bed").get(); }
  OStockNode& stockNode() { return *scene->sceneRenderer()->stockNode(); }
  int bedChildren(const char* name) {
    int count = 0;
    for (const auto& child : bed()->children()) count += child->name() == QLatin1String(name);
    return count;
  }

  // A plan of the document's, with one workplan per program (empty: no blocks).
  OPlan* addPlan(const std::vector<std::string>& programs, OPlan* plan = nullptr) {
    if (!plan) plan = new OPlan(&document);
    plan->setParentStock(document.stock());
    for (const std::string& program : programs) {
      auto* workplan = new OWorkplan(plan);
      workplan->setBlocks(qvd::parse_gcode(program));
      plan->addWorkplan(workplan);
    }
    document.plans()->append(plan);
    return plan;
  }
  OPlan* addStlPlan(const QString& file) { return addStlPlan(file, new ModelPlan(&document)); }
  // Loaded (an STL plan reads its model for its fit), then given the stock
  // and listed, as the document does.
  template <class Plan> Plan* addStlPlan(const QString& file, Plan* plan) {
    plan->setFileUrl(QUrl::fromLocalFile(file));
    plan->load();
    addPlan({}, plan);
    return plan;
  }
  QString stlFile(const char* name, const Vec3& size) {
    const QString path = files.filePath(QString::fromLatin1(name));
    writeBox(path.toStdString(), size);
    return path;
  }

  // STL plans of the document, which fit their models themselves.
  class ViewDriver : public stl_fit_cases::Driver {
  public:
    explicit ViewDriver(PlanPreviewsTest& test) : t(test) {}
    OMillStock& stock() override { return *t.document.stock(); }
    OSTLPlan* open(const QString& path) override {
      auto* plan = t.addStlPlan(path, new OSTLPlan(&t.document));
      return t.settled({plan}) ? plan : nullptr;
    }
    void remove(OSTLPlan* plan) override {
      t.document.removePlan(plan);
      EXPECT_TRUE(t.nextFrame());
    }
    void settle(const std::vector<OSTLPlan*>& plans, const std::vector<double>&) override {
      EXPECT_TRUE(t.settled(plans));
    }

  private:
    PlanPreviewsTest& t;
  };

  // Frames until what a change started is done: handled at a sync and the
  // models changed beside the frames. Each plan's model is then drawn at the
  // plan's scale.
  bool settled(const std::vector<OSTLPlan*>& plans) {
    for (int round = 0; round < 2; round++)
      if (!nextFrame() || !modelsRead()) return false;
    for (int frame = 0; frame < 100; frame++) {
      bool drawn = previews().modelsLoading() == 0;
      for (OSTLPlan* plan : plans) drawn = drawn && (!plan || previews().stlScale(plan) == plan->scale());
      if (drawn) return true;
      if (!nextFrame()) return false;
    }
    return false;
  }

  SceneTestMachine machine;
  ODocument document;
  QQuickWindow window;
  OMillScene* scene = nullptr;
  QTemporaryDir files;
  std::atomic<int> syncs{0};
  // The synchronisation count of the last frame swapped.
  std::atomic<int> swappedSync{0};
};

// Whether a pointer owns what a weak one watches. Unlike an address, which a
// later object may take once the old is freed, an owner stays unique while
// it is watched.
template <class T>
bool sameOwner(const std::weak_ptr<T>& watched, const std::shared_ptr<T>& held) {
  return !watched.owner_before(held) && !held.owner_before(watched);
}

const char kSquare[] = "G0 X10 Y10 Z2\nG1 Z-1 F300\nG1 X20 F600\nG1 Y20\nG0 Z5\n";

TEST_F(PlanPreviewsTest, EachWorkplanWithBlocksGetsOneNodeAndThreeChangesRebuildOnce) {
  OPlan* plan = addPlan({kSquare, "", kSquare});
  ASSERT_TRUE(nextFrame());
  EXPECT_EQ(previews().gcodePreviews().size(), 2);
  EXPECT_EQ(bedChildren("GCode Preview"), 2);
  // The last workplan: no other one starts where it ends.
  const int built = previews().previewsBuilt();
  OWorkplan* last = plan->workplans().at(2);
  // Weak: a node must die on the render thread, never here.
  const std::weak_ptr<OGCodePreviewNode> before = previews().gcodePreviews().value(last);
  for (int i = 0; i < 3; i++) last->setBlocks(qvd::parse_gcode(kSquare));
  ASSERT_TRUE(nextFrame());
  ASSERT_TRUE(simulated());
  EXPECT_EQ(previews().previewsBuilt(), built + 1);
  EXPECT_FALSE(sameOwner(before, previews().gcodePreviews().value(last)));
  EXPECT_EQ(bedChildren("GCode Preview"), 2);
  // The preview simulates from the workplan's own start and rates.
  const OGCodePreviewNode* preview = previews().gcodePreviews().value(last).get();
  EXPECT_FALSE(preview->isHidden());
  EXPECT_GT(last->runningTime(), 1);
  EXPECT_EQ(std::ceil(runningTimeEstimate(preview->totalTime())), last->runningTime());
  OWorkplan* first = plan->workplans().at(0);
  // Emptied blocks take the preview away.
  first->setBlocks(std::vector<qvd::GCodeBlock>());
  ASSERT_TRUE(nextFrame());
  EXPECT_EQ(previews().gcodePreviews().size(), 1);
  EXPECT_EQ(bedChildren("GCode Preview"), 1);
}

TEST_F(PlanPreviewsTest, AHiddenPlansPreviewIsHiddenAtTheNextFrameWithItsPathAndCuts) {
  OPlan* plan = addPlan({kSquare});
  ASSERT_TRUE(simulated());
  const OGCodePreviewNode* preview = previews().gcodePreviews().value(plan->workplans().at(0)).get();
  ASSERT_TRUE(preview);
  EXPECT_FALSE(preview->isHidden());
  EXPECT_GT(preview->pathVertexCount(), 0);
  const int built = previews().previewsBuilt();
  plan->setVisible(false);
  ASSERT_TRUE(nextFrame());
  EXPECT_TRUE(preview->isHidden());
  plan->setVisible(true);
  ASSERT_TRUE(nextFrame());
  EXPECT_FALSE(preview->isHidden());
  // Shown and hidden again without a new simulation.
  EXPECT_EQ(previews().previewsBuilt(), built);
  EXPECT_EQ(previews().gcodePreviews().value(plan->workplans().at(0)).get(), preview);
}

TEST_F(PlanPreviewsTest, OnlyTheLatestOfQuickChangesEndsInThePreview) {
  OPlan* plan = addPlan({kSquare});
  ASSERT_TRUE(simulated());
  OWorkplan* workplan = plan->workplans().at(0);
  // A long program still being simulated when a short one replaces it.
  std::string longProgram = "G0 X0 Y0 Z1\nG1 Z-1 F300\n";
  for (int i = 0; i < 20000; i++) longProgram += i % 2 ? "G1 X10\n" : "G1 X0\n";
  workplan->setBlocks(qvd::parse_gcode(longProgram));
  ASSERT_TRUE(nextFrame());
  workplan->setBlocks(qvd::parse_gcode(kSquare));
  ASSERT_TRUE(simulated());
  const OGCodePreviewNode* preview = previews().gcodePreviews().value(workplan).get();
  ASSERT_TRUE(preview);
  // The square's five motions: two vertices each.
  EXPECT_EQ(preview->pathVertexCount(), 10);
  EXPECT_EQ(std::ceil(runningTimeEstimate(preview->totalTime())), workplan->runningTime());
}

TEST_F(PlanPreviewsTest, WorkplansRemovedBeforeTheNextFrameLeaveNothing) {
  OPlan* plan = addPlan({kSquare});
  ASSERT_TRUE(nextFrame());
  ASSERT_EQ(previews().gcodePreviews().size(), 1);
  // A new workplan is queued and goes again before any frame.
  auto* late = new OWorkplan(plan);
  late->setBlocks(qvd::parse_gcode(kSquare));
  plan->addWorkplan(late);
  plan->clearWorkplans();
  ASSERT_TRUE(nextFrame());
  EXPECT_TRUE(previews().gcodePreviews().isEmpty());
  EXPECT_EQ(bedChildren("GCode Preview"), 0);
}

TEST_F(PlanPreviewsTest, PlanAddedAndRemovedBeforeItsQueuedWorkIsClean) {
  // Not the document's, so it outlives its removal.
  const auto owned = std::make_unique<ScaleRecordingPlan>();
  ScaleRecordingPlan* plan = owned.get();
  addPlan({kSquare}, plan);
  document.removePlan(plan);
  ASSERT_TRUE(nextFrame());
  EXPECT_TRUE(previews().gcodePreviews().isEmpty());
  EXPECT_EQ(bedChildren("GCode Preview"), 0);
  // Nothing follows it: a change of its workplan queues nothing.
  const int built = previews().previewsBuilt();
  plan->workplans().at(0)->setBlocks(qvd::parse_gcode(kSquare));
  ASSERT_TRUE(nextFrame());
  EXPECT_EQ(previews().previewsBuilt(), built);
  EXPECT_TRUE(plan->scales.empty());
}

TEST_F(PlanPreviewsTest, AModelIsDrawnAtItsPlansScaleWithItsTopAtTheStockTop) {
  OPlan* plan = addStlPlan(stlFile("tall.stl", Vec3(40, 30, 20)));
  ASSERT_TRUE(modelsRead());
  ASSERT_EQ(previews().stlPreviews().size(), 1);
  EXPECT_DOUBLE_EQ(previews().stlScale(plan), 0.5);
  const OSTLNode* node = previews().currentStlPreview().get();
  EXPECT_EQ(node->parentNode().get(), bed());
  EXPECT_NEAR(node->modelSize().z, 10, 1e-9);
  EXPECT_NEAR(node->pickMesh()->bounds().max.z, 10, 1e-9);
  EXPECT_FLOAT_EQ(float(stockNode().stockOpacity()), 0.66f);
  EXPECT_FALSE(stockNode().isStockOpaque());
}

// The sync that starts reading a model ends before the model is read; the
// read model is shown at a later sync.
TEST_F(PlanPreviewsTest, AModelIsReadBesideTheFramesAndShownAtALaterSync) {
  // (models being read, models shown) at the end of each sync.
  std::mutex mutex;
  std::vector<std::pair<int, int>> ends;
  const QMetaObject::Connection recording = QObject::connect(
      &window, &QQuickWindow::afterSynchronizing, &window,
      [&] {
        std::lock_guard<std::mutex> lock(mutex);
        ends.emplace_back(previews().modelsLoading(), previews().shownModels());
      },
      Qt::DirectConnection);
  addStlPlan(stlFile("model.stl", Vec3(40, 30, 20)));
  const bool read = modelsRead();
  QObject::disconnect(recording);
  // A sync that began before the disconnection has ended.
  ASSERT_TRUE(nextFrame());
  ASSERT_TRUE(read);
  ASSERT_EQ(bedChildren("STL-Preview"), 1);
  // What is drawn was copied aside too: a vertex per corner of the 12 facets.
  ASSERT_TRUE(previews().currentStlPreview()->geometry());
  EXPECT_EQ(previews().currentStlPreview()->geometry()->vertexCount(), 36);
  const auto reading = std::find(ends.begin(), ends.end(), std::make_pair(1, 0));
  ASSERT_NE(reading, ends.end());
  EXPECT_NE(std::find(reading, ends.end(), std::make_pair(0, 1)), ends.end());
}

// Holds the view's model reads back until released (or destroyed).
class HeldReads {
public:
  // The pool reads one model at a time: the reads queue behind the gate.
  explicit HeldReads(QThreadPool& pool) {
    EXPECT_EQ(pool.maxThreadCount(), 1);
    // Through a mutex of its own, so that ThreadSanitizer sees the hand-off.
    static std::mutex handOff;
    const std::lock_guard<std::mutex> handing(handOff);
    pool.start([this] {
      { const std::lock_guard<std::mutex> handed(handOff); }
      m_gate.acquire();
    });
  }
  ~HeldReads() { release(); }
  void release() {
    if (!m_released) m_gate.release();
    m_released = true;
  }

private:
  QSemaphore m_gate;
  bool m_released = false;
};

// Changes of the plan's model that come while the model is read wait for it,
// in order: here a new scale, then planning hides the model.
TEST_F(PlanPreviewsTest, ChangesThatComeWhileTheModelIsReadApplyOnceItIsShown) {
  HeldReads held(previews().modelReaders());
  OPlan* plan = addStlPlan(stlFile("model.stl", Vec3(40, 30, 20)));
  ASSERT_TRUE(nextFrame());
  // Half the scale it is read at.
  emit plan->scaleChanged(plan, 0.25);
  emit plan->opacityChanged(plan, true);
  ASSERT_TRUE(nextFrame());
  EXPECT_EQ(previews().modelsLoading(), 1);
  held.release();
  ASSERT_TRUE(modelsRead());
  EXPECT_DOUBLE_EQ(previews().stlScale(plan), 0.25);
  ASSERT_EQ(previews().stlPreviews().size(), 1);
  EXPECT_NEAR(previews().currentStlPreview()->modelSize().z, 5, 1e-9);
  EXPECT_TRUE(plan->stlPreviewDetached);
  EXPECT_EQ(bedChildren("STL-Preview"), 0);
  EXPECT_TRUE(stockNode().isStockOpaque());
}

// The extent of what a node draws, from its copy of the mesh.
Vec3 drawnSize(const OSTLNode& node) {
  geode::Box3 box;
  for (const qvd::OVertexWithNormal& v : node.geometry()->vertices())
    box.enlarge(Vec3(v.position[0], v.position[1], v.position[2]));
  return box.max - box.min;
}

// A scale or rotation of a shown model is worked beside the frames: the old
// model is drawn until the changed one is ready, and changes that come
// meanwhile join the work, so that only the last is shown.
TEST_F(PlanPreviewsTest, ScalesAndTurnsOfAShownModelAreShownOnceReadyAndEndAtTheLast) {
  struct Case {
    const char* name;
    bool quarterTurn;  // about Z, before the scales
    std::vector<double> scales;
    Vec3 size;
  };
  // The box is shown at its plan's 0.5: 20 x 15 x 10 in the 100 x 80 x 10 stock.
  const Case kCases[] = {
      {"one scale", false, {0.25}, Vec3(10, 7.5, 5)},
      {"three scales, the last counts", false, {1.0, 0.4, 0.25}, Vec3(10, 7.5, 5)},
      {"away and back", false, {0.25, 0.5}, Vec3(20, 15, 10)},
      // A turn alone keeps the scale drawn.
      {"a quarter turn", true, {}, Vec3(15, 20, 10)},
      {"a quarter turn and a scale", true, {0.25}, Vec3(7.5, 10, 5)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto* plan = addStlPlan(stlFile("model.stl", Vec3(40, 30, 20)), new TurningPlan(&document));
    ASSERT_TRUE(modelsRead());
    ASSERT_EQ(previews().stlPreviews().size(), 1);
    // Raw and weak pointers: a node must die on the render thread, never here.
    const OSTLNode* old = previews().currentStlPreview().get();
    const std::weak_ptr<ORenderGeometryWithNormals> oldDrawn = old->geometry();
    const Vec3 oldSize = old->modelSize();
    // The current model's size at the end of each sync.
    std::mutex mutex;
    std::vector<Vec3> sizes;
    const QMetaObject::Connection recording = QObject::connect(
        &window, &QQuickWindow::afterSynchronizing, &window,
        [&] {
          std::lock_guard<std::mutex> lock(mutex);
          if (const auto& current = previews().currentStlPreview()) sizes.push_back(current->modelSize());
        },
        Qt::DirectConnection);
    HeldReads held(previews().modelReaders());
    // Each at a sync of its own.
    if (c.quarterTurn) {
      plan->turn(QQuaternion::fromAxisAndAngle(0, 0, 1, 90));
      ASSERT_TRUE(nextFrame());
    }
    for (const double scale : c.scales) {
      emit plan->scaleChanged(plan, scale);
      ASSERT_TRUE(nextFrame());
    }
    EXPECT_EQ(previews().modelsLoading(), 1);
    EXPECT_EQ(previews().currentStlPreview().get(), old);
    EXPECT_TRUE(sameOwner(oldDrawn, previews().currentStlPreview()->geometry()));
    EXPECT_EQ(bedChildren("STL-Preview"), 1);
    held.release();
    const bool changed = modelsRead();
    QObject::disconnect(recording);
    // A sync that began before the disconnection has ended.
    ASSERT_TRUE(nextFrame());
    ASSERT_TRUE(changed);
    const OSTLNode& node = *previews().currentStlPreview();
    EXPECT_FALSE(sameOwner(oldDrawn, node.geometry()));
    EXPECT_EQ(bedChildren("STL-Preview"), 1);
    for (const Vec3& size : {node.modelSize(), node.pickMesh()->bounds().max - node.pickMesh()->bounds().min,
                             drawnSize(node)}) {
      EXPECT_NEAR(size.x, c.size.x, 1e-5);
      EXPECT_NEAR(size.y, c.size.y, 1e-5);
      EXPECT_NEAR(size.z, c.size.z, 1e-5);
    }
    // Top at the stock's top.
    EXPECT_NEAR(node.pickMesh()->bounds().max.z, 10, 1e-9);
    EXPECT_EQ(node.geometry()->vertexCount(), 36);
    // Scales alone show no model between the old and the last.
    if (!c.quarterTurn) {
      for (const Vec3& size : sizes) EXPECT_TRUE(size == oldSize || (size - c.size).magnitude() < 1e-9) << size;
    }
    document.removePlan(plan);
    ASSERT_TRUE(nextFrame());
  }
}

// What the window shows: the old model while the change is worked, the
// changed one after, and the first again when scaled back.
TEST_F(PlanPreviewsTest, AScaleChangeReachesThePictureOnceTheChangedModelIsReady) {
  machine.ctx->setStock(nullptr);
  OPlan* plan = addStlPlan(stlFile("model.stl", Vec3(40, 30, 20)));
  ASSERT_TRUE(modelsRead());
  const QImage before = window.grabWindow();
  before.save(QStringLiteral("model_before.png"));
  ASSERT_FALSE(before.isNull());
  {
    HeldReads held(previews().modelReaders());
    emit plan->scaleChanged(plan, 0.25);
    ASSERT_TRUE(nextFrame());
    EXPECT_EQ(window.grabWindow(), before);
  }
  ASSERT_TRUE(modelsRead());
  const QImage smaller = window.grabWindow();
  smaller.save(QStringLiteral("scaled_model.png"));
  int changedPixels = 0;
  for (int y = 0; y < before.height(); y++)
    for (int x = 0; x < before.width(); x++) changedPixels += smaller.pixel(x, y) != before.pixel(x, y);
  EXPECT_GT(changedPixels, 20);
  emit plan->scaleChanged(plan, 0.5);
  ASSERT_TRUE(modelsRead());
  EXPECT_EQ(window.grabWindow(), before);
}

TEST_F(PlanPreviewsTest, APlanRemovedWhileItsModelIsReadLeavesNothing) {
  HeldReads held(previews().modelReaders());
  OPlan* plan = addStlPlan(stlFile("model.stl", Vec3(40, 30, 20)));
  ASSERT_TRUE(nextFrame());
  document.removePlan(plan);
  ASSERT_TRUE(nextFrame());
  EXPECT_EQ(previews().modelsLoading(), 0);
  held.release();
  // The read model arrives and is dropped.
  ASSERT_TRUE(QTest::qWaitFor([this] { return previews().modelReaders().activeThreadCount() == 0; }, 10000));
  ASSERT_TRUE(nextFrame());
  EXPECT_TRUE(previews().stlPreviews().isEmpty());
  EXPECT_EQ(bedChildren("STL-Preview"), 0);
  EXPECT_EQ(previews().shownModels(), 0);
  EXPECT_TRUE(stockNode().isStockOpaque());
}

TEST_F(PlanPreviewsTest, AModelIsKnownByItsSuffixInAnyCase) {
  struct Case {
    const char* name;
    int previews;
  };
  const Case kCases[] = {{"a.stl", 1}, {"b.STL", 1}, {"c.Stl", 1}, {"d.obj", 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OPlan* plan = addStlPlan(stlFile(c.name, Vec3(10, 10, 5)));
    ASSERT_TRUE(modelsRead());
    EXPECT_EQ(previews().stlPreviews().size(), c.previews);
    document.removePlan(plan);
    ASSERT_TRUE(nextFrame());
    EXPECT_TRUE(previews().stlPreviews().isEmpty());
  }
  EXPECT_TRUE(stockNode().isStockOpaque());
  EXPECT_EQ(bedChildren("STL-Preview"), 0);
}

// What the view's reader finds is logged, the model named by its file name
// as the user knows it, not by its folder (a reopened bundle's is a cache
// folder); the plan is told nothing (see the test of the plan's messages).
QStringList viewWarnings(const LogCapture& log) {
  QStringList texts;
  for (const LogCapture::Message& message : log.inCategory("scene.render"))
    if (message.type == QtWarningMsg) texts << message.text;
  return texts;
}

TEST_F(PlanPreviewsTest, UnreadableModelGivesNoPreviewAndALogLine) {
  LogCapture log;
  OPlan* plan = addStlPlan(files.filePath("missing.stl"));
  ASSERT_TRUE(modelsRead());
  ASSERT_TRUE(nextFrame());
  QCoreApplication::processEvents();
  EXPECT_TRUE(previews().stlPreviews().isEmpty());
  EXPECT_TRUE(plan->messages()->isEmpty());
  EXPECT_EQ(viewWarnings(log), QStringList("The model missing.stl cannot be shown: The mesh file doesn't exist"));
}

TEST_F(PlanPreviewsTest, AModelReadPastDamageIsShownAndTheReadersWarningLogged) {
  const QString path = stlFile("trailing.stl", Vec3(10, 10, 5));
  std::ofstream(path.toStdString(), std::ios::app | std::ios::binary) << "xyz";
  LogCapture log;
  OPlan* plan = addStlPlan(path);
  ASSERT_TRUE(modelsRead());
  ASSERT_TRUE(nextFrame());
  QCoreApplication::processEvents();
  EXPECT_EQ(previews().stlPreviews().size(), 1);
  EXPECT_TRUE(plan->messages()->isEmpty());
  EXPECT_EQ(viewWarnings(log), QStringList("The model trailing.stl is shown read with warnings: The 3 bytes after the "
                                           "last facet of the STL file are ignored."));
}

TEST_F(PlanPreviewsTest, AReopenedModelsLogLineNamesItsFileNotTheCacheFolder) {
  const QString path = stlFile("trailing.stl", Vec3(10, 10, 5));
  std::ofstream(path.toStdString(), std::ios::app | std::ios::binary) << "xyz";
  const QString bundle = files.filePath("relief.kxm");
  {
    ODocument saving;
    ASSERT_NE(saving.importFile(QUrl::fromLocalFile(path)), nullptr);
    saving.save(QUrl::fromLocalFile(bundle));
  }
  LogCapture log;
  document.importFile(QUrl::fromLocalFile(bundle));
  ASSERT_EQ(document.plans()->count(), 1);
  OPlan* plan = document.plans()->items().at(0);
  const QString folder = QFileInfo(plan->fileUrl().toLocalFile()).absolutePath();
  ASSERT_NE(folder, QFileInfo(path).absolutePath());
  ASSERT_TRUE(modelsRead());
  const QStringList warnings = viewWarnings(log);
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].startsWith("The model trailing.stl is shown read with warnings: ")) << warnings[0].toStdString();
  EXPECT_EQ(warnings[0].indexOf(folder), -1) << warnings[0].toStdString();
}

// Every message of a plan, the gravest first.
QStringList messageTexts(OPlan* plan) {
  QStringList texts;
  OPlanMessageMap* messages = plan->messages();
  for (const QVariantList& list : {messages->failures(), messages->problems(), messages->warnings(), messages->tips()})
    for (const QVariant& message : list) texts << message.value<OPlanMessage>().message;
  return texts;
}

// A plan tells what its own reading of the model found, when it plans or
// takes its saved program back; the view's reader, which drops faces the
// relief cuts, tells the plan nothing. So a plan's messages are the same
// opened fresh or reopened, with the view or without it.
TEST_F(PlanPreviewsTest, APlansMessagesAreTheSameFreshAndReopenedWithAndWithoutTheView) {
  // Two boxes that share an edge, which the view's mesh cannot hold, and
  // bytes after the last facet, which both readers read past.
  const QString model = files.filePath("teapot.stl");
  {
    test_support::BinaryStlWriter stl(model.toStdString());
    const float lo[3] = {0, 0, 0}, mid[3] = {20, 20, 10}, hi[3] = {40, 40, 10}, side[3] = {20, 20, 0};
    test_support::write_box_facets(stl, lo, mid);
    test_support::write_box_facets(stl, side, hi);
  }
  std::ofstream(model.toStdString(), std::ios::app | std::ios::binary) << "xyz";
  const QString readPast = "The 3 bytes after the last facet of the STL file are ignored.";
  // The plans' clearing tool.
  initLibraryResources();
  OMillToolLibrary::instance()->loadTools(QStringLiteral(":/settings/default-tools.json"), false);
  ODocument withoutView;
  withoutView.stock()->setSize(document.stock()->size());
  ODocument* const documents[] = {&document, &withoutView};
  // Until the plans' work is done, the view's included: the model shown,
  // and anything it queued for the plan delivered.
  const auto done = [this](OPlan* plan) {
    auto* stl = qobject_cast<OSTLPlan*>(plan);
    return stl && QTest::qWaitFor([stl] { return stl->progress() == 100 && !stl->planner()->isPlanning() &&
                                                  !stl->workplans().isEmpty(); }, 60000) &&
           modelsRead() && nextFrame() && (QCoreApplication::processEvents(), true);
  };
  QStringList fresh[2];
  for (int i = 0; i < 2; i++) {
    OPlan* plan = documents[i]->importFile(QUrl::fromLocalFile(model));
    ASSERT_NE(plan, nullptr);
    plan->generateGcodeNow();
    ASSERT_TRUE(done(plan));
    fresh[i] = messageTexts(plan);
  }
  EXPECT_EQ(previews().shownModels(), 1);
  EXPECT_TRUE(fresh[0].contains(readPast)) << fresh[0].join('|').toStdString();
  EXPECT_EQ(fresh[1].join('|').toStdString(), fresh[0].join('|').toStdString());
  const QString bundle = files.filePath("teapot.kxm");
  withoutView.save(QUrl::fromLocalFile(bundle));
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(i == 0 ? "reopened with the view" : "reopened without the view");
    documents[i]->clearWorkspace();
    documents[i]->importFile(QUrl::fromLocalFile(bundle));
    ASSERT_EQ(documents[i]->plans()->count(), 1);
    OPlan* plan = documents[i]->plans()->items().at(0);
    ASSERT_TRUE(done(plan));
    EXPECT_TRUE(QTest::qWaitFor([&] { return messageTexts(plan) == fresh[0]; }, 10000))
        << messageTexts(plan).join('|').toStdString();
  }
  EXPECT_EQ(previews().shownModels(), 1);
}

TEST_F(PlanPreviewsTest, AnOpacityChangeTakesEveryModelOutAndShowsTheStockOpaque) {
  OPlan* first = addStlPlan(stlFile("first.stl", Vec3(10, 10, 5)));
  addStlPlan(stlFile("second.stl", Vec3(20, 10, 5)));
  ASSERT_TRUE(modelsRead());
  ASSERT_EQ(bedChildren("STL-Preview"), 2);
  emit first->opacityChanged(first, false);
  ASSERT_TRUE(nextFrame());
  EXPECT_EQ(bedChildren("STL-Preview"), 0);
  EXPECT_TRUE(stockNode().isStockOpaque());
  EXPECT_EQ(stockNode().stockOpacity(), 1.0);
  EXPECT_TRUE(first->stlPreviewDetached);
  // A scale change puts the model back once it is worked.
  emit first->scaleChanged(first, previews().stlScale(first) / 2);
  ASSERT_TRUE(modelsRead());
  EXPECT_EQ(bedChildren("STL-Preview"), 1);
  EXPECT_FALSE(first->stlPreviewDetached);
  EXPECT_FALSE(stockNode().isStockOpaque());
}

// The plans fit their models themselves: what the view draws, read, turned
// or moved to another stock, never changes a plan's scale.
TEST_F(PlanPreviewsTest, TheViewGivesNoPlanAScale) {
  auto* first = addStlPlan(stlFile("model.stl", Vec3(40, 30, 20)), new ScaleRecordingPlan(&document));
  auto* second = addStlPlan(stlFile("tall.stl", Vec3(10, 10, 40)), new ScaleRecordingPlan(&document));
  ASSERT_TRUE(modelsRead());
  ASSERT_EQ(previews().shownModels(), 2);
  emit first->stlRotated(first, QQuaternion::fromAxisAndAngle(1, 0, 0, 90), 1);
  document.stock()->setSize(Vec3(100, 80, 5));
  emit second->materialChanged(second);
  ASSERT_TRUE(nextFrame());
  ASSERT_TRUE(modelsRead());
  // Once a later frame has come, anything queued with them is here too.
  ASSERT_TRUE(nextFrame());
  QCoreApplication::processEvents();
  EXPECT_TRUE(first->scales.empty());
  EXPECT_TRUE(second->scales.empty());
}

// Each plan's model drawn at the scale the plan fitted it to, case by case.
TEST_F(PlanPreviewsTest, EachModelIsDrawnAtItsPlansFitCaseByCase) {
  ViewDriver driver(*this);
  for (const stl_fit_cases::Case& c : stl_fit_cases::cases()) stl_fit_cases::run(c, driver, QDir(files.path()));
}

// What is drawn is the plan's scale: a tiny model at the upper limit, not
// its fit, and a scale restored before the model is read, not the fit.
TEST_F(PlanPreviewsTest, EachModelIsDrawnAtItsPlansScale) {
  document.stock()->setSize(Vec3(75, 50, 20));
  auto* tiny = addStlPlan(stlFile("hourglass.stl", Vec3(0.034, 0.034, 0.070)), new OSTLPlan(&document));
  auto* restored = new OSTLPlan(&document);
  restored->setScale(2);
  addStlPlan(stlFile("round.stl", Vec3(5.08, 5.08, 60.96)), restored);
  ASSERT_TRUE(settled({tiny, restored}));
  const struct {
    OSTLPlan* plan;
    Vec3 size;
  } kDrawn[] = {{tiny, Vec3(0.34, 0.34, 0.70)}, {restored, Vec3(10.16, 10.16, 121.92)}};
  for (const auto& drawn : kDrawn) {
    SCOPED_TRACE(drawn.plan->fileUrl().fileName().toStdString());
    EXPECT_EQ(previews().stlScale(drawn.plan), drawn.plan->scale());
    const OSTLNode& node = *previews().stlPreviews().value(drawn.plan);
    for (const Vec3& size : {node.modelSize(), drawnSize(node)}) {
      EXPECT_NEAR(size.x, drawn.size.x, 1e-5);
      EXPECT_NEAR(size.y, drawn.size.y, 1e-5);
      EXPECT_NEAR(size.z, drawn.size.z, 1e-5);
    }
    // Its top level with the stock's.
    EXPECT_NEAR(node.pickMesh()->bounds().max.z, 20, 1e-9);
  }
  EXPECT_EQ(tiny->scale(), OSTLPlan::kMaximumScale);
  EXPECT_EQ(restored->scale(), 2);
}

// What is drawn is the plan's turn, whenever the plan took it: a reopened
// plan's turn came before the view followed the plan, and a second turn
// is told with the first one again.
TEST_F(PlanPreviewsTest, EachModelIsDrawnAtItsPlansTurnOpenedReopenedOrTurnedAgain) {
  struct Case {
    const char* name;
    bool reopened;
    std::vector<Vec3> turns;  // degrees about X, Y and Z, one after another
    QQuaternion turn;         // the last one
    Vec3 size;                // of the 40 x 30 x 20 box as the plan turns it
  };
  const auto about = [](float x, float y, float z, float degrees) { return QQuaternion::fromAxisAndAngle(x, y, z, degrees); };
  const double diagonal = (30 + 20) / std::sqrt(2.0);
  const Case kCases[] = {
      {"reopened, turned about X", true, {Vec3(90, 0, 0)}, about(1, 0, 0, 90), Vec3(40, 20, 30)},
      {"reopened, turned about Y", true, {Vec3(0, 90, 0)}, about(0, 1, 0, 90), Vec3(20, 30, 40)},
      {"reopened, turned about Z", true, {Vec3(0, 0, 90)}, about(0, 0, 1, 90), Vec3(30, 40, 20)},
      {"reopened, turned about X by 45", true, {Vec3(45, 0, 0)}, about(1, 0, 0, 45), Vec3(40, diagonal, diagonal)},
      {"turned twice in the view", false, {Vec3(0, 0, 45), Vec3(0, 0, 90)}, about(0, 0, 1, 90), Vec3(30, 40, 20)},
      // X first, then Y, about the fixed axes.
      {"turned about X, then Y in the view", false, {Vec3(90, 0, 0), Vec3(90, 90, 0)},
       about(0, 1, 0, 90) * about(1, 0, 0, 90), Vec3(30, 20, 40)},
  };
  document.stock()->setSize(Vec3(100, 80, 50));
  const QString model = stlFile("box.stl", Vec3(40, 30, 20));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    OSTLPlan* plan = nullptr;
    if (c.reopened) {
      const QString bundle = files.filePath("turned.kxm");
      {
        ODocument saving;
        auto* saved = qobject_cast<OSTLPlan*>(saving.importFile(QUrl::fromLocalFile(model)));
        ASSERT_NE(saved, nullptr);
        for (const Vec3& turn : c.turns) saved->setRotations(turn);
        saving.save(QUrl::fromLocalFile(bundle));
      }
      document.importFile(QUrl::fromLocalFile(bundle));
      ASSERT_EQ(document.plans()->count(), 1);
      plan = qobject_cast<OSTLPlan*>(document.plans()->items().at(0));
      ASSERT_NE(plan, nullptr);
      ASSERT_TRUE(settled({plan}));
    } else {
      plan = addStlPlan(model, new OSTLPlan(&document));
      ASSERT_TRUE(settled({plan}));
      for (const Vec3& turn : c.turns) {
        plan->setRotations(turn);
        ASSERT_TRUE(settled({plan}));
      }
    }
    EXPECT_EQ(plan->rotations(), c.turns.back());
    // The turn the view reports drawing, axis by axis.
    for (const QVector3D& axis : {QVector3D(1, 0, 0), QVector3D(0, 1, 0), QVector3D(0, 0, 1)}) {
      const QVector3D drawn = previews().stlRotation(plan).rotatedVector(axis);
      EXPECT_LT((drawn - c.turn.rotatedVector(axis)).length(), 1e-5f) << drawn.x() << " " << drawn.y() << " " << drawn.z();
    }
    const OSTLNode& node = *previews().stlPreviews().value(plan);
    const Vec3 expected = c.size * plan->scale();
    for (const Vec3& size : {node.modelSize(), drawnSize(node)}) {
      EXPECT_NEAR(size.x, expected.x, 1e-4);
      EXPECT_NEAR(size.y, expected.y, 1e-4);
      EXPECT_NEAR(size.z, expected.z, 1e-4);
    }
    // Its top level with the stock's.
    EXPECT_NEAR(node.pickMesh()->bounds().max.z, 50, 1e-6);
    document.removePlan(plan);
    ASSERT_TRUE(nextFrame());
  }
}

TEST_F(PlanPreviewsTest, EachModelSitsAtItsPlansOffset) {
  // Placed on the fixturing plate, so that the stock has a frame.
  OMillSetup& setup = *machine.mill.millSetup();
  document.stock()->placement()->setParentOrigins(setup.fixturingFrontLeft(), setup.fixturingFrontRight(),
                                                  setup.fixturingBackLeft(), setup.fixturingBackRight());
  auto* plan = new OffsetPlan(Vec3(5, 0, 0), &document);
  addStlPlan(stlFile("long.stl", Vec3(190, 20, 2)), plan);
  ASSERT_TRUE(modelsRead());
  EXPECT_DOUBLE_EQ(previews().stlScale(plan), 0.5);
  const Vec3 placed = previews().currentStlPreview()->localFrame().t;
  const auto drawn = previews().currentStlPreview()->geometry();
  plan->moveModel(Vec3(12, 7, 0));
  ASSERT_TRUE(nextFrame());
  const Vec3 moved = previews().currentStlPreview()->localFrame().t;
  // Only moved: drawn from the same copy of the mesh.
  EXPECT_EQ(previews().currentStlPreview()->geometry(), drawn);
  EXPECT_NEAR(moved.x - placed.x, 7, 1e-9);
  EXPECT_NEAR(moved.y - placed.y, 7, 1e-9);
  EXPECT_NEAR(moved.z, placed.z, 1e-9);
  // Another model sits at its own plan's offset and leaves the first where
  // its plan put it.
  auto* other = new OffsetPlan(Vec3(30, 10, 0), &document);
  addStlPlan(stlFile("short.stl", Vec3(20, 20, 2)), other);
  ASSERT_TRUE(modelsRead());
  ASSERT_EQ(previews().currentStlPreview(), previews().stlPreviews().value(other));
  const Vec3 first = previews().stlPreviews().value(plan)->localFrame().t;
  EXPECT_NEAR(first.x, moved.x, 1e-9);
  EXPECT_NEAR(first.y, moved.y, 1e-9);
  const Vec3 second = previews().stlPreviews().value(other)->localFrame().t;
  EXPECT_NEAR(second.x - placed.x, 25, 1e-9);
  EXPECT_NEAR(second.y - placed.y, 10, 1e-9);
}

// The red area a drawing's tools cannot cut lies on the top of the stock
// the drawing is cut from, whether the plan was planned here or reopened
// (its program taken back, or planned again for another stock).
TEST_F(PlanPreviewsTest, AReopenedDrawingsUncutAreaIsDrawnWhereTheFreshOnesIs) {
  // Placed on the fixturing plate, so that the stock has a frame.
  OMillSetup& setup = *machine.mill.millSetup();
  document.stock()->placement()->setParentOrigins(setup.fixturingFrontLeft(), setup.fixturingFrontRight(),
                                                  setup.fixturingBackLeft(), setup.fixturingBackRight());
  initLibraryResources();
  OMillToolLibrary::instance()->loadTools(QStringLiteral(":/settings/default-tools.json"), false);
  // The second bar is far narrower than the drawing's smaller tool.
  const QString drawing = files.filePath("bars.svg");
  {
    QFile file(drawing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20mm\" height=\"10mm\" viewBox=\"0 0 20 10\">"
               "<rect x=\"2\" y=\"2\" width=\"10\" height=\"5\"/><rect x=\"14\" y=\"2\" width=\"0.2\" height=\"5\"/></svg>");
  }
  // The red marker's node, once the plan is planned and the node drawn.
  const auto uncutNode = [this](OPlan* plan) -> const OGeomMarkerNode* {
    const bool marked = QTest::qWaitFor([plan] { return plan->progress() == 100 && !plan->workplans().isEmpty() &&
                                                         plan->geomMarkers()->rowCount() > 0; }, 60000);
    for (int frame = 0; marked && frame < 100 && nextFrame(); frame++)
      for (const auto& child : bed()->children())
        if (const auto* node = dynamic_cast<const OGeomMarkerNode*>(child.get());
            node && node->colour() == std::array<float, 3>{1, 0, 0})
          return node;
    return nullptr;
  };
  OPlan* fresh = document.importFile(QUrl::fromLocalFile(drawing));
  ASSERT_NE(fresh, nullptr);
  fresh->generateGcodeNow();
  const OGeomMarkerNode* freshNode = uncutNode(fresh);
  ASSERT_NE(freshNode, nullptr);
  const geode::Frame3 freshFrame = freshNode->localFrame();
  const Vec3 stockTop = scene->origin()->frameFrom(document.stock()->top()).t;
  EXPECT_NEAR(freshFrame.t.z, stockTop.z, 1e-9);

  const size_t freshLines = freshNode->lineVertices().size();
  const QString bundle = files.filePath("bars.kxm");
  document.save(QUrl::fromLocalFile(bundle));
  const struct {
    const char* name;
    double thickness;  // of the stock the bundle is opened on
    bool withItsStock;
  } kCases[] = {{"on the same stock", 10, false}, {"with its stock", 20, true}, {"on a thicker stock", 20, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    document.clearWorkspace();
    document.stock()->setSize(Vec3(100, 80, c.thickness));
    document.setUseProjectStock(c.withItsStock);
    ASSERT_TRUE(nextFrame());
    document.importFile(QUrl::fromLocalFile(bundle));
    ASSERT_EQ(document.plans()->count(), 1);
    const OGeomMarkerNode* reopenedNode = uncutNode(document.plans()->items().at(0));
    ASSERT_NE(reopenedNode, nullptr);
    const Vec3 top = scene->origin()->frameFrom(document.stock()->top()).t;
    const geode::Frame3 reopenedFrame = reopenedNode->localFrame();
    EXPECT_NEAR(reopenedFrame.t.z, top.z, 1e-9) << reopenedFrame.t << " " << top;
    EXPECT_NEAR(reopenedFrame.t.x, freshFrame.t.x, 1e-9);
    EXPECT_NEAR(reopenedFrame.t.y, freshFrame.t.y, 1e-9);
    if (c.thickness == 10) {
      EXPECT_NEAR(reopenedFrame.t.z, freshFrame.t.z, 1e-9);
    }
    EXPECT_EQ(reopenedNode->lineVertices().size(), freshLines);
  }
}

TEST_F(PlanPreviewsTest, BothReferencesOfAMarkerGoWhenItIsRemoved) {
  OGeomMarker marker(geode::Nested<Vec3>({{Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(10, 10, 0)}}), 1);
  document.addGeomMarker(&marker);
  document.addGeomMarker(&marker);
  EXPECT_EQ(previews().markerNodes().referenceCount(), 2);
  ASSERT_TRUE(nextFrame());
  EXPECT_EQ(bedChildren("GenericMarkerNode"), 2);
  document.removeGeomMarker(&marker);
  EXPECT_EQ(previews().markerNodes().referenceCount(), 0);
  ASSERT_TRUE(nextFrame());
  EXPECT_EQ(bedChildren("GenericMarkerNode"), 0);
  EXPECT_TRUE(previews().markerNodes().nodes().empty());
  document.removeGeomMarker(&marker);
}

// A preview draws its workplan's blocks without a copy of its own, and a
// new program of the workplan's gets a new preview.
TEST_F(PlanPreviewsTest, APreviewSharesItsWorkplansBlocks) {
  OPlan* plan = addPlan({kSquare});
  OWorkplan* workplan = plan->workplans().at(0);
  ASSERT_TRUE(nextFrame());
  ASSERT_EQ(previews().gcodePreviews().size(), 1);
  EXPECT_EQ(previews().gcodePreviews().value(workplan)->blocks().data(), workplan->blocks().data());
  workplan->setBlocks(qvd::parse_gcode("G0 X1 Y1 Z2\n"));
  ASSERT_TRUE(nextFrame());
  EXPECT_EQ(previews().gcodePreviews().value(workplan)->blocks().data(), workplan->blocks().data());
  EXPECT_EQ(workplan->blockCount(), 1);
}

}  // namespace

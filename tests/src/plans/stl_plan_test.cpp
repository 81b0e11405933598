// The STL relief plan: its properties and the 3D view's signals, the tool
// keys of development and release builds, the arguments it hands over, and
// planning an asymmetric model on its thread: progress, tools per stage,
// relief files, a model that cannot be read, and the rotation the view shows
// agreeing with the one the toolpaths take.
#include <gtest/gtest.h>

// First: it names ::testing from inside qvd, before qvd::testing exists.
#include "plan/motion/linuxcnc_trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board_plan_support.h"
#include "frame/JsonProperties.h"
#include "libraries/OMillingParameterLibrary.h"
#include "libraries/OMillTool.h"
#include "machine/OMillStock.h"
#include "plan/relief/stl_fixtures.h"
#include "plans/OPlanMessage.h"
#include "plans/OSTLPlan.h"
#include "plans/OutputFolder.h"
#include "plans_test_support.h"
#include "support/event_loop_wait.h"
#include "support/log_capture.h"
#include "support/user_folders.h"

namespace {

constexpr double kStock[3] = {60, 40, 12};

// A 30 x 10 x 4 block along +X with a 6 x 6 x 4 bump on its +X end.
void writeBumpedBlock(const QString& path) {
  using qvd::relief_test::boxFacets;
  std::vector<qvd::relief_test::Facet> facets = boxFacets({0, 0, 0}, {30, 10, 4});
  for (const qvd::relief_test::Facet& f : boxFacets({22, 2, 4}, {28, 8, 8}))
    facets.push_back(f);
  qvd::relief_test::writeBinaryStl(path.toStdString(), facets);
}

// Sets the application's version text for the test's lifetime.
class VersionText {
 public:
  explicit VersionText(const QString& text) : m_previous(QCoreApplication::applicationVersion()) {
    QCoreApplication::setApplicationVersion(text);
  }
  ~VersionText() { QCoreApplication::setApplicationVersion(m_previous); }

 private:
  QString m_previous;
};

class STLPlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loadBuiltInLibraries();
    writeBumpedBlock(m_dir.filePath("bumped block.stl"));
    m_stock.setSize(geode::Vec3(kStock[0], kStock[1], kStock[2]));
  }

  QUrl modelUrl() const { return QUrl::fromLocalFile(m_dir.filePath("bumped block.stl")); }
  // A plan of the model on the stock, as the factory makes it.
  std::unique_ptr<OSTLPlan> makePlan() {
    std::unique_ptr<OPlan> plan(OPlan::createFromUrl(modelUrl(), nullptr));
    auto* stl = qobject_cast<OSTLPlan*>(plan.get());
    EXPECT_NE(stl, nullptr);
    if (!stl)
      return nullptr;
    plan.release();
    stl->setParentStock(&m_stock);
    EXPECT_TRUE(stl->load());
    // At the model's own size, which the checks measure, not its fit.
    stl->setScale(1);
    return std::unique_ptr<OSTLPlan>(stl);
  }
  // Plans and waits for the planner's last report; the arguments handed over.
  OSTLPlannerArgs plan(OSTLPlan& plan) {
    OSTLPlannerArgs args;
    const QMetaObject::Connection connection =
        QObject::connect(&plan, &OSTLPlan::readyToPlan, [&args](const OSTLPlannerArgs& a) { args = a; });
    plan.generateGcodeNow();
    EXPECT_TRUE(runEventLoopUntil([&] { return plan.progress() == 100 && !plan.planner()->isPlanning(); }, 120000));
    QObject::disconnect(connection);
    return args;
  }
  QString outputFile(const char* name) const { return QDir(OutputFolder::path()).filePath(name); }

  UserFolders m_folders;
  VersionText m_version{"2.6.2-dev"};
  QTemporaryDir m_dir;
  OMillStock m_stock;
};

TEST_F(STLPlanTest, ScaleIsClampedAndTheViewsDefaultNeverReplacesAChosenScale) {
  OSTLPlan plan;
  QSignalSpy own(&plan, qOverload<double>(&OSTLPlan::scaleChanged));
  QSignalSpy view(&plan, qOverload<OPlan*, double>(&OPlan::scaleChanged));
  plan.setInputsChanged(false);
  plan.setDefaultScale(20);
  EXPECT_EQ(plan.scale(), 10.0);
  EXPECT_TRUE(plan.needsGCodeRegenerated());
  plan.setDefaultScale(0.001);
  EXPECT_EQ(plan.scale(), 0.01);
  EXPECT_EQ(own.count(), 2);
  // The view hears the scale the plan took, clamped.
  ASSERT_EQ(view.count(), 2);
  EXPECT_EQ(view[0][1].toDouble(), 10.0);
  EXPECT_EQ(view[1][1].toDouble(), 0.01);
  plan.setInputsChanged(false);
  plan.setDefaultScale(0.01);
  EXPECT_FALSE(plan.needsGCodeRegenerated());

  plan.setScale(20);
  EXPECT_EQ(plan.scale(), 10.0);
  ASSERT_EQ(view.count(), 4);
  EXPECT_EQ(view[3][1].toDouble(), 10.0);
  // Refused, and the kept scale told again.
  plan.setDefaultScale(2);
  EXPECT_EQ(plan.scale(), 10.0);
  ASSERT_EQ(view.count(), 5);
  EXPECT_EQ(view[4][1].toDouble(), 10.0);

  // A restored scale equal to the current one is chosen all the same.
  OSTLPlan restored;
  restored.setScale(1.0);
  restored.setDefaultScale(3);
  EXPECT_EQ(restored.scale(), 1.0);
}

TEST_F(STLPlanTest, RotationMatrixAndTheViewsRotationSignals) {
  OSTLPlan plan;
  QList<QQuaternion> rotations;
  QObject::connect(&plan, &OPlan::stlRotated, [&](OPlan* sender, QQuaternion q, float scale) {
    EXPECT_EQ(sender, &plan);
    EXPECT_EQ(scale, 1.0f);
    rotations << q;
  });
  QSignalSpy rotationsChanged(&plan, &OSTLPlan::rotationsChanged);
  EXPECT_TRUE(plan.modelRotation().isIdentity());
  plan.setRotations(geode::Vec3(0, 0, 90));
  ASSERT_EQ(rotations.size(), 1);
  EXPECT_EQ(rotationsChanged.count(), 1);
  const std::array<float, 9> m = plan.calRotMatrix(false);
  const float expected[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i)
    EXPECT_NEAR(m[i], expected[i], 1e-6) << i;
  EXPECT_TRUE(qFuzzyCompare(rotations[0], QQuaternion::fromAxisAndAngle(0, 0, 1, 90)));

  plan.setRotations(geode::Vec3(0, 0, 90));  // unchanged: nothing
  EXPECT_EQ(rotations.size(), 1);
  plan.setRotations(geode::Vec3(90, 0, 90));
  ASSERT_EQ(rotations.size(), 3);
  EXPECT_TRUE(qFuzzyCompare(rotations[1], rotations[0]));
  // X is turned first, then Z: +Y goes to +Z, then stays.
  EXPECT_TRUE(qFuzzyCompare(rotations[2].rotatedVector(QVector3D(0, 1, 0)), QVector3D(0, 0, 1)));
  EXPECT_TRUE(qFuzzyCompare(rotations[2].rotatedVector(QVector3D(1, 0, 0)), QVector3D(0, 1, 0)));
  // The plan tells the turn it has now, which the view draws whatever it was told.
  EXPECT_TRUE(qFuzzyCompare(plan.modelRotation(), rotations[2]));
}

TEST_F(STLPlanTest, ReleaseBuildHasOnlyTheClearingKey) {
  const struct {
    const char* version;
    int keys;
    bool finishing;
  } cases[] = {{"Korvex Tools - 2.6.2", 1, false}, {"2.6.2-dev", 2, true}, {"2.6.2-DEV", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    VersionText version(c.version);
    OSTLPlan plan;
    ASSERT_EQ(plan.tools()->rowCount(), c.keys);
    EXPECT_EQ(plan.tools()->entries()[0].display.toString(), "Clearing Tool");
    EXPECT_TRUE(plan.tools()->entries()[0].optional);
    if (c.keys == 2) {
      EXPECT_EQ(plan.tools()->entries()[1].display.toString(), "Contouring Tool");
    }
    EXPECT_EQ(plan.doFinishing(), c.finishing);
    EXPECT_TRUE(plan.doRoughing());
    // The mapped tools' steps were taken.
    OMillTool* clearing = plan.tools()->toolForKey(0);
    ASSERT_NE(clearing, nullptr);
    EXPECT_EQ(clearing->uuid(), QUuid("706639E2-1ED3-48BE-A210-64EA9B6CCC90"));
    EXPECT_GT(plan.stepDown(), 0);
    EXPECT_EQ(plan.stepOver() > 0, c.finishing);
  }
}

TEST_F(STLPlanTest, MappingAClearingToolResetsTheOffsetsAndTakesItsStepDown) {
  OSTLPlan plan;
  plan.setOffsets(geode::Vec3(3, 4, -1));
  // What the 3D view reads through any plan.
  EXPECT_EQ(static_cast<const OPlan&>(plan).modelOffset(), geode::Vec3(3, 4, -1));
  QSignalSpy offsets(&plan, &OSTLPlan::offsetsChanged);
  QSignalSpy modelOffset(&plan, &OPlan::modelOffsetChanged);
  OMillTool* other = builtInTool(QStringLiteral("1/8\" Flat End Mill"));
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(plan.tools()->setMapping(0, other));
  EXPECT_EQ(plan.offsets(), geode::Vec3(0, 0, 0));
  EXPECT_EQ(plan.modelOffset(), geode::Vec3(0, 0, 0));
  EXPECT_EQ(offsets.count(), 1);
  EXPECT_EQ(modelOffset.count(), 1);
  EXPECT_EQ(plan.stepDown(), plan.machiningPropertiesFor(other).pass_depth);
  EXPECT_TRUE(plan.needsGCodeRegenerated());
}

// The steps on the card that the plan filled in from its tools follow the
// machine model in force (a relief opened before the Mk2 connects must not
// keep the default model's 0.5 mm step-down); steps typed by the user or
// saved as typed stay; a workspace saved before the flags existed keeps a
// step that differs from the tool's, as typed.
TEST_F(STLPlanTest, FilledStepsFollowTheMachineModelAndTypedOnesStay) {
  constexpr OMillVersion kDefaultModel = 6, kMk2 = 2;
  struct Case {
    const char* name;
    std::function<void(OSTLPlan&)> edit;
    bool stepDownTyped;
    double typedStepDown;
  };
  const Case cases[] = {
      {"nothing typed", [](OSTLPlan&) {}, false, 0},
      {"a step-down typed", [](OSTLPlan& p) { p.setStepDown(0.3); }, true, 0.3},
      {"a workspace's filled step of the other model",
       [](OSTLPlan& p) {
         ASSERT_TRUE(applyJsonToProperties(&p, {{"stepDown", 0.5}, {"stepDownTyped", false}}));
       },
       false, 0},
      {"a workspace's typed step",
       [](OSTLPlan& p) { ASSERT_TRUE(applyJsonToProperties(&p, {{"stepDown", 0.3}, {"stepDownTyped", true}})); },
       true, 0.3},
      {"an older workspace's step that differs from the tool's",
       [](OSTLPlan& p) { ASSERT_TRUE(applyJsonToProperties(&p, {{"stepDown", 0.3}})); }, true, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<OSTLPlan> stl = makePlan();
    ASSERT_TRUE(stl);
    stl->requestReplan(kDefaultModel);
    OMillTool* clearing = stl->tools()->toolForKey(0);
    OMillTool* contouring = stl->tools()->toolForKey(1);
    ASSERT_TRUE(clearing && contouring);
    const OMillingParameterLibrary* library = OMillingParameterLibrary::instance();
    const auto inForce = [library](OMillVersion model, OMillTool* tool) {
      return library->clamp(library->propertiesFor(model, tool));
    };
    // The figures: 0.5 mm on the default model, 0.15 on the Mk2.
    ASSERT_NE(inForce(kDefaultModel, clearing).pass_depth, inForce(kMk2, clearing).pass_depth);
    EXPECT_EQ(stl->stepDown(), inForce(kDefaultModel, clearing).pass_depth);
    EXPECT_FALSE(stl->stepDownTyped());

    c.edit(*stl);
    stl->requestReplan(kMk2);
    EXPECT_EQ(stl->stepDownTyped(), c.stepDownTyped);
    EXPECT_EQ(stl->stepDown(), c.stepDownTyped ? c.typedStepDown : inForce(kMk2, clearing).pass_depth);
    EXPECT_FALSE(stl->stepOverTyped());
    EXPECT_EQ(stl->stepOver(), inForce(kMk2, contouring).stepover);
    stl->setParentStock(nullptr);
  }
}

// Before its first Generate a relief says it has no program yet, not that
// its tool may be too large.
TEST_F(STLPlanTest, AReliefNotYetGeneratedSaysSoAndNotThatItsToolIsTooLarge) {
  std::unique_ptr<OSTLPlan> stl = makePlan();
  ASSERT_TRUE(stl);
  ASSERT_TRUE(stl->needsGCodeRegenerated());
  EXPECT_EQ(stl->progress(), 100);
  EXPECT_EQ(messageTexts(*stl, OPlanMessage::Failure), QStringList{"Nothing to mill yet - G-code not generated"});
  stl->setParentStock(nullptr);
}

// Planned on the default model, a relief plans itself again once the Mk2
// connects, with the Mk2's step-down: nothing marked out of date is left to
// a question at the start of the job.
TEST_F(STLPlanTest, AReliefPlannedBeforeTheMk2ConnectsIsPlannedAgainWithItsStepDown) {
  std::unique_ptr<OSTLPlan> stl = makePlan();
  ASSERT_TRUE(stl);
  stl->requestReplan(6);
  plan(*stl);
  ASSERT_FALSE(stl->workplans().isEmpty());
  std::optional<OSTLPlannerArgs> again;
  QObject::connect(stl.get(), &OSTLPlan::readyToPlan, [&again](const OSTLPlannerArgs& a) { again = a; });
  stl->requestReplan(2);
  EXPECT_FALSE(stl->needsGCodeRegenerated());
  ASSERT_TRUE(runEventLoopUntil([&] { return again && stl->progress() == 100 && !stl->planner()->isPlanning(); },
                                120000));
  EXPECT_EQ(stl->stepDown(), stl->machiningPropertiesFor(stl->tools()->toolForKey(0)).pass_depth);
  EXPECT_EQ(stl->programParameters(), stl->parametersInForce());
  EXPECT_FALSE(stl->workplans().isEmpty());
  stl->setParentStock(nullptr);
}

TEST_F(STLPlanTest, AKeyWithoutAToolTurnsItsStageOffInTheArgumentsOnly) {
  std::unique_ptr<OSTLPlan> stl = makePlan();
  ASSERT_TRUE(stl);
  stl->tools()->setMapping(0, nullptr);
  const OSTLPlannerArgs args = plan(*stl);
  EXPECT_FALSE(args.doRoughing);
  EXPECT_TRUE(args.doFinishing);
  EXPECT_TRUE(stl->doRoughing());
  EXPECT_EQ(args.tools.size(), 1);
  EXPECT_EQ(args.stlPath, modelUrl().toLocalFile().toStdString());
  EXPECT_EQ(args.depth, 0.15);
  EXPECT_EQ(args.stockSize, geode::Vec3(kStock[0], kStock[1], kStock[2]));
  // Only the finishing ran, with the only tool.
  ASSERT_FALSE(stl->workplans().isEmpty());
  for (OWorkplan* workplan : stl->workplans()) {
    EXPECT_EQ(workplan->side(), 1);
    EXPECT_EQ(workplan->toolNumber(), 2);
  }
}

TEST_F(STLPlanTest, PlanningRoughsWithTheFirstToolAndFinishesWithTheSecond) {
  std::unique_ptr<OSTLPlan> stl = makePlan();
  ASSERT_TRUE(stl);
  QList<int> progress;
  QObject::connect(stl->planner(), &OGeneratedPlanner::progressChanged, stl.get(),
                   [&progress](int p) { progress << p; });
  QSignalSpy opacity(stl.get(), &OPlan::opacityChanged);
  QFile::remove(outputFile(OSTLPlanner::kRoughingFile));
  QFile::remove(outputFile(OSTLPlanner::kFinishingFile));
  plan(*stl);
  // The plan's own report of 100 may come first.
  ASSERT_TRUE(runEventLoopUntil([&progress] { return progress.size() >= 4; }, kPlanWaitMs));
  EXPECT_EQ(progress, (QList<int>{1, 50, 95, 100}));
  EXPECT_EQ(opacity.count(), 1);
  QMap<int, QSet<int>> toolsBySide;
  for (OWorkplan* workplan : stl->workplans()) {
    toolsBySide[workplan->side()].insert(workplan->toolNumber());
    EXPECT_TRUE(workplan->generated());
    EXPECT_EQ(workplan->tool(), stl->tools()->toolForKey(workplan->toolNumber() - 1)->uuid());
  }
  EXPECT_EQ(toolsBySide.value(0), QSet<int>{1});
  EXPECT_EQ(toolsBySide.value(1), QSet<int>{2});
  // The roughing goes first.
  ASSERT_FALSE(stl->workplans().isEmpty());
  EXPECT_EQ(stl->workplans().first()->side(), 0);
  EXPECT_TRUE(QFile::exists(outputFile(OSTLPlanner::kRoughingFile)));
  EXPECT_TRUE(QFile::exists(outputFile(OSTLPlanner::kFinishingFile)));
  EXPECT_FALSE(stl->hasUncuttableGeometry());
}

TEST_F(STLPlanTest, StagesThatAreOffWriteNothing) {
  std::unique_ptr<OSTLPlan> stl = makePlan();
  ASSERT_TRUE(stl);
  QFile::remove(outputFile(OSTLPlanner::kRoughingFile));
  QFile::remove(outputFile(OSTLPlanner::kFinishingFile));
  // Only the clearing key has a tool.
  stl->tools()->setMapping(1, nullptr);
  plan(*stl);
  EXPECT_TRUE(stl->doFinishing());
  EXPECT_TRUE(QFile::exists(outputFile(OSTLPlanner::kRoughingFile)));
  EXPECT_FALSE(QFile::exists(outputFile(OSTLPlanner::kFinishingFile)));
  for (OWorkplan* workplan : stl->workplans())
    EXPECT_EQ(workplan->toolNumber(), 1);

  stl->setDoRoughing(false);
  OSTLPlanner planner;
  QList<int> progress;
  QObject::connect(&planner, &OGeneratedPlanner::progressChanged, [&progress](int p) { progress << p; });
  QSignalSpy finished(&planner, &OSTLPlanner::finished);
  planner.start(plan(*stl));
  ASSERT_EQ(finished.count(), 1);
  EXPECT_TRUE(finished[0][0].value<OSTLPlannerResult>().programs.isEmpty());
  EXPECT_EQ(progress, (QList<int>{1, 50, 95, 100}));
  EXPECT_TRUE(stl->workplans().isEmpty());
}

TEST_F(STLPlanTest, AReliefFileThatCannotBeWrittenIsLoggedAndThePlanGoesOn) {
  std::unique_ptr<OSTLPlan> stl = makePlan();
  ASSERT_TRUE(stl);
  // A folder where the file should go: no one can write the file there.
  QFile::remove(outputFile(OSTLPlanner::kRoughingFile));
  ASSERT_TRUE(QDir().mkpath(outputFile(OSTLPlanner::kRoughingFile)));
  LogCapture log;
  plan(*stl);
  EXPECT_FALSE(stl->workplans().isEmpty());
  EXPECT_EQ(stl->workplans().first()->toolNumber(), 1);
  bool logged = false;
  for (const LogCapture::Message& message : log.inCategory("plans"))
    logged = logged || message.text.contains(OSTLPlanner::kRoughingFile);
  EXPECT_TRUE(logged);
  QDir(outputFile(OSTLPlanner::kRoughingFile)).removeRecursively();
}

TEST_F(STLPlanTest, AModelThatCannotBeReadIsAFailureWithoutARun) {
  std::unique_ptr<OSTLPlan> stl = makePlan();
  ASSERT_TRUE(stl);
  QFile::remove(modelUrl().toLocalFile());
  QSignalSpy ready(stl.get(), &OSTLPlan::readyToPlan);
  stl->generateGcodeNow();
  EXPECT_EQ(stl->progress(), 100);
  EXPECT_EQ(ready.count(), 0);
  const QVariantList failures = stl->messages()->failures();
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures[0].value<OPlanMessage>().message.startsWith("The model file could not be read: "))
      << failures[0].value<OPlanMessage>().message.toStdString();
}

// The 3D view turns the model's points by the quaternion that the plan hands
// out; the toolpaths must show the same turn.
TEST_F(STLPlanTest, ToolpathsTurnAsTheViewTurnsTheModel) {
  std::unique_ptr<OSTLPlan> stl = makePlan();
  ASSERT_TRUE(stl);
  std::optional<QQuaternion> shown;
  QObject::connect(stl.get(), &OPlan::stlRotated, [&shown](OPlan*, QQuaternion q, float) { shown = q; });
  stl->setRotations(geode::Vec3(0, 0, 90));
  // Clear of the stock's edges, so that the model's outline is a hole in
  // every level's region.
  stl->setOffsets(geode::Vec3(10, 5, 0));
  ASSERT_TRUE(shown);
  const OSTLPlannerArgs args = plan(*stl);
  ASSERT_EQ(QQuaternion::fromRotationMatrix(QMatrix3x3(args.rotationMatrix.data())), *shown);

  qvd::ReliefEngine engine = args.engine;
  auto levels = std::make_shared<qvd::ReliefRegions>();
  ASSERT_TRUE(engine.computeRoughing(levels).ok());
  ASSERT_GE(levels->size(), 2u);
  // The model's outline at a level: the holes of the region to clear.
  const auto holes = [](const geode::Nested<geode::CircleArc>& region) {
    geode::Box2 box = geode::Box2::empty_box();
    for (int c = 0; c < region.size(); ++c)
      if (geode::circle_arc_area(region[c]) < 0)
        for (const geode::CircleArc& arc : region[c])
          box.enlarge(arc.x);
    return box;
  };
  // The top level holds the bump, the deepest with holes the whole block.
  const geode::Box2 bump = holes(levels->front());
  geode::Box2 block = geode::Box2::empty_box();
  for (const geode::Nested<geode::CircleArc>& level : *levels) {
    if (!holes(level).empty())
      block = holes(level);
  }
  ASSERT_FALSE(bump.empty());
  ASSERT_FALSE(block.empty());
  // From the block's centre to the bump's, in the model and as the view turns it.
  const QVector3D turned = shown->rotatedVector(QVector3D(25 - 15, 5 - 5, 0)).normalized();
  const geode::Vec2 along = geode::normalized(bump.center() - block.center());
  EXPECT_GT(along.x * turned.x() + along.y * turned.y(), 0.99) << along;
  EXPECT_NEAR(block.sizes().x, 10, 0.5);
  EXPECT_NEAR(block.sizes().y, 30, 0.5);
}

// rs274 reads both relief programs; no cut goes below the stock's underside
// and none leaves the stock grown by a tool diameter.
TEST_F(STLPlanTest, ReliefProgramsReadInLinuxCNCAndStayInTheStock) {
  std::unique_ptr<OSTLPlan> stl = makePlan();
  ASSERT_TRUE(stl);
  stl->setOffsets(geode::Vec3(10, 10, -1));
  plan(*stl);
  ASSERT_FALSE(stl->workplans().isEmpty());
  for (OWorkplan* workplan : stl->workplans()) {
    SCOPED_TRACE(workplan->toolNumber());
    const std::string text = workplan->getAllBlocks().toStdString();
    const qvd::test::Trace trace = qvd::test::our_trace(text);
    const double diameter = stl->tools()->toolForKey(workplan->toolNumber() - 1)->diameter();
    // Arcs of the levels' rings stay within the stock grown by the margin.
    const geode::Box3 cuts = feedEndsBox(trace.ends, trace.kinds);
    EXPECT_GE(cuts.min.z, -kStock[2] - 1e-6);
    EXPECT_LT(cuts.min.z, 0);
    EXPECT_GE(trace.box.min.z, -kStock[2] - 1e-6);
    EXPECT_GE(trace.box.min.x, -diameter);
    EXPECT_GE(trace.box.min.y, -diameter);
    EXPECT_LE(trace.box.max.x, kStock[0] + diameter);
    EXPECT_LE(trace.box.max.y, kStock[1] + diameter);
    if (qvd::test::has_rs274()) {
      qvd::test::expect_agrees_with_rs274(text);
    }
  }
}

// A model narrower than the finishing passes can sample says so, instead of
// an error text of the library or nothing at all.
TEST_F(STLPlanTest, AModelTooSmallToFinishFailsWithASentence) {
  qvd::relief_test::writeBinaryStl(modelUrl().toLocalFile().toStdString(),
                                   qvd::relief_test::boxFacets({0, 0, 0}, {0.05f, 10, 2}));
  std::unique_ptr<OSTLPlan> stl = makePlan();
  ASSERT_TRUE(stl);
  stl->setFinishingAlongX(true);
  plan(*stl);
  const QVariantList failures = stl->messages()->failures();
  ASSERT_EQ(failures.size(), 1);
  EXPECT_EQ(failures[0].value<OPlanMessage>().message.toStdString(),
            "Planning failed: The model is too small to finish: no finishing pass fits on it. "
            "Scale it up or turn finishing off.");
}

TEST_F(STLPlanTest, AModelReadPastDamageIsPlannedWithTheReadersWarning) {
  {
    QFile model(modelUrl().toLocalFile());
    ASSERT_TRUE(model.open(QIODevice::Append));
    model.write("xyz");
  }
  std::unique_ptr<OSTLPlan> stl = makePlan();
  ASSERT_TRUE(stl);
  plan(*stl);
  EXPECT_FALSE(stl->workplans().isEmpty());
  QStringList warnings;
  for (const QVariant& warning : stl->messages()->warnings())
    warnings << warning.value<OPlanMessage>().message;
  EXPECT_TRUE(warnings.contains("The 3 bytes after the last facet of the STL file are ignored."))
      << warnings.join('|').toStdString();
}

// The model is read while the window keeps drawing; a start meanwhile (here
// after a change of scale) reads nothing beside it: the read under way, of a
// start or of a restored program's warning, is followed by one read with the
// inputs of then, and one run is handed over.
TEST_F(STLPlanTest, AStartWhileTheModelIsReadReadsItAgainAndHandsOverOneRun) {
  const TempFile saved("saved.gcode", "N1 M06 T1\nN2 G01 X1 F100\nN3 M30\n");
  const struct {
    const char* name;
    std::function<void(OSTLPlan&)> firstRead;
  } kCases[] = {
      {"a start", [](OSTLPlan& stl) { stl.generateGcodeNow(); }},
      {"a restored program", [&](OSTLPlan& stl) { EXPECT_TRUE(stl.restoreGeneratedGcodeFromFile(saved.url)); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<OSTLPlan> stl = makePlan();
    ASSERT_TRUE(stl);
    const QString path = modelUrl().toLocalFile();
    const QString aside = m_dir.filePath("aside.stl");
    ASSERT_TRUE(QFile::rename(path, aside));
    // The first read waits at a pipe until the test opens its other end.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QSignalSpy ready(stl.get(), &OSTLPlan::readyToPlan);
    int step = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (step == 0) {
        stl->setScale(2);
        stl->generateGcodeNow();
        step = 1;
        return;
      }
      const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
      // The reader has not opened its end yet.
      if (fd < 0)
        return;
      // The model is back before the first read ends, which finds no model.
      ASSERT_TRUE(QFile::remove(path));
      ASSERT_TRUE(QFile::rename(aside, path));
      ::close(fd);
      step = 2;
      timer.stop();
    });
    timer.start();
    c.firstRead(*stl);
    EXPECT_EQ(step, 2);
    ASSERT_EQ(ready.count(), 1);
    const OSTLPlannerArgs args = ready[0][0].value<OSTLPlannerArgs>();
    EXPECT_NE(args.engine.mesh(), nullptr);
    EXPECT_EQ(args.scale, 2.0);
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return stl->progress() == 100 && !stl->planner()->isPlanning() && !stl->workplans().isEmpty() &&
                     stl->workplans().first()->generated(); },
        kPlanWaitMs));
    EXPECT_TRUE(stl->messages()->failures().isEmpty())
        << stl->messages()->failures().value(0).value<OPlanMessage>().message.toStdString();
    EXPECT_EQ(ready.count(), 1);
  }
}

}  // namespace

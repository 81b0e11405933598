// The conversational plan: defaults, overrides and tools per type, its
// setters, the arguments it builds, planning on its thread, the uncut
// marker, tool numbers, the material warning, and the programs of every
// type read in LinuxCNC's interpreter, within their shapes and depths.
#include <gtest/gtest.h>

// First: it names ::testing from inside qvd, before qvd::testing exists.
#include "plan/motion/linuxcnc_trace.h"

#include <QSignalSpy>
#include <cmath>
#include <limits>

#include "board_plan_support.h"
#include "geometry/arc_transforms.h"
#include "libraries/OCustomTool.h"
#include "libraries/OLaminateLibrary.h"
#include "libraries/OMillTool.h"
#include "libraries/OMillingParameterLibrary.h"
#include "machine/OMillStock.h"
#include "plan/geometry/geometry_test_support.h"
#include "plans/OConversationalCAMPlan.h"
#include "plans_test_support.h"
#include "support/event_loop_wait.h"

namespace {

using Type = OConversationalCAMPlan::ConversationalCAMType;
using geode::Vec2;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const char kSmallTool[] = "B5D88C4F-4FA2-4D0A-B6C2-1485F3CAB73B";
const char kHoleTool[] = "706639E2-1ED3-48BE-A210-64EA9B6CCC90";

class ConversationalCAMPlanTest : public ::testing::Test {
 protected:
  void SetUp() override { loadBuiltInLibraries(); }

  // Plans and waits for the planner's last report.
  static void plan(OConversationalCAMPlan& plan) {
    plan.generateGcodeNow();
    EXPECT_TRUE(runEventLoopUntil([&] { return plan.progress() == 100 && !plan.planner()->isPlanning(); },
                                  kPlanWaitMs));
  }
};

TEST_F(ConversationalCAMPlanTest, EachTypeKeepsItsOwnParametersAndToolKeys) {
  // facingDepth, facingType, leadIn, leadOut, holeRadius, holeDepth, pocketX,
  // pocketY, pocketDepth, slotThickness, slotDepth; keys; key 0's tool.
  const struct {
    Type type;
    double values[11];
    int keys;
    const char* tool;
  } cases[] = {
      {OConversationalCAMPlan::FACING, {0.15, 1, 5, 5, -1, -1, -1, -1, -1, -1, -1}, 1, kSmallTool},
      {OConversationalCAMPlan::HOLE_USING_HELIXING, {-1, 1, -1, -1, 15, 5, -1, -1, -1, -1, -1}, 1, kHoleTool},
      {OConversationalCAMPlan::RECTANGULAR_POCKET, {-1, 1, -1, -1, -1, -1, 40, 15, 2.5, -1, -1}, 1, kSmallTool},
      {OConversationalCAMPlan::SLOT, {-1, 1, -1, -1, -1, -1, -1, -1, -1, 25, 5}, 3, kSmallTool},
      {OConversationalCAMPlan::TEXT, {0.15, 1, 5, 5, 15, 5, 40, 15, 2.5, 25, 5}, 3, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    OConversationalCAMPlan plan(c.type);
    EXPECT_EQ(plan.conversationalCAMType(), c.type);
    const double values[11] = {plan.facingDepth(),  double(plan.facingType()), plan.facingLeadIn(),
                               plan.facingLeadOut(), plan.holeRadius(),         plan.holeDepth(),
                               plan.pocketXDimension(), plan.pocketYDimension(), plan.pocketDepth(),
                               plan.slotThickness(), plan.slotDepth()};
    for (int i = 0; i < 11; ++i)
      EXPECT_EQ(values[i], c.values[i]) << i;
    EXPECT_FALSE(plan.generatePocketUndercuts());
    const QList<OToolListModel::Entry> entries = plan.tools()->entries();
    ASSERT_EQ(entries.size(), c.keys);
    EXPECT_FALSE(entries[0].optional);
    for (int key = 1; key < entries.size(); ++key)
      EXPECT_TRUE(entries[key].optional);
    OMillTool* tool = plan.tools()->toolForKey(0);
    if (c.tool) {
      ASSERT_NE(tool, nullptr);
      EXPECT_EQ(tool->uuid(), QUuid(c.tool));
    } else {
      EXPECT_EQ(tool, nullptr);
      EXPECT_EQ(plan.buildPlannerArgs().tools.size(), 0);
    }
    // The design box never follows the parameters.
    plan.setPocketXDimension(500);
    EXPECT_EQ(plan.designBounds().min, Vec2(0, 0));
    EXPECT_EQ(plan.designBounds().max, Vec2(100, 100));
    EXPECT_EQ(plan.scaledExtent().max, Vec2(100, 100));
  }
}

TEST_F(ConversationalCAMPlanTest, SettersCompareFirstAndTheFacingKindFromANumber) {
  OConversationalCAMPlan plan(OConversationalCAMPlan::FACING);
  QSignalSpy facingType(&plan, &OConversationalCAMPlan::facingTypeChanged);
  const struct {
    uint given, stored;
  } kinds[] = {{0, 0}, {2, 2}, {7, 1}};
  for (const auto& k : kinds) {
    plan.setFacingTypeFromInt(k.given);
    EXPECT_EQ(plan.facingTypeAsInt(), k.stored);
    EXPECT_EQ(plan.property("facingTypeAsInt").toUInt(), k.stored);
  }
  EXPECT_EQ(facingType.count(), 3);

  plan.setInputsChanged(false);
  QSignalSpy depth(&plan, &OConversationalCAMPlan::facingDepthChanged);
  plan.setFacingDepth(0.15);
  EXPECT_EQ(depth.count(), 0);
  EXPECT_FALSE(plan.needsGCodeRegenerated());
  plan.setFacingDepth(kNaN);
  plan.setFacingDepth(kNaN);
  EXPECT_EQ(depth.count(), 2);
  EXPECT_TRUE(plan.needsGCodeRegenerated());
}

TEST_F(ConversationalCAMPlanTest, ArgumentsCarryTheStockBoxAndTheTypesTools) {
  OConversationalCAMPlan plan(OConversationalCAMPlan::RECTANGULAR_POCKET);
  OConversationalCAMPlannerArgs args = plan.buildPlannerArgs();
  EXPECT_EQ(args.stockBox.min, Vec2(0, 0));
  EXPECT_EQ(args.stockBox.max, Vec2(0, 0));
  EXPECT_EQ(args.conversationalCAMType, int(OConversationalCAMPlan::RECTANGULAR_POCKET));
  EXPECT_EQ(args.pocketXDimension, 40);
  ASSERT_EQ(args.tools.size(), 1);
  EXPECT_EQ(args.tools[0].tool_number, 1);
  // The radius at half the pocket's depth.
  EXPECT_DOUBLE_EQ(args.tools[0].reference_radius, plan.tools()->toolForKey(0)->radiusAtHeight(2.5 / 2));
  EXPECT_EQ(args.spindleStartDwellTime, plan.versionFactor());

  OMillStock stock;
  stock.setSize(geode::Vec3(100, 80, 10));
  plan.setParentStock(&stock);
  args = plan.buildPlannerArgs();
  EXPECT_EQ(args.stockBox.min, Vec2(0, 0));
  EXPECT_EQ(args.stockBox.max, Vec2(100, 80));
}

TEST_F(ConversationalCAMPlanTest, PlanningReportsProgressAndMakesGeneratedWorkplans) {
  OConversationalCAMPlan plan(OConversationalCAMPlan::FACING);
  OMillStock stock;
  stock.setSize(geode::Vec3(100, 80, 10));
  plan.setParentStock(&stock);
  ASSERT_TRUE(plan.load());
  QList<int> progress;
  QObject::connect(plan.planner(), &OGeneratedPlanner::progressChanged, &plan, [&progress](int p) { progress << p; });
  ConversationalCAMPlanTest::plan(plan);
  // The plan's own report of 100 may come first.
  ASSERT_TRUE(runEventLoopUntil([&progress] { return progress.size() >= 3; }, kPlanWaitMs));
  EXPECT_EQ(progress, (QList<int>{1, 95, 100}));
  ASSERT_EQ(plan.workplanCount(), 1);
  EXPECT_TRUE(plan.workplans()[0]->generated());
  EXPECT_EQ(plan.workplans()[0]->tool(), QUuid(kSmallTool));
  EXPECT_FALSE(plan.needsGCodeRegenerated());
  EXPECT_FALSE(plan.hasUncuttableGeometry());
}

TEST_F(ConversationalCAMPlanTest, UncutMarkerIsListedWhileThePlanIsVisible) {
  OConversationalCAMPlan plan(OConversationalCAMPlan::HOLE_USING_HELIXING);
  OConversationalCAMPlannerResult result;
  result.uncutRegion = qvd::testing::nested({qvd::testing::square(0, 0, 2, 2)});
  plan.finishPlan(result);
  EXPECT_TRUE(plan.hasUncuttableGeometry());
  ASSERT_NE(plan.uncutMarker(), nullptr);
  EXPECT_EQ(plan.geomMarkers()->rowCount(), 1);
  plan.setVisible(false);
  EXPECT_EQ(plan.geomMarkers()->rowCount(), 0);
  plan.setVisible(true);
  EXPECT_EQ(plan.geomMarkers()->rowCount(), 1);

  plan.finishPlan(OConversationalCAMPlannerResult());
  EXPECT_FALSE(plan.hasUncuttableGeometry());
  EXPECT_EQ(plan.uncutMarker(), nullptr);
  EXPECT_EQ(plan.geomMarkers()->rowCount(), 0);
}

TEST_F(ConversationalCAMPlanTest, AToolNumberThatNamesNoMappedToolIsDropped) {
  OConversationalCAMPlan plan(OConversationalCAMPlan::FACING);
  OConversationalCAMPlannerResult result;
  result.program = parseProgram("T1 M06\nG1 F100 X1\nT2 M06\nG1 F100 X2\n");
  plan.finishPlan(result);
  ASSERT_EQ(plan.workplanCount(), 1);
  EXPECT_EQ(plan.workplans()[0]->toolNumber(), 1);
}

TEST_F(ConversationalCAMPlanTest, DefaultToolWarningOnlyWithoutAMaterialAndOnlyForBuiltInTools) {
  const QString kWarning = QStringLiteral("Default tools may break in some materials!");
  OConversationalCAMPlan plan(OConversationalCAMPlan::FACING);
  OMillStock stock;
  stock.setSize(geode::Vec3(100, 80, 10));
  plan.setParentStock(&stock);
  ASSERT_TRUE(plan.load());
  ConversationalCAMPlanTest::plan(plan);
  EXPECT_EQ(messageTexts(plan, OPlanMessage::Warning).count(kWarning), 1);

  stock.setLaminate(OLaminateLibrary::instance()->items().first());
  EXPECT_EQ(messageTexts(plan, OPlanMessage::Warning).count(kWarning), 0);
  stock.setLaminate(nullptr);
  EXPECT_EQ(messageTexts(plan, OPlanMessage::Warning).count(kWarning), 1);

  OCustomTool custom(QUuid::createUuid(), plan.tools()->toolForKey(0), OMillTool::Custom);
  plan.tools()->setMapping(0, &custom);
  ConversationalCAMPlanTest::plan(plan);
  EXPECT_EQ(messageTexts(plan, OPlanMessage::Warning).count(kWarning), 0);
  plan.tools()->setMapping(0, nullptr);
}

// A pocket cleared with a stepover of more than the tool's diameter would
// leave ribs standing: it is cleared at 100 % and its card says so, naming
// the tool, until the stepover is brought within.
TEST_F(ConversationalCAMPlanTest, APocketWithAStepoverAboveTheToolsDiameterWarns) {
  const QString kWarning = QStringLiteral(
      "The stepover of \u201cWide cutter\u201d is %1 % of its diameter: passes farther apart than the tool is wide "
      "leave ribs standing, so the pocket is cleared at 100 %. Set a smaller stepover in the Tool Library.");
  const struct {
    Type type;
    double stepover;
    bool warns;
  } kCases[] = {
      {OConversationalCAMPlan::RECTANGULAR_POCKET, 5, true},
      {OConversationalCAMPlan::RECTANGULAR_POCKET, 1.0001, true},
      {OConversationalCAMPlan::RECTANGULAR_POCKET, 1, false},
      {OConversationalCAMPlan::RECTANGULAR_POCKET, 0.4, false},
      {OConversationalCAMPlan::SLOT, 1.5, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.type << " at " << c.stepover);
    OConversationalCAMPlan plan(c.type);
    OMillStock stock;
    stock.setSize(geode::Vec3(100, 80, 10));
    plan.setParentStock(&stock);
    ASSERT_TRUE(plan.load());
    OCustomTool wide(QUuid::createUuid(), plan.tools()->toolForKey(0), OMillTool::Custom);
    wide.setName(QStringLiteral("Wide cutter"));
    OMillingParameterLibrary* parameters = OMillingParameterLibrary::instance();
    qvd::MachiningProperties properties = parameters->propertiesFor(plan.millVersion(), &wide);
    properties.stepover = c.stepover;
    parameters->setPropertiesForAllMillVersions(&wide, properties);
    plan.tools()->setMapping(0, &wide);
    ConversationalCAMPlanTest::plan(plan);
    EXPECT_GT(plan.workplanCount(), 0);
    const QStringList expected =
        c.warns ? QStringList{kWarning.arg(QString::number(c.stepover * 100, 'g', 6))} : QStringList{};
    QStringList stepoverWarnings = messageTexts(plan, OPlanMessage::Warning).filter("stepover");
    EXPECT_EQ(stepoverWarnings, expected);

    // Brought within, the warning goes with the next planning.
    properties.stepover = 0.4;
    parameters->setPropertiesForAllMillVersions(&wide, properties);
    ConversationalCAMPlanTest::plan(plan);
    EXPECT_EQ(messageTexts(plan, OPlanMessage::Warning).filter("stepover"), QStringList{});
    plan.tools()->setMapping(0, nullptr);
    parameters->clearPropertiesForAllMillVersions(&wide);
  }
}

// A depth of 0 or less cuts nothing: no program that only starts the
// spindle, nothing offered for milling, and a message that says why; before
// its first generation a plan says that it has no G-code yet.
TEST_F(ConversationalCAMPlanTest, ADepthThatCutsNothingLeavesNothingToMillAndSaysWhy) {
  using Plan = OConversationalCAMPlan;
  const struct {
    Type type;
    void (Plan::*setDepth)(double);
    double depth;
    const char* message;
  } kCases[] = {
      {Plan::FACING, &Plan::setFacingDepth, 0, "Nothing to mill - Facing Depth must be greater than 0"},
      {Plan::HOLE_USING_HELIXING, &Plan::setHoleDepth, 0, "Nothing to mill - Hole Depth must be greater than 0"},
      {Plan::RECTANGULAR_POCKET, &Plan::setPocketDepth, -2, "Nothing to mill - Pocket Depth must be greater than 0"},
      {Plan::SLOT, &Plan::setSlotDepth, kNaN, "Nothing to mill - Slot Depth must be greater than 0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    Plan plan(c.type);
    OMillStock stock;
    stock.setSize(geode::Vec3(100, 80, 10));
    plan.setParentStock(&stock);
    ASSERT_TRUE(plan.load());
    EXPECT_EQ(messageTexts(plan, OPlanMessage::Failure), QStringList{"Nothing to mill yet - G-code not generated"});

    (plan.*c.setDepth)(c.depth);
    ConversationalCAMPlanTest::plan(plan);
    EXPECT_EQ(plan.workplanCount(), 0);
    EXPECT_FALSE(plan.readyToCut());
    EXPECT_EQ(messageTexts(plan, OPlanMessage::Failure), QStringList{c.message});

    (plan.*c.setDepth)(1);
    ConversationalCAMPlanTest::plan(plan);
    EXPECT_GT(plan.workplanCount(), 0);
    EXPECT_EQ(messageTexts(plan, OPlanMessage::Failure), QStringList());
    EXPECT_TRUE(plan.readyToCut());
    plan.setParentStock(nullptr);
  }
}

// Every type's program reads alike in LinuxCNC's interpreter and stays
// within its shape and above its depth.
TEST_F(ConversationalCAMPlanTest, ProgramsReadInLinuxCNCAndStayInTheirShapes) {
  const double kWidth = 100, kLength = 80;
  const struct {
    Type type;
    double depth;
    // Where the tool's centre may go, grown by the tool's radius (r) times
    // the factor given.
    geode::Box2 box;
    double radiusFactor;
  } cases[] = {
      // The stock grown by a tool diameter, with the lead-in and lead-out
      // along x outside it.
      {OConversationalCAMPlan::FACING, 0.15, geode::Box2(Vec2(-5, 0), Vec2(kWidth + 5, kLength)), 2},
      // Within the hole's radius less the tool's.
      {OConversationalCAMPlan::HOLE_USING_HELIXING, 5, geode::Box2(Vec2(-15, -15), Vec2(15, 15)), -1},
      {OConversationalCAMPlan::RECTANGULAR_POCKET, 2.5, geode::Box2(Vec2(0, 0), Vec2(40, 15)), -1},
      {OConversationalCAMPlan::SLOT, 5, geode::Box2(Vec2(0, 0), Vec2(kWidth, 25)), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    OConversationalCAMPlan plan(c.type);
    OMillStock stock;
    stock.setSize(geode::Vec3(kWidth, kLength, 10));
    plan.setParentStock(&stock);
    ConversationalCAMPlanTest::plan(plan);
    ASSERT_EQ(plan.workplanCount(), 1);
    const std::string text = plan.workplans()[0]->getAllBlocks().toStdString();
    const qvd::test::Trace trace = qvd::test::our_trace(text);
    // Arcs stay within their ends' box here.
    const geode::Box3 cuts = feedEndsBox(trace.ends, trace.kinds);
    const double r = plan.tools()->toolForKey(0)->diameter() / 2;
    const double grow = c.radiusFactor * r + 1e-3;
    EXPECT_GE(cuts.min.x, c.box.min.x - grow);
    EXPECT_GE(cuts.min.y, c.box.min.y - grow);
    EXPECT_LE(cuts.max.x, c.box.max.x + grow);
    EXPECT_LE(cuts.max.y, c.box.max.y + grow);
    EXPECT_GE(cuts.min.z, -c.depth - 1e-6);
    EXPECT_NEAR(cuts.min.z, -c.depth, 1e-3);
    if (c.type == OConversationalCAMPlan::HOLE_USING_HELIXING) {
      for (size_t i = 0; i < trace.ends.size(); ++i) {
        if (trace.kinds[i] != 'T') {
          EXPECT_LE(std::hypot(trace.ends[i].x, trace.ends[i].y), 15 - r + 1e-3);
        }
      }
    }
    if (qvd::test::has_rs274()) {
      qvd::test::expect_agrees_with_rs274(text);
    }
  }
}

}  // namespace

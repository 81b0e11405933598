// The conversational plan: defaults, overrides and tools per type, its
// setters, the arguments it builds, planning on its thread, the uncut
// marker, tool numbers, the material warning, and the programs of every
// type read in LinuxCNC's interpreter, within their shapes and depths.
#include <gtest/gtest.h>

// First: it names ::testing from inside qvd, before qvd::testing exists.
#include "plan/motion/linuxcnc_trace.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <algorithm>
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

// The Z and X words of a program's moves in the work offset (the
// retracts in machine coordinates left out), and the Z words of its rapids.
struct ProgramWords {
  std::vector<double> z, x, rapidZ;
};
ProgramWords wordsOf(const OPlan& plan) {
  ProgramWords words;
  const QRegularExpression zWord(" [Zz](-?[\\d.]+)"), xWord(" [Xx](-?[\\d.]+)");
  for (const OWorkplan* workplan : plan.workplans())
    for (const QString& line : workplan->getAllBlocks().split('\n')) {
      if (line.contains("G53"))
        continue;
      if (const auto z = zWord.match(line); z.hasMatch()) {
        words.z.push_back(z.captured(1).toDouble());
        if (line.contains("G00"))
          words.rapidZ.push_back(z.captured(1).toDouble());
      }
      if (const auto x = xWord.match(line); x.hasMatch())
        words.x.push_back(x.captured(1).toDouble());
    }
  return words;
}

// On round stock in the rotary axis a hole is cut from the cylinder's top
// line: the plan's zero lies on it, the hole ends the card's depth below
// it, every rapid stays above it, and the hole lies on the stock, its
// right edge the X offset from the stock's free end.
TEST_F(ConversationalCAMPlanTest, OnRoundStockAHoleIsCutFromTheTopLineWithItsRapidsAboveIt) {
  PlacedStock placed(12.7, 67.4);
  OConversationalCAMPlan plan(OConversationalCAMPlan::HOLE_USING_HELIXING);
  placed.hold(plan);
  plan.setHoleRadius(5);
  plan.setHoleDepth(2);
  plan.placement()->setOffset(geode::Vec3(20, 0, 0));
  ASSERT_TRUE(plan.load());
  ConversationalCAMPlanTest::plan(plan);
  ASSERT_GT(plan.workplanCount(), 0);

  const StockBody body = plan.stockBody();
  EXPECT_EQ(body.shape, StockBody::Cylinder);
  EXPECT_NEAR(body.max.z, 0, 1e-9);
  EXPECT_NEAR(body.radius(), 12.7, 1e-9);
  EXPECT_NEAR(body.max.x, 20, 1e-9);
  EXPECT_NEAR(body.min.x, 20 - 67.4, 1e-9);

  const ProgramWords words = wordsOf(plan);
  ASSERT_FALSE(words.z.empty());
  EXPECT_NEAR(*std::min_element(words.z.begin(), words.z.end()), -2, 1e-3);
  ASSERT_FALSE(words.rapidZ.empty());
  EXPECT_GT(*std::min_element(words.rapidZ.begin(), words.rapidZ.end()), 0);
  // The tool's centre within the hole, which ends at the origin.
  EXPECT_GE(*std::min_element(words.x.begin(), words.x.end()), -10);
  EXPECT_LE(*std::max_element(words.x.begin(), words.x.end()), 0);

  for (const OWorkplan* workplan : plan.workplans())
    EXPECT_FALSE(workplan->rapidIntoStock());
  EXPECT_EQ(messageTexts(plan, OPlanMessage::Failure), QStringList());
  EXPECT_EQ(messageTexts(plan, OPlanMessage::Problem).filter("material"), QStringList());
  EXPECT_TRUE(plan.cutRefusal().isEmpty());
  EXPECT_TRUE(plan.readyToCut());

  // Taken off the rotary axis, the plan's zero is the stock's top again.
  placed.stock.placement()->setAnchorCenterYZ(false);
  EXPECT_EQ(plan.stockBody().shape, StockBody::Box);
  EXPECT_NEAR(plan.stockBody().max.z, 0, 1e-9);
}

// Where a hole lies on round stock, and whether it fits, is told on its
// card: past the free end a problem, into the chuck or as wide as the
// stock a refusal, which the job repeats and which cuts nothing.
TEST_F(ConversationalCAMPlanTest, WhereAHoleLiesOnRoundStockIsTold) {
  const struct {
    double offsetX, offsetY, radius;
    int priority;  // -1: nothing said
    const char* said;
  } kCases[] = {
      {20, 0, 5, -1, nullptr},
      {10, 0, 5, -1, nullptr},
      {-20, 0, 5, OPlanMessage::Problem,
       "The plan lies off the material: it reaches 20.00 mm past the free end of the stock. Make the X offset in "
       "PLAN SETUP larger, so that the plan lies on the stock."},
      {60, 0, 5, OPlanMessage::Failure,
       "The plan lies off the material: it reaches 2.60 mm past the stock's end in the chuck, where the tool would "
       "cut into the jaws. Make the X offset in PLAN SETUP smaller, so that the plan lies on the stock."},
      {20, 30, 5, OPlanMessage::Problem,
       "The plan lies off the material: it lies beside the round stock, not over it. Set the Y offset in PLAN SETUP "
       "nearer 0."},
      {20, 0, 15, OPlanMessage::Failure,
       "The hole (diameter 30.00 mm) is not narrower than the round stock (diameter 25.40 mm), so it would not be a "
       "hole. Set a Hole Diameter below 25.40 mm."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.offsetX << ", " << c.offsetY << ", r " << c.radius);
    PlacedStock placed(12.7, 67.4);
    OConversationalCAMPlan plan(OConversationalCAMPlan::HOLE_USING_HELIXING);
    placed.hold(plan);
    plan.setHoleRadius(c.radius);
    plan.setHoleDepth(2);
    plan.placement()->setOffset(geode::Vec3(c.offsetX, c.offsetY, 0));
    ASSERT_TRUE(plan.load());
    ConversationalCAMPlanTest::plan(plan);
    const QStringList failures = messageTexts(plan, OPlanMessage::Failure);
    const QStringList problems = messageTexts(plan, OPlanMessage::Problem).filter("hole", Qt::CaseInsensitive) +
                                 messageTexts(plan, OPlanMessage::Problem).filter("material");
    EXPECT_EQ(failures, c.priority == OPlanMessage::Failure ? QStringList{c.said} : QStringList());
    EXPECT_EQ(problems, c.priority == OPlanMessage::Problem ? QStringList{c.said} : QStringList());
    const bool refused = c.priority == OPlanMessage::Failure;
    EXPECT_EQ(plan.cutRefusal(), refused ? QString(c.said) : QString());
    EXPECT_EQ(plan.stockRefusal(), refused ? QString(c.said) : QString());
    EXPECT_EQ(plan.readyToCut(), !refused);
  }
}

// Facing and the slot follow a flat stock's top and sides: on round stock
// they are refused with the reason and plan nothing; back on flat stock
// they plan again.
TEST_F(ConversationalCAMPlanTest, OperationsForFlatStockAreRefusedOnRoundStock) {
  const struct {
    Type type;
    const char* refusal;
  } kCases[] = {
      {OConversationalCAMPlan::FACING,
       "Surface facing mills the flat top of a rectangular stock and cannot follow round stock on the rotary axis. "
       "Remove the rotary axis in MATERIAL SETUP to face flat stock."},
      {OConversationalCAMPlan::SLOT,
       "A slot is milled along the side of a rectangular stock and cannot follow round stock on the rotary axis. "
       "Remove the rotary axis in MATERIAL SETUP to mill a slot in flat stock."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.type);
    PlacedStock placed(12.7, 67.4);
    OConversationalCAMPlan plan(c.type);
    QSignalSpy refusal(&plan, &OConversationalCAMPlan::stockRefusalChanged);
    placed.hold(plan);
    ASSERT_TRUE(plan.load());
    ConversationalCAMPlanTest::plan(plan);
    EXPECT_EQ(plan.workplanCount(), 0);
    EXPECT_EQ(plan.stockRefusal(), QString(c.refusal));
    EXPECT_EQ(plan.cutRefusal(), QString(c.refusal));
    EXPECT_TRUE(messageTexts(plan, OPlanMessage::Failure).contains(c.refusal));
    EXPECT_FALSE(plan.readyToCut());
    EXPECT_GE(refusal.count(), 1);

    placed.stock.placement()->setAnchorCenterYZ(false);
    EXPECT_EQ(plan.stockRefusal(), QString());
    EXPECT_TRUE(plan.needsGCodeRegenerated());
    ConversationalCAMPlanTest::plan(plan);
    EXPECT_GT(plan.workplanCount(), 0);
    EXPECT_EQ(messageTexts(plan, OPlanMessage::Failure), QStringList());
  }
}

// A hole wider than flat stock is not offered without a word.
TEST_F(ConversationalCAMPlanTest, AHoleWiderThanFlatStockIsTold) {
  PlacedStock placed(geode::Vec3(20, 50, 10));
  OConversationalCAMPlan plan(OConversationalCAMPlan::HOLE_USING_HELIXING);
  placed.hold(plan);
  ASSERT_TRUE(plan.load());
  ConversationalCAMPlanTest::plan(plan);
  const QString told = QStringLiteral(
      "The hole (diameter 30.00 mm) is wider than the stock (20.00 mm across), so it would not be a hole. Set a "
      "smaller Hole Diameter, or the stock's size in MATERIAL SETUP.");
  EXPECT_TRUE(messageTexts(plan, OPlanMessage::Problem).contains(told));
  plan.setHoleRadius(8);
  ConversationalCAMPlanTest::plan(plan);
  EXPECT_FALSE(messageTexts(plan, OPlanMessage::Problem).join('\n').contains("wider than the stock"));
}

// The card tells of the typed size at once, before GENERATE: a hole typed
// down to fit the round stock is no longer refused, and one typed too wide
// is refused at once, with the size typed.
TEST_F(ConversationalCAMPlanTest, WhatTheCardSaysOfAHoleOnRoundStockFollowsTheTypedDiameter) {
  PlacedStock placed(12.7, 67.4);
  OConversationalCAMPlan plan(OConversationalCAMPlan::HOLE_USING_HELIXING);
  placed.hold(plan);
  plan.setHoleRadius(15);
  plan.setHoleDepth(2);
  plan.placement()->setOffset(geode::Vec3(20, 0, 0));
  ASSERT_TRUE(plan.load());
  ConversationalCAMPlanTest::plan(plan);
  ASSERT_FALSE(plan.stockRefusal().isEmpty());

  plan.setHoleRadius(3);
  EXPECT_TRUE(plan.needsGCodeRegenerated());
  EXPECT_EQ(plan.stockRefusal(), QString());
  EXPECT_EQ(messageTexts(plan, OPlanMessage::Failure).filter("narrower"), QStringList());

  plan.setHoleRadius(13);
  EXPECT_EQ(plan.stockRefusal(),
            QString("The hole (diameter 26.00 mm) is not narrower than the round stock (diameter 25.40 mm), so it "
                    "would not be a hole. Set a Hole Diameter below 25.40 mm."));
  EXPECT_TRUE(messageTexts(plan, OPlanMessage::Failure).contains(plan.stockRefusal()));
}

}  // namespace

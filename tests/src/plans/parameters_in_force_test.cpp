// A plan's program is made with the parameters in force when it is milled:
// a change of the machine model or of a mapped tool's speeds, feeds or size
// plans again a plan whose program was made with other ones, however it got
// that program; a saved program made with other ones is not kept.
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "board_plan_support.h"
#include "libraries/OCustomTool.h"
#include "libraries/OMillingParameterLibrary.h"
#include "plans/OPlanMessage.h"
#include "plans/OSVGPlan.h"
#include "plans_test_support.h"

namespace {

// Models 6 (the default, the Bench CNC) and 2 (the Mk2, type 5).
constexpr OMillVersion kDefaultModel = 6;
constexpr OMillVersion kMk2 = 2;
constexpr int kPlanningWaitMs = 60000;

bool isReady(const OGeneratedPlan& plan) {
  return plan.progress() == 100 && !plan.needsGCodeRegenerated() && plan.workplanCount() > 0;
}

bool waitUntilReady(const OGeneratedPlan& plan) {
  return pumpUntil([&] { return isReady(plan); }, kPlanningWaitMs);
}

QString programText(const OPlan& plan) {
  QString text;
  for (OWorkplan* workplan : plan.workplans())
    text += workplan->getAllBlocks();
  return text;
}

// The values of one word ("S", "F") the program sets.
QSet<double> wordValues(const QString& program, const char* letter) {
  QSet<double> values;
  const QRegularExpression word(QStringLiteral("\\b%1(-?[0-9]+(?:\\.[0-9]+)?)").arg(QLatin1String(letter)));
  for (auto m = word.globalMatch(program); m.hasNext();)
    values.insert(m.next().captured(1).toDouble());
  return values;
}

const QByteArray kDrawing =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="20mm" viewBox="0 0 30 20">)"
    R"(<rect x="2" y="2" width="26" height="16" fill="none" stroke="black" stroke-width="1"/></svg>)";

class ParametersInForceTest : public ::testing::Test {
 public:
  void SetUp() override { loadBuiltInLibraries(); }

  // A board planned on the default model's stock, as the command line opens it.
  std::unique_ptr<TestBoardPlan> board() {
    auto plan = std::make_unique<TestBoardPlan>();
    plan->next = smallBoard(false);
    EXPECT_TRUE(plan->load());
    placed.hold(*plan);
    plan->requestReplan(kDefaultModel);
    return plan;
  }

  // The settings the plans use for the tool on the model.
  static qvd::MachiningProperties inForce(OMillVersion model, OMillTool* tool) {
    const OMillingParameterLibrary* library = OMillingParameterLibrary::instance();
    return library->clamp(library->propertiesFor(model, tool));
  }

  // The spindle speeds and feeds of the plan's tools on the model.
  static std::pair<QSet<double>, QSet<double>> settingsOn(const OGeneratedPlan& plan, OMillVersion model) {
    QSet<double> speeds, feeds;
    for (OMillTool* tool : plan.tools()->mappedTools()) {
      const qvd::MachiningProperties p = inForce(model, tool);
      speeds << p.spindle_speed;
      feeds << p.xy_feed_rate << p.z_feed_rate;
    }
    return {speeds, feeds};
  }

  // The program runs the spindle only at the speeds of the plan's tools on
  // the model and moves at their feeds, never at a speed or feed that only
  // the other model has.
  static void expectMadeFor(const OGeneratedPlan& plan, OMillVersion model, OMillVersion other) {
    const QString program = programText(plan);
    ASSERT_FALSE(program.isEmpty());
    const auto [speeds, feeds] = settingsOn(plan, model);
    const auto [otherSpeeds, otherFeeds] = settingsOn(plan, other);
    const QSet<double> sent = wordValues(program, "S"), moved = wordValues(program, "F");
    EXPECT_FALSE(sent.isEmpty());
    EXPECT_TRUE(speeds.contains(sent)) << program.toStdString();
    EXPECT_TRUE(moved.intersects(feeds)) << program.toStdString();
    EXPECT_FALSE(moved.intersects(otherFeeds - feeds)) << program.toStdString();
    EXPECT_FALSE(sent.intersects(otherSpeeds - speeds)) << program.toStdString();
  }

  PlacedStock placed{geode::Vec3(100, 80, 1.6)};
};

}  // namespace

// The issue's figures: the 1/32" end mill runs at 16500 rpm and plunges at
// 381 mm/min on the Mk2, at 27000 and 51 on the default model.
TEST_F(ParametersInForceTest, TheBoardsToolHasTheMk2sOwnSettings) {
  OMillTool* endMill = builtInTool("1/32\" Flat End Mill");
  EXPECT_EQ(inForce(kMk2, endMill).spindle_speed, 16500);
  EXPECT_EQ(inForce(kMk2, endMill).z_feed_rate, 381);
  EXPECT_EQ(inForce(kDefaultModel, endMill).spindle_speed, 27000);
  EXPECT_EQ(inForce(kDefaultModel, endMill).z_feed_rate, 51);
}

// Planned before the machine connects, on the default model: once the Mk2
// connects, the plan plans again by itself, whether it planned by itself or
// the user generated it, and its program then carries the Mk2's settings
// without a Generate (no program for another model is left to a question
// at the start of the job). A restored program made for the Mk2 is
// planned again on the default model and kept ready for the Mk2.
TEST_F(ParametersInForceTest, PlansMadeBeforeTheMachineConnectsFollowTheConnectedModel) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<OGeneratedPlan>(ParametersInForceTest&)> make;
    // How the plan got its program before the Mk2 connected.
    std::function<void(OGeneratedPlan&)> plan;
  };
  TempFile drawing("logo.svg", kDrawing);
  const auto generate = [](OGeneratedPlan& plan) { plan.generateGcodeNow(); };
  const auto onOpening = [](OGeneratedPlan& plan) { plan.planAgainWithoutSavedProgram(QString()); };
  const auto makeBoard = [](ParametersInForceTest& t) -> std::unique_ptr<OGeneratedPlan> { return t.board(); };
  const Case cases[] = {
      {"a board planned as the command line opens its workspace", makeBoard, onOpening},
      {"a board generated by the user", makeBoard, generate},
      {"a drawing generated before the machine was plugged in",
       [&drawing](ParametersInForceTest& t) -> std::unique_ptr<OGeneratedPlan> {
         auto plan = std::make_unique<OSVGPlan>();
         plan->setFileUrl(drawing.url);
         EXPECT_TRUE(plan->load());
         t.placed.hold(*plan);
         plan->requestReplan(kDefaultModel);
         return plan;
       },
       generate},
      {"a workspace's program made for the Mk2, reopened before it connects", makeBoard,
       [](OGeneratedPlan& plan) {
         plan.requestReplan(kMk2);
         const QJsonObject madeWith = plan.parametersInForce();
         plan.requestReplan(kDefaultModel);
         EXPECT_EQ(plan.restoreSavedProgram("N1 T1 M06\nN2 G01 X1 F100\nN3 M30\n", {}, madeWith), QString());
         EXPECT_TRUE(messageTexts(plan, OPlanMessage::Warning)
                         .contains("The saved program could not be used because it was made for another machine "
                                   "model, so the plan was planned again."))
             << messageTexts(plan, OPlanMessage::Warning).join('\n').toStdString();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<OGeneratedPlan> plan = c.make(*this);
    c.plan(*plan);
    ASSERT_TRUE(waitUntilReady(*plan));
    expectMadeFor(*plan, kDefaultModel, kMk2);

    plan->requestReplan(kMk2);
    EXPECT_FALSE(plan->needsGCodeRegenerated());
    // The old program is gone at once: nothing for the default model is
    // ready to cut while the new one is made.
    EXPECT_FALSE(isReady(*plan));
    ASSERT_TRUE(waitUntilReady(*plan));
    expectMadeFor(*plan, kMk2, kDefaultModel);
    EXPECT_EQ(plan->programParameters(), plan->parametersInForce());
    plan->setParentStock(nullptr);
  }
}

// A program restored on the model and settings it was made with is kept
// ready, as is one whose workspace does not say what it was made with.
TEST_F(ParametersInForceTest, AProgramRestoredWithTheParametersInForceIsKept) {
  for (const bool recorded : {true, false}) {
    SCOPED_TRACE(recorded ? "recorded" : "not recorded");
    std::unique_ptr<TestBoardPlan> plan = board();
    const QJsonObject madeWith = recorded ? plan->parametersInForce() : QJsonObject();
    EXPECT_EQ(plan->restoreSavedProgram("N1 T1 M06\nN2 G01 X1 F100\nN3 M30\n", {}, madeWith), QString());
    EXPECT_TRUE(isReady(*plan));
    EXPECT_EQ(messageTexts(*plan, OPlanMessage::Warning), QStringList());
    EXPECT_EQ(plan->programParameters(), plan->parametersInForce());
    plan->setParentStock(nullptr);
  }
}

// Tool edits confirmed in the tool library reach a generated plan: a
// change of the feed, the spindle speed or the size plans it again by
// itself, without marking it, and the program then carries the new values;
// an edit taken back plans it again with the old ones. Settings stored
// again unchanged leave it ready.
TEST_F(ParametersInForceTest, ConfirmedToolEditsReachAGeneratedPlan) {
  struct Case {
    const char* name;
    std::function<void(OCustomTool&, qvd::MachiningProperties&)> edit;
    bool plannedByItself;
    bool plansAgain;  // else ready as it was
    // The word the program sets before and after (empty: the program's
    // change is its only sign).
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"feed 800 to 600", [](OCustomTool&, qvd::MachiningProperties& p) { p.xy_feed_rate = 600; }, false, true, "F800",
       "F600"},
      {"spindle 12000 to 15000", [](OCustomTool&, qvd::MachiningProperties& p) { p.spindle_speed = 15000; }, false,
       true, "S12000", "S15000"},
      {"plunge 100 to 80 on a board planned by itself",
       [](OCustomTool&, qvd::MachiningProperties& p) { p.z_feed_rate = 80; }, true, true, "F100", "F80"},
      {"diameter 0.8 to 1", [](OCustomTool& tool, qvd::MachiningProperties&) { tool.setDiameter(1); }, false, true,
       "", ""},
      {"the same settings stored again", [](OCustomTool&, qvd::MachiningProperties&) {}, false, false, "S12000",
       "S12000"},
  };
  const auto sets = [](const QString& program, const char* word) {
    return program.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(word))));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OCustomTool tool(QUuid::createUuid(), OMillTool::Custom);
    tool.setDiameter(0.8);
    qvd::MachiningProperties settings;
    settings.xy_feed_rate = 800;
    settings.z_feed_rate = 100;
    settings.spindle_speed = 12000;
    settings.stepover = 0.4;
    settings.pass_depth = 0.1;
    settings.ramp_angle = 1;
    OMillingParameterLibrary* library = OMillingParameterLibrary::instance();
    library->setPropertiesForAllMillVersions(&tool, settings);
    std::unique_ptr<TestBoardPlan> plan = board();
    plan->tools()->setMapping(0, &tool);
    if (c.plannedByItself)
      plan->planAgainWithoutSavedProgram(QString());
    else
      plan->generateGcodeNow();
    ASSERT_TRUE(waitUntilReady(*plan));
    const QString before = programText(*plan);
    if (*c.before) {
      ASSERT_TRUE(sets(before, c.before)) << before.toStdString();
    }

    const qvd::MachiningProperties original = settings;
    c.edit(tool, settings);
    library->setPropertiesForAllMillVersions(&tool, settings);
    EXPECT_FALSE(plan->needsGCodeRegenerated());
    EXPECT_EQ(isReady(*plan), !c.plansAgain);
    ASSERT_TRUE(waitUntilReady(*plan));
    const QString after = programText(*plan);
    EXPECT_EQ(after != before, c.plansAgain);
    if (*c.after) {
      EXPECT_TRUE(sets(after, c.after)) << after.toStdString();
      EXPECT_EQ(sets(after, c.before), !c.plansAgain) << after.toStdString();
    }

    // Taken back (the library's ✕): the plan is what it was, not marked.
    tool.setDiameter(0.8);
    library->setPropertiesForAllMillVersions(&tool, original);
    EXPECT_FALSE(plan->needsGCodeRegenerated());
    ASSERT_TRUE(waitUntilReady(*plan));
    EXPECT_EQ(programText(*plan), before);
    EXPECT_EQ(plan->programParameters(), plan->parametersInForce());
    plan->setParentStock(nullptr);
    library->clearPropertiesForAllMillVersions(&tool);
  }
}

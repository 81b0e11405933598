// Plans on round stock in the rotary axis, whatever their kind: one that
// reaches into the chuck is refused with a sentence, one past the free end
// is named as lying off the material, one on the stock is cut there.
#include <gtest/gtest.h>

// First: it names ::testing from inside qvd, before qvd::testing exists.
#include "plan/motion/linuxcnc_trace.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <memory>

#include "board_plan_support.h"
#include "libraries/OMillTool.h"
#include "libraries/OMillToolLibrary.h"
#include "plan/relief/stl_fixtures.h"
#include "plans/OGCodePlan.h"
#include "plans/OGeneratedTextPlan.h"
#include "plans/OSTLPlan.h"
#include "plans/OSVGPlan.h"
#include "plans_test_support.h"
#include "support/user_folders.h"

namespace {

// The X words of the program's feed moves, about the plan's origin.
std::pair<double, double> feedXRange(const OPlan& plan) {
  double low = 1e9, high = -1e9;
  const QRegularExpression xWord(" [Xx](-?[\\d.]+)");
  for (const OWorkplan* workplan : plan.workplans())
    for (const QString& line : workplan->getAllBlocks().split('\n'))
      if (line.contains("G01"))
        if (const auto x = xWord.match(line); x.hasMatch()) {
          low = std::min(low, x.captured(1).toDouble());
          high = std::max(high, x.captured(1).toDouble());
        }
  return {low, high};
}

// The millimetres a sentence of the reach check names; NaN for none.
double namedReach(const QStringList& texts) {
  const QRegularExpression reach("it reaches ([\\d.]+) mm past the");
  const auto match = reach.match(texts.join('\n'));
  return match.hasMatch() ? match.captured(1).toDouble() : std::nan("");
}

// The radius at its tip of the tool of the plan's first workplan.
double tipRadius(const OPlan& plan) {
  const OMillTool* tool = OMillToolLibrary::instance()->toolForUuid(plan.workplans().value(0)->tool());
  return tool ? std::max(0.0, tool->radiusAtHeight(0)) : 0;
}

TEST(RotaryReachTest, DrawingsAndTextIntoTheChuckAreRefusedPastTheFreeEndNamedAndOnTheStockCut) {
  loadBuiltInLibraries();
  constexpr double kLength = 67;
  enum Outcome { Cut, Named, Refused };
  const struct {
    const char* name;
    bool text;
    // Refused: how far the drawing reaches into the chuck; Named: past the
    // free end; Cut: how far inside the free end it ends.
    double overhang;
    Outcome outcome;
  } kCases[] = {
      {"drawing into the chuck", false, 16.5, Refused},
      {"drawing past the free end", false, 24.3, Named},
      {"drawing on the stock", false, 5, Cut},
      {"text into the chuck", true, 3, Refused},
      {"text past the free end", true, 10, Named},
      {"text on the stock", true, 2, Cut},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    PlacedStock placed(12.7, kLength);
    std::unique_ptr<OSVGPlan> plan;
    if (c.text) {
      auto* text = new OGeneratedTextPlan;
      text->setText("Korvex");
      plan.reset(text);
      placed.hold(*plan);
      ASSERT_TRUE(plan->load());
    } else {
      plan = std::make_unique<OSVGPlan>();
      placed.hold(*plan);
      plan->loadSVGData(rectangleDrawing(43.5, 20));
    }
    plan->setEngravingDepth(1);
    const double length = plan->scaledExtent().max.x;
    ASSERT_GT(length, 5);
    // The drawing ends at the origin, which the X offset moves from the
    // free end toward the chuck.
    const double offset = c.outcome == Refused ? kLength - length + c.overhang
                          : c.outcome == Named ? -c.overhang
                                               : c.overhang;
    plan->placement()->setOffset(geode::Vec3(offset, 0, 0));
    plan->generateGcodeNow();
    ASSERT_TRUE(runEventLoopUntil([&] { return plan->progress() == 100 && !plan->planner()->isPlanning(); },
                                  kPlanWaitMs));
    ASSERT_GT(plan->workplanCount(), 0);

    const QStringList failures = messageTexts(*plan, OPlanMessage::Failure);
    const QStringList named = messageTexts(*plan, OPlanMessage::Problem).filter("off the material");
    EXPECT_EQ(failures.size(), c.outcome == Refused ? 1 : 0) << failures.join('\n').toStdString();
    EXPECT_EQ(failures.filter("past the stock's end in the chuck").size(), c.outcome == Refused ? 1 : 0);
    EXPECT_EQ(plan->cutRefusal(), failures.value(0));
    EXPECT_EQ(named.size(), c.outcome == Named ? 1 : 0) << named.join('\n').toStdString();
    EXPECT_EQ(named.filter("past the free end of the stock").size(), c.outcome == Named ? 1 : 0);
    EXPECT_EQ(plan->readyToCut(), c.outcome != Refused);

    // What is told is what the program does: its cuts reach into the chuck
    // or past the free end, or stay on the stock, and the figure told is
    // how far, the tool's radius at its tip beside them.
    const StockBody body = plan->stockBody();
    const auto [low, high] = feedXRange(*plan);
    EXPECT_EQ(low < body.min.x, c.outcome == Refused) << low << " " << body.min.x;
    EXPECT_EQ(high > body.max.x, c.outcome == Named) << high << " " << body.max.x;
    if (c.outcome == Refused) {
      EXPECT_NEAR(namedReach(failures), body.min.x - (low - tipRadius(*plan)), 0.1);
    }
    if (c.outcome == Named) {
      EXPECT_NEAR(namedReach(named), high + tipRadius(*plan) - body.max.x, 0.1);
    }
  }
}

// The tip's lowest point in the workplans' simulation, above the fixturing
// origin.
double lowestTip(const OPlan& plan) {
  double low = 1e9;
  for (const OWorkplan* workplan : plan.workplans())
    low = std::min(low, workplan->boundingBox().min.xyz.z -
                            workplan->simulationInput().state.fixture_offsets[1].xyz.z + plan.previewOrigin().z);
  return low;
}

TEST(RotaryReachTest, TheBedWarningTellsOfTheBedWhereItReallyLies) {
  loadBuiltInLibraries();
  const QString bedWarning = QStringLiteral("Toolpaths may cause collision with bed");
  const struct {
    const char* name;
    bool cylinder;
    double depth;
    // The bed's height above the fixturing origin (the axis centre line on
    // the rotary axis); relative to the plan's lowest point when `besideLowest`.
    double bed;
    bool besideLowest;
    bool warned;
  } kCases[] = {
      {"wrapped drawing, the bed below the mount", true, 1, -44, false, false},
      {"deep wrapped drawing, the bed below the mount", true, 10, -44, false, false},
      {"wrapped drawing, the bed taken at the stock's top line", true, 1, 12.7, false, true},
      {"wrapped drawing, a bed just below its lowest point", true, 1, -0.5, true, false},
      {"wrapped drawing, a bed above its lowest point", true, 1, 0.5, true, true},
      {"flat stock, the bed below it", false, 1, 0, false, false},
      {"flat stock, a bed above its lowest point", false, 1, 0.5, true, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PlacedStock> placed = c.cylinder ? std::make_unique<PlacedStock>(12.7, 67)
                                                     : std::make_unique<PlacedStock>(geode::Vec3(60, 40, 6));
    auto plan = std::make_unique<OSVGPlan>();
    placed->hold(*plan);
    // The plan's origin: on the axis centre line, or on the flat stock's top;
    // a tool whose tip is 70 mm above the fixturing origin at the top.
    plan->setExpectedStartInfo(qvd::MachineCoordinates(), OTouchoffRelativePoint{0, 0, c.cylinder ? 0.0 : 6.0},
                               QUuid(), OToolOffset(), OToolOffset(70.0));
    plan->loadSVGData(rectangleDrawing(20, 10));
    plan->setEngravingDepth(c.depth);
    // On flat stock the engraving alone: a cut-out goes through to the bed.
    plan->setCutCutout(false);
    if (c.cylinder)
      plan->placement()->setOffset(geode::Vec3(10, 0, 0));
    plan->generateGcodeNow();
    ASSERT_TRUE(runEventLoopUntil([&] { return plan->progress() == 100 && !plan->planner()->isPlanning(); },
                                  kPlanWaitMs));
    ASSERT_GT(plan->workplanCount(), 0);
    const double lowest = lowestTip(*plan);
    ASSERT_GT(lowest, c.cylinder ? -12.7 : 0);
    plan->setBedHeight(c.besideLowest ? lowest + c.bed : c.bed);
    EXPECT_EQ(messageTexts(*plan, OPlanMessage::Problem).contains(bedWarning), c.warned) << lowest;
  }
}

// A program as a CAM program for the rotary axis writes it: a retract in
// machine coordinates, then cuts wrapped onto the 12.7 mm stock 1 mm deep
// from, and at the end a feed in the air 5 mm past the origin.
const char kWrappedProgram[] =
    "T1 M06\nG21 G90 G55\nG53 G00 Z-0.5\nG00 X-10 Y0\nG00 X-10 A30\nG00 Z15\nG01 F300 Z11.7\nG01 X-30 A60\n"
    "G01 X-10 A90\nG00 Z15\nG00 X5\nG01 Z14\nG53 G00 Z-0.5\nM30\n";

// The lowest X of the plan's cuts (feed ends below the cylinder's top, in
// work coordinates, the wrap as the interpreter draws it) and the highest.
std::pair<double, double> cutXRange(const OPlan& plan, double top) {
  double low = 1e9, high = -1e9;
  for (const OWorkplan* workplan : plan.workplans()) {
    const qvd::test::Trace trace = qvd::test::our_trace(workplan->getAllBlocks().toStdString());
    for (size_t i = 0; i < trace.ends.size(); ++i)
      if (trace.kinds[i] != 'T' && trace.ends[i].z < top) {
        low = std::min(low, trace.ends[i].x);
        high = std::max(high, trace.ends[i].x);
      }
  }
  return {low, high};
}

TEST(RotaryReachTest, ProgramsReliefsAndBoardsIntoTheChuckAreRefusedAndPastTheFreeEndNamed) {
  loadBuiltInLibraries();
  UserFolders folders;
  QTemporaryDir dir;
  const QString model = dir.filePath("block.stl");
  qvd::relief_test::writeBinaryStl(model.toStdString(), qvd::relief_test::boxFacets({0, 0, 0}, {30, 10, 4}));
  constexpr double kRadius = 12.7, kLength = 67;
  enum Kind { Program, Relief, Board };
  enum Outcome { Cut, Named, Refused };
  const struct {
    const char* name;
    Kind kind;
    // The X offset in PLAN SETUP, toward the chuck.
    double offset;
    Outcome outcome;
  } kCases[] = {
      // The program cuts about its origin: the stock runs from
      // offset - 67 (the chuck) to offset (the free end).
      {"program into the chuck", Program, 50, Refused},
      {"program past the free end", Program, -16, Named},
      {"program on the stock, its feed in the air past the free end", Program, 0, Cut},
      // The relief and the board are cut over +X from the origin, the
      // relief over the stock's length, the board over its 20 mm.
      {"relief into the chuck", Relief, 80, Refused},
      {"relief past the free end", Relief, 0, Named},
      {"board into the chuck", Board, 90, Refused},
      {"board past the free end", Board, 10, Named},
      {"board on the stock", Board, 40, Cut},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    PlacedStock placed(kRadius, kLength);
    std::unique_ptr<OPlan> plan;
    if (c.kind == Program) {
      auto* program = new OGCodePlan;
      plan.reset(program);
      placed.hold(*plan);
      ASSERT_TRUE(program->loadFromByteArray(kWrappedProgram));
      program->tools()->setMapping(1, builtInTool("1/8\" Flat End Mill"));
    } else {
      if (c.kind == Relief) {
        plan.reset(OPlan::createFromUrl(QUrl::fromLocalFile(model), nullptr));
      } else {
        auto* board = new TestBoardPlan;
        board->next = smallBoard(false);
        plan.reset(board);
      }
      placed.hold(*plan);
      ASSERT_TRUE(plan->load());
      auto* generated = qobject_cast<OGeneratedPlan*>(plan.get());
      ASSERT_TRUE(generated);
      generated->generateGcodeNow();
      ASSERT_TRUE(runEventLoopUntil([&] { return plan->progress() == 100 && !generated->planner()->isPlanning(); },
                                    120000));
    }
    ASSERT_GT(plan->workplanCount(), 0);
    // Placed after planning: the check follows the offset.
    plan->placement()->setOffset(geode::Vec3(c.offset, 0, 0));

    const StockBody body = plan->stockBody();
    const auto [low, high] = cutXRange(*plan, kRadius);
    ASSERT_LT(low, high);
    // What is told is what the program does: its cuts reach into the chuck
    // or past the free end, or stay on the stock.
    EXPECT_EQ(low < body.min.x, c.outcome == Refused) << low << " " << body.min.x;
    EXPECT_EQ(high > body.max.x, c.outcome == Named) << high << " " << body.max.x;

    const QStringList failures = messageTexts(*plan, OPlanMessage::Failure);
    const QStringList named = messageTexts(*plan, OPlanMessage::Problem).filter("off the material");
    // The relief and the board follow a flat top and never turn the axis:
    // refused on round stock wherever they lie, as well.
    const bool flat = c.kind != Program;
    EXPECT_EQ(failures.filter("in the chuck").size(), c.outcome == Refused ? 1 : 0) << failures.join('\n').toStdString();
    EXPECT_EQ(failures.filter("made for flat stock").size(), flat ? 1 : 0) << failures.join('\n').toStdString();
    EXPECT_EQ(failures.size(), (c.outcome == Refused ? 1 : 0) + (flat ? 1 : 0)) << failures.join('\n').toStdString();
    EXPECT_EQ(named.filter("past the free end").size(), c.outcome == Named ? 1 : 0) << named.join('\n').toStdString();
    // The relief is cut over the stock's box from the axis's centre line,
    // at +Y, beside the round stock.
    EXPECT_EQ(named.filter("beside the round stock").size(), c.kind == Relief && c.outcome != Refused ? 1 : 0);
    EXPECT_EQ(plan->cutRefusal().contains("in the chuck"), c.outcome == Refused);
    // A program read from bytes is never "done": its readiness is its file's.
    if (c.kind != Program) {
      EXPECT_FALSE(plan->readyToCut());
    }
    // The sentence names how far the cuts reach, the tool beside its centre
    // at most its radius farther.
    const double overhang = c.outcome == Refused ? body.min.x - low : high - body.max.x;
    const double told = namedReach(c.outcome == Refused ? failures : named.filter("past the free end"));
    if (c.outcome == Cut) {
      EXPECT_TRUE(std::isnan(told));
    } else {
      EXPECT_GE(told, overhang - 0.005);
      EXPECT_LE(told, overhang + 3.175 + 0.005);
    }
    if (c.kind == Program && c.outcome != Cut) {
      // The 1/8" end mill's radius beside the cuts at X-30 and X-10.
      EXPECT_NEAR(told, c.outcome == Refused ? 13 + 1.5875 : 6 + 1.5875, 0.005);
    }
    plan->setParentStock(nullptr);
  }
}

// A turn made with the tool retracted in machine coordinates moves the stock
// alone: the wrapped cuts are drawn where they lie on the stock, never at the
// retract's height taken as one above the axis, and only a rapid that ends
// inside the stock is told as one.
TEST(RotaryReachTest, ATurnAfterAMachineRetractLeavesTheToolAboveTheStockAndARapidIntoItIsStillTold) {
  loadBuiltInLibraries();
  constexpr double kRadius = 12.7;
  const QString rapidWarning = rapidIntoStockSentence();
  const struct {
    const char* name;
    const char* program;  // null: a 20 x 10 mm drawing wrapped at the depth
    double depth;
    bool rapidIntoStock;
  } kCases[] = {
      {"drawing 1 mm deep", nullptr, 1, false},
      {"drawing 3 mm deep", nullptr, 3, false},
      {"program retracted in machine coordinates before its turn", kWrappedProgram, 1, false},
      {"program rapiding the tool to 5 mm above the axis, into the stock", "T1 M06\nG21 G90 G55\nG00 Z15\nG00 X-10\n"
       "G00 Z5\nG00 X-10 A45\nG01 F300 X-20\nG53 G00 Z-0.5\nM30\n", 1, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    PlacedStock placed(kRadius, 67);
    std::unique_ptr<OPlan> plan;
    if (c.program) {
      auto* program = new OGCodePlan;
      plan.reset(program);
      placed.hold(*plan);
      program->placement()->setOffset(geode::Vec3(20, 0, 0));
      ASSERT_TRUE(program->loadFromByteArray(c.program));
    } else {
      auto* drawingPlan = new OSVGPlan;
      plan.reset(drawingPlan);
      placed.hold(*plan);
      drawingPlan->loadSVGData(rectangleDrawing(20, 10));
      drawingPlan->setEngravingDepth(c.depth);
      drawingPlan->placement()->setOffset(geode::Vec3(10, 0, 0));
      drawingPlan->generateGcodeNow();
      ASSERT_TRUE(runEventLoopUntil(
          [&] { return plan->progress() == 100 && !drawingPlan->planner()->isPlanning(); }, kPlanWaitMs));
    }
    ASSERT_GT(plan->workplanCount(), 0);
    const QStringList problems = messageTexts(*plan, OPlanMessage::Problem);
    EXPECT_EQ(problems.contains(rapidWarning), c.rapidIntoStock) << problems.join('\n').toStdString();
    // The tip's lowest point above the axis: a drawing's cuts, on its 10 mm
    // of circumference turned at most 10 / 12.7 radians.
    double lowest = 1e9;
    for (const OWorkplan* workplan : plan->workplans()) {
      EXPECT_EQ(workplan->rapidIntoStock(), c.rapidIntoStock);
      lowest = std::min(lowest, workplan->boundingBox().min.xyz.z -
                                    workplan->simulationInput().state.fixture_offsets[1].xyz.z);
    }
    if (!c.program) {
      EXPECT_GE(lowest, (kRadius - c.depth) * std::cos(10 / kRadius) - 0.01);
      EXPECT_LE(lowest, kRadius - c.depth + 0.01);
    }
  }
}

}  // namespace

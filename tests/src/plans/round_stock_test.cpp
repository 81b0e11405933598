// Every kind of plan on round stock in the rotary axis: read from the
// program the controller would receive, no feed move goes deeper below the
// cylinder's surface than the plan's card says, or the plan is refused with
// its reason and so never sent (a program opened as written, which has no
// card, is named with its depth instead); and where a sentence names how
// far a plan reaches past the stock's ends, that is how far its program
// reaches.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "board_plan_support.h"
#include "libraries/OMillTool.h"
#include "libraries/OMillToolLibrary.h"
#include "plan/relief/stl_fixtures.h"
#include "plans/CylinderReach.h"
#include "plans/OConversationalCAMPlan.h"
#include "plans/OGCodePlan.h"
#include "plans/OGeneratedTextPlan.h"
#include "plans/OSVGPlan.h"
#include "plans_test_support.h"
#include "support/user_folders.h"

namespace {

constexpr double kRadius = 12.7, kLength = 67;

// What a program does to the cylinder, read from its text in the machine's
// own frame (a turn of A moves the stock, not the tool, and the stock is
// round): the deepest point of its feed moves below the surface over the
// stock's length, and the X span of the feed moves that end below it.
struct ProgramCut {
  double deepest = 0;
  double lowX = 1e9, highX = -1e9;
};

class ProgramReader {
 public:
  ProgramReader(const StockBody& body, double toolRadius) : m_body(body), m_toolRadius(toolRadius) {}

  void read(const QString& text) {
    const QRegularExpression word("([A-Za-z])\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+))");
    for (QString line : text.split('\n')) {
      line.remove(QRegularExpression("\\(.*\\)|;.*$"));
      double words[26];
      bool has[26] = {};
      bool machineCoordinates = false;
      for (auto it = word.globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        const int letter = m.captured(1).toUpper().at(0).toLatin1() - 'A';
        const double value = m.captured(2).toDouble();
        if (letter == 'G' - 'A') {
          const int g = int(std::lround(value * 10));
          if (g >= 0 && g <= 30 && g % 10 == 0)
            m_motion = g / 10;
          if (g == 530)
            machineCoordinates = true;
          // The programs here are absolute, in millimetres, in the XY plane.
          ASSERT_TRUE(g != 910 && g != 200 && g != 180 && g != 190) << line.toStdString();
          continue;
        }
        words[letter] = value;
        has[letter] = true;
      }
      if (!has['X' - 'A'] && !has['Y' - 'A'] && !has['Z' - 'A'])
        continue;
      if (machineCoordinates) {
        // A retract toward machine Z 0: high above the stock.
        m_at.z = 1e6;
        continue;
      }
      geode::Vec3 to = m_at;
      for (int axis = 0; axis < 3; ++axis)
        if (has['X' - 'A' + axis])
          to[axis] = words['X' - 'A' + axis];
      if (m_motion == 1)
        feed({m_at, to});
      else if (m_motion == 2 || m_motion == 3)
        feed(arcPoints(m_at, to, words['I' - 'A'], words['J' - 'A'], m_motion == 2));
      m_at = to;
    }
  }
  ProgramCut cut;

 private:
  static std::vector<geode::Vec3> arcPoints(const geode::Vec3& from, const geode::Vec3& to, double i, double j,
                                            bool clockwise) {
    const geode::Vec2 center(from.x + i, from.y + j);
    const double a0 = std::atan2(from.y - center.y, from.x - center.x);
    double a1 = std::atan2(to.y - center.y, to.x - center.x);
    if (clockwise && a1 >= a0)
      a1 -= 2 * M_PI;
    if (!clockwise && a1 <= a0)
      a1 += 2 * M_PI;
    const double r = std::hypot(i, j);
    std::vector<geode::Vec3> points;
    constexpr int kPieces = 64;
    for (int k = 0; k <= kPieces; ++k) {
      const double t = double(k) / kPieces, a = a0 + t * (a1 - a0);
      points.emplace_back(center.x + r * std::cos(a), center.y + r * std::sin(a), from.z + t * (to.z - from.z));
    }
    points.back() = to;
    return points;
  }
  double depthAt(const geode::Vec3& p) const {
    const double cy = (m_body.min.y + m_body.max.y) / 2, cz = (m_body.min.z + m_body.max.z) / 2;
    return m_body.radius() - std::hypot(p.y - cy, p.z - cz);
  }
  // Each piece's deepest point over the stock's length, found along it.
  void feed(const std::vector<geode::Vec3>& points) {
    for (size_t k = 1; k < points.size(); ++k) {
      constexpr int kSteps = 400;
      for (int s = 0; s <= kSteps; ++s) {
        const geode::Vec3 p = points[k - 1] + (points[k] - points[k - 1]) * (double(s) / kSteps);
        if (p.x >= m_body.min.x && p.x <= m_body.max.x)
          cut.deepest = std::max(cut.deepest, depthAt(p));
      }
    }
    if (depthAt(points.back()) > 0)
      for (const geode::Vec3& p : {points.front(), points.back()}) {
        cut.lowX = std::min(cut.lowX, p.x - m_toolRadius);
        cut.highX = std::max(cut.highX, p.x + m_toolRadius);
      }
  }

  const StockBody m_body;
  const double m_toolRadius;
  int m_motion = 0;
  geode::Vec3 m_at{0, 0, 1e6};
};

ProgramCut cutOf(const OPlan& plan) {
  ProgramCut total;
  for (const OWorkplan* workplan : plan.workplans()) {
    const OMillTool* tool = OMillToolLibrary::instance()->toolForUuid(workplan->tool());
    ProgramReader reader(plan.stockBody(), tool ? std::max(0.0, tool->radiusAtHeight(0)) : 0);
    reader.read(workplan->getAllBlocks());
    total.deepest = std::max(total.deepest, reader.cut.deepest);
    total.lowX = std::min(total.lowX, reader.cut.lowX);
    total.highX = std::max(total.highX, reader.cut.highX);
  }
  return total;
}

// The millimetres a sentence names after `lead`; NaN for none.
double figureAfter(const QString& text, const QString& lead) {
  const auto match = QRegularExpression(QRegularExpression::escape(lead) + " ([\\d.]+) mm").match(text);
  return match.hasMatch() ? match.captured(1).toDouble() : std::nan("");
}

// Programs as a CAM program for the rotary axis writes one (cut 1 mm deep,
// wrapped from ), and as one for flat stock does (2 mm below
// its zero, which on the rotary axis lies on the axis's centre line).
const char kWrappedProgram[] =
    "T1 M06\nG21 G90 G55\nG53 G00 Z-0.5\nG00 X-10 Y0\nG00 X-10 A30\nG00 Z15\nG01 F300 Z11.7\nG01 X-30 A60\n"
    "G01 X-10 A90\nG00 Z15\nG53 G00 Z-0.5\nM30\n";
const char kFlatProgram[] =
    "T1 M06\nG21 G90 G55\nG00 Z5\nG00 X-30 Y-5\nG01 F300 Z-2\nG01 X-10 Y5\nG00 Z5\nM30\n";

OPlan* program(PlacedStock& placed, const char* text) {
  auto* plan = new OGCodePlan;
  placed.hold(*plan);
  plan->loadFromByteArray(text);
  plan->tools()->setMapping(1, builtInTool("1/8\" Flat End Mill"));
  return plan;
}

TEST(RoundStockTest, EveryKindCutsNoDeeperThanItsCardOrIsRefusedAndNamesTheReachItsProgramHas) {
  loadBuiltInLibraries();
  UserFolders folders;
  QTemporaryDir dir;
  const QString model = dir.filePath("block.stl");
  qvd::relief_test::writeBinaryStl(model.toStdString(), qvd::relief_test::boxFacets({0, 0, 0}, {30, 10, 4}));
  enum Outcome { Cut, IntoChuck, PastFreeEnd, FlatRefused, FlatNamed };
  const struct {
    const char* name;
    std::function<OPlan*(PlacedStock&)> make;  // held on the stock and loaded
    double offset;  // the X offset in PLAN SETUP, toward the chuck
    Outcome outcome;
    double card;  // the card's depth; NaN where it gives none
  } kCases[] = {
      {"hole from the top line",
       [](PlacedStock& placed) {
         auto* plan = new OConversationalCAMPlan(OConversationalCAMPlan::HOLE_USING_HELIXING);
         placed.hold(*plan);
         plan->load();
         plan->setHoleRadius(4);
         plan->setHoleDepth(2);
         return plan;
       },
       20, Cut, 2},
      {"pocket from the top line, wider than the flat top",
       [](PlacedStock& placed) {
         auto* plan = new OConversationalCAMPlan(OConversationalCAMPlan::RECTANGULAR_POCKET);
         placed.hold(*plan);
         plan->load();
         plan->setPocketXDimension(12);
         plan->setPocketYDimension(16);
         plan->setPocketDepth(1.5);
         return plan;
       },
       20, Cut, 1.5},
      {"drawing wrapped on the stock",
       [](PlacedStock& placed) {
         auto* plan = new OSVGPlan;
         placed.hold(*plan);
         plan->loadSVGData(rectangleDrawing(20, 10));
         plan->setEngravingDepth(1);
         return plan;
       },
       10, Cut, 1},
      {"drawing wrapped into the chuck",
       [](PlacedStock& placed) {
         auto* plan = new OSVGPlan;
         placed.hold(*plan);
         plan->loadSVGData(rectangleDrawing(20, 10));
         plan->setEngravingDepth(1);
         return plan;
       },
       kLength - 20 + 4, IntoChuck, 1},
      {"drawing wrapped past the free end",
       [](PlacedStock& placed) {
         auto* plan = new OSVGPlan;
         placed.hold(*plan);
         plan->loadSVGData(rectangleDrawing(20, 10));
         plan->setEngravingDepth(0.5);
         return plan;
       },
       -15, PastFreeEnd, 0.5},
      {"text wrapped on the stock",
       [](PlacedStock& placed) {
         auto* plan = new OGeneratedTextPlan;
         plan->setText("Korvex");
         placed.hold(*plan);
         plan->load();
         plan->setEngravingDepth(0.3);
         return plan;
       },
       5, Cut, 0.3},
      {"text wrapped past the free end",
       [](PlacedStock& placed) {
         auto* plan = new OGeneratedTextPlan;
         plan->setText("Korvex");
         placed.hold(*plan);
         plan->load();
         plan->setEngravingDepth(0.3);
         return plan;
       },
       -8, PastFreeEnd, 0.3},
      {"program for the rotary axis", [](PlacedStock& placed) { return program(placed, kWrappedProgram); }, 10, Cut,
       std::nan("")},
      // The user's program, as written: named, not refused.
      {"program for flat stock", [](PlacedStock& placed) { return program(placed, kFlatProgram); }, 10, FlatNamed,
       std::nan("")},
      {"relief",
       [&](PlacedStock& placed) {
         OPlan* plan = OPlan::createFromUrl(QUrl::fromLocalFile(model), nullptr);
         placed.hold(*plan);
         plan->load();
         return plan;
       },
       20, FlatRefused, std::nan("")},
      {"board's traces",
       [](PlacedStock& placed) {
         auto* board = new TestBoardPlan;
         board->next = smallBoard(false);
         placed.hold(*board);
         board->load();
         board->setCutHoles(false);
         board->setCutOutline(false);
         return board;
       },
       30, FlatRefused, 0.15},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    PlacedStock placed(kRadius, kLength);
    std::unique_ptr<OPlan> plan(c.make(placed));
    plan->placement()->setOffset(geode::Vec3(c.offset, 0, 0));
    if (auto* generated = qobject_cast<OGeneratedPlan*>(plan.get())) {
      generated->generateGcodeNow();
      ASSERT_TRUE(runEventLoopUntil(
          [&] { return plan->progress() == 100 && !generated->planner()->isPlanning(); }, kBoardPlanWaitMs));
    }
    ASSERT_GT(plan->workplanCount(), 0);
    EXPECT_TRUE(std::isnan(c.card) || plan->cardDepth() == c.card) << plan->cardDepth();

    const ProgramCut cut = cutOf(*plan);
    const StockBody body = plan->stockBody();
    const QStringList failures = messageTexts(*plan, OPlanMessage::Failure);
    const QStringList named = messageTexts(*plan, OPlanMessage::Problem).filter("past the free end");
    const bool refused = c.outcome == IntoChuck || c.outcome == FlatRefused;
    // Refused: the job is told why and sends nothing.
    EXPECT_EQ(failures.size(), refused ? 1 : 0) << failures.join('\n').toStdString();
    EXPECT_EQ(plan->cutRefusal(), refused ? failures.value(0) : QString());
    // A program read from bytes is never "done": its readiness is its file's.
    if (refused)
      EXPECT_FALSE(plan->readyToCut());
    else if (!qobject_cast<OGCodePlan*>(plan.get()))
      EXPECT_TRUE(plan->readyToCut());
    if (!refused && !std::isnan(c.card)) {
      EXPECT_LE(cut.deepest, c.card + 0.01);
      EXPECT_GT(cut.deepest, c.card / 2);
    }
    if (c.outcome == Cut && std::isnan(c.card)) {
      // The program's own depth: the cylinder's radius less its Z words.
      EXPECT_NEAR(cut.deepest, kRadius - 11.7, 0.01);
    }
    if (c.outcome == FlatRefused) {
      const QString said = failures.value(0);
      EXPECT_TRUE(said.startsWith("The plan is made for flat stock and cannot follow round stock on the rotary axis: "
                                  "its program never turns the axis"))
          << said.toStdString();
      // How deep it would cut, where it cuts the stock at all.
      if (cut.deepest > 0.01) {
        EXPECT_NEAR(figureAfter(said, "would cut"), cut.deepest, 0.1) << said.toStdString();
        EXPECT_EQ(std::isnan(figureAfter(said, "where the card says")), std::isnan(c.card)) << said.toStdString();
      } else {
        EXPECT_FALSE(said.contains("would cut")) << said.toStdString();
      }
    }
    if (c.outcome == IntoChuck) {
      EXPECT_LT(cut.lowX, body.min.x);
      EXPECT_NEAR(figureAfter(failures.value(0), "it reaches"), body.min.x - cut.lowX, 0.1)
          << failures.value(0).toStdString();
    }
    const QStringList asWritten = messageTexts(*plan, OPlanMessage::Problem).filter("never turns the rotary axis");
    EXPECT_EQ(asWritten.size(), c.outcome == FlatNamed ? 1 : 0) << asWritten.join('\n').toStdString();
    if (c.outcome == FlatNamed) {
      EXPECT_GT(cut.deepest, 1);
      EXPECT_NEAR(figureAfter(asWritten.value(0), "cuts up to"), cut.deepest, 0.1) << asWritten.value(0).toStdString();
    }
    // Where a plan refused for flat stock lies is told beside its refusal.
    if (c.outcome != FlatRefused)
      EXPECT_EQ(named.size(), c.outcome == PastFreeEnd ? 1 : 0) << named.join('\n').toStdString();
    if (c.outcome == PastFreeEnd) {
      EXPECT_GT(cut.highX, body.max.x);
      EXPECT_NEAR(figureAfter(named.value(0), "it reaches"), cut.highX - body.max.x, 0.1)
          << named.value(0).toStdString();
    }
    plan->setParentStock(nullptr);
  }
}

}  // namespace

namespace {

// Across the axis, a footprint is named as lying beside round stock when
// more of it lies beside the cylinder than over it, with the widths when
// some of it is over it; one mostly over it is not.
TEST(RoundStockTest, AFootprintMostlyBesideTheStockIsNamedSo) {
  StockBody body;
  body.shape = StockBody::Cylinder;
  body.min = geode::Vec3(-67, -6, -6);
  body.max = geode::Vec3(0, 6, 6);
  const struct {
    const char* name;
    double low, high;  // the footprint across the axis
    const char* said;  // null: not named
  } kCases[] = {
      {"wholly beside", 7, 20,
       "The plan lies off the material: it lies beside the round stock, not over it. Set the Y offset in PLAN SETUP "
       "nearer 0."},
      {"a relief's box from the centre line, on 12 mm stock", -3, 83,
       "The plan lies off the material: 77.00 mm of its 86.00 mm across the axis lies beside the round stock, not "
       "over it. Set the Y offset in PLAN SETUP nearer 0, or make the plan narrower."},
      {"mostly over it", -5, 8, nullptr},
      {"wider than the stock on both sides", -8, 8, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const CylinderReach reach = cylinderReach(body, geode::Box2(geode::Vec2(-30, c.low), geode::Vec2(-10, c.high)));
    EXPECT_EQ(besideStockSentence(reach), c.said ? QString(c.said) : QString());
    EXPECT_EQ(pastFreeEndSentence(reach), QString());
  }
}

}  // namespace

namespace {

// The document keeps its cylinder while the stock is flat: resizing it
// leaves a drawing on flat stock flat, and a drawing on the rotary axis is
// wrapped.
TEST(RoundStockTest, ADrawingIsWrappedOnlyOnTheRotaryAxis) {
  loadBuiltInLibraries();
  for (const bool round : {false, true}) {
    SCOPED_TRACE(round ? "round stock" : "flat stock");
    std::unique_ptr<PlacedStock> placed = round ? std::make_unique<PlacedStock>(kRadius, kLength)
                                                : std::make_unique<PlacedStock>(geode::Vec3(60, 40, 6));
    OSVGPlan plan;
    placed->hold(plan);
    plan.loadSVGData(rectangleDrawing(20, 10));
    placed->cylinder.setSize(geode::Vec2(10, 50));
    plan.generateGcodeNow();
    ASSERT_TRUE(runEventLoopUntil([&] { return plan.progress() == 100 && !plan.planner()->isPlanning(); },
                                  kPlanWaitMs));
    ASSERT_GT(plan.workplanCount(), 0);
    bool turns = false;
    for (const OWorkplan* workplan : plan.workplans())
      turns = turns || workplan->getAllBlocks().contains(QRegularExpression(" A-?[\\d.]"));
    EXPECT_EQ(turns, round);
    EXPECT_EQ(messageTexts(plan, OPlanMessage::Failure), QStringList());
    plan.setParentStock(nullptr);
  }
}

}  // namespace

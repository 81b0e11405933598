#pragma once

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <limits>
#include <string>
#include <vector>

#include "geode/math/vector.h"
#include "geode/shapes/box.h"
#include "geode/shapes/circle_arc.h"
#include "geometry/arc_transforms.h"
#include "support/event_loop_wait.h"
#include "machine/OCylindricalStock.h"
#include "machine/OLocatableOrigin.h"
#include "machine/OMillStock.h"
#include "motion/gcode_parser.h"
#include "plans/OPlan.h"
#include "support/not_a_number.h"

using test_support::kNaN;

// The tool number of each workplan, in order.
inline std::vector<int> toolNumbers(const QList<OWorkplan*>& workplans) {
  std::vector<int> numbers;
  for (OWorkplan* workplan : workplans)
    numbers.push_back(workplan->toolNumber());
  return numbers;
}

// The region's bounding box is the expected one, corner by corner.
inline void expectBox(const geode::Nested<geode::CircleArc>& region, const geode::Box2& expected,
                      double tolerance = 1e-9) {
  const geode::Box2 box = qvd::arcs_bounding_box(region);
  EXPECT_NEAR(box.min.x, expected.min.x, tolerance);
  EXPECT_NEAR(box.min.y, expected.min.y, tolerance);
  EXPECT_NEAR(box.max.x, expected.max.x, tolerance);
  EXPECT_NEAR(box.max.y, expected.max.y, tolerance);
}

inline std::vector<qvd::GCodeBlock> parseProgram(const std::string& text) { return qvd::parse_gcode(text); }

// A plan that only holds workplans, as the generated plans fill them.
class HeldPlan : public OPlan {
 public:
  using OPlan::OPlan;
  using OPlan::setProgress;
  // Adds one workplan per program, each with its tool number.
  void addPrograms(const std::vector<std::pair<int, std::string>>& programs) {
    for (const auto& [tool, text] : programs) {
      auto* workplan = new OWorkplan(this);
      workplan->setToolNumber(tool);
      workplan->setBlocks(parseProgram(text));
      addWorkplan(workplan);
    }
  }
};

// A file written into a fresh temporary folder.
struct TempFile {
  QTemporaryDir dir;
  QUrl url;
  TempFile(const QString& name, const QByteArray& bytes);
};

// The texts of the plan's messages of one priority, in order.
QStringList messageTexts(OPlan& plan, int priority);

// An SVG drawing of a filled rectangle w by h millimetres.
QByteArray rectangleDrawing(double w, double h);

// The box of the ends of a program's feed and arc moves, from an
// interpreter trace's ends and kinds ('T' a traverse): the start and the
// machine-coordinate retracts are no cuts.
geode::Box3 feedEndsBox(const std::vector<geode::Vec3>& ends, const std::string& kinds);

// Stock placed as the material setup places it, its front-left corner at
// the fixturing origin (the root), on the bed or, on the rotary axis, round
// stock of the radius and length with its section centred on the axis, the
// plans placed from its free end. A plan it holds is simulated with the
// plan's zero 50 mm below the top of the machine's travel.
struct PlacedStock {
  ORootOrigin fixturing;
  OMillStock stock;
  OCylindricalStock cylinder;
  PlacedStock(const geode::Vec3& box) {
    stock.placement()->setParentOrigins(&fixturing, &fixturing, &fixturing, &fixturing);
    stock.setSize(box);
  }
  PlacedStock(double radius, double length) : PlacedStock(geode::Vec3(length, 80, 10)) {
    stock.placement()->setAnchorCenterYZ(true);
    cylinder.setSize(geode::Vec2(radius, length));
  }
  // In the document's order: the stock, then the cylinder.
  void hold(OPlan& plan) {
    plan.setParentStock(&stock);
    plan.setCylindricalStock(&cylinder);
    plan.setExpectedStartInfo(qvd::MachineCoordinates(), OTouchoffRelativePoint{0, 0, -50}, QUuid(), OToolOffset(),
                              OToolOffset(0.0));
  }
};

// How long the tests wait for a plan to settle.
constexpr int kPlanWaitMs = 10000;

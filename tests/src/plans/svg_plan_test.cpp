// The SVG plan's own rules: the scale and its fit to the stock, the origin
// frame, the markers, the planner geometry, loading bad files, and turning
// a planner result into workplans and warnings.
#include <QMetaEnum>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

#include "board_plan_support.h"
#include "geometry/arc_transforms.h"
#include "libraries/OMillTool.h"
#include "machine/OMillStock.h"
#include "plans/OSVGPlan.h"
#include "plans_test_support.h"
#include "support/event_loop_wait.h"

namespace {

using geode::Box2;
using geode::CircleArc;
using geode::Nested;
using geode::Vec2;
using qvd::testing::nested;
using qvd::testing::square;

// A drawing of width x height millimetres, one user unit a millimetre.
QByteArray drawing(double width, double height, const QString& body) {
  // Each arg() call fills every occurrence of the lowest marker left, so the width reaches both
  // the page size and the viewBox. The body goes in last, so a percent sign in it is not taken for
  // a marker of a later call. With 40 and 20 the page is 40mm by 20mm and the viewBox 0 0 40 20.
  return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1mm" height="%2mm" viewBox="0 0 %1 %2">%3</svg>)")
      .arg(width)
      .arg(height)
      .arg(body)
      .toUtf8();
}

// The rectangle names no fill, so it is black by SVG's default, and it covers the page exactly:
// the design bounds and the page box are the same size.
QByteArray filledRect(double size) {
  return drawing(size, size, QStringLiteral(R"(<rect x="0" y="0" width="%1" height="%1"/>)").arg(size));
}

class SVGPlanTest : public ::testing::Test {
 protected:
  // Runs before each test body, so the built-in tools are there when a test constructs its plan
  // and the plan looks for its default tools.
  void SetUp() override { loadBuiltInLibraries(); }
};

TEST_F(SVGPlanTest, DefaultsAndTools) {
  OSVGPlan plan;
  EXPECT_EQ(plan.engravingDepth(), 0.15);
  EXPECT_EQ(plan.scale(), 1.0);
  EXPECT_FALSE(plan.hasCustomScale());
  EXPECT_TRUE(plan.cutEngraving());
  EXPECT_TRUE(plan.cutCutout());
  EXPECT_EQ(plan.invertMode(), OSVGPlan::None);
  EXPECT_EQ(plan.cutoutPlacement(), OSVGPlan::Outside);
  EXPECT_EQ(plan.outerCutoutPlacement(), OSVGPlan::Outside);
  EXPECT_EQ(plan.innerCutoutPlacement(), OSVGPlan::Inside);
  EXPECT_FALSE(plan.useViewport());
  // Two built-in end mills, the larger on key 0.
  ASSERT_EQ(plan.tools()->mappedTools().size(), 2);
  EXPECT_EQ(plan.tools()->toolForKey(0)->uuid(), QUuid("B5D88C4F-4FA2-4D0A-B6C2-1485F3CAB73B"));
  EXPECT_EQ(plan.tools()->toolForKey(1)->uuid(), QUuid("FFC3953B-A29D-4C22-8263-975B2722ADBC"));
  // The enumerations are stored by key name.
  EXPECT_STREQ(QMetaEnum::fromType<OSVGPlan::InvertMode>().valueToKey(plan.property("invertMode").toInt()), "None");
  // The key name goes in as a string and Qt's property system turns it into the enumeration value,
  // the reverse of the valueToKey lookup above.
  EXPECT_TRUE(plan.setProperty("cutoutPlacement", "Middle"));
  EXPECT_EQ(plan.cutoutPlacement(), OSVGPlan::Middle);
}

// The scale is held between 0.01 and 10, and the signal goes out just when the held value changes.
TEST_F(SVGPlanTest, ScaleIsClampedAndAnEqualValueIsSilent) {
  OSVGPlan plan;
  QSignalSpy spy(&plan, &OSVGPlan::scaleChanged);
  plan.setScale(0.001);
  EXPECT_EQ(plan.scale(), 0.01);
  plan.setScale(50);
  EXPECT_EQ(plan.scale(), 10.0);
  EXPECT_EQ(spy.count(), 2);
  plan.setScale(10.0);
  // 60 is clamped to 10 before it is compared with the current value, so it counts as no change
  // and the signal count stays at 2.
  plan.setScale(60);
  EXPECT_EQ(spy.count(), 2);
}

// The fit takes the smaller of the stock-to-drawing ratios and never enlarges: 300 mm on a 100 x
// 120 stock gives min(100/300, 120/300) = 1/3, while 30 mm on 100 stays at 1. A side of zero
// length is left out of the ratio, so the page of width 0 and height 300 is fitted by its height
// alone, 100/300.
TEST_F(SVGPlanTest, FitToStock) {
  struct Case {
    const char* name;
    QByteArray svg;
    geode::Vec3 stockSize;  // zero: no stock
    bool useViewport;
    double scale;
    // A fit marks the scale as custom even when it ends at 1. Without a stock, or without a shape
    // to measure, no fit takes place and the mark is off.
    bool customAfter;
  };
  const Case cases[] = {
      {"three times the stock", filledRect(300), geode::Vec3(100, 120, 3), false, 1.0 / 3, true},
      {"smaller than the stock", filledRect(30), geode::Vec3(100, 100, 3), false, 1.0, true},
      {"no stock", filledRect(300), geode::Vec3(), false, 1.0, false},
      {"empty drawing", drawing(300, 300, ""), geode::Vec3(100, 100, 3), false, 1.0, false},
      {"zero-width page", drawing(0, 300, ""), geode::Vec3(100, 100, 3), true, 1.0 / 3, true},
      {"zero-size stock", filledRect(30), geode::Vec3(0, 0, 3), false, 1.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSVGPlan plan;
    OMillStock stock;
    stock.setSize(c.stockSize);
    // The thickness decides whether there is a stock, so the row with a 0 x 0 stock still gets one
    // through its thickness of 3 and reaches the fit with zero sides.
    if (c.stockSize.z != 0)
      plan.setParentStock(&stock);
    // A scale of 2 set before loading must not survive it: the rows expect 1 or less, so loading
    // has to replace an earlier custom scale.
    plan.setScale(2);
    plan.setUseViewport(c.useViewport);
    plan.loadSVGData(c.svg);
    // Zero sides could turn the ratio into 0/0, and a NaN scale would spread to every coordinate
    // computed from it. It is checked by itself so that such a failure is named plainly.
    EXPECT_FALSE(std::isnan(plan.scale()));
    EXPECT_NEAR(plan.scale(), c.scale, 1e-9);
    EXPECT_EQ(plan.hasCustomScale(), c.customAfter);
  }
}

// Clearing the flag asks for a new fit, 100/200 = 0.5 here, and the fit sets the flag again. The
// flag therefore reads true right after it was set to false.
TEST_F(SVGPlanTest, ClearingTheCustomScaleRefitsAndEndsWithTheFinalValue) {
  OSVGPlan plan;
  OMillStock stock;
  stock.setSize(geode::Vec3(100, 100, 3));
  plan.setParentStock(&stock);
  plan.loadSVGData(filledRect(200));
  plan.setScale(1);
  ASSERT_TRUE(plan.hasCustomScale());
  // The spy starts after loading and setScale, so it holds just the signals of the clearing. The
  // last of them must carry true, or a listener that trusts the argument would differ from the
  // getter.
  QSignalSpy spy(&plan, &OSVGPlan::hasCustomScaleChanged);
  plan.setHasCustomScale(false);
  EXPECT_NEAR(plan.scale(), 0.5, 1e-9);
  EXPECT_TRUE(plan.hasCustomScale());
  ASSERT_FALSE(spy.isEmpty());
  EXPECT_EQ(spy.last().at(0).toBool(), true);
  // Later stock changes leave the scale alone.
  stock.setSize(geode::Vec3(50, 50, 3));
  EXPECT_NEAR(plan.scale(), 0.5, 1e-9);
}

// An empty box has no usable centre, so the placement frame must fall back to a zero translation
// instead of one computed from the box's limits.
TEST_F(SVGPlanTest, ViewportWithoutADocumentIsEmpty) {
  OSVGPlan plan;
  plan.setUseViewport(true);
  EXPECT_TRUE(plan.designBounds().empty());
  EXPECT_TRUE(plan.scaledExtent().empty());
  const OSVGPlannerGeometry geometry = plan.plannerGeometry();
  EXPECT_TRUE(geometry.designRegion.empty());
  EXPECT_TRUE(geometry.colorRegions.empty());
  EXPECT_EQ(plan.buildPlannerArgs().placementFrame.t, Vec2(0, 0));
}

TEST_F(SVGPlanTest, OriginFrameTurnsAboutTheCentreOfTheScaledExtent) {
  OSVGPlan plan;
  plan.loadSVGData(drawing(40, 20, R"(<rect x="0" y="0" width="40" height="20"/>)"));
  QSignalSpy spy(&plan, &OSVGPlan::g55FromLoadedChanged);
  plan.setRotationDegrees(90);
  // One change of angle gives one signal, although both the rotation and the translation of the
  // frame change with it.
  ASSERT_EQ(spy.count(), 1);
  // c = (20, 10), R c = (-10, 20): t = c - R c.
  EXPECT_NEAR(plan.g55FromLoaded().t.x, 30, 1e-9);
  // A point (x, y) goes to (30 - y, x - 10), so the 40 x 20 box comes to span x 10 to 30 and y -10
  // to 30, and its centre is still (20, 10).
  EXPECT_NEAR(plan.g55FromLoaded().t.y, -10, 1e-9);
  EXPECT_NEAR(plan.g55FromLoaded().r.sin(), 1, 1e-12);
  const OSVGPlannerArgs args = plan.buildPlannerArgs();
  EXPECT_NEAR(args.placementFrame.t.x, 30, 1e-9);
  EXPECT_NEAR(args.planOffsetFor4thAxis.x, -40, 1e-9);
}

TEST_F(SVGPlanTest, PageBoxMarkerFollowsTheScaleAndIsListedOnlyWithTheViewport) {
  OSVGPlan plan;
  plan.loadSVGData(drawing(40, 20, R"(<rect x="5" y="5" width="10" height="10"/>)"));
  plan.setScale(0.5);
  // The marker exists as soon as a drawing is loaded. The viewport switch and the plan's
  // visibility decide just whether it is in the list, which is why the row count is still 0 here.
  ASSERT_NE(plan.pageBoxMarker(), nullptr);
  EXPECT_EQ(plan.pageBoxMarker()->kind(), 1);
  EXPECT_EQ(plan.geomMarkers()->rowCount(), 0);
  const Nested<CircleArc> box = plan.pageBoxMarker()->arcContours();
  ASSERT_EQ(box.size(), 1);
  ASSERT_EQ(box.size(0), 4);
  // The page of 40 x 20 at scale 0.5 is 20 x 10. The corners are compared one by one, so the
  // starting corner and the clockwise order are part of what is held fixed.
  const Vec2 expected[] = {Vec2(0, 0), Vec2(0, 10), Vec2(20, 10), Vec2(20, 0)};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(box(0, i).x.x, expected[i].x, 1e-9);
    EXPECT_NEAR(box(0, i).x.y, expected[i].y, 1e-9);
  }
  plan.setUseViewport(true);
  EXPECT_EQ(plan.geomMarkers()->rowCount(), 1);
  // Hiding the plan empties the list although the viewport is still in use.
  plan.setVisible(false);
  EXPECT_EQ(plan.geomMarkers()->rowCount(), 0);
}

TEST_F(SVGPlanTest, PlannerGeometryIsUprightAtTheOriginAndUnitedButColoursStayPerShape) {
  OSVGPlan plan;
  // Two overlapping squares: one at the top of the design, one lower.
  plan.loadSVGData(drawing(100, 100, R"(<rect x="10" y="10" width="20" height="10" fill="#0000ff"/>
                                        <rect x="20" y="10" width="20" height="30" fill="#0000ff"/>)"));
  plan.setScale(2);
  const OSVGPlannerGeometry geometry = plan.plannerGeometry();
  ASSERT_EQ(geometry.designRegion.size(), 1);
  // The rectangles measure 20 x 10 = 200 and 20 x 30 = 600 and share 10 x 10 = 100. The union is
  // 700, and a scale of 2 multiplies areas by 4, giving 2800. Were the overlap counted twice, the
  // result would be 3200.
  EXPECT_NEAR(geode::circle_arc_area(geometry.designRegion), 4 * (200 + 600 - 100), 1e-6);
  // The union spans 10 to 40 in both directions, 30 mm a side, which the scale makes 60. The
  // page's margin of 10 must be gone, so the lower corner sits at the origin.
  const Box2 box = qvd::arcs_bounding_box(geometry.designRegion);
  EXPECT_NEAR(box.min.x, 0, 1e-9);
  EXPECT_NEAR(box.min.y, 0, 1e-9);
  EXPECT_NEAR(box.max.x, 60, 1e-9);
  EXPECT_NEAR(box.max.y, 60, 1e-9);
  // Stroke and fill of each shape; the first square is now at the top.
  ASSERT_EQ(geometry.colorRegions.size(), 4u);
  // The stroke of a shape comes before its fill, so index 1 is the fill of the first rectangle.
  const Nested<CircleArc> first = geometry.colorRegions[1].arcs();
  EXPECT_EQ(geometry.colorRegions[1].color_class(), 2);
  EXPECT_GT(geode::circle_arc_area(first), 0);
  // In the file the first rectangle spans y 10 to 20 and the design ends at y 40. Mirrored and
  // doubled that gives (40 - 20) * 2 = 40 to (40 - 10) * 2 = 60. Its right edge is (30 - 10) * 2 =
  // 40.
  const Box2 firstBox = qvd::arcs_bounding_box(first);
  EXPECT_NEAR(firstBox.min.y, 40, 1e-9);
  EXPECT_NEAR(firstBox.max.y, 60, 1e-9);
  EXPECT_NEAR(firstBox.max.x, 40, 1e-9);
}

// With the inversion everywhere, the engraved area is the stock less the design, so it depends on
// where the design lies on the stock. In the other modes the paths move along with the design.
TEST_F(SVGPlanTest, MovingNeedsNewGcodeOnlyWhenEngravingEverywhere) {
  OSVGPlan plan;
  plan.loadSVGData(filledRect(10));
  const struct {
    bool cutEngraving;
    OSVGPlan::InvertMode mode;
    bool stale;
  } cases[] = {{true, OSVGPlan::Everywhere, true},
               {false, OSVGPlan::Everywhere, false},
               {true, OSVGPlan::WithinCutout, false},
               {true, OSVGPlan::None, false}};
  // The offset grows by 1 in each round, so every call is a real move and not a repeat of the
  // current value.
  double x = 0;
  for (const auto& c : cases) {
    plan.setCutEngraving(c.cutEngraving);
    plan.setInvertMode(c.mode);
    // Takes away any mark the two setters above may have left, so that the move alone can make the
    // G-code stale.
    plan.setInputsChanged(false);
    plan.placement()->setOffset(geode::Vec3(x += 1, 0, 0));
    EXPECT_EQ(plan.needsGCodeRegenerated(), c.stale) << c.cutEngraving << " " << c.mode;
  }
}

// Both cases make load() return false, and a plan in that state has to look finished and empty,
// with a message to explain it.
TEST_F(SVGPlanTest, AnEmptyOrMissingFileLeavesNothing) {
  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing);
    TempFile file("empty.svg", QByteArray());
    OSVGPlan plan;
    plan.setFileUrl(missing ? QUrl::fromLocalFile(file.dir.filePath("none.svg")) : file.url);
    EXPECT_FALSE(plan.load());
    // A fresh plan maps two default tools, so a failed load must leave the map without them.
    EXPECT_TRUE(plan.tools()->mappedTools().isEmpty());
    EXPECT_EQ(plan.tools()->rowCount(), 0);
    EXPECT_EQ(plan.geomMarkers()->rowCount(), 0);
    EXPECT_EQ(plan.pageBoxMarker(), nullptr);
    // Full progress keeps anyone waiting for the plan to finish from waiting on a file that gave
    // nothing.
    EXPECT_EQ(plan.progress(), 100);
    EXPECT_EQ(plan.workplanCount(), 0);
    EXPECT_FALSE(plan.messages()->isEmpty());
  }
}

// Content that cannot be read as a drawing is not a loading failure: load() succeeds, the reader's
// complaint is kept in documentError(), and planning then reports it.
TEST_F(SVGPlanTest, BadDrawingsPlanToAMessageNeverACrash) {
  struct Case {
    const char* name;
    QByteArray bytes;
    bool readerError;
  };
  const Case cases[] = {
      {"not SVG", QByteArray("G0 X1 Y1\nM30\n"), true},
      {"XML without an SVG root", QByteArray("<html><body/></html>"), true},
      {"no shapes", drawing(50, 50, ""), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile file("bad.svg", c.bytes);
    OSVGPlan plan;
    plan.setFileUrl(file.url);
    EXPECT_TRUE(plan.load());
    // A valid drawing without shapes leaves documentError() empty. It is told apart from the
    // broken ones here, yet ends in the same failure message below.
    EXPECT_EQ(!plan.documentError().isEmpty(), c.readerError);
    plan.generateGcodeNow();
    ASSERT_TRUE(runEventLoopUntil([&] { return plan.progress() == 100; }, kPlanWaitMs));
    EXPECT_EQ(plan.workplanCount(), 0);
    const QStringList warnings = messageTexts(plan, OPlanMessage::Warning);
    if (c.readerError) {
      // The reader's error comes as a warning beside the general failure, so the user sees the
      // cause as well as the outcome.
      EXPECT_TRUE(warnings.contains(plan.documentError())) << warnings.join("|").toStdString();
    }
    EXPECT_TRUE(messageTexts(plan, OPlanMessage::Failure).contains("Nothing to mill - tool may be too large"));
  }
}

TEST_F(SVGPlanTest, WhatTheReaderSkipsShowsAsWarnings) {
  // No element with the id c or r is defined, but the references are enough to be counted. Skipped
  // items are gathered by kind into one message with its count, in the singular for the clip path
  // and the plural for the two uses.
  TempFile file("skipped.svg", drawing(50, 50, QStringLiteral("<rect width='10' height='10' clip-path='url(#c)'/>"
                                                              "<use href='#r'/><use href='#r'/>")));
  OSVGPlan plan;
  plan.setFileUrl(file.url);
  ASSERT_TRUE(plan.load());
  plan.generateGcodeNow();
  ASSERT_TRUE(runEventLoopUntil([&] { return plan.progress() == 100; }, kPlanWaitMs));
  const QStringList warnings = messageTexts(plan, OPlanMessage::Warning);
  EXPECT_TRUE(warnings.contains("1 clip path was not applied: the whole shape will be milled"))
      << warnings.join("|").toStdString();
  EXPECT_TRUE(warnings.contains("2 elements inside <use>/<symbol>/<a> were skipped")) << warnings.join("|").toStdString();
}

TEST_F(SVGPlanTest, APlannedDrawingGivesGeneratedWorkplansOfTheMappedToolsAndOneDefaultToolWarning) {
  TempFile file("square.svg", filledRect(20));
  OSVGPlan plan;
  OMillStock stock;
  stock.setSize(geode::Vec3(60, 60, 3));
  plan.setParentStock(&stock);
  plan.setFileUrl(file.url);
  ASSERT_TRUE(plan.load());
  plan.generateGcodeNow();
  // Waits for the workplans as well as for full progress, so the checks below do not run before
  // the result has been turned into workplans. If none appear, the wait times out and the test
  // stops here.
  ASSERT_TRUE(runEventLoopUntil([&] { return plan.progress() == 100 && plan.workplanCount() > 0; }, kPlanWaitMs));
  for (OWorkplan* workplan : plan.workplans()) {
    EXPECT_TRUE(workplan->generated());
    EXPECT_TRUE(workplan->tool() == plan.tools()->toolForKey(0)->uuid() ||
                workplan->tool() == plan.tools()->toolForKey(1)->uuid());
  }
  // The cut-out (side 1) goes last.
  EXPECT_EQ(plan.workplans().last()->side(), 1);
  // Two default tools are mapped, but the warning must appear just once.
  EXPECT_EQ(messageTexts(plan, OPlanMessage::Warning).count("Default tools may break in some materials!"), 1);
}

TEST_F(SVGPlanTest, ResultsMapToolNumbersAndMarkersLeaveTheListBeforeTheyGo) {
  OSVGPlan plan;
  plan.loadSVGData(filledRect(20));
  // Every marker that leaves the list is still alive then.
  int removedAlive = 0;
  // The slot reads the marker while it is being removed. Had the plan destroyed it first, this
  // would touch freed memory, and that is why the marker has to leave the list before it is
  // deleted.
  QObject::connect(plan.geomMarkers(), &OGeomMarkerListModel::markerAboutToBeRemoved,
                   [&](OGeomMarker* marker) { removedAlive += marker->kind() >= 0; });
  OSVGPlannerResult result;
  // The program changes to T1 and then to T3, while the plan maps two tools. One workplan is
  // expected, so the T3 part must not produce one of its own.
  result.programs.insert(0, {parseProgram("T1 M6\nG0 X1 Y1\nG1 Z-0.1 F100\nT3 M6\nG1 X2 Y2\n")});
  result.uncutRegion = nested({square(0, 0, 2, 2)});
  plan.finishPlan(result);
  EXPECT_EQ(plan.workplanCount(), 1);
  EXPECT_TRUE(plan.hasUncuttableGeometry());
  ASSERT_NE(plan.uncutMarker(), nullptr);
  EXPECT_EQ(plan.uncutMarker()->kind(), 0);
  EXPECT_EQ(plan.geomMarkers()->rowCount(), 1);

  // On a cylinder the marker wraps around the axis at the switch's radius.
  plan.experimentalFlags().setEnable4thAxisSupport(true);
  plan.experimentalFlags().setFourthAxisRadius(10);
  plan.finishPlan(result);
  // The second result replaces the marker of the first, so one removal has been seen by now and a
  // new marker is in place.
  EXPECT_EQ(removedAlive, 1);
  ASSERT_NE(plan.uncutMarker(), nullptr);
  const Nested<geode::Vec3> points = plan.uncutMarker()->pointContours();
  ASSERT_GT(points.total_size(), 0);
  bool sawTop = false;
  for (const geode::Vec3& p : points.flat) {
    // The marker is wrapped at radius 10, so every point must satisfy y * y + z * z = 100,
    // whatever its position along the axis.
    EXPECT_NEAR(p.y * p.y + p.z * p.z, 100, 1e-9);
    // The top of the cylinder is y = 0, z = 10. The square's edge at plan y = 0 has to land there,
    // which fixes the angle at which the wrapping starts.
    sawTop = sawTop || (std::abs(p.y) < 1e-12 && std::abs(p.z - 10) < 1e-12);
  }
  EXPECT_TRUE(sawTop);

  // An empty uncut region removes the marker.
  plan.finishPlan(OSVGPlannerResult());
  EXPECT_EQ(removedAlive, 2);
  EXPECT_EQ(plan.uncutMarker(), nullptr);
  EXPECT_FALSE(plan.hasUncuttableGeometry());
  EXPECT_EQ(plan.geomMarkers()->rowCount(), 0);
}

TEST_F(SVGPlanTest, TheFactoryMakesSVGPlans) {
  QObject parent;
  // The extension is in capitals, so the match must ignore case. The choice rests on the name, as
  // the test writes no file at this path.
  OPlan* plan = OPlan::createFromUrl(QUrl::fromLocalFile("/tmp/drawing.SVG"), &parent);
  EXPECT_NE(qobject_cast<OSVGPlan*>(plan), nullptr);
}

// The colour-layered handling mills only shapes of the layer colours: a
// drawing with none says so rather than blaming the tool.
TEST_F(SVGPlanTest, LayeredHandlingSaysWhenNoShapeHasALayerColour) {
  const QString black = QStringLiteral("<rect width='20' height='20'/>");
  const QString magenta = QStringLiteral("<rect x='25' width='20' height='20' fill='#ff00ff'/>");
  // The speck has a layer colour but measures 0.02 mm, so it gets past the colour check and fails
  // for its size, which earns the message about the tool.
  const QString blueSpeck = QStringLiteral("<rect x='30' y='30' width='0.02' height='0.02' fill='#0000ff'/>");
  const QString withoutColours =
      QStringLiteral("No shape of the drawing has a layer colour (green, red or blue), so there is nothing to mill.");
  struct Case {
    const char* name;
    QString body;
    bool singleLine;
    QString failure;
  };
  const Case cases[] = {
      {"black", black, false, withoutColours},
      {"black and magenta without single lines", black + magenta, false, withoutColours},
      {"black with single lines", black, true,
       QStringLiteral("No shape of the drawing has a layer colour (green, red, blue or magenta), so there is nothing "
                      "to mill.")},
      {"a blue speck below the tool", black + blueSpeck, false, QStringLiteral("Nothing to mill - tool may be too large")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile file("layers.svg", drawing(50, 50, c.body));
    OSVGPlan plan;
    plan.setUseAdvancedSVGHandlingRoutine(true);
    // Magenta counts as a layer colour just when single lines are milled, so this switch changes
    // both the check and the list of colours in the message.
    plan.experimentalFlags().setEnableSingleLineMilling(c.singleLine);
    plan.setFileUrl(file.url);
    ASSERT_TRUE(plan.load());
    plan.generateGcodeNow();
    ASSERT_TRUE(runEventLoopUntil([&] { return plan.progress() == 100; }, kPlanWaitMs));
    EXPECT_EQ(plan.workplanCount(), 0);
    // The whole list is compared: a drawing without layer colours must not get the message about
    // the tool as well.
    EXPECT_EQ(messageTexts(plan, OPlanMessage::Failure), QStringList{c.failure});
  }
}

}  // namespace

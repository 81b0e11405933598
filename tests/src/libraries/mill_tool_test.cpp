/*
 * Checks how milling tools are read from JSON, measured, written back and reduced to a
 * CutterShape. Built-in tools come from a BuiltInTools object that a test makes for itself, while
 * the reading tests start from endMillRecord and alter a value before calling fromJson. A profile
 * row holds a diameter in JSON but a radius in the tool, so expected numbers differ by a factor of
 * two between the two sides. Radii at a height, taper, bounds and shape then follow from those
 * rows, their flags and the group.
 */
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <cmath>

#include "builtin_tools.h"
#include "libraries/CutterShape.h"
#include "libraries/OCustomTool.h"
#include "libraries/OMillTool.h"

namespace {

using Group = OMillTool::Group;

// A valid record of the user's tool file; tests change one member.
QJsonObject endMillRecord() {
  // Profile rows run from the top down to the tip and hold diameter, height, the q of the arc and
  // a flag. Flag 1 marks a cutting segment, so this mill cuts from height 0 to 12.5, with the
  // transition and the shank above it.
  return QJsonObject{
      {"uuid", "706639E2-1ED3-48BE-A210-64EA9B6CCC90"},
      {"name", "Test Mill"},
      {"flutes", "2"},
      {"group", "Endmill"},
      {"conductive", "yes"},
      {"profile", QJsonArray{QJsonArray{6.35, 50.8, 0, 0}, QJsonArray{6.35, 13.5, 0, -1},
                             QJsonArray{6.35, 12.5, 0, 1}, QJsonArray{6.35, 0, 0, 1}}},
  };
}

// Flattens the profile to four numbers per row so that two tools compare as plain vectors. flags()
// runs parallel to profile(), which the shared index relies on. The JSON row 6.35, 50.8, 0, 0
// comes out as 3.175, 50.8, 0, 0.
std::vector<double> rowValues(const OMillTool& tool) {
  std::vector<double> values;
  for (int i = 0; i < tool.profile().size(); ++i) {
    const geode::CircleArc& arc = tool.profile()[i];
    values.insert(values.end(), {arc.x.x, arc.x.y, arc.q, double(tool.flags()[i])});
  }
  return values;
}

}  // namespace

// The loop pairs table rows with builtIn.tools() by index, so a tool added to the data needs its
// row at the same position here.
TEST(BuiltInToolsTest, EveryBuiltInToolHasTheSizesOfItsProfile) {
  // The diameter is taken at the tip, not at the widest cut: the chamfer tool has 0.127 beside a
  // cutting radius of 3.175, and ball mills have almost 0. A probe's -2 is twice the -1 that
  // profileRadiusAtHeight gives where nothing cuts.
  struct Case {
    const char* name;
    double diameter, maxCuttingRadius, shankRadius, height, maxPassDepth, taperAngle;
    int flutes;
    // For a tapered cutter tipRadius is half the diameter, and slope is the height gained per unit
    // of radius. The Pyramid Engraver rises 2.63964 while its radius grows by 1.5875 - 0.0635 =
    // 1.524, which gives 1.732, the cotangent of half its 60 degree taper.
    CutterShape shape;
  };
  const Case kCases[] = {
      {"1/4\" 2 Flute Flat End Mill",
       6.35,
       3.175,
       3.175,
       50.8,
       12.5,
       180,
       2,
       {CutterShape::FlatEnd, 3.175, 0, 0}},
      {"1/4\" Diameter Probe",
       -2,
       2.725,
       3.175,
       50.8,
       0,
       180,
       0,
       {CutterShape::Other, 2.725, 0, 0}},
      {"1/4\" 45° Chamfer Tool",
       0.127,
       3.175,
       3.175,
       50.8,
       7.3585,
       45.8415922,
       1,
       {CutterShape::Tapered, 3.175, 0.0635, 2.36493653}},
      {"1/4\" 2 Flute Ball Mill",
       0.000147021941,
       3.175,
       3.175,
       50.8,
       12.7,
       180,
       2,
       {CutterShape::BallEnd, 3.175, 0, 0}},
      {"Helical 01150 - 1/4\" 3FL Flat End Mill",
       6.35,
       3.175,
       3.175,
       50.8,
       9.525,
       180,
       3,
       {CutterShape::FlatEnd, 3.175, 0, 0}},
      {"Helical 00150 - 1/4\" 2FL Flat End Mill",
       6.35,
       3.175,
       3.175,
       50.8,
       9.525,
       180,
       2,
       {CutterShape::FlatEnd, 3.175, 0, 0}},
      {"Helical 01015 - 1/8\" 3FL Flat End Mill",
       3.175,
       1.5875,
       1.5875,
       38.1,
       6.35,
       180,
       3,
       {CutterShape::FlatEnd, 1.5875, 0, 0}},
      {"Helical 49075 - 1/4\" 3FL Ball Mill",
       0.000147021941,
       3.175,
       3.175,
       50.8,
       9.525,
       180,
       3,
       {CutterShape::BallEnd, 3.175, 0, 0}},
      {"Harvey 968645 - 1/8\" 45° Chamfer Tool",
       0.3969,
       1.5875,
       1.5875,
       38.1,
       3.35346,
       45.0000405,
       1,
       {CutterShape::Tapered, 1.5875, 0.19845, 2.41421115}},
      {"Harvey 842830 - 1/8\" Pyramid Engraver",
       0.127,
       1.5875,
       1.5875,
       38.1,
       2.63964,
       60.0001021,
       1,
       {CutterShape::Tapered, 1.5875, 0.0635, 1.73204724}},
      {"Datron 0068442G - 12mm 2 FL Stepped",
       12,
       6,
       3,
       50,
       6,
       180,
       3,
       {CutterShape::FlatEnd, 6, 0, 0}},
      {"Datron 0068806A - 6mm Single FL (7mm LOC)",
       6,
       3,
       3,
       45,
       7,
       180,
       1,
       {CutterShape::FlatEnd, 3, 0, 0}},
      {"Datron 0068806K - 6mm Single FL (13mm LOC)",
       6,
       3,
       3,
       50,
       13,
       180,
       1,
       {CutterShape::FlatEnd, 3, 0, 0}},
      {"Datron 0068804E - 4mm Single FL (9mm LOC)",
       4,
       2,
       3,
       50,
       9,
       180,
       1,
       {CutterShape::FlatEnd, 2, 0, 0}},
      {"1/8\" Metal Engraving Bit (80°)",
       0.127,
       1.5875,
       1.5875,
       38.1,
       1.89,
       77.761882,
       1,
       {CutterShape::Tapered, 1.5875, 0.0635, 1.24015748}},
      {"PCB Engraving Bit 0.005\"",
       0.127,
       1.5875,
       1.5875,
       36.5,
       5.688,
       29.9982142,
       1,
       {CutterShape::Tapered, 1.5875, 0.0635, 3.73228346}},
      {"PCB Engraving Bit 0.003\"",
       0.0762,
       1.5875,
       1.5875,
       36.5,
       5.688,
       30.4751181,
       1,
       {CutterShape::Tapered, 1.5875, 0.0381, 3.67109849}},
      {"1/8\" Flat End Mill",
       3.175,
       1.5875,
       1.5875,
       38.57,
       13,
       180,
       4,
       {CutterShape::FlatEnd, 1.5875, 0, 0}},
      {"1/16\" Flat End Mill",
       1.5875,
       0.79375,
       1.5875,
       36.5,
       5.09,
       180,
       2,
       {CutterShape::FlatEnd, 0.79375, 0, 0}},
      {"1/32\" Flat End Mill",
       0.79375,
       0.396875,
       1.5875,
       36.5,
       1.5875,
       180,
       2,
       {CutterShape::FlatEnd, 0.396875, 0, 0}},
      {"1/64\" Flat End Mill",
       0.396875,
       0.1984375,
       1.5875,
       36.5,
       0.79375,
       180,
       2,
       {CutterShape::FlatEnd, 0.1984375, 0, 0}},
      {"1/100\" Flat End Mill",
       0.2537,
       0.12685,
       1.5875,
       36.5,
       0.508,
       180,
       2,
       {CutterShape::FlatEnd, 0.12685, 0, 0}},
      {"1/8\" Ball Mill",
       7.35109703e-05,
       1.5875,
       1.5875,
       36.5,
       13,
       180,
       2,
       {CutterShape::BallEnd, 1.5875, 0, 0}},
      {"1/16\" Ball Mill",
       3.67554852e-05,
       0.79375,
       1.5875,
       36.5,
       4.8,
       180,
       2,
       {CutterShape::BallEnd, 0.79375, 0, 0}},
      {"1/8\" Diameter Probe",
       -2,
       1.135,
       1.5875,
       36.5,
       0,
       180,
       0,
       {CutterShape::Other, 1.135, 0, 0}},
  };
  const BuiltInTools builtIn;
  ASSERT_EQ(builtIn.tools().size(), std::size(kCases));
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(c.name);
    const OMillTool& tool = *builtIn.tools()[i];
    EXPECT_EQ(tool.name(), QString::fromUtf8(c.name));
    EXPECT_NEAR(tool.diameter(), c.diameter, 1e-9);
    EXPECT_NEAR(tool.maxCuttingRadius(), c.maxCuttingRadius, 1e-9);
    EXPECT_NEAR(tool.shankRadius(), c.shankRadius, 1e-9);
    EXPECT_NEAR(tool.height(), c.height, 1e-9);
    EXPECT_NEAR(tool.maxPassDepth(), c.maxPassDepth, 1e-9);
    EXPECT_EQ(tool.fluteLength(), tool.maxPassDepth());
    // The table gives angles and slopes to about nine digits, so both get a wider tolerance than
    // the lengths.
    EXPECT_NEAR(tool.taperAngleDegrees(), c.taperAngle, 1e-6);
    EXPECT_EQ(tool.fluteCount(), c.flutes);
    EXPECT_TRUE(tool.conductive());
    EXPECT_EQ(tool.source(), OMillTool::Default);
    const CutterShape shape = cutterShapeOf(tool);
    EXPECT_EQ(shape.kind, c.shape.kind);
    EXPECT_NEAR(shape.radius, c.shape.radius, 1e-9);
    EXPECT_NEAR(shape.tipRadius, c.shape.tipRadius, 1e-9);
    EXPECT_NEAR(shape.slope, c.shape.slope, 1e-6);
  }
}

TEST(BuiltInToolsTest, UpperCaseUuidsWithoutBracesAreRead) {
  const BuiltInTools builtIn;
  EXPECT_EQ(builtIn.tools().front()->uuid(), QUuid("{706639e2-1ed3-48be-a210-64ea9b6ccc90}"));
}

TEST(MillToolTest, RadiusAtHeightFollowsTheBallEndAndFallsBackOffTheFlutes) {
  const BuiltInTools builtIn;
  const OMillTool* ball = builtIn.named("1/4\" 2 Flute Ball Mill");
  // On a ball of radius r the radius at height h is sqrt(r * r - (r - h) * (r - h)). Half way up,
  // at h = r / 2, that is r * sqrt(3) / 2, here about 2.75.
  EXPECT_NEAR(ball->profileRadiusAtHeight(3.175 / 2), 3.175 * std::sqrt(3.0) / 2, 1e-3);
  EXPECT_NEAR(ball->radiusAtHeight(3.175), 3.175, 1e-12);
  EXPECT_EQ(ball->profileRadiusAtHeight(-0.1), -1);
  EXPECT_EQ(ball->profileRadiusAtHeight(13), -1);  // the transition does not cut
  // The flutes end at 12.7, so height 13 has no profile radius and radiusAtHeight answers with the
  // widest cut. The probe below shows that this fallback is not the shank: it gives 2.725 although
  // the shank has radius 3.175.
  EXPECT_EQ(ball->radiusAtHeight(13), 3.175);

  const OMillTool* probe = builtIn.named("1/4\" Diameter Probe");
  EXPECT_EQ(probe->profileRadiusAtHeight(0.3), -1);
  EXPECT_EQ(probe->radiusAtHeight(0.3), 2.725);
}

// Turning the profile about the z axis puts its largest radius on both x and y: 6 for the stepped
// tool, although its shank has 3. The box stands on the tip at z = 0. A tool without rows has an
// empty box, not a point at the origin.
TEST(MillToolTest, BoundsAreTheSolidOfRevolutionOfTheProfile) {
  OMillTool empty;
  EXPECT_TRUE(empty.bounds().empty());
  const BuiltInTools builtIn;
  const geode::Box3& box = builtIn.named("Datron 0068442G - 12mm 2 FL Stepped")->bounds();
  EXPECT_EQ(box.min, geode::Vec3(-6, -6, 0));
  EXPECT_EQ(box.max, geode::Vec3(6, 6, 50));
}

// A row needs exactly four values, so the rows of three and five and the string are dropped, and
// the first and last remain. A value of the wrong form does not refuse the record either: the
// number 2 instead of a string gives 0 flutes, and "Yes" reads as not conductive.
TEST(MillToolTest, ReadingSkipsMalformedRowsAndReadsLooseValuesStrictly) {
  QJsonObject record = endMillRecord();
  record["profile"] = QJsonArray{QJsonArray{6.35, 50.8, 0, 0}, QJsonArray{1, 2, 3},
                                 QJsonArray{6.35, 12.5, 0, 1, 9}, "row", QJsonArray{6.35, 0, 0, 1}};
  record["flutes"] = 2;
  record["conductive"] = "Yes";
  OMillTool tool;
  ASSERT_TRUE(tool.fromJson(record));
  EXPECT_EQ(rowValues(tool), (std::vector<double>{3.175, 50.8, 0, 0, 3.175, 0, 0, 1}));
  EXPECT_EQ(tool.fluteCount(), 0);
  EXPECT_FALSE(tool.conductive());
}

// A missing key must be found before anything is assigned. The tool then keeps its null id, empty
// name and empty profile, and listeners get no profileChanged signal.
TEST(MillToolTest, ARecordMissingAnyKeyIsRefusedAndChangesNothing) {
  for (const char* key : {"uuid", "name", "flutes", "group", "conductive", "profile"}) {
    SCOPED_TRACE(key);
    QJsonObject record = endMillRecord();
    record.remove(key);
    OMillTool tool;
    QSignalSpy profileChanged(&tool, &OMillTool::profileChanged);
    EXPECT_FALSE(tool.fromJson(record));
    EXPECT_TRUE(tool.uuid().isNull());
    EXPECT_TRUE(tool.name().isEmpty());
    EXPECT_TRUE(tool.profile().empty());
    EXPECT_EQ(profileChanged.count(), 0);
  }
}

// A name that matches no group leaves the tool's group as it was, and the record is refused if the
// group ends up Unknown. So "endmill" fails on a built-in tool but passes on a custom one. An
// empty name differs: it sets Unknown on a custom tool too.
TEST(MillToolTest, GroupNamesAreMatchedWithLetterCase) {
  struct Case {
    const char* group;
    bool custom;
    bool accepted;
    Group expected;
  };
  const Case kCases[] = {
      {"Engraving", false, true, Group::Engraving},
      {"endmill", false, false, Group::Unknown},  // a built-in tool starts Unknown
      {"endmill", true, true, Group::Endmill},    // a custom tool starts as an end mill
      {"", true, false, Group::Unknown},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.group) + (c.custom ? " custom" : " built-in"));
    QJsonObject record = endMillRecord();
    record["group"] = c.group;
    std::unique_ptr<OMillTool> tool;
    if (c.custom)
      tool = std::make_unique<OCustomTool>(OMillTool::Custom);
    else
      tool = std::make_unique<OMillTool>();
    EXPECT_EQ(tool->fromJson(record), c.accepted);
    EXPECT_EQ(tool->group(), c.expected);
  }
}

// Rows are compared exactly. Halving a diameter and doubling it again does not round in binary
// floating point, so the trip through JSON may not change a single bit.
TEST(MillToolTest, WritingAndReadingBackKeepsEveryField) {
  const BuiltInTools builtIn;
  for (const OMillTool* original : builtIn.tools()) {
    SCOPED_TRACE(original->name().toStdString());
    const QJsonObject json = original->toJson();
    EXPECT_EQ(json.value("uuid").toString(), original->uuid().toString());
    OMillTool copy;
    ASSERT_TRUE(copy.fromJson(json));
    EXPECT_EQ(copy.uuid(), original->uuid());
    EXPECT_EQ(copy.name(), original->name());
    EXPECT_EQ(copy.group(), original->group());
    EXPECT_EQ(copy.fluteCount(), original->fluteCount());
    EXPECT_EQ(copy.conductive(), original->conductive());
    EXPECT_EQ(rowValues(copy), rowValues(*original));
  }
  OCustomTool insulated(QUuid::createUuid(), OMillTool::Custom);
  QJsonObject json = insulated.toJson();
  json["conductive"] = "no";
  OCustomTool read(OMillTool::Custom);
  ASSERT_TRUE(read.fromJson(json));
  EXPECT_FALSE(read.conductive());
  EXPECT_EQ(read.toJson().value("conductive"), QJsonValue("no"));
}

// A call through the meta-object is not stopped by C++ access rules, so being protected would not
// by itself keep the name. The call has to leave it alone and send no signal.
TEST(MillToolTest, NamesOfBuiltInToolsNeverChange) {
  const BuiltInTools builtIn;
  OMillTool* tool = builtIn.tools().front();
  // setName is protected on a built-in tool; QML and the page call it by name.
  QSignalSpy nameChanged(tool, &OMillTool::nameChanged);
  QMetaObject::invokeMethod(tool, "setName", Q_ARG(QString, "Renamed"));
  EXPECT_EQ(tool->name(), QString("1/4\" 2 Flute Flat End Mill"));
  EXPECT_EQ(nameChanged.count(), 0);

  OCustomTool custom(QUuid::createUuid(), OMillTool::Custom);
  QSignalSpy customNameChanged(&custom, &OMillTool::nameChanged);
  custom.setName("Mine");
  custom.setName("Mine");
  EXPECT_EQ(customNameChanged.count(), 1);
}

// The sides are straight, so tip and widest radius are equal and the slope would divide by zero.
// The cap of 1000000 keeps it finite. The Engraving group makes the shape Tapered in spite of its
// profile.
TEST(CutterShapeTest, AStraightEngravingBitGetsTheCappedSlope) {
  QJsonObject record = endMillRecord();
  record["group"] = "Engraving";
  OMillTool straight;
  ASSERT_TRUE(straight.fromJson(record));
  const CutterShape shape = cutterShapeOf(straight);
  EXPECT_EQ(shape.kind, CutterShape::Tapered);
  EXPECT_EQ(shape.tipRadius, shape.radius);
  EXPECT_EQ(shape.slope, 1000000);
}

// NaN equals nothing, itself included, so code that compares shapes to spot a change sees one
// whenever a field is NaN.
TEST(CutterShapeTest, ANaNMakesShapesDiffer) {
  const CutterShape flat{CutterShape::FlatEnd, 1, 0, 0};
  EXPECT_EQ(flat, (CutterShape{CutterShape::FlatEnd, 1, 0, 0}));
  EXPECT_NE(flat, (CutterShape{CutterShape::BallEnd, 1, 0, 0}));
  const CutterShape nan{CutterShape::FlatEnd, NAN, 0, 0};
  EXPECT_NE(nan, nan);
}

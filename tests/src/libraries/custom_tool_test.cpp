/*
 * Drives custom tools through their setters, through JSON and through copying, and compares the
 * resulting profile point by point with expected rows. A custom tool carries typed numbers next to
 * a profile built from them: a number outside its bounds stays as typed and raises a flag, while
 * the profile uses the clamped value. Calls qualified with OMillTool:: read what the base class
 * measures on the profile, which is how the tests tell measured from typed values. LogCapture
 * collects the warnings given when the two disagree.
 */
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <cmath>

#include "builtin_tools.h"
#include "libraries/OCustomTool.h"
#include "support/log_capture.h"

namespace {

using Group = OMillTool::Group;

// One profile point with its flag: x is the radius, y the height above the tip. Comparison is
// exact, so expected numbers must come out of the same arithmetic.
struct Row {
  double x, y;
  OMillTool::Flag flag;
  bool operator==(const Row& o) const { return x == o.x && y == o.y && flag == o.flag; }
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "(" << row.x << ", " << row.y << ", " << int(row.flag) << ")";
}

std::vector<Row> rows(const OMillTool& tool) {
  std::vector<Row> result;
  for (int i = 0; i < tool.profile().size(); ++i)
    result.push_back({tool.profile()[i].x.x, tool.profile()[i].x.y, tool.flags()[i]});
  return result;
}

std::vector<QString> warningsOnTools(const LogCapture& log) {
  std::vector<QString> texts;
  for (const LogCapture::Message& message : log.inCategory("tools"))
    if (message.type == QtWarningMsg)
      texts.push_back(message.text);
  return texts;
}

// Carries no diameter, taper or flute length, so a tool read from it has to take these from the
// profile.
QJsonObject userRecord(QJsonArray profile) {
  return QJsonObject{{"uuid", QUuid::createUuid().toString()},
                     {"name", "Mine"},
                     {"flutes", "2"},
                     {"group", "Endmill"},
                     {"conductive", "yes"},
                     {"profile", profile}};
}

constexpr auto Shank = OMillTool::Shank;
constexpr auto Cutting = OMillTool::Cutting;
constexpr auto Transition = OMillTool::Transition;

}  // namespace

TEST(CustomToolTest, ProfilesAreBuiltFromTheNumbers) {
  OCustomTool standard(QUuid::createUuid(), OMillTool::Custom);
  EXPECT_EQ(standard.group(), Group::Endmill);
  EXPECT_EQ(rows(standard),
            (std::vector<Row>{{1.5875, 36.5, Shank}, {1.5875, 6, Cutting}, {1.5875, 0, Cutting}}));
  EXPECT_EQ(standard.OMillTool::diameter(), 3.175);

  OCustomTool thin(QUuid::createUuid(), OMillTool::Custom);
  // Radius 0.5 is less than the shank's 1.5875, so a transition point appears 1 mm above the 6 mm
  // flutes.
  thin.setDiameter(1);
  EXPECT_EQ(
      rows(thin),
      (std::vector<Row>{
          {1.5875, 36.5, Shank}, {1.5875, 7, Transition}, {0.5, 6, Cutting}, {0.5, 0, Cutting}}));
  EXPECT_EQ(thin.maxPassDepth(), 6);
}

TEST(CustomToolTest, NumbersOutsideTheirBoundsAreFlaggedAndBuiltClamped) {
  struct Case {
    const char* what;
    Group group;
    double diameter, taperAngle, fluteLength;
    bool diameterOut, taperOut, fluteLengthOut;
    double tipRadius, maxPassDepth;
  };
  const double nan = std::nan("");
  // A NaN counts as out of bounds and is built like a value below the lower bound: the tip radius
  // 0.005 is half the smallest diameter, 0.01. At the top, 45.1 is built as 45, hence 22.5, and
  // engraving's bound of 3 gives 1.5.
  const Case kCases[] = {
      {"engraving at the upper bound", Group::Engraving, 3, 45, 6, false, false, false, 1.5, 0.1},
      {"engraving above it", Group::Engraving, 3.0001, 45, 6, true, false, false, 1.5, 0.1},
      {"end mill at its bound", Group::Endmill, 45, 180, 6, false, false, false, 22.5, 6},
      {"end mill above it", Group::Endmill, 45.1, 180, 6, true, false, false, 22.5, 6},
      {"diameter below", Group::Endmill, 0.005, 180, 6, true, false, false, 0.005, 6},
      {"NaN diameter", Group::Endmill, nan, 180, 6, true, false, false, 0.005, 6},
      {"taper at its lower bound", Group::Ballmill, 3.175, 1, 6, false, false, false, 1.5875, 0},
      {"NaN taper", Group::Ballmill, 3.175, nan, 6, false, true, false, 1.5875, 0},
      {"flute length at its bound", Group::Endmill, 3.175, 180, 36, false, false, false, 1.5875,
       36},
      {"flute length above", Group::Endmill, 3.175, 180, 36.5, false, false, true, 1.5875, 36},
      {"flute length below", Group::Endmill, 3.175, 180, 0, false, false, true, 1.5875, 0.01},
      {"NaN flute length", Group::Endmill, 3.175, 180, nan, false, false, true, 1.5875, 0.01},
  };
  const LogCapture quiet;  // pointed ball mills warn of their geometry
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    OCustomTool tool(QUuid::createUuid(), OMillTool::Custom);
    // The group goes first because changing it resets the taper angle.
    tool.setGroup(c.group);
    tool.setTaperAngleDegrees(c.taperAngle);
    tool.setDiameter(c.diameter);
    tool.setFluteLength(c.fluteLength);
    EXPECT_EQ(tool.diameterOutOfBounds(), c.diameterOut);
    EXPECT_EQ(tool.taperAngleOutOfBounds(), c.taperOut);
    EXPECT_EQ(tool.fluteLengthOutOfBounds(), c.fluteLengthOut);
    // The typed numbers stay; the geometry uses the clamped ones.
    EXPECT_TRUE(tool.diameter() == c.diameter ||
                (std::isnan(c.diameter) && std::isnan(tool.diameter())));
    // The last profile point is the tip, so its x is half the clamped diameter.
    EXPECT_NEAR(tool.profile().back().x.x, c.tipRadius, 1e-12);
    if (c.group != Group::Engraving) {
      EXPECT_NEAR(tool.maxPassDepth(), c.maxPassDepth, 1e-12);
    }
    for (const Row& row : rows(tool))
      EXPECT_TRUE(std::isfinite(row.x) && std::isfinite(row.y));
  }
}

TEST(CustomToolTest, AVeryNarrowPointEndsItsConeBelowATransition) {
  OCustomTool tool(QUuid::createUuid(), OMillTool::Custom);
  tool.setGroup(Group::Engraving);
  tool.setDiameter(0.127);
  tool.setTaperAngleDegrees(0.5);
  EXPECT_TRUE(tool.taperAngleOutOfBounds());
  // The taper 0.5 is clamped to 1, and the 0.5 here is half of that. Over 26.5 mm the cone grows
  // by about 0.231 to a radius of about 0.295, still less than the shank's 1.5875, so a transition
  // at 27.5 has to bridge the rest.
  const double coneTop = std::tan(0.5 * M_PI / 180) * 26.5 + 0.0635;
  EXPECT_EQ(rows(tool), (std::vector<Row>{{1.5875, 36.5, Shank},
                                          {1.5875, 27.5, Transition},
                                          {coneTop, 26.5, Cutting},
                                          {0.0635, 0, Cutting}}));
}

TEST(CustomToolTest, ChangingTheGroupResetsTheTaperAndTheDiameterBound) {
  OCustomTool tool(QUuid::createUuid(), OMillTool::Custom);
  tool.setDiameter(10);
  QSignalSpy diameterFlag(&tool, &OCustomTool::diameterOutOfBoundsChanged);

  // The typed 10 survives the change, but engraving allows at most 3, so the tip radius is 1.5.
  tool.setGroup(Group::Engraving);
  EXPECT_EQ(tool.taperAngleDegrees(), 45);
  EXPECT_TRUE(tool.diameterOutOfBounds());
  EXPECT_EQ(diameterFlag.count(), 1);
  EXPECT_EQ(tool.profile().back().x.x, 1.5);
  EXPECT_NEAR(tool.OMillTool::taperAngleDegrees(), 45, 1e-9);

  // Back within the end mill's bound of 45, the same typed 10 takes effect again with radius 5,
  // and the flag flips a second time.
  tool.setGroup(Group::Endmill);
  EXPECT_EQ(tool.taperAngleDegrees(), 180);
  EXPECT_FALSE(tool.diameterOutOfBounds());
  EXPECT_EQ(diameterFlag.count(), 2);
  EXPECT_EQ(tool.profile().back().x.x, 5);
}

TEST(CustomToolTest, SettingTheSameNumberAgainDoesNothing) {
  OCustomTool tool(QUuid::createUuid(), OMillTool::Custom);
  tool.setDiameter(2);
  // Both classes declare a profileChanged signal, so each needs its own spy.
  QSignalSpy baseProfile(&tool, &OMillTool::profileChanged);
  QSignalSpy profile(&tool, &OCustomTool::profileChanged);
  tool.setDiameter(2);
  tool.setFluteCount(0);
  EXPECT_EQ(profile.count(), 0);
  tool.setFluteCount(3);  // no new geometry, still a rebuild announced by both
  EXPECT_EQ(baseProfile.count(), 1);
  EXPECT_EQ(profile.count(), 1);
}

TEST(CustomToolTest, GeometryThatMissesItsNumbersIsLoggedWithTheExactTexts) {
  LogCapture log;
  // Built after the capture starts, so warnings from the constructor would be caught too.
  OCustomTool tool(QUuid::createUuid(), OMillTool::Custom);
  EXPECT_TRUE(warningsOnTools(log).empty());
  // An end mill measures 180 whatever its point; its cone leaves no cutting
  // segment at the tip.
  tool.setTaperAngleDegrees(45);
  EXPECT_EQ(warningsOnTools(log),
            (std::vector<QString>{"Custom tool diameter was -2 , expected 3.175",
                                  "Custom tool taper angle was 180 , expected 45"}));

  log.clear();
  tool.setTaperAngleDegrees(0.5);  // out of bounds: only the diameter is reported
  EXPECT_EQ(warningsOnTools(log),
            (std::vector<QString>{"Custom tool diameter was -2 , expected 3.175"}));
}

TEST(CustomToolTest, AReadToolKeepsItsStoredProfileWhileItsNumbersAreInBounds) {
  // Each stored point starts with a diameter and a height; 6.35 is read as radius 3.175. The last
  // number selects the flag: 0 shank, -1 transition, 1 cutting.
  const QJsonArray stored{QJsonArray{6.35, 50.8, 0, 0}, QJsonArray{6.35, 13.5, 0, -1},
                          QJsonArray{6.35, 12.5, 0, 1}, QJsonArray{6.35, 0, 0, 1}};
  OCustomTool kept(OMillTool::Custom);
  QSignalSpy profile(&kept, &OCustomTool::profileChanged);
  ASSERT_TRUE(kept.fromJson(userRecord(stored)));
  EXPECT_EQ(rows(kept), (std::vector<Row>{{3.175, 50.8, Shank},
                                          {3.175, 13.5, Transition},
                                          {3.175, 12.5, Cutting},
                                          {3.175, 0, Cutting}}));
  EXPECT_EQ(kept.diameter(), 6.35);
  EXPECT_EQ(kept.taperAngleDegrees(), 180);
  EXPECT_EQ(kept.fluteLength(), 12.5);
  EXPECT_GE(profile.count(), 1);

  // Cutting starts at 40, more than the bound of 36. The measured 40 stays as the flute length,
  // but the stored profile is replaced by one built with 36 and the standard 36.5 shank.
  const QJsonArray longFlutes{QJsonArray{6.35, 50.8, 0, 0}, QJsonArray{6.35, 40, 0, 1},
                              QJsonArray{6.35, 0, 0, 1}};
  OCustomTool rebuilt(OMillTool::Custom);
  ASSERT_TRUE(rebuilt.fromJson(userRecord(longFlutes)));
  EXPECT_TRUE(rebuilt.fluteLengthOutOfBounds());
  EXPECT_EQ(rebuilt.fluteLength(), 40);
  EXPECT_EQ(rows(rebuilt),
            (std::vector<Row>{{3.175, 36.5, Shank}, {3.175, 36, Cutting}, {3.175, 0, Cutting}}));
}

TEST(CustomToolTest, ACopyOfABuiltInBitSharesItsShapeAndMeasuresItsNumbers) {
  // Owns the bit, so it must stay alive while the pointer is in use.
  const BuiltInTools builtIn;
  const OMillTool* bit = builtIn.named("PCB Engraving Bit 0.005\"");
  OCustomTool copy(QUuid::createUuid(), bit, OMillTool::Custom);
  EXPECT_EQ(copy.name(), QString("PCB Engraving Bit 0.005\" copy"));
  EXPECT_EQ(copy.source(), OMillTool::Custom);
  EXPECT_EQ(copy.group(), Group::Engraving);
  EXPECT_EQ(copy.fluteCount(), 1);
  EXPECT_EQ(rows(copy), rows(*bit));
  // 0.005 inch times 25.4 is 0.127 mm.
  EXPECT_NEAR(copy.diameter(), 0.127, 1e-12);
  EXPECT_EQ(copy.taperAngleDegrees(), bit->taperAngleDegrees());
  EXPECT_EQ(copy.fluteLength(), 5.688);
  EXPECT_FALSE(copy.diameterOutOfBounds() || copy.taperAngleOutOfBounds() ||
               copy.fluteLengthOutOfBounds());
}

TEST(CustomToolTest, ACopyOfACustomToolKeepsItsTypedNumbersAndFlags) {
  OCustomTool original(QUuid::createUuid(), OMillTool::Custom);
  original.setName("Big");
  original.setDiameter(50);
  // Measuring the copied profile would give the clamped 45, so the copy has to take the typed 50
  // from the original.
  OCustomTool copy(QUuid::createUuid(), &original, OMillTool::Custom);
  EXPECT_EQ(copy.name(), QString("Big copy"));
  EXPECT_EQ(copy.diameter(), 50);
  EXPECT_TRUE(copy.diameterOutOfBounds());
  EXPECT_EQ(rows(copy), rows(original));
}

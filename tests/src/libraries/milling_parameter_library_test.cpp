/*
 * Checks which milling settings a tool gets on a mill model. Built-in tools have records per
 * model, read from the tool data, and a fallback computed from group and radius where a record is
 * missing. Custom tools use settings stored for them, else values interpolated between built-in
 * tools of their group, else the fallback. The fixture must load the built-in records into the
 * library first; the reader and limit tests do without them.
 */
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <cmath>

#include "builtin_tools.h"
#include "libraries/OCustomTool.h"
#include "libraries/OMillingParameterLibrary.h"
#include "support/log_capture.h"

namespace qvd {

// GoogleTest finds this overload by argument-dependent lookup, so it has to live in the namespace
// of MachiningProperties. It lets a failed comparison show readable fields.
void PrintTo(const MachiningProperties& p, std::ostream* out) {
  *out << "{r " << p.reference_radius << ", xy " << p.xy_feed_rate << ", z " << p.z_feed_rate
       << ", rpm " << p.spindle_speed << ", tool " << p.tool_number << ", stepover " << p.stepover
       << ", pass " << p.pass_depth << ", ramp " << p.ramp_angle << ", extra " << p.extra_value
       << "}";
}

}  // namespace qvd

namespace {

using Group = OMillTool::Group;
using qvd::MachiningProperties;

constexpr OMillVersion kMk1 = 1, kElite = 3, kKorvexCncNoxelEsc = 8, kMk3 = 11;

// A record as this library makes them: tool number 0, extra value 25.
MachiningProperties record(double radius, double xy, double z, int rpm, double stepover,
                           double pass, double ramp = 1.0) {
  MachiningProperties p;
  p.reference_radius = radius;
  p.xy_feed_rate = xy;
  p.z_feed_rate = z;
  p.spindle_speed = rpm;
  p.stepover = stepover;
  p.pass_depth = pass;
  p.ramp_angle = ramp;
  p.extra_value = 25.0;
  return p;
}

// The radius and the pass depth get a tolerance of 1e-4 because the tables below round them, for
// example 0.1441 for 0.144135. The spindle speed is a whole number and must match exactly.
void expectNear(const MachiningProperties& actual, const MachiningProperties& expected) {
  SCOPED_TRACE(::testing::PrintToString(actual));
  EXPECT_NEAR(actual.reference_radius, expected.reference_radius, 1e-4);
  EXPECT_NEAR(actual.xy_feed_rate, expected.xy_feed_rate, 1e-9);
  EXPECT_NEAR(actual.z_feed_rate, expected.z_feed_rate, 1e-9);
  EXPECT_EQ(actual.spindle_speed, expected.spindle_speed);
  EXPECT_EQ(actual.tool_number, 0);
  EXPECT_NEAR(actual.stepover, expected.stepover, 1e-9);
  EXPECT_NEAR(actual.pass_depth, expected.pass_depth, 1e-4);
  EXPECT_NEAR(actual.ramp_angle, expected.ramp_angle, 1e-9);
  EXPECT_EQ(actual.extra_value, 25.0);
}

// The engraving and end-mill cutters of the parameter tests, made the way the
// user makes them.
std::unique_ptr<OCustomTool> customTool(Group group, double diameter) {
  auto tool = std::make_unique<OCustomTool>(QUuid::createUuid(), OMillTool::Custom);
  tool->setGroup(group);
  tool->setDiameter(diameter);
  return tool;
}

// A 3 mm cutter whose segment at height 0.1 is shank: no radius to key on.
std::unique_ptr<OCustomTool> toolWithoutReferenceRadius(const char* group) {
  auto tool = std::make_unique<OCustomTool>(OMillTool::Custom);
  const QJsonObject json{
      {"uuid", QUuid::createUuid().toString()},
      {"name", "Stub"},
      {"flutes", "1"},
      {"group", group},
      {"conductive", "yes"},
      {"profile",
       QJsonArray{QJsonArray{3, 36.5, 0, 0}, QJsonArray{3, 0.05, 0, 1}, QJsonArray{3, 0, 0, 1}}}};
  EXPECT_TRUE(tool->fromJson(json));
  EXPECT_EQ(tool->profileRadiusAtHeight(0.1), -1);
  return tool;
}

// GoogleTest builds a new fixture for each test, so settings stored for a tool in one test do not
// reach the next.
class MillingParameterLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(builtIn.loadParameters(library)); }

  // Members are built in the order of declaration and destroyed in reverse, so the log is captured
  // before the tools are made and until they are gone.
  const LogCapture quiet;  // custom tools with pointed ends warn of their geometry
  BuiltInTools builtIn;
  OMillingParameterLibrary library;
};

}  // namespace

TEST_F(MillingParameterLibraryTest, ANullToolHasTheZeroRecord) {
  EXPECT_EQ(library.getProperties(kElite, nullptr), MachiningProperties());
  EXPECT_EQ(library.getDefaultProperties(kElite, nullptr), MachiningProperties());
  EXPECT_FALSE(library.hasNonDefaultProperties(nullptr));
}

// For a built-in tool the current, the default and the direct lookup must agree, since nothing can
// be stored over its records.
TEST_F(MillingParameterLibraryTest, BuiltInToolsTakeTheirOwnRecordOrTheFallback) {
  struct Case {
    const char* tool;
    OMillVersion version;
    MachiningProperties expected;
  };
  const Case kCases[] = {
      {"1/4\" 2 Flute Flat End Mill", kMk3, record(3.175, 360, 127, 12000, 0.15, 0.108)},
      {"1/4\" 2 Flute Flat End Mill", kElite, record(3.175, 1650, 381, 27500, 0.5, 0.5)},
      {"Datron 0068442G - 12mm 2 FL Stepped", kElite, record(6, 1778, 25.4, 28000, 0.8, 0.1)},
      {"1/8\" Metal Engraving Bit (80°)", kMk3, record(0.1441, 1016, 508, 22000, 0.3, 0.08)},
      // No entry for the model, although other tools of the group have one.
      {"1/4\" 45° Chamfer Tool", kMk1, record(3.175, 720, 40, 12000, 0.15, 0.08)},
      {"1/4\" 2 Flute Flat End Mill", kKorvexCncNoxelEsc,
       record(3.175, 360, 30, 12000, 0.15, 0.108)},
      {"1/16\" Ball Mill", kElite, record(0.79375, 360, 30, 12000, 0.15, 0.12879)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.tool) + " on model " + std::to_string(c.version));
    OMillTool* tool = builtIn.named(QString::fromUtf8(c.tool));
    expectNear(library.getProperties(c.version, tool), c.expected);
    expectNear(library.getDefaultProperties(c.version, tool), c.expected);
    expectNear(library.propertiesFor(c.version, tool), c.expected);
  }
}

TEST_F(MillingParameterLibraryTest, CustomToolsInterpolateBetweenBuiltInToolsOfTheirGroup) {
  struct Case {
    const char* what;
    Group group;
    double diameter;
    MachiningProperties expected;
  };
  const Case kCases[] = {
      // Radius 1.5875 is shared by two end mills; the later one in the file counts.
      {"same radius as the 1/8\" end mill", Group::Endmill, 3.175,
       record(1.5875, 1650, 381, 27500, 0.5, 0.5)},
      {"halfway between 3.175 and 6", Group::Endmill, 9.175,
       record(4.5875, 1524, 76.2, 27750, 0.65, 0.24)},
      // f = 1/3 gives 27666.67 rpm: truncated, not rounded.
      {"a third of the way", Group::Endmill, 2 * (3.175 + 2.825 / 3),
       record(3.175 + 2.825 / 3, 1270 + 508.0 / 3, 127 - 101.6 / 3, 27666, 0.6, 0.38 - 0.28 / 3)},
      {"an end mill beyond the largest", Group::Endmill, 20,
       record(10, 360, 30, 12000, 0.15, 0.108)},
      {"an engraving bit beyond the largest", Group::Engraving, 3,
       record(0.23987, 762, 127, 28000, 0.4, 0.25)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto tool = customTool(c.group, c.diameter);
    expectNear(library.getProperties(kElite, tool.get()), c.expected);
    expectNear(library.getDefaultProperties(kElite, tool.get()), c.expected);
  }
}

TEST_F(MillingParameterLibraryTest, ToolsWithoutARadiusAtTheReferenceHeightAreNeverInterpolated) {
  const auto endMill = toolWithoutReferenceRadius("Endmill");
  // With no radius at the reference height, the record is keyed on the widest cut, 1.5. The pass
  // depth is the fallback formula, about 0.1192 here.
  expectNear(library.getProperties(kElite, endMill.get()),
             record(1.5, 360, 30, 12000, 0.15, (0.025 * std::log(3.175 / 1.5) + 0.18) * 0.6));
  // Engraving bits take the smallest built-in bit's settings instead.
  const auto bit = toolWithoutReferenceRadius("Engraving");
  // The radius 0.0653394 belongs to the built-in bit with the 0.0381 tip: 0.0381 + 0.1 /
  // 3.67109849. The custom tool's own 1.5 does not appear.
  expectNear(library.getProperties(kElite, bit.get()),
             record(0.0653394, 350, 200, 16500, 0.5, 0.25));
}

// This model has no built-in records to interpolate between, so a radius that matches a built-in
// end mill makes no difference. The logarithm is of 3.175 / 1.5875 = 2.
TEST_F(MillingParameterLibraryTest, ModelsWithoutBuiltInEntriesGiveCustomToolsTheFallback) {
  const auto tool = customTool(Group::Endmill, 3.175);
  expectNear(library.getProperties(kKorvexCncNoxelEsc, tool.get()),
             record(1.5875, 360, 30, 12000, 0.15, (0.025 * std::log(2.0) + 0.18) * 0.6));
}

// The values lie outside what clamp would let through, such as a stepover of 3, and the radius 7
// is not the tool's own. They must come back untouched, so limiting them is left to the caller.
// The default lookup ignores them, and clearing them brings the interpolated record back.
TEST_F(MillingParameterLibraryTest, StoredSettingsOfACustomToolServeEveryModelUnclamped) {
  const auto tool = customTool(Group::Endmill, 3.175);
  const MachiningProperties interpolated = library.getProperties(kElite, tool.get());
  MachiningProperties mine = record(7, 5000, 0.01, 40000, 3, 0.001);
  QSignalSpy changed(&library, &OMillingParameterLibrary::changedPropertiesForTool);

  library.setPropertiesForAllMillVersions(tool.get(), mine);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(library.hasNonDefaultProperties(tool.get()));
  for (OMillVersion version = 1; version <= 12; ++version)
    EXPECT_EQ(library.getProperties(version, tool.get()), mine) << version;
  EXPECT_EQ(library.getDefaultProperties(kElite, tool.get()), interpolated);

  library.clearPropertiesForAllMillVersions(tool.get());
  EXPECT_EQ(changed.count(), 2);
  EXPECT_FALSE(library.hasNonDefaultProperties(tool.get()));
  EXPECT_EQ(library.getProperties(kElite, tool.get()), interpolated);
}

// The tool is an OCustomTool by class but Default by source. The source decides, so both calls do
// nothing and send no signal.
TEST_F(MillingParameterLibraryTest, SettingsOfBuiltInToolsCannotBeSetOrCleared) {
  OCustomTool builtInKind(QUuid::createUuid(), OMillTool::Default);
  QSignalSpy changed(&library, &OMillingParameterLibrary::changedPropertiesForTool);
  library.setPropertiesForAllMillVersions(&builtInKind, record(1, 1, 1, 1, 1, 1));
  library.clearPropertiesForAllMillVersions(&builtInKind);
  EXPECT_FALSE(library.hasNonDefaultProperties(&builtInKind));
  EXPECT_EQ(changed.count(), 0);
}

TEST_F(MillingParameterLibraryTest, WritingAndReadingBackReproducesEveryRecord) {
  OMillingParameterLibrary fresh;
  for (size_t i = 0; i < builtIn.tools().size(); ++i) {
    const OMillTool* tool = builtIn.tools()[i];
    SCOPED_TRACE(tool->name().toStdString());
    const QJsonArray params = library.propertiesToJson(tool);
    EXPECT_EQ(params.size(), builtIn.records()[int(i)].toObject().value("params").toArray().size());
    ASSERT_TRUE(fresh.propertiesFromJson(tool, params));
    // All model numbers are compared, including those without a record, so an entry that reading
    // invents or loses shows up as a difference from the fallback.
    for (OMillVersion version = 1; version <= 12; ++version)
      EXPECT_EQ(fresh.propertiesFor(version, tool), library.propertiesFor(version, tool))
          << version;
  }
  const QJsonObject first = library.propertiesToJson(builtIn.tools().front()).first().toObject();
  EXPECT_EQ(first.value("millVersion"), QJsonValue("Mk2"));
  EXPECT_EQ(first.value("spindle_speed"), QJsonValue(16500));
  // These two are not written. Reading sets them again, the radius from the tool, so the records
  // above still match in full.
  EXPECT_FALSE(first.contains("reference_radius") || first.contains("extra_value"));
}

// A bad element costs only itself, but the result turns false so that the caller can tell. Of this
// list only the first Mk3 and the Carver are kept. An empty array is valid and returns true.
TEST(MillingParameterReaderTest, RejectedElementsAreSkippedAndReported) {
  const auto tool = customTool(Group::Endmill, 2);
  const QJsonObject good{{"millVersion", "Mk3"},   {"xy_feed_rate", 500}, {"z_feed_rate", 100},
                         {"spindle_speed", 20000}, {"stepover", 0.4},     {"pass_depth", 0.2},
                         {"ramp_angle", 2}};
  // The element for a model with one value changed or removed.
  const auto element = [&](const char* model, const char* key, const QJsonValue& value) {
    QJsonObject changed = good;
    changed["millVersion"] = model;
    if (value.isUndefined())
      changed.remove(key);
    else
      changed[key] = value;
    return changed;
  };
  OMillingParameterLibrary library;
  EXPECT_TRUE(library.propertiesFromJson(tool.get(), QJsonArray()));
  QJsonObject numericModel = good;
  numericModel["millVersion"] = 3;
  const QJsonArray params{
      good,
      element("Mk3", "xy_feed_rate", 999),  // a second Mk3: the first element wins
      element("Mk4", "xy_feed_rate", 500),  // no such model
      numericModel,
      element("Mk1", "z_feed_rate", 0),
      element("Mk2", "stepover", -0.1),
      element("Elite", "pass_depth", QJsonValue::Undefined),
      element("Korvex", "spindle_speed", 16500.5),
      element("Carver", "xy_feed_rate", 500),
  };
  EXPECT_FALSE(library.propertiesFromJson(tool.get(), params));
  EXPECT_EQ(library.getProperties(kMk3, tool.get()), record(1, 500, 100, 20000, 0.4, 0.2, 2));
  EXPECT_EQ(library.getProperties(12, tool.get()), record(1, 500, 100, 20000, 0.4, 0.2, 2));
  EXPECT_EQ(library.propertiesToJson(tool.get()).size(), 2);
}

// Feeds, spindle speed and pass depth have a lower limit here, while stepover also stops at 1 and
// ramp angle at 90. Radius, tool number and extra value pass through, even the -3. NaN must end at
// the lower limit, although it would slip through a plain "less than" test.
TEST(MillingParameterLimitsTest, ClampKeepsSettingsWithinWhatAPlannerCanUse) {
  struct Case {
    const char* what;
    MachiningProperties given, expected;
  };
  const double nan = std::nan("");
  MachiningProperties zero;
  zero.reference_radius = 2;
  zero.tool_number = 7;
  zero.extra_value = -3;
  MachiningProperties zeroClamped = zero;
  zeroClamped.xy_feed_rate = 0.1;
  zeroClamped.z_feed_rate = 0.1;
  zeroClamped.spindle_speed = 1;
  zeroClamped.stepover = 0.01;
  zeroClamped.pass_depth = 0.01;
  zeroClamped.ramp_angle = 0.01;
  const Case kCases[] = {
      {"zeros", zero, zeroClamped},
      {"above the upper limits", record(1, 1e6, 1e6, 90000, 2, 50, 120),
       record(1, 1e6, 1e6, 90000, 1, 50, 90)},
      {"NaN", record(1, nan, nan, -5, nan, nan, nan), record(1, 0.1, 0.1, 1, 0.01, 0.01, 0.01)},
      {"within", record(1, 300, 30, 12000, 0.5, 0.2, 45), record(1, 300, 30, 12000, 0.5, 0.2, 45)},
  };
  OMillingParameterLibrary library;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(library.clamp(c.given), c.expected);
  }
}

TEST(MillingParameterLimitsTest, OnlyTheEliteSpinsUpLonger) {
  for (int version = 0; version <= 12; ++version)
    EXPECT_EQ(OMillingParameterLibrary::versionFactor(version), version == 3 ? 4.0 : 1.5)
        << version;
}

TEST(MillingParameterLimitsTest, FallbackPassDepthsFollowTheToolRadius) {
  struct Case {
    Group group;
    double radius;
    MachiningProperties expected;
  };
  const Case kCases[] = {
      // A pointed bit cuts up to its shank radius.
      {Group::Engraving, 1.5875, record(1.5875, 720, 40, 12000, 0.15, 0.08)},
      {Group::Endmill, 0.1, record(0.1, 144, 12, 12000, 0.15, 0.039)},
      {Group::Endmill, 0.15, record(0.15, 144, 12, 12000, 0.15, 0.051)},
      {Group::Endmill, 0.79375, record(0.79375, 360, 30, 12000, 0.15, 0.128794)},
      {Group::Endmill, 3.175, record(3.175, 360, 30, 12000, 0.15, 0.108)},
      {Group::Endmill, 5, record(5, 360, 30, 12000, 0.15, 0.108)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.radius);
    const auto tool = customTool(c.group, 2 * c.radius);
    expectNear(OMillingParameterLibrary::fallbackProperties(tool.get()), c.expected);
  }
}

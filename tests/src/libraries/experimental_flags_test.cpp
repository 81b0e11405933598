/*
 * Checks which fields a settings file changes in the flags record. Each case loads into a record
 * whose fields all differ from the defaults, so the outcome shows whether load left the record
 * alone or rewrote it. Text that does not parse leaves everything as it was and returns false;
 * JSON that parses sets every field, from its key or from the default.
 */
#include "libraries/ExperimentalFlags.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/user_folders.h"

namespace {

// Mirrors the record's eight values. The aggregates below fill it by position, so a new or moved
// member means changing them too.
struct Fields {
  bool useNewSvgHandlingLogic;
  bool generateDebugOutput;
  bool enableSingleLineMilling;
  bool enable4thAxisSupport;
  double radius;
  double height;
  double centerlineZ;
  std::string wrappedFile;
};

const Fields kDefaults{false, false, true, false, 20, 100, 45, "wrapped.gcode"};
// Every field away from its default, to see which ones a load sets.
const Fields kChanged{true, true, false, true, 1, 2, 3, "changed.gcode"};

ExperimentalFlags flagsWith(const Fields& f) {
  ExperimentalFlags flags;
  flags.setUseNewSvgHandlingLogic(f.useNewSvgHandlingLogic);
  flags.setGenerateDebugOutput(f.generateDebugOutput);
  flags.setEnableSingleLineMilling(f.enableSingleLineMilling);
  flags.setEnable4thAxisSupport(f.enable4thAxisSupport);
  flags.setFourthAxisRadius(f.radius);
  flags.setFourthAxisHeight(f.height);
  flags.setFourthAxisCenterlineZ(f.centerlineZ);
  flags.setWrappedGcodeOutputFile(f.wrappedFile);
  return flags;
}

void expectFields(const ExperimentalFlags& flags, const Fields& f) {
  EXPECT_EQ(flags.useNewSvgHandlingLogic(), f.useNewSvgHandlingLogic);
  EXPECT_EQ(flags.generateDebugOutput(), f.generateDebugOutput);
  EXPECT_EQ(flags.enableSingleLineMilling(), f.enableSingleLineMilling);
  EXPECT_EQ(flags.enable4thAxisSupport(), f.enable4thAxisSupport);
  EXPECT_EQ(flags.fourthAxisRadius(), f.radius);
  EXPECT_EQ(flags.fourthAxisHeight(), f.height);
  EXPECT_EQ(flags.fourthAxisCenterlineZ(), f.centerlineZ);
  EXPECT_EQ(flags.wrappedGcodeOutputFile(), f.wrappedFile);
}

TEST(ExperimentalFlagsTest, NewRecordHoldsTheDefaults) { expectFields(ExperimentalFlags(), kDefaults); }

TEST(ExperimentalFlagsTest, FileLivesBesideTheExecutable) {
  // The path follows the executable, not the working directory.
  EXPECT_EQ(ExperimentalFlags::filePath(),
            QCoreApplication::applicationDirPath() + "/experimental.json");
}

TEST(ExperimentalFlagsTest, FileSetsEveryFieldFromItsKeyOrTheDefault) {
  Fields fourthAxis = kDefaults;
  fourthAxis.enable4thAxisSupport = true;
  fourthAxis.radius = 25;
  Fields singleLineOff = kDefaults;
  singleLineOff.enableSingleLineMilling = false;
  const Fields full{true, true, false, true, 30.5, 80, 40, "r\xc3\xb6hre.gcode"};

  struct Case {
    const char* name;
    QByteArray json;  // null: no file
    bool loaded;
    Fields expected;
  };
  // A value of the wrong type, an unknown object name and even a top-level array count as loaded;
  // the fields concerned fall back to their defaults, not to the earlier values.
  const Case kCases[] = {
      {"missing file", QByteArray(), false, kChanged},
      {"empty file", "", false, kChanged},
      {"not JSON", "{\"svg_options\": ", false, kChanged},
      {"fourth axis example",
       R"({"4th-axis_support_options": {"enable_4th_axis_support": true, "radius": 25}})", true,
       fourthAxis},
      {"one svg switch", R"({"svg_options": {"enable_single_line_milling": false}})", true,
       singleLineOff},
      {"radius as text", R"({"4th-axis_support_options": {"radius": "25"}})", true, kDefaults},
      {"switch as number", R"({"svg_options": {"generate_debug_output": 1}})", true, kDefaults},
      {"object name with underscore",
       R"({"4th_axis_support_options": {"enable_4th_axis_support": true}})", true, kDefaults},
      {"array", "[1, 2]", true, kDefaults},
      {"empty object", "{}", true, kDefaults},
      {"every key",
       R"({"svg_options": {"use_new_svg_handling_logic": true, "generate_debug_output": true,
             "enable_single_line_milling": false},
           "4th-axis_support_options": {"enable_4th_axis_support": true, "radius": 30.5,
             "height": 80, "4th_axis_centerline_z": 40,
             "wrapped_gcode_output_file": "r\u00f6hre.gcode"}})",
       true, full},
  };
  QTemporaryDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The pointer difference is the case's index, so each case gets its own file name.
    const QString path = dir.filePath(QString("%1.json").arg(&c - kCases));
    // The "empty file" case is empty but not null, so its file is written with no bytes.
    if (!c.json.isNull())
      writeFile(path, c.json);
    ExperimentalFlags flags = flagsWith(kChanged);
    EXPECT_EQ(flags.load(path), c.loaded);
    expectFields(flags, c.expected);
  }
}

}  // namespace

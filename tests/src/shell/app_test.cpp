// Starts the real application binary: on an Xvfb server of its own (one
// screen) for the window, with the offscreen platform for the command line.
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QFile>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../plans/gerber_files.h"
#include "app_runner.h"
#include "RecordingSimulator.h"
#include "support/command_output.h"
#include "SambaSimulator.h"
#include "support/http_test_server.h"
#include "support/stl_writer.h"
#include "support/test_certificate.h"

namespace {

QStringList warnings(const QString& log) {
  QStringList found;
  for (const QString& line : log.split('\n'))
    if (line.startsWith("\033[33m")) found << line;
  return found;
}

// Sampled pixels of the stock's lit blue, which no machine part, the
// background or the side panel's buttons come near.
int stockBlueCount(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4) {
      const QColor c = image.pixelColor(x, y);
      if (c.green() > c.red() + 100 && c.blue() > c.red() + 100) count++;
    }
  return count;
}

// The machine banner's orange (#ED8D23).
bool isBannerOrange(QRgb p) { return qRed(p) > 215 && qGreen(p) > 115 && qGreen(p) < 165 && qBlue(p) < 70; }

}  // namespace

TEST_F(AppTest, OpensTheMainWindowWithoutQmlWarnings) {
  const QString screenshot = QStringLiteral(TEST_BINARY_DIR "/app_screenshot.png");
  QFile::remove(screenshot);
  QProcessEnvironment env = windowEnvironment();
  env.insert("ZENTRALOQ_TEST_SCREENSHOT", screenshot);
  const AppRun result = run({}, env, true);
  SCOPED_TRACE(result.log.toStdString());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.log.contains("Num screens detected: 1"));
  EXPECT_TRUE(result.log.contains("==got MainWindowIndex 0 ControlWindowIndex 0 NumScreens 1"));
  for (const QString& line : warnings(result.log))
    EXPECT_FALSE(line.contains(".qml") || line.contains("[qml]")) << line.toStdString();

  const QImage image(screenshot);
  ASSERT_FALSE(image.isNull()) << "no screenshot";
  EXPECT_GE(image.width(), 720);
  EXPECT_GE(image.height(), 720);
  // A rendered window, not a blank one: the panels and texts bring colours.
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 8);
}

TEST_F(AppTest, HelpNamesThePositionalFile) {
  QProcessEnvironment env = environment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  const AppRun result = run({"--help"}, env, false);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.log.contains("file")) << result.log.toStdString();
  EXPECT_TRUE(result.log.contains("File to load")) << result.log.toStdString();
}

TEST_F(AppTest, MissingOrBrokenShellEndsWithMinusOne) {
  QFile broken(home.path() + "/broken.qml");
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("import QtQuick 2.11\nItem { property int x: \n");
  broken.close();
  struct Case {
    QString mainQml;
    const char* expectedInLog;
  };
  const Case kCases[] = {
      {home.path() + "/missing/main.qml", "main.qml"},
      {broken.fileName(), "broken.qml"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mainQml.toStdString());
    QProcessEnvironment env = windowEnvironment();
    env.insert("ZENTRALOQ_MAIN_QML", c.mainQml);
    const AppRun result = run({}, env, true);
    EXPECT_EQ(result.exitCode, 255) << result.log.toStdString();
    EXPECT_TRUE(result.log.contains(c.expectedInLog)) << result.log.toStdString();
  }
}

namespace {

// A page shown through the screenshot hook: its picture's name, the object
// shown (none: the home screen), whether two programs are loaded first and
// the size of the window pictured.
struct PageCase {
  const char* picture;
  const char* show;
  bool twoPlans;
  QSize size;
};

void PrintTo(const PageCase& c, std::ostream* out) { *out << c.picture; }

// A process of its own per page: each gets a test of its own, with its own
// time limit, and they run side by side.
class AppPageTest : public AppTest, public ::testing::WithParamInterface<PageCase> {};

const QSize kMainSize(1920, 1080);
// The test's one start may take most of its 300 s on a loaded machine; the
// rest is left to report the log of a start that hangs.
constexpr int kPageRunLimitMs = 240000;

}  // namespace

// Pictures of the pages, kept beside the test binary for people to look at.
TEST_P(AppPageTest, ShowsWithoutQmlWarnings) {
  const PageCase& c = GetParam();
  QStringList files;
  if (c.twoPlans) {
    files = QStringList{home.path() + "/bracket.nc", home.path() + "/face.gcode"};
    writeText(files[0], "G21\nT1 M6\nG0 X1 Y1\nG1 X20 F300\n");
    writeText(files[1], "G21\nG0 X0 Y0\nG1 X5 Y5 F200\n");
  }
  const QString picture = picturePath(QString(c.picture) + ".png");
  QProcessEnvironment env = windowEnvironment();
  env.insert("ZENTRALOQ_TEST_SCREENSHOT", picture);
  if (qstrlen(c.show) > 0) env.insert("ZENTRALOQ_TEST_SCREENSHOT_SHOW", c.show);
  const AppRun result = run(files, env, true, "1920x1080x24", {}, kPageRunLimitMs);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  const QImage image(picture);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), c.size);
  EXPECT_GT(colourCount(image), 8);
}

INSTANTIATE_TEST_SUITE_P(
    EachPage, AppPageTest,
    ::testing::Values(PageCase{"home", "", false, kMainSize},
                      PageCase{"file_setup_two_plans", "estimate", true, kMainSize},
                      PageCase{"plan_setup_empty", "millingJobSetup", false, kMainSize},
                      PageCase{"plan_setup_two_plans", "millingJobSetup", true, kMainSize},
                      PageCase{"summary_run_two_plans", "summaryRun", true, kMainSize},
                      PageCase{"settings", "settings", false, kMainSize},
                      PageCase{"about", "aboutDialog", false, kMainSize},
                      PageCase{"tool_library", "toolLibrary", false, kMainSize},
                      PageCase{"job_status", "jobStatusDialog", false, kMainSize},
                      PageCase{"job_confirmation", "jobConfirmationDialog", false, kMainSize},
                      PageCase{"control_window", "controlWindow", false, QSize(720, 720)},
                      PageCase{"maintenance_dialog", "maintenanceDialog", false, kMainSize}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.picture); });

namespace {

// A process of its own per machine model, with its own time limit.
class AppMachineModelTest : public AppTest, public ::testing::WithParamInterface<const char*> {};

}  // namespace

// The 3D view of a machine model in the three cameras, kept beside the test
// binary for people to look at.
TEST_P(AppMachineModelTest, ShowsTheMachineInEachCamera) {
  const char* model = GetParam();
  QDir().mkpath(home.path() + "/config/Korvex Tools");
  writeText(home.path() + "/config/Korvex Tools/Korvex Tools Bench Milling Machine Software.conf",
            QByteArray("[General]\nmillVersion=") + model + "\n");
  // A side page leaves more of the view uncovered than the home screen.
  QByteArray script = "click estimate\n";
  QStringList pictures;
  for (const char* camera : {"camFrontView", "camTopView", "cam3DView"}) {
    const QString picture = picturePath(QStringLiteral("scene_%1_%2.png").arg(model, camera));
    pictures << picture;
    // Zoomed out to 700 mm, where the machine's frame and carriages fade
    // in; a camera command takes effect with the frame after the one it
    // asks for.
    script += QByteArray("call ") + camera + " trigger\n";
    for (int k = 0; k < 16; k++) script += "call zoomOut trigger\n";
    script += "screenshot " + picture.toUtf8() + "\nscreenshot " + picture.toUtf8() + "\n";
  }
  writeText(home.path() + "/script.txt", script + "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  EXPECT_FALSE(result.log.contains("could not be opened")) << result.log.toStdString();
  EXPECT_FALSE(result.log.contains("doesn't exist")) << result.log.toStdString();
  for (const QString& picture : pictures) {
    const QImage image(picture);
    ASSERT_FALSE(image.isNull()) << picture.toStdString();
    EXPECT_GT(colourCount(image), 8);
    // The default stock on the bed.
    EXPECT_GT(stockBlueCount(image), 200) << picture.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(EachModel, AppMachineModelTest, ::testing::Values("Mk1", "Compact_mill", "Mk3"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

namespace {

// The material setup pages on one way of holding the stock: its test's
// name, whether the vise is kept in the settings, the driver's script and
// the pictures it takes.
struct MaterialSetupCase {
  const char* name;
  bool vise;
  QByteArray script;
  std::vector<const char*> pictures;
};

void PrintTo(const MaterialSetupCase& c, std::ostream* out) { *out << c.name; }

// A process of its own per way of holding, with its own time limit.
class AppMaterialSetupTest : public AppTest, public ::testing::WithParamInterface<MaterialSetupCase> {};

const QByteArray kScreenshotFolder = TEST_BINARY_DIR "/screenshots/";

std::vector<MaterialSetupCase> materialSetupCases() {
  const QByteArray& folder = kScreenshotFolder;
  const QByteArray open = "click materialSetup\nwait materialSetupPanel visible true\n";
  return {
      {"tslot_bed", false,
       open + "screenshot " + folder + "material_setup_tslot.png\n"
              "call fixturingCard toggleFromHeader\n"
              "screenshot " + folder + "brackets_and_accessories.png\n"
              "call fixturingCard toggleFromHeader\n"
              "show materialPlacementDialog\n"
              "screenshot " + folder + "material_palette.png\n"
              "call materialPlacementDialog close\n"
              "show setOriginWizard\ncall setOriginWizard nextPage\n"
              "screenshot " + folder + "wizard_manual_plan.png\ncall setOriginWizard close\n"
              // Without a tool the single-axis wizards open on their last page.
              "show setOriginSingleaxisWizard\ncall setOriginSingleaxisWizard previousPage\n"
              "screenshot " + folder + "wizard_single_axis_plan.png\ncall setOriginSingleaxisWizard close\n"
              "show setMaterialOriginWizard\ncall setMaterialOriginWizard nextPage\n"
              "screenshot " + folder + "wizard_manual_stock.png\ncall setMaterialOriginWizard close\n"
              "show setMaterialOriginSingleaxisWizard\ncall setMaterialOriginSingleaxisWizard previousPage\n"
              "screenshot " + folder + "wizard_single_axis_stock.png\ncall setMaterialOriginSingleaxisWizard close\n"
              "show plateSwapWizard\n"
              "screenshot " + folder + "swap_bed.png\n"
              "quit\n",
       {"material_setup_tslot.png", "brackets_and_accessories.png", "material_palette.png", "wizard_manual_plan.png",
        "wizard_single_axis_plan.png", "wizard_manual_stock.png", "wizard_single_axis_stock.png", "swap_bed.png"}},
      {"vise", true,
       open + "call materialPlacementCard toggleFromHeader\n"
              "screenshot " + folder + "material_setup_vise.png\nquit\n",
       {"material_setup_vise.png"}},
      {"rotary_axis", false,
       open + "call fixturingCard toggleFromHeader\n"
              "click rotaryInstall\n"
              "wait fixtureConfirmDialog visible true\n"
              "call fixtureConfirmDialog accept\n"
              "wait rotaryStatus text Installed\n"
              "call fixturingCard toggleFromHeader\n"
              "call materialPlacementCard toggleFromHeader\n"
              "screenshot " + folder + "material_setup_rotary.png\nquit\n",
       {"material_setup_rotary.png"}},
  };
}

}  // namespace

// The material setup tab, the fixtures card, the stock probing palette, the
// second page of each location wizard and the bed swap, on the T-slot bed,
// with the vise (kept in the settings) and after installing the rotary axis.
TEST_P(AppMaterialSetupTest, ShowsThePagesAndLocationWizards) {
  const MaterialSetupCase& c = GetParam();
  QDir().mkpath(kScreenshotFolder);
  if (c.vise) {
    QSettings settings(home.path() + "/config/Korvex Tools/Korvex Tools Bench Milling Machine Software.conf",
                       QSettings::IniFormat);
    settings.setValue("v0/lpv/attached", true);
    settings.setValue("v0/lpv/origin", QVariantMap{{"x", 60.0}, {"y", 60.0}});
  }
  for (const char* name : c.pictures) QFile::remove(kScreenshotFolder + name);
  writeText(home.path() + "/script.txt", c.script);
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  for (const char* name : c.pictures) {
    const QImage image(QString::fromUtf8(kScreenshotFolder + name));
    ASSERT_FALSE(image.isNull()) << name;
    EXPECT_GT(colourCount(image), 8);
  }
}

INSTANTIATE_TEST_SUITE_P(EachHolding, AppMaterialSetupTest, ::testing::ValuesIn(materialSetupCases()),
                         [](const ::testing::TestParamInfo<MaterialSetupCase>& info) {
                           return std::string(info.param.name);
                         });

// The driver clicks by objectName: settings tab, then the console button.
TEST_F(AppTest, TestDriverClicksControlsByNameAndTakesPictures) {
  const QString picture = QStringLiteral(TEST_BINARY_DIR "/screenshots/debug_console.png");
  QDir().mkpath(QFileInfo(picture).path());
  QFile::remove(picture);
  writeText(home.path() + "/script.txt",
            "# open the console the way a person does\n"
            "click settings\n"
            "wait settingsPanel visible true\n"
            "click launchDebugConsoleButton\n"
            "wait debugConsole visible true\n"
            "screenshot " + picture.toUtf8() + "\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  expectPicture(picture.toUtf8());
}

namespace {

// An edit of a new custom tool, left by the page's close button, by
// CONFIRM or by quitting with the page open: what the user's tool file
// holds after quitting.
struct ToolEditCase {
  const char* name;
  const char* leave;  // the driver's step that leaves the page
  const char* keptName;
  double keptFluteLength;
  bool quits = false;  // the step quits the application
};

void PrintTo(const ToolEditCase& c, std::ostream* out) { *out << c.name; }

class ToolEditAppTest : public AppTest, public ::testing::WithParamInterface<ToolEditCase> {};

// The custom tools of the user's tool file below the test's home.
QJsonArray userTools(const QString& home) {
  QDirIterator files(home + "/data", {"tools.json"}, QDir::Files, QDirIterator::Subdirectories);
  if (!files.hasNext()) return {};
  QFile file(files.next());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).array();
}

}  // namespace

// The tool library keeps only confirmed edits: a name and a flute length
// typed and closed away with the close button, or left unconfirmed when
// the application quits, are gone after quitting, as the tool file shows;
// confirmed, they are kept. Adding the tool is no edit.
TEST_P(ToolEditAppTest, TheToolFileHoldsOnlyConfirmedEdits) {
  const ToolEditCase& c = GetParam();
  const QByteArray edited = picturePath(QStringLiteral("tool_edit_%1.png").arg(c.name)).toUtf8();
  writeText(home.path() + "/script.txt",
            "call launchToolLibrary trigger\n"
            "wait toolLibrary visible true\n"
            "click toolAdd\n"
            "type toolName Journey cutter\n"
            "type toolFluteLength 8\n"
            "wait toolFluteLength value 8\n"
            "screenshot " + edited + "\n" + c.leave + "\n" +
                (c.quits ? QByteArray() : QByteArray("wait toolLibrary visible false\n"
                                                     "quit\n")));
  const AppRun result = run({}, drivenEnvironment(), true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  const QJsonArray tools = userTools(home.path());
  ASSERT_EQ(tools.size(), 1) << QJsonDocument(tools).toJson().toStdString();
  const QJsonObject tool = tools.first().toObject();
  EXPECT_EQ(tool.value("name").toString().toStdString(), std::string(c.keptName));
  // The flute length is the height of the cutting edge's top row.
  QList<double> heights;
  for (const QJsonValue& row : tool.value("profile").toArray()) heights << row.toArray().at(1).toDouble();
  EXPECT_TRUE(heights.contains(c.keptFluteLength)) << QJsonDocument(tool).toJson().toStdString();
  EXPECT_FALSE(heights.contains(c.keptFluteLength == 8 ? 6 : 8)) << QJsonDocument(tool).toJson().toStdString();
  expectPicture(edited);
}

INSTANTIATE_TEST_SUITE_P(EachWay, ToolEditAppTest,
                         ::testing::Values(ToolEditCase{"ClosedAway", "click toolLibraryClose", "", 6},
                                           ToolEditCase{"Confirmed", "click toolConfirm", "Journey cutter", 8},
                                           ToolEditCase{"QuitByCtrlQ", "key Ctrl+Q", "", 6, true},
                                           ToolEditCase{"QuitByTheCloseButton", "call mainWindow close", "", 6, true}),
                         [](const ::testing::TestParamInfo<ToolEditCase>& info) { return std::string(info.param.name); });

namespace {

class ToolFileQuitAppTest : public AppTest, public ::testing::WithParamInterface<const char*> {};

}  // namespace

// A tool of the user's tool file keeps the profile it was read with (a
// shank step its numbers alone would not build): a flute length typed and
// left unconfirmed when the application quits leaves the file as it was,
// byte for byte.
TEST_P(ToolFileQuitAppTest, AnUnconfirmedEditLeavesTheFileAsItWas) {
  const QString folder = home.path() + "/data/Korvex Tools/Korvex Tools Bench Milling Machine Software/custom";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QJsonArray profile{QJsonArray{6.35, 50.8, 0, 0}, QJsonArray{6.35, 13.5, 0, -1},
                           QJsonArray{6.35, 12.5, 0, 1}, QJsonArray{6.35, 0, 0, 1}};
  const QJsonObject tool{{"uuid", "{5c1d0d0e-7a52-4b0f-9a53-3f9b8f7d2a11}"},
                         {"name", "SteppedCutter"},
                         {"group", "Endmill"},
                         {"flutes", "2"},
                         {"conductive", "yes"},
                         {"profile", profile}};
  // As the application writes it.
  const QByteArray file = QJsonDocument(QJsonArray{tool}).toJson(QJsonDocument::Indented);
  writeText(folder + "/tools.json", file);
  writeText(home.path() + "/script.txt",
            QByteArray("call launchToolLibrary trigger\n"
                       "wait toolLibrary visible true\n"
                       "call toolList positionViewAtEnd\n"
                       "click toolRow_SteppedCutter\n"
                       "wait toolName text SteppedCutter\n"
                       "type toolFluteLength 8\n"
                       "wait toolFluteLength value 8\n") +
                GetParam() + "\n");
  const AppRun result = run({}, drivenEnvironment(), true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  QFile saved(folder + "/tools.json");
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll().toStdString(), file.toStdString());
}

INSTANTIATE_TEST_SUITE_P(EachWay, ToolFileQuitAppTest, ::testing::Values("key Ctrl+Q", "call mainWindow close"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "ByCtrlQ" : "ByTheCloseButton");
                         });

namespace {

// A step the test driver cannot do: its test's name, the script and what
// the log must say.
struct ImpossibleStepCase {
  const char* name;
  const char* script;
  const char* expectedInLog;
};

void PrintTo(const ImpossibleStepCase& c, std::ostream* out) { *out << c.script; }

// A process of its own per step, with its own time limit.
class AppTestDriverTest : public AppTest, public ::testing::WithParamInterface<ImpossibleStepCase> {};

}  // namespace

TEST_P(AppTestDriverTest, EndsWithExitCodeThreeOnAStepItCannotDo) {
  const ImpossibleStepCase& c = GetParam();
  writeText(home.path() + "/script.txt", c.script);
  QProcessEnvironment env = drivenEnvironment();
  // A wait that can never end gives up at the limit: a short one will do.
  env.insert("ZENTRALOQ_TEST_WAIT_LIMIT_S", "4");
  const AppRun result = run({}, env, true);
  EXPECT_EQ(result.exitCode, 3) << result.log.toStdString();
  EXPECT_TRUE(result.log.contains(c.expectedInLog)) << result.log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, AppTestDriverTest,
    ::testing::Values(ImpossibleStepCase{"no_such_control", "click noSuchControl\n", "no object named noSuchControl"},
                      // The warm-up needs an idle machine: the button is disabled.
                      ImpossibleStepCase{"disabled_button", "click settings\nclick warmupButton\n",
                                         "warmupButton cannot be clicked"},
                      ImpossibleStepCase{"wait_in_vain", "wait aboutDialog visible true\n", "gave up waiting"},
                      // A name below another is looked for there only: the
                      // navigation's settings button is not in the About dialog.
                      ImpossibleStepCase{"outside_its_scope", "click aboutDialog/settings\n",
                                         "no object named aboutDialog/settings"},
                      // Made visible, a drawing stays hidden in its closed
                      // wizard: a picture now would show the window without it.
                      ImpossibleStepCase{"hidden_by_its_dialog", "show stopDiagramProbe\n",
                                         "stopDiagramProbe cannot be shown"}),
    [](const ::testing::TestParamInfo<ImpossibleStepCase>& info) { return std::string(info.param.name); });

// A file the application cannot read is reported, and the workspace stays.
TEST_F(AppTest, AnUnsupportedFileOnTheCommandLineIsReportedToTheUser) {
  writeText(home.path() + "/notes.txt", "hello\n");
  writeText(home.path() + "/script.txt",
            "wait fileErrorDialog visible true\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({home.path() + "/notes.txt", home.path() + "/gone.nc"}, env, true);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(result.log.contains("Cannot import unknown file type")) << result.log.toStdString();
}

// Files named on the command line reach the document: a program and a board
// are listed (pictured), a missing file is reported in the document's words.
TEST_F(AppTest, FilesOnTheCommandLineAreListedOrReported) {
  const QString picture = QStringLiteral(TEST_BINARY_DIR "/screenshots/command_line_files.png");
  QDir().mkpath(TEST_BINARY_DIR "/screenshots");
  QFile::remove(picture);
  writeText(home.path() + "/part.gcode", "G21\nT1 M6\nG0 X1 Y1\nG1 X20 Y10 F300\n");
  ASSERT_TRUE(QFile::copy(EAGLE_BOARD_FIXTURE, home.path() + "/board.brd"));
  writeText(home.path() + "/script.txt",
            "wait fileErrorDialog visible true\n"
            "call fileErrorDialog close\n"
            "show estimate\n"
            "wait planCard_0\n"
            "wait planCard_1\n"
            "screenshot " + picture.toUtf8() + "\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result =
      run({home.path() + "/part.gcode", home.path() + "/board.brd", home.path() + "/gone.nc"}, env, true);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  const QString missing = QUrl::fromLocalFile(home.path() + "/gone.nc").toString();
  EXPECT_TRUE(result.log.contains("The file (" + missing + ") does not exist")) << result.log.toStdString();
  EXPECT_TRUE(qmlProblems(result.log).isEmpty()) << qmlProblems(result.log).join('\n').toStdString();
  const QImage image(picture);
  ASSERT_FALSE(image.isNull()) << "no screenshot";
  EXPECT_GT(colourCount(image), 50);
}

// A Gerber top layer named on the command line waits in the layer dialog
// with its guessed companions (pictured); OK lists the plan.
TEST_F(AppTest, AGerberTopLayerOnTheCommandLineAsksForItsLayersFirst) {
  const QString picker = picturePath("command_line_gerber_picker.png");
  const QString listed = picturePath("command_line_gerber_listed.png");
  const QDir dir(home.path());
  writeFile(dir, "board.gtl", gerberRects({{10, 10, 30, 12}, {10, 20, 30, 22}}));
  writeFile(dir, "board.gbl", gerberRects({{12, 14, 28, 16}}));
  writeFile(dir, "board.drl", excellonHits(0.8, {{11, 11}, {29, 21}}));
  writeText(home.path() + "/script.txt",
            "wait gerberFilePicker opened true\n"
            "wait gerberLayerPath_1 text board.gbl\n"
            "screenshot " + picker.toUtf8() + "\n"
            "click gerberPickerOk\n"
            "wait gerberFilePicker visible false\n"
            "show estimate\n"
            "wait planCard_0\n"
            "screenshot " + listed.toUtf8() + "\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({home.path() + "/board.gtl"}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(qmlProblems(result.log).isEmpty()) << qmlProblems(result.log).join('\n').toStdString();
  for (const QString& path : {picker, listed}) {
    const QImage image(path);
    ASSERT_FALSE(image.isNull()) << path.toStdString();
    EXPECT_GT(colourCount(image), 8);
  }
}

// A program named on the command line is drawn over the stock in the 3D
// view: seen from above, its feed lines (light grey on the blue stock) pass
// where the program's points project and nowhere past them. The preview
// buttons show the current mode, and follow a click.
TEST_F(AppTest, AProgramOnTheCommandLineIsDrawnOverTheStock) {
  const QString picture = picturePath("toolpath_top_view.png");
  // On the default 75 x 50 mm stock, whose front-left top corner is the origin.
  writeText(home.path() + "/part.gcode", "G21\nG0 Z5\nG0 X1 Y1\nG1 Z-1 F100\nG1 X20 Y10 F300\nG1 X40 Y30\nG0 Z5\n");
  writeText(home.path() + "/script.txt",
            "click estimate\n"
            "wait estimatePanel visible true\n"
            "wait planCard_0\n"
            "click collapseButton\n"
            "call camTopView trigger\n"
            "wait previewCutsAndToolpathsButton checked true\n"
            "wait previewToolpathsOnlyButton checked false\n"
            "screenshot " + picture.toUtf8() + "\n"
            "click previewToolpathsOnlyButton\n"
            "wait previewToolpathsOnlyButton checked true\n"
            "wait previewCutsAndToolpathsButton checked false\n"
            "wait previewCutsOnlyButton checked false\n"
            "click previewCutsOnlyButton\n"
            "wait previewCutsOnlyButton checked true\n"
            "wait millScene drawnToolpaths 0\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({home.path() + "/part.gcode"}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(qmlProblems(result.log).isEmpty()) << qmlProblems(result.log).join('\n').toStdString();
  const QImage image = QImage(picture).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(image.isNull()) << "no screenshot";

  // The stock: the blue of its material, within the 3D view (right of the
  // navigation, left of the view buttons).
  const auto isStock = [](QRgb p) { return qRed(p) < 40 && qBlue(p) > 120 && qGreen(p) > 70 && qGreen(p) < 140; };
  const auto isPath = [](QRgb p) {
    const int low = std::min({qRed(p), qGreen(p), qBlue(p)}), high = std::max({qRed(p), qGreen(p), qBlue(p)});
    return low > 170 && high - low < 24;
  };
  QRect stock;
  for (int y = 60; y < image.height() - 20; y++)
    for (int x = 150; x < image.width() - 150; x++)
      if (isStock(image.pixel(x, y))) stock |= QRect(x, y, 1, 1);
  ASSERT_GT(stock.width(), 100) << "no stock in the view";
  ASSERT_GT(stock.height(), 60);
  const auto onScreen = [&](double x, double y) {
    return QPoint(int(stock.left() + x / 75 * stock.width()), int(stock.bottom() - y / 50 * stock.height()));
  };
  const auto pathNear = [&](const QPoint& at, int radius) {
    for (int y = at.y() - radius; y <= at.y() + radius; y++)
      for (int x = at.x() - radius; x <= at.x() + radius; x++)
        if (image.valid(x, y) && isPath(image.pixel(x, y))) return true;
    return false;
  };
  const int radius = std::max(4, stock.width() / 75);
  for (const auto& point : {QPointF(20, 10), QPointF(40, 30), QPointF(30, 20)})
    EXPECT_TRUE(pathNear(onScreen(point.x(), point.y()), radius)) << point.x() << ", " << point.y();
  // Nothing of the path right of X 42 or behind Y 32.
  int stray = 0;
  const QRect inner = stock.adjusted(4, 4, -4, -4);
  for (int y = inner.top(); y <= inner.bottom(); y++)
    for (int x = inner.left(); x <= inner.right(); x++) {
      const QPoint corner = onScreen(42, 32);
      if ((x > corner.x() || y < corner.y()) && isPath(image.pixel(x, y))) stray++;
    }
  EXPECT_EQ(stray, 0);
}


TEST_F(MachineAppTest, HomingPromptJogPanelAndPositionOnTheSimulator) {
  const QByteArray script = "wait homeMachine visible true\n"
                            "screenshot " + picture("homing_prompt.png") + "\n"
                            "click homeMachineCancel\n"
                            "click settings\n"
                            "click jogButton\n"
                            "wait machineControl visible true\n"
                            "wait droZ text \u2013 \u2013 \u2013 mm Z\n"
                            "screenshot " + picture("machine_control_step.png") + "\n"
                            "click machineControlJogMode\n"
                            "wait machineControl longJog true\n"
                            "screenshot " + picture("machine_control_jog.png") + "\n"
                            "quit\n";
  const AppRun result = runOnSimulator(script);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  for (const char* name : {"homing_prompt.png", "machine_control_step.png", "machine_control_jog.png"})
    expectPicture(picture(name));
}

// A board opened from the command line with a controller plugged in that has
// not been homed: the board's layer dialog comes first and alone, and the
// homing prompt once it is answered; never both at once (pictured).
TEST_F(MachineAppTest, ABoardOnTheCommandLineAsksForItsLayersBeforeTheHomingPrompt) {
  // A folder of its own, where the layer search finds only the board's files.
  ASSERT_TRUE(QDir(home.path()).mkdir("board"));
  const QDir dir(home.path() + "/board");
  writeFile(dir, "board.gtl", gerberRects({{10, 10, 30, 12}}));
  writeFile(dir, "board.gbl", gerberRects({{12, 14, 28, 16}}));
  const QByteArray script = "watch homeMachine visible\n"
                            "watch gerberFilePicker visible\n"
                            "wait gerberFilePicker opened true\n"
                            "wait homeMachine wanted true\n"
                            "wait gerberLayerPath_1 text board.gbl\n"
                            "screenshot " + picture("command_line_board_before_homing.png") + "\n"
                            "click gerberPickerOk\n"
                            "wait homeMachine opened true\n"
                            "screenshot " + picture("command_line_board_then_homing.png") + "\n"
                            "quit\n";
  SimulatorRun how;
  how.files = QStringList{dir.filePath("board.gtl")};
  const AppRun result = runOnSimulator(script, how);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  // Both dialogs' visibility in the order it changed.
  const QRegularExpression change("Test driver: (homeMachine|gerberFilePicker) visible = (true|false)");
  QMap<QString, bool> visible;
  bool pickerShown = false;
  bool promptShown = false;
  for (auto it = change.globalMatch(result.log); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    visible[m.captured(1)] = m.captured(2) == "true";
    pickerShown = pickerShown || visible.value("gerberFilePicker");
    promptShown = promptShown || visible.value("homeMachine");
    EXPECT_FALSE(visible.value("homeMachine") && visible.value("gerberFilePicker")) << result.log.toStdString();
    EXPECT_FALSE(visible.value("homeMachine") && !pickerShown) << "the prompt came first";
  }
  EXPECT_TRUE(promptShown) << result.log.toStdString();
  for (const char* name : {"command_line_board_before_homing.png", "command_line_board_then_homing.png"})
    expectPicture(picture(name));
}

// A damaged workspace opened from the command line with an unhomed machine
// plugged in: the refusal is shown alone, whichever came first, and the
// homing prompt once it is answered (pictured).
TEST_F(MachineAppTest, ADamagedWorkspaceOnTheCommandLineIsRefusedBeforeTheHomingPrompt) {
  // A zip archive cut short within its first entry's header.
  writeText(home.path() + "/damaged.kxp", QByteArray("PK\x03\x04\x14\x00\x00\x00", 8));
  const QByteArray script = "wait fileErrorDialog opened true\n"
                            "wait homeMachine wanted true\n"
                            "wait homeMachine visible false\n"
                            "screenshot " + picture("damaged_workspace_before_homing.png") + "\n"
                            "call fileErrorDialog accept\n"
                            "wait homeMachine opened true\n"
                            "wait fileErrorDialog visible false\n"
                            "screenshot " + picture("damaged_workspace_then_homing.png") + "\n"
                            "quit\n";
  SimulatorRun how;
  how.files = QStringList{home.path() + "/damaged.kxp"};
  const AppRun result = runOnSimulator(script, how);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  EXPECT_TRUE(result.log.contains("could not open \u201c" + home.path() + "/damaged.kxp\u201d"))
      << result.log.toStdString();
  for (const char* name : {"damaged_workspace_before_homing.png", "damaged_workspace_then_homing.png"})
    expectPicture(picture(name));
}

// A machine due for its maintenance plugged in at start, not homed: the
// reminder shows alone, and the homing prompt once it is answered.
TEST_F(MachineAppTest, TheMaintenanceReminderComesBeforeTheHomingPrompt) {
  // 36 hours milled since the last maintenance, kept in the controller.
  writeText(home.path() + "/controller.json", "{\"udb\":{\"0\":\"0x00020000\",\"1\":\"0x00000000\"}}\n");
  const QByteArray script = "wait maintenanceDialog opened true\n"
                            "wait homeMachine wanted true\n"
                            "wait homeMachine visible false\n"
                            "screenshot " + picture("maintenance_before_homing.png") + "\n"
                            "click maintenanceSkip\n"
                            "wait homeMachine opened true\n"
                            "wait maintenanceDialog visible false\n"
                            "screenshot " + picture("maintenance_then_homing.png") + "\n"
                            "quit\n";
  SimulatorRun how;
  how.options.stateFile = home.path() + "/controller.json";
  const AppRun result = runOnSimulator(script, how);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  for (const char* name : {"maintenance_before_homing.png", "maintenance_then_homing.png"})
    expectPicture(picture(name));
}

TEST_F(MachineAppTest, SafetyCoverBannerOnTheSimulator) {
  const QByteArray script = "wait homeMachine visible true\n"
                            "click homeMachineCancel\n"
                            "click settings\n"
                            "wait machineWarningText text Safety Cover is Open\n"
                            "screenshot " + picture("safety_cover_open.png") + "\n"
                            "quit\n";
  SimulatorRun how;
  how.before = [](RecordingSimulator& sim) { EXPECT_TRUE(sim.command("cover open")); };
  const AppRun result = runOnSimulator(script, how);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  expectPicture(picture("safety_cover_open.png"));
}

TEST_F(MachineAppTest, ControllerErrorBannerOnTheSimulator) {
  const QByteArray script = "wait homeMachine visible true\n"
                            "click homeMachineCancel\n"
                            "click settings\n"
                            "wait machineError visible true\n"
                            "screenshot " + picture("mill_error.png") + "\n"
                            "quit\n";
  bool unplugged = false;
  // Once the machine is initialised the cable is pulled; the error tells.
  SimulatorRun how;
  how.during = [&](RecordingSimulator& sim) {
    if (!unplugged && sim.received().contains("G28.3A0")) unplugged = sim.command("unplug");
  };
  const AppRun result = runOnSimulator(script, how);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(result.log.contains("was unplugged")) << result.log.toStdString();
  expectPicture(picture("mill_error.png"));
}

namespace {

// Presses the machine's cycle-start button at each program stop that one-off
// programs end with. A gate holds a stop until the picture named for it
// exists (the page before it stays on screen until then): the n-th stop, or,
// with a pattern, the first stop after the first line that matches it. The
// simulator refuses a press before the machine is held at the stop, so only
// stops surely ended are counted.
class ProgramStops {
 public:
  struct Gate {
    QByteArray picture;
    QString after;  // empty: the gate's key counts the stops
  };
  explicit ProgramStops(std::map<int, Gate> gates) : m_gates(std::move(gates)) {}
  void operator()(RecordingSimulator& sim) {
    const QStringList lines = sim.received();
    const QRegularExpression stop("^M0+$");
    QList<int> stops;
    for (int i = 0; i < lines.size(); ++i)
      if (stop.match(lines[i]).hasMatch()) stops << i;
    if (m_continued >= stops.size()) return;
    for (const auto& [index, gate] : m_gates) {
      if (QFileInfo::exists(QString::fromUtf8(gate.picture))) continue;
      if (gate.after.isEmpty() ? index == m_continued : isFirstStopAfter(lines, stops, gate.after)) return;
    }
    if (sim.command("continue")) ++m_continued;
  }

 private:
  // Whether the next stop to end is the first after a line matching `pattern`.
  bool isFirstStopAfter(const QStringList& lines, const QList<int>& stops, const QString& pattern) const {
    const int matched = int(lines.indexOf(QRegularExpression(pattern)));
    if (matched < 0) return false;
    for (int i = 0; i < stops.size(); ++i)
      if (stops[i] > matched) return i == m_continued;
    return false;
  }

  std::map<int, Gate> m_gates;
  int m_continued = 0;
};

SimulatedController::Options touchOffScene(double bedZ) {
  SimulatedController::Options options;
  options.type = 5;
  options.instant = true;
  options.bedZ = bedZ;
  options.toolLengthMm = 10;
  return options;
}

}  // namespace

// The control window's four pages on a homed machine, each pictured at the
// window's fixed 720 x 720, and the control screen's own firmware wizard,
// which the update action opens while the window is open (the main
// window's stays closed).
TEST_F(MachineAppTest, ControlWindowPagesOnTheSimulator) {
  const char* names[] = {"control_page_0.png", "control_page_1.png", "control_page_2.png", "control_page_3.png",
                         "control_firmware_wizard.png"};
  for (const char* name : names) QFile::remove(QString::fromUtf8(picture(name)));
  const QByteArray script = "wait homeMachine visible true\n"
                            "click homeMachineStart\n"
                            "wait stateMachine idle true\n"
                            // A desktop keeps the control screen hidden until asked.
                            "wait controlWindow visible false\n"
                            "show controlWindow\n"
                            "wait controlPage opened true\n"
                            "screenshot " + picture(names[0]) + " controlWindow\n"
                            "call updateFirmware trigger\n"
                            "wait controlFirmwareUpdateWizard opened true\n"
                            "wait firmwareUpdateWizard visible false\n"
                            "screenshot " + picture(names[4]) + " controlWindow\n"
                            "call controlFirmwareUpdateWizard reject\n"
                            "wait controlFirmwareUpdateWizard visible false\n"
                            "call controlPage settingsClicked\n"
                            "wait controlPage title SETTINGS\n"
                            "click controlReturn\n"
                            "wait controlPage title KORVEX TOOLS CONTROL DEMO\n"
                            "click controlOpenFile\n"
                            "wait controlPage currentIndex 1\n"
                            "call fileDialog close\n"
                            "wait controlHome text RE-HOME\n"
                            "screenshot " + picture(names[1]) + " controlWindow\n"
                            "click controlContinue\n"
                            "wait controlPage title RUNNING JOB\n"
                            "screenshot " + picture(names[2]) + " controlWindow\n"
                            "call controlPage settingsClicked\n"
                            "wait controlPage title SETTINGS\n"
                            "screenshot " + picture(names[3]) + " controlWindow\n"
                            "click controlReturn\n"
                            "wait controlPage title RUNNING JOB\n"
                            "quit\n";
  ProgramStops stops({});
  SimulatorRun how;
  how.during = std::ref(stops);
  const AppRun result = runOnSimulator(script, how);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  for (const char* name : names) {
    SCOPED_TRACE(name);
    expectPicture(picture(name));
    EXPECT_EQ(QImage(QString::fromUtf8(picture(name))).size(), QSize(720, 720));
  }
}

// Tool installation on the circuit-board model through the real binary: the
// start page, the tool choice, verification, a touch-off that finds nothing
// (the bed far below) and the cancel.
TEST_F(MachineAppTest, ToolInstallPagesAndAFailedTouchOffOnTheSimulator) {
  for (const char* name : {"tool_install_1.png", "tool_install_2.png", "tool_install_3.png",
                           "tool_install_3_failed.png"})
    QFile::remove(QString::fromUtf8(picture(name)));
  const QByteArray script = "wait homeMachine visible true\n"
                            "click homeMachineStart\n"
                            "wait stateMachine idle true\n"
                            "click jogButton\n"
                            "click machineControlInstallTool\n"
                            "wait toolInstallWizard currentIndex 1\n"
                            "wait toolInstallWizard opened true\n"
                            // The home page steps aside for the wizard and comes back after it.
                            "wait homeScreen visible false\n"
                            "screenshot " + picture("tool_install_1.png") + "\n"
                            "wait toolInstallWizard currentIndex 2\n"
                            "click toolInstallWizardToolCombo\n"
                            "wait toolInstallWizardToolComboRow0 visible true\n"
                            "click toolInstallWizardToolComboRow0\n"
                                                        "screenshot " + picture("tool_install_2.png") + "\n"
                            "call toolInstallWizard nextClicked\n"
                            "wait toolInstallWizardPage3 visible true\n"
                            // The page shows during the move there; Start counts once it ends.
                            "wait toolInstallWizard forceMachineControlOpen true\n"
                            "wait machineControl visible true\n"
                            "screenshot " + picture("tool_install_3.png") + "\n"
                            "call toolInstallWizard startClicked\n"
                            // The probing page may come and go between two looks.
                            "wait toolInstallWizard touchoffFailed true\n"
                            "wait toolInstallWizard currentIndex 3\n"
                            "wait machineControl visible true\n"
                            "screenshot " + picture("tool_install_3_failed.png") + "\n"
                            "call toolInstallWizard cancelClicked\n"
                            "wait toolInstallWizard visible false\n"
                            "wait homeScreen visible true\n"
                            "wait stateMachine idle true\n"
                            "quit\n";
  ProgramStops stops({{1, {picture("tool_install_1.png"), {}}}});
  SimulatorRun how;
  how.options = touchOffScene(-200);
  how.during = std::ref(stops);
  const AppRun result = runOnSimulator(script, how);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  for (const char* name : {"tool_install_1.png", "tool_install_2.png", "tool_install_3.png",
                           "tool_install_3_failed.png"})
    expectPicture(picture(name));
}

// A touch-off that finds the bed: the success page while the spindle
// returns.
TEST_F(MachineAppTest, ToolInstallSuccessPageOnTheSimulator) {
  QFile::remove(QString::fromUtf8(picture("tool_install_6.png")));
  const QByteArray script = "wait homeMachine visible true\n"
                            "click homeMachineStart\n"
                            "wait stateMachine idle true\n"
                            "click jogButton\n"
                            "click machineControlInstallTool\n"
                            "wait toolInstallWizard currentIndex 2\n"
                            "click toolInstallWizardToolCombo\n"
                            "wait toolInstallWizardToolComboRow0 visible true\n"
                            "click toolInstallWizardToolComboRow0\n"
                            "call toolInstallWizard nextClicked\n"
                            "wait toolInstallWizardPage3 visible true\n"
                            // The page shows during the move there; Start counts once it ends.
                            "wait toolInstallWizard forceMachineControlOpen true\n"
                            "call toolInstallWizard startClicked\n"
                            "wait toolInstallWizard currentIndex 6\n"
                            "screenshot " + picture("tool_install_6.png") + "\n"
                            "wait toolInstallWizard visible false\n"
                            "wait stateMachine idle true\n"
                            "quit\n";
  // The stop that ends the return after the touch-off waits for the picture.
  ProgramStops stops({{0, {picture("tool_install_6.png"), QStringLiteral("^G38")}}});
  SimulatorRun how;
  how.options = touchOffScene(-40);
  how.during = std::ref(stops);
  const AppRun result = runOnSimulator(script, how);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  expectPicture(picture("tool_install_6.png"));
}

// The warm-up and clean-up wizards through the real binary, started from the
// settings page's buttons: the warm-up's
// start page and its page while the spindle runs (held at the program's end
// until pictured), then the clean-up's start page, its first cleaning
// prompt and the prompt with FINISH, which ends it.
TEST_F(MachineAppTest, WarmupAndCleanupWizardsOnTheSimulator) {
  const char* const names[] = {"warmup_0.png", "warmup_2.png", "cleanup_0.png", "cleanup_2.png", "cleanup_3.png"};
  for (const char* name : names) QFile::remove(QString::fromUtf8(picture(name)));
  const QByteArray script = "wait homeMachine visible true\n"
                            "click homeMachineStart\n"
                            "wait stateMachine idle true\n"
                            "click settings\n"
                            "wait warmupButton enabled true\n"
                            "click warmupButton\n"
                            "wait warmupWizard opened true\n"
                            "screenshot " + picture("warmup_0.png") + "\n"
                            "call warmupWizard startClicked\n"
                            "wait warmupWizard currentIndex 2\n"
                            "screenshot " + picture("warmup_2.png") + "\n"
                            "wait warmupWizard visible false\n"
                            "wait stateMachine idle true\n"
                            // The settings page unfolds again once the wizard is gone.
                            "wait panelStack width 498\n"
                            "wait cleanupButton enabled true\n"
                            "click cleanupButton\n"
                            "wait cleanupWizard opened true\n"
                            "screenshot " + picture("cleanup_0.png") + "\n"
                            "call cleanupWizard startClicked\n"
                            "wait cleanupWizard currentIndex 2\n"
                            "screenshot " + picture("cleanup_2.png") + "\n"
                            "call cleanupWizard nextClicked\n"
                            "wait cleanupWizard currentIndex 3\n"
                            "screenshot " + picture("cleanup_3.png") + "\n"
                            "call cleanupWizard acceptClicked\n"
                            "wait cleanupWizard visible false\n"
                            "wait stateMachine idle true\n"
                            "quit\n";
  // The stop that ends the warm-up program waits for its picture.
  ProgramStops stops({{0, {picture("warmup_2.png"), QStringLiteral("^M3S10000$")}}});
  SimulatorRun how;
  how.during = std::ref(stops);
  const AppRun result = runOnSimulator(script, how);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  for (const char* name : names) expectPicture(picture(name));
}

namespace {

// The version window in its states, against a version host of the test's
// own: newer (it opens by itself after the start-up check) with its links,
// a document that is no version document, current and unreachable.
TEST_F(AppTest, VersionWindowShowsEachResultOfTheCheck) {
  const TestCertificate certificate = TestCertificate::make();
  ASSERT_FALSE(certificate.isNull()) << "openssl could not make a certificate";
  HttpTestServer server(certificate.certificate, certificate.key);
  ASSERT_TRUE(server.isListening());
  const auto feed = [](const char* version) {
    const QStringList parts = QString(version).split('.');
    return HttpTestServer::Response{
        200,
        QStringLiteral(R"({"major_version": %1, "minor_version": %2, "patch_version": %3,
                          "release_notes_url": "https://support.example.com/notes",
                          "download_url": "https://images.example.com/a.AppImage"})")
            .arg(parts[0], parts[1], parts[2]).toUtf8(),
        {}, false};
  };
  server.routeSequence("/experimental2.json",
                       {feed("2.7.0"), {200, "[1, 2, 3]", {}, false}, feed("2.6.2"), {500, "", {}, false}});
  const QString caFile = home.path() + "/ca.pem";
  writeText(caFile, certificate.certificate.toPem());
  {
    QSettings settings(home.path() + "/config/Korvex Tools/Korvex Tools Bench Milling Machine Software.conf",
                       QSettings::IniFormat);
    settings.setValue("v0/updates/versionHost", QStringLiteral("127.0.0.1:%1").arg(server.port()));
    settings.setValue("v0/updates/imageHost", "images.example.com");
    settings.setValue("v0/support/host", "support.example.com");
  }
  const QString pictures = QStringLiteral(TEST_BINARY_DIR "/screenshots/");
  QDir().mkpath(pictures);
  const char* const names[] = {"version_newer.png", "version_no_document.png", "version_current.png",
                               "version_error.png"};
  for (const char* name : names) QFile::remove(pictures + name);
  writeText(home.path() + "/script.txt",
            "wait versionUpdaterWindow checkResult newer\n"
            "wait releaseNotesLink visible true\n"
            "wait downloadLink visible true\n"
            "screenshot " + pictures.toUtf8() + "version_newer.png versionUpdaterWindow\n"
            "click checkForNewVersionButton\n"
            "wait versionUpdaterWindow checkResult error\n"
            "screenshot " + pictures.toUtf8() + "version_no_document.png versionUpdaterWindow\n"
            "click checkForNewVersionButton\n"
            "wait versionUpdaterWindow checkResult current\n"
            "screenshot " + pictures.toUtf8() + "version_current.png versionUpdaterWindow\n"
            "click checkForNewVersionButton\n"
            "wait versionUpdaterWindow checkResult error\n"
            "screenshot " + pictures.toUtf8() + "version_error.png versionUpdaterWindow\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  env.insert("ZENTRALOQ_TEST_VERSION_CA", caFile);
  const AppRun result = run({}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  EXPECT_EQ(server.requests(), 4);
  EXPECT_TRUE(server.lastRequest().contains("User-Agent: Zentraloq/Korvex Tools - 2.6.2"));
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const QImage image(pictures + name);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(colourCount(image), 8);
  }
}

}  // namespace

namespace {

// On the panel computer "Download Appimage" of the version window runs the
// installer through sudo (a stand-in that has no rule for it) and the window
// shows how it ended and what to do.
TEST_F(AppTest, PanelInstallShowsItsResultInTheVersionWindow) {
  const TestCertificate certificate = TestCertificate::make();
  ASSERT_FALSE(certificate.isNull()) << "openssl could not make a certificate";
  HttpTestServer server(certificate.certificate, certificate.key);
  ASSERT_TRUE(server.isListening());
  server.route("/experimental2.json",
               {200,
                R"({"major_version": 2, "minor_version": 7, "patch_version": 0,
                    "download_url": "https://images.example.com/a.AppImage"})",
                {}, false});
  const QString caFile = home.path() + "/ca.pem";
  writeText(caFile, certificate.certificate.toPem());
  {
    QSettings settings(home.path() + "/config/Korvex Tools/Korvex Tools Bench Milling Machine Software.conf",
                       QSettings::IniFormat);
    settings.setValue("v0/panel/builtInComputer", true);
    settings.setValue("v0/updates/versionHost", QStringLiteral("127.0.0.1:%1").arg(server.port()));
    settings.setValue("v0/updates/imageHost", "images.example.com");
    settings.setValue("v0/updates/imageServerUser", "panel");
    settings.setValue("v0/updates/imageServerPassword", "pw");
  }
  QDir(home.path()).mkpath("bin");
  const QString sudo = home.path() + "/bin/sudo";
  writeText(sudo, "#!/bin/sh\necho 'sudo: a password is required' >&2\nexit 1\n");
  QFile::setPermissions(sudo, QFile::permissions(sudo) | QFileDevice::ExeOwner);
  const QString picture = picturePath("panel_install_failed.png");
  writeText(home.path() + "/script.txt",
            "wait versionUpdaterWindow checkResult newer\n"
            "watch versionUpdaterWindow/installResult text\n"
            "click versionUpdaterWindow/downloadAppimageButton\n"
            "wait versionUpdaterWindow/installResult requested false\n"
            "wait versionUpdaterWindow/installResult succeeded false\n"
            "screenshot " + picture.toUtf8() + " versionUpdaterWindow\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  env.insert("ZENTRALOQ_TEST_VERSION_CA", caFile);
  env.insert("PATH", home.path() + "/bin");
  const AppRun result = run({}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  EXPECT_TRUE(result.log.contains("installResult text = Installing the new version failed: sudo: a password is required"))
      << result.log.toStdString();
  expectPicture(picture.toUtf8());
}

// Where no browser can be started (nothing on the path opens one), a link
// says so and gives its address, instead of doing nothing.
TEST_F(AppTest, ALinkWithoutABrowserShowsItsAddress) {
  {
    QSettings settings(home.path() + "/config/Korvex Tools/Korvex Tools Bench Milling Machine Software.conf",
                       QSettings::IniFormat);
    settings.setValue("v0/updates/versionHost", "127.0.0.1:9");  // Nothing listens: no outside traffic.
  }
  QDir(home.path()).mkpath("bin");
  const QString picture = picturePath("browser_problem.png");
  writeText(home.path() + "/script.txt",
            "show maintenanceDialog\n"
            "wait maintenanceDialog opened true\n"
            "clicklink maintenanceArticleLink\n"
            "wait browserProblemDialog opened true\n"
            // The address can be selected, and so copied.
            "watch browserProblemText selectedText\n"
            "call browserProblemText selectAll\n"
            "screenshot " + picture.toUtf8() + "\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  env.insert("PATH", home.path() + "/bin");
  env.remove("BROWSER");
  env.remove("DEFAULT_BROWSER");
  const AppRun result = run({}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  // The selection spans the sentence and the address on the next line.
  const int selected = int(result.log.lastIndexOf("browserProblemText selectedText = No web browser"));
  ASSERT_GE(selected, 0) << result.log.toStdString();
  EXPECT_TRUE(result.log.mid(selected, 300).contains("\nhttps://")) << result.log.mid(selected, 300).toStdString();
  expectPicture(picture.toUtf8());
}

// On the panel computer the network manager is published: its window and
// the download window show their pages without QML problems.
TEST_F(AppTest, PanelComputerShowsTheNetworkAndDownloadWindows) {
  {
    QSettings settings(home.path() + "/config/Korvex Tools/Korvex Tools Bench Milling Machine Software.conf",
                       QSettings::IniFormat);
    settings.setValue("v0/panel/builtInComputer", true);
    settings.setValue("v0/updates/versionHost", "127.0.0.1:9");  // Nothing listens: no outside traffic.
  }
  const QString pictures = QStringLiteral(TEST_BINARY_DIR "/screenshots/");
  QDir().mkpath(pictures);
  for (const char* name : {"network_manager.png", "download_manager.png"}) QFile::remove(pictures + name);
  writeText(home.path() + "/script.txt",
            // The panel computer's control screen opens by itself.
            "wait controlWindow visible true\n"
            "show networkManagerWindow\n"
            "wait networkManagerPage visible true\n"
            "screenshot " + pictures.toUtf8() + "network_manager.png networkManagerWindow\n"
            "click networkCloseButton\n"
            "wait networkManagerWindow visible false\n"
            "show downloadManagerWindow\n"
            "wait appimageDownload visible true\n"
            "screenshot " + pictures.toUtf8() + "download_manager.png downloadManagerWindow\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  EXPECT_TRUE(result.log.contains("NMW oncomp country strings: United States,Canada")) << result.log.toStdString();
  for (const char* name : {"network_manager.png", "download_manager.png"}) {
    SCOPED_TRACE(name);
    const QImage image(pictures + name);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(colourCount(image), 8);
  }
}

// On the panel computer the control screen, once hidden, is brought back
// from the main window: a CONTROL button shows for as long as it is hidden.
TEST_F(AppTest, PanelComputerBringsTheHiddenControlScreenBack) {
  {
    QSettings settings(home.path() + "/config/Korvex Tools/Korvex Tools Bench Milling Machine Software.conf",
                       QSettings::IniFormat);
    settings.setValue("v0/panel/builtInComputer", true);
    settings.setValue("v0/updates/versionHost", "127.0.0.1:9");  // Nothing listens: no outside traffic.
  }
  const QString picture = picturePath("panel_control_hidden.png");
  QFile::remove(picture);
  writeText(home.path() + "/script.txt",
            "wait controlWindow visible true\n"
            "wait showControlButton visible false\n"
            "call controlWindow hide\n"
            "wait controlWindow visible false\n"
            "wait showControlButton visible true\n"
            "screenshot " + picture.toUtf8() + "\n"
            "click showControlButton\n"
            "wait controlWindow visible true\n"
            "wait showControlButton visible false\n"
            "quit\n");
  const AppRun result = run({}, drivenEnvironment(), true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  expectPicture(picture.toUtf8());
}

}  // namespace

// The probing palette and wizards through the real binary on the simulator,
// with a 1/8" probe installed (kept in the controller's storage) and a block
// of stock: the palette, the corner choice, a failure page, and the stock
// probing pages from the introduction to the confirmation in mm and inches.
class ProbingAppTest : public MachineAppTest {
 protected:
  AppRun runProbing(const QByteArray& script, bool unitsInMM, double startMm = 0) {
    SimulatedController::Options options;
    options.bedZ = -40;
    options.solids << "box:19.6,19.6,-40,140,110,-20";
    return runProbing(options, script, unitsInMM, {}, startMm);
  }
  // The scene of `options` (machine coordinates), with the probe installed;
  // `during` runs now and then while the application runs. Homed at the
  // origin, or at (startMm, startMm) level with it.
  AppRun runProbing(const SimulatedController::Options& options, const QByteArray& script, bool unitsInMM,
                    const std::function<void(RecordingSimulator&)>& during = {}, double startMm = 0,
                    QStringList* received = nullptr) {
    QSettings settings(home.path() + "/config/Korvex Tools/Korvex Tools Bench Milling Machine Software.conf",
                       QSettings::IniFormat);
    settings.setValue("v0/view/unitsIsInMM", unitsInMM);
    settings.sync();
    // Homed from the start: the pictures are of probing.
    SimulatorRun how = probeInstalled(options);
    if (startMm != 0)
      how.before = [startMm](RecordingSimulator& sim) {
        EXPECT_TRUE(sim.command(QStringLiteral("homed at %1,%1,0").arg(startMm)));
      };
    how.during = during;
    how.received = received;
    return runOnSimulator(script, how);
  }
  static QByteArray homeMachine() { return "wait stateMachine idle true\n"; }
  // About 25 mm inside the stock's front left corner, where a person jogs
  // from the homed origin in the largest steps: 45 steps of 1 mm, or 18 of
  // 0.1 in. The machine starts one step short of it in X and Y, and the
  // script jogs that last step of each on the jog panel.
  static constexpr double kOverTheStockMm = 45;
  static constexpr double kOverTheStockInchesMm = 18 * 2.54;
  static constexpr double kOneStepShortMm = kOverTheStockMm - 1;
  static constexpr double kOneStepShortInchesMm = kOverTheStockInchesMm - 2.54;
  static QByteArray jogOverTheStock() {
    return "click jogButton\n"
           "wait machineControl visible true\n"
           "click machineControlStep0\n"
           "click jogButtonPlusX\n"
           "wait stateMachine idle true\n"
           "click jogButtonPlusY\n"
           "wait stateMachine idle true\n"
           "click machineControlClose\n";
  }
  static QByteArray stockPages(const char* suffix) {
    const QByteArray s(suffix);
    return "call probeMaterial trigger\n"
           "wait probeMaterialWizard opened true\n"
           "screenshot " + picture("probe_stock_0_") + s + ".png\n"
           "call probeMaterialWizard nextClicked\n"
           "wait probeMaterialWizard currentIndex 1\n"
           "screenshot " + picture("probe_stock_1_") + s + ".png\n"
           "call probeMaterialWizard startClicked\n"
           "wait probeMaterialWizard currentIndex 4\n"
           "screenshot " + picture("probe_stock_4_") + s + ".png\n";
  }
};

TEST_F(ProbingAppTest, PaletteCornerChoiceAndFailureInMillimetres) {
  for (const char* name : {"probe_failure_thickness.png", "probing_palette.png", "probe_corner_choice.png"})
    QFile::remove(QString::fromUtf8(picture(name)));
  const QByteArray script = homeMachine() +
                            // At the origin the tool comes down on the bed: too thin to probe.
                            "call probeMaterial trigger\n"
                            "wait probeMaterialWizard opened true\n"
                            "call probeMaterialWizard nextClicked\n"
                            "call probeMaterialWizard startClicked\n"
                            "wait probeMaterialWizard currentIndex 7\n"
                            "screenshot " + picture("probe_failure_thickness.png") + "\n"
                            "call probeMaterialWizard cancelClicked\n"
                            "wait stateMachine idle true\n"
                            "show probingDialog\n"
                            "screenshot " + picture("probing_palette.png") + "\n"
                            "click rectangularOuterCorner\n"
                            "wait probeCornerWizard opened true\n"
                            "call probeCornerWizard nextClicked\n"
                            "wait probeCornerWizard currentIndex 9\n"
                            "screenshot " + picture("probe_corner_choice.png") + "\n"
                            "call probeCornerWizard cancelClicked\n"
                            "wait stateMachine idle true\n"
                            "quit\n";
  const AppRun result = runProbing(script, true);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  for (const char* name : {"probe_failure_thickness.png", "probing_palette.png", "probe_corner_choice.png"})
    expectPicture(picture(name));
}

// The stock probing pages from the introduction to the confirmation, over
// the stock, in each unit of the settings.
TEST_F(ProbingAppTest, StockPagesInMillimetres) {
  for (const char* name : {"probe_stock_0_mm.png", "probe_stock_1_mm.png", "probe_stock_4_mm.png"})
    QFile::remove(QString::fromUtf8(picture(name)));
  const AppRun result =
      runProbing(homeMachine() + jogOverTheStock() + stockPages("mm") + "quit\n", true, kOneStepShortMm);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  for (const char* name : {"probe_stock_0_mm.png", "probe_stock_1_mm.png", "probe_stock_4_mm.png"})
    expectPicture(picture(name));
}

TEST_F(ProbingAppTest, StockPagesInInches) {
  for (const char* name : {"probe_stock_0_in.png", "probe_stock_1_in.png", "probe_stock_4_in.png"})
    QFile::remove(QString::fromUtf8(picture(name)));
  const AppRun result =
      runProbing(homeMachine() + jogOverTheStock() + stockPages("in") + "quit\n", false, kOneStepShortInchesMm);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  for (const char* name : {"probe_stock_0_in.png", "probe_stock_1_in.png", "probe_stock_4_in.png"})
    expectPicture(picture(name));
}

// A plunge beside the stock lands on a lower body: the tool backs off from
// it with a plain rapid before the failure page shows, and no probe move
// follows until the user acts. The boss page gives its default diameter in
// the unit of the settings.
TEST_F(ProbingAppTest, EarlyContactPageShowsWithTheProbeClearAndBossDiameterInMillimetres) {
  for (const char* name : {"probe_failure_early_contact.png", "probe_boss_diameter_mm.png"})
    QFile::remove(QString::fromUtf8(picture(name)));
  SimulatedController::Options options;
  options.bedZ = -40;
  options.solids << "box:19.6,19.6,-40,140,110,-20"
                 << "box:0,30,-40,12,60,-22";
  const QByteArray script = homeMachine() + jogOverTheStock() +
                            "call probeMaterial trigger\n"
                            "wait probeMaterialWizard opened true\n"
                            "call probeMaterialWizard nextClicked\n"
                            "call probeMaterialWizard startClicked\n"
                            "wait probeMaterialWizard currentIndex 6\n"
                            "screenshot " + picture("probe_failure_early_contact.png") + "\n"
                            "call probeMaterialWizard cancelClicked\n"
                            "wait stateMachine idle true\n"
                            "show probingDialog\n"
                            "click bossCenterpoint\n"
                            "wait probeBossWizard opened true\n"
                            "call probeBossWizard nextClicked\n"
                            "wait probeBossWizard currentIndex 9\n"
                            "screenshot " + picture("probe_boss_diameter_mm.png") + "\n"
                            "call probeBossWizard cancelClicked\n"
                            "wait stateMachine idle true\n"
                            "quit\n";
  QStringList received;
  const AppRun result = runProbing(options, script, true, {}, kOneStepShortMm, &received);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  // The plunge from 6.35 mm over the stock's top stops on the body's top at
  // -22; the back-off is the next move, and no probe move follows.
  const int plunge = received.indexOf("G38.3Z-23F200");
  ASSERT_GE(plunge, 0) << received.join('\n').toStdString();
  const QStringList after = received.mid(plunge + 1);
  const QStringList moves = after.filter(QRegularExpression("^G(38|91G0|53G0)"));
  ASSERT_GE(moves.size(), 1) << after.join('\n').toStdString();
  EXPECT_EQ(moves[0], "G91G0Z6.35");
  EXPECT_EQ(moves.filter(QRegularExpression("^G38")), QStringList()) << after.join('\n').toStdString();
  for (const char* name : {"probe_failure_early_contact.png", "probe_boss_diameter_mm.png"})
    expectPicture(picture(name));
}

// A probe cancelled while it runs leaves its notice in the banner of the
// controller's errors, on the main window and on the control window, not
// as an error (the machine had none): the message stays readable and the
// banner leaves the view's SAVE button free.
TEST_F(ProbingAppTest, CancelledProbeErrorBanner) {
  for (const char* name : {"mill_error_cancelled_probe.png", "mill_error_cancelled_probe_settings.png",
                           "control_error_cancelled_probe.png"})
    QFile::remove(QString::fromUtf8(picture(name)));
  const QByteArray script = homeMachine() +
                            "call probeMaterial trigger\n"
                            "wait probeMaterialWizard opened true\n"
                            "call probeMaterialWizard nextClicked\n"
                            "call probeMaterialWizard startClicked\n"
                            "wait probeMaterialWizard currentIndex 2\n"
                            "call probeMaterialWizard cancelClicked\n"
                            "wait stateMachine idle true\n"
                            "wait machineError visible true\n"
                            "wait machineError isError false\n"
                            "wait machineErrorText text Probing was cancelled; nothing was changed.\n"
                            "screenshot " + picture("mill_error_cancelled_probe.png") + "\n"
                            "click settings\n"
                            "screenshot " + picture("mill_error_cancelled_probe_settings.png") + "\n"
                            "show controlWindow\n"
                            "click controlOpenFile\n"
                            "call fileDialog close\n"
                            "wait controlMachineError1 visible true\n"
                            "wait controlMachineError1 isError false\n"
                            "screenshot " + picture("control_error_cancelled_probe.png") + " controlWindow\n"
                            "quit\n";
  const AppRun result = runProbing(script, true);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  for (const char* name : {"mill_error_cancelled_probe.png", "mill_error_cancelled_probe_settings.png",
                           "control_error_cancelled_probe.png"})
    expectPicture(picture(name));
}

// The bracket, L-bracket and pin-board wizards through the real binary on
// the simulator, from their first page to the confirmation. Each program
// stop is ended by the simulator's cycle start, except where a page shows
// only while the machine holds: there the stop waits for its picture.
class LocatingAppTest : public MachineAppTest {
 protected:
  AppRun runLocating(const QStringList& solids, double bedZ, const QByteArray& script,
                     const std::function<bool(const QStringList& received)>& mayContinue,
                     QStringList* received = nullptr, double toolRadius = 1.5875) {
    SimulatedController::Options options;
    options.bedZ = bedZ;
    options.solids = solids;
    SimulatorRun how = probeInstalled(options);
    // The tool in the spindle; the one chosen is the 1/8" probe.
    how.options.toolRadius = toolRadius;
    how.during = [&](RecordingSimulator& sim) {
      if (mayContinue(sim.received())) sim.command("continue");
    };
    how.received = received;
    return runOnSimulator(script, how);
  }
  static bool pictured(const char* name) { return QFile::exists(QString::fromUtf8(picture(name))); }
};

TEST_F(LocatingAppTest, BracketAndLBracketWizardsFirstAndConfirmationPages) {
  const QStringList names = {"locate_bracket_first.png", "locate_bracket_attach.png", "locate_bracket_done.png",
                             "locate_l_bracket_first.png", "locate_l_bracket_confirm.png"};
  for (const QString& name : names) QFile::remove(QString::fromUtf8(picture(name.toUtf8().constData())));
  // The bracket where it is attached by default; an L-bracket as tall as
  // the tool's reach with its inner corner 12 mm behind and left of the
  // loading position, so that Start probes it where the machine stands.
  const QStringList solids = {
      "prism:7.969,11.877,0,-41,-34,-5,-5,132.762,-5,132.762,20,127.762,20,127.762,0,0,0,0,20,-5,20",
      "prism:61,65.5,0,-41,0,-5,-5,100,-5,100,0,0,0,0,100,-5,100"};
  const QByteArray script = "wait stateMachine idle true\n"
                            "call stateMachine setupFixturing\n"
                            "wait locateBracketWizard opened true\n"
                            "screenshot " + picture("locate_bracket_first.png") + "\n"
                            "wait locateBracketWizard pageNumber 2\n"
                            "screenshot " + picture("locate_bracket_attach.png") + "\n"
                            "call locateBracketWizard nextClicked\n"
                            "wait locateBracketWizard pageNumber 5\n"
                            "screenshot " + picture("locate_bracket_done.png") + "\n"
                            "wait stateMachine idle true\n"
                            "call stateMachine setupFixturingCNC\n"
                            "wait locateBracketCNCWizard opened true\n"
                            "screenshot " + picture("locate_l_bracket_first.png") + "\n"
                            "call locateBracketCNCWizard nextClicked\n"
                            "wait orientationFront visible true\n"
                            "click orientationFront\n"
                            "wait chooseOrientationPrompt2 active true\n"
                            "call locateBracketCNCWizard nextClicked\n"
                            "wait locateBracketCNCWizard currentIndex 1\n"
                            "call locateBracketCNCWizard startClicked\n"
                            "wait locateBracketCNCWizard currentIndex 4\n"
                            "screenshot " + picture("locate_l_bracket_confirm.png") + "\n"
                            "call locateBracketCNCWizard acceptClicked\n"
                            "wait stateMachine idle true\n"
                            "quit\n";
  const AppRun result = runLocating(solids, -40, script, [](const QStringList& received) {
    // The first move holds until its page is pictured, the last until the
    // success page is.
    if (!pictured("locate_bracket_first.png")) return false;
    return !received.contains("G53G00Y114.500") || pictured("locate_bracket_done.png");
  });
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  for (const QString& name : names) expectPicture(picture(name.toUtf8().constData()));
}

// The bracket where it is attached by default, probed with the 1/16" end
// mill left in the spindle while the 1/8" probe is chosen: found 1.59 mm
// long, refused with the wrong tool named, nothing stored, and the tool up
// over the loading position before the page shows; LOCATE AGAIN starts
// over from the attach page.
TEST_F(LocatingAppTest, ABracketProbedWithTheWrongToolIsRefusedWithTheToolClear) {
  const QByteArray refused = picture("locate_bracket_refused.png");
  QFile::remove(QString::fromUtf8(refused));
  const QStringList solids = {
      "prism:7.969,11.877,0,-41,-34,-5,-5,132.762,-5,132.762,20,127.762,20,127.762,0,0,0,0,20,-5,20"};
  const QByteArray script = "wait stateMachine idle true\n"
                            "watch refusalText text\n"
                            "call stateMachine setupFixturing\n"
                            "wait locateBracketWizard pageNumber 2\n"
                            "call locateBracketWizard nextClicked\n"
                            "wait locateBracketWizard pageNumber 11\n"
                            "screenshot " + refused + "\n"
                            "call locateBracketWizard acceptClicked\n"
                            "wait locateBracketWizard pageNumber 2\n"
                            "call locateBracketWizard cancelClicked\n"
                            "wait stateMachine idle true\n"
                            "quit\n";
  QStringList received;
  const AppRun result =
      runLocating(solids, -40, script, [](const QStringList&) { return true; }, &received, 0.79375);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  // The tool's size comes back to the thousandth the contacts have.
  EXPECT_TRUE(result.log.contains(QRegularExpression(
      "Test driver: refusalText text = Bracket location refused! The bracket was found 129\\.35 mm long, 1\\.59 mm "
      "longer than it is made \\(127\\.76 mm\\)\\. A tool 1\\.58[78] mm across, in place of the 3\\.175 mm tool "
      "chosen, finds it so: the tool in the spindle is likely not the one chosen\\.")))
      << result.log.toStdString();
  EXPECT_EQ(received.filter(QRegularExpression("^\\{\"g5[78]\":\\{")), QStringList());
  // After the last edge probe the tool rises, then goes to the loading
  // position (this model's: half the X travel, 5 mm inside the Y travel).
  const QStringList moves = received.filter(QRegularExpression("^(G38|G53)"));
  int lastProbe = -1;
  for (int i = 0; i < moves.size(); ++i)
    if (moves[i].startsWith("G38")) lastProbe = i;
  ASSERT_GE(lastProbe, 0);
  const QStringList after = moves.mid(lastProbe + 1, 2);
  ASSERT_EQ(after.size(), 2) << moves.join('\n').toStdString();
  EXPECT_EQ(after[0], "G53G00Z0");
  EXPECT_TRUE(after[1].startsWith("G53G00X")) << after[1].toStdString();
  expectPicture(refused);
}

TEST_F(LocatingAppTest, PinBoardWizardFirstAndConfirmationPages) {
  const QStringList names = {"locate_pins_first.png", "locate_pins_start.png", "locate_pins_confirm.png"};
  for (const QString& name : names) QFile::remove(QString::fromUtf8(picture(name.toUtf8().constData())));
  // The raised spoilboard turned by atan(0.3 / 30), its top at the surface
  // the tool was measured on, over a lower bed.
  const QStringList solids = {"prism:10,9,0.572938698,-50,-40,0,0,125,0,125,71,0,71"};
  const QByteArray script = "wait stateMachine idle true\n"
                            "call stateMachine setupDuvePCB\n"
                            "wait locateDuvePCBWizard opened true\n"
                            "screenshot " + picture("locate_pins_first.png") + "\n"
                            "call locateDuvePCBWizard nextClicked\n"
                            "wait locateDuvePCBWizard currentIndex 1\n"
                            "screenshot " + picture("locate_pins_start.png") + "\n"
                            "call locateDuvePCBWizard startClicked\n"
                            "wait locateDuvePCBWizard currentIndex 4\n"
                            "screenshot " + picture("locate_pins_confirm.png") + "\n"
                            "call locateDuvePCBWizard acceptClicked\n"
                            "wait stateMachine idle true\n"
                            "quit\n";
  const AppRun result = runLocating(solids, -60, script, [](const QStringList&) { return true; });
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  for (const QString& name : names) expectPicture(picture(name.toUtf8().constData()));
}

// The fixture locating wizards through the real binary on a Bench CNC (its
// model straps), each from its introduction to its confirmation and then
// cancelled: the gauge pin in the rotary jaws with the axis face, the vise's
// fixed clamp beside the loading position and stock against an end-stop,
// whose jog page with its drawing is pictured too. The rotary axis and the
// vise are two entries, so that ctest runs them side by side.
class FixtureLocatingAppTest : public ProbingAppTest {
 protected:
  // The wizards' walks from the homed machine; the pictures they take.
  void walk(const QByteArray& walks, const QStringList& names) {
    for (const QString& name : names) QFile::remove(QString::fromUtf8(picture(name.toUtf8().constData())));
    SimulatedController::Options options;
    options.switchInputs.insert(9, 1);
    // The axis's centre line where the installed tool's length (40 mm) puts it.
    options.solids << "pin:20,120,119,-40,3.175,0.2,30" << "rod:-20,20,119,-40,30" << "box:105,185,-60,255,210,10"
                   << "box:80,205,-60,100,230,10";
    ProgramStops stops({});
    const AppRun result = runProbing(options, homeMachine() + walks + "quit\n", true, std::ref(stops));
    EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
    EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
    for (const QString& name : names) expectPicture(picture(name.toUtf8().constData()));
  }
  static QByteArray wizard(const char* name, const char* picturePrefix, const QByteArray& choice) {
    const QByteArray w(name), p(picturePrefix);
    return "wait " + w + " opened true\n"
           "screenshot " + picture((p + "_0.png").constData()) + "\n"
           "call " + w + " nextClicked\n" + choice +
           "wait " + w + " currentIndex 4\n"
           "screenshot " + picture((p + "_4.png").constData()) + "\n"
           "call " + w + " cancelClicked\n"
           "wait " + w + " visible false\n"
           "wait stateMachine idle true\n";
  }
};

TEST_F(FixtureLocatingAppTest, RotaryAxisIntroductionAndConfirmation) {
  walk("call stateMachine setupAaxis\n" +
           wizard("locateAaxisWizard", "locate_aaxis",
                  "wait locateAaxisWizard currentIndex 1\n"
                  "call locateAaxisWizard startClicked\n"
                  "wait locateAaxisWizard currentIndex 7\n"
                  "wait machineControl visible true\n"
                  "screenshot " + picture("locate_aaxis_7.png") + "\n"
                  "call locateAaxisWizard nextClicked\n"),
       {"locate_aaxis_0.png", "locate_aaxis_7.png", "locate_aaxis_4.png"});
}

TEST_F(FixtureLocatingAppTest, ViseAndEndStopIntroductionsAndConfirmations) {
  walk("call stateMachine setupLPV\n" +
           wizard("locateLPVWizard", "locate_lpv",
                  "wait locateLPVWizard currentIndex 9\n"
                  "wait viseRapidToLoading active false\n"
                  "click configurationX\n"
                  "screenshot " + picture("locate_lpv_9.png") + "\n"
                  "call locateLPVWizard nextClicked\n"
                  "wait locateLPVWizard currentIndex 1\n"
                  "call locateLPVWizard startClicked\n") +
           "call stateMachine setupLPVendstop\n" +
           wizard("locateLPVendstopWizard", "locate_lpv_endstop",
                  "wait locateLPVendstopWizard currentIndex 9\n"
                  "wait endstopRapidToLoading active false\n"
                  "call locateLPVendstopWizard nextClicked\n"
                  "wait locateLPVendstopWizard currentIndex 1\n"
                  "screenshot " + picture("locate_lpv_endstop_1.png") + "\n"
                  "call locateLPVendstopWizard startClicked\n"),
       {"locate_lpv_0.png", "locate_lpv_9.png", "locate_lpv_4.png", "locate_lpv_endstop_0.png",
        "locate_lpv_endstop_1.png", "locate_lpv_endstop_4.png"});
}

// The whole job's first pictures, with the 3D view: the homing prompt, and
// the program seen from above over the whole stock once homed. The job
// itself runs without the view (next test), which drawn in software would
// take the cores of a small machine from the streaming.
const char* const kWholeJobPictures[] = {
    "journey_01_homing_prompt.png", "journey_02_file_setup.png",  "journey_03_top_view.png",
    "journey_04_install_tool.png",  "journey_05_touch_off.png",   "journey_06_touched_off.png",
    "journey_07_tools_chosen.png",  "journey_08_plan_setup.png",  "journey_09_summary.png",
    "journey_10_start_milling.png", "journey_11_cutting.png",     "journey_12_tool_change.png",
    "journey_13_resume.png",        "journey_14_clean_up.png",    "journey_15_summary_after.png"};
constexpr int kWholeJobViewPictures = 3;

TEST_F(JourneyAppTest, TheWholeJobsProgramIsSeenFromAboveOverTheStock) {
  for (int step = 0; step < kWholeJobViewPictures; ++step)
    QFile::remove(QString::fromUtf8(picture(kWholeJobPictures[step])));
  const auto shot = [&](int step) { return "screenshot " + picture(kWholeJobPictures[step]) + "\n"; };
  const QByteArray script = homeAndSeeTheStockFromAbove(shot) + "quit\n";
  QStringList received;
  withView = true;
  const AppRun result = runJourney(script, &received);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  EXPECT_TRUE(logLinesWithNan(result.log).isEmpty()) << logLinesWithNan(result.log).join('\n').toStdString();
  EXPECT_GE(int(received.indexOf("G28.2Z0X0Y0")), 0) << received.join('\n').toStdString();
  for (int step = 0; step < kWholeJobViewPictures; ++step) expectPicture(picture(kWholeJobPictures[step]));
}

TEST_F(JourneyAppTest, WholeJobFromTheCommandLineToTheCleanUpPrompt) {
  const QByteArray sizePicture = picture("journey_06a_material_size.png");
  const QByteArray wizardPicture = picture("journey_06b_manual_stock_location.png");
  const QList<const char*> pictures(std::begin(kWholeJobPictures) + kWholeJobViewPictures,
                                    std::end(kWholeJobPictures));
  for (const char* name : pictures) QFile::remove(QString::fromUtf8(picture(name)));
  for (const QByteArray& path : {sizePicture, wizardPicture}) QFile::remove(QString::fromUtf8(path));
  // The view's pictures are the test's above.
  const auto shot = [&](int step) {
    return step < kWholeJobViewPictures ? QByteArray() : "screenshot " + picture(kWholeJobPictures[step]) + "\n";
  };
  const QByteArray script = startTheJob(shot, setUpTheMaterial(sizePicture, wizardPicture)) +
                            "wait toolInstallWizard currentIndex 7\n" + shot(11) +
                            "call toolInstallWizard nextClicked\n"
                            "wait toolInstallWizardPage3 visible true\n"
                            "wait toolInstallWizard forceMachineControlOpen true\n"
                            "call toolInstallWizard startClicked\n"
                            "wait pauseButton text RESUME JOB\n"
                            "wait machineWarning text Job Paused\n" + shot(12) +
                            // Both parts stay clear of the bed: nothing to confirm.
                            "click pauseButton\n"
                            "wait queryCleanupDialog visible true\n" + shot(13) +
                            "call queryCleanupDialog reject\n"
                            "wait queryCleanupDialog visible false\n"
                            // The job's end unfolds its page.
                            "wait summaryCard_0 visible true\n" + shot(14) +
                            "quit\n";
  QStringList received;
  const AppRun result = runJourney(script, &received);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  EXPECT_TRUE(linesWithNan(received).isEmpty()) << linesWithNan(received).join('\n').toStdString();
  EXPECT_TRUE(logLinesWithNan(result.log).isEmpty()) << logLinesWithNan(result.log).join('\n').toStdString();
  // Homed, then touched off on the bed before the job.
  const int homing = int(received.indexOf("G28.2Z0X0Y0"));
  const int touchOff = int(received.indexOf(QRegularExpression("G38\\.[23]Z.*")));
  EXPECT_GE(homing, 0);
  EXPECT_GT(touchOff, homing);
  const QStringList origins = received.filter(QRegularExpression("^G10L2P2"));
  // The work origin: X and Y of the stock's corner as the wizard took it
  // (the jogged tool centre plus its shank radius) plus the plan offset; Z
  // where the touched-off tool's tip meets the top of the typed stock (on
  // the bed) plus the plan offset.
  ASSERT_EQ(origins.size(), 1) << origins.join('\n').toStdString();
  const auto origin =
      QRegularExpression("^G10L2P2X(-?[\\d.]+)Y(-?[\\d.]+)Z(-?[\\d.]+)$").match(origins.value(0));
  ASSERT_TRUE(origin.hasMatch()) << origins.value(0).toStdString();
  EXPECT_NEAR(origin.captured(1).toDouble(), kJogX + kToolShankRadius + 10, 0.001);
  EXPECT_NEAR(origin.captured(2).toDouble(), kJogY + kToolShankRadius + 5, 0.001);
  EXPECT_NEAR(origin.captured(3).toDouble(), kBedZ + kToolLength + kStockHeight - 0.25, 0.001);
  // Every move of the program once, in order, after the origin was set.
  EXPECT_EQ(sentMoves(received), programMoves());
  const int firstMove = int(received.indexOf(QRegularExpression("N\\d+ G0[01] .*")));
  EXPECT_GT(firstMove, int(received.indexOf(origins.value(0))));
  EXPECT_GT(int(received.indexOf(origins.value(0))), touchOff);
  for (const char* name : pictures) expectPicture(picture(name));
  expectPicture(sizePicture);
  expectPicture(wizardPicture);
}

// The cable pulled while the first slot is cut: the user is told, the job's
// dialog goes, and nothing of the job is sent after that.
TEST_F(JourneyAppTest, UnpluggedMidJobTellsTheUserAndEndsTheJob) {
  const QByteArray unplugged = picture("journey_unplugged.png");
  const QByteArray replugged = picture("journey_replugged.png");
  QFile::remove(QString::fromUtf8(unplugged));
  QFile::remove(QString::fromUtf8(replugged));
  // The dialog is watched, not waited for: under load the cable may go
  // before the driver looks for it.
  const QByteArray script = "watch jobStatusDialog visible\n" + confirmTheJob([](int) { return QByteArray(); }) +
                            "wait machineWarningText text Machine Disconnected\n"
                            "wait machineError visible true\n"
                            "wait jobStatusDialog visible false\n"
                            "screenshot " + unplugged + "\n"
                            // Plugged in again: a controller that has not been homed.
                            "wait homeMachine visible true\n"
                            "screenshot " + replugged + "\n"
                            "quit\n";
  QStringList received;
  int linesAtUnplug = -1;
  std::unique_ptr<RecordingSimulator> second;
  const AppRun result = runJourney(script, &received, [&](RecordingSimulator& sim) {
    if (linesAtUnplug < 0) {
      const QStringList lines = sim.received();
      if (lines.filter(QRegularExpression("^N\\d+ G01 X25")).isEmpty()) return;
      if (sim.command("unplug")) linesAtUnplug = int(lines.size());
      return;
    }
    // Once the application has shown the machine gone, the new one arrives.
    if (second || !QFileInfo::exists(QString::fromUtf8(unplugged))) return;
    second = std::make_unique<RecordingSimulator>(timedScene());
    EXPECT_TRUE(second->start());
    QFile::remove(devicePath());
    EXPECT_TRUE(QFile::link(second->primaryPort(), devicePath()));
  });
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  // The port's error or discovery's notice, whichever comes first.
  EXPECT_TRUE(result.log.contains("error for the user: The controller on " + devicePath() +
                                  " is no longer reachable: it was unplugged or lost power. Check its cable and "
                                  "power, then connect again.") ||
              result.log.contains("error for the user: The controller on " + devicePath() +
                                  " was unplugged, so the connection to it was closed. Plug it in, then connect "
                                  "again."))
      << result.log.toStdString();
  // The job's dialog was shown, and went.
  const QStringList dialogShown = watchedValues(result.log, "jobStatusDialog", "visible");
  EXPECT_TRUE(dialogShown.contains("true") && dialogShown.last() == "false") << dialogShown.join(' ').toStdString();
  ASSERT_GE(linesAtUnplug, 0);
  // Only what was on its way when the cable went arrived after it.
  const QStringList after = received.mid(linesAtUnplug);
  EXPECT_TRUE(after.filter(QRegularExpression("^N\\d+ ")).size() <= 1) << after.join('\n').toStdString();
  EXPECT_TRUE(received.filter(QRegularExpression("^N\\d+ G00 X5 Y10")).isEmpty());
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->received().filter(QRegularExpression("^N\\d+ ")).isEmpty());
  expectPicture(unplugged);
  expectPicture(replugged);
}

// The controller restarts while the first slot is cut: the user is told why
// the job stopped, its dialog goes, and the restarted controller, which has
// lost its position, gets nothing of the job.
TEST_F(JourneyAppTest, ControllerRestartedMidJobTellsTheUserAndGetsNothingMoreOfTheJob) {
  const QByteArray restarted = picture("journey_restarted.png");
  QFile::remove(QString::fromUtf8(restarted));
  // Watched, not waited for: the restart may come before the driver looks.
  const QByteArray script = "watch jobStatusDialog visible\n" + confirmTheJob([](int) { return QByteArray(); }) +
                            "wait machineError visible true\n"
                            "wait jobStatusDialog visible false\n"
                            "screenshot " + restarted + "\n"
                            "quit\n";
  QStringList received;
  QStringList sinceRestart;
  bool reset = false;
  const AppRun result = runJourney(
      script, &received,
      [&](RecordingSimulator& sim) {
        if (!reset && !sim.received().filter(QRegularExpression("^N\\d+ G01 X25")).isEmpty())
          reset = sim.command("reset");
      },
      &sinceRestart);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  EXPECT_TRUE(result.log.contains("error for the user: The controller restarted, so the running job was stopped."))
      << result.log.toStdString();
  // The job's dialog was shown, and went.
  const QStringList dialogShown = watchedValues(result.log, "jobStatusDialog", "visible");
  EXPECT_TRUE(dialogShown.contains("true") && dialogShown.last() == "false") << dialogShown.join(' ').toStdString();
  ASSERT_TRUE(reset);
  // The kill clears its queue, then only the initialisation follows.
  EXPECT_TRUE(sinceRestart.contains("real-time 0x04")) << sinceRestart.join('\n').toStdString();
  EXPECT_EQ(sinceRestart.filter(QRegularExpression("^N\\d+ ")), QStringList()) << sinceRestart.join('\n').toStdString();
  EXPECT_TRUE(received.filter(QRegularExpression("^N\\d+ G00 X5 Y10")).isEmpty());
  expectPicture(restarted);
}

// The application quit while the job cuts, while it is held, and in each
// question of a job (whether to start, ISSUES DETECTED, its second tool,
// the clean-up), by Ctrl+Q's action, its key or the window's close button:
// the controller gets the kill after the job's last line, nothing of the
// job after it, the clean-up that turns the spindle off, and the milled
// total with the job's time added, before the application has closed its
// port. A dialog that holds the window does not hold the key.
struct QuitCase {
  const char* name;
  bool held;
  const char* quit;  // the driver's step that ends the application
  bool atToolChange = false;  // after the first part, which has cut for seconds
  // Where the job is quit instead, from MILL ALL's confirmation on, and
  // whether some of it reached the controller by then.
  const char* question = nullptr;
  bool cut = true;
  bool outOfReach = false;  // a stock too thick: each part asks first
  bool ended = false;       // the job has ended, its time booked then
};

void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.name; }

class QuitMidJobAppTest : public JourneyAppTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitMidJobAppTest, TheControllerIsStoppedBeforeTheApplicationEnds) {
  const QuitCase& c = GetParam();
  const QByteArray material = c.outOfReach ? "click materialSetup\n"
                                             "wait materialSetupPanel visible true\n"
                                             "call estimateMaterial toggleFromHeader\n"
                                             "wait stockSizeX visible true\n"
                                             "type stockSizeZ 40.00\n"
                                             "click materialSetupNext\n"
                                             "wait estimatePanel visible true\n"
                                           : "";
  QByteArray script = askToStartTheJob([](int) { return QByteArray(); }, material);
  if (c.question) {
    script += c.question;
  } else {
    // Quit once the first slow slot cuts (line 7 of the program), so that
    // some of the job has surely reached the controller.
    script += "call confirmDialog accept\n"
              "wait jobStatusDialog visible true\n"
              "wait jobLineText text Line 7\n"
              "wait pauseButton enabled true\n";
  }
  if (c.atToolChange) script += "wait toolInstallWizard currentIndex 7\n";
  if (c.held)
    script += "click pauseButton\n"
              "wait pauseButton text RESUME JOB\n"
              "wait pauseButton enabled true\n";
  script += QByteArray(c.quit) + "\n";
  // The clean-up after the last kill.
  const auto cleanedUp = [](const QStringList& lines) {
    return lines.lastIndexOf("M5") > lines.lastIndexOf("real-time 0x04");
  };
  QStringList received;
  const AppRun result = runJourney(script, &received, [](RecordingSimulator&) {}, nullptr, cleanedUp);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  const QString transcript = received.join('\n');
  EXPECT_EQ(received.filter(QRegularExpression("^N\\d+ G01 ")).isEmpty(), !c.cut) << transcript.toStdString();
  if (c.held) {
    EXPECT_TRUE(received.contains("real-time 0x21")) << transcript.toStdString();
  }
  const int kill = int(received.lastIndexOf("real-time 0x04"));
  ASSERT_GE(kill, 0) << transcript.toStdString();
  EXPECT_EQ(received.mid(kill).filter(QRegularExpression("^N\\d+ ")), QStringList()) << transcript.toStdString();
  EXPECT_GT(int(received.lastIndexOf("M5")), kill) << transcript.toStdString();
  // The total the machine object was given last reached the controller:
  // with the quit, or at the job's end before it.
  double booked = -1;
  const QRegularExpression given("MillCnfMgr setMilledTime:\\s+([\\d.]+)");
  for (auto it = given.globalMatch(result.log); it.hasNext();) booked = it.next().captured(1).toDouble();
  if (c.atToolChange) {
    ASSERT_GT(booked, 0) << result.log.toStdString();
  }
  if (booked > 0) {
    const QString sent = QStringLiteral("{\"udb\":{\"0\":\"0x%1\",").arg(qulonglong(booked), 0, 16);
    EXPECT_FALSE(received.mid(c.ended ? 0 : kill).filter(sent).isEmpty())
        << sent.toStdString() << "\n" << transcript.toStdString();
  }
}

// The questions of a job, each open when the key is pressed.
const char kStartQuestion[] = "wait confirmDialog opened true\n";
const char kIssuesQuestion[] = "call confirmDialog accept\n"
                               "wait jobConfirmationDialog visible true\n";
const char kCleanUpQuestion[] = "call confirmDialog accept\n"
                                "wait toolInstallWizard currentIndex 7\n"
                                "call toolInstallWizard nextClicked\n"
                                "wait toolInstallWizardPage3 visible true\n"
                                "wait toolInstallWizard forceMachineControlOpen true\n"
                                "call toolInstallWizard startClicked\n"
                                "wait pauseButton text RESUME JOB\n"
                                "wait pauseButton enabled true\n"
                                "click pauseButton\n"
                                "wait queryCleanupDialog visible true\n";

INSTANTIATE_TEST_SUITE_P(
    EachWay, QuitMidJobAppTest,
    ::testing::Values(QuitCase{"RunningByCtrlQ", false, "key Ctrl+Q"}, QuitCase{"HeldByCtrlQ", true, "key Ctrl+Q"},
                      QuitCase{"RunningByItsAction", false, "call quitApplication trigger"},
                      QuitCase{"RunningByTheCloseButton", false, "call mainWindow close"},
                      QuitCase{"AtTheToolChangeByCtrlQ", false, "key Ctrl+Q", true},
                      QuitCase{"AtTheStartQuestionByCtrlQ", false, "key Ctrl+Q", false, kStartQuestion, false},
                      QuitCase{"AtTheIssuesQuestionByCtrlQ", false, "key Ctrl+Q", false, kIssuesQuestion, false, true},
                      QuitCase{"AtTheCleanUpQuestionByCtrlQ", false, "key Ctrl+Q", false, kCleanUpQuestion, true,
                               false, true}),
    [](const ::testing::TestParamInfo<QuitCase>& info) { return info.param.name; });

// The tool change the job asks for, cancelled by the wizard's CANCEL or by
// STOP JOB, or STOP JOB in the hold after the change: the job stops as STOP
// JOB stops it, the user is told why in a notice (the machine had no error),
// the summary page shows again, and nothing of the second part is sent. A
// job whose first part needs the change has sent nothing and says so.
struct ToolChangeCancelCase {
  const char* name;
  const char* cancel;  // the driver's steps
  const char* notice;
  bool firstToolChanged = false;
};

void PrintTo(const ToolChangeCancelCase& c, std::ostream* out) { *out << c.name; }

class ToolChangeCancelAppTest : public JourneyAppTest, public ::testing::WithParamInterface<ToolChangeCancelCase> {};

TEST_P(ToolChangeCancelAppTest, StopsTheJobSaysSoAndShowsTheSummary) {
  const ToolChangeCancelCase& c = GetParam();
  const QByteArray stopped = picture((std::string("tool_change_cancelled_") + c.name + ".png").c_str());
  QFile::remove(QString::fromUtf8(stopped));
  const QByteArray script = startTheJob([](int) { return QByteArray(); }, {}, c.firstToolChanged) +
                            "wait toolInstallWizard currentIndex 7\n" + c.cancel + "\n"
                            "wait toolInstallWizard visible false\n"
                            "wait jobStatusDialog visible false\n"
                            "wait stateMachine idle true\n"
                            "wait machineErrorText text " + c.notice + "\n"
                            "wait machineError isError false\n"
                            "wait summaryRunPanel visible true\n"
                            "wait summaryCard_0 visible true\n"
                            "wait panelStack width 498\n"
                            "screenshot " + stopped + "\n"
                            "quit\n";
  QStringList received;
  const AppRun result = runJourney(script, &received);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  EXPECT_EQ(received.filter(QRegularExpression("^N\\d+ G00 X5 Y5")).isEmpty(), c.firstToolChanged)
      << received.join('\n').toStdString();
  EXPECT_TRUE(received.filter(QRegularExpression("^N\\d+ G00 X5 Y10")).isEmpty()) << received.join('\n').toStdString();
  expectPicture(stopped);
}

INSTANTIATE_TEST_SUITE_P(EachWay, ToolChangeCancelAppTest,
                         ::testing::Values(ToolChangeCancelCase{"ByTheWizardsCancel", "call toolInstallWizard cancelClicked",
                                                                "The job was stopped: its tool change was cancelled."},
                                           ToolChangeCancelCase{"ByStopJob", "call stopButton clicked",
                                                                "The job was stopped: its tool change was cancelled."},
                                           ToolChangeCancelCase{"ByStopJobAfterTheChange",
                                                                "call toolInstallWizard nextClicked\n"
                                                                "wait toolInstallWizardPage3 visible true\n"
                                                                "wait toolInstallWizard forceMachineControlOpen true\n"
                                                                "call toolInstallWizard startClicked\n"
                                                                "wait toolInstallWizard visible false\n"
                                                                "wait pauseButton text RESUME JOB\n"
                                                                "click stopButton",
                                                                "The job was stopped after its tool change."},
                                           ToolChangeCancelCase{"FirstChangeByTheWizardsCancel",
                                                                "call toolInstallWizard cancelClicked",
                                                                "The job did not start: the installation of its first "
                                                                "tool was cancelled, so nothing was cut.",
                                                                true}),
                         [](const ::testing::TestParamInfo<ToolChangeCancelCase>& info) { return info.param.name; });

// A stock too thick for the machine: 40 mm on the bed, where the tool's tip
// stops 30 mm above the bed at the top of the travel. Each part's warning
// says the stock's top is out of reach and what to change, and offers CANCEL
// rather than IGNORE; the job run anyway to its end is not reported
// complete (no clean-up prompt) but said to have cut nothing as planned.
TEST_F(JourneyAppTest, AJobWhoseStockIsOutOfReachIsNotReportedComplete) {
  const QByteArray warned = picture("out_of_reach_warning.png");
  const QByteArray ended = picture("out_of_reach_ended.png");
  for (const QByteArray& path : {warned, ended}) QFile::remove(QString::fromUtf8(path));
  const QByteArray material = "click materialSetup\n"
                              "wait materialSetupPanel visible true\n"
                              "call estimateMaterial toggleFromHeader\n"
                              "wait stockSizeX visible true\n"
                              "type stockSizeZ 40.00\n"
                              "click materialSetupNext\n"
                              "wait estimatePanel visible true\n";
  const auto ignoreTheWarning = [](const QByteArray& shot) {
    return "wait jobConfirmationDialog visible true\n"
           "wait confirmationIgnore highlighted false\n"
           "wait confirmationCancel highlighted true\n" + shot +
           "click confirmationIgnore\n"
           "wait jobConfirmationDialog visible false\n";
  };
  const QByteArray script = "watch confirmationText text\n"
                            "watch queryCleanupDialog visible\n" +
                            startTheJob([](int) { return QByteArray(); }, material) +
                            ignoreTheWarning("screenshot " + warned + "\n") +
                            "wait toolInstallWizard currentIndex 7\n"
                            "call toolInstallWizard nextClicked\n"
                            "wait toolInstallWizardPage3 visible true\n"
                            "wait toolInstallWizard forceMachineControlOpen true\n"
                            "call toolInstallWizard startClicked\n"
                            "wait pauseButton text RESUME JOB\n"
                            "click pauseButton\n" +
                            ignoreTheWarning({}) +
                            "wait stateMachine idle true\n"
                            "wait machineErrorText text Mill Error: \"The job ran to its end without cutting as planned: "
                            "the stock's top is out of the machine's reach. Check the stock's thickness and what it "
                            "rests on in MATERIAL SETUP.\"\n"
                            // The clean-up prompt would open when it fires.
                            "wait postJobTimer running false\n"
                            "screenshot " + ended + "\n"
                            "quit\n";
  QStringList received;
  const AppRun result = runJourney(script, &received);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  EXPECT_TRUE(result.log.contains("Test driver: confirmationText text = The stock's top is out of the machine's reach: "
                                  "with the spindle at the top of its travel, the tool's tip is still 9.75 mm below "
                                  "it"))
      << result.log.toStdString();
  EXPECT_FALSE(result.log.contains("Test driver: queryCleanupDialog visible = true")) << result.log.toStdString();
  EXPECT_FALSE(result.log.contains("Milling job Complete!"));
  // The job did run to its end.
  EXPECT_FALSE(received.filter(QRegularExpression("^N\\d+ G00 X5 Y10")).isEmpty()) << received.join('\n').toStdString();
  expectPicture(warned);
  expectPicture(ended);
}

// A program that cannot be read is reported and the workspace stays usable;
// a job asked for without a machine is refused with the reason.
TEST_F(JourneyAppTest, AnUnreadableProgramAndAJobWithoutAMachineAreExplained) {
  const QByteArray pictureName = picture("journey_empty_program.png");
  QFile::remove(QString::fromUtf8(pictureName));
  writeText(home.path() + "/empty.nc", "");
  writeText(home.path() + "/script.txt",
            "wait fileErrorDialog visible true\n"
            // No controller: no position to show.
            "wait droX text \u2013 \u2013 \u2013 mm X\n"
            "wait droY text \u2013 \u2013 \u2013 mm Y\n"
            "wait droZ text \u2013 \u2013 \u2013 mm Z\n"
            "screenshot " + pictureName + "\n"
            "call fileErrorDialog close\n"
            "click summaryRun\n"
            "wait summaryRunPanel visible true\n"
            "wait summaryCard_0\n"
            "wait millAllButton enabled false\n"
            "wait machineWarningText text Machine Disconnected\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({home.path() + "/empty.nc", writeProgram()}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  expectPicture(pictureName);
}

// Each entry of the conversational palette (NEW CAM) has the real document
// make its plan: the card is listed under the entry's name, the palette
// closes, and once generated every plan's toolpath is drawn in the view.
TEST_F(AppTest, EachNewCamEntryListsItsPlanAndDrawsItsToolpath) {
  const QString picture = QStringLiteral(TEST_BINARY_DIR "/screenshots/new_cam_plans.png");
  QDir().mkpath(TEST_BINARY_DIR "/screenshots");
  QFile::remove(picture);
  const std::vector<std::pair<QByteArray, QByteArray>> entries = {
      {"facingSpiral", "Surface Facing - Vovarazovizozu VIR"},
      {"holeUsingHelixing", "Hole - Vovarazovizozu VIR"},
      {"rectangularPocket", "Rectangular Pocket - Vovarazovizozu VIR"},
      {"text", "Text - Vovarazovizozu VIR"}};
  QByteArray script = "click estimate\nwait estimatePanel visible true\n";
  for (size_t i = 0; i < entries.size(); i++)
    script += "click newCamButton\n"
              "wait convCamDialog visible true\n"
              "click convCam_" + entries[i].first + "\n"
              "wait planCard_" + QByteArray::number(int(i)) + " title " + entries[i].second + "\n"
              "wait convCamDialog visible false\n";
  script += "click genAllPlansButton\n"
            "wait millScene drawnToolpaths " + QByteArray::number(int(entries.size())) + "\n"
            "click collapseButton\n"
            "call camTopView trigger\n"
            "screenshot " + picture.toUtf8() + "\n"
            "quit\n";
  writeText(home.path() + "/script.txt", script);
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  const QImage image(picture);
  ASSERT_FALSE(image.isNull()) << "no screenshot";
  EXPECT_GT(colourCount(image), 50);
}

// Designing without a machine: the "Machine Disconnected" banner sits at the
// bottom of the view, and the estimated milling time at the top of the view
// (right of the file setup panel) stays in sight.
TEST_F(AppTest, WithoutAMachineTheEstimateShowsAboveTheBanner) {
  const QString picture = QStringLiteral(TEST_BINARY_DIR "/screenshots/estimate_without_machine.png");
  QDir().mkpath(TEST_BINARY_DIR "/screenshots");
  QFile::remove(picture);
  writeText(home.path() + "/part.gcode", "G21\nG0 Z5\nG0 X1 Y1\nG1 Z-1 F100\nG1 X20 Y10 F300\nG1 X40 Y30\nG0 Z5\n");
  writeText(home.path() + "/script.txt",
            "click estimate\n"
            "wait estimatePanel visible true\n"
            "wait planCard_0\n"
            "wait machineWarningText text Machine Disconnected\n"
            "wait machineWarning opacity 1\n"
            "screenshot " + picture.toUtf8() + "\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({home.path() + "/part.gcode"}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  const QImage image = QImage(picture).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(image.isNull()) << "no screenshot";
  QRect banner;
  for (int y = 0; y < image.height(); y++)
    for (int x = 0; x < image.width(); x++)
      if (isBannerOrange(image.pixel(x, y))) banner |= QRect(x, y, 1, 1);
  ASSERT_GT(banner.width(), 400) << "no banner";
  // Below the middle, clear of the version line at the bottom edge.
  EXPECT_GT(banner.top(), image.height() / 2);
  EXPECT_LT(banner.bottom(), image.height() - 30);
  // The milling time's white text on the sky, right of the side panel.
  int white = 0;
  for (int y = 15; y < 58; y++)
    for (int x = 600; x < 1000; x++) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) > 220 && qGreen(p) > 220 && qBlue(p) > 220) white++;
    }
  EXPECT_GT(white, 100);
}

// Accepting the file dialog runs its whole handler without a script error
// (it named a property the dialog does not have).
TEST_F(AppTest, AcceptingTheFileDialogRunsWithoutAScriptError) {
  writeText(home.path() + "/script.txt",
            "show fileDialog\n"
            "call fileDialog accept\n"
            "wait fileDialog visible false\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({}, env, true);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
}

// The MATERIAL SETUP tab's check mark follows the page: shown while the size
// and the offsets are valid (the defaults are), gone while an offset is not
// a number, back once it is.
TEST_F(AppTest, MaterialSetupTabShowsItsCheckMarkWhileComplete) {
  const QString incomplete = picturePath("material_setup_incomplete.png");
  const QString complete = picturePath("material_setup_complete.png");
  writeText(home.path() + "/script.txt",
            "click materialSetup\n"
            "wait materialSetupPanel visible true\n"
            "wait materialSetupCheckMark visible true\n"
            "wait estimateCheckMark visible false\n"
            "call materialPlacementCard toggleFromHeader\n"
            "edit offsetZField -\n"
            "wait materialSetupNext enabled false\n"
            "wait materialSetupCheckMark visible false\n"
            "screenshot " + incomplete.toUtf8() + "\n"
            "type offsetZField 2.5\n"
            "wait materialSetupNext enabled true\n"
            "wait materialSetupCheckMark visible true\n"
            "screenshot " + complete.toUtf8() + "\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(qmlProblems(result.log).isEmpty()) << qmlProblems(result.log).join('\n').toStdString();
  for (const QString& path : {incomplete, complete}) EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
}

namespace {

// A page's help button and the help window's title for it.
struct HelpCase {
  const char* name;
  const char* open;    // driver lines that show the page
  const char* button;  // the page's help button
  const char* title;
};

void PrintTo(const HelpCase& c, std::ostream* out) { *out << c.name; }

class AppHelpTest : public AppTest, public ::testing::WithParamInterface<HelpCase> {};

}  // namespace

// Each page's help opens its own page, not an empty one, under its title.
TEST_P(AppHelpTest, OpensThePageUnderItsTitle) {
  const HelpCase& help = GetParam();
  const QString picture = QStringLiteral(TEST_BINARY_DIR "/screenshots/help_%1.png").arg(help.name);
  QDir().mkpath(QFileInfo(picture).path());
  QFile::remove(picture);
  writeText(home.path() + "/script.txt", QByteArray(help.open) + "click " + help.button + "\n" +
                                             "wait helpWindow opened true\n"
                                             "wait helpWindow title " + help.title + "\n"
                                             "wait helpWindow empty false\n"
                                             "screenshot " + picture.toUtf8() + "\n"
                                             "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(qmlProblems(result.log).isEmpty()) << qmlProblems(result.log).join('\n').toStdString();
  EXPECT_FALSE(QImage(picture).isNull());
}

INSTANTIATE_TEST_SUITE_P(
    EachPage, AppHelpTest,
    ::testing::Values(HelpCase{"MaterialSetup", "click materialSetup\n", "materialSetupPanelHelp", "MATERIAL SETUP"},
                      HelpCase{"MachineControl", "click jogButton\nwait machineControl visible true\n",
                               "machineControlHelp", "Machine Control"}),
    [](const ::testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

namespace {

class AppViewSwitchTest : public AppTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

// Both starts open a program, plan it and show every page; only with the
// visualisation on is there a 3D view, and only then is the stock drawn.
TEST_P(AppViewSwitchTest, StartsWithOrWithoutTheView) {
  const bool disabled = GetParam();
  storeDisableViz(home.path(), disabled);
  const QString picture = QStringLiteral(TEST_BINARY_DIR "/screenshots/view_%1.png")
                              .arg(disabled ? "disabled" : "enabled");
  QDir().mkpath(QFileInfo(picture).path());
  QFile::remove(picture);
  writeText(home.path() + "/part.gcode", "G21\nG0 Z5\nG0 X1 Y1\nG1 Z-1 F100\nG1 X20 Y10 F300\nG0 Z5\n");
  const QByteArray viewShown = disabled ? "false" : "true";
  writeText(home.path() + "/script.txt",
            "wait contentViewLoader active " + viewShown + "\n"
            "click materialSetup\n"
            "wait materialSetupPanel visible true\n"
            "click estimate\n"
            "wait estimatePanel visible true\n"
            "wait planCard_0\n"
            "click millingJobSetup\n"
            "wait millingJobSetupPanel visible true\n"
            "click summaryRun\n"
            "wait summaryRunPanel visible true\n"
            "wait summaryCard_0 visible true\n"
            "click settings\n"
            "wait disableVizSwitch checked " + QByteArray(disabled ? "true" : "false") + "\n"
            // The view's commands with no view to act on.
            "call camTopView trigger\n"
            "call zoomOut trigger\n"
            "click estimate\n"
            "click collapseButton\n"
            "screenshot " + picture.toUtf8() + "\n"
            "wait contentViewLoader active " + viewShown + "\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({home.path() + "/part.gcode"}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  const QImage image = QImage(picture).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(image.isNull());
  if (disabled)
    EXPECT_EQ(stockBlueCount(image), 0);
  else
    EXPECT_GT(stockBlueCount(image), 100);
}

// The HOME page's machine banner beside the home screen reads the same with
// and without the view: its text in white on its orange, where nothing
// covers it (pictured).
TEST_P(AppViewSwitchTest, TheHomePagesBannerShowsItsText) {
  const bool disabled = GetParam();
  storeDisableViz(home.path(), disabled);
  const QString picture = picturePath(QStringLiteral("home_banner_view_%1.png").arg(disabled ? "disabled" : "enabled"));
  writeText(home.path() + "/script.txt",
            "wait contentViewLoader active " + QByteArray(disabled ? "false" : "true") + "\n"
            "wait homeScreen visible true\n"
            "wait machineWarning text Machine Disconnected\n"
            "wait machineWarning opacity 1\n"
            "screenshot " + picture.toUtf8() + "\n"
            "quit\n");
  const AppRun result = run({}, drivenEnvironment(), true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  const QImage image = QImage(picture).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(image.isNull());
  // The banner's rows: wider in orange than the home screen's own banner.
  QRect banner;
  for (int y = 0; y < image.height(); y++) {
    QRect row;
    for (int x = 0; x < image.width(); x++)
      if (isBannerOrange(image.pixel(x, y))) row |= QRect(x, y, 1, 1);
    if (row.width() > 400) banner |= row;
  }
  ASSERT_FALSE(banner.isEmpty()) << "no banner";
  int white = 0;
  for (int y = banner.top(); y <= banner.bottom(); y++)
    for (int x = banner.left(); x <= banner.right(); x++) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) > 220 && qGreen(p) > 220 && qBlue(p) > 220) white++;
    }
  EXPECT_GT(white, 300) << "no text on the banner";
}

INSTANTIATE_TEST_SUITE_P(EachSetting, AppViewSwitchTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "ViewDisabled" : "ViewEnabled");
                         });

// Without the 3D view a job runs as with it: homing, touch-off, the plan
// set up and the first tool's moves sent, up to the tool change.
TEST_F(JourneyAppTest, WithoutTheViewAJobRunsToItsToolChange) {
  storeDisableViz(home.path(), true);
  const QByteArray script = "wait contentViewLoader active false\n" +
                            startTheJob([](int) { return QByteArray(); }) +
                            "wait toolInstallWizard currentIndex 7\n"
                            "quit\n";
  QStringList received;
  const AppRun result = runJourney(script, &received);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  EXPECT_EQ(sentMoves(received), programMoves().mid(0, 5));
}

// The shell finds the about and home texts from the resources in its root
// context; a shell of the test's own reports what it sees and ends.
TEST_F(AppTest, RootContextCarriesTheAboutAndHomeTexts) {
  writeText(home.path() + "/texts.qml",
            "import QtQuick 2.11\nimport QtQuick.Window 2.11\n"
            "Window {\n"
            "  Timer {\n"
            "    running: true; interval: 0\n"
            "    onTriggered: {\n"
            "      console.log('about has notices: ' + (typeof AboutText === 'string' && AboutText.indexOf('<html') >= 0))\n"
            "      console.log('home has walkthrough: ' + (typeof HomeStaticText === 'string' && HomeStaticText.indexOf('Workflow Walkthrough') >= 0))\n"
            "      Qt.quit()\n"
            "    }\n"
            "  }\n"
            "}\n");
  QProcessEnvironment env = environment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ZENTRALOQ_MAIN_QML", home.path() + "/texts.qml");
  const AppRun result = run({}, env, false);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(result.log.contains("about has notices: true")) << result.log.toStdString();
  EXPECT_TRUE(result.log.contains("home has walkthrough: true")) << result.log.toStdString();
}

// The machine control panel detached into its own window and attached
// again: it jogs and opens its help from either place, and closing its
// window puts it back into the main window, hidden as its close button does.
TEST_F(MachineAppTest, MachineControlPanelDetachesAndAttaches) {
  for (const char* name : {"machine_control_attached.png", "machine_control_detached_main.png",
                           "machine_control_window.png", "machine_control_reattached.png"})
    QFile::remove(QString::fromUtf8(picture(name)));
  // Homed at the machine's origin, which the readout shows bed-relative.
  const QByteArray script = "wait stateMachine idle true\n"
                            "click jogButton\n"
                            "wait machineControl visible true\n"
                            "wait droX text -2.00mm X\n"
                            "click machineControlStep0\n"
                            "screenshot " + picture("machine_control_attached.png") + "\n"
                            "click machineControlDetach\n"
                            "wait machineControlWindow visible true\n"
                            "wait machineControl detached true\n"
                            "wait machineControlLoader visible false\n"
                            "wait machineControlDetach text ATTACH\n"
                            "click jogButtonPlusX\n"
                            "wait droX text -1.00mm X\n"
                            "wait stateMachine idle true\n"
                            "screenshot " + picture("machine_control_detached_main.png") + "\n"
                            "screenshot " + picture("machine_control_window.png") + " machineControlWindow\n"
                            "click machineControlHelp\n"
                            "wait helpWindow opened true\n"
                            "wait helpWindow title Machine Control\n"
                            "call helpWindow close\n"
                            "wait helpWindow opened false\n"
                            "click machineControlDetach\n"
                            "wait machineControlWindow visible false\n"
                            "wait machineControlLoader visible true\n"
                            "wait machineControlDetach text DETACH\n"
                            "click jogButtonPlusX\n"
                            "wait droX text 0.00mm X\n"
                            "wait stateMachine idle true\n"
                            "screenshot " + picture("machine_control_reattached.png") + "\n"
                            // Closing the window hides the panel back in the main window.
                            "click machineControlDetach\n"
                            "wait machineControlWindow visible true\n"
                            "call machineControlWindow close\n"
                            "wait machineControlWindow visible false\n"
                            "wait machineControl detached false\n"
                            "wait machineControlLoader shown false\n"
                            "wait jogButton checked false\n"
                            "click jogButton\n"
                            "wait machineControlLoader visible true\n"
                            "wait machineControl visible true\n"
                            // A closed window opens again on the next DETACH.
                            "click machineControlDetach\n"
                            "wait machineControlWindow visible true\n"
                            "wait machineControl visible true\n"
                            "quit\n";
  SimulatorRun how;
  how.before = [](RecordingSimulator& sim) { EXPECT_TRUE(sim.command("homed")); };
  QStringList received;
  how.received = &received;
  const AppRun result = runOnSimulator(script, how);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  for (const char* name : {"machine_control_attached.png", "machine_control_detached_main.png",
                           "machine_control_window.png", "machine_control_reattached.png"})
    expectPicture(picture(name));
  const QImage window(QString::fromUtf8(picture("machine_control_window.png")));
  EXPECT_EQ(window.size(), QSize(694, 546));
}

// A Gerber set of copper only, wider than the suggested stock: the plan's
// warnings say that the outline and the drill file are missing and where to
// choose them, and that the board outgrows its stock (pictured).
TEST_F(AppTest, AGerberSetOfCopperOnlyWarnsWhatItLacks) {
  const QString warnings = picturePath("gerber_set_lacks_warnings.png");
  // A folder of its own: the script beside it would be taken as a drill file.
  ASSERT_TRUE(QDir(home.path()).mkdir("panel"));
  const QDir dir(home.path() + "/panel");
  // 187 x 120 mm of copper corners; the board is its box grown by 0.254 mm.
  writeFile(dir, "panel.gtl", gerberRects({{0, 0, 5, 5}, {182, 115, 187, 120}}));
  writeText(home.path() + "/script.txt",
            "wait gerberFilePicker opened true\n"
            "click gerberPickerOk\n"
            "wait gerberFilePicker visible false\n"
            "show summaryRun\n"
            "wait summaryRunPanel visible true\n"
            "wait summaryCard_0\n"
            "wait planMessage_0 message No outline file was chosen, so the board is taken as the copper's bounding "
            "box grown by 0.254 mm and is cut out along that rectangle. To cut it out along its edge, open the board "
            "again and choose its outline layer (the edge cuts, such as a .gko or .gm1 file) as Outline in the "
            "Choose Gerber Files dialog.\n"
            "wait planMessage_1 message No drill file was chosen, so no holes will be drilled. To drill them, open "
            "the board again and choose its drill file (such as a .drl or .txt file) as Holes in the Choose Gerber "
            "Files dialog.\n"
            "wait planMessage_2 message The board (187.6 x 120.6 mm) is larger than its stock (127 x 101.6 mm), so "
            "it cannot be milled whole: choose a material size of at least 187.6 x 120.6 mm in Material Setup.\n"
            "screenshot " + warnings.toUtf8() + "\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({dir.filePath("panel.gtl")}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(qmlProblems(result.log).isEmpty()) << qmlProblems(result.log).join('\n').toStdString();
  const QImage image(warnings);
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(colourCount(image), 8);
}

// A board two metres wide, which the planner refuses at once: its card says
// so where the progress was, in words and by its icon, and so does "Generate
// All GCode..."; the estimate shows no time instead of 00:00:00 (pictured,
// with the summary's card).
TEST_F(AppTest, ABoardThatFailsToPlanShowsTheFailureOnItsCardAndNoEstimate) {
  const QString failed = picturePath("board_failed_to_plan.png");
  const QString summary = picturePath("board_failed_to_plan_summary.png");
  ASSERT_TRUE(QDir(home.path()).mkdir("huge"));
  const QDir dir(home.path() + "/huge");
  writeFile(dir, "huge.gtl", gerberRects({{0, 0, 5, 5}, {1995, 1995, 2000, 2000}}));
  const QByteArray sentence =
      "Planning failed: The board measures 2001 by 2001 mm, too large to plan: check the units of the design "
      "files.";
  writeText(home.path() + "/script.txt",
            "wait gerberFilePicker opened true\n"
            "click gerberPickerOk\n"
            "wait gerberFilePicker visible false\n"
            // The window takes no input while the board is read.
            "wait readingDialog visible false\n"
            "click estimate\n"
            "wait estimatePanel visible true\n"
            "wait planCard_0\n"
            "wait millingTime known true\n"
            "click genAllPlansButton\n"
            "wait generationProgress text " + sentence + "\n"
            "wait planCard_0 planGenFailure " + sentence + "\n"
            "wait genAllPlansButton tip \u201chuge.gtl\u201d: " + sentence + "\n"
            "wait millingTime known false\n"
            "screenshot " + failed.toUtf8() + "\n"
            "show summaryRun\n"
            "wait summaryRunPanel visible true\n"
            "wait summaryCard_0 planGenFailure " + sentence + "\n"
            "screenshot " + summary.toUtf8() + "\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({dir.filePath("huge.gtl")}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(qmlProblems(result.log).isEmpty()) << qmlProblems(result.log).join('\n').toStdString();
  for (const QString& path : {failed, summary}) {
    const QImage image(path);
    ASSERT_FALSE(image.isNull()) << path.toStdString();
    EXPECT_GT(colourCount(image), 8) << path.toStdString();
  }
}

namespace {

struct HeldJobCase {
  const char* name;
  // Simulated seconds per real second for the job's tool change's return.
  double changeSpeed;
};

void PrintTo(const HeldJobCase& c, std::ostream* out) { *out << c.name; }

class HeldAfterToolChangeAppTest : public JourneyAppTest, public ::testing::WithParamInterface<HeldJobCase> {};

}  // namespace

// The tool change between the two slots ends with the job held: nothing of
// the second tool's part reaches the controller before the user resumes,
// also when the controller takes its time over the change's return move.
// What the controller received tells, in its order.
TEST_P(HeldAfterToolChangeAppTest, NothingOfTheNextPartIsSentBeforeResume) {
  const HeldJobCase& c = GetParam();
  const QByteArray held = picture((std::string("held_after_tool_change_") + c.name + ".png").c_str());
  QFile::remove(QString::fromUtf8(held));
  const QByteArray script = startTheJob([](int) { return QByteArray(); }) +
                            "wait toolInstallWizard currentIndex 7\n"
                            "call toolInstallWizard nextClicked\n"
                            "wait toolInstallWizardPage3 visible true\n"
                            "wait toolInstallWizard forceMachineControlOpen true\n"
                            "call toolInstallWizard startClicked\n"
                            "wait pauseButton text RESUME JOB\n"
                            "wait machineWarning text Job Paused\n"
                            "screenshot " + held + "\n"
                            "click pauseButton\n"
                            "wait jobStatusDialog visible false\n"
                            "quit\n";
  // Whole lines: QStringList's search takes exact matches.
  const QRegularExpression programLine("N\\d+ .*");
  const QRegularExpression probe("G38\\.[23]Z.*");
  bool slowed = false;
  bool quick = false;
  QStringList received;
  const AppRun result = runJourney(script, &received, [&](RecordingSimulator& sim) {
    if (!slowed) {
      // The job's tool change has touched off and stored the new tool:
      // its return move comes next.
      const QStringList lines = sim.received();
      const int first = int(lines.indexOf(programLine));
      const int touched = first < 0 ? -1 : int(lines.indexOf(probe, first));
      if (touched > 0 && lines.indexOf(QRegularExpression("\\{\"uda\":.*"), touched) > touched)
        slowed = sim.command(QStringLiteral("speed %1").arg(c.changeSpeed));
    }
    if (slowed && !quick && QFileInfo::exists(QString::fromUtf8(held))) quick = sim.command("speed 20");
  });
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  EXPECT_TRUE(slowed);
  // The job's touch-off, then its return move, then the resume's cycle
  // start, and only then the second part, every line of it.
  const int touchOff = int(received.lastIndexOf(probe));
  ASSERT_GT(touchOff, int(received.indexOf(programLine))) << received.join('\n').toStdString();
  const int returnMove = int(received.indexOf(QRegularExpression("G53G0+Z0"), touchOff));
  const int resume = int(received.indexOf("real-time 0x7e", touchOff));
  const int secondPart = int(received.indexOf(programLine, touchOff));
  EXPECT_GT(returnMove, touchOff) << received.join('\n').toStdString();
  EXPECT_GT(resume, returnMove) << received.join('\n').toStdString();
  EXPECT_GT(secondPart, resume) << received.join('\n').toStdString();
  EXPECT_EQ(sentMoves(received), programMoves());
  expectPicture(held);
}

INSTANTIATE_TEST_SUITE_P(Speeds, HeldAfterToolChangeAppTest,
                         ::testing::Values(HeldJobCase{"quick", 20}, HeldJobCase{"slow", 4}),
                         [](const ::testing::TestParamInfo<HeldJobCase>& info) {
                           return std::string(info.param.name);
                         });

namespace {

// The panel computer's control screen in front, covered by the main window
// or hidden, a tool touched off or not, and MILL ALL in the main window or
// the control screen's own start.
struct PanelStartCase {
  const char* name;
  const char* window;  // "front", "covered" or "hidden"
  bool measured;
  bool atControl;
};

void PrintTo(const PanelStartCase& c, std::ostream* out) { *out << c.name; }

class PanelStartAppTest : public JourneyAppTest, public ::testing::WithParamInterface<PanelStartCase> {};

}  // namespace

// A job asks whether to start unless the control screen's own start began
// it, whatever that screen's state, and nothing of it goes before the
// answer; under way, the control screen shows its progress and STOP, which
// (or Esc there) stops it with a notice.
TEST_P(PanelStartAppTest, AsksUnlessStartedOnTheControlScreenWhichShowsTheJob) {
  const PanelStartCase& c = GetParam();
  {
    QSettings settings(home.path() + "/config/Korvex Tools/Korvex Tools Bench Milling Machine Software.conf",
                       QSettings::IniFormat);
    settings.setValue("v0/panel/builtInComputer", true);
    settings.setValue("v0/updates/versionHost", "127.0.0.1:9");  // Nothing listens: no outside traffic.
  }
  const QByteArray shown = picture((std::string("panel_start_") + c.name + ".png").c_str());
  QFile::remove(QString::fromUtf8(shown));
  // Set up in the main window, the control screen hidden meanwhile.
  QByteArray script = "wait controlWindow visible true\n"
                      "call controlWindow hide\n"
                      "wait controlWindow visible false\n"
                      "wait homeMachine visible true\n"
                      "click homeMachineStart\n"
                      "wait stateMachine idle true\n";
  if (c.measured)
    script += "click jogButton\n"
              "click machineControlInstallTool\n"
              "wait toolInstallWizard currentIndex 2\n"
              "click toolInstallWizardToolCombo\n"
              "wait toolInstallWizardToolComboRow0 visible true\n"
              "click toolInstallWizardToolComboRow0\n"
              "call toolInstallWizard nextClicked\n"
              "wait toolInstallWizardPage3 visible true\n"
              "wait toolInstallWizard forceMachineControlOpen true\n"
              "call toolInstallWizard startClicked\n"
              "wait toolInstallWizard visible false\n"
              "wait stateMachine idle true\n"
              "click machineControlClose\n"
              "wait machineControlLoader visible false\n";
  script += "click estimate\n"
            "wait estimatePanel visible true\n"
            "wait planCard_0\n"
            "click toolCombo_0\n"
            "wait toolCombo_0Row0 visible true\n"
            "click toolCombo_0Row0\n"
            "wait toolCombo_0Row0 visible false\n"
            "click toolCombo_1\n"
            "wait toolCombo_1Row1 visible true\n"
            "click toolCombo_1Row1\n"
            "wait toolCombo_1Row1 visible false\n"
            "wait estimateNext enabled true\n"
            "click estimateNext\n"
            "wait millingJobSetupPanel visible true\n"
            "type planOffsetX 10\n"
            "type planOffsetY 5\n"
            "type planOffsetZ -0.25\n"
            "click planSetupNext\n"
            "wait summaryRunPanel visible true\n";
  const QByteArray window(c.window);
  if (window != "hidden")
    script += "click showControlButton\n"
              "wait controlWindow inFront true\n"
              // The open plan, not a request to open one.
              "wait controlOpenPlansHeading text Open plans:\n"
              "wait controlOpenPlan_0 text journey.nc\n";
  if (window == "covered")
    script += "call mainWindow requestActivate\n"
              "wait controlWindow inFront false\n"
              "wait controlWindow visible true\n";
  if (c.atControl) {
    script += "click controlToProbing\n"
              "click controlContinue\n"
              "wait controlRunJob enabled true\n"
              "click controlRunJob\n";
  } else {
    script += "click millAllButton\n"
              "wait confirmDialog visible true\n"
              "wait stateMachine jobStarted false\n"
              "wait stateMachine changingTool false\n"
              "call confirmDialog accept\n";
  }
  // The first tool's change in the window the job was started from, or
  // the job cutting; the control screen shows it either way.
  if (!c.measured) script += c.atControl ? "wait controlToolInstallWizard visible true\n"
                                         : "wait toolInstallWizard visible true\n";
  script += "wait controlPage currentIndex 2\n"
            "wait controlStopButton enabled true\n";
  // Within the first tool's slow slot.
  if (c.measured) script += "wait controlJobLineText text Line 7\n";
  script += "screenshot " + shown + (window == "hidden" ? "\n" : " controlWindow\n");
  script += window == "front" ? "key Esc controlWindow\n" : "click controlStopButton\n";
  script += "wait stateMachine idle true\n"
            "wait controlMachineError2Text text " +
            QByteArray(c.measured ? "The job was stopped before its end."
                                  : "The job did not start: the installation of its first tool was cancelled, so "
                                    "nothing was cut.") + "\n"
            "quit\n";
  QStringList received;
  const AppRun result = runJourney(script, &received);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  // Nothing was cut before the answer: the job's state machine entered
  // its cutting after the driver's accept.
  const int answered = int(result.log.indexOf("Test driver: call confirmDialog accept"));
  const int cutting = int(result.log.indexOf(QRegularExpression("\\bcutting\\b")));
  EXPECT_EQ(answered >= 0, !c.atControl) << result.log.toStdString();
  if (!c.atControl && cutting >= 0) EXPECT_GT(cutting, answered) << result.log.toStdString();
  EXPECT_EQ(received.filter(QRegularExpression("^N\\d+ G0[01] ")).isEmpty(), !c.measured)
      << received.join('\n').toStdString();
  expectPicture(shown);
}

INSTANTIATE_TEST_SUITE_P(
    EachWay, PanelStartAppTest,
    ::testing::Values(PanelStartCase{"InFrontMeasuredMillAll", "front", true, false},
                      PanelStartCase{"InFrontNotMeasuredMillAll", "front", false, false},
                      PanelStartCase{"CoveredMeasuredMillAll", "covered", true, false},
                      PanelStartCase{"CoveredNotMeasuredMillAll", "covered", false, false},
                      PanelStartCase{"HiddenMeasuredMillAll", "hidden", true, false},
                      PanelStartCase{"HiddenNotMeasuredMillAll", "hidden", false, false},
                      PanelStartCase{"InFrontMeasuredOwnStart", "front", true, true},
                      PanelStartCase{"InFrontNotMeasuredOwnStart", "front", false, true}),
    [](const ::testing::TestParamInfo<PanelStartCase>& info) { return std::string(info.param.name); });

// A program that names two work offsets cannot run as one job: its summary
// says why, first among its messages, and its MILL button stays off.
TEST_F(JourneyAppTest, AProgramWithTwoWorkOffsetsSaysWhyItCannotBeCut) {
  const QByteArray pictureName = picture("two_work_offsets_summary.png");
  QFile::remove(QString::fromUtf8(pictureName));
  const QString path = home.path() + "/fixtures.nc";
  writeText(path, "(two fixtures, a work offset each)\nG17 G21 G90 G94 G54\nT1 M6\nG0 X10 Y10\nG1 Z-0.5 F100\n"
                  "T2 M6\nG56\nG0 X10 Y10\nG1 Z-0.5 F100\nM30\n");
  writeText(home.path() + "/script.txt",
            "click summaryRun\n"
            "wait summaryRunPanel visible true\n"
            "wait summaryCard_0 visible true\n"
            "wait millSingleFileButton enabled false\n"
            "screenshot " + pictureName + "\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({path}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  expectPicture(pictureName);
}

// A program with a move far beyond the machine's travel, on the eighth line
// of its file: with its tool installed and chosen, the summary names the
// move by that line and keeps both MILL buttons off, and nothing of the
// program reaches the controller. A picture renamed to a G-code suffix
// opened beside it is refused, not listed.
TEST_F(JourneyAppTest, AProgramWithAMoveBeyondTheTravelCannotBeMilledAndNothingOfItIsSent) {
  const QByteArray pictureName = picture("far_move_summary.png");
  QFile::remove(QString::fromUtf8(pictureName));
  const QString program = home.path() + "/far.nc";
  writeText(program, "(a move far beyond the travel)\nG21 G90\nT1 M6\nG0 Z5\nG0 X5 Y5\n\nG1 Z-0.5 F100\n"
                     "G1 X1000000000 Y20\nG1 X25 F30\nG0 Z5\nM30\n");
  const QString renamed = home.path() + "/photo.nc";
  writeText(renamed, QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x01\x00\nX0\n", 24));
  const QByteArray refusal = "Line 8: target X1000000000 lies beyond the machine's travel; the move is refused.";
  const QByteArray script = "wait fileErrorDialog opened true\n"
                            "watch fileErrorDialog text\n"
                            "call fileErrorDialog accept\n"
                            "wait fileErrorDialog visible false\n" +
                            kHomeWithAToolToTheSummary +
                            "wait summaryCard_0 visible true\n"
                            "wait summaryCard_0/planMessage_0 message " + refusal + "\n"
                            "wait stateMachine idle true\n"
                            "wait millAllButton enabled false\n"
                            "wait millSingleFileButton enabled false\n"
                            "screenshot " + pictureName + "\n"
                            "quit\n";
  // The view has nothing to do with what is sent and would take the cores.
  storeDisableViz(home.path(), true);
  QStringList received;
  const AppRun result = runOnTimedScene(script, {renamed, program}, &received);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  EXPECT_TRUE(result.log.contains("Test driver: fileErrorDialog text = \u201cphoto.nc\u201d is not a G-code program: it "
                                  "holds binary data, such as a picture or an archive, not text."))
      << result.log.toStdString();
  expectTouchedOffAndNoProgramSent(received);
  EXPECT_EQ(received.filter("X1000000000"), QStringList());
  expectPicture(pictureName);
}

namespace {

// Bounding box of the pixels from column `from` on that pass a test.
QRect boxOf(const QImage& image, int from, const std::function<bool(QRgb)>& test) {
  QRect box;
  for (int y = 0; y < image.height(); y++)
    for (int x = from; x < image.width(); x++)
      if (test(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

// Where the dark side panels end, along the window's bottom row.
int panelsRight(const QImage& image) {
  const int y = image.height() - 3;
  int x = 0;
  while (x < image.width() && std::max({qRed(image.pixel(x, y)), qGreen(image.pixel(x, y)), qBlue(image.pixel(x, y))}) < 80)
    x++;
  return x;
}

}  // namespace

// A plan generated with the file setup panel open is in sight right of the
// panel, not behind it; Zoom to Fit frames the stock and the plan on it in
// that uncovered part, and they follow it when the panel collapses.
TEST_F(AppTest, AGeneratedPlanIsFramedRightOfTheOpenPanel) {
  const QStringList pictures = {picturePath("view_generated_plan.png"), picturePath("view_zoom_to_fit.png"),
                                picturePath("view_zoom_to_fit_collapsed.png")};
  // A camera command takes effect with the frame after the one it asks for.
  const auto shot = [](const QString& picture) { return "screenshot " + picture.toUtf8() + "\n"; };
  writeText(home.path() + "/script.txt",
            "click estimate\n"
            "wait estimatePanel visible true\n"
            "click newCamButton\n"
            "wait convCamDialog visible true\n"
            "click convCam_rectangularPocket\n"
            "wait planCard_0\n"
            "wait convCamDialog visible false\n"
            "click genAllPlansButton\n"
            "wait millScene drawnToolpaths 1\n" +
                shot(pictures[0]) + shot(pictures[0]) +
                "call camTopView trigger\n"
                "call zoomToFit trigger\n" +
                shot(pictures[1]) + shot(pictures[1]) +
                "click collapseButton\n"
                "wait panelStack width 20\n" +
                shot(pictures[2]) + shot(pictures[2]) + "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();

  const auto isStock = [](QRgb p) { return qRed(p) < 40 && qBlue(p) > 120 && qGreen(p) > 70 && qGreen(p) < 160; };
  // The plan's corner marks.
  const auto isMark = [](QRgb p) { return qRed(p) > 180 && qGreen(p) < 60 && qBlue(p) < 60; };
  const auto isPath = [](QRgb p) {
    const int low = std::min({qRed(p), qGreen(p), qBlue(p)}), high = std::max({qRed(p), qGreen(p), qBlue(p)});
    return low > 170 && high - low < 24;
  };
  for (int i = 0; i < pictures.size(); i++) {
    SCOPED_TRACE(pictures[i].toStdString());
    const QImage image = QImage(pictures[i]).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull()) << "no screenshot";
    const int left = panelsRight(image);
    ASSERT_GT(left, 50) << "no side panel";
    // Seen right of the panels: what they cover does not count.
    const QRect stock = boxOf(image, left, isStock);
    const QRect plan = boxOf(image, left, isMark);
    ASSERT_GT(stock.width(), 200) << "no stock in sight";
    ASSERT_GT(plan.width(), 100) << "the plan's marks are not in sight";
    EXPECT_GT(stock.left(), left + 10);
    EXPECT_GT(plan.left(), left + 10);
    // Its toolpath is drawn between the marks.
    int path = 0;
    for (int y = plan.top(); y <= plan.bottom(); y++)
      for (int x = plan.left(); x <= plan.right(); x++)
        if (isPath(image.pixel(x, y))) path++;
    EXPECT_GT(path, 200);
    if (i == 0) continue;
    // Framed: the stock centred in the uncovered width, the plan on it; the
    // fit fills most of that width, and the collapse keeps the zoom.
    const int uncovered = image.width() - left;
    EXPECT_NEAR(stock.center().x(), left + uncovered / 2, uncovered / 20);
    EXPECT_TRUE(stock.adjusted(-20, -20, 20, 20).contains(plan));
    if (i == 1) {
      EXPECT_GT(stock.width(), uncovered * 7 / 10);
    }
  }
}

// A bundle whose board refuses its drill file and whose other plan is no
// design: one message names the drill file by its name and the other by the
// bundle and the entry, keeps its line breaks, and says that slots are not
// read (pictured).
TEST_F(AppTest, ABundlesFailingPlansAreListedInOneMessage) {
  const QString picture = picturePath("bundle_failing_plans.png");
  const QDir dir(home.path());
  writeFile(dir, "board.gtl", gerberRects({{10, 10, 30, 12}}));
  writeFile(dir, "board.drl", "M48\nMETRIC\nT1C0.8\n%\nT1\nX11.0Y11.0\nX12.0Y11.0G85X20.0Y11.0\nM30\n");
  writeText(home.path() + "/meta.json",
            R"({"version": 1, "plans": [
                 {"files": ["board.gtl", "board.drl"], "layers": {"Holes": "board.drl"}},
                 {"files": ["notes.xyz"]}]})");
  QProcess zip;
  zip.setWorkingDirectory(home.path());
  const QString python = QString::fromStdString(test_support::python_program());
  zip.start(python, {"-c",
                     "import zipfile\n"
                     "with zipfile.ZipFile('job.kxm', 'w') as z:\n"
                     "  for name in ['board.gtl', 'board.drl']: z.write(name, 'plan-files/' + name)\n"
                     "  z.writestr('plan-files/notes.xyz', 'notes')\n"
                     "  z.write('meta.json')\n"});
  ASSERT_TRUE(zip.waitForFinished(30000));
  ASSERT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();
  writeText(home.path() + "/script.txt",
            "wait fileErrorDialog visible true\n"
            "screenshot " + picture.toUtf8() + "\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({dir.filePath("job.kxm")}, env, true);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(qmlProblems(result.log).isEmpty()) << qmlProblems(result.log).join('\n').toStdString();
  EXPECT_TRUE(result.log.contains(
      "2 parts of \u201cjob.kxm\u201d could not be opened:\n\n"
      "The drill file could not be read: Line 7 holds a drilled slot (G85), and slots are not read: "
      "'X12.0Y11.0G85X20.0Y11.0'.\nboard.drl\n\n"
      "Korvex Tools doesn't recognize the type of this file (job.kxm/plan-files/notes.xyz)"))
      << result.log.toStdString();
  expectPicture(picture.toUtf8());
}

// The stock question with its paragraph break and its buttons in one row
// (pictured; the row is measured by the main window's QML test).
TEST_F(AppTest, TheStockQuestionKeepsItsParagraphs) {
  const QString picture = picturePath("stock_question.png");
  writeText(home.path() + "/script.txt",
            "show kxpQueryDialog\n"
            "wait kxpQueryDialog opened true\n"
            "screenshot " + picture.toUtf8() + "\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({}, env, true);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(qmlProblems(result.log).isEmpty()) << qmlProblems(result.log).join('\n').toStdString();
  expectPicture(picture.toUtf8());
}

// The position readout and the installed tool over a dense program keep
// their backings (pictured; measured by the main window's QML test).
TEST_F(AppTest, ReadoutsStayReadableOverADenseProgram) {
  const QString picture = picturePath("readouts_over_dense_program.png");
  // A zigzag of lines 0.5 mm apart over the whole stock.
  QByteArray program = "G21\nT1 M6\nG0 X0 Y0\n";
  for (int i = 0; i <= 200; ++i)
    program += "G1 X" + QByteArray::number(i % 2 ? 127 : 0) + " Y" + QByteArray::number(i * 0.5) + " F500\n";
  writeText(home.path() + "/dense.gcode", program);
  writeText(home.path() + "/script.txt",
            "show estimate\n"
            "wait planCard_0\n"
            "screenshot " + picture.toUtf8() + "\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({home.path() + "/dense.gcode"}, env, true);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(qmlProblems(result.log).isEmpty()) << qmlProblems(result.log).join('\n').toStdString();
  expectPicture(picture.toUtf8());
}

// On a screen of the window's own size the first window starts at the
// screen's corner, whole on screen, and not at the usual offset that would
// push its bottom and the SETTINGS tab off.
TEST_F(AppTest, TheFirstWindowFitsAScreenOfItsOwnSize) {
  writeText(home.path() + "/script.txt",
            "wait mainWindow x 0\n"
            "wait mainWindow y 0\n"
            "wait settings visible true\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
}

// Every controller type through the port hook, as its own kind of
// controller: connected, homed, a tool touched off and a short one-tool job
// run to its end, every move of it received once, in order.
namespace {

struct ControllerTypeCase {
  int type;
  // The machine model the controller reports (the simulator's model
  // switches all off), which the settings remember from earlier work.
  const char* model;
};

void PrintTo(const ControllerTypeCase& c, std::ostream* out) { *out << "type " << c.type; }

class ControllerTypeAppTest : public JourneyAppTest, public ::testing::WithParamInterface<ControllerTypeCase> {
 protected:
  // The journey's first slot: its cut takes long enough for the job's
  // clock to run, so that its end is announced.
  static QStringList shortJobMoves() { return programMoves().mid(0, 5); }
};

}  // namespace

TEST_P(ControllerTypeAppTest, ConnectsHomesAndRunsAShortJob) {
  const int type = GetParam().type;
  // The view has nothing to do with the controller and would take the cores.
  storeDisableViz(home.path(), true);
  QSettings(home.path() + "/config/Korvex Tools/Korvex Tools Bench Milling Machine Software.conf", QSettings::IniFormat)
      .setValue("millVersion", GetParam().model);
  const QByteArray done = picturePath(QStringLiteral("controller_type_%1_job_done.png").arg(type)).toUtf8();
  const QString program = home.path() + "/short.nc";
  writeText(program, "G21 G90\nT1 M6\n" + shortJobMoves().join('\n').toUtf8() + "\nM30\n");
  // The window takes no input while the program is read.
  const QByteArray script = "wait readingDialog visible false\n" + kHomeWithAToolToTheSummary +
                            kMillAllToTheCleanUpPrompt +
                            "screenshot " + done + "\n"
                            "quit\n";
  SimulatorRun how;
  how.options = timedScene();
  how.options.type = type;
  how.files = QStringList{program};
  QStringList received;
  how.received = &received;
  const AppRun result = runOnSimulator(script, how);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  // Opened as its own type.
  EXPECT_TRUE(result.log.contains(QStringLiteral("New machine! \"type %1 ").arg(type))) << result.log.toStdString();
  const int homing = int(received.indexOf(QRegularExpression("G28\\.2.*")));
  const int touchOff = int(received.indexOf(QRegularExpression("G38\\.[23]Z.*")));
  EXPECT_GE(homing, 0);
  EXPECT_GT(touchOff, homing);
  EXPECT_EQ(sentMoves(received), shortJobMoves()) << received.join('\n').toStdString();
  expectPicture(done);
}

INSTANTIATE_TEST_SUITE_P(Types, ControllerTypeAppTest,
                         ::testing::Values(ControllerTypeCase{1, "Mk1"}, ControllerTypeCase{2, "Mk2"},
                                           ControllerTypeCase{4, "Korvex_CNC"}, ControllerTypeCase{5, "Mk2"},
                                           ControllerTypeCase{6, "Mk3"},
                                           ControllerTypeCase{7, "Korvex_CNC_Noxel"}),
                         [](const ::testing::TestParamInfo<ControllerTypeCase>& info) {
                           return "Type" + std::to_string(info.param.type);
                         });

// A controller that sits in its boot loader, found through the port hook,
// goes to the firmware update wizard, not to the controller driver: the
// wizard opens by itself, takes the chosen image and writes it, every byte.
TEST_F(AppTest, AControllerInItsBootLoaderIsFlashedWithTheChosenImage) {
  const QString chosen = picturePath("firmware_chosen.png");
  const QString flashed = picturePath("firmware_flashed.png");
  // Sixteen pages of a SAM3X image: its stack in RAM, its reset vector in flash.
  const QString image = home.path() + "/new firmware.bin";
  ASSERT_EQ(QProcess::execute(MAKE_TEST_FIRMWARE, {image, "4096", "20088000", "00080101"}), 0);
  SambaSimulator sim{SambaSimulator::Options()};
  ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
  writeText(home.path() + "/script.txt",
            "wait firmwareUpdateWizard opened true\n"
            "wait bootLoaderText visible true\n"
            "click changeFirmwareButton\n"
            "choose " + image.toUtf8() + "\n"
            "wait newFirmwareText text " + image.toUtf8() + "\n"
            "screenshot " + chosen.toUtf8() + "\n"
            "call firmwareUpdateWizard startClicked\n"
            "wait successPage visible true\n"
            "screenshot " + flashed.toUtf8() + "\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  env.insert("ZENTRALOQ_TEST_PORT", sim.port() + ",3");
  const AppRun result = run({}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  EXPECT_FALSE(result.log.contains("New machine!")) << result.log.toStdString();
  sim.stop();
  QFile file(image);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  EXPECT_EQ(sim.flash().left(written.size()), written);
  // Started from its flash once written.
  EXPECT_TRUE(sim.events().contains("boot 1")) << sim.events().join('\n').toStdString();
  EXPECT_TRUE(sim.events().contains("reset")) << sim.events().join('\n').toStdString();
  for (const QString& path : {chosen, flashed}) {
    const QImage picture(path);
    ASSERT_FALSE(picture.isNull()) << path.toStdString();
    EXPECT_GT(colourCount(picture), 8);
  }
}

// Firmware files chosen for a running type 5 controller (a SAM3X board) are
// checked before anything reaches it: every file the boot loader would
// refuse is refused on the wizard's first page with its reason, and no
// restart is asked for. The valid image restarts the controller, and its
// leaving is not reported as an unplug or a power loss.
TEST_F(MachineAppTest, AFirmwareFileIsCheckedBeforeTheRunningControllerIsRestarted) {
  const QByteArray refused = picture("firmware_refused.png");
  const QByteArray restarting = picture("firmware_restarting.png");
  for (const QByteArray& name : {refused, restarting}) QFile::remove(QString::fromUtf8(name));
  const auto make = [&](const QString& name, const QStringList& arguments) {
    const QString path = home.path() + "/" + name;
    EXPECT_EQ(QProcess::execute(MAKE_TEST_FIRMWARE, QStringList{path} + arguments), 0);
    return path.toUtf8();
  };
  const QString text = home.path() + "/bad.bin";
  writeText(text, "not a firmware image\n");
  const QByteArray notFirmware = "The file is not firmware for this machine";
  const struct {
    QByteArray file;
    QByteArray reason;  // empty: taken
  } kRows[] = {
      {make("empty.bin", {"0", "20088000", "00080101"}), "The firmware file is empty"},
      {text.toUtf8(), notFirmware},
      {make("random.bin", {"307200", "9E3779B9", "7F4A7C15", "5"}), notFirmware},
      {make("too big.bin", {"524289", "20088000", "00080101"}), "Firmware is too big to fit on the machine"},
      {make("compact mill.bin", {"5000", "20460000", "00400201"}), notFirmware},
      {make("<new> #1.bin", {"4096", "20088000", "00080101"}), ""},
  };
  QByteArray script = "wait homeMachine visible true\n"
                      "click homeMachineCancel\n"
                      "wait stateMachine connected true\n"
                      "call updateFirmware trigger\n"
                      "wait firmwareUpdateWizard opened true\n";
  for (const auto& row : kRows) {
    script += "click changeFirmwareButton\n"
              "choose " + row.file + "\n"
              // The name as typed, not as a URL spells it.
              "wait newFirmwareText text " + row.file + "\n"
              "call firmwareUpdateWizard startClicked\n";
    if (!row.reason.isEmpty()) {
      script += "wait firmwareRefusalText text " + row.reason + ". Nothing was sent to your machine. "
                "Choose the firmware file made for it with Change...\n";
      if (row.file.endsWith("compact mill.bin")) script += "screenshot " + refused + "\n";
    }
  }
  script += "wait bootLoaderPage visible true\n"
            "wait stateMachine connected false\n"
            "screenshot " + restarting + "\n"
            "quit\n";
  QStringList received;
  SimulatorRun how;
  how.received = &received;
  // Its record of the restart may arrive after the application has seen it go.
  how.takenAfterExit = [](const QStringList& taken) { return taken.contains(R"({"flash":1})"); };
  const AppRun result = runOnSimulator(script, how);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  // Only the valid image restarted it, once.
  const QStringList restarts = received.filter(QRegularExpression(R"x("(flash|boot)")x"));
  EXPECT_EQ(restarts, QStringList{R"({"flash":1})"}) << received.join('\n').toStdString();
  EXPECT_FALSE(result.log.contains("no longer reachable")) << result.log.toStdString();
  EXPECT_FALSE(result.log.contains("was unplugged")) << result.log.toStdString();
  for (const QByteArray& name : {refused, restarting}) {
    const QImage shot(QString::fromUtf8(name));
    ASSERT_FALSE(shot.isNull()) << name.toStdString();
    EXPECT_GT(colourCount(shot), 8);
  }
}

// The view after the controller went away: the machine, its bed and the
// stock stay drawn as they were while it was connected (its unknown position
// once carried them and the cameras out of the picture).
TEST_F(MachineAppTest, TheViewKeepsTheMachineAndTheStockAfterTheControllerGoes) {
  const QByteArray connected = picture("view_connected.png");
  const QByteArray disconnected = picture("view_disconnected.png");
  for (const QByteArray& name : {connected, disconnected}) QFile::remove(QString::fromUtf8(name));
  const QByteArray script = "wait homeMachine visible true\n"
                            "click homeMachineCancel\n"
                            "wait stateMachine connected true\n"
                            "screenshot " + connected + "\n"
                            "wait stateMachine connected false\n"
                            "screenshot " + disconnected + "\n"
                            "quit\n";
  bool unplugged = false;
  SimulatorRun how;
  how.during = [&](RecordingSimulator& sim) {
    if (!unplugged && QFile::exists(QString::fromUtf8(connected))) unplugged = sim.command("unplug");
  };
  const AppRun result = runOnSimulator(script, how);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(result.log.contains("unplugged")) << result.log.toStdString();
  const QImage before(QString::fromUtf8(connected));
  const QImage after(QString::fromUtf8(disconnected));
  ASSERT_FALSE(before.isNull() || after.isNull());
  EXPECT_GT(stockBlueCount(before), 200);
  EXPECT_GT(stockBlueCount(after), 200);
  EXPECT_GT(colourCount(after), 8);
}

namespace {

// A panel of pads on a 2.54 mm grid joined by traces in rows, as the top
// copper of a board width x height mm.
QByteArray padPanel(double width, double height) {
  auto n = [](double v) { return QByteArray::number(qRound64(v * 1e6)); };
  QByteArray text = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,1.2*%\n%ADD11C,0.3*%\nG01*\nD10*\n";
  std::vector<double> xs, ys;
  for (double x = 1; x < width - 1; x += 2.54) xs.push_back(x);
  for (double y = 1; y < height - 1; y += 2.54) ys.push_back(y);
  for (double y : ys)
    for (double x : xs) text += "X" + n(x) + "Y" + n(y) + "D03*\n";
  text += "D11*\n";
  for (size_t row = 0; row < ys.size(); ++row)
    for (size_t k = 0; k + 1 < xs.size(); k += 2)
      text += "X" + n(xs[k]) + "Y" + n(ys[row]) + "D02*\nX" + n(xs[k + 1]) + "Y" +
              n(ys[row] + (row % 2 ? 1.27 : 0)) + "D01*\n";
  return text + "M02*\n";
}

}  // namespace

// The top copper is a named pipe that the test fills only once the driver
// has taken a picture after the layer dialog's OK: the window must keep
// drawing while the board is read, or the picture (and the board) never
// come. Planning then shows its progress rising through many steps.
TEST_F(AppTest, ABoardIsReadWithTheWindowDrawingAndPlannedWithRisingProgress) {
  const QString reading = picturePath("board_while_reading.png");
  const QString planned = picturePath("board_planned.png");
  ASSERT_TRUE(QDir(home.path()).mkdir("panel"));
  const QString top = home.path() + "/panel/panel.gtl";
  ASSERT_EQ(::mkfifo(QFile::encodeName(top).constData(), 0600), 0);
  writeText(home.path() + "/script.txt",
            "wait gerberFilePicker opened true\n"
            "click gerberPickerOk\n"
            "screenshot " + reading.toUtf8() + "\n"
            "wait gerberFilePicker visible false\n"
            // The window takes no input while the board is read.
            "wait readingDialog visible false\n"
            "click estimate\n"
            "wait estimatePanel visible true\n"
            "wait planCard_0\n"
            "watch generationProgress text\n"
            "click genAllPlansButton\n"
            "wait generationProgress text GCode Generating progress: 100%\n"
            "screenshot " + planned.toUtf8() + "\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  // Planning the panel is one long wait, longer still on a loaded machine.
  env.insert("ZENTRALOQ_TEST_WAIT_LIMIT_S", "240");
  bool written = false;
  const auto fillPipe = [&] {
    if (written || !QFileInfo::exists(reading)) return;
    written = true;
    // The reader is waiting at the other end by now.
    QFile pipe(top);
    ASSERT_TRUE(pipe.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray board = padPanel(80, 50);
    ASSERT_EQ(pipe.write(board), board.size());
  };
  const AppRun result = run({top}, env, true, "1920x1080x24", fillPipe, 300000);
  EXPECT_TRUE(written) << "no picture while the board was being read";
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(qmlProblems(result.log).isEmpty()) << qmlProblems(result.log).join('\n').toStdString();

  // The last run, from its 1 %: every value above the one before, to 100.
  const QStringList shown = watchedValues(result.log, "generationProgress", "text");
  const int start = shown.lastIndexOf("GCode Generating progress: 1%");
  ASSERT_GE(start, 0) << shown.join('\n').toStdString();
  std::vector<int> values;
  for (const QString& text : shown.mid(start))
    values.push_back(text.section(": ", 1).chopped(1).toInt());
  EXPECT_EQ(values.back(), 100) << shown.join('\n').toStdString();
  EXPECT_TRUE(std::adjacent_find(values.begin(), values.end(), std::greater_equal<int>()) == values.end())
      << shown.join('\n').toStdString();
  EXPECT_GE(values.size(), 10u) << shown.join('\n').toStdString();
  for (const QString& path : {reading, planned}) {
    const QImage image(path);
    ASSERT_FALSE(image.isNull()) << path.toStdString();
    EXPECT_GT(colourCount(image), 8) << path.toStdString();
  }
}

namespace {

// A bundle of that many G-code plans, each the program the Python
// expression gives, plan i mapping its tools as the expression of tools
// gives (in terms of i and n); true when it was written.
bool writeGCodeBundle(const QString& path, int plans, const QString& program, const QString& tools = "{}") {
  QProcess zip;
  const QString python = QString::fromStdString(test_support::python_program());
  zip.start(python, {"-c",
                     "import json, sys, zipfile\n"
                     "n = " + QString::number(plans) + "\n"
                     "program = " + program + "\n"
                     "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                     "  for i in range(n):\n"
                     "    z.writestr('plan-files/part%d.gcode' % i, program)\n"
                     "  z.writestr('meta.json', json.dumps({'version': 1, 'plans': [\n"
                     "    {'files': ['part%d.gcode' % i], 'tools': " + tools + "} for i in range(n)]}))\n",
                     path});
  return zip.waitForFinished(30000) && zip.exitStatus() == QProcess::NormalExit && zip.exitCode() == 0;
}

}  // namespace

// A bundle of many plans opens behind its progress dialog, which counts
// every plan in turn and closes when the last one is listed.
TEST_F(AppTest, ABundleOfManyPlansOpensBehindItsProgressDialog) {
  const QString during = picturePath("bundle_opening.png");
  const QString opened = picturePath("bundle_opened.png");
  constexpr int kPlans = 30;
  ASSERT_TRUE(writeGCodeBundle(home.path() + "/many.kxp", kPlans,
                               "'G21 G90\\nT1 M6\\nM3 S10000\\n' + ''.join('G1 X%d Y%d Z-0.1 F300\\n' % "
                               "(k % 20, k // 20) for k in range(100)) + 'M30\\n'"));
  writeText(home.path() + "/script.txt",
            "watch bundleProgressText text\n"
            "screenshot " + during.toUtf8() + "\n"
            "wait bundleProgressDialog visible false\n"
            "click estimate\n"
            "wait estimatePanel visible true\n"
            "wait planCard_" + QByteArray::number(kPlans - 1) + "\n"
            "screenshot " + opened.toUtf8() + "\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  const AppRun result = run({home.path() + "/many.kxp"}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(qmlProblems(result.log).isEmpty()) << qmlProblems(result.log).join('\n').toStdString();
  // Watched before the bundle opens: each plan counted in turn, then closed.
  QStringList expected{"Making plan 0 of 0\u2026"};
  for (int k = 1; k <= kPlans; ++k) expected << QString("Making plan %1 of %2\u2026").arg(k).arg(kPlans);
  expected << "Making plan 0 of 0\u2026";
  EXPECT_EQ(watchedValues(result.log, "bundleProgressText", "text"), expected) << result.log.toStdString();
  for (const QString& path : {during, opened}) {
    const QImage image(path);
    ASSERT_FALSE(image.isNull()) << path.toStdString();
    EXPECT_GT(colourCount(image), 8) << path.toStdString();
  }
}

// What FILE SETUP sums over all plans is worked out once a bundle is open,
// not lost while it opens: twelve plans of one feed move, each estimated at
// 2 min 48 s, sum to 33 min 36 s, and the tool that only the last plan
// brings (the library's 1/4" flat end mill) makes the page complete.
TEST_F(AppTest, AnOpenedBundleEstimatesAllItsPlans) {
  constexpr int kPlans = 12;
  ASSERT_TRUE(writeGCodeBundle(home.path() + "/twelve.kxp", kPlans, "'G21 G91\\nT1 M6\\nG1 X100 F60\\nM30\\n'",
                               "{'1': '{706639E2-1ED3-48BE-A210-64EA9B6CCC90}'} if i == n - 1 else {}"));
  writeText(home.path() + "/script.txt",
            "wait bundleProgressDialog visible false\n"
            "wait millingTime totalSeconds " + QByteArray::number(kPlans * 168) + "\n"
            "wait estimatePanel complete true\n"
            "wait planningBusy running false\n"
            "quit\n");
  const AppRun result = run({home.path() + "/twelve.kxp"}, drivenEnvironment(), true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(qmlProblems(result.log).isEmpty()) << qmlProblems(result.log).join('\n').toStdString();
}

// A large STL model opens while the window keeps drawing: the view reports
// reading it (its busy indicator turns) from one frame and the model shown
// at a later one, then draws it in the stock.
TEST_F(AppTest, ALargeModelIsReadBesideTheFramesAndThenDrawn) {
  const QString shown = picturePath("stl_model_shown.png");
  const QString model = home.path() + "/relief.stl";
  {
    // Waves as high as a fifth of the width, 500,000 facets, 25 MB.
    test_support::BinaryStlWriter stl(model.toStdString());
    const auto point = [](int i, int j, float (&p)[3]) {
      p[0] = float(i);
      p[1] = float(j);
      p[2] = float(50 + 50 * std::sin(i * 0.03) * std::cos(j * 0.02));
    };
    float a[3], b[3], c[3], d[3];
    for (int j = 0; j < 500; j++)
      for (int i = 0; i < 500; i++) {
        point(i, j, a), point(i + 1, j, b), point(i + 1, j + 1, c), point(i, j + 1, d);
        stl.facet(a, b, c);
        stl.facet(a, c, d);
      }
  }
  writeText(home.path() + "/script.txt",
            "watch millScene loadingModels\n"
            "watch planningBusy running\n"
            "click estimate\n"
            "wait estimatePanel visible true\n"
            "click openFileButton\n"
            "choose " + model.toUtf8() + "\n"
            "wait millScene shownModels 1\n"
            "wait millScene loadingModels false\n"
            "screenshot " + shown.toUtf8() + "\n"
            "quit\n");
  const AppRun result = run({}, drivenEnvironment(), true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(qmlProblems(result.log).isEmpty()) << qmlProblems(result.log).join('\n').toStdString();
  EXPECT_EQ(watchedValues(result.log, "millScene", "loadingModels"), QStringList({"false", "true", "false"}))
      << result.log.toStdString();
  // The view's busy indicator turns while the model is read.
  EXPECT_EQ(watchedValues(result.log, "planningBusy", "running"), QStringList({"false", "true", "false"}))
      << result.log.toStdString();
  const QImage image(shown);
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(colourCount(image), 8);
}

// Quitting while a read is held at the test gate ends the process, with exit
// code 0 and no crash: a quit must neither wait for the read nor leave it to
// run on into what the shutdown destroyed. The gate is never opened. One
// entry per kind of read, so that ctest runs them side by side.
struct HeldReadCase {
  const char* name;
  // Writes the file into the home folder; its path, named on the command line.
  std::function<QString(const QString& home)> write;
  QByteArray script;
};

void PrintTo(const HeldReadCase& c, std::ostream* out) { *out << c.name; }

class HeldReadAppTest : public AppTest, public ::testing::WithParamInterface<HeldReadCase> {};

TEST_P(HeldReadAppTest, QuittingDuringAHeldReadEndsTheProcess) {
  const HeldReadCase& c = GetParam();
  const QString file = c.write(home.path());
  ASSERT_FALSE(file.isEmpty());
  QDir().mkpath(home.path() + "/config/Korvex Tools");
  writeText(home.path() + "/config/Korvex Tools/Korvex Tools Bench Milling Machine Software.conf",
            "[General]\nmillVersion=Korvex_CNC\n");
  writeText(home.path() + "/gate", "held\n");
  writeText(home.path() + "/script.txt", c.script);
  QProcessEnvironment env = drivenEnvironment();
  env.insert("ZENTRALOQ_TEST_GATE", home.path() + "/gate");
  const AppRun result = run({file}, env, true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(result.log.contains("Test driver: quit")) << result.log.toStdString();
  // The quit stopped the read: nothing of it is reported as a failure.
  EXPECT_TRUE(warnings(result.log).filter("could not").isEmpty()) << result.log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EachRead, HeldReadAppTest,
    ::testing::Values(
        // The plan reads its model for its fit.
        HeldReadCase{"ModelRead",
                     [](const QString& home) {
                       test_support::write_height_field_stl((home + "/relief.stl").toStdString(), 20, 20);
                       return home + "/relief.stl";
                     },
                     "wait readingDialog visible true\nquit\n"},
        HeldReadCase{"BoardRead",
                     [](const QString& home) {
                       return QFile::copy(EAGLE_BOARD_FIXTURE, home + "/board.brd") ? home + "/board.brd" : QString();
                     },
                     "wait readingDialog visible true\nquit\n"},
        HeldReadCase{"ProgramRead",
                     [](const QString& home) {
                       QFile file(home + "/part.gcode");
                       if (!file.open(QIODevice::WriteOnly)) return QString();
                       file.write("G21\nT1 M6\nG0 X1 Y1\nG1 X20 Y10 F300\n");
                       return file.fileName();
                     },
                     "wait readingDialog visible true\nquit\n"},
        HeldReadCase{"BundleOpening",
                     [](const QString& home) {
                       return writeGCodeBundle(home + "/two.kxp", 2, "'G21 G91\\nT1 M6\\nG1 X10 F60\\nM30\\n'")
                                  ? home + "/two.kxp"
                                  : QString();
                     },
                     "wait bundleProgressDialog visible true\nquit\n"}),
    [](const ::testing::TestParamInfo<HeldReadCase>& info) { return info.param.name; });

// A design file whose read takes longer than a moment is named in a
// progress dialog while the window waits for it (pictured); the dialog
// closes once the read is done and the plan is listed.
TEST_F(AppTest, ADesignFileBeingReadIsNamedInAProgressDialog) {
  const QString reading = picturePath("design_file_reading.png");
  ASSERT_TRUE(QFile::copy(EAGLE_BOARD_FIXTURE, home.path() + "/board.brd"));
  const QString gate = home.path() + "/gate";
  writeText(gate, "held\n");
  writeText(home.path() + "/script.txt",
            "wait readingText text Reading \u201cboard.brd\u201d\u2026\n"
            "wait readingDialog visible true\n"
            "screenshot " + reading.toUtf8() + "\n"
            // The test opens the gate once the picture is taken.
            "wait readingDialog visible false\n"
            "show estimate\n"
            "wait planCard_0\n"
            "quit\n");
  QProcessEnvironment env = drivenEnvironment();
  env.insert("ZENTRALOQ_TEST_GATE", gate);
  const AppRun result = run({home.path() + "/board.brd"}, env, true, "1920x1080x24", [&] {
    if (QFileInfo(reading).size() > 0) QFile::remove(gate);
  });
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_TRUE(qmlProblems(result.log).isEmpty()) << qmlProblems(result.log).join('\n').toStdString();
  const QImage image(reading);
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(colourCount(image), 8);
}

// The panel computer without the 3D view: a CONTROL button brings the
// control screen back while it is hidden or covered, Ctrl+I in the main
// window brings a covered one forward instead of hiding it, and a plan that
// cannot be milled yet says why on the RUNNING JOB page, with the way to the
// main window where it is set up; SUMMARY says it there (pictured).
TEST_F(AppTest, PanelComputerWithoutTheViewOffersTheWayBackAndTheReason) {
  {
    QSettings settings(home.path() + "/config/Korvex Tools/Korvex Tools Bench Milling Machine Software.conf",
                       QSettings::IniFormat);
    settings.setValue("v0/panel/builtInComputer", true);
    settings.setValue("v0/updates/versionHost", "127.0.0.1:9");  // Nothing listens: no outside traffic.
  }
  storeDisableViz(home.path(), true);
  const QString design = home.path() + "/part.nc";
  writeText(design, "G21 G90\nT1 M6\nG0 Z2\nG1 Z-0.5 F100\nG1 X5 Y5 F300\nG0 Z2\nM30\n");
  const QString hidden = picturePath("panel_no_view_control_hidden.png");
  const QString held = picturePath("panel_running_job_held.png");
  for (const QString& picture : {hidden, held}) QFile::remove(picture);
  writeText(home.path() + "/script.txt",
            "wait contentViewLoader active false\n"
            "wait controlWindow visible true\n"
            "wait controlWindow inFront true\n"
            "wait showControlButton visible false\n"
            // Covered by the main window: offered back, and Ctrl+I brings it forward.
            "call mainWindow requestActivate\n"
            "wait controlWindow inFront false\n"
            "wait showControlButton visible true\n"
            "key Ctrl+I\n"
            "wait controlWindow inFront true\n"
            "wait controlWindow visible true\n"
            "wait showControlButton visible false\n"
            // Hidden: the button brings it back.
            "call controlWindow hide\n"
            "wait showControlButton visible true\n"
            "screenshot " + hidden.toUtf8() + "\n"
            "click showControlButton\n"
            "wait controlWindow inFront true\n"
            // A plan whose tool is not chosen yet.
            "click controlOpenFile\n"
            "choose " + design.toUtf8() + "\n"
            "wait controlContinue visible true\n"
            "click controlContinue\n"
            "wait controlRunHeldBy visible true\n"
            "watch controlRunHeldBy text\n"
            "wait controlRunJob enabled false\n"
            "screenshot " + held.toUtf8() + " controlWindow\n"
            "click controlShowMainWindow\n"
            "wait estimatePanel visible true\n"
            "wait showControlButton visible true\n"
            "click summaryRun\n"
            "wait millAllHeldBy visible true\n"
            "watch millAllHeldBy text\n"
            "quit\n");
  const AppRun result = run({}, drivenEnvironment(), true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  // Each names the plan; the control screen that its tool is to be chosen.
  for (const char* reason : {"controlRunHeldBy text = Choose a milling tool for \u201cpart\\.nc\u201d",
                             "millAllHeldBy text = .*\u201cpart\\.nc\u201d"})
    EXPECT_TRUE(result.log.contains(QRegularExpression(QString::fromUtf8(reason))))
        << reason << "\n" << result.log.toStdString();
  expectPicture(hidden.toUtf8());
  expectPicture(held.toUtf8());
}

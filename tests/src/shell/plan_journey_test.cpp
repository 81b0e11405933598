// Whole jobs of generated plans through the real binary on the simulated
// controller: a design opened as a person opens it, planned, cut with only
// the plan's own tools, to the clean-up prompt. The program the plan holds
// (saved with the workspace) must reach the controller whole, once and in
// order.
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "../documents/zip_entries.h"
#include "../plans/gerber_files.h"
#include "app_runner.h"
#include "support/stl_writer.h"

namespace {

struct PlanJourneyCase {
  const char* name;
  // Writes the design into the folder; the files named on the command line.
  std::function<QStringList(const QDir&)> writeDesign;
  // The steps that answer what the opened design asks first (the homing
  // prompt waits for them), and those that bring the plan to the file
  // setup page's first card.
  QByteArray answer;
  QByteArray open;
  // MILL SINGLE FILE on the plan's summary card instead of MILL ALL.
  bool singleFile = false;
  // How often the job changes its tool (the first is installed at its start).
  int toolChanges = 0;
  // Where the plan is placed on the stock (PLAN SETUP), when not at its corner.
  QByteArray place;
};

void PrintTo(const PlanJourneyCase& c, std::ostream* out) { *out << c.name; }

// A board of two pads joined by a trace, two holes and its outline.
QStringList writeBoard(const QDir& dir) {
  writeFile(dir, "board.gtl", gerberRects({{4, 4, 8, 8}, {16, 4, 20, 8}, {8, 5.5, 16, 6.5}}));
  const QByteArray outline = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nG01*\n"
                             "X0Y0D02*\nX24000000Y0D01*\nX24000000Y12000000D01*\nX0Y12000000D01*\nX0Y0D01*\nM02*\n";
  writeFile(dir, "board.gko", outline);
  writeFile(dir, "board.drl", excellonHits(0.8, {{6, 6}, {18, 6}}));
  return {dir.filePath("board.gtl")};
}

// One side of copper: two pads joined by a wire, a hole, a plain outline.
QStringList writeEagleBoard(const QDir& dir) {
  writeFile(dir, "relay.brd", R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE eagle SYSTEM "eagle.dtd">
<eagle version="9.6.2">
<drawing>
<layers>
<layer number="1" name="Top" color="4" fill="1" visible="yes" active="yes"/>
<layer number="20" name="Dimension" color="24" fill="1" visible="yes" active="yes"/>
</layers>
<board>
<plain>
<wire x1="0" y1="0" x2="24" y2="0" width="0.2" layer="20"/>
<wire x1="24" y1="0" x2="24" y2="12" width="0.2" layer="20"/>
<wire x1="24" y1="12" x2="0" y2="12" width="0.2" layer="20"/>
<wire x1="0" y1="12" x2="0" y2="0" width="0.2" layer="20"/>
<wire x1="6" y1="6" x2="18" y2="6" width="0.6" layer="1"/>
<rectangle x1="4" y1="4" x2="8" y2="8" layer="1"/>
<rectangle x1="16" y1="4" x2="20" y2="8" layer="1"/>
<hole x="12" y="9" drill="1"/>
</plain>
<libraries/>
<elements/>
<signals/>
</board>
</drawing>
</eagle>
)");
  return {dir.filePath("relay.brd")};
}

// A filled square with a notch 4.5 mm wide, which the drawing's large tool
// (1/4") cannot reach into and its small one (1/8") can.
QStringList writeDrawing(const QDir& dir) {
  writeFile(dir, "badge.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="10mm" viewBox="0 0 10 10">
  <path d="M0 0 H10 V10 H7.25 V4 H2.75 V10 H0 Z" fill="black"/>
</svg>
)");
  return {dir.filePath("badge.svg")};
}

// A low square pyramid on an 8 mm base, 1 mm high.
QStringList writeRelief(const QDir& dir) {
  const QString path = dir.filePath("pyramid.stl");
  test_support::write_pyramid_stl(path.toStdString(), 8, 8, 1);
  return {path};
}

// The window takes no input while a design is read.
const QByteArray kListed = "wait readingDialog visible false\n"
                           "click estimate\n"
                           "wait estimatePanel visible true\n"
                           "wait planCard_0\n";

// Drawings and reliefs are fitted to the stock: at their own size their
// programs stay short.
const QByteArray kOwnSize = "type scale 100\n";

// The board's outline and drill file, found beside its copper, taken.
const QByteArray kBoardLayers = "wait gerberFilePicker opened true\n"
                                "wait gerberLayerPath_2 text board.gko\n"
                                "wait gerberLayerPath_3 text board.drl\n"
                                "click gerberPickerOk\n"
                                "wait gerberFilePicker visible false\n";

// Engraved only: its cut-out, at the full depth of the stock, is long.
PlanJourneyCase drawingCase() {
  return {"DrawingWithASecondTool", writeDrawing, {}, kListed + kOwnSize + "click cutCutout\n", false, 1, {}};
}

// A new hole from the conversational palette (NEW CAM), its card listed.
const QByteArray kNewHole = "click estimate\n"
                            "wait estimatePanel visible true\n"
                            "click newCamButton\n"
                            "wait convCamDialog visible true\n"
                            "click convCam_holeUsingHelixing\n"
                            "wait planCard_0\n"
                            "wait convCamDialog visible false\n";
// The hole is centred on the plan's origin: all of it on the stock.
const QByteArray kHoleOnTheStock = "type planOffsetX 20\ntype planOffsetY 20\n";

std::vector<PlanJourneyCase> journeyCases() {
  // Shallow: a short helix.
  const QByteArray hole = kNewHole + "type holeDepth 1\n";
  // Its own text, as the palette makes it.
  const QByteArray text = "click estimate\n"
                          "wait estimatePanel visible true\n"
                          "click newCamButton\n"
                          "wait convCamDialog visible true\n"
                          "click convCam_text\n"
                          "wait planCard_0\n"
                          "wait convCamDialog visible false\n";
  const auto noDesign = [](const QDir&) { return QStringList(); };
  return {
      {"GerberBoardWithOutlineAndDrills", writeBoard, kBoardLayers, kListed, false, false, {}},
      {"EagleBoardAlone", writeEagleBoard, {}, kListed, true, false, {}},
      drawingCase(),
      {"Relief", writeRelief, {}, kListed + kOwnSize, false, false, {}},
      {"NewCamHole", noDesign, {}, hole, false, false, kHoleOnTheStock},
      {"NewCamText", noDesign, {}, text, false, 0, {}},
  };
}

// The work offset a job sets before its program (G10 L2 P2 X… Y… Z…).
QStringList workOffsets(const QStringList& received) { return received.filter(QRegularExpression("^G10L2P2")); }

// The cached program of the bundle's one generated plan, line by line.
QStringList savedProgram(const QString& bundle) {
  QuaZip zip(bundle);
  if (!zip.open(QuaZip::mdUnzip)) return {};
  QStringList lines;
  for (const QString& name : zip.getFileNameList()) {
    if (!name.startsWith("plan-files/") || !name.endsWith(".gcode")) continue;
    zip.setCurrentFile(name);
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) return {};
    lines << QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  return lines;
}

// The bundle's description of its workspace; empty when it has none.
QJsonObject savedMeta(const QString& bundle) {
  QuaZip zip(bundle);
  if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile("meta.json")) return {};
  QuaZipFile file(&zip);
  return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// The steps that install the plan's tool and touch it off, as the job asks.
const QByteArray kInstallAndTouchOff = "wait toolInstallWizard currentIndex 7\n"
                                       "call toolInstallWizard nextClicked\n"
                                       "wait toolInstallWizardPage3 visible true\n"
                                       "wait toolInstallWizard forceMachineControlOpen true\n"
                                       "call toolInstallWizard startClicked\n";

// Homing, once the design on the command line has been read (the window
// takes no input meanwhile).
const QByteArray kHome = "wait readingDialog visible false\n"
                         "wait homeMachine visible true\n"
                         "click homeMachineStart\n"
                         "wait stateMachine idle true\n";

// A workspace on the command line opened, the machine homed and the plans'
// cards listed (the window takes no input while the bundle opens).
const QByteArray kBundleListed = "wait homeMachine visible true\n"
                                 "wait bundleProgressDialog visible false\n" + kHome +
                                 "click estimate\n"
                                 "wait estimatePanel visible true\n"
                                 "wait planCard_0\n";

// The journeys' runs: a case's design planned, saved, reopened and milled.
class PlanJourneys : public JourneyAppTest {
 protected:
  QString bundle() const { return home.path() + "/job.kxp"; }

  // The pictures of one run, named after the case and the step.
  static QStringList pictures(const PlanJourneyCase& c, const char* run, const QStringList& steps) {
    QStringList paths;
    for (const QString& step : steps)
      paths << picturePath(QStringLiteral("plan_journey_%1_%2%3.png").arg(QString::fromLatin1(c.name), run, step));
    return paths;
  }

  // From the summary page to the clean-up prompt: MILL (ALL or SINGLE
  // FILE), the plan's tools installed as the job asks, the job's dialog
  // pictured once the job's clock has run (see runPacedJob), each tool
  // change the job makes.
  static QByteArray millToTheCleanUpPrompt(const PlanJourneyCase& c, const QString& summaryPicture,
                                           const QString& jobPicture, const QString& cleanUpPicture) {
    QByteArray script = "wait summaryRunPanel visible true\n"
                        "wait summaryCard_0\n"
                        "wait millAllButton enabled true\n"
                        "screenshot " + summaryPicture.toUtf8() + "\n" +
                        (c.singleFile ? "click millSingleFileButton\n" : "click millAllButton\n") +
                        // An out-of-date plan would ask first.
                        "wait confirmDialog visible true\n"
                        "call confirmDialog accept\n" + kInstallAndTouchOff +
                        "wait jobStatusDialog visible true\n"
                        // Only a job that took time asks for the clean-up.
                        "wait runningJobState queryCleanup true\n"
                        "screenshot " + jobPicture.toUtf8() + "\n";
    for (int change = 0; change < c.toolChanges; ++change)
      script += "wait toolInstallWizard visible false\n"
                "wait toolInstallWizard visible true\n" + kInstallAndTouchOff +
                "wait pauseButton text RESUME JOB\n"
                // Held for a while after the last resume.
                "wait pauseButton enabled true\n"
                "click pauseButton\n";
    return script + "wait queryCleanupDialog visible true\n"
                    "screenshot " + cleanUpPicture.toUtf8() + "\n"
                    "quit\n";
  }

  // A run on the timed scene with the design files on the command line,
  // the controller far faster than real time. The job is checked at the
  // controller, not in the view, which would take the cores of a small
  // machine from the streaming.
  SimulatorRun journeyRun(const QStringList& files) const {
    storeDisableViz(home.path(), true);
    SimulatorRun how;
    how.options = timedScene();
    how.options.speed = kFast;
    if (adjustScene) adjustScene(how.options);
    how.files = files;
    how.waitLimitS = kWholeJobWaitLimitS;
    return how;
  }
  // Changes a test makes to the journey's scene.
  std::function<void(SimulatedController::Options&)> adjustScene;

  // Runs the script on the journey's scene; what the controller received
  // comes back. From the program's first line on (the tool installed and
  // touched off before it still go fast), the controller moves at a pace no
  // job of the journeys outlasts its clock's first second at, however fast
  // the machine: the job's clock has run before its end, as the clean-up
  // prompt needs. Once the job is pictured, it goes fast again.
  QStringList runPacedJob(const QByteArray& script, const QStringList& files, const QString& jobPicture,
                          QString* log = nullptr) {
    SimulatorRun how = journeyRun(files);
    bool slowed = false, hastened = false;
    how.before = [&](RecordingSimulator& sim) { slowed = sim.command("speed " + QString::number(kSlow) + " from N"); };
    how.during = [&](RecordingSimulator& sim) {
      if (alsoDuring) alsoDuring(sim);
      if (slowed && !hastened && QFile::exists(jobPicture)) hastened = sim.command("speed " + QString::number(kFast));
    };
    if (pluggedLater) {
      how.throughLink = true;
      how.pluggedLater = true;
    }
    QStringList received;
    how.received = &received;
    const AppRun result = runOnSimulator(script, how);
    EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
    EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
    EXPECT_TRUE(slowed && hastened);
    if (log) *log = result.log;
    return received;
  }
  // For runPacedJob: the controller is plugged in by alsoDuring, which the
  // run calls now and then.
  bool pluggedLater = false;
  std::function<void(RecordingSimulator&)> alsoDuring;
  static constexpr double kFast = 1000;
  static constexpr double kSlow = 2;

  // Every line of the program once, in order, numbered as the plan numbers
  // it; a tool more for each tool change.
  static void expectWholeProgram(const QStringList& received, const QStringList& program, int toolChanges) {
    ASSERT_FALSE(program.isEmpty());
    EXPECT_EQ(received.filter(QRegularExpression("^N\\d+ ")).join('\n').toStdString(),
              program.join('\n').toStdString());
    QSet<QString> tools;
    for (const QString& line : program)
      if (const auto m = QRegularExpression("M06 (T\\d+)").match(line); m.hasMatch()) tools << m.captured(1);
    EXPECT_EQ(tools.size(), toolChanges + 1) << program.join('\n').toStdString();
  }
};

class PlanJourneyTest : public PlanJourneys, public ::testing::WithParamInterface<PlanJourneyCase> {
 protected:
  // The case's design planned, placed and saved as bundle() in a run of its
  // own, pictured on PLAN SETUP: the program the bundle holds.
  QStringList saveThePlacedWorkspace(const PlanJourneyCase& c, const QString& savedPicture) {
    const QByteArray save = c.answer + kHome + c.open +
                            "click genAllPlansButton\n"
                            "wait generationProgress text GCode Generating progress: 100%\n"
                            "click estimateNext\n"
                            "wait millingJobSetupPanel visible true\n" + c.place +
                            "screenshot " + savedPicture.toUtf8() + "\n"
                            "call savePlans trigger\n"
                            "choose " + bundle().toUtf8() + "\n"
                            "quit\n";
    const AppRun saved = runOnSimulator(save, journeyRun(c.writeDesign(QDir(home.path()))));
    EXPECT_EQ(saved.exitCode, 0) << saved.log.toStdString();
    return savedProgram(bundle());
  }
};

// The reopened workspace's plan listed, ready as it was saved: generated,
// at 100 %.
const QByteArray kReopenedListed = kBundleListed +
                                   "wait generationProgress visible true\n"
                                   "wait generationProgress text GCode Generating progress: 100%\n"
                                   "wait planCard_0 planGenIsDone true\n";

}  // namespace

// Homed, the design opened and planned with the plan's own tools (only the
// first slot is required), the workspace saved, the job started without a
// tool installed: it installs the plan's first tool, cuts, changes to the
// second where the program needs it, and ends at the clean-up prompt.
TEST_P(PlanJourneyTest, CutsThePlansWholeProgramToTheCleanUpPrompt) {
  const PlanJourneyCase& c = GetParam();
  const QStringList shots = pictures(c, "", {"1_tool_list", "2_summary", "3_job", "4_clean_up"});
  const QByteArray script = c.answer + kHome + c.open +
                            "click genAllPlansButton\n"
                            "wait generationProgress text GCode Generating progress: 100%\n"
                            "screenshot " + shots[0].toUtf8() + "\n"
                            "call savePlans trigger\n"
                            "choose " + bundle().toUtf8() + "\n"
                            "click estimateNext\n"
                            "wait millingJobSetupPanel visible true\n" + c.place +
                            "click planSetupNext\n" + millToTheCleanUpPrompt(c, shots[1], shots[2], shots[3]);

  const QStringList received = runPacedJob(script, c.writeDesign(QDir(home.path())), shots[2]);

  const QStringList program = savedProgram(bundle());
  ASSERT_FALSE(program.isEmpty()) << "no program in " << bundle().toStdString();
  expectWholeProgram(received, program, c.toolChanges);
  for (const QString& path : shots) expectPicture(path.toUtf8());
}

// The workspace planned, placed and saved in a first run; a second run opens
// it from the command line: the plan is ready as it was saved. With the view,
// its card shows it generated and the estimate its time; without, it mills
// without generating, and the controller receives exactly the program the
// bundle holds. A board from Gerber files, whose program a bundle does not
// restore, is planned again by itself on opening; planned from the same
// files and settings, its program is the one saved. The two reopenings are
// two entries, so that ctest runs them side by side.
TEST_P(PlanJourneyTest, AReopenedWorkspaceShowsItsPlanGeneratedAndItsTime) {
  const PlanJourneyCase& c = GetParam();
  const QStringList shots = pictures(c, "reopened_shown_", {"1_saved", "2_estimate"});
  ASSERT_FALSE(saveThePlacedWorkspace(c, shots[0]).isEmpty()) << "no program in " << bundle().toStdString();

  // A run with the view, and no more, as the software renderer would draw
  // it on the cores that stream the job.
  SimulatorRun withView = journeyRun({bundle()});
  storeDisableViz(home.path(), false);
  const AppRun shown = runOnSimulator(kReopenedListed + "watch millingTime millTime\n"
                                                        "screenshot " + shots[1].toUtf8() + "\n"
                                                        "quit\n",
                                      withView);
  EXPECT_EQ(shown.exitCode, 0) << shown.log.toStdString();
  EXPECT_EQ(qmlProblems(shown.log), QStringList()) << shown.log.toStdString();
  EXPECT_GT(watchedValues(shown.log, "millingTime", "millTime").value(0).toDouble(), 0) << shown.log.toStdString();
  for (const QString& path : shots) expectPicture(path.toUtf8());
}

TEST_P(PlanJourneyTest, AReopenedWorkspaceIsMilledWithoutGeneratingAgain) {
  const PlanJourneyCase& c = GetParam();
  const QStringList shots = pictures(c, "reopened_", {"1_saved", "3_summary", "4_job", "5_clean_up"});
  const QStringList program = saveThePlacedWorkspace(c, shots[0]);
  ASSERT_FALSE(program.isEmpty()) << "no program in " << bundle().toStdString();

  // Opened again and milled as it stands.
  const QByteArray reopen = kReopenedListed +
                            "click estimateNext\n"
                            "wait millingJobSetupPanel visible true\n"
                            "click planSetupNext\n" + millToTheCleanUpPrompt(c, shots[1], shots[2], shots[3]);
  const QStringList received = runPacedJob(reopen, {bundle()}, shots[2]);

  expectWholeProgram(received, program, c.toolChanges);
  for (const QString& path : shots) expectPicture(path.toUtf8());
}

namespace {

class RotaryJourneyTest : public PlanJourneys {
 protected:
  // The Bench CNC (its model straps), the model that takes the rotary axis,
  // its bed so deep and its tool so long that the axis, 56.7 mm above where
  // the tool touches off, lies within the travel.
  RotaryJourneyTest() {
    adjustScene = [](SimulatedController::Options& options) {
      options.switchInputs.insert(9, 1);
      options.bedZ = kRotaryBedZ;
      options.toolLengthMm = kRotaryToolLength;
    };
  }
  static constexpr double kRotaryBedZ = -110;
  static constexpr double kRotaryToolLength = 40;
  // Round stock of 25.4 mm by 67.4 mm in the rotary axis, installed on the
  // homed machine from MATERIAL SETUP.
  static QByteArray installTheRotaryAxis() {
    return "click materialSetup\n"
           "wait materialSetupPanel visible true\n"
           "call fixturingCard toggleFromHeader\n"
           "click rotaryInstall\n"
           "wait fixtureConfirmDialog visible true\n"
           "call fixtureConfirmDialog accept\n"
           "wait rotaryStatus text Installed\n"
           "call fixturingCard toggleFromHeader\n"
           "call estimateMaterial toggleFromHeader\n"
           "wait cylinderDiameter visible true\n"
           "type cylinderDiameter 25.4\n"
           "type cylinderLength 67.4\n";
  }
  static constexpr double kStockRadius = 12.7;
  // The axis's nominal centre above the tool's touch-off contact on this model.
  static constexpr double kAxisAboveTouchOff = 44;
};

}  // namespace

// A new hole (NEW CAM) on round stock in the rotary axis, 10 mm across and
// 2 mm deep, 20 mm in from the free end: the job's zero is the cylinder's
// top line, the controller gets no Z deeper than the card's depth below it
// and no rapid that ends below it.
TEST_F(RotaryJourneyTest, ANewHoleOnRoundStockIsCutFromItsTopLine) {
  const PlanJourneyCase c{"RotaryHole", [](const QDir&) { return QStringList(); }, {}, {}, false, 0, {}};
  const QStringList shots = pictures(c, "", {"1_plan_setup", "2_summary", "3_job", "4_clean_up"});
  const QByteArray script = kHome + installTheRotaryAxis() + kNewHole +
                            "type holeDiameter 10\n"
                            "type holeDepth 2\n"
                            "click genAllPlansButton\n"
                            "wait generationProgress text GCode Generating progress: 100%\n"
                            "click estimateNext\n"
                            "wait millingJobSetupPanel visible true\n"
                            "type planOffsetX 20\n"
                            "screenshot " + shots[0].toUtf8() + "\n"
                            "click planSetupNext\n" + millToTheCleanUpPrompt(c, shots[1], shots[2], shots[3]);

  const QStringList received = runPacedJob(script, {}, shots[2]);

  const QStringList origins = received.filter(QRegularExpression("^G10L2P2"));
  ASSERT_EQ(origins.size(), 1) << received.join('\n').toStdString();
  const QStringList program = received.filter(QRegularExpression("^N\\d+ "));
  ASSERT_FALSE(program.isEmpty()) << received.join('\n').toStdString();
  // The axis is turned to A0 before the program, which sends no A word,
  // with the tool lifted to machine Z 0 first.
  const int turn = received.indexOf(QRegularExpression("^G90G55G0A0$"));
  EXPECT_GE(turn, 1) << received.join('\n').toStdString();
  EXPECT_EQ(received.value(turn - 1), "G53G0Z0") << received.join('\n').toStdString();
  EXPECT_LT(turn, received.indexOf(program.first()));
  QList<double> depths, rapidHeights;
  const QRegularExpression zWord("Z(-?[\\d.]+)");
  for (const QString& line : program) {
    if (line.contains("G53")) continue;
    const auto z = zWord.match(line);
    if (!z.hasMatch()) continue;
    depths << z.captured(1).toDouble();
    if (line.contains("G00")) rapidHeights << z.captured(1).toDouble();
  }
  ASSERT_FALSE(depths.isEmpty()) << program.join('\n').toStdString();
  ASSERT_FALSE(rapidHeights.isEmpty()) << program.join('\n').toStdString();
  EXPECT_NEAR(*std::min_element(depths.begin(), depths.end()), -2, 0.001) << program.join('\n').toStdString();
  EXPECT_GT(*std::min_element(rapidHeights.begin(), rapidHeights.end()), 0) << program.join('\n').toStdString();
  // The zero the job sets: the tip on the top line, the stock's radius
  // above the axis's nominal centre.
  const auto origin = QRegularExpression("Z(-?[\\d.]+)$").match(origins.value(0));
  ASSERT_TRUE(origin.hasMatch()) << origins.value(0).toStdString();
  EXPECT_NEAR(origin.captured(1).toDouble(), kRotaryBedZ + kRotaryToolLength + kAxisAboveTouchOff + kStockRadius,
              0.01)
      << origins.value(0).toStdString();
  for (const QString& path : shots) expectPicture(path.toUtf8());
}

// Facing follows a flat stock's top: on round stock its card says why it
// cannot be cut, and it plans nothing.
TEST_F(RotaryJourneyTest, FacingOnRoundStockIsRefusedOnItsCard) {
  const QString shot = picturePath("rotary_facing_refused.png");
  QFile::remove(shot);
  const QByteArray script = kHome + installTheRotaryAxis() +
                            "click estimate\n"
                            "wait estimatePanel visible true\n"
                            "click newCamButton\n"
                            "wait convCamDialog visible true\n"
                            "click convCam_facingSpiral\n"
                            "wait planCard_0\n"
                            "wait convCamDialog visible false\n"
                            "wait camStockRefusal visible true\n"
                            "watch camStockRefusal text\n"
                            "click genAllPlansButton\n"
                            "wait generationProgress text GCode Generating progress: 100%\n"
                            "watch planCard_0 planGenIsDone\n"
                            "screenshot " + shot.toUtf8() + "\n"
                            "quit\n";
  SimulatorRun how = journeyRun({});
  QStringList received;
  how.received = &received;
  const AppRun result = runOnSimulator(script, how);
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  EXPECT_EQ(watchedValues(result.log, "camStockRefusal", "text"),
            QStringList{"Surface facing mills the flat top of a rectangular stock and cannot follow round stock on "
                        "the rotary axis. Remove the rotary axis in MATERIAL SETUP to face flat stock."})
      << result.log.toStdString();
  EXPECT_EQ(received.filter(QRegularExpression("^N\\d+ ")), QStringList()) << received.join('\n').toStdString();
  expectPicture(shot.toUtf8());
}

INSTANTIATE_TEST_SUITE_P(EachKind, PlanJourneyTest, ::testing::ValuesIn(journeyCases()),
                         [](const ::testing::TestParamInfo<PlanJourneyCase>& info) { return info.param.name; });

namespace {

// The workspace opened on a fresh profile, as on another computer: the
// default stock, nothing of the first run's settings.
class FreshProfileJourneyTest : public PlanJourneyTest {
 protected:
  void freshProfile() {
    ASSERT_TRUE(QDir(home.path() + "/config").removeRecursively());
    QDir(home.path() + "/data").removeRecursively();
  }
};

// The issue's board: copper on both sides, so its sheet is the two-sided
// laminate's, far thinner than the default block.
QStringList writeTwoLayerBoard(const QDir& dir) {
  const QString path = dir.filePath("two_layer.brd");
  QFile::copy(EAGLE_BOARD_FIXTURE, path);
  return {path};
}

// The workspace opened from a recent entry's or the file dialog's question,
// taking its plans only (the machine homed first).
QByteArray plansOnly(const QString& bundle) {
  return kHome + "click estimate\n"
                 "wait estimatePanel visible true\n"
                 "click openFileButton\n"
                 "choose " + bundle.toUtf8() + "\n"
                 "wait kxpQueryDialog opened true\n"
                 "click kxpPlansOnly\n"
                 "wait bundleProgressDialog visible false\n"
                 "wait planCard_0\n";
}

}  // namespace

// Planned, saved and milled on a fresh profile; the workspace then opened
// on another fresh profile (the default stock, as on another computer),
// from the command line and by LOAD PLANS ONLY. A plan opened without its
// stock lands as the same design opened fresh on that stock: the controller
// receives the saved program at the fresh job's work offset.
TEST_P(FreshProfileJourneyTest, AWorkspaceOpenedOnAnotherComputerIsMilledAsTheFreshDesign) {
  const PlanJourneyCase& c = GetParam();
  const QStringList shots = pictures(c, "fresh_profile_", {"1_summary", "2_job", "3_clean_up", "4_summary", "5_job",
                                                           "6_clean_up", "7_summary", "8_job", "9_clean_up"});
  const QByteArray fresh = c.answer + kHome + c.open +
                           "click genAllPlansButton\n"
                           "wait generationProgress text GCode Generating progress: 100%\n"
                           "click estimateNext\n"
                           "wait millingJobSetupPanel visible true\n" + c.place +
                           "call savePlans trigger\n"
                           "choose " + bundle().toUtf8() + "\n"
                           "click planSetupNext\n" + millToTheCleanUpPrompt(c, shots[0], shots[1], shots[2]);
  const QStringList freshReceived = runPacedJob(fresh, c.writeDesign(QDir(home.path())), shots[1]);
  const QStringList program = savedProgram(bundle());
  ASSERT_FALSE(program.isEmpty()) << "no program in " << bundle().toStdString();
  expectWholeProgram(freshReceived, program, c.toolChanges);

  const QByteArray toTheJob = "wait planCard_0 planGenIsDone true\n"
                              "click estimateNext\n"
                              "wait millingJobSetupPanel visible true\n"
                              "click planSetupNext\n";
  freshProfile();
  QString log;
  const QStringList fromCommandLine =
      runPacedJob(kBundleListed + toTheJob + millToTheCleanUpPrompt(c, shots[3], shots[4], shots[5]), {bundle()},
                  shots[4], &log);
  // A Gerber board, which a workspace plans again as it opens, is planned
  // from the command line before the machine is known on a fresh profile,
  // for the default machine model, and again once the controller tells its
  // model: the controller receives the program saved for that model.
  {
    SCOPED_TRACE("from the command line");
    expectWholeProgram(fromCommandLine, program, c.toolChanges);
  }
  EXPECT_EQ(workOffsets(fromCommandLine).join('\n').toStdString(), workOffsets(freshReceived).join('\n').toStdString());
  EXPECT_FALSE(log.contains("Restore GCode reported failure")) << log.toStdString();

  freshProfile();
  const QStringList plansOnlyReceived =
      runPacedJob(plansOnly(bundle()) + toTheJob + millToTheCleanUpPrompt(c, shots[6], shots[7], shots[8]), {},
                  shots[7], &log);
  SCOPED_TRACE("by LOAD PLANS ONLY");
  expectWholeProgram(plansOnlyReceived, program, c.toolChanges);
  EXPECT_EQ(workOffsets(plansOnlyReceived).join('\n').toStdString(), workOffsets(freshReceived).join('\n').toStdString());
  EXPECT_FALSE(log.contains("Restore GCode reported failure")) << log.toStdString();
  for (const QString& path : shots) expectPicture(path.toUtf8());
}

INSTANTIATE_TEST_SUITE_P(EachKind, FreshProfileJourneyTest, ::testing::ValuesIn([] {
                           std::vector<PlanJourneyCase> cases = journeyCases();
                           cases.push_back({"EagleTwoLayerBoard", writeTwoLayerBoard, {}, kListed, false, 0, {}});
                           return cases;
                         }()),
                         [](const ::testing::TestParamInfo<PlanJourneyCase>& info) { return info.param.name; });

// A relief opened and generated on a profile that names no machine, before
// the controller is plugged in; then a Mk2 (type 5) plugged in, homed and
// the job milled at once: the plan follows the Mk2's settings by itself (no
// GENERATE, no question about out-of-date GCode), and the controller
// receives the Mk2's spindle speed and feeds and levels no deeper apart
// than its step-down for the 1/4" end mill, 0.15 mm (the default model's
// is 0.5 mm, its speed 28000).
TEST_F(FreshProfileJourneyTest, AReliefGeneratedBeforeTheMk2ConnectsIsCutWithItsSettings) {
  const PlanJourneyCase c = {"Relief", writeRelief, {}, kListed + kOwnSize, false, 0, {}};
  const QStringList shots = pictures(c, "plugged_later_", {"1_generated", "2_summary", "3_job", "4_clean_up"});
  freshProfile();
  const QByteArray script = c.open +
                            "click genAllPlansButton\n"
                            "wait generationProgress text GCode Generating progress: 100%\n"
                            "screenshot " + shots[0].toUtf8() + "\n" + kHome +
                            // The card takes the Mk2's step-down.
                            "wait stepDown value 0.15\n"
                            "wait planCard_0 planGenIsDone true\n"
                            "click estimateNext\n"
                            "wait millingJobSetupPanel visible true\n"
                            "click planSetupNext\n" + millToTheCleanUpPrompt(c, shots[1], shots[2], shots[3]);
  pluggedLater = true;
  bool plugged = false;
  alsoDuring = [&](RecordingSimulator& sim) {
    if (!plugged && QFile::exists(shots[0])) plugged = QFile::link(sim.primaryPort(), devicePath());
  };
  const QStringList received = runPacedJob(script, c.writeDesign(QDir(home.path())), shots[2]);
  EXPECT_TRUE(plugged);
  const QStringList program = received.filter(QRegularExpression("^N\\d+ "));
  ASSERT_FALSE(program.isEmpty()) << received.join('\n').toStdString();
  const auto words = [&program](const char* letter) {
    QSet<double> values;
    const QRegularExpression word(QStringLiteral("\\b%1(-?[0-9]+(?:\\.[0-9]+)?)").arg(QLatin1String(letter)));
    for (const QString& line : program)
      for (auto m = word.globalMatch(line); m.hasNext();) values.insert(m.next().captured(1).toDouble());
    return values;
  };
  EXPECT_EQ(words("S"), QSet<double>{16500}) << program.join('\n').toStdString();
  // 300: the relief's own approach to the stock's top, on every model.
  EXPECT_EQ(words("F"), (QSet<double>{1500, 381, 300})) << program.join('\n').toStdString();
  // The first cutting level lies within the Mk2's step-down of the top.
  double shallowest = -1e9;
  for (const double z : words("Z"))
    if (z < 0) shallowest = std::max(shallowest, z);
  EXPECT_GE(shallowest, -0.15 - 0.001) << program.join('\n').toStdString();
  for (const QString& path : shots) expectPicture(path.toUtf8());
}

namespace {

class SavedProgramJourneyTest : public PlanJourneys {};

// A damaged program entry of a saved workspace, and why the loader refuses it.
struct DamagedProgramCase {
  const char* name;
  std::function<void(const QString& bundle)> damage;
  const char* reason;
};

void PrintTo(const DamagedProgramCase& c, std::ostream* out) { *out << c.name; }

class DamagedProgramJourneyTest : public PlanJourneys, public ::testing::WithParamInterface<DamagedProgramCase> {};

}  // namespace

// An input changed after generating, then the workspace saved: reopened
// from the command line, the plan is not ready (GENERATE needed, MILL ALL
// disabled); generated again, the controller receives the new program,
// never the one planned before the change.
TEST_F(SavedProgramJourneyTest, AProgramSavedOutOfDateIsNeverMilled) {
  const PlanJourneyCase c = drawingCase();
  const QStringList shots = pictures(c, "changed_", {"1_saved", "2_reopened", "3_summary", "4_job", "5_clean_up"});
  const QString before = home.path() + "/before.kxp", regenerated = home.path() + "/regenerated.kxp";
  const QByteArray save = c.answer + kHome + c.open +
                          "click genAllPlansButton\n"
                          "wait generationProgress text GCode Generating progress: 100%\n"
                          "call savePlans trigger\n"
                          "choose " + before.toUtf8() + "\n"
                          "type svgEngravingDepth 0.5\n"
                          "wait genAllPlans enabled true\n"
                          "screenshot " + shots[0].toUtf8() + "\n"
                          "call savePlans trigger\n"
                          "choose " + bundle().toUtf8() + "\n"
                          "quit\n";
  const AppRun saved = runOnSimulator(save, journeyRun(c.writeDesign(QDir(home.path()))));
  ASSERT_EQ(saved.exitCode, 0) << saved.log.toStdString();
  const QStringList stale = savedProgram(before);
  ASSERT_FALSE(stale.isEmpty()) << "no program in " << before.toStdString();

  // What the plan holds once generated again is saved before it is milled.
  const QByteArray reopen = kBundleListed +
                            "watch genAllPlans enabled\n"
                            "watch cutAllVisible enabled\n"
                            "screenshot " + shots[1].toUtf8() + "\n"
                            "click genAllPlansButton\n"
                            "wait generationProgress text GCode Generating progress: 100%\n"
                            "call savePlans trigger\n"
                            "choose " + regenerated.toUtf8() + "\n"
                            "click estimateNext\n"
                            "wait millingJobSetupPanel visible true\n"
                            "click planSetupNext\n" + millToTheCleanUpPrompt(c, shots[2], shots[3], shots[4]);
  QString log;
  const QStringList received = runPacedJob(reopen, {bundle()}, shots[3], &log);

  EXPECT_EQ(watchedValues(log, "genAllPlans", "enabled").value(0), "true") << log.toStdString();
  EXPECT_EQ(watchedValues(log, "cutAllVisible", "enabled").value(0), "false") << log.toStdString();
  const QStringList program = savedProgram(regenerated);
  ASSERT_FALSE(program.isEmpty()) << "no program in " << regenerated.toStdString();
  EXPECT_NE(program, stale) << "the change did not reach the program";
  expectWholeProgram(received, program, c.toolChanges);
  for (const QString& path : shots) expectPicture(path.toUtf8());
}

// A workspace whose program entry is damaged: reopened from the command
// line, the plan plans again by itself, says why, and the controller
// receives the whole program as planned again, never what is left of the
// saved one.
TEST_P(DamagedProgramJourneyTest, ADamagedProgramIsPlannedAgainAndNeverMilled) {
  const DamagedProgramCase& damaged = GetParam();
  const PlanJourneyCase c = drawingCase();
  const QStringList shots = pictures(
      c, (QByteArray("damaged_") + damaged.name + "_").constData(), {"1_warning", "2_summary", "3_job", "4_clean_up"});
  const QByteArray save = c.answer + kHome + c.open +
                          "click genAllPlansButton\n"
                          "wait generationProgress text GCode Generating progress: 100%\n"
                          "call savePlans trigger\n"
                          "choose " + bundle().toUtf8() + "\n"
                          "quit\n";
  const AppRun saved = runOnSimulator(save, journeyRun(c.writeDesign(QDir(home.path()))));
  ASSERT_EQ(saved.exitCode, 0) << saved.log.toStdString();
  const QStringList program = savedProgram(bundle());
  ASSERT_FALSE(program.isEmpty()) << "no program in " << bundle().toStdString();
  damaged.damage(bundle());

  const QByteArray reopen = kBundleListed +
                            "wait generationProgress text GCode Generating progress: 100%\n"
                            "wait planCard_0 planGenIsDone true\n"
                            "click estimateNext\n"
                            "wait millingJobSetupPanel visible true\n"
                            "wait planMessage_0\n"
                            "watch planMessage_0 message\n"
                            "screenshot " + shots[0].toUtf8() + "\n"
                            "click planSetupNext\n" + millToTheCleanUpPrompt(c, shots[1], shots[2], shots[3]);
  QString log;
  const QStringList received = runPacedJob(reopen, {bundle()}, shots[2], &log);

  EXPECT_TRUE(log.contains("Restore GCode reported failure")) << log.toStdString();
  EXPECT_FALSE(log.contains("Restore GCode reported success")) << log.toStdString();
  const QString warning =
      QString("The saved program could not be used because %1, so the plan was planned again.").arg(damaged.reason);
  EXPECT_TRUE(log.contains("Test driver: planMessage_0 message = " + warning + " (")) << log.toStdString();
  expectWholeProgram(received, program, c.toolChanges);
  for (const QString& path : shots) expectPicture(path.toUtf8());
}

INSTANTIATE_TEST_SUITE_P(
    EachDamage, DamagedProgramJourneyTest,
    ::testing::Values(
        // Cut short, in a zip that is whole.
        DamagedProgramCase{"CutToItsFirstHalf",
                           [](const QString& bundle) {
                             Entries entries = readZip(bundle);
                             for (auto& [name, bytes] : entries)
                               if (name.endsWith(".gcode")) bytes.truncate(bytes.size() / 2);
                             writeZip(bundle, entries);
                           },
                           "it does not match the checksum saved with it"},
        DamagedProgramCase{"OneStoredByteFlipped", [](const QString& bundle) { flipStoredByte(bundle, ".gcode"); },
                           "its entry in the workspace is missing or damaged"}),
    [](const ::testing::TestParamInfo<DamagedProgramCase>& info) { return info.param.name; });

// A board saved milled from its bottom, the stock then turned back to its
// top: reopened from the command line (without the workspace's stock), the
// board is planned for the top the user's stock gives and placed where a
// freshly opened board sits. MILL ALL sends the fresh board's program at
// the fresh board's work offset, and the job asks nothing about collisions.
TEST_F(SavedProgramJourneyTest, ABoardSavedForItsBottomIsMilledOnTheUsersStockAsAFreshBoard) {
  const PlanJourneyCase c{"EagleBoardSavedForItsBottom", writeEagleBoard, {}, kListed, false, 0, {}};
  const QStringList shots = pictures(c, "", {"1_saved", "2_fresh_summary", "3_fresh_job", "4_fresh_clean_up",
                                             "5_reopened", "6_summary", "7_job", "8_clean_up"});
  const QStringList design = c.writeDesign(QDir(home.path()));
  const QByteArray save = kHome + c.open +
                          "click sideBottom\n"
                          "click genAllPlansButton\n"
                          "wait generationProgress text GCode Generating progress: 100%\n"
                          "screenshot " + shots[0].toUtf8() + "\n"
                          "call savePlans trigger\n"
                          "choose " + bundle().toUtf8() + "\n"
                          "click sideTop\n"
                          "quit\n";
  const AppRun saved = runOnSimulator(save, journeyRun(design));
  ASSERT_EQ(saved.exitCode, 0) << saved.log.toStdString();
  ASSERT_FALSE(savedProgram(bundle()).isEmpty()) << "no program in " << bundle().toStdString();
  ASSERT_TRUE(savedMeta(bundle()).value("stock").toObject().value("anchorRight").toBool())
      << "not saved for the bottom";

  // The same board freshly opened on the same stock, generated and milled.
  const QByteArray fresh = kHome + c.open +
                           "click genAllPlansButton\n"
                           "wait generationProgress text GCode Generating progress: 100%\n"
                           "click estimateNext\n"
                           "wait millingJobSetupPanel visible true\n"
                           "click planSetupNext\n" + millToTheCleanUpPrompt(c, shots[1], shots[2], shots[3]);
  const QStringList freshReceived = runPacedJob(fresh, design, shots[2]);
  ASSERT_EQ(workOffsets(freshReceived).size(), 1) << freshReceived.join('\n').toStdString();

  const QByteArray reopen = kBundleListed +
                            "wait cutAllVisible enabled true\n"
                            "watch jobConfirmationDialog text\n"
                            "screenshot " + shots[4].toUtf8() + "\n"
                            "click estimateNext\n"
                            "wait millingJobSetupPanel visible true\n"
                            "click planSetupNext\n" + millToTheCleanUpPrompt(c, shots[5], shots[6], shots[7]);
  QString log;
  const QStringList received = runPacedJob(reopen, {bundle()}, shots[6], &log);

  EXPECT_EQ(workOffsets(received).join('\n').toStdString(), workOffsets(freshReceived).join('\n').toStdString());
  EXPECT_EQ(received.filter(QRegularExpression("^N\\d+ ")).join('\n').toStdString(),
            freshReceived.filter(QRegularExpression("^N\\d+ ")).join('\n').toStdString());
  // Asked about collisions, the job's dialog would have shown their description.
  EXPECT_TRUE(log.contains("Test driver: jobConfirmationDialog text =  (")) << log.toStdString();
  EXPECT_FALSE(log.contains(QRegularExpression("Test driver: jobConfirmationDialog text = [^ ]"))) << log.toStdString();
  for (const QString& path : shots) expectPicture(path.toUtf8());
}

namespace {

// One workplan of a saved program: its lines and its order group (1: cut
// after everything else, as cut-outs and board outlines are).
struct SavedWorkplan {
  QStringList lines;
  int side = 0;
};

// Every plan's workplans in the bundle, each plan's program split as its
// record in meta.json counts their blocks.
std::vector<SavedWorkplan> savedWorkplans(const QString& bundle) {
  QuaZip zip(bundle);
  if (!zip.open(QuaZip::mdUnzip)) return {};
  const auto entry = [&zip](const QString& name) {
    QuaZipFile file(&zip);
    return zip.setCurrentFile(name) && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  std::vector<SavedWorkplan> workplans;
  for (const QJsonValue plan : QJsonDocument::fromJson(entry("meta.json")).object().value("plans").toArray()) {
    const QString program = plan["files"].toArray().last().toString();
    QStringList lines = QString::fromUtf8(entry("plan-files/" + program)).split('\n', Qt::SkipEmptyParts);
    for (const QJsonValue workplan : plan["program"]["workplans"].toArray()) {
      const int blocks = workplan["blocks"].toInt();
      workplans.push_back({lines.mid(0, blocks), workplan["side"].toInt()});
      lines = lines.mid(blocks);
    }
  }
  return workplans;
}

// The workplans the controller received, in order: each one numbers its
// lines from its own start.
std::vector<QStringList> receivedWorkplans(const QStringList& received) {
  std::vector<QStringList> workplans;
  int last = -1;
  const QRegularExpression numbered("^N(\\d+) ");
  for (const QString& line : received) {
    const QRegularExpressionMatch m = numbered.match(line);
    if (!m.hasMatch()) continue;
    const int number = m.captured(1).toInt();
    if (workplans.empty() || number <= last) workplans.emplace_back();
    workplans.back() << line;
    last = number;
  }
  return workplans;
}

class MultiPlanJourneyTest : public PlanJourneys {};

}  // namespace

// A board with its outline and drills, a drawing with its cut-out and a
// relief, planned and saved in one workspace; reopened from the command line
// (the board planned again by itself) and milled with MILL ALL, the job takes
// each saved workplan once, whole, in the order groups a freshly generated
// job has: every cut-out and outline after all other work.
TEST_F(MultiPlanJourneyTest, AReopenedWorkspaceIsMilledInTheOrderOfAFreshJob) {
  // The drawing is listed before the relief (the board comes once its
  // layers are taken): a restored job that kept the plans' order would cut
  // the drawing free before the relief. The board's tool, the drawing's two
  // and the relief's: the job changes its tool three times.
  const PlanJourneyCase c{"BoardDrawingAndRelief",
                          [](const QDir& dir) { return writeDrawing(dir) + writeRelief(dir) + writeBoard(dir); },
                          kBoardLayers,
                          kListed + "wait planCard_0 title badge.svg\n"
                                    "wait planCard_1 title pyramid.stl\n"
                                    // At its own size, as kOwnSize has it.
                                    "type planCard_1/scale 100\n",
                          false,
                          3,
                          {}};
  const QStringList shots = pictures(c, "reopened_", {"1_saved", "2_summary", "3_job", "4_clean_up"});
  const QByteArray save = c.answer + kHome + c.open +
                          "click genAllPlansButton\n"
                          "wait cutAllVisible enabled true\n"
                          "screenshot " + shots[0].toUtf8() + "\n"
                          "call savePlans trigger\n"
                          "choose " + bundle().toUtf8() + "\n"
                          "quit\n";
  const AppRun saved = runOnSimulator(save, journeyRun(c.writeDesign(QDir(home.path()))));
  ASSERT_EQ(saved.exitCode, 0) << saved.log.toStdString();
  const std::vector<SavedWorkplan> workplans = savedWorkplans(bundle());
  const auto cutLast =
      std::count_if(workplans.begin(), workplans.end(), [](const SavedWorkplan& w) { return w.side == 1; });
  // The drawing's cut-out and the board's outline at least.
  ASSERT_GE(cutLast, 2) << "saved workplans: " << workplans.size();

  const QByteArray reopen = kBundleListed +
                            "wait cutAllVisible enabled true\n"
                            "click estimateNext\n"
                            "wait millingJobSetupPanel visible true\n"
                            "click planSetupNext\n" + millToTheCleanUpPrompt(c, shots[1], shots[2], shots[3]);
  const QStringList received = runPacedJob(reopen, {bundle()}, shots[2]);

  std::vector<bool> taken(workplans.size(), false);
  std::vector<int> sides;
  for (const QStringList& lines : receivedWorkplans(received)) {
    const auto found = std::find_if(workplans.begin(), workplans.end(), [&](const SavedWorkplan& w) {
      return !taken[size_t(&w - workplans.data())] && w.lines == lines;
    });
    ASSERT_NE(found, workplans.end()) << "not a saved workplan, or received twice:\n" << lines.join('\n').toStdString();
    taken[size_t(found - workplans.begin())] = true;
    sides.push_back(found->side);
  }
  EXPECT_EQ(std::count(taken.begin(), taken.end(), false), 0) << "saved workplans never received";
  EXPECT_TRUE(std::is_sorted(sides.begin(), sides.end())) << ::testing::PrintToString(sides);
  for (const QString& path : shots) expectPicture(path.toUtf8());
}

namespace {

// The plans' scales saved in the bundle's workspace, in the plans' order.
std::vector<double> savedScales(const QString& bundle) {
  std::vector<double> scales;
  for (const QJsonValue plan : savedMeta(bundle).value("plans").toArray())
    scales.push_back(plan.toObject().value("properties").toObject().value("scale").toVariant().toDouble());
  return scales;
}

// The largest X and Y the program moves to.
std::pair<double, double> programReach(const QStringList& program) {
  double x = -1e9, y = -1e9;
  const QRegularExpression word("\\b([xXyY])(-?\\d+(?:\\.\\d*)?)");
  for (const QString& line : program)
    for (auto m = word.globalMatch(line); m.hasNext();) {
      const QRegularExpressionMatch w = m.next();
      double& reach = w.captured(1).toUpper() == "X" ? x : y;
      reach = std::max(reach, w.captured(2).toDouble());
    }
  return {x, y};
}

class ViewSwitchReliefTest : public AppTest {};

}  // namespace

// Opened models are fitted to the stock with the view and without it alike,
// each from its own model, through a stock change, and planned into the
// same programs: a display setting does not change what is cut, whatever
// the number of models.
TEST_F(ViewSwitchReliefTest, TheSameModelsAreFittedAndPlannedAlikeWithAndWithoutTheView) {
  // A low pyramid on a 120 x 30 base, 2 mm high: the stock's 75 mm length
  // fits 62.5 % of it, and 83.33 % once the stock is 100 mm long. A second
  // one, 40 x 40 x 1, fits 125 % by the stock's width, before and after.
  const QString ridge = home.path() + "/ridge.stl", square = home.path() + "/square.stl";
  test_support::write_pyramid_stl(ridge.toStdString(), 120, 30, 2);
  test_support::write_pyramid_stl(square.toStdString(), 40, 40, 1);
  const double sizes[2][3] = {{120, 30, 2}, {40, 40, 1}};
  const double stock[3] = {100, 50, 20};
  struct Saved {
    std::vector<double> scales;
    QStringList program;
  };
  std::vector<Saved> saved;
  for (const bool disabled : {false, true}) {
    SCOPED_TRACE(disabled ? "without the view" : "with the view");
    // The stock's size is a setting: each run starts from the default stock.
    QDir(home.path() + "/config").removeRecursively();
    storeDisableViz(home.path(), disabled);
    const QString name = disabled ? "relief_fit_without_view" : "relief_fit_with_view";
    const QString bundle = home.path() + "/" + name + ".kxp";
    const QString picture = picturePath(name + ".png");
    // The first card's scale is the ridge's; the square's is read in the
    // bundle. Generated, both cards show their programs up to date: a fit
    // that came late would have marked its plan out of date.
    writeText(home.path() + "/script.txt",
              "wait contentViewLoader active " + QByteArray(disabled ? "false" : "true") + "\n" + kListed +
                  "wait planCard_1\n"
                  "wait scale value 62.5\n"
                  "click materialSetup\n"
                  "wait materialSetupPanel visible true\n"
                  // What a click on the material card's header does.
                  "call estimateMaterial toggleFromHeader\n"
                  "wait stockSizeX visible true\n"
                  "type stockSizeX 100\n"
                  "click estimate\n"
                  "wait estimatePanel visible true\n"
                  "wait scale value 83.33\n"
                  "click genAllPlansButton\n"
                  "wait generationProgress text GCode Generating progress: 100%\n"
                  "wait planCard_0 planGenIsDone true\n"
                  "wait planCard_1 planGenIsDone true\n"
                  "screenshot " + picture.toUtf8() + "\n"
                  // What Ctrl+S does; the view's SAVE button is gone without it.
                  "call savePlans trigger\n"
                  "choose " + bundle.toUtf8() + "\n"
                  "quit\n");
    const AppRun result = run({ridge, square}, drivenEnvironment(), true, "1920x1080x24");
    EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
    EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
    saved.push_back({savedScales(bundle), savedProgram(bundle)});
    EXPECT_FALSE(saved.back().program.isEmpty()) << "no program in " << bundle.toStdString();
    ASSERT_EQ(saved.back().scales.size(), 2u);
    // Each scaled model in the stock; the clearing goes two tool radii
    // (of the 1/4" tool) past the right and back faces, no further.
    for (size_t i = 0; i < 2; i++)
      for (size_t axis = 0; axis < 3; axis++) EXPECT_LE(sizes[i][axis] * saved.back().scales[i], stock[axis]) << i;
    const auto [x, y] = programReach(saved.back().program);
    EXPECT_LE(x, stock[0] + 2 * 3.175 + 1e-3);
    EXPECT_LE(y, stock[1] + 2 * 3.175 + 1e-3);
    EXPECT_FALSE(QImage(picture).isNull()) << picture.toStdString();
  }
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].scales, (std::vector<double>{double(float(100.0 / 120)), 1.25}));
  EXPECT_EQ(saved[1].scales, saved[0].scales);
  EXPECT_EQ(saved[1].program.join('\n').toStdString(), saved[0].program.join('\n').toStdString());
}

namespace {

// A hole's depth set on its card as a person sets it, on a stock of a
// thickness typed in MATERIAL SETUP.
struct HoleDepthCase {
  const char* name;
  const char* stockThickness;
  QByteArray depthSteps;
  // What the depth field shows when GENERATE is clicked, and after.
  const char* shownDepth;
};

void PrintTo(const HoleDepthCase& c, std::ostream* out) { *out << c.name; }

class HoleDepthJourneyTest : public PlanJourneys, public ::testing::WithParamInterface<HoleDepthCase> {};

// The deepest z of the program's lines the controller received.
double deepestProgramZ(const QStringList& received) {
  double deepest = 0;
  const QRegularExpression z("[zZ](-?\\d*\\.?\\d+)");
  for (const QString& line : received.filter(QRegularExpression("^N\\d+ ")))
    for (auto it = z.globalMatch(line); it.hasNext();) deepest = std::min(deepest, it.next().captured(1).toDouble());
  return deepest;
}

// The plan of the file named on the command line listed, once the window
// takes input again. The estimate page is opened first: the file opens
// after the script's first step, and a click while a read holds the window
// would be lost.
const QByteArray kOpenedListed = "click estimate\n"
                                 "wait estimatePanel visible true\n"
                                 "wait planCard_0\n"
                                 "wait bundleProgressDialog visible false\n"
                                 "wait readingDialog visible false\n";

class ReopenedReliefTest : public AppTest {
 protected:
  // The model named on the command line turned about X right after the
  // steps given, and the workspace saved at once: the scales the bundle
  // holds.
  std::vector<double> savedTurned(const QString& model, const QString& bundle, const QByteArray& before) {
    writeText(home.path() + "/script.txt",
              kOpenedListed + before +
                  "type xRotation 90\n"
                  "call savePlans trigger\n"
                  "choose " + bundle.toUtf8() + "\n"
                  "quit\n");
    const AppRun saved = run({model}, drivenEnvironment(), true, "1920x1080x24");
    EXPECT_EQ(saved.exitCode, 0) << saved.log.toStdString();
    return savedScales(bundle);
  }
  // The listed model shown and no longer being changed, pictured.
  static QByteArray shownAndPictured(const QString& picture) {
    return "wait millScene shownModels 1\n"
           "wait millScene loadingModels false\n"
           "screenshot " + picture.toUtf8() + "\n";
  }
  // The window once the model named on the command line is shown and no
  // longer being changed.
  QImage shownModel(const QString& file, const QString& picture) {
    writeText(home.path() + "/script.txt", kOpenedListed + shownAndPictured(picture) + "quit\n");
    const AppRun result = run({file}, drivenEnvironment(), true, "1920x1080x24");
    EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
    return QImage(picture);
  }
};

// Pixels that differ between the 3D views of two windows, right of the
// plan cards.
int viewPixelsApart(const QImage& a, const QImage& b) {
  int apart = 0;
  for (int y = 100; y < 950; y++)
    for (int x = 700; x < 1900; x++) apart += a.pixel(x, y) != b.pixel(x, y);
  return apart;
}

}  // namespace

// The depth the field shows is the depth cut: a depth it refuses leaves the
// one in effect shown (and said why), and SET DEPTH TO STOCK THICKNESS wins
// over a depth still being typed. GENERATE on the card, then MILL ALL: the
// deepest line the controller receives is that depth.
TEST_P(HoleDepthJourneyTest, TheDepthTheFieldShowsIsTheDepthCut) {
  const HoleDepthCase& c = GetParam();
  const PlanJourneyCase hole{c.name, [](const QDir&) { return QStringList(); }, {}, {}, false, 0, {}};
  const QStringList shots = pictures(hole, "depth_", {"1_card", "2_summary", "3_job", "4_clean_up"});
  const QByteArray shown = c.shownDepth;
  const QByteArray script = kHome +
                            "click materialSetup\n"
                            "wait materialSetupPanel visible true\n"
                            "call estimateMaterial toggleFromHeader\n"
                            "wait stockSizeZ visible true\n"
                            "type stockSizeZ " + QByteArray(c.stockThickness) + "\n" + kNewHole + c.depthSteps +
                            "wait holeDepth value " + shown + "\n"
                            "screenshot " + shots[0].toUtf8() + "\n"
                            "click generateGcodeNow\n"
                            "wait generationProgress text GCode Generating progress: 100%\n"
                            "wait holeDepth value " + shown + "\n"
                            "click estimateNext\n"
                            "wait millingJobSetupPanel visible true\n" + kHoleOnTheStock +
                            "click planSetupNext\n" + millToTheCleanUpPrompt(hole, shots[1], shots[2], shots[3]);

  const QStringList received = runPacedJob(script, {}, shots[2]);

  EXPECT_DOUBLE_EQ(deepestProgramZ(received), -QByteArray(c.shownDepth).toDouble())
      << received.join('\n').toStdString();
  for (const QString& path : shots) expectPicture(path.toUtf8());
}

INSTANTIATE_TEST_SUITE_P(
    EachWay, HoleDepthJourneyTest,
    ::testing::Values(
        // 0 is no depth: refused at once, 10 stays in effect and shown.
        HoleDepthCase{"RefusedDepthLeavesTheOneInEffect", "12.5",
                      "type holeDepth 10\n"
                      "type holeDepth 0\n"
                      "wait holeDepthRefusal visible true\n",
                      "10"},
        // The button right after typing, the edit still unfinished.
        HoleDepthCase{"StockThicknessWinsOverADepthBeingTyped", "4",
                      "edit holeDepth 5\n"
                      "click holeDepthToStock\n",
                      "4"}),
    [](const ::testing::TestParamInfo<HoleDepthCase>& info) { return info.param.name; });

namespace {

class LeftEditJourneyTest : public PlanJourneys {};

}  // namespace

// A hole generated 7.5 deep; 9 typed without Return and the card left by a
// click on an empty part of it: the field takes 9 and the card no longer
// shows the program generated. MILL ALL then asks whether to mill the
// program that is out of date instead of cutting it; refused, and the
// plans generated with Generate All, MILL ALL cuts 9 deep, what the field
// shows.
TEST_F(LeftEditJourneyTest, ADepthLeftByAClickElsewhereIsTheDepthCut) {
  const PlanJourneyCase hole{"LeftByAClick", [](const QDir&) { return QStringList(); }, {}, {}, false, 0, {}};
  const QStringList shots = pictures(hole, "depth_", {"1_left", "2_asked", "3_summary", "4_job", "5_clean_up"});
  const QByteArray script = kHome +
                            "click materialSetup\n"
                            "wait materialSetupPanel visible true\n"
                            "call estimateMaterial toggleFromHeader\n"
                            "wait stockSizeZ visible true\n"
                            "type stockSizeZ 12.5\n" + kNewHole +
                            "type holeDepth 7.5\n"
                            "click generateGcodeNow\n"
                            "wait generationProgress text GCode Generating progress: 100%\n"
                            "wait planCard_0 planGenIsDone true\n"
                            "edit holeDepth 9\n"
                            "click dimensionsTitle\n"
                            "wait planCard_0 planGenIsDone false\n"
                            "wait generationProgress visible false\n"
                            "wait holeDepth value 9\n"
                            "screenshot " + shots[0].toUtf8() + "\n"
                            "click estimateNext\n"
                            "wait millingJobSetupPanel visible true\n" + kHoleOnTheStock +
                            "click planSetupNext\n"
                            "wait summaryRunPanel visible true\n"
                            "wait millAllButton enabled true\n"
                            "click millAllButton\n"
                            "wait planNeedsRegenDialog visible true\n"
                            "screenshot " + shots[1].toUtf8() + "\n"
                            "call planNeedsRegenDialog reject\n"
                            "wait planNeedsRegenDialog visible false\n"
                            "click estimate\n"
                            "wait estimatePanel visible true\n"
                            "click genAllPlansButton\n"
                            "wait generationProgress text GCode Generating progress: 100%\n"
                            "wait holeDepth value 9\n"
                            "click summaryRun\n" + millToTheCleanUpPrompt(hole, shots[2], shots[3], shots[4]);

  const QStringList received = runPacedJob(script, {}, shots[3]);

  EXPECT_DOUBLE_EQ(deepestProgramZ(received), -9) << received.join('\n').toStdString();
  for (const QString& path : shots) expectPicture(path.toUtf8());
}

// A plate turned to stand on its edge is saved and reopened: the view draws
// it standing, as it is cut, exactly as a model that stands by itself.
TEST_F(ReopenedReliefTest, AReopenedTurnedModelIsDrawnAsItIsCut) {
  storeDisableViz(home.path(), false);
  const QString plate = home.path() + "/plate.STL", standing = home.path() + "/standing.stl";
  const QString bundle = home.path() + "/turned.kxm";
  test_support::write_box_stl(plate.toStdString(), 60, 40, 3);
  test_support::write_box_stl(standing.toStdString(), 60, 3, 40);
  // Saved right after the turn, which comes with its fit: standing, the
  // plate fits the 20 mm stock at half its size.
  // Before the turn, the save's run pictures the plate lying as it opened.
  const QString lyingPicture = picturePath("lying_plate.png");
  ASSERT_EQ(savedTurned(plate, bundle, "wait xRotation visible true\n" + shownAndPictured(lyingPicture)),
            std::vector<double>{0.5});

  const QImage reopened = shownModel(bundle, picturePath("reopened_turned_plate.png"));
  const QImage upright = shownModel(standing, picturePath("standing_plate.png"));
  const QImage lying(lyingPicture);
  ASSERT_FALSE(reopened.isNull());
  ASSERT_FALSE(upright.isNull());
  ASSERT_FALSE(lying.isNull());
  // The same picture, but for a seam or two where the faces' diagonals differ.
  EXPECT_LT(viewPixelsApart(reopened, upright), 200);
  EXPECT_GT(viewPixelsApart(reopened, lying), 20000);
}

// A plate standing 40 mm high, fitted to the 20 mm stock at half its size
// and saved; reopened from the command line and the stock made 10 mm
// thick, it refits to a quarter as a freshly opened plate does, on the card
// and in the workspace saved then.
TEST_F(ReopenedReliefTest, AReopenedFittedModelRefitsWhenTheStockChanges) {
  storeDisableViz(home.path(), true);
  const QString plate = home.path() + "/standing.stl";
  test_support::write_box_stl(plate.toStdString(), 60, 3, 40);
  const QString bundle = home.path() + "/standing.kxp", thinner = home.path() + "/thinner.kxp";
  writeText(home.path() + "/script.txt", kOpenedListed + "wait scale value 50\n"
                                                         "call savePlans trigger\n"
                                                         "choose " + bundle.toUtf8() + "\n"
                                                         "quit\n");
  const AppRun saved = run({plate}, drivenEnvironment(), true, "1920x1080x24");
  ASSERT_EQ(saved.exitCode, 0) << saved.log.toStdString();
  ASSERT_EQ(savedScales(bundle), std::vector<double>{0.5});

  const QString picture = picturePath("reopened_plate_on_thinner_stock.png");
  writeText(home.path() + "/script.txt", kOpenedListed + "wait scale value 50\n"
                                                         "click materialSetup\n"
                                                         "wait materialSetupPanel visible true\n"
                                                         "call estimateMaterial toggleFromHeader\n"
                                                         "wait stockSizeZ visible true\n"
                                                         "type stockSizeZ 10\n"
                                                         "click estimate\n"
                                                         "wait estimatePanel visible true\n"
                                                         "wait scale value 25\n"
                                                         "screenshot " + picture.toUtf8() + "\n"
                                                         "call savePlans trigger\n"
                                                         "choose " + thinner.toUtf8() + "\n"
                                                         "quit\n");
  const AppRun reopened = run({bundle}, drivenEnvironment(), true, "1920x1080x24");
  EXPECT_EQ(reopened.exitCode, 0) << reopened.log.toStdString();
  EXPECT_EQ(qmlProblems(reopened.log), QStringList()) << reopened.log.toStdString();
  EXPECT_EQ(savedScales(thinner), std::vector<double>{0.25});
  expectPicture(picture.toUtf8());
}

// A large plate turned to stand on its edge and saved at once, with the
// view and without it: the bundle holds the turn with the fit that follows
// it, and the workspace reopens with the plate standing at that size.
namespace {

// The large plate with the view and without it: an entry each.
class LargeReopenedReliefTest : public ReopenedReliefTest, public ::testing::WithParamInterface<bool> {};

}  // namespace

TEST_P(LargeReopenedReliefTest, ALargeTurnedModelSavedAtOnceReopensAtItsFit) {
  const bool withView = GetParam();
  // 60 x 40 x 3 mm, 480,010 facets.
  const QString plate = home.path() + "/large_plate.stl";
  test_support::write_plate_stl(plate.toStdString(), 60, 40, 3, 600, 400);
  storeDisableViz(home.path(), !withView);
  const QString name = withView ? "large_turned_with_view" : "large_turned_without_view";
  const QString bundle = home.path() + "/" + name + ".kxm";
  // Opened lying at 125 %; standing, it fits the 20 mm stock at half its size.
  EXPECT_EQ(savedTurned(plate, bundle, "wait scale value 125\n"), std::vector<double>{0.5});

  // Reopened, the card shows the turn and its fit, and keeps them; the
  // view draws the plate standing, its top level with the stock's.
  const QString picture = picturePath(name + "_reopened.png");
  const QByteArray drawn = withView ? "wait millScene shownModels 1\n"
                                      "wait millScene loadingModels false\n"
                                    : "";
  writeText(home.path() + "/script.txt",
            kOpenedListed + "watch scale value\n"
                            "wait xRotation value 90\n"
                            "wait scale value 50\n" + drawn +
                "screenshot " + picture.toUtf8() + "\n"
                "quit\n");
  const AppRun reopened = run({bundle}, drivenEnvironment(), true, "1920x1080x24");
  EXPECT_EQ(reopened.exitCode, 0) << reopened.log.toStdString();
  EXPECT_EQ(qmlProblems(reopened.log), QStringList()) << reopened.log.toStdString();
  // Listed at its saved size, which nothing changed afterwards.
  EXPECT_EQ(watchedValues(reopened.log, "scale", "value"), QStringList{"50"}) << reopened.log.toStdString();
  EXPECT_FALSE(QImage(picture).isNull()) << picture.toStdString();
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutTheView, LargeReopenedReliefTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithTheView" : "WithoutTheView";
                         });

// With the view, the large plate turned and planned: Ctrl+S pressed as the
// card reads 100 % reaches the window while the view draws the program and
// its cuts, and the save is written, program included. The keys go through
// the window system's queue, as a person's do.
TEST_F(ReopenedReliefTest, ASaveTypedAsALargeModelIsPlannedIsWritten) {
  const QString plate = home.path() + "/large_plate.stl";
  test_support::write_plate_stl(plate.toStdString(), 60, 40, 3, 600, 400);
  storeDisableViz(home.path(), false);
  const QString bundle = home.path() + "/saved_after_planning.kxm";
  const QString picture = picturePath("large_plate_planned.png");
  writeText(home.path() + "/script.txt",
            kOpenedListed +
                "wait scale value 125\n"
                "type xRotation 90\n"
                "wait scale value 50\n"
                "click generateGcodeNow\n"
                "wait generationProgress text GCode Generating progress: 100%\n"
                "key Ctrl+S\n"
                "choose " + bundle.toUtf8() + "\n"
                "wait millScene drawnToolpaths 1\n"
                "wait millScene drawingCuts false\n"
                "screenshot " + picture.toUtf8() + "\n"
                "quit\n");
  const AppRun result = run({plate}, drivenEnvironment(), true, "1920x1080x24");
  EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
  EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
  EXPECT_EQ(savedScales(bundle), std::vector<double>{0.5});
  EXPECT_FALSE(savedProgram(bundle).isEmpty()) << "no program in " << bundle.toStdString();
  expectPicture(picture.toUtf8());
}

namespace {

// A controller type, the model it reports (its model switches all off) and
// the readout at home on that model's bed.
struct FirstStartCase {
  int type;
  const char* model;
  // The model differs from the one a profile without a machine starts
  // with, and not only in its copper: the restart prompt comes.
  bool restartAsked;
  const char* homeX;
  const char* homeY;
};

void PrintTo(const FirstStartCase& c, std::ostream* out) { *out << "type " << c.type; }

// The first start on a computer: no machine remembered. The same board
// job on a profile that knows the machine is what it must equal.
class FirstStartJourneyTest : public PlanJourneys, public ::testing::WithParamInterface<FirstStartCase> {
 protected:
  FirstStartJourneyTest() {
    adjustScene = [type = GetParam().type](SimulatedController::Options& options) { options.type = type; };
  }
  QString settingsFile() const {
    return home.path() + "/config/Korvex Tools/Korvex Tools Bench Milling Machine Software.conf";
  }
  // Homed (CANCEL on the restart prompt first), the readout watched, the
  // board opened and planned, placed 10 mm in from the stock's corner and
  // milled, all at the simulator's fast pace: the job ends before its clock
  // has run a second, so no clean-up prompt follows it.
  QStringList millTheBoard(const QString& run, bool restartAsked, QString* log) {
    const QString summary = picturePath(QStringLiteral("first_start_type%1_%2_1_summary.png").arg(GetParam().type).arg(run));
    const QString done = picturePath(QStringLiteral("first_start_type%1_%2_2_done.png").arg(GetParam().type).arg(run));
    const QStringList files = writeBoard(QDir(home.path()));
    QByteArray script;
    if (restartAsked)
      script += "wait relaunchForHWChange opened true\n"
                "call relaunchForHWChange reject\n"
                "wait relaunchForHWChange visible false\n";
    script += "wait homeMachine visible true\n"
              // Unhomed, the controller's position says nothing yet.
              "wait droX text \u2013 \u2013 \u2013 mm X\n"
              "wait droY text \u2013 \u2013 \u2013 mm Y\n"
              "click homeMachineStart\n"
              "wait stateMachine idle true\n"
              "watch droX text\n"
              "watch droY text\n"
              "click estimate\n"
              "wait estimatePanel visible true\n"
              "click openFileButton\n"
              "choose " + files.value(0).toUtf8() + "\n" + kBoardLayers + kListed +
              "click genAllPlansButton\n"
              "wait generationProgress text GCode Generating progress: 100%\n"
              "click estimateNext\n"
              "wait millingJobSetupPanel visible true\n"
              "type planOffsetX 10\n"
              "type planOffsetY 10\n"
              "click planSetupNext\n"
              "wait summaryRunPanel visible true\n"
              "wait millAllButton enabled true\n"
              "screenshot " + summary.toUtf8() + "\n"
              "click millAllButton\n"
              "wait confirmDialog visible true\n"
              "call confirmDialog accept\n" + kInstallAndTouchOff +
              // The job holds the machine from its start to its end.
              "wait stateMachine idle true\n"
              "screenshot " + done.toUtf8() + "\n"
              "quit\n";
    SimulatorRun how = journeyRun({});
    QStringList received;
    how.received = &received;
    const AppRun result = runOnSimulator(script, how);
    EXPECT_EQ(result.exitCode, 0) << result.log.toStdString();
    EXPECT_EQ(qmlProblems(result.log), QStringList()) << result.log.toStdString();
    *log = result.log;
    for (const QString& path : {summary, done}) expectPicture(path.toUtf8());
    return received;
  }
};

}  // namespace

// The first start with each controller type, on a profile that names no
// machine (only the view is switched off), against a profile that names
// the connected model: the readout at home, the work offset and the whole
// program are the same, as the bed is that machine's at once.
TEST_P(FirstStartJourneyTest, TheFirstJobIsPlacedAndCutAsOnAProfileThatKnowsTheMachine) {
  const FirstStartCase& c = GetParam();
  QDir(home.path() + "/config").removeRecursively();
  QString freshLog;
  const QStringList fresh = millTheBoard("fresh", c.restartAsked, &freshLog);

  QDir(home.path() + "/config").removeRecursively();
  QDir(home.path() + "/data").removeRecursively();
  QDir().mkpath(QFileInfo(settingsFile()).path());
  QSettings(settingsFile(), QSettings::IniFormat).setValue("millVersion", c.model);
  QString knownLog;
  const QStringList known = millTheBoard("known", false, &knownLog);

  for (const auto& [name, log] : {std::pair{"fresh", &freshLog}, std::pair{"known", &knownLog}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(watchedValues(*log, "droX", "text").value(0).toStdString(), c.homeX) << log->toStdString();
    EXPECT_EQ(watchedValues(*log, "droY", "text").value(0).toStdString(), c.homeY) << log->toStdString();
  }
  ASSERT_EQ(workOffsets(known).size(), 1) << known.join('\n').toStdString();
  EXPECT_EQ(workOffsets(fresh).join('\n').toStdString(), workOffsets(known).join('\n').toStdString());
  const QStringList program = known.filter(QRegularExpression("^N\\d+ "));
  ASSERT_FALSE(program.isEmpty()) << known.join('\n').toStdString();
  EXPECT_EQ(fresh.filter(QRegularExpression("^N\\d+ ")).join('\n').toStdString(), program.join('\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(EachType, FirstStartJourneyTest,
                         ::testing::Values(FirstStartCase{1, "Mk1", true, "-2.00mm X", "-2.20mm Y"},
                                           FirstStartCase{2, "Mk2", false, "-2.00mm X", "-2.20mm Y"},
                                           FirstStartCase{5, "Mk2", false, "-2.00mm X", "-2.20mm Y"},
                                           FirstStartCase{7, "Korvex_CNC_Noxel", true, "-4.69mm X", "-3.67mm Y"}),
                         [](const ::testing::TestParamInfo<FirstStartCase>& info) {
                           return "Type" + std::to_string(info.param.type);
                         });

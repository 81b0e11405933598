// The application binary run as a person uses it: on an Xvfb server of its
// own, driven by the test driver's script, on the simulated controller.
// Shared by the start-up tests and the journeys, which are test executables
// of their own so that ctest spreads them over the cores.
#pragma once

#include <QColor>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>

#include "RecordingSimulator.h"

// An Xvfb server that picks a free display itself (-displayfd), so tests
// running in parallel never race for a display number.
class XvfbServer {
 public:
  explicit XvfbServer(const QString& screen = "1280x1024x24") {
    m_server.start("Xvfb", {"-screen", "0", screen, "-nolisten", "tcp", "-displayfd", "1"});
    if (!m_server.waitForStarted(-1)) return;
    // Until it names its display or ends, however long a loaded machine takes.
    while (!m_server.canReadLine() && m_server.state() == QProcess::Running) m_server.waitForReadyRead(-1);
    const QByteArray number = m_server.readLine().trimmed();
    if (!number.isEmpty()) m_display = ":" + QString::fromLatin1(number);
  }
  ~XvfbServer() {
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) m_server.kill();
  }
  QString display() const { return m_display; }

 private:
  QProcess m_server;
  QString m_display;
};

// Streaming a whole job is one wait of the script, as long as the machine
// is slow: there the driver's waits get no limit of their own, and the run
// fails only when the job stops advancing.
constexpr int kWholeJobWaitLimitS = 24 * 3600;

struct AppRun {
  int exitCode = -1000;
  QString log;
};

// Many colours: a drawn page, not a blank window.
inline int colourCount(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4) colours.insert(image.pixel(x, y));
  return colours.size();
}

class AppTest : public ::testing::Test {
 protected:
  // Settings, recents and user tools go to a home of the test's own.
  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_RUNTIME_DIR", home.path());
    // Coloured lines mark the message type: yellow is a warning.
    env.insert("ZENTRALOQ_COLOR_LOGS", "1");
    return env;
  }

  // The steps of the driver's scripts by which a person quits. After one the
  // application must end within kQuitLimitMs (stopping a running job
  // included), or the run fails at once: a quit that does nothing would
  // otherwise be seen only by the stall limit, minutes later.
  static bool quits(const QString& step) {
    return step.section(' ', 0, 1) == "key Ctrl+Q" || step == "call quitApplication trigger" ||
           step == "call mainWindow close";
  }
  static constexpr int kQuitLimitMs = 20000;

  // whileRunning is called now and then until the application ends. The run
  // fails when the application stops advancing: for stallLimitMs no new step
  // of the test driver's script (or watched value) is logged and `progress`
  // (when given) keeps its value, or when it has not ended kQuitLimitMs after
  // a step that quits. A slow machine only makes it take longer.
  AppRun run(const QStringList& arguments, QProcessEnvironment env, bool onXvfb,
             const QString& screen = "1280x1024x24", const std::function<void()>& whileRunning = {},
             int stallLimitMs = 120000, const std::function<qint64()>& progress = {}) {
    std::unique_ptr<XvfbServer> server;
    if (onXvfb) {
      server = std::make_unique<XvfbServer>(screen);
      EXPECT_FALSE(server->display().isEmpty()) << "Xvfb did not start";
      env.insert("DISPLAY", server->display());
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    QString lastStep;
    QElapsedTimer sinceAdvance;
    sinceAdvance.start();
    QString quitStep;
    QElapsedTimer sinceQuit;
    // Each complete line of the driver's log is a step forward.
    int scanned = 0;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] {
      output += process.readAllStandardOutput();
      for (int end = output.indexOf('\n', scanned); end >= 0; end = output.indexOf('\n', scanned)) {
        const QByteArray line = output.mid(scanned, end - scanned);
        scanned = end + 1;
        const QByteArray driver = "Test driver: ";
        if (const int at = line.indexOf(driver); at >= 0) {
          lastStep = QString::fromUtf8(line.mid(at)).section(" (", 0, 0);
          sinceAdvance.restart();
          if (onStep) onStep(lastStep);
          if (const QString step = lastStep.mid(driver.size()); quits(step) && !sinceQuit.isValid()) {
            quitStep = step;
            sinceQuit.start();
          }
        }
      }
    });
    process.start(ZENTRALOQ_BINARY, arguments);
    EXPECT_TRUE(process.waitForStarted(10000));
    // The event loop keeps running, for servers of the test that the
    // application talks to; whileRunning is called every 100 ms, progress
    // once a second.
    QEventLoop loop;
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    qint64 lastProgress = progress ? progress() : 0;
    int polls = 0;
    bool stalled = false;
    bool quitIgnored = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (whileRunning) whileRunning();
      if (progress && ++polls % 10 == 0) {
        const qint64 now = progress();
        if (now != lastProgress) sinceAdvance.restart();
        lastProgress = now;
      }
      if (sinceQuit.isValid() && sinceQuit.elapsed() > kQuitLimitMs) {
        quitIgnored = true;
        loop.quit();
      } else if (sinceAdvance.elapsed() > stallLimitMs) {
        stalled = true;
        loop.quit();
      }
    });
    poll.start(100);
    if (process.state() != QProcess::NotRunning) loop.exec();
    poll.stop();
    if (quitIgnored)
      ADD_FAILURE() << "the application did not end within " << kQuitLimitMs / 1000 << " s of the step \""
                    << quitStep.toStdString() << "\"";
    if (stalled)
      ADD_FAILURE() << "the application stopped advancing: nothing new for " << stallLimitMs / 1000 << " s after \""
                    << lastStep.toStdString() << "\"";
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(10000);
    }
    output += process.readAll();
    AppRun result;
    result.log = QString::fromLocal8Bit(output);
    if (process.exitStatus() == QProcess::NormalExit) result.exitCode = process.exitCode();
    return result;
  }

  // Where a picture the test takes goes (kept as a build artifact), with
  // no picture of an earlier run left in its place.
  // The picture was taken and shows a drawn page.
  static void expectPicture(const QByteArray& path) {
    const QImage image(QString::fromUtf8(path));
    ASSERT_FALSE(image.isNull()) << path.toStdString();
    EXPECT_GT(colourCount(image), 8);
  }

  static QString picturePath(const QString& name) {
    const QString folder = QStringLiteral(TEST_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + "/" + name;
    QFile::remove(path);
    return path;
  }

  QProcessEnvironment windowEnvironment() const {
    QProcessEnvironment env = environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
  }

  // The window's, with the test driver running "script.txt" of the home folder.
  QProcessEnvironment drivenEnvironment() const {
    QProcessEnvironment env = windowEnvironment();
    env.insert("ZENTRALOQ_TEST_DRIVER", home.path() + "/script.txt");
    return env;
  }

  QTemporaryDir home;
  // Called with each line the test driver logs ("Test driver: click
  // stopButton") as it arrives: the step is being taken.
  std::function<void(const QString& step)> onStep;
};

// QML warnings and errors of a run (warnings are yellow, errors red).
inline QStringList qmlProblems(const QString& log) {
  QStringList found;
  for (const QString& line : log.split('\n'))
    if ((line.startsWith("\033[33m") || line.startsWith("\033[31m")) &&
        (line.contains(".qml") || line.contains("[qml]")))
      found << line;
  return found;
}

// The values a watched property took, in order, from the driver's log.
inline QStringList watchedValues(const QString& log, const QString& name, const QString& property) {
  QStringList values;
  const QString prefix = "Test driver: " + name + " " + property + " = ";
  for (const QString& line : log.split('\n')) {
    const int at = line.indexOf(prefix);
    if (at >= 0) values << line.mid(at + prefix.size()).section(" ((null)", 0, 0).trimmed();
  }
  return values;
}

// The visualisation switch as stored by the settings page; the application
// reads it once at start.
inline void storeDisableViz(const QString& home, bool disabled) {
  QSettings settings(home + "/config/Korvex Tools/Korvex Tools Bench Milling Machine Software.conf",
                     QSettings::IniFormat);
  settings.setValue("v0/view/disableViz", disabled);
}

inline void writeText(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// What differs between the runs on the simulator.
struct SimulatorRun {
  // Type 5, moves taking no time.
  SimulatedController::Options options = [] {
    SimulatedController::Options instant;
    instant.type = 5;
    instant.instant = true;
    return instant;
  }();
  QStringList files;  // opened from the command line
  // The application opens the controller through a link (devicePath()),
  // so that a test can plug another simulator in under the same name.
  bool throughLink = false;
  // With throughLink: no controller at start; the test plugs it in by
  // making the link (devicePath()) itself.
  bool pluggedLater = false;
  // The run fails when neither the script nor the controller's input has
  // advanced for this long.
  int stallLimitMs = 120000;
  // The longest one wait of the script may take (0: the driver's 45 s).
  int waitLimitS = 0;
  std::function<void(RecordingSimulator&)> before;  // before the application starts
  std::function<void(RecordingSimulator&)> during;  // now and then while it runs
  QStringList* received = nullptr;                  // what the simulator received, for the checks
  // What the controller must have taken in once the application has ended:
  // the last lines written may still be in the port on their way to it.
  std::function<bool(const QStringList& received)> takenAfterExit;
  QStringList* receivedSinceRestart = nullptr;      // what it received from its last restart on
};

// The machine pages on the simulated controller, found through the
// test-only port hook: the homing prompt, the jog panel in both modes with
// the position overlay (Z unknown without a tool), the safety cover banner
// and the controller's error banner.
class MachineAppTest : public AppTest {
 protected:
  // Runs the script with the simulator plugged in.
  AppRun runOnSimulator(const QByteArray& script, const SimulatorRun& how = {}) {
    QDir().mkpath(TEST_BINARY_DIR "/screenshots");
    RecordingSimulator simulator(how.options);
    EXPECT_TRUE(simulator.start());
    if (how.before) how.before(simulator);
    writeText(home.path() + "/script.txt", script);
    QString port = simulator.primaryPort();
    if (how.throughLink) {
      if (!how.pluggedLater) EXPECT_TRUE(QFile::link(port, devicePath()));
      port = devicePath();
    }
    QProcessEnvironment env = drivenEnvironment();
    QString portHook = port + QStringLiteral(",%1").arg(how.options.type);
    // The dual-channel types' data port.
    if (!simulator.secondaryPort().isEmpty()) portHook += "," + simulator.secondaryPort();
    env.insert("ZENTRALOQ_TEST_PORT", portHook);
    if (how.waitLimitS > 0) env.insert("ZENTRALOQ_TEST_WAIT_LIMIT_S", QString::number(how.waitLimitS));
    std::function<void()> hook;
    if (how.during) hook = [&] { how.during(simulator); };
    // A line that reaches the controller is a step forward; the line
    // writer's own queries come on their own and are not.
    const auto linesReceived = [&] { return qint64(simulator.receivedWithoutQueries().size()); };
    AppRun result = run(how.files, env, true, "1920x1080x24", hook, how.stallLimitMs, linesReceived);
    // Only an application that ended as it should has written it all.
    if (how.takenAfterExit && result.exitCode == 0) {
      QDeadlineTimer deadline(kTakenAfterExitLimitMs);
      while (!how.takenAfterExit(simulator.received()) && !deadline.hasExpired()) QThread::msleep(10);
    }
    const QStringList received = simulator.received();
    if (how.received) *how.received = received;
    if (how.receivedSinceRestart) *how.receivedSinceRestart = simulator.receivedSinceRestart();
    // What the controller got tells where a failed run stood.
    if (result.exitCode != 0) result.log += "\nThe simulator received:\n" + received.join('\n');
    return result;
  }
  QString devicePath() const { return home.path() + "/ttyKorvex"; }
  // Bounds only a controller that never gets what it waits for.
  static constexpr int kTakenAfterExitLimitMs = 30000;

  // The scene of `options` (machine coordinates) with a 1/8" probe
  // installed (its length, 40 mm, kept in the controller's storage as
  // 40 - 127 for type 5), homed at the origin from the start, 50 times
  // faster than real time.
  SimulatorRun probeInstalled(SimulatedController::Options options) const {
    writeText(home.path() + "/controller.json",
              "{\"uda\":{\"0\":\"0x4F159146\",\"1\":\"0x00284E45\",\"2\":\"0xA0F80C2C\",\"3\":\"0x34ED2C48\"},"
              "\"g55\":{\"c\":-87}}\n");
    options.type = 5;
    options.stateFile = home.path() + "/controller.json";
    options.toolRadius = 1.5875;
    options.speed = 50;
    SimulatorRun how;
    how.options = options;
    how.before = [](RecordingSimulator& sim) { EXPECT_TRUE(sim.command("homed")); };
    return how;
  }

  static QByteArray picture(const char* name) { return QByteArray(TEST_BINARY_DIR "/screenshots/") + name; }

};

// From the homing prompt to the summary page with the program's one tool:
// homed, the first tool of the list installed and touched off, chosen for
// T1, the plan at its place.
inline const QByteArray kHomeWithAToolToTheSummary = "wait homeMachine visible true\n"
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
                                                     "wait toolInstallWizard forceMachineControlOpen true\n"
                                                     "call toolInstallWizard startClicked\n"
                                                     "wait toolInstallWizard visible false\n"
                                                     "wait stateMachine idle true\n"
                                                     "click machineControlClose\n"
                                                     "wait machineControlLoader visible false\n"
                                                     "click estimate\n"
                                                     "wait estimatePanel visible true\n"
                                                     "wait planCard_0\n"
                                                     "click toolCombo_0\n"
                                                     "wait toolCombo_0Row0 visible true\n"
                                                     "click toolCombo_0Row0\n"
                                                     "wait toolCombo_0Row0 visible false\n"
                                                     "wait estimateNext enabled true\n"
                                                     "click estimateNext\n"
                                                     "wait millingJobSetupPanel visible true\n"
                                                     "click planSetupNext\n"
                                                     "wait summaryRunPanel visible true\n";

// MILL ALL on the summary page, confirmed, to the clean-up prompt at the
// job's end.
inline const QByteArray kMillAllToTheCleanUpPrompt = "click millAllButton\n"
                                                     "wait confirmDialog visible true\n"
                                                     "call confirmDialog accept\n"
                                                     "wait jobStatusDialog visible true\n"
                                                     "wait queryCleanupDialog visible true\n";

// The program's moves among the lines the controller received, in order and
// without their N words ("G01 X25 F30").
inline QStringList sentMoves(const QStringList& received) {
  QStringList moves;
  const QRegularExpression move("^N\\d+ (G0[01] .*)$");
  for (const QString& line : received)
    if (const auto m = move.match(line); m.hasMatch()) moves << m.captured(1);
  return moves;
}

// A person's whole job through the real binary on a timed simulator with
// the bed in its scene: a two-tool program opened from the command line,
// homing, a tool touched off on the bed, and the job's start.
class JourneyAppTest : public MachineAppTest {
 protected:
  static constexpr double kBedZ = -40;
  static constexpr double kToolLength = 10;
  // The stock corner of the model a type 5 controller reports, the Mk2 (its
  // spoilboard's front left), in machine coordinates, where the readout
  // shows bed-relative 0.
  static constexpr double kStockCornerX = 2.0;
  static constexpr double kStockCornerY = 2.2;

  // Two slots, one per tool; the moves as the program sends them. The slow
  // slots take seconds even on the fast simulator, so the job's clock runs.
  static QStringList programMoves() {
    return {"G00 Z5", "G00 X5 Y5",  "G01 Z-0.5 F100", "G01 X25 F30", "G00 Z5",
            "G00 Z5", "G00 X5 Y10", "G01 Z-0.5 F100", "G01 X25 F30", "G00 Z5"};
  }
  QString writeProgram() {
    const QString path = home.path() + "/journey.nc";
    const QStringList moves = programMoves();
    writeText(path, "(two slots, one per tool)\nG21 G90\nT1 M6\n" + moves.mid(0, 5).join('\n').toUtf8() +
                        "\nT2 M6\n" + moves.mid(5).join('\n').toUtf8() + "\nM30\n");
    return path;
  }
  static SimulatedController::Options timedScene() {
    SimulatedController::Options options;
    options.type = 5;
    options.speed = 20;
    options.bedZ = kBedZ;
    options.toolLengthMm = kToolLength;
    // The stop that closes each one-off program ends it, as on the machine:
    // nobody presses cycle start.
    options.stopsPass = true;
    return options;
  }
  // The stock typed into MATERIAL SETUP, and its front-left corner taken by
  // the manual stock wizard: from the machine's origin, where the touch-off
  // left it, the tool is jogged in 1 mm steps to (kJogX, kJogY) in machine
  // coordinates, where its right and back sides (the wizard's preselected
  // edges) touch the stock's left and front edges.
  static constexpr double kStockWidth = 60;
  static constexpr double kStockDepth = 40;
  static constexpr double kStockHeight = 12.5;
  static constexpr int kJogX = 4;
  static constexpr int kJogY = 3;
  // The first tool of the list, installed and touched off: a 1/4" end mill.
  static constexpr double kToolShankRadius = 3.175;
  static QByteArray setUpTheMaterial(const QByteArray& sizePicture, const QByteArray& wizardPicture) {
    const auto number = [](double value) { return QByteArray::number(value, 'f', 2); };
    QByteArray script = "click materialSetup\n"
                        "wait materialSetupPanel visible true\n"
                        "call estimateMaterial toggleFromHeader\n"
                        "wait stockSizeX visible true\n"
                        "type stockSizeX " + number(kStockWidth) + "\n"
                        "type stockSizeY " + number(kStockDepth) + "\n"
                        "type stockSizeZ " + number(kStockHeight) + "\n"
                        "screenshot " + sizePicture + "\n"
                        "call materialPlacementCard toggleFromHeader\n"
                        "click materialOffsetProbingButton\n"
                        "wait materialPlacementDialog opened true\n"
                        "click manualStockLocation\n"
                        "wait setMaterialOriginWizard opened true\n"
                        "call setMaterialOriginWizard nextClicked\n"
                        "wait setMaterialOriginWizard currentIndex 1\n"
                        "wait machineControl visible true\n"
                        // Where the touch-off left the tool: the machine's origin.
                        "wait droX text " + number(-kStockCornerX) + "mm X\n"
                        "wait droY text " + number(-kStockCornerY) + "mm Y\n"
                        "wait stateMachine idle true\n"
                        "click machineControlStep0\n";
    // Each step once the one before has ended: the readout shows where it
    // ended and stays there.
    const auto jog = [&](const QByteArray& axis, int steps, double corner) {
      for (int step = 1; step <= steps; ++step)
        script += "click jogButtonPlus" + axis + "\n"
                  "wait dro" + axis + " text " + number(step - corner) + "mm " + axis + "\n"
                  "wait stateMachine idle true\n";
    };
    jog("X", kJogX, kStockCornerX);
    jog("Y", kJogY, kStockCornerY);
    return script + "click setX\n"
                    "click setY\n"
                    "screenshot " + wizardPicture + "\n"
                    "call setMaterialOriginWizard accept\n"
                    "wait setMaterialOriginWizard visible false\n"
                    "click materialSetupNext\n"
                    "wait estimatePanel visible true\n";
  }

  // From the start to the running job: homing, a tool touched off on the
  // bed, the material set up (`materialSetup`, after the touch-off), tools
  // chosen, a plan offset, MILL ALL and its confirmation. `shot` gives the
  // picture command of each step (empty: none). With `firstToolChanged`
  // T1 gets another tool than the one touched off, so that the job starts
  // with a tool change.
  static QByteArray startTheJob(const std::function<QByteArray(int)>& shot, const QByteArray& materialSetup = {},
                                bool firstToolChanged = false) {
    return confirmTheJob(shot, materialSetup, firstToolChanged) + "wait jobStatusDialog visible true\n" + shot(10);
  }
  // The same up to the confirmation, for a job that the controller may end
  // before its dialog is seen.
  static QByteArray confirmTheJob(const std::function<QByteArray(int)>& shot, const QByteArray& materialSetup = {},
                                  bool firstToolChanged = false) {
    return askToStartTheJob(shot, materialSetup, firstToolChanged) + "call confirmDialog accept\n";
  }
  // Homed, the plan listed and the whole stock seen from above, where the
  // program's slots lie.
  static QByteArray homeAndSeeTheStockFromAbove(const std::function<QByteArray(int)>& shot) {
    return "wait homeMachine visible true\n" + shot(0) +
           "click homeMachineStart\n"
           "wait stateMachine idle true\n"
           "click estimate\n"
           "wait estimatePanel visible true\n"
           "wait planCard_0\n" + shot(1) +
           "click collapseButton\n"
           "call camTopView trigger\n"
           "call zoomOut trigger\ncall zoomOut trigger\ncall zoomOut trigger\n" + shot(2) + shot(2);
  }
  // The same up to the question whether to start, open.
  static QByteArray askToStartTheJob(const std::function<QByteArray(int)>& shot, const QByteArray& materialSetup = {},
                                     bool firstToolChanged = false) {
    const QByteArray t1 = firstToolChanged ? "toolCombo_0Row1" : "toolCombo_0Row0";
    const QByteArray t2 = firstToolChanged ? "toolCombo_1Row0" : "toolCombo_1Row1";
  return homeAndSeeTheStockFromAbove(shot) +
                            "click collapseButton\n"
                            "click jogButton\n"
                            "click machineControlInstallTool\n"
                            "wait toolInstallWizard currentIndex 2\n"
                            "click toolInstallWizardToolCombo\n"
                            "wait toolInstallWizardToolComboRow0 visible true\n"
                            "click toolInstallWizardToolComboRow0\n" + shot(3) +
                            "call toolInstallWizard nextClicked\n"
                            "wait toolInstallWizardPage3 visible true\n"
                            "wait toolInstallWizard forceMachineControlOpen true\n" + shot(4) +
                            "call toolInstallWizard startClicked\n"
                            "wait toolInstallWizard visible false\n"
                            "wait stateMachine idle true\n" + shot(5) +
                            "click machineControlClose\n"
                            "wait machineControlLoader visible false\n" + materialSetup +
                            // The installed tool for T1, another for T2 (or the other way round).
                            "click toolCombo_0\n"
                            "wait " + t1 + " visible true\n"
                            "click " + t1 + "\n"
                            "wait " + t1 + " visible false\n"
                            "click toolCombo_1\n"
                            "wait " + t2 + " visible true\n"
                            "click " + t2 + "\n"
                            "wait " + t2 + " visible false\n"
                            "wait estimateNext enabled true\n" + shot(6) +
                            "click estimateNext\n"
                            "wait millingJobSetupPanel visible true\n"
                            "type planOffsetX 10\n"
                            "type planOffsetY 5\n"
                            "type planOffsetZ -0.25\n" + shot(7) +
                            "click planSetupNext\n"
                            "wait summaryRunPanel visible true\n" + shot(8) +
                            "click millAllButton\n"
                            "wait confirmDialog visible true\n"
                            // Nothing is held before the user says start.
                            "wait machineWarning anyCondition false\n" + shot(9);
  }
  // Runs the script on the timed scene with the files opened from the
  // command line; what the controller received stays for the checks.
  AppRun runOnTimedScene(const QByteArray& script, const QStringList& files, QStringList* received) {
    SimulatorRun how;
    how.options = timedScene();
    how.files = files;
    how.received = received;
    return runOnSimulator(script, how);
  }
  // Homed and touched off, so the machine was there to take a job, and yet
  // no line of a program reached it.
  static void expectTouchedOffAndNoProgramSent(const QStringList& received) {
    EXPECT_GE(int(received.indexOf(QRegularExpression("G38\\.[23]Z.*"))), 0) << received.join('\n').toStdString();
    EXPECT_EQ(received.filter(QRegularExpression("^N\\d+ ")), QStringList()) << received.join('\n').toStdString();
  }
  // Whether the journey's run has the 3D view. Only one that pictures it
  // does: drawn in software, it takes the cores of a small machine from the
  // streaming.
  bool withView = false;

  // Runs the script with the program on the command line; the simulator's
  // record stays for the checks.
  AppRun runJourney(const QByteArray& script, QStringList* received,
                    const std::function<void(RecordingSimulator&)>& during = [](RecordingSimulator&) {},
                    QStringList* receivedSinceRestart = nullptr,
                    const std::function<bool(const QStringList&)>& takenAfterExit = {}) {
    storeDisableViz(home.path(), !withView);
    SimulatorRun how;
    how.takenAfterExit = takenAfterExit;
    how.receivedSinceRestart = receivedSinceRestart;
    how.options = timedScene();
    how.files = QStringList{writeProgram()};
    how.throughLink = true;
    how.waitLimitS = kWholeJobWaitLimitS;
    how.during = during;
    how.received = received;
    return runOnSimulator(script, how);
  }
};

inline QStringList linesWithNan(const QStringList& lines) {
  return lines.filter(QRegularExpression("\\bnan\\b", QRegularExpression::CaseInsensitiveOption));
}

// The log's lines with a "nan", less the trace of the tool changer's empty
// slots, whose offsets are invalid (NaN) by design.
inline QStringList logLinesWithNan(const QString& log) {
  QStringList found = linesWithNan(log.split('\n'));
  found.erase(std::remove_if(found.begin(), found.end(),
                             [](const QString& line) { return line.contains("MillCnfMgr loadToolOffsetsFromTofs:"); }),
              found.end());
  return found;
}

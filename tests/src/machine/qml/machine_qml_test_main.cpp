// Runs the machine pages' QML tests against the real machine object over a
// simulated controller on a pseudo-terminal, found through discovery on a
// fake USB bus, with the real render context, settings, document and
// command log. The context property "Sim" starts and stops the simulator,
// changes its switches and tells which lines the controller received.
#include <QApplication>
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>
#include <memory>

#include "RecordingSimulator.h"
#include "documents/ODocument.h"
#include "frame/OPowerBackend.h"
#include "frame/OSleepWatcher.h"
#include "libraries/LibraryResources.h"
#include "libraries/OMillToolLibrary.h"
#include "libraries/OSettings.h"
#include "link/LinkResources.h"
#include "link/OTestPortEnumerator.h"
#include "machine/mill/OQuarvelin.h"
#include "machine/mill/OTimeline.h"
#include "scene/ORenderContext.h"
#include "shell/QmlTypes.h"
#include "support/fake_usb_bus.h"
#include "support/user_folders.h"

// Grants every inhibitor; there is no power management in a test.
class TestPowerBackend : public OPowerBackend {
public:
  int inhibitSleep(const QString&) override { return 1; }
  void releaseInhibitor(int) override {}
};

class Sim : public QObject {
  Q_OBJECT
public:
  explicit Sim(FakeUsbBus& bus) : m_bus(bus) {}

  // Starts a simulator and plugs it in. Options: type (default 5), speed
  // (simulated seconds per second; instant when missing), scenario,
  // scenarioAfter, and what probes touch: bedZ, sensor ([x, y, z]),
  // toolLength (the tip below the machine position), solids (tinyg-sim's
  // --solid texts) and toolRadius; inputs ({"9": 1}: switch inputs, the
  // model's straps); keepState (the controller's storage, its tool and
  // offsets among it, kept in a file of this process: a controller started
  // again holds what the last one stored). It reads and answers as the
  // public firmware does (JSON requests are served while motion lines wait
  // for planner room), with its timed status reports every statusInterval ms
  // (50 unless given: the firmware's 250 would pace every step of a
  // routine). False when it did not start.
  Q_INVOKABLE bool start(const QVariantMap& options = {}) {
    stop();
    SimulatedController::Options o;
    o.type = options.value("type", 5).toInt();
    o.instant = !options.contains("speed");
    o.speed = options.value("speed", 1).toDouble();
    o.scenario = options.value("scenario").toString();
    o.scenarioAfter = options.value("scenarioAfter", 0).toInt();
    o.publicFirmware = true;
    o.statusIntervalMs = options.value("statusInterval", 50).toInt();
    if (options.value("keepState").toBool()) o.stateFile = m_stateFolder.filePath(QStringLiteral("controller.json"));
    if (options.contains("bedZ")) o.bedZ = options.value("bedZ").toDouble();
    if (options.contains("sensor")) {
      const QVariantList c = options.value("sensor").toList();
      if (c.size() == 3) o.sensor = std::array<double, 3>{c[0].toDouble(), c[1].toDouble(), c[2].toDouble()};
    }
    o.toolLengthMm = options.value("toolLength", 0).toDouble();
    o.solids = options.value("solids").toStringList();
    o.toolRadius = options.value("toolRadius", 0).toDouble();
    const QVariantMap inputs = options.value("inputs").toMap();
    for (auto input = inputs.cbegin(); input != inputs.cend(); ++input)
      o.switchInputs.insert(input.key().toInt(), input.value().toInt());
    m_simulator = std::make_unique<RecordingSimulator>(o);
    if (!m_simulator->start()) return false;
    m_bus.plug(simulatedUsbPort(o.type, m_simulator->primaryPort()));
    if (!m_simulator->secondaryPort().isEmpty()) m_bus.plug(simulatedUsbPort(o.type, m_simulator->secondaryPort(), 1));
    return true;
  }
  // Unplugs the device from the bus and ends the simulator.
  Q_INVOKABLE void stop() {
    if (!m_simulator) return;
    m_bus.unplug(m_simulator->primaryPort());
    if (!m_simulator->secondaryPort().isEmpty()) m_bus.unplug(m_simulator->secondaryPort());
    m_simulator.reset();
  }
  // A runtime command of the simulator ("estop pressed", "cover open",
  // "unplug", …), once taken.
  Q_INVOKABLE bool command(const QString& command) { return m_simulator && m_simulator->command(command); }
  // A mark in the received lines, for linesSince. The lines leave out the
  // link's own queries (its receive-buffer and queue questions), which it
  // may put between any two lines of a program.
  Q_INVOKABLE int mark() const { return m_simulator ? m_simulator->receivedWithoutQueries().size() : 0; }
  Q_INVOKABLE QStringList linesSince(int mark) const {
    return m_simulator ? m_simulator->receivedWithoutQueries().mid(mark) : QStringList();
  }
  // The plain moves since the mark that ended with the tool inside
  // something of the simulated scene: each a collision.
  Q_INVOKABLE QStringList movesInsideBodiesSince(int mark) const {
    return m_simulator ? m_simulator->movesInsideBodiesSince(mark) : QStringList();
  }

private:
  FakeUsbBus& m_bus;
  QTemporaryDir m_stateFolder;
  std::unique_ptr<RecordingSimulator> m_simulator;
};

class Setup : public QObject {
  Q_OBJECT
public:
  // Once the application exists.
  void initialise() {
    m_folders = std::make_unique<UserFolders>();
    initLinkResources();
    initLibraryResources();
    OMillToolLibrary::instance()->loadTools(":/settings/default-tools.json", false);
    m_mill = std::make_unique<OQuarvelin>(m_power, nullptr, m_bus.factory());
    m_ctx = new ORenderContext(m_mill.get());
    m_timeline = new OTimeline(m_mill.get());
    m_document = std::make_unique<ODocument>();
    m_ctx->setStock(m_document->stock());
    m_ctx->setCylindricalStock(m_document->cylindricalStock());
    m_settings = std::make_unique<OSettings>();
    m_sim = std::make_unique<Sim>(m_bus);
  }
  void cleanup() {
    m_sim.reset();
    m_document.reset();
    m_mill.reset();
    m_settings.reset();
    m_folders.reset();
  }

public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    registerQmlTypes();
    QQmlContext* root = engine->rootContext();
    root->setContextProperty("Mill", m_mill.get());
    root->setContextProperty("ctx", m_ctx);
    root->setContextProperty("Timeline", m_timeline);
    root->setContextProperty("Document", m_document.get());
    root->setContextProperty("Settings", m_settings.get());
    root->setContextProperty("Sim", m_sim.get());
    root->setContextProperty("Q_OS_LINUX", true);
    // Where pictures of pages go, kept in the build for people to look at.
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    root->setContextProperty("ScreenshotFolder", QStringLiteral(SCREENSHOT_DIR));
  }

private:
  std::unique_ptr<UserFolders> m_folders;
  TestPowerBackend m_power;
  FakeUsbBus m_bus;
  std::unique_ptr<OQuarvelin> m_mill;
  ORenderContext* m_ctx = nullptr;  // owned by the machine object
  OTimeline* m_timeline = nullptr;  // owned by the machine object
  std::unique_ptr<ODocument> m_document;
  std::unique_ptr<OSettings> m_settings;
  std::unique_ptr<Sim> m_sim;
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Setup setup;
  setup.initialise();
  const int result = quick_test_main_with_setup(argc, argv, "machine_qml", nullptr, &setup);
  setup.cleanup();
  return result;
}

#include "machine_qml_test_main.moc"

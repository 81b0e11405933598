// The controller driver's connection ends and restarts: sleep before a
// suspend, a port unplugged mid-job, factory settings and the boot loader.
#include <QRegularExpression>

#include "SimulatedController.h"
#include "link_test_support.h"
#include "RecordingSimulator.h"
#include "tinyg_driver_support.h"

namespace {

OMachineRunnable::UPtr longJob(const QString& label, int moves) {
  QStringList text;
  for (int i = 0; i < moves; ++i) text << QStringLiteral("G1 X%1 Y%2 F2000").arg(i % 50).arg(i % 7);
  return makeJob(label, text.join('\n'), OMachineRunnable::Sandbox | OMachineRunnable::CompletionMark);
}

TEST_F(DriverTest, SleepKillsMotionAndClosesThePortBeforeTheComputerSuspends) {
  SimulatedController simulator(simulatorOptions(TinyGSingle, false));
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  driver->enqueue(longJob("Cut", 400), 1);
  ASSERT_TRUE(pumpUntil([this] { return driver->tinygState()->state() == 5; }));
  EXPECT_TRUE(power.held);

  power.suspend();  // the driver acts before this returns
  EXPECT_EQ(sent().last(), kKillNote);
  EXPECT_FALSE(driver->isOpen());
  EXPECT_TRUE(hasEvent("flushed Cut"));
  EXPECT_TRUE(hasEvent("disconnected"));
  EXPECT_EQ(logged(OCommandLog::Info).last(), QStringLiteral("connection closed"));
  EXPECT_EQ(driver->firmwareVersion(), OTinyG::kFirmwareVersionUnknown);
  EXPECT_FALSE(power.held);

  // The motion stopped: the machine stands where the kill caught it.
  SimClient port(simulator.primaryPort());
  port.send("{\"stat\":null}\n");
  const auto answers =
      port.readUntil([](const QJsonObject& object) { return object.value("r").toObject().contains("stat"); });
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ(answers.back().value("r").toObject().value("stat").toInt(), 4);  // program end
}

TEST_F(DriverTest, UnpluggedPortMidJobFlushesEveryJobAndKeepsTheStatus) {
  SimulatedController::Options options = simulatorOptions(TinyGSingle, true);
  options.scenario = QStringLiteral("unplug");
  options.scenarioAfter = 150;
  SimulatedController simulator(options);
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));
  driver->enqueue(longJob("Cut", 1000), 1);
  driver->enqueue(makeJob("Behind", "G0 X0", OMachineRunnable::CompletionMark), 1);
  ASSERT_TRUE(pumpUntil([&] { return simulator.waitForEvent("unplugged", 0); }));
  pumpUntil([] { return false; }, 100);  // what the controller answered last arrives

  OTinyGState* status = driver->tinygState();
  ASSERT_TRUE(status->mpos().hasXyz());
  const OTinyGCoord position = status->mpos();
  const int line = status->lineNumber();
  const OTinyGCoord g55 = status->g55();
  const QVariantMap tools = status->tuid();
  double firmware = 0;
  QObject::connect(driver.get(), &OTinyG::firmwareVersionChanged,
                   [&firmware](double version) { firmware = version; });

  // Discovery reports the port gone; the machine object closes the connection.
  driver->closeUSB();
  EXPECT_EQ(texts(events.filter(QRegularExpression("^(flushed|disconnected)"))),
            texts({"disconnected", "flushed Cut", "flushed Behind"}));
  EXPECT_FALSE(driver->machineState()->connected());
  EXPECT_EQ(logged(OCommandLog::Info).last(), QStringLiteral("connection closed"));
  EXPECT_EQ(firmware, OTinyG::kFirmwareVersionUnknown);
  EXPECT_FALSE(power.held);
  EXPECT_EQ(status->state(), -1);
  EXPECT_EQ(status->mpos(), position);
  EXPECT_EQ(status->lineNumber(), line);
  EXPECT_EQ(status->g55(), g55);
  EXPECT_EQ(status->tuid(), tools);
}

TEST_F(DriverTest, FactoryResetAskedWhileDisconnectedRunsFirstOnTheNextConnection) {
  RecordingSimulator simulator(TinyGSingle);
  ASSERT_TRUE(simulator.start());
  driver->restoreDefaultSettings();
  ASSERT_TRUE(connectTo(TinyGSingle, simulator.primaryPort()));

  const QStringList received = simulator.receivedWithoutQueries();
  const int reset = received.indexOf(R"({"defa":1})");
  ASSERT_GE(reset, 0);
  EXPECT_EQ(texts(received.mid(reset, 3)), texts({R"({"defa":1})", R"({"sr":""})", R"({"x":null})"}));
  EXPECT_LT(reset, received.indexOf(R"({"in":null})"));  // the initialisation follows
  EXPECT_EQ(received.count(R"({"defa":1})"), 1);

  // Asked while connected, the reset goes out at once.
  driver->restoreDefaultSettings();
  ASSERT_TRUE(pumpUntil([&] { return simulator.received().count(R"({"defa":1})") == 2; }));
}

// Sent while the controller is connected only; the port closes a second
// later, and the controller leaving for its boot loader is not reported as
// lost.
TEST_F(DriverTest, RebootSendsTheBootCommandAndClosesThePortOneSecondLater) {
  driver->rebootToBootloader();  // nothing to reboot
  EXPECT_TRUE(sent().isEmpty());

  SimulatedController simulator(simulatorOptions(TinyGVurdo, true));
  ASSERT_TRUE(simulator.start());
  ASSERT_TRUE(connectTo(TinyGVurdo, simulator.primaryPort()));
  driver->rebootToBootloader();
  ASSERT_TRUE(pumpUntil([&] { return simulator.waitForEvent("bootloader", 0); }));
  EXPECT_TRUE(sent().contains(R"({"flash":1})"));
  EXPECT_TRUE(pumpUntil([this] { return !driver->isOpen(); }, 2000));
  // The restart it asked for is no fault: the connection closes quietly.
  EXPECT_TRUE(pumpUntil([this] { return !driver->machineState()->connected(); }));
  EXPECT_TRUE(hasEvent("disconnected"));
  EXPECT_EQ(logged(OCommandLog::TinyGError), QStringList());
  EXPECT_EQ(events.filter(QRegularExpression("^error ")), QStringList());
  EXPECT_EQ(logged(OCommandLog::Info).last(), QStringLiteral("connection closed"));
}

}  // namespace

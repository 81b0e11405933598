// Debian's bossac (bossa-cli), an independent SAM-BA client, run as a peer:
// it must recognise the simulated boot loader, and read the chip state our
// flasher left behind. Skipped without it. (Its reads of the flash run its
// own applet, which the simulator does not execute.)
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <optional>

#include "SambaSimulator.h"
#include "firmware_test_support.h"
#include "services/OFirmwareFlasher.h"
#include "support/event_loop_wait.h"

namespace {

class BossacPeerTest : public ::testing::Test {
protected:
  void SetUp() override {
    bossac = QStandardPaths::findExecutable("bossac");
    if (bossac.isEmpty()) GTEST_SKIP() << "bossac (Debian package bossa-cli) is not installed";
  }

  // bossac's standard output for its arguments on the simulator's port.
  QString runBossac(const SambaSimulator& sim, QStringList arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(bossac, QStringList{"-U", "-p", sim.port()} + arguments);
    if (!process.waitForFinished(60000)) {
      process.kill();
      process.waitForFinished();
    }
    const QString output = QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    return output;
  }

  QString bossac;
};

TEST_F(BossacPeerTest, IdentifiesTheSimulatedBootLoader) {
  SambaSimulator sim({});
  ASSERT_TRUE(sim.start());
  const QString info = runBossac(sim, {"-i"});
  EXPECT_TRUE(info.contains(QRegularExpression("Device +: ATSAM3X8"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Pages +: 2048"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Page Size +: 256 bytes"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Boot Flash +: true"))) << info.toStdString();
}

// Boot from flash off (the chip starts its boot loader again) and every
// lock region open.
TEST_F(BossacPeerTest, SeesTheChipAsAnInterruptedRunLeftIt) {
  SambaSimulator::Options options;
  options.pins = strapPinsOf(3);
  options.scenario = "flip";
  options.scenarioAfter = 8;  // pages 0 to 7 verify
  SambaSimulator sim(options);
  ASSERT_TRUE(sim.start());
  {
    OFirmwareFlasher flasher(bootLoaderDevice(sim.port()), QString(), nullptr);
    std::optional<OFirmwareFlasher::Result> result;
    QObject::connect(&flasher, &OFirmwareFlasher::finished, [&](OFirmwareFlasher::Result res) { result = res; });
    flasher.startFlash();
    ASSERT_TRUE(runEventLoopUntil([&] { return result.has_value(); }, 60000));
    ASSERT_EQ(*result, OFirmwareFlasher::VerifyFailed);
  }

  const QString info = runBossac(sim, {"-i"});
  EXPECT_TRUE(info.contains(QRegularExpression("Boot Flash +: false"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Locked +: none"))) << info.toStdString();
}

}  // namespace

/*
 * Runs the boot loader probe against a simulated board and checks which model number comes back.
 * Each case sets up simulator options (chip id, board word, strap pins or a failure scenario),
 * starts the simulator and hands its port to the code under test. Model 0 means that no known
 * board was recognised. Where it matters, the simulator's log of register writes is compared too,
 * since probing may alter some chips and must leave others untouched.
 */
#include <QFileInfo>
#include <QSerialPort>
#include <gtest/gtest.h>

#include "SambaSimulator.h"
#include "firmware_test_support.h"
#include "services/BootLoaderLink.h"
#include "services/SambaLink.h"

namespace {

OMillVersion probe(const SambaSimulator::Options& options, QStringList* writes = nullptr) {
  SambaSimulator sim(options);
  if (!sim.start()) {
    ADD_FAILURE() << sim.errorString().toStdString();
    // ASSERT macros need a void function, so failure is recorded by hand; -1 stays distinct from
    // 0, the answer for an unrecognised board.
    return -1;
  }
  const OMillVersion model = probeDevice(bootLoaderDevice(sim.port()));
  sim.stop();
  if (writes) *writes = sim.writes();
  return model;
}

TEST(BootLoaderProbeTest, TheBoardWordOfTheS70ChipTellsTheModel) {
  const struct {
    quint32 word;
    // Unlisted words such as 0 and 3 give 0, while all bits set is a model of its own, 9.
    int model;
  } kCases[] = {{2, 8}, {1, 10}, {0xFFFFFFFF, 9}, {0, 0}, {3, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.word);
    SambaSimulator::Options options;
    options.chipId = 0xA1120C01;
    options.boardWord = c.word;
    QStringList writes;
    EXPECT_EQ(probe(options, &writes), c.model);
    EXPECT_TRUE(writes.isEmpty());
  }
}

TEST(BootLoaderProbeTest, TheStrapPinsOfTheSam3xBoardTellTheModel) {
  const struct {
    const char* pins;
    // With b21 the result is 2 to 5, without it 6 to 8; a14 alone gives the same 8 as no pins.
    int model;
  } kCases[] = {
      {"b21,a14,a15", 2}, {"b21,a14", 3}, {"b21", 4},  {"b21,a15", 5},
      {"a14,a15", 6},     {"a15", 7},     {"", 8},     {"a14", 8},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pins);
    SambaSimulator::Options options;
    options.pins = c.pins;
    EXPECT_EQ(probe(options), c.model);
  }
}

TEST(BootLoaderProbeTest, TheSam3xProbeWritesItsThirteenRegistersInOrder) {
  QStringList writes;
  EXPECT_EQ(probe({}, &writes), 8);
  // Comparing whole lists makes a missing, extra or reordered write fail, as well as a wrong
  // value.
  const QStringList expected = {
      "write 400E06E4 504D4300", "write 400E0610 00001800", "write 400E06E4 504D4301",
      "write 400E070C 10000800", "write 400E070C 10001000", "write 400E0EE4 50494F00",
      "write 400E0E00 00000000", "write 400E0E64 00000000", "write 400E0EE4 50494F01",
      "write 400E10E4 50494F00", "write 400E1000 00200000", "write 400E1064 00200000",
      "write 400E10E4 50494F01",
  };
  EXPECT_EQ(writes, expected);
}

TEST(BootLoaderProbeTest, AnUnknownChipIsNeverWrittenTo) {
  SambaSimulator::Options options;
  options.chipId = 0x12345678;
  // These pins give model 2 on the SAM3X board, so the 0 below comes from the chip id alone.
  options.pins = "b21,a14,a15";
  QStringList writes;
  EXPECT_EQ(probe(options, &writes), 0);
  EXPECT_TRUE(writes.isEmpty());
}

TEST(BootLoaderProbeTest, ASilentDeviceFailsThreeConnectAttemptsAndClosesThePort) {
  SambaSimulator::Options options;
  options.scenario = "silence";
  SambaSimulator sim(options);
  ASSERT_TRUE(sim.start());
  QSerialPort port(sim.port());
  EXPECT_EQ(connectBootLoader(port), nullptr);
  EXPECT_FALSE(port.isOpen());
  // Probes the same port again by its path, now that the failed connect has closed it.
  EXPECT_EQ(probeDevice(bootLoaderDevice(sim.port())), 0);
}

TEST(BootLoaderProbeTest, APseudoTerminalPathIsOpenedAsItIs) {
  SambaSimulator sim({});
  ASSERT_TRUE(sim.start());
  // A path of the simulator's own, outside /dev, that leads to the terminal.
  ASSERT_FALSE(sim.port().startsWith("/dev/"));
  ASSERT_TRUE(QFileInfo(sim.port()).canonicalFilePath().startsWith("/dev/pts/"));
  const std::unique_ptr<QSerialPort> port = openBootLoaderPort(bootLoaderDevice(sim.port()));
  // The link is built on a reference to the port, so it is declared after it and destroyed first.
  std::unique_ptr<SambaLink> link = connectBootLoader(*port);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->chipId(), 0x285E0A60u);
  EXPECT_TRUE(link->version().startsWith("v1.1"));
}

}  // namespace

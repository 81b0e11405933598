/*
 * Tests OFirmwareFlasher, which does a single flashing run, against a simulated boot loader. Most
 * tests go through FlasherRun: it starts the simulator, builds a flasher for its port, records the
 * flasher's signals and runs the event loop until finished brings a result. Afterwards a test
 * stops the simulator and reads its flash and event list to see what really reached the chip. Two
 * tests drive the flasher themselves because they need their own handlers during the run.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

#include "SambaSimulator.h"
#include "firmware_test_support.h"
#include "services/OFirmwareFlasher.h"
#include "services/SambaLink.h"
#include "support/event_loop_wait.h"
#include "support/log_capture.h"
#include "support/signal_recorder.h"

namespace {

// A file that can't be opened reads as empty, so callers compare sizes or contents instead of
// relying on an error. Paths starting with ":/" reach the images built into the program.
QByteArray fileContent(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One run of a flasher against a fresh simulator.
class FlasherRun {
public:
  explicit FlasherRun(SambaSimulator::Options options) : sim(std::move(options)) {}

  // The run's result, or none when it did not end in time.
  std::optional<OFirmwareFlasher::Result> run(const QString& firmwarePath = QString()) {
    // A simulator that fails to start is recorded as a test failure here, and the empty result
    // returned equals no Result, so the caller's comparison fails as well.
    if (!sim.start()) {
      ADD_FAILURE() << sim.errorString().toStdString();
      return std::nullopt;
    }
    // Built after the simulator has started, since its port is needed here.
    flasher = std::make_unique<OFirmwareFlasher>(bootLoaderDevice(sim.port()), firmwarePath, nullptr);
    recorder = std::make_unique<SignalRecorder>(flasher.get());
    std::optional<OFirmwareFlasher::Result> result;
    QObject::connect(flasher.get(), &OFirmwareFlasher::finished,
                     [&result](OFirmwareFlasher::Result res) { result = res; });
    flasher->startFlash();
    // The outcome is not checked here: after a time-out the result is simply still empty.
    runEventLoopUntil([&] { return result.has_value(); }, kRunTimeoutMs);
    return result;
  }

  // This process holds no descriptor of the port any more.
  bool portIsFree() {
    // Linux lists a process's open descriptors here as links to what they refer to. The System
    // filter is needed for the port, since its link leads to a device and not to a regular file.
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::NoDotAndDotDot))
      if (fd.symLinkTarget() == sim.port()) return false;
    return true;
  }

  // Declared first and therefore destroyed last, so the port is still there while the flasher
  // goes.
  SambaSimulator sim;
  std::unique_ptr<OFirmwareFlasher> flasher;
  std::unique_ptr<SignalRecorder> recorder;
};

// Sets just the strap pins that tell the model; the chip stays the simulator's default, a SAM3X.
SambaSimulator::Options sam3xModel(int model) {
  SambaSimulator::Options options;
  options.pins = strapPinsOf(model);
  return options;
}

// The space in the prefix makes it match the whole word.
bool anyErase(const QStringList& events) {
  for (const QString& event : events)
    if (event.startsWith("erase ")) return true;
  return false;
}

TEST(FirmwareFlasherTest, TheBuiltInImageEndsInFlashByteForByteAndTheChipBootsIt) {
  FlasherRun run(sam3xModel(3));
  EXPECT_EQ(run.run(), OFirmwareFlasher::Success);
  EXPECT_EQ(run.flasher->currentPage(), 0);
  EXPECT_EQ(run.flasher->totalPages(), 0);
  EXPECT_TRUE(run.portIsFree());
  run.sim.stop();

  const QByteArray image = fileContent(":/firmware/elite.bin");
  ASSERT_EQ(image.size(), 256 * 1024 + 100);
  const QByteArray flash = run.sim.flash();
  ASSERT_EQ(flash.size(), 512 * 1024);
  EXPECT_TRUE(flash.startsWith(image));
  // The image's 262244 bytes leave 262044 of the 524288 in flash, and these must read 0xFF, the
  // erased state.
  EXPECT_EQ(flash.mid(image.size()), QByteArray(flash.size() - image.size(), char(0xFF)));
  EXPECT_TRUE(run.sim.bootFromFlash());
  const QStringList events = run.sim.events();
  EXPECT_TRUE(events.contains("boot 0"));
  EXPECT_EQ(events.filter(QRegularExpression("^page ")).size(), 1025);
  EXPECT_TRUE(events.contains("reset"));

  // One currentPageChanged for each of the 1025 pages, the first listed here and 1024 from the
  // loop. The closing pair sets both counters back to 0, and finished comes after it, so its
  // handlers already see a flasher at rest.
  QStringList expected = {"totalPagesChanged", "currentPageChanged"};
  for (int i = 0; i < 1024; ++i) expected << "currentPageChanged";
  expected << "totalPagesChanged" << "currentPageChanged" << "finished";
  EXPECT_EQ(run.recorder->names, expected);
}

// Its last page ends inside a word: the rest of the flash stays erased.
TEST(FirmwareFlasherTest, AChosenFileIsFlashedOnTheS70Chip) {
  QTemporaryDir dir;
  // 1543 bytes fill three pages of 512 and put 7 bytes, one word and three bytes, into a fourth.
  const QString file = makeFirmwareFile(dir, "mine.bin", 3 * 512 + 7, "20460000", "00400201");
  SambaSimulator::Options options;
  options.chipId = 0xA1120C01;
  options.boardWord = 2;  // model 8: the file replaces its image
  FlasherRun run(options);
  EXPECT_EQ(run.run(file), OFirmwareFlasher::Success);
  run.sim.stop();
  const QByteArray image = fileContent(file);
  const QByteArray flash = run.sim.flash();
  ASSERT_EQ(flash.size(), 512 * 1024);
  EXPECT_TRUE(flash.startsWith(image));
  EXPECT_EQ(flash.mid(image.size()), QByteArray(flash.size() - image.size(), char(0xFF)));
  EXPECT_TRUE(run.sim.bootFromFlash());
}

TEST(FirmwareFlasherTest, ThreeFailedConnectsGiveConnectFailedAndFreeThePort) {
  SambaSimulator::Options options;
  options.scenario = "silence";
  FlasherRun run(options);
  LogCapture log;
  EXPECT_EQ(run.run(), OFirmwareFlasher::ConnectFailed);
  // At least one message for each of the three failed connects.
  EXPECT_EQ(log.inCategory("firmware").size() >= 3, true);
  EXPECT_TRUE(run.portIsFree());
  // No page was written, yet the pair that clears the counters is still sent before finished.
  EXPECT_EQ(run.recorder->names, QStringList({"totalPagesChanged", "currentPageChanged", "finished"}));
}

TEST(FirmwareFlasherTest, AnUnknownChipEndsAsUnsupportedWithoutAnyWrite) {
  SambaSimulator::Options options;
  options.chipId = 0x12345678;
  FlasherRun run(options);
  EXPECT_EQ(run.run(), OFirmwareFlasher::UnsupportedMachine);
  run.sim.stop();
  // An unknown chip has an unknown memory layout, so nothing at all may be written to it.
  EXPECT_TRUE(run.sim.writes().isEmpty());
}

TEST(FirmwareFlasherTest, FilesThatCannotBeFlashedStopTheRunBeforeAnyErase) {
  QTemporaryDir dir;
  // The rows cover the digest, opening, size and vector table checks. 512 * 1024 + 256 bytes need
  // one page more than the flash has; 7 bytes are one short of the two words that begin a vector
  // table; 00080100 differs from a valid reset address just in bit 0, the Thumb bit.
  const struct {
    const char* what;
    SambaSimulator::Options options;
    QString file;  // null: the built-in image
    OFirmwareFlasher::Result result;
  } kCases[] = {
      {"wrong built-in digest", sam3xModel(8), QString(), OFirmwareFlasher::ChecksumMismatch},
      {"missing file", sam3xModel(3), dir.filePath("absent.bin"), OFirmwareFlasher::FileOpenFailed},
      {"one page too many", sam3xModel(3), makeFirmwareFile(dir, "big.bin", 512 * 1024 + 256),
       OFirmwareFlasher::ImageTooBig},
      {"stack outside RAM", sam3xModel(3), makeFirmwareFile(dir, "stack.bin", 1000, "10000000", "00080101"),
       OFirmwareFlasher::NotFirmware},
      {"reset vector outside flash", sam3xModel(3),
       makeFirmwareFile(dir, "reset.bin", 1000, "20088000", "00400101"), OFirmwareFlasher::NotFirmware},
      {"reset vector without the Thumb bit", sam3xModel(3),
       makeFirmwareFile(dir, "arm.bin", 1000, "20088000", "00080100"), OFirmwareFlasher::NotFirmware},
      {"shorter than a vector table", sam3xModel(3), makeFirmwareFile(dir, "short.bin", 7),
       OFirmwareFlasher::NotFirmware},
      {"empty file", sam3xModel(3), makeFirmwareFile(dir, "empty.bin", 0), OFirmwareFlasher::FileEmpty},
      {"S70 file on a SAM3X chip", sam3xModel(3), makeFirmwareFile(dir, "s70.bin", 1000, "20460000", "00400201"),
       OFirmwareFlasher::NotFirmware},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    FlasherRun run(c.options);
    EXPECT_EQ(run.run(c.file), c.result);
    run.sim.stop();
    // Looking for page writes alone would not do: an erase without any write already costs the
    // machine its old firmware.
    EXPECT_FALSE(anyErase(run.sim.events()));
    EXPECT_TRUE(run.sim.events().filter(QRegularExpression("^page ")).isEmpty());
  }
}

TEST(FirmwareFlasherTest, AFlippedBitInTheReadBackFailsVerification) {
  SambaSimulator::Options options = sam3xModel(3);
  options.scenario = "flip";
  options.scenarioAfter = 2;
  FlasherRun run(options);
  LogCapture log;
  EXPECT_EQ(run.run(), OFirmwareFlasher::VerifyFailed);
  bool warned = false;
  // Compares the start of the message, which names the place of the difference, and leaves the
  // rest of its wording open.
  for (const auto& message : log.inCategory("firmware"))
    warned |= message.type == QtWarningMsg && message.text.startsWith("Could not verify bit 128 in page 2");
  EXPECT_TRUE(warned);
  EXPECT_EQ(run.flasher->currentPage(), 0);
  EXPECT_TRUE(run.portIsFree());
}

// The run notices the missing device at its next exchange, whose time-out
// bounds the wait (the margin is for a loaded machine).
TEST(FirmwareFlasherTest, AnUnplugEndsTheRunWithinTheTimeOutAndLeavesTheBootLoaderToStart) {
  SambaSimulator::Options options = sam3xModel(3);
  options.scenario = "unplug";
  options.scenarioAfter = 10;
  FlasherRun run(options);
  qint64 finishedAtMs = -1;
  std::optional<OFirmwareFlasher::Result> result;
  // Started by hand instead of through run(), because the handler below has to note when the run
  // ended.
  ASSERT_TRUE(run.sim.start());
  run.flasher = std::make_unique<OFirmwareFlasher>(bootLoaderDevice(run.sim.port()), QString(), nullptr);
  QObject::connect(run.flasher.get(), &OFirmwareFlasher::finished, [&](OFirmwareFlasher::Result res) {
    QElapsedTimer now;
    // A timer started now gives the present time on its clock, which can then be compared with the
    // time the simulator noted for the unplug.
    now.start();
    finishedAtMs = now.msecsSinceReference();
    result = res;
  });
  run.flasher->startFlash();
  ASSERT_TRUE(runEventLoopUntil([&] { return result.has_value(); }, kRunTimeoutMs));
  EXPECT_EQ(*result, OFirmwareFlasher::ConnectionLost);
  // The simulator may note the unplug later than the flasher reports its loss, so its time is read
  // after this event.
  ASSERT_TRUE(run.sim.waitForEvent("unplugged"));
  const qint64 unpluggedAtMs = run.sim.unpluggedAtMs();
  ASSERT_GE(unpluggedAtMs, 0);
  EXPECT_LE(finishedAtMs - unpluggedAtMs, SambaLink::kExchangeTimeoutMs + 2000);
  // With 10 of 1025 pages written the chip must not start the partial firmware, so that the boot
  // loader comes up again.
  EXPECT_FALSE(run.sim.bootFromFlash());
  EXPECT_EQ(run.sim.events().filter(QRegularExpression("^page ")).size(), 10);
  EXPECT_EQ(run.flasher->currentPage(), 0);
  EXPECT_EQ(run.flasher->totalPages(), 0);
  EXPECT_TRUE(run.portIsFree());
}

TEST(FirmwareFlasherTest, ASecondStartDuringARunOnlyWarns) {
  FlasherRun run(sam3xModel(3));
  ASSERT_TRUE(run.sim.start());
  // FlasherRun provides just the simulator here. Declared after it, this flasher is destroyed
  // first, while the port still exists.
  OFirmwareFlasher flasher(bootLoaderDevice(run.sim.port()), QString(), nullptr);
  std::optional<OFirmwareFlasher::Result> result;
  QObject::connect(&flasher, &OFirmwareFlasher::finished, [&result](OFirmwareFlasher::Result res) { result = res; });
  bool secondStartTried = false;
  LogCapture log;
  QObject::connect(&flasher, &OFirmwareFlasher::currentPageChanged, [&] {
    if (secondStartTried || flasher.currentPage() != 5) return;
    secondStartTried = true;
    // Signals are recorded for the nested start alone; it must return without emitting anything.
    SignalRecorder recorder(&flasher);
    flasher.startFlash();
    EXPECT_TRUE(recorder.names.isEmpty());
  });
  flasher.startFlash();
  ASSERT_TRUE(runEventLoopUntil([&] { return result.has_value(); }, kRunTimeoutMs));
  EXPECT_TRUE(secondStartTried);
  // The run already under way must reach its end as if the second start had not happened.
  EXPECT_EQ(*result, OFirmwareFlasher::Success);
  bool warned = false;
  for (const auto& message : log.inCategory("firmware"))
    warned |= message.text == "Tried to flash while flashing is in progress!";
  EXPECT_TRUE(warned);
}

}  // namespace

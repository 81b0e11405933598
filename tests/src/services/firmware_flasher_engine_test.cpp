/*
 * Tests OFirmwareFlasherEngine against a SambaSimulator that plays the boot loader on a port.
 * Tests with a device start the simulator, register its port, which sets off a probe, and take
 * versionHintChanged as the probe's answer; startFlash then leads to finished with a result. The
 * event loop has to run for those answers to arrive. Tests without a device set a version hint by
 * hand and ask firmwareRefusal for its text, where an empty text means that the file may be
 * flashed. What the probe learns takes precedence over the hint until the device is gone.
 */
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "SambaSimulator.h"
#include "firmware_test_support.h"
#include "services/OFirmwareFlasherEngine.h"
#include "link/OMachineWatcher.h"
#include "support/event_loop_wait.h"
#include "support/fake_usb_bus.h"
#include "support/log_capture.h"
#include "support/signal_recorder.h"

namespace {

// Registers the simulator's device and waits for the probe's answer.
void registerAndProbe(OFirmwareFlasherEngine& engine, SambaSimulator& sim) {
  // The spy has to exist before the registration that starts the probe, or an early answer would
  // be missed.
  QSignalSpy probed(&engine, &OFirmwareFlasherEngine::versionHintChanged);
  engine.registerFlashableDevice(bootLoaderDevice(sim.port()));
  // A failed ASSERT leaves just this helper; the calling test goes on and its own expectations
  // then fail too.
  ASSERT_TRUE(runEventLoopUntil([&] { return probed.count() > 0; }, 20000));
}

// An engine that goes (the application ending) while its probe waits on
// a boot loader that never answers stops the waiting: the probe ends before
// the three connect attempts it would otherwise make, each one request of
// two bytes ("N#") the device sees.
TEST(FirmwareFlasherEngineTest, GoingWhileItsProbeWaitsOnASilentDeviceEndsTheProbe) {
  SambaSimulator::Options options;
  options.scenario = "silence";
  SambaSimulator sim(options);
  ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
  {
    // The engine is destroyed at the end of this block without the event loop having run, so its
    // destructor meets a probe that is still waiting.
    OFirmwareFlasherEngine engine(nullptr);
    engine.registerFlashableDevice(bootLoaderDevice(sim.port()));
  }
  sim.stop();
  const QStringList traffic = sim.events().filter(QRegularExpression("^traffic "));
  ASSERT_EQ(traffic.size(), 1) << sim.events().join('\n').toStdString();
  // The second word of the line is the byte count. Three attempts of two bytes would make 6, so 2
  // or 4 passes and 6 means that the probe ran its full course.
  EXPECT_LT(traffic.first().section(' ', 1, 1).toInt(), 6) << traffic.first().toStdString();
}

TEST(FirmwareFlasherEngineTest, BeforeAnyDeviceTheHintOfModel3Shows) {
  OFirmwareFlasherEngine engine(nullptr);
  EXPECT_EQ(engine.versionHintString(), "101.14");
  EXPECT_FALSE(engine.readyToFlash());
  EXPECT_EQ(engine.currentPage(), 0);
  EXPECT_EQ(engine.totalPages(), 0);
  EXPECT_EQ(engine.lastError(), "");
}

TEST(FirmwareFlasherEngineTest, TheBuildIsShownWithAPointInEveryLocale) {
  // A default-constructed QLocale takes the current default, which is kept here because the
  // default is shared by the whole process and later tests would inherit the German one.
  const QLocale previous;
  // German writes a decimal comma, so a build number formatted through the default locale would
  // read "101,25".
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  OFirmwareFlasherEngine engine(nullptr);
  engine.setVersionHint(9);
  EXPECT_EQ(engine.versionHintString(), "101.25");
  QLocale::setDefault(previous);
}

TEST(FirmwareFlasherEngineTest, AHintWithoutImageRefusesToStart) {
  OFirmwareFlasherEngine engine(nullptr);
  QSignalSpy hint(&engine, &OFirmwareFlasherEngine::versionHintChanged);
  engine.setVersionHint(11);
  // Setting the same hint again must signal again. Tests with a device rely on this signal as the
  // sign that a probe has answered, even if the model stays the same.
  engine.setVersionHint(11);
  EXPECT_EQ(hint.count(), 2);  // also when unchanged
  EXPECT_EQ(engine.versionHintString(), "<None>");

  SignalRecorder recorder(&engine);
  QSignalSpy finished(&engine, &OFirmwareFlasherEngine::finished);
  // The refusal is complete when startFlash returns: no event loop runs before the expectations.
  // lastErrorChanged comes after failed and finished, so a display bound to the error text updates
  // last.
  engine.startFlash();
  EXPECT_EQ(recorder.names, QStringList({"failed", "finished", "lastErrorChanged"}));
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(finished[0][0].value<OFirmwareFlasher::Result>(), OFirmwareFlasher::UnsupportedMachine);
  EXPECT_EQ(engine.lastError(), "Korvex Tools isn't able to update this type of machine");
}

// Without a built-in image a chosen file still runs: here it fails only for
// want of a device.
TEST(FirmwareFlasherEngineTest, AChosenFileRunsWhereTheModelHasNoImage) {
  OFirmwareFlasherEngine engine(nullptr);
  engine.setVersionHint(11);
  EXPECT_FALSE(engine.hasBuiltInImage());
  QSignalSpy finished(&engine, &OFirmwareFlasherEngine::finished);
  // The run is started despite the missing image and ends through the event loop, unlike the
  // immediate refusal of a start without a file.
  engine.startFlash(QUrl::fromLocalFile(QStringLiteral("/nonexistent/firmware.bin")));
  ASSERT_TRUE(runEventLoopUntil([&] { return finished.count() > 0; }, kRunTimeoutMs));
  EXPECT_NE(finished[0][0].value<OFirmwareFlasher::Result>(), OFirmwareFlasher::UnsupportedMachine);
  engine.setVersionHint(3);
  EXPECT_TRUE(engine.hasBuiltInImage());
}

// Before a running controller is restarted into its boot loader, the file
// is checked as the run there would check it, against the board the
// connected controller tells.
TEST(FirmwareFlasherEngineTest, AFileIsCheckedForTheConnectedBoardBeforeTheRestart) {
  QTemporaryDir dir;
  QFile text(dir.filePath("bad.bin"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a firmware image\n");
  text.close();
  // The two hexadecimal words of makeFirmwareFile are the stack address and the reset handler that
  // begin a vector table. Without them the file gets a table that passes for the SAM3X.
  const QString sam3x = makeFirmwareFile(dir, "sam3x.bin", 4096);
  const QString s70 = makeFirmwareFile(dir, "s70.bin", 5000, "20460000", "00400201");
  // Large enough for real firmware, but its first two words point nowhere in the chip's memory, so
  // size alone must not let it pass.
  const QString random = makeFirmwareFile(dir, "random.bin", 300 * 1024, "9E3779B9", "7F4A7C15");
  // 524289 bytes, one more than the 512 KB of flash. Its vector table passes, so the size is what
  // gets it refused.
  const QString tooBig = makeFirmwareFile(dir, "big.bin", 512 * 1024 + 1);
  const QString empty = makeFirmwareFile(dir, "empty.bin", 0);
  const QString notFirmware = "The file is not firmware for this machine";
  const QString unsupported = "Korvex Tools isn't able to update this type of machine";
  // Model 8 exists with two boards, so there the controller type picks the chip: a Vurdo board
  // takes the S70 image, the single-channel board the SAM3X image. With TinyGNone the chip stays
  // open and even the SAM3X image is refused. A model that cannot be flashed is refused before the
  // file matters, as the row with model 11 and a proper SAM3X file shows.
  const struct {
    const char* what;
    OMillVersion model;
    OTinyGType controller;
    QString file;  // empty: the built-in image
    QString refusal;
  } kCases[] = {
      {"SAM3X image on model 2", 2, TinyGSingle, sam3x, ""},
      {"empty file", 2, TinyGSingle, empty, "The firmware file is empty"},
      {"21 bytes of text", 2, TinyGSingle, text.fileName(), notFirmware},
      {"300 KB of random bytes", 2, TinyGSingle, random, notFirmware},
      {"vector table larger than the flash", 2, TinyGSingle, tooBig, "Firmware is too big to fit on the machine"},
      {"S70 image on a SAM3X model", 5, TinyGSingle, s70, notFirmware},
      {"SAM3X image on a S70 model", 9, TinyGVurdo, sam3x, notFirmware},
      {"missing file", 2, TinyGSingle, dir.filePath("absent.bin"), "Could not open firmware file"},
      {"model 8 on a Vurdo board", 8, TinyGVurdo, s70, ""},
      {"model 8 on a Vurdo board, SAM3X image", 8, TinyGVurdo, sam3x, notFirmware},
      {"model 8 on the single-channel board", 8, TinyGSingle, sam3x, ""},
      {"model 8 of a board we cannot tell", 8, TinyGNone, sam3x, notFirmware},
      {"a model we cannot flash", 11, TinyGMk3, sam3x, unsupported},
      {"built-in image", 3, TinyGSingle, "", ""},
      {"built-in image with a wrong digest", 8, TinyGSingle, "", "Firmware file checksum does not match"},
      {"no built-in image", 11, TinyGMk3, "", unsupported},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // A new engine for each row keeps the hint of one row out of the next.
    OFirmwareFlasherEngine engine(nullptr);
    engine.setVersionHint(c.model, c.controller);
    // An empty QUrl stands for the built-in image, as it does for startFlash without an argument.
    const QUrl url = c.file.isEmpty() ? QUrl() : QUrl::fromLocalFile(c.file);
    EXPECT_EQ(engine.firmwareRefusal(url), c.refusal);
  }
}

// In the boot loader the probed board decides, and a board the probe could
// not tell leaves the check to the run, which reads the chip.
TEST(FirmwareFlasherEngineTest, InTheBootLoaderTheProbedBoardDecides) {
  QTemporaryDir dir;
  const QString sam3x = makeFirmwareFile(dir, "sam3x.bin", 4096);
  const QString s70 = makeFirmwareFile(dir, "s70.bin", 5000, "20460000", "00400201");
  // Board word 0xFFFFFFFF is probed as model 9, which needs the S70 image. Word 3 matches no known
  // board, so nothing is refused yet, not even a SAM3X image.
  const struct {
    const char* what;
    uint32_t boardWord;
    QString file;
    QString refusal;
  } kCases[] = {
      {"model 9, its own image", 0xFFFFFFFF, s70, ""},
      {"model 9, a SAM3X image", 0xFFFFFFFF, sam3x, "The file is not firmware for this machine"},
      {"a board word the probe does not know", 3, sam3x, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    SambaSimulator::Options options;
    options.chipId = 0xA1120C01;
    options.boardWord = c.boardWord;
    SambaSimulator sim(options);
    ASSERT_TRUE(sim.start());
    OFirmwareFlasherEngine engine(nullptr);
    // This hint contradicts the probed board on purpose. Going by it, the S70 image would be
    // refused and the SAM3X image accepted; the first two rows expect the opposite.
    engine.setVersionHint(2, TinyGSingle);
    registerAndProbe(engine, sim);
    EXPECT_EQ(engine.firmwareRefusal(QUrl::fromLocalFile(c.file)), c.refusal);
  }
}

TEST(FirmwareFlasherEngineTest, ADetectedModelOverridesTheHintUntilTheDeviceVanishes) {
  SambaSimulator::Options options;
  options.chipId = 0xA1120C01;
  options.boardWord = 0xFFFFFFFF;  // model 9
  SambaSimulator sim(options);
  ASSERT_TRUE(sim.start());
  OFirmwareFlasherEngine engine(nullptr);
  QSignalSpy ready(&engine, &OFirmwareFlasherEngine::readyToFlashChanged);
  registerAndProbe(engine, sim);
  // Registering makes the engine ready once; the probe's answer changes the model but must not
  // signal readiness a second time.
  EXPECT_EQ(ready.count(), 1);
  EXPECT_TRUE(engine.readyToFlash());
  EXPECT_EQ(engine.effectiveModel(), 9);
  EXPECT_EQ(engine.versionHintString(), "101.25");

  SignalRecorder recorder(&engine);
  // Both changes are signalled before this call returns, and the hint falls back to the default
  // model's build, 101.14, instead of keeping the 101.25 of model 9.
  engine.deregisterFlashableDevice(bootLoaderDevice(sim.port()));
  EXPECT_EQ(recorder.names, QStringList({"readyToFlashChanged", "versionHintChanged"}));
  EXPECT_FALSE(engine.readyToFlash());
  EXPECT_EQ(engine.versionHintString(), "101.14");
}

// The watcher is the engine's parent and tells it of devices as udev would:
// the boot loader's USB identity on a pseudo-terminal.
TEST(FirmwareFlasherEngineTest, FollowsBootLoaderDevicesOfItsMachineWatcher) {
  SambaSimulator::Options options;
  options.pins = strapPinsOf(5);
  SambaSimulator sim(options);
  ASSERT_TRUE(sim.start());
  FakeUsbBus bus;
  OMachineWatcher watcher(bus.factory(), nullptr);
  // The watcher owns the engine as its QObject parent and deletes it, so the test must not.
  auto* engine = new OFirmwareFlasherEngine(&watcher);
  EXPECT_EQ(engine->parent(), &watcher);
  watcher.start();
  // Placed before the plug, which starts the probe, so that its answer can't slip by.
  QSignalSpy probed(engine, &OFirmwareFlasherEngine::versionHintChanged);
  // The device path has to end in the port's own name: for a port "/dev/pts/5" the section after
  // the last slash is "5".
  bus.plug({{"DEVNAME", sim.port()},
            {"DEVPATH", "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/tty/" + sim.port().section('/', -1)},
            {"ID_BUS", "usb"},
            {"ID_VENDOR_ID", "03eb"},
            {"ID_MODEL_ID", "6124"},
            {"ID_USB_INTERFACE_NUM", "00"},
            {"ID_USB_DRIVER", "cdc_acm"}});
  // Readiness comes with the plug itself, before the probe has told the model.
  EXPECT_TRUE(engine->readyToFlash());
  ASSERT_TRUE(runEventLoopUntil([&] { return probed.count() > 0; }, 20000));
  EXPECT_EQ(engine->effectiveModel(), 5);
  bus.unplug(sim.port());
  EXPECT_FALSE(engine->readyToFlash());
  // With the device gone, the model is again the default of an engine that never got a hint.
  EXPECT_EQ(engine->effectiveModel(), 3);
}

TEST(FirmwareFlasherEngineTest, DevicesOfOtherTypesChangeNothing) {
  OFirmwareFlasherEngine engine(nullptr);
  SignalRecorder recorder(&engine);
  OMachineInfo controller;
  // A running controller, not a boot loader: the engine must ignore it both when it comes and when
  // it goes.
  controller.type = TinyGSingle;
  controller.primaryPortName = "/dev/ttyACM0";
  engine.registerFlashableDevice(controller);
  engine.deregisterFlashableDevice(controller);
  // Lets queued signals arrive before the recorder is found empty.
  pumpUntil([] { return false; }, 50);
  EXPECT_TRUE(recorder.names.isEmpty());
  EXPECT_FALSE(engine.readyToFlash());
  EXPECT_EQ(engine.versionHintString(), "101.14");
}

TEST(FirmwareFlasherEngineTest, ARunReportsProgressAndSuccessAndASecondStartOnlyLogs) {
  SambaSimulator::Options options;
  options.pins = strapPinsOf(3);
  SambaSimulator sim(options);
  ASSERT_TRUE(sim.start());
  OFirmwareFlasherEngine engine(nullptr);
  registerAndProbe(engine, sim);
  EXPECT_EQ(engine.effectiveModel(), 3);

  QSignalSpy success(&engine, &OFirmwareFlasherEngine::success);
  QSignalSpy finished(&engine, &OFirmwareFlasherEngine::finished);
  // The total is back at 0 by the time the run has finished, so its peak has to be caught while
  // pages are being reported.
  int largestTotal = 0;
  bool secondStartTried = false;
  LogCapture log;
  QObject::connect(&engine, &OFirmwareFlasherEngine::currentPageChanged, [&] {
    largestTotal = std::max(largestTotal, engine.totalPages());
    // Page 3 lies well inside the run, and the flag keeps the second start to a single try.
    if (secondStartTried || engine.currentPage() != 3) return;
    secondStartTried = true;
    // This recorder lives just for the nested call, so it sees what the second start emits and
    // none of the running flash's later signals.
    SignalRecorder recorder(&engine);
    engine.startFlash();
    EXPECT_TRUE(recorder.names.isEmpty());
  });
  engine.startFlash();
  ASSERT_TRUE(runEventLoopUntil([&] { return finished.count() > 0; }, kRunTimeoutMs));
  EXPECT_TRUE(secondStartTried);
  // The image for model 3 has 256 * 1024 + 100 bytes. At 256 bytes a page that makes 1024 full
  // pages and one for the last 100 bytes.
  EXPECT_EQ(largestTotal, 1025);
  EXPECT_EQ(success.count(), 1);
  EXPECT_EQ(finished[0][0].value<OFirmwareFlasher::Result>(), OFirmwareFlasher::Success);
  EXPECT_EQ(engine.lastError(), "");
  EXPECT_EQ(engine.currentPage(), 0);
  EXPECT_EQ(engine.totalPages(), 0);
  bool warned = false;
  for (const auto& message : log.inCategory("firmware"))
    warned |= message.type == QtWarningMsg && message.text == "Flashing already in progress";
  EXPECT_TRUE(warned);
}

TEST(FirmwareFlasherEngineTest, AfterAFailedRunANewStartRunsAgain) {
  SambaSimulator::Options options;
  options.pins = strapPinsOf(3);
  options.scenario = "flip";
  SambaSimulator sim(options);
  ASSERT_TRUE(sim.start());
  OFirmwareFlasherEngine engine(nullptr);
  registerAndProbe(engine, sim);
  QSignalSpy failed(&engine, &OFirmwareFlasherEngine::failed);
  QSignalSpy finished(&engine, &OFirmwareFlasherEngine::finished);
  // The spies count across both runs, so in each round the totals must equal the run number. A
  // second start that was taken for a start during a run would never bring finished to 2.
  for (int run = 1; run <= 2; ++run) {
    engine.startFlash();
    ASSERT_TRUE(runEventLoopUntil([&] { return finished.count() == run; }, kRunTimeoutMs));
    EXPECT_EQ(failed.count(), run);
    EXPECT_EQ(engine.lastError(), "Could not verify that the firmware was written correctly");
  }
}

TEST(FirmwareFlasherEngineTest, AStartWhileTheProbeHoldsThePortWaitsForIt) {
  SambaSimulator::Options options;
  options.pins = strapPinsOf(3);
  SambaSimulator sim(options);
  ASSERT_TRUE(sim.start());
  OFirmwareFlasherEngine engine(nullptr);
  QSignalSpy finished(&engine, &OFirmwareFlasherEngine::finished);
  engine.registerFlashableDevice(bootLoaderDevice(sim.port()));
  // No event loop runs between registering and starting, so the engine can't have handled the
  // probe's answer yet. Success shows that the run neither failed on the busy port nor was
  // dropped.
  engine.startFlash();
  ASSERT_TRUE(runEventLoopUntil([&] { return finished.count() > 0; }, kRunTimeoutMs));
  EXPECT_EQ(finished[0][0].value<OFirmwareFlasher::Result>(), OFirmwareFlasher::Success);
}

// A vector table is checked against the chip's memory map: the stack in one
// of its RAM banks (or at a bank's top), the reset handler in the image.
TEST(FirmwareFlasherEngineTest, AVectorTableOutsideTheChipsMemoryIsNotFirmware) {
  QTemporaryDir dir;
  const QString notFirmware = "The file is not firmware for this machine";
  // Stack values may equal a bank's top because the stack grows downwards from it. The reset
  // address carries the Thumb bit: 00081001 means 0x00081000, which is 0x00080000 + 4096 and so
  // the first byte after the image, while 00080FFF means 0x00080FFE, still inside. For the S70,
  // 5000 bytes from 0x00400000 end at 0x00401388: 00401001 lies before that, 00401401 behind it.
  const struct {
    const char* what;
    OMillVersion model;
    OTinyGType controller;
    qint64 size;
    const char* stack;
    const char* reset;
    QString refusal;
  } kCases[] = {
      {"another chip's boot loader, stack between the SAM3X banks", 2, TinyGSingle, 4096, "20040000", "000F4A2D",
       notFirmware},
      {"stack between the SAM3X banks", 2, TinyGSingle, 4096, "20040000", "00080101", notFirmware},
      {"stack above the SAM3X's RAM", 2, TinyGSingle, 4096, "20088004", "00080101", notFirmware},
      {"reset handler in flash past the image's end", 2, TinyGSingle, 4096, "20088000", "000F4A2D", notFirmware},
      {"reset handler just past the image's end", 2, TinyGSingle, 4096, "20088000", "00081001", notFirmware},
      {"stack at the top of SRAM0", 2, TinyGSingle, 4096, "20010000", "00080101", ""},
      {"stack inside SRAM0", 2, TinyGSingle, 4096, "2000F000", "00080FFF", ""},
      {"stack at the top of SRAM1", 2, TinyGSingle, 4096, "20088000", "00080101", ""},
      {"stack in the mirror of SRAM0", 2, TinyGSingle, 4096, "20071000", "00080101", ""},
      {"S70 stack below its RAM", 9, TinyGVurdo, 5000, "203FFFFC", "00400201", notFirmware},
      {"S70 stack above its RAM", 9, TinyGVurdo, 5000, "20460004", "00400201", notFirmware},
      {"S70 reset handler past the image's end", 9, TinyGVurdo, 5000, "20440000", "00401401", notFirmware},
      {"S70 image", 9, TinyGVurdo, 5000, "20440000", "00401001", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // The description doubles as the file name, so descriptions must stay unique and free of
    // slashes.
    const QString file = makeFirmwareFile(dir, QString::fromLatin1(c.what) + ".bin", c.size, c.stack, c.reset);
    OFirmwareFlasherEngine engine(nullptr);
    engine.setVersionHint(c.model, c.controller);
    EXPECT_EQ(engine.firmwareRefusal(QUrl::fromLocalFile(file)), c.refusal);
  }
}

// A boot loader that never answers holds only the run's own thread: the
// window's events go on while the run waits for it.
TEST(FirmwareFlasherEngineTest, ABootLoaderThatNeverAnswersDoesNotHoldTheEventLoop) {
  SambaSimulator::Options options;
  options.scenario = "silence";
  SambaSimulator sim(options);
  ASSERT_TRUE(sim.start());
  OFirmwareFlasherEngine engine(nullptr);
  QSignalSpy finished(&engine, &OFirmwareFlasherEngine::finished);
  QStringList order;
  QObject::connect(&engine, &OFirmwareFlasherEngine::versionHintChanged, [&] {
    order << "probed";
    // Queued when the probe answers, this can run only if control returns to the event loop. Its
    // place before "finished" shows that the waiting run did not block it.
    QTimer::singleShot(0, [&] { order << "event loop"; });
  });
  QObject::connect(&engine, &OFirmwareFlasherEngine::finished, [&] { order << "finished"; });
  engine.registerFlashableDevice(bootLoaderDevice(sim.port()));
  // Waits for the probe, then runs.
  engine.startFlash();
  // startFlash has to return at once even though the boot loader is silent and the probe still
  // holds the port.
  EXPECT_EQ(finished.count(), 0);
  ASSERT_TRUE(runEventLoopUntil([&] { return finished.count() > 0; }, kRunTimeoutMs));
  EXPECT_EQ(order, QStringList({"probed", "event loop", "finished"}));
  EXPECT_EQ(finished[0][0].value<OFirmwareFlasher::Result>(), OFirmwareFlasher::ConnectFailed);
}

}  // namespace

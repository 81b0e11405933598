// Work run beside the caller's event loop: the file it reads is named while
// the caller waits, the test gate holds it, and a quit stops it.
#include "frame/BackgroundWork.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

#include "geode/core/interrupts.h"

namespace {

// Spins until released: past the short wait, so the caller's loop turns.
int spinUntil(const std::atomic<bool>& released, int result) {
  while (!released) QThread::msleep(1);
  return result;
}

TEST(BackgroundWorkTest, ALongReadIsNamedWhileTheCallerWaitsAndAReadWithinItInTurn) {
  std::atomic<bool> outerDone{false};
  QStringList seen;
  QTimer::singleShot(0, [&] {
    seen << OBackgroundReading::instance()->file();
    std::atomic<bool> innerDone{false};
    QTimer::singleShot(0, [&] {
      seen << OBackgroundReading::instance()->file();
      innerDone = true;
    });
    EXPECT_EQ(runInBackground("part.gcode", [&] { return spinUntil(innerDone, 2); }), 2);
    seen << OBackgroundReading::instance()->file();
    outerDone = true;
  });
  EXPECT_EQ(runInBackground("board.brd", [&] { return spinUntil(outerDone, 1); }), 1);
  EXPECT_EQ(seen, QStringList({"board.brd", "part.gcode", "board.brd"}));
  EXPECT_EQ(OBackgroundReading::instance()->file(), QString());
}

TEST(BackgroundWorkTest, WorkWaitsAtTheTestGateUntilItsFileIsRemoved) {
  QTemporaryDir folder;
  const QString gate = folder.filePath("gate");
  QFile(gate).open(QIODevice::WriteOnly);
  qputenv("ZENTRALOQ_TEST_GATE", QFile::encodeName(gate));
  std::atomic<bool> started{false};
  bool heldWhileGateExists = false;
  QTimer::singleShot(0, [&] {
    heldWhileGateExists = !started;
    QFile::remove(gate);
  });
  runInBackground("board.brd", [&] { started = true; });
  qunsetenv("ZENTRALOQ_TEST_GATE");
  EXPECT_TRUE(started);
  EXPECT_TRUE(heldWhileGateExists);
}

// The caller's loop ends before the work only when the application quits:
// the work stops at its next check, and the caller gets the interrupt.
TEST(BackgroundWorkTest, QuittingWhileWorkRunsStopsItAndThrowsTheInterrupt) {
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  EXPECT_THROW(runInBackground("part.gcode",
                               [] {
                                 for (;;) {
                                   geode::check_interrupts();
                                   QThread::msleep(1);
                                 }
                               }),
               geode::InterruptError);
  EXPECT_EQ(OBackgroundReading::instance()->file(), QString());
  // Later tests of this process run without the stop and the quit.
  geode::set_interrupt_requested(false);
  QTimer::singleShot(0, &QCoreApplication::quit);
  QCoreApplication::exec();
}

}  // namespace

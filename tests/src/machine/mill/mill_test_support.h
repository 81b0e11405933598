// A machine object over a simulated controller on a pseudo-terminal, found
// through discovery on a fake USB bus, with a record of the jobs the driver
// started and the lines the controller received.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "frame/OPowerBackend.h"
#include "frame/OSleepWatcher.h"
#include "link/OTestPortEnumerator.h"
#include "machine/mill/OQuarvelin.h"
#include "support/fake_usb_bus.h"
#include "support/user_folders.h"

#include "RecordingSimulator.h"

// Machine state changes take a few event-loop turns; under load far longer.
constexpr int kWaitMs = 30000;

bool waitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs);

// Grants every inhibitor: the driver holds one while it has jobs to send or
// jobs waiting for their marks.
class RecordingPowerBackend : public OPowerBackend {
public:
  int inhibitSleep(const QString&) override {
    held = true;
    return 1;
  }
  void releaseInhibitor(int) override { held = false; }

  bool held = false;
};


// One job as the driver started it.
struct StartedJob {
  QStringList lines;  // every line the job sends, sandbox and mark included
  int flags = 0;
  QString mark;
  bool workplan = false;
};

class MillTest : public ::testing::Test {
protected:
  MillTest();
  ~MillTest() override;

  // Starts the simulator, plugs it in and waits until discovery has opened
  // it and the controller is initialised.
  bool plugIn(SimulatedController::Options options = instant(TinyGSingle));
  static SimulatedController::Options instant(int type);
  // Waits until the driver has nothing left to send or await (a job without
  // a mark counts as done once its last line is handed over).
  bool waitIdle();
  // Records the tool as touched off at machine z and waits until the
  // controller has reported it stored.
  bool installTool(OMillTool* tool, double touchOffZ);
  // The built-in probe tool of the library.
  static OMillTool* probeTool();
  // A tool of the built-in library by its row.
  static OMillTool* libraryTool(int index);
  // Lines the controller received after the first `from`.
  QStringList received(int from = 0) const;
  // Started jobs after the first `from`.
  std::vector<StartedJob> started(size_t from = 0) const;

  UserFolders folders;
  RecordingPowerBackend power;
  OSleepWatcher sleepWatcher{power};
  FakeUsbBus bus;
  std::unique_ptr<OQuarvelin> mill;
  std::unique_ptr<RecordingSimulator> simulator;
  std::vector<StartedJob> jobs;
  // Marks of started jobs with a completion mark, until they finish or go.
  QStringList openMarks;
};

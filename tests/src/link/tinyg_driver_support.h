// What the controller driver's tests share: a power backend the test
// controls, a delegate with set answers, and a fixture that builds the
// driver over them and records what it signals and logs.
#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "frame/OPowerBackend.h"
#include "frame/OSleepWatcher.h"
#include "link/OJobRunnerDelegate.h"
#include "link/OTinyG.h"

#include "SimulatedController.h"

// Lists of texts in a form that failure messages print readably.
std::vector<std::string> texts(const QStringList& list);

// The note the log gives a job kill (^D).
inline const QString kKillNote = QStringLiteral("^d (job kill / motion cancel)");

// Grants every inhibitor and suspends when the test says so.
class FakePowerBackend : public OPowerBackend {
public:
  int inhibitSleep(const QString& reason) override;
  void releaseInhibitor(int request) override;
  void suspend() { emit prepareForSleep(true); }

  bool held = false;
  int inhibits = 0;
};

// Answers each question as set (a tool change only for a job that names a
// tool); notes every question asked.
class ScriptedDelegate : public OJobRunnerDelegate {
public:
  bool needsToolChange(const QUuid& tool) override;
  bool needsSetWorkOrigin(const OTouchoffRelativePoint& origin, OTinyGState::CoordSystem system) override;
  bool needsUserVerification(const OWorkplanID& job) override;

  bool toolChange = false;
  bool workOrigin = false;
  bool userVerification = false;
  QStringList asked;  // "tool", "origin", "verification"
};

// A plain job whose label names it in the fixture's events.
OMachineRunnable::UPtr makeJob(const QString& label, const QString& text, int flags = 0);

// The simulator of a controller type, instant or at the given speed.
SimulatedController::Options simulatorOptions(OTinyGType type, bool instant, double speed = 1);

// One line of the command log: its type and text.
struct LoggedLine {
  int type;
  QString line;
};

class DriverTest : public ::testing::Test {
protected:
  // The driver's command log writes into a temporary home.
  DriverTest();
  ~DriverTest() override;

  // Opens the ports and waits until the initialisation is done (for types 5
  // to 7 with its second part).
  bool connectTo(OTinyGType type, const QString& primary, const QString& secondary = QString(),
                 int timeoutMs = 5000);

  // Logged lines of a type, newline removed, from the first at `from` on.
  QStringList logged(OCommandLog::Type type, size_t from = 0) const;
  // Sent lines with the real-time and kill lines, as the log shows them.
  QStringList sent(size_t from = 0) const { return logged(OCommandLog::Sent, from); }
  bool hasEvent(const QString& event) const { return events.contains(event); }

  FakePowerBackend power;
  OSleepWatcher sleepWatcher{power};
  std::unique_ptr<OTinyG> driver;
  // "started <job>", "finished <job>", "flushed <job>", "failed <job>: <reason>", "paused <job>",
  // "resumed <job>", "tool <uuid>", "origin", "verification", "answered",
  // "type <n>", "connected", "disconnected", "error <sentence>", in order;
  // a job is named by its label, else by its first body line.
  QStringList events;
  std::vector<LoggedLine> log;

private:
  QTemporaryDir m_home;
  QByteArray m_oldHome;
};

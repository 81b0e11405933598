// The simulated controller with its own record of what it received: the
// simulator's traffic trace (--verbose) kept in a file, so that a test can
// check what arrived at the controller, in the order it arrived.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "SimulatedController.h"

class RecordingSimulator {
public:
  explicit RecordingSimulator(int type);
  // With the options' scenario and faults; always instant unless a speed is set.
  explicit RecordingSimulator(SimulatedController::Options options);
  ~RecordingSimulator();
  RecordingSimulator(const RecordingSimulator&) = delete;
  RecordingSimulator& operator=(const RecordingSimulator&) = delete;

  // Starts tinyg-sim; false when it does not report its ports.
  bool start();
  QString primaryPort() const { return m_primary; }
  QString secondaryPort() const { return m_secondary; }

  // Every line received so far on either port, without its terminator, and
  // each real-time character as "real-time 0xNN", in arrival order.
  QStringList received() const;
  // Sends a runtime command ("estop pressed", "cover open", "unplug", …) and
  // waits until the simulator has taken it; false when it refused it (a
  // `continue` while not held at a program stop).
  bool command(const QString& command);
  // The same without the lines ended by a carriage return: the line
  // writer's own queries, whose number depends on how fast replies come.
  QStringList receivedWithoutQueries() const;
  // The plain moves (no probe) among receivedWithoutQueries() from index
  // `from` on that left the tool inside something of the simulated scene.
  QStringList movesInsideBodiesSince(int from) const;
  // What received() holds from the controller's last restart (a reset
  // scenario or ^X) on; empty when it never restarted.
  QStringList receivedSinceRestart() const;
  // Whether a line of received() came on the primary (control) port; the
  // rest came on the data port of a dual-channel controller.
  static bool onControlPort(const QString& line) {
    return line.startsWith(QLatin1Char('{')) || line.startsWith(QLatin1String("real-time"));
  }
  // The most bytes that ever waited in the simulator's receive buffer; -1
  // when it does not say.
  int receivePeakBytes();

private:
  QStringList receivedLines(bool withQueries, bool sinceRestart = false) const;

  SimulatedController::Options m_options;
  QTemporaryDir m_dir;
  QProcess m_process;
  QString m_primary;
  QString m_secondary;
};

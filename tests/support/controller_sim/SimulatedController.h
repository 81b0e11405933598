// Starts the simulated controller (tinyg-sim) for a test, learns the paths of
// its pseudo-terminals and stops it again (also on destruction).
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class QProcess;

class SimulatedController {
public:
  struct Options {
    int type = 5;          // controller type as the link knows it
    QString stateFile;     // empty: nothing kept across a restart
    double speed = 1;      // simulated seconds per real second
    bool instant = false;  // moves take no time
    bool stopsPass = false;  // program stops (M0) end the cycle without holding
    QString scenario;      // "stall", "garbage", "reset" or "unplug"
    int scenarioAfter = 0; // lines before the scenario; 0: the simulator's default
    bool publicFirmware = false;  // behave like the public firmware (--public)
    // Random faults per reply to a plain line, in percent.
    double lostReplyPercent = 0;
    double nanReplyPercent = 0;
    double strayReplyPercent = 0;
    unsigned seed = 1;
    QString loseReplyTo;  // the reply to the first line with this text is lost
    bool verbose = false;  // traffic on the simulator's standard error
    int statusIntervalMs = 0;  // automatic status reports' interval; 0: the firmware's 250 ms
    QString build;         // the firmware build reported; empty: the type's own
    // What probes can touch, in machine coordinates; with none of these every
    // probe touches at its target, with any a probe touching nothing fails.
    std::optional<double> bedZ;                     // the bed's top face
    std::vector<std::array<double, 6>> stockBoxes;  // x0, y0, z0, x1, y1, z1
    std::optional<std::array<double, 3>> sensor;    // top centre of the tool-length sensor
    double toolLengthMm = 0;  // the tool's tip below the machine position
    QStringList solids;      // tinyg-sim's --solid texts ("boss:CX,CY,R,ZTOP", …)
    double toolRadius = 0;   // the tool's shank radius as probes meet the scene
    QMap<int, int> switchInputs;  // switch input (1 to 9) to its value; others read 0
  };

  // The simulator's command-line arguments for these options.
  static QStringList arguments(const Options& options);

  SimulatedController();
  explicit SimulatedController(Options options);
  ~SimulatedController();
  SimulatedController(const SimulatedController&) = delete;
  SimulatedController& operator=(const SimulatedController&) = delete;

  // Starts the program and waits for its port paths; false with errorString() on failure.
  bool start(int timeoutMs = 5000);
  // Closes its standard input, then terminates it if it does not end by itself.
  void stop();

  QString primaryPort() const { return m_primary; }
  QString secondaryPort() const { return m_secondary; }  // empty for single-channel types
  QString errorString() const { return m_error; }

  // Waits until the simulator announces an event ("stalled", "reset",
  // "unplugged", "bootloader").
  bool waitForEvent(const QString& event, int timeoutMs = 5000);

  static QString programPath();

  // Sends a runtime command ("estop pressed", "cover open", "unplug", …) and
  // waits until the simulator has taken it; false when it refused it (a
  // `continue` while not held at a program stop).
  bool command(const QString& command, int timeoutMs = 5000);
  // The program's process, for a test that stops and continues it (a
  // controller busy elsewhere); 0 when it is not running.
  qint64 processId() const;

private:
  bool readLine(QString& line, int timeoutMs);

  Options m_options;
  std::unique_ptr<QProcess> m_process;
  QString m_primary;
  QString m_secondary;
  QString m_error;
};

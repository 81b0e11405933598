/*
 * Runs the simulator program as a child process and talks to it in lines of text. arguments()
 * turns the options into a command line, start() launches the process and reads its port names
 * until "ready", and command() writes a line and waits for its answer. All reading goes through
 * readLine(), and lines a caller does not look for are lost to later callers. stop() ends the
 * process and forgets the ports.
 */
#include "SimulatedController.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <utility>

namespace {
constexpr int kStopTimeoutMs = 3000;
}

SimulatedController::SimulatedController() : SimulatedController(Options{}) {}

SimulatedController::SimulatedController(Options options) : m_options(std::move(options)) {}

SimulatedController::~SimulatedController() { stop(); }

QString SimulatedController::programPath() { return QStringLiteral(TINYG_SIM_PATH); }

// Options left empty, false, or at zero are mostly left out, so the simulator's own defaults apply
// to them; type and speed are passed on every launch.
QStringList SimulatedController::arguments(const Options& options) {
  QStringList arguments{QStringLiteral("--type=%1").arg(options.type),
                        QStringLiteral("--speed=%1").arg(options.speed, 0, 'g', 17)};
  if (!options.stateFile.isEmpty()) arguments << QStringLiteral("--state=") + options.stateFile;
  if (options.instant) arguments << QStringLiteral("--instant");
  if (options.stopsPass) arguments << QStringLiteral("--stops-pass");
  if (!options.scenario.isEmpty()) arguments << QStringLiteral("--scenario=") + options.scenario;
  if (options.scenarioAfter > 0) arguments << QStringLiteral("--scenario-after=%1").arg(options.scenarioAfter);
  if (options.publicFirmware) arguments << QStringLiteral("--public");
  const std::pair<const char*, double> faults[] = {{"--lose=%1", options.lostReplyPercent},
                                                  {"--nan=%1", options.nanReplyPercent},
                                                  {"--stray=%1", options.strayReplyPercent}};
  for (const auto& [option, percent] : faults)
    if (percent > 0) arguments << QString::fromLatin1(option).arg(percent, 0, 'g', 17);
  if (!options.loseReplyTo.isEmpty()) arguments << QStringLiteral("--lose-reply-to=") + options.loseReplyTo;
  // A seed of 1 is not passed, so the simulator has to use 1 by default for the two to agree.
  if (options.seed != 1) arguments << QStringLiteral("--seed=%1").arg(options.seed);
  if (options.verbose) arguments << QStringLiteral("--verbose");
  if (options.statusIntervalMs > 0) arguments << QStringLiteral("--status-interval=%1").arg(options.statusIntervalMs);
  if (!options.build.isEmpty()) arguments << QStringLiteral("--build=") + options.build;
  if (options.toolLengthMm != 0)
    arguments << QStringLiteral("--tool-length=") + QString::number(options.toolLengthMm, 'g', 17);
  // Joins numbers with commas and no blanks, so 1, 2.5 and 3 become "1,2.5,3" within a single
  // argument.
  const auto list = [](const double* values, int count) {
    QStringList texts;
    for (int i = 0; i < count; ++i) texts << QString::number(values[i], 'g', 17);
    return texts.join(QLatin1Char(','));
  };
  if (options.bedZ) arguments << QStringLiteral("--bed=") + list(&*options.bedZ, 1);
  // The option is repeated for each box, with six numbers every time.
  for (const auto& box : options.stockBoxes) arguments << QStringLiteral("--stock=") + list(box.data(), 6);
  if (options.sensor) arguments << QStringLiteral("--sensor=") + list(options.sensor->data(), 3);
  for (const QString& solid : options.solids) arguments << QStringLiteral("--solid=") + solid;
  for (auto input = options.switchInputs.cbegin(); input != options.switchInputs.cend(); ++input)
    arguments << QStringLiteral("--input=%1:%2").arg(input.key()).arg(input.value());
  if (options.toolRadius > 0) arguments << QStringLiteral("--tool-radius=") + list(&options.toolRadius, 1);
  return arguments;
}

bool SimulatedController::start(int timeoutMs) {
  // Ends a process left from an earlier start() and clears its port names, so old ports cannot be
  // mistaken for new ones.
  stop();
  const QStringList arguments = SimulatedController::arguments(m_options);

  m_process = std::make_unique<QProcess>();
  // Standard error passes through to this process's own, which leaves standard output to the line
  // protocol.
  m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_process->start(programPath(), arguments);
  if (!m_process->waitForStarted(timeoutMs)) {
    m_error = QStringLiteral("cannot start %1: %2").arg(programPath(), m_process->errorString());
    m_process.reset();
    return false;
  }
  // The time limit starts anew here, so launching and reporting together may take up to twice
  // timeoutMs.
  QDeadlineTimer deadline(timeoutMs);
  QString line;
  while (readLine(line, static_cast<int>(deadline.remainingTime()))) {
    if (line.startsWith(QLatin1String("primary "))) m_primary = line.mid(8);
    else if (line.startsWith(QLatin1String("secondary "))) m_secondary = line.mid(10);
    else if (line == QLatin1String("ready")) return true;
  }
  // Set before stop(), which leaves m_error alone, so the message is still there after the
  // failure.
  m_error = QStringLiteral("%1 did not report its ports").arg(programPath());
  stop();
  return false;
}

bool SimulatedController::readLine(QString& line, int timeoutMs) {
  if (!m_process) return false;
  QDeadlineTimer deadline(timeoutMs);
  // Buffered lines are checked first, so a complete line is returned even when the time is up or
  // the process has exited.
  while (!m_process->canReadLine()) {
    if (m_process->state() != QProcess::Running || deadline.hasExpired()) return false;
    m_process->waitForReadyRead(static_cast<int>(deadline.remainingTime()));
  }
  line = QString::fromUtf8(m_process->readLine()).trimmed();
  return true;
}

// Lines before the event are consumed, so wait for events in the order they are printed. An event
// printed ahead of a command's answer is likewise swallowed by command().
bool SimulatedController::waitForEvent(const QString& event, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  QString line;
  while (readLine(line, static_cast<int>(deadline.remainingTime())))
    if (line == event) return true;
  return false;
}

bool SimulatedController::command(const QString& command, int timeoutMs) {
  if (!m_process) return false;
  m_process->write((command + QLatin1Char('\n')).toUtf8());
  m_process->waitForBytesWritten(timeoutMs);
  QDeadlineTimer deadline(timeoutMs);
  QString line;
  while (readLine(line, static_cast<int>(deadline.remainingTime()))) {
    if (line == QStringLiteral("ok ") + command) return true;
    if (line == QStringLiteral("refused ") + command) return false;
  }
  return false;
}

// Closing the input asks the simulator to end by itself; terminate() and then kill() follow if it
// does not, with up to 3 seconds for each step. Calling it again does nothing, as the process is
// gone by then.
void SimulatedController::stop() {
  if (!m_process) return;
  if (m_process->state() != QProcess::NotRunning) {
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(kStopTimeoutMs)) {
      m_process->terminate();
      if (!m_process->waitForFinished(kStopTimeoutMs)) {
        m_process->kill();
        m_process->waitForFinished(kStopTimeoutMs);
      }
    }
  }
  m_process.reset();
  m_primary.clear();
  m_secondary.clear();
}

qint64 SimulatedController::processId() const { return m_process ? m_process->processId() : 0; }

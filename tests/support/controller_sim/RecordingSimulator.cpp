/*
 * Runs the simulator as a child process with its standard error redirected to a file in a
 * temporary directory. Commands and their answers travel over standard input and output, while the
 * lists of received lines are parsed afresh from that file on each call. The prefix of a trace
 * line decides which lists it enters. start() has to succeed before commands or traces mean
 * anything.
 */
#include "RecordingSimulator.h"

#include <QDeadlineTimer>
#include <QFile>
#include <utility>

namespace {
constexpr int kStartTimeoutMs = 5000;
const QString kTraceFile = QStringLiteral("traffic.log");
const QByteArray kReceivedPrefix = QByteArrayLiteral("<- ");
const QByteArray kReceivedQueryPrefix = QByteArrayLiteral("<-r ");
const QByteArray kRestartMark = QByteArrayLiteral("-- restarted");
const QByteArray kInsideBodyPrefix = QByteArrayLiteral("-- inside a body: ");

SimulatedController::Options instantOptions(int type) {
  SimulatedController::Options options;
  options.type = type;
  options.instant = true;
  return options;
}
}  // namespace

RecordingSimulator::RecordingSimulator(int type) : RecordingSimulator(instantOptions(type)) {}

RecordingSimulator::RecordingSimulator(SimulatedController::Options options) : m_options(std::move(options)) {
  // Forced on whatever the caller passed, because the trace file is filled from the verbose
  // output.
  m_options.verbose = true;
}

RecordingSimulator::~RecordingSimulator() {
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.closeWriteChannel();  // the simulator ends when its input closes
  if (!m_process.waitForFinished(3000)) {
    m_process.kill();
    m_process.waitForFinished(3000);
  }
}

bool RecordingSimulator::start() {
  // QProcess applies the redirection at launch, so it has to be set before start().
  m_process.setStandardErrorFile(m_dir.filePath(kTraceFile));
  m_process.start(SimulatedController::programPath(), SimulatedController::arguments(m_options));
  QDeadlineTimer deadline(kStartTimeoutMs);
  // Once the process runs, waitForStarted() returns true at once; if it failed to start or has
  // exited, it returns false and ends the loop.
  while (m_process.waitForStarted(kStartTimeoutMs) && !deadline.hasExpired()) {
    if (!m_process.canReadLine() && !m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
      continue;
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    if (line.startsWith(QLatin1String("primary "))) m_primary = line.mid(8);
    else if (line.startsWith(QLatin1String("secondary "))) m_secondary = line.mid(10);
    else if (line == QLatin1String("ready")) return true;
  }
  return false;
}

// The answer must repeat the command exactly after trimming, so a command with trailing blanks
// would never match and would run into the time limit. Other lines read meanwhile are dropped.
bool RecordingSimulator::command(const QString& command) {
  m_process.write((command + QLatin1Char('\n')).toUtf8());
  QDeadlineTimer deadline(kStartTimeoutMs);
  const QString answer = QStringLiteral("ok ") + command;
  const QString refusal = QStringLiteral("refused ") + command;
  while (!deadline.hasExpired()) {
    if (!m_process.canReadLine() && !m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
      continue;
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    if (line == answer) return true;
    if (line == refusal) return false;
  }
  return false;
}

int RecordingSimulator::receivePeakBytes() {
  const QString command = QStringLiteral("receive peak");
  m_process.write((command + QLatin1Char('\n')).toUtf8());
  QDeadlineTimer deadline(kStartTimeoutMs);
  int peak = -1;
  while (!deadline.hasExpired()) {
    if (!m_process.canReadLine() && !m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
      continue;
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    // The number comes on a line of its own before the "ok" line: "receive peak 512" gives 512.
    // Without it, peak stays -1.
    if (line.startsWith(command + QLatin1Char(' '))) peak = line.mid(command.size() + 1).toInt();
    if (line == QStringLiteral("ok ") + command) return peak;
  }
  return -1;
}

QStringList RecordingSimulator::received() const { return receivedLines(true); }

QStringList RecordingSimulator::receivedWithoutQueries() const { return receivedLines(false); }

QStringList RecordingSimulator::receivedSinceRestart() const { return receivedLines(true, true); }

QStringList RecordingSimulator::movesInsideBodiesSince(int from) const {
  QFile trace(m_dir.filePath(kTraceFile));
  QStringList moves;
  if (!trace.open(QIODevice::ReadOnly)) return moves;
  int received = 0;
  for (const QByteArray& line : trace.readAll().split('\n')) {
    // Query lines start with "<-r " and do not match "<- ", so the count follows the indices of
    // receivedWithoutQueries(). With `from` 2, a report after the third such line is kept, as 3 -
    // 1 >= 2.
    if (line.startsWith(kReceivedPrefix)) ++received;
    // The report follows the line it is about.
    else if (line.startsWith(kInsideBodyPrefix) && received - 1 >= from)
      moves << QString::fromUtf8(line.mid(kInsideBodyPrefix.size()));
  }
  return moves;
}

QStringList RecordingSimulator::receivedLines(bool withQueries, bool sinceRestart) const {
  QFile trace(m_dir.filePath(kTraceFile));
  QStringList lines;
  if (!trace.open(QIODevice::ReadOnly)) return lines;
  bool restarted = false;
  for (const QByteArray& line : trace.readAll().split('\n')) {
    // Each restart mark discards what was gathered before it, so only the lines after the last one
    // remain.
    if (sinceRestart && line == kRestartMark) {
      lines.clear();
      restarted = true;
    } else if (line.startsWith(kReceivedPrefix)) {
      lines << QString::fromUtf8(line.mid(kReceivedPrefix.size()));
    } else if (withQueries && line.startsWith(kReceivedQueryPrefix)) {
      lines << QString::fromUtf8(line.mid(kReceivedQueryPrefix.size()));
    }
  }
  // Without a restart mark the list still holds the whole trace, which must not pass for traffic
  // since a restart.
  return !sinceRestart || restarted ? lines : QStringList();
}

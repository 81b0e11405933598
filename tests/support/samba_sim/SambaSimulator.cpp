/*
 * Runs the simulator as a child process and turns the lines of its standard output into events.
 * start() waits for the port and the ready line; after that readEvents() appends lines to
 * m_events, which the queries search from the beginning. stop() ends the process, gathers its last
 * output and loads the flash file, so events stay readable afterwards.
 */
#include "SambaSimulator.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

namespace {
constexpr int kStopTimeoutMs = 3000;
}

SambaSimulator::SambaSimulator(Options options) : m_options(std::move(options)) {}

SambaSimulator::~SambaSimulator() {
  // Stopping comes first because it reads the flash file removed next.
  stop();
  if (!m_flashFile.isEmpty()) QFile::remove(m_flashFile);
}

QString SambaSimulator::programPath() { return QStringLiteral(SAMBA_SIM_PATH); }

bool SambaSimulator::start(int timeoutMs) {
  static int started = 0;
  // Process id and counter keep names apart: the second start in process 4120 uses
  // samba-sim-4120-2.bin.
  m_flashFile = QDir::temp().filePath(
      QStringLiteral("samba-sim-%1-%2.bin").arg(QCoreApplication::applicationPid()).arg(++started));
  QStringList arguments{QStringLiteral("--chip=%1").arg(m_options.chipId, 0, 16),
                        QStringLiteral("--board-word=%1").arg(m_options.boardWord, 0, 16),
                        QStringLiteral("--flash-out=") + m_flashFile};
  if (!m_options.pins.isEmpty()) arguments << QStringLiteral("--pins=") + m_options.pins;
  if (!m_options.scenario.isEmpty()) arguments << QStringLiteral("--scenario=") + m_options.scenario;
  arguments << QStringLiteral("--scenario-after=%1").arg(m_options.scenarioAfter);

  m_process = std::make_unique<QProcess>();
  // Errors go to the test's own error output, leaving only event lines to parse.
  m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_process->start(programPath(), arguments);
  if (!m_process->waitForStarted(timeoutMs)) {
    m_error = QStringLiteral("cannot start %1: %2").arg(programPath(), m_process->errorString());
    m_process.reset();
    return false;
  }
  // A fresh deadline: launching and reporting the port may each take timeoutMs.
  QDeadlineTimer deadline(timeoutMs);
  while (m_process->state() == QProcess::Running && !deadline.hasExpired()) {
    // Waits for a whole line, as a read may end in the middle of one.
    if (!m_process->canReadLine()) {
      m_process->waitForReadyRead(int(deadline.remainingTime()));
      continue;
    }
    const QString line = QString::fromUtf8(m_process->readLine()).trimmed();
    if (line.startsWith(QLatin1String("port "))) m_port = line.mid(5);
    if (line == QLatin1String("ready")) return true;
  }
  m_error = QStringLiteral("%1 did not report its port").arg(programPath());
  stop();
  return false;
}

void SambaSimulator::readEvents() {
  if (!m_process) return;
  while (m_process->canReadLine()) m_events << QString::fromUtf8(m_process->readLine()).trimmed();
}

QStringList SambaSimulator::events() {
  readEvents();
  return m_events;
}

QStringList SambaSimulator::writes() {
  return events().filter(QRegularExpression(QStringLiteral("^write ")));
}

bool SambaSimulator::bootFromFlash() {
  bool on = true;
  // The last boot event decides, and without one the answer is true: "boot 1" then "boot 0" gives
  // false.
  for (const QString& event : events())
    if (event.startsWith(QLatin1String("boot "))) on = event.endsWith(QLatin1Char('1'));
  return on;
}

qint64 SambaSimulator::unpluggedAtMs() {
  for (const QString& event : events())
    if (event.startsWith(QLatin1String("unplugged-at-ms "))) return event.section(QLatin1Char(' '), 1).toLongLong();
  return -1;
}

bool SambaSimulator::waitForEvent(const QString& event, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (true) {
    // Looked up before the process state, so an event already received counts after the process
    // has ended. The whole line must match.
    if (events().contains(event)) return true;
    if (!m_process || m_process->state() != QProcess::Running || deadline.hasExpired()) return false;
    m_process->waitForReadyRead(int(deadline.remainingTime()));
  }
}

void SambaSimulator::stop() {
  if (!m_process) return;
  if (m_process->state() != QProcess::NotRunning) {
    // Closing its input asks the simulator to exit; terminate and kill follow, each after up to 3
    // seconds.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(kStopTimeoutMs)) {
      m_process->terminate();
      if (!m_process->waitForFinished(kStopTimeoutMs)) {
        m_process->kill();
        m_process->waitForFinished(kStopTimeoutMs);
      }
    }
  }
  readEvents();
  // Also takes a last line without a newline, which readEvents() leaves behind.
  m_events << QString::fromUtf8(m_process->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  m_process.reset();
  QFile file(m_flashFile);
  if (file.open(QIODevice::ReadOnly)) m_flash = file.readAll();
}

/*
 * Appends log lines to one file per day and removes old files. ensureOpen must come before write,
 * which drops lines while no file is open. Both ensureOpen and the rollover timer lead to
 * rollOver, which changes files when the date in the path has changed and sets the timer for the
 * next midnight. Lines collect in the stream until the flush timer fires, so a burst costs one
 * flush rather than one per line.
 */
#include "link/ODailyLogFile.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

namespace {

const int kKeptOldFiles = 6;
// The rollover aims this far past midnight, so a timer that fires a little
// early still finds the new date.
const int kRolloverDelayS = 10;

}  // namespace

// Gives local time as a fixed offset from UTC. The offset is looked up once per second and thread,
// which spares busy logging the time zone lookup yet follows a daylight-saving change.
QDateTime ODailyLogFile::systemClock() {
  thread_local qint64 cachedSecond = -1;
  thread_local int cachedOffsetS = 0;
  const qint64 ms = QDateTime::currentMSecsSinceEpoch();
  const qint64 second = ms / 1000;
  if (second != cachedSecond) {
    cachedSecond = second;
    cachedOffsetS = QDateTime::fromMSecsSinceEpoch(second * 1000).offsetFromUtc();
  }
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, cachedOffsetS);
}

ODailyLogFile::ODailyLogFile(Clock clock, QObject* parent)
    : QObject(parent),
      m_clock(std::move(clock)),
      m_folder(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/logs"),
      m_prefix("Korvex Tools") {
  m_rolloverTimer.setSingleShot(true);
  connect(&m_rolloverTimer, &QTimer::timeout, this, &ODailyLogFile::rollOver);
  m_flushTimer.setSingleShot(true);
  // An interval of 0 fires once the event loop has handled its pending events.
  m_flushTimer.setInterval(0);
  connect(&m_flushTimer, &QTimer::timeout, this, &ODailyLogFile::flush);
  m_stream.setCodec("UTF-8");
}

ODailyLogFile::~ODailyLogFile() {
  // Must precede the close, or lines still in the stream's buffer would not reach the file.
  flush();
  m_rolloverTimer.stop();
  m_file.close();
}

QString ODailyLogFile::todaysPath() const {
  const QString date = m_clock().date().toString(Qt::ISODate);
  return m_folder + '/' + QString("%1-%2.log").arg(m_prefix, date);
}

void ODailyLogFile::ensureOpen() {
  const bool folderExists = QDir(m_folder).exists();
  // A failed open leaves the file closed, so the next call gets past this test and tries again.
  if (folderExists && m_file.isOpen() && m_rolloverTimer.isActive())
    return;
  if (!folderExists && !QDir().mkpath(m_folder))
    qWarning().noquote() << "Cannot create the log folder" << m_folder;
  rollOver();
}

void ODailyLogFile::rollOver() {
  const QString path = todaysPath();
  if (!m_file.isOpen() || m_file.fileName() != path) {
    // The buffered lines belong to the old file, so they go out before the stream lets go of it.
    flush();
    m_stream.setDevice(nullptr);
    m_file.close();
    // An old file that will not go away must not stop today's log.
    deleteOldFiles(kKeptOldFiles);
    m_file.setFileName(path);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
      m_stream.setDevice(&m_file);
    else
      qWarning().noquote() << "Cannot open the log file" << path << m_file.errorString();
  }
  if (!m_file.isOpen())
    return;  // the next ensureOpen tries again
  // The date of ten seconds ago decides which midnight is next, so a
  // rollover run just after midnight aims at that day's 00:00:10.
  const QDateTime reference = m_clock().addSecs(-kRolloverDelayS);
  // At 14:00:00 the reference is 13:59:50, and the 10 h 0 min 10 s to midnight end at 00:00:10. A
  // timer that fires at 00:00:09.900 already finds the new date and is set once more, for 100 ms.
  const QDateTime midnight(reference.date().addDays(1), QTime(0, 0));
  m_rolloverTimer.start(int(reference.msecsTo(midnight)));
}

// Goes from the oldest change time to the newest. With 8 files and 6 to keep, the surplus is 2; a
// file that cannot be removed does not lower it, so the next oldest goes instead.
void ODailyLogFile::deleteOldFiles(int keep) {
  const QFileInfoList files =
      QDir(m_folder).entryInfoList({m_prefix + "-*.log"}, QDir::Files | QDir::NoSymLinks,
                                   QDir::Time | QDir::Reversed);
  int surplus = std::max(0, int(files.size()) - keep);
  for (const QFileInfo& file : files) {
    if (surplus == 0)
      break;
    if (QFile::remove(file.absoluteFilePath()))
      surplus--;
    else
      qWarning().noquote() << "Cannot delete the old log file" << file.absoluteFilePath();
  }
}

void ODailyLogFile::write(const QString& line) {
  if (!m_file.isOpen())
    return;
  m_stream << line << '\n';
  if (!m_flushTimer.isActive())
    m_flushTimer.start();
}

void ODailyLogFile::flush() {
  // A direct call from rollOver or the destructor makes a pending timer needless.
  m_flushTimer.stop();
  if (m_file.isOpen())
    m_stream.flush();
}

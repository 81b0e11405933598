// The command log's file of the day on disk.
#pragma once

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QTextStream>
#include <QTimer>
#include <functional>

// "Korvex Tools-<date>.log" in the local data folder under "/logs". A new file
// is begun ten seconds after local midnight; of the older files the six most
// recently modified are kept. A file that cannot be opened leaves the log
// closed until the next ensureOpen.
//
// Written lines reach the disk as soon as control returns to the event loop
// (a zero-delay timer), so a crash loses at most the lines of the current
// event-loop turn while a burst of lines costs one write.
class ODailyLogFile : public QObject {
  Q_OBJECT

public:
  using Clock = std::function<QDateTime()>;

  // clock gives the local date and time; tests put in their own.
  explicit ODailyLogFile(Clock clock, QObject* parent = nullptr);

  // The local date and time now, as a fixed offset from UTC. Cheap: the time
  // zone is consulted once per second, not on every call (the offset only
  // changes on a whole second).
  static QDateTime systemClock();
  ~ODailyLogFile() override;

  // The folder and today's file in it, whether or not it is open.
  QString folder() const { return m_folder; }
  QString todaysPath() const;
  bool isOpen() const { return m_file.isOpen(); }
  // Milliseconds until the next rollover, -1 when none is scheduled.
  int msUntilRollover() const { return m_rolloverTimer.isActive() ? m_rolloverTimer.interval() : -1; }

  // Creates the folder and opens today's file unless both are there and a
  // rollover is scheduled.
  void ensureOpen();
  // One line and a newline; nothing when no file is open.
  void write(const QString& line);

public slots:
  // Pushes written lines to the disk now.
  void flush();
  // Switches to today's file when it is not the open one, deleting the
  // oldest files first, and schedules the next rollover.
  void rollOver();

private:
  // Deletes the oldest "<prefix>-*.log" files until `keep` remain; a file
  // that cannot be deleted is skipped with a warning.
  void deleteOldFiles(int keep);

  Clock m_clock;
  QTimer m_rolloverTimer;
  QTimer m_flushTimer;
  QString m_folder;
  QString m_prefix;
  QFile m_file;
  QTextStream m_stream;
};

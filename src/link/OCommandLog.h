// The record of everything that passes between the application and the
// controller.
#pragma once

#include <QAbstractListModel>
#include <QDate>
#include <QUrl>
#include <deque>

#include "link/ODailyLogFile.h"

// One line of the log.
struct OLogEntry {
  QString line;    // one line, no line breaks
  QString prefix;  // the type's marker and the time, "+ 12:30:05.123  "
  int type;        // OCommandLog::Type
  QDate date;

  QString displayText() const { return prefix + line; }
};

// The lines the driver sends and receives and its notes, as a list model for
// the debug console, each also written to the daily log file. Holds at most
// kMaxEntries lines; the oldest go first.
class OCommandLog : public QAbstractListModel {
  Q_OBJECT

public:
  enum Type {
    Sent = 0,        // "+ "
    Received = 1,    // "- "
    TinyGError = 2,  // "~ "
    ParseError = 3,  // "! "
    Info = 4,        // "* ", also for any other value
  };
  Q_ENUM(Type)

  enum Role {
    LineRole = Qt::DisplayRole,  // "line": prefix and line
    TextRole = Qt::UserRole + 1,  // the line alone
    TimeRole = Qt::UserRole + 2,  // "time": the date of the entry
    TypeRole = Qt::UserRole + 3,  // "type": the type as an integer
  };

  static constexpr int kMaxEntries = 20479;

  explicit OCommandLog(QObject* parent = nullptr);
  // clock gives the local date and time of entries and of the log file.
  explicit OCommandLog(ODailyLogFile::Clock clock, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QHash<int, QByteArray> roleNames() const override;

  const std::deque<OLogEntry>& entries() const { return m_entries; }

  // Removes every entry and notes the clearing; nothing on an empty log.
  Q_INVOKABLE void clear();
  // Writes every entry's text, one per line, to the local file of url
  // (replacing it). False, with a warning, when it cannot be written.
  Q_INVOKABLE bool saveDataToFile(const QUrl& url);
  // Today's log file, whether or not it is open.
  Q_INVOKABLE QString logPath() const;

public slots:
  // One entry per non-empty line of text (split at "\r" and "\n"). The first
  // line of an empty log opens the file and is preceded by a header entry
  // that names the log folder (shown, not written to the file).
  void addLine(const QString& text, OCommandLog::Type type);

signals:
  // A raw line to send to the controller, from the debug console and other
  // machine pages; the log never emits it itself.
  void requestSendLine(const QString& line);

private:
  OLogEntry makeEntry(const QString& line, int type) const;

  ODailyLogFile::Clock m_clock;
  std::deque<OLogEntry> m_entries;
  ODailyLogFile m_file;
};

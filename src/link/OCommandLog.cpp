/*
 * Holds the recent log lines in a deque for the views and passes each one to the daily log file.
 * Text enters through addLine, which splits it, has makeEntry stamp each line, and then trims the
 * oldest rows. The trimming affects only the model; the file keeps what was written. Entries and
 * file take their time from the same clock, so their dates agree.
 */
#include "link/OCommandLog.h"

#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

OCommandLog::OCommandLog(QObject* parent)
    : OCommandLog(&ODailyLogFile::systemClock, parent) {}

OCommandLog::OCommandLog(ODailyLogFile::Clock clock, QObject* parent)
    : QAbstractListModel(parent), m_clock(clock), m_file(clock) {}

int OCommandLog::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_entries.size());
}

QModelIndex OCommandLog::index(int row, int column, const QModelIndex& parent) const {
  if (!hasIndex(row, column, parent))
    return QModelIndex();
  // The pointer refers to an entry inside the deque. Appending at the end and erasing at the front
  // leave the other entries in place, which a vector would not.
  return createIndex(row, column, const_cast<OLogEntry*>(&m_entries[row]));
}

QVariant OCommandLog::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid))
    return QVariant();
  const OLogEntry& entry = m_entries[index.row()];
  switch (role) {
  case LineRole:
    return entry.displayText();
  case TextRole:
    return entry.line;
  case TimeRole:
    return entry.date;
  case TypeRole:
    return entry.type;
  default:
    return QVariant();
  }
}

Qt::ItemFlags OCommandLog::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool OCommandLog::setData(const QModelIndex&, const QVariant&, int) { return false; }

// TextRole has no name here, so QML delegates get the line with its prefix, while C++ code can ask
// data for the bare text.
QHash<int, QByteArray> OCommandLog::roleNames() const {
  return {{LineRole, "line"}, {TimeRole, "time"}, {TypeRole, "type"}};
}

OLogEntry OCommandLog::makeEntry(const QString& line, int type) const {
  // Indexed by Type, so the order must follow the enum. A type of 7 is shown with "* " but stays 7
  // in the entry.
  static const char* const kMarkers[] = {"+ ", "- ", "~ ", "! ", "* "};
  // Read once, so that time and date belong together even at midnight.
  const QDateTime now = m_clock();
  const char* marker = type >= Sent && type <= Info ? kMarkers[type] : kMarkers[Info];
  return {line, marker + now.time().toString("HH:mm:ss.zzz") + "  ", type, now.date()};
}

void OCommandLog::addLine(const QString& text, OCommandLog::Type type) {
  static const QRegularExpression kLineBreak("[\r\n]");
  // A "\r\n" leaves an empty part between its two characters, which is skipped: "a\r\n\r\nb" gives
  // two entries.
  const QStringList lines = text.split(kLineBreak, Qt::SkipEmptyParts);
  if (lines.isEmpty())
    return;
  if (m_entries.empty()) {
    m_file.ensureOpen();
    const QString folder = QFileInfo(m_file.todaysPath()).absolutePath();
    beginInsertRows(QModelIndex(), 0, 0);
    m_entries.push_back(makeEntry(QString("Full logs are saving to %1").arg(folder), Info));
    endInsertRows();
  }
  const int first = int(m_entries.size());
  beginInsertRows(QModelIndex(), first, first + lines.size() - 1);
  for (const QString& line : lines) {
    m_entries.push_back(makeEntry(line, type));
    m_file.write(m_entries.back().displayText());
  }
  endInsertRows();

  // The new rows are announced before the old ones go, so the model exceeds the limit for a
  // moment. Three lines added to a full log remove rows 0 to 2.
  const int surplus = int(m_entries.size()) - kMaxEntries;
  if (surplus > 0) {
    beginRemoveRows(QModelIndex(), 0, surplus - 1);
    m_entries.erase(m_entries.begin(), m_entries.begin() + surplus);
    endRemoveRows();
  }
}

void OCommandLog::clear() {
  if (m_entries.empty())
    return;
  beginRemoveRows(QModelIndex(), 0, int(m_entries.size()) - 1);
  m_entries.clear();
  endRemoveRows();
  // The log is empty at this point, so addLine puts a new header before this note and checks the
  // log file again.
  addLine(QString("Cleared log at %1").arg(m_clock().toLocalTime().toString(Qt::TextDate)), Info);
}

bool OCommandLog::saveDataToFile(const QUrl& url) {
  // A URL that is not a local file gives an empty path, and the open below fails.
  QFile file(url.toLocalFile());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    qWarning() << "Failed to open file.";
    return false;
  }
  QTextStream out(&file);
  out.setCodec("UTF-8");
  for (const OLogEntry& entry : m_entries)
    out << entry.displayText() << '\n';
  // The text may still be in the stream's buffer, so the checks below mean nothing before this
  // flush.
  out.flush();
  // A full disk shows only here; the saved log must not be reported whole.
  if (out.status() != QTextStream::Ok || file.error() != QFileDevice::NoError) {
    qWarning().noquote() << "Failed to write file:" << file.errorString();
    return false;
  }
  return true;
}

QString OCommandLog::logPath() const { return m_file.todaysPath(); }

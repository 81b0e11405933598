#pragma once

#include <QStandardItemModel>

// One list of recent entries (files or folders), newest first, at most
// maxRows long. Rows are keyed by their exact, case-sensitive filePath.
class ORecentsItemModel : public QStandardItemModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum RecentsRole {
    FileNameRole = Qt::DisplayRole,
    FilePathRole = Qt::UserRole,
    FileUrlRole,
    IsDirRole,
    DateRole,
  };
  Q_ENUM(RecentsRole)

  ORecentsItemModel(int maxRows, QObject* parent = nullptr);

  int count() const { return rowCount(); }

  // The value of the named role in row, or an invalid value for a row
  // outside 0 .. count - 1 or a name that is not one of the role names.
  Q_INVOKABLE QVariant get(int row, const QString& roleName) const;

  QHash<int, QByteArray> roleNames() const override;

  // Puts the entry at path on top, dropping the oldest row when full. A path
  // already listed leaves the model unchanged: the old row keeps its place
  // and its date. The name is the path's last component, the date the
  // entry's modification time in the system locale ("MMM d, yyyy").
  void addEntry(const QString& path, const QUrl& url, bool isDir);

 signals:
  void countChanged();

 private:
  const int m_maxRows;
};

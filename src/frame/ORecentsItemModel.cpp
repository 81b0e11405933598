/*
 * Keeps a short list of entries as standard items whose fields sit in item roles. One static table
 * maps role numbers to names: roleNames hands it to views, and get searches it backwards. addEntry
 * scans for a duplicate, fills a new item, trims the last row and inserts on top, while the row
 * signals forwarded as countChanged keep bound counts current.
 */
#include "frame/ORecentsItemModel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace {

const QHash<int, QByteArray>& recentsRoleNames() {
  static const QHash<int, QByteArray> names{
      {ORecentsItemModel::FileNameRole, "fileName"},
      {ORecentsItemModel::FilePathRole, "filePath"},
      {ORecentsItemModel::FileUrlRole, "fileUrl"},
      {ORecentsItemModel::IsDirRole, "isDir"},
      {ORecentsItemModel::DateRole, "date"},
  };
  return names;
}

}  // namespace

ORecentsItemModel::ORecentsItemModel(int maxRows, QObject* parent)
    : QStandardItemModel(parent), m_maxRows(maxRows) {
  connect(this, &QAbstractItemModel::rowsInserted, this, &ORecentsItemModel::countChanged);
  connect(this, &QAbstractItemModel::rowsRemoved, this, &ORecentsItemModel::countChanged);
}

QVariant ORecentsItemModel::get(int row, const QString& roleName) const {
  if (row < 0 || row >= rowCount())
    return QVariant();
  // A search by value; -1 can stand for an unknown name because the lowest role here,
  // Qt::DisplayRole, is 0.
  const int role = recentsRoleNames().key(roleName.toLatin1(), -1);
  if (role < 0)
    return QVariant();
  return item(row)->data(role);
}

QHash<int, QByteArray> ORecentsItemModel::roleNames() const { return recentsRoleNames(); }

void ORecentsItemModel::addEntry(const QString& path, const QUrl& url, bool isDir) {
  for (int row = 0; row < rowCount(); ++row) {
    if (item(row)->data(FilePathRole).toString() == path)
      return;
  }
  const QFileInfo info(path);
  auto* entry = new QStandardItem;
  entry->setData(info.fileName(), FileNameRole);
  entry->setData(path, FilePathRole);
  entry->setData(url, FileUrlRole);
  entry->setData(isDir, IsDirRole);
  entry->setData(QLocale::system().toString(info.lastModified(), QStringLiteral("MMM d, yyyy")),
                 DateRole);
  // With a limit of 5 and 5 rows, row 4 goes first, so the count dips to 4 and returns to 5.
  if (rowCount() >= m_maxRows)
    removeRow(rowCount() - 1);
  insertRow(0, entry);
}

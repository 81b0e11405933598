/*
 * Presents a map from layer kind to file as a list. The constructor enters all four kinds with
 * empty URLs, and set() only replaces values, so the number of rows stays fixed and later changes
 * need only dataChanged. Relative paths are worked out on each read from the top file's folder.
 */
#include "plans/OGerberFileListModel.h"

#include <QFileInfo>

OGerberFileListModel::OGerberFileListModel(QObject* parent) : QAbstractListModel(parent) {
  m_names = {{OGerberPlan::Top, QStringLiteral("Top")},
             {OGerberPlan::Bottom, QStringLiteral("Bottom")},
             {OGerberPlan::Outline, QStringLiteral("Outline")},
             {OGerberPlan::Holes, QStringLiteral("Holes")}};
  beginInsertRows(QModelIndex(), 0, 3);
  for (OGerberPlan::FileType type : {OGerberPlan::Top, OGerberPlan::Bottom, OGerberPlan::Outline, OGerberPlan::Holes})
    m_files.insert(type, QUrl());
  endInsertRows();
}

int OGerberFileListModel::rowCount(const QModelIndex&) const { return m_files.size(); }

QHash<int, QByteArray> OGerberFileListModel::roleNames() const {
  return {{RelativePathRole, "relativePath"},
          {AbsolutePathRole, "absolutePath"},
          {EditableRole, "editable"},
          {KeyRole, "key"},
          {KeyNameRole, "keyName"}};
}

QVariant OGerberFileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() != 0 || index.row() < 0 || index.row() >= m_files.size())
    return QVariant();
  // QMap keeps its keys sorted, so rows follow the enum's values: Top is row 0, Holes row 3.
  const OGerberPlan::FileType type = m_files.keys().at(index.row());
  const QUrl file = m_files.value(type);
  switch (role) {
    case RelativePathRole:
      return file.isEmpty() ? QString() : m_topDirectory.relativeFilePath(file.toLocalFile());
    case AbsolutePathRole:
      return file;
    case EditableRole:
      return type != OGerberPlan::Top;
    case KeyRole:
    case Qt::DisplayRole:
      return QVariant::fromValue(type);
    case KeyNameRole:
      return m_names.value(type, QStringLiteral("Unknown"));
    default:
      return QVariant();
  }
}

bool OGerberFileListModel::set(OGerberPlan::FileType type, const QUrl& file) {
  // An unknown kind must not be inserted: it would add a row that no view was told about.
  if (!m_files.contains(type))
    return false;
  m_files[type] = file;
  const QModelIndex changed = index(m_files.keys().indexOf(type));
  emit dataChanged(changed, changed, {AbsolutePathRole, RelativePathRole});
  if (type == OGerberPlan::Top) {
    m_topDirectory = QFileInfo(file.toLocalFile()).dir();
    // The new folder changes what every row shows as its relative path, though the other URLs stay
    // the same.
    emit dataChanged(index(0), index(m_files.size() - 1), {RelativePathRole});
  }
  return true;
}

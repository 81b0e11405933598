// The four layer files of a Gerber board, one row per layer kind: the chosen
// file (or none), its path relative to the top file's folder, and whether
// the user may change it. The plan's companion guess fills it; the layer
// dialog edits it; the plan reads it when it loads.
#pragma once

#include <QAbstractListModel>
#include <QDir>
#include <QMap>
#include <QUrl>

#include "plans/OGerberPlan.h"

class OGerberFileListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { RelativePathRole = 256, AbsolutePathRole, EditableRole, KeyRole, KeyNameRole };

  explicit OGerberFileListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QHash<int, QByteArray> roleNames() const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Records the file of a kind (an empty URL for none); false for an unknown
  // kind. Announces the row even when the URL did not change; the top file
  // also moves the base of every relative path.
  Q_INVOKABLE bool set(OGerberPlan::FileType type, const QUrl& file);
  Q_INVOKABLE void clear(OGerberPlan::FileType type) { set(type, QUrl()); }
  // Empty for no file and for an unknown kind.
  QUrl url(OGerberPlan::FileType type) const { return m_files.value(type); }
  const QMap<OGerberPlan::FileType, QUrl>& files() const { return m_files; }
  QDir topDirectory() const { return m_topDirectory; }

 private:
  QMap<OGerberPlan::FileType, QUrl> m_files;
  QMap<OGerberPlan::FileType, QString> m_names;
  QDir m_topDirectory;
};

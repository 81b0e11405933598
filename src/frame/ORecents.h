#pragma once

#include <QObject>
#include <QUrl>

#include "frame/ORecentsItemModel.h"

// The files opened during this run and the folders that held them, newest
// first. Kept in memory only: every start begins with empty lists.
class ORecents : public QObject {
  Q_OBJECT
  Q_PROPERTY(ORecentsItemModel* files READ files NOTIFY filesChanged)
  Q_PROPERTY(ORecentsItemModel* locations READ locations NOTIFY locationsChanged)

 public:
  explicit ORecents(QObject* parent = nullptr);

  ORecentsItemModel* files() const { return m_files; }
  ORecentsItemModel* locations() const { return m_locations; }

 public slots:
  // Records the file and its folder; a file that does not exist is only
  // logged.
  void addFile(const QUrl& fileUrl);

 signals:
  // The models never change; the signals exist for QML bindings.
  void filesChanged();
  void locationsChanged();

 private:
  ORecentsItemModel* m_files;
  ORecentsItemModel* m_locations;
};

/*
 * Feeds one opened file into two capped lists, the file itself and its parent folder, once it is
 * known to exist.
 */
#include "frame/ORecents.h"

#include <QDebug>
#include <QFileInfo>

namespace {
const int kMaxFiles = 5;
const int kMaxLocations = 3;
}  // namespace

ORecents::ORecents(QObject* parent)
    : QObject(parent),
      m_files(new ORecentsItemModel(kMaxFiles, this)),
      m_locations(new ORecentsItemModel(kMaxLocations, this)) {}

void ORecents::addFile(const QUrl& fileUrl) {
  // QFileInfo needs a plain path, which PreferLocalFile gives for a file URL.
  const QString path = fileUrl.toString(QUrl::PreferLocalFile);
  const QFileInfo info(path);
  if (!info.exists()) {
    qWarning() << Q_FUNC_INFO << "file not found:" << path;
    return;
  }
  m_files->addEntry(path, fileUrl, false);
  const QString folder = info.path();
  m_locations->addEntry(folder, QUrl::fromLocalFile(folder), true);
}

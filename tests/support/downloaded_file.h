// Checks on a file the downloader wrote: its bytes, and that it lies inside
// the private download folder.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "services/ODownloader.h"

inline QByteArray contentOf(const QUrl& url) {
  QFile file(url.toLocalFile());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool inDownloadFolder(const QUrl& url) {
  const QString folder = QFileInfo(ODownloader::downloadFolder()).canonicalFilePath();
  return !folder.isEmpty() && QFileInfo(url.toLocalFile()).canonicalFilePath().startsWith(folder + "/");
}

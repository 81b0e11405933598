/*
 * Turns an image id, taken as a file path, into the platform's icon for that path at the requested
 * size.
 */
#include "frame/FileIconImageProvider.h"

#include <QDebug>
#include <QFileInfo>
#include <QIcon>

FileIconImageProvider::FileIconImageProvider() : QQuickImageProvider(QQuickImageProvider::Pixmap) {}

QPixmap FileIconImageProvider::requestPixmap(const QString& id, QSize* size,
                                             const QSize& requestedSize) {
  const QFileInfo info(id);
  if (!info.exists()) {
    qWarning() << Q_FUNC_INFO << "file not found:" << id;
    return QPixmap();
  }
  const QPixmap pixmap =
      m_iconProvider.icon(info).pixmap(requestedSize, QIcon::Normal, QIcon::Off);
  // The caller may pass null; otherwise it learns the size delivered, which can be smaller than
  // requested.
  if (size)
    *size = pixmap.size();
  return pixmap;
}

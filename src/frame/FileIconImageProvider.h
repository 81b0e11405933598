#pragma once

#include <QFileIconProvider>
#include <QQuickImageProvider>

// The "fileIcon" image provider: "image://fileIcon/<local path>" gives the
// platform's icon for that file or folder. Served on the GUI thread, which
// the platform's icon lookup requires.
class FileIconImageProvider : public QQuickImageProvider {
 public:
  FileIconImageProvider();

  // An empty pixmap, with size left alone, when nothing exists at id.
  QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

 private:
  QFileIconProvider m_iconProvider;
};

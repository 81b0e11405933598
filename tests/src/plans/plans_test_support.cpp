#include "plans_test_support.h"

#include <QFile>

TempFile::TempFile(const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly))
    file.write(bytes);
  url = QUrl::fromLocalFile(path);
}

#pragma once

#include <QDir>
#include <QObject>
#include <QUrl>

// Path and URL conversions and small file-system operations for QML. Keeps a
// working directory (the process's current one at start) against which
// exists, file removal and newDir resolve relative names; newDir and folder
// removal point it at the folder they were given.
class ODir : public QObject {
  Q_OBJECT

 public:
  explicit ODir(QObject* parent = nullptr);

  Q_INVOKABLE bool exists(const QString& name) const;
  // Empty for anything but a file: URL.
  Q_INVOKABLE QString urlToLocalPath(const QUrl& url) const;
  Q_INVOKABLE QUrl localPathToUrl(const QString& path) const;
  // Removes a file, or a folder with everything in it (links inside are
  // removed, never followed). Refuses a symbolic link: false, nothing removed.
  Q_INVOKABLE bool remove(const QString& path);
  // Renames within the entry's folder; newName must be a single path
  // component. The new file: URL, or an empty URL when refused or failed
  // (also when newName is already taken).
  Q_INVOKABLE QUrl rename(const QString& path, const QString& newName);
  // Last component of an existing folder's path, or empty.
  Q_INVOKABLE QString dirName(const QUrl& url) const;
  // Creates "Untitled", or "Untitled_<n>" with n one more than the largest
  // number in use, inside path; returns the new folder's name or empty.
  Q_INVOKABLE QString newDir(const QString& path);

 private:
  QDir m_dir;
};

#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>

// Points the home folder, the XDG config and data folders and the settings
// store at a fresh temporary folder while it lives, with Qt's test paths on
// and the application's names set, so tests never touch the user's files.
// Also makes the built-in settings resources available.
class UserFolders {
 public:
  UserFolders();
  ~UserFolders();
  UserFolders(const UserFolders&) = delete;
  UserFolders& operator=(const UserFolders&) = delete;

  // A path below the temporary folder.
  QString path(const QString& relative) const { return m_root.filePath(relative); }
  // The settings store's file.
  QString settingsFile() const;

 private:
  QTemporaryDir m_root;
  // The variables that were set before, with their values.
  std::map<QByteArray, QByteArray> m_previousEnvironment;
};

// Writes text to a new file at path, making its folders.
void writeFile(const QString& path, const QByteArray& text);
// The whole content of a file; empty when it cannot be read.
QByteArray readFile(const QString& path);

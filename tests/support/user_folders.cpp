/*
 * Redirects the environment variables, Qt's standard paths and the settings store into one
 * temporary folder, and puts the variables back on destruction. The constructor saves the old
 * values before overwriting them, since the destructor relies on that map. The free functions
 * write and read whole files for tests.
 */
#include "support/user_folders.h"

#include "libraries/LibraryResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};

}  // namespace

// The default template carries the application's name, which the legacy
// migration rewrites; a path outside the temporary folder would result.
UserFolders::UserFolders() : m_root(QDir::tempPath() + QStringLiteral("/user-folders-test-XXXXXX")) {
  EXPECT_TRUE(m_root.isValid());
  initLibraryResources();
  // Unset variables get no entry, which keeps them distinct from variables set to an empty value.
  for (const char* name : kVariables)
    if (qEnvironmentVariableIsSet(name))
      m_previousEnvironment[name] = qgetenv(name);
  qputenv("HOME", path("home").toUtf8());
  qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
  qputenv("XDG_DATA_HOME", path("data").toUtf8());
  QStandardPaths::setTestModeEnabled(true);
  // The store's folder is fixed once per process; every test gets its own.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path("config"));
  QCoreApplication::setOrganizationName(QStringLiteral("Korvex Tools"));
  QCoreApplication::setApplicationName(
      QStringLiteral("Korvex Tools Bench Milling Machine Software"));
}

UserFolders::~UserFolders() {
  for (const char* name : kVariables) {
    const auto previous = m_previousEnvironment.find(name);
    // No entry means the variable was unset before, so it is removed rather than set empty.
    if (previous == m_previousEnvironment.end())
      qunsetenv(name);
    else
      qputenv(name, previous->second);
  }
}

QString UserFolders::settingsFile() const {
  // Follows QSettings' organization/application.conf layout under the config path, so it must
  // match the names set in the constructor.
  return path("config/Korvex Tools/Korvex Tools Bench Milling Machine Software.conf");
}

void writeFile(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // A failed assertion leaves only this function; the caller runs on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(text), text.size());
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/*
 * Turns file names into paths in a writable folder created on demand, with an empty string as the
 * sign of failure.
 */
#include "plans/OutputFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "plans/PlansLogging.h"

namespace OutputFolder {

QString path() {
  const QString folder =
      QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/output");
  // mkpath also succeeds when the folder already exists, so repeated calls can run it.
  if (!QDir().mkpath(folder)) {
    qCWarning(lcPlans) << "Cannot create the output folder" << folder;
    return QString();
  }
  return folder;
}

QString resolve(const QString& fileName) {
  if (QFileInfo(fileName).isAbsolute())
    return fileName;
  const QString folder = path();
  return folder.isEmpty() ? QString() : QDir(folder).filePath(fileName);
}

}  // namespace OutputFolder

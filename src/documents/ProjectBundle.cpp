#include "documents/ProjectBundle.h"

#include <QDebug>
#include <QIODevice>

// This build reads and writes no bundles yet: both fail, so that a bundle is
// reported as unreadable and a save as failed rather than silently empty.

bool writeProjectBundle(ODocument*, QIODevice* device) {
  if (device->open(QIODevice::WriteOnly))
    qWarning() << "Project bundles cannot be written by this build";
  return false;
}

bool loadProjectBundle(ODocument*, const QString& path) {
  qWarning() << "Project bundles cannot be read by this build:" << path;
  return false;
}

/*
 * Adds entries one at a time to a zip archive opened elsewhere. Folder, plan files and metadata
 * share one routine that opens an entry, copies its source in blocks and closes it. Names already
 * written are remembered, so a later file of the same name gets a number. A failure sets a flag
 * that is not cleared here, so one check after the last entry is enough.
 */
#include "documents/BundleEntryWriter.h"

#include <QBuffer>
#include <QFileInfo>
#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>
#include <quazip5/quazipnewinfo.h>
#include <zlib.h>

#include "documents/BundleKeys.h"
#include "documents/BundleLogging.h"
#include "documents/ProjectBundle.h"

namespace {

const QFile::Permissions kFileMode = QFile::ReadOwner | QFile::WriteOwner;

}  // namespace

bool BundleEntryWriter::writeFolder() {
  return writeEntry(BundleKey::kPlanFolder, kFileMode | QFile::ExeOwner, nullptr);
}

QString BundleEntryWriter::writeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    qCWarning(lcBundle) << "Could not read" << path << file.errorString();
    m_failed = true;
    return {};
  }
  const QString name = unusedName(QFileInfo(path).fileName());
  if (!writeEntry(BundleKey::kPlanFolder + name, kFileMode, &file))
    return {};
  // Taken only after the entry is written, so a failed copy does not use up the name.
  m_usedNames.insert(name);
  qCDebug(lcBundle) << "Wrote" << name;
  return name;
}

bool BundleEntryWriter::writeMeta(const QByteArray& json) {
  QBuffer buffer;
  buffer.setData(json);
  buffer.open(QIODevice::ReadOnly);
  return writeEntry(BundleKey::kMetaEntry, kFileMode, &buffer);
}

QString BundleEntryWriter::unusedName(const QString& name) const {
  if (!m_usedNames.contains(name))
    return name;
  // With "part.stl" taken, the next is "part (2).stl". A leading dot starts no extension: ".cfg"
  // becomes ".cfg (2)".
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot > 0 ? name.left(dot) : name;
  const QString extension = dot > 0 ? name.mid(dot) : QString();
  for (int n = 2;; ++n) {
    const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
    if (!m_usedNames.contains(candidate))
      return candidate;
  }
}

bool BundleEntryWriter::writeEntry(const QString& entryName, QFile::Permissions permissions, QIODevice* source) {
  QuaZipNewInfo info(entryName);
  info.setPermissions(permissions);
  QuaZipFile entry(m_zip);
  bool written = entry.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
  if (written && source) {
    char block[kBundleBlockBytes];
    qint64 count = 0;
    while (written && (count = source->read(block, kBundleBlockBytes)) > 0)
      written = entry.write(block, count) == count;
    // A read error is no end of data.
    if (count < 0) {
      qCWarning(lcBundle) << "Could not read the data of" << entryName;
      written = false;
    }
  }
  if (entry.isOpen())
    entry.close();
  // Read after the close, because finishing the entry can fail even when each block was accepted.
  written = written && entry.getZipError() == ZIP_OK;
  if (!written) {
    qCWarning(lcBundle) << "Could not write the entry" << entryName;
    m_failed = true;
  }
  return written;
}

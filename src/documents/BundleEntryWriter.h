// Writes the entries of a bundle's zip archive: deflated, owner-only Unix
// modes, every name used once.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QString>

class QuaZip;

class BundleEntryWriter {
 public:
  // The archive must be open for creation.
  explicit BundleEntryWriter(QuaZip* zip) : m_zip(zip) {}

  // The folder entry "plan-files/" (mode 040700).
  bool writeFolder();
  // Copies the file into "plan-files/" under its bare name, or with " (2)",
  // " (3)" … before the extension when an earlier entry took that name.
  // Returns the name written; empty when the file cannot be read or the
  // entry not written (logged, and failed() turns true).
  QString writeFile(const QString& path);
  // "meta.json".
  bool writeMeta(const QByteArray& json);
  // Some entry could not be written.
  bool failed() const { return m_failed; }

 private:
  QString unusedName(const QString& name) const;
  // Opens the entry and, with a source, copies it in blocks of 2048 bytes.
  bool writeEntry(const QString& entryName, QFile::Permissions permissions, QIODevice* source);

  QuaZip* m_zip;
  QSet<QString> m_usedNames;
  bool m_failed = false;
};

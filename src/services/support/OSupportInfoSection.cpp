/*
 * Holds the files and the text of one section and writes them to a folder. The setters store the
 * new value before they emit, so a handler that reads displayString() already sees it; setting an
 * equal value emits nothing. saveTo() carries on past a failure and reports it only in its result.
 */
#include "services/support/OSupportInfoSection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

OSupportInfoSection::OSupportInfoSection(QObject* parent) : QObject(parent) {}

QString OSupportInfoSection::displayString() const {
  if (m_files.isEmpty() && m_info.isEmpty())
    return QStringLiteral("<nothing to include>");
  QString text = m_files.join(QLatin1Char('\n'));
  if (!text.isEmpty() && !m_info.isEmpty())
    text += QLatin1Char('\n');
  return text + m_info;
}

void OSupportInfoSection::setEnabled(bool enabled) {
  if (enabled == m_enabled)
    return;
  m_enabled = enabled;
  emit enabledChanged(enabled);
}

void OSupportInfoSection::setFiles(const QStringList& files) {
  if (files == m_files)
    return;
  m_files = files;
  emit filesChanged(files);
  emit displayStringChanged(displayString());
}

void OSupportInfoSection::setInfo(const QString& info) {
  if (info == m_info)
    return;
  m_info = info;
  emit infoChanged(info);
  emit displayStringChanged(displayString());
}

bool OSupportInfoSection::saveTo(const QString& folder, const QString& name) const {
  if (!m_enabled)
    return true;
  bool ok = true;
  const QDir target(folder);
  for (const QString& file : m_files) {
    // A newer bundle replaces the copies of an older one.
    const QString copy = target.filePath(QFileInfo(file).fileName());
    // QFile::copy does not overwrite, so an older copy has to go first. If it cannot be removed,
    // this file is skipped and the next one is still tried.
    if (QFileInfo::exists(copy) && !QFile::remove(copy)) {
      ok = false;
      continue;
    }
    ok = QFile::copy(file, copy) && ok;
  }
  if (!m_info.isEmpty()) {
    QSaveFile out(target.filePath(name + QStringLiteral(".json")));
    // QSaveFile replaces the target only on commit(), so a failed write leaves an older JSON file
    // as it was. ok comes last so that a failed copy does not stop this write.
    ok = out.open(QIODevice::WriteOnly) && out.write(m_info.toUtf8()) >= 0 && out.commit() && ok;
  }
  return ok;
}

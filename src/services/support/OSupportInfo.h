// What a support case needs, in five sections the user can leave out: the
// open design files, the system, the machine, the project and the command
// logs. Secrets (the image server's credentials) are never part of it.
// GUI thread.
#pragma once

#include <QObject>
#include <QUrl>

#include "services/support/OSupportInfoSection.h"

class ODocument;
class OQuarvelin;

class OSupportInfo : public QObject {
  Q_OBJECT
  Q_PROPERTY(OSupportInfoSection* designFiles READ designFiles CONSTANT)
  Q_PROPERTY(OSupportInfoSection* systemInfo READ systemInfo CONSTANT)
  Q_PROPERTY(OSupportInfoSection* millInfo READ millInfo CONSTANT)
  Q_PROPERTY(OSupportInfoSection* projectInfo READ projectInfo CONSTANT)
  Q_PROPERTY(OSupportInfoSection* commandLog READ commandLog CONSTANT)

 public:
  // Neither is owned; both must outlive the support information.
  OSupportInfo(ODocument* document, OQuarvelin* machine, QObject* parent = nullptr);

  OSupportInfoSection* designFiles() { return &m_designFiles; }
  OSupportInfoSection* systemInfo() { return &m_systemInfo; }
  OSupportInfoSection* millInfo() { return &m_millInfo; }
  OSupportInfoSection* projectInfo() { return &m_projectInfo; }
  OSupportInfoSection* commandLog() { return &m_commandLog; }

  // Gathers every section anew; nothing without a document and a machine.
  Q_INVOKABLE void refresh();
  // Writes the enabled sections into the local folder of url (made when
  // missing). False for a URL that is not a local file, a folder that
  // cannot be made, or any section that could not be written whole.
  Q_INVOKABLE bool saveDataToFile(const QUrl& url);

 private:
  QString machineJson() const;
  QString projectJson() const;
  QString systemJson() const;
  QStringList designFilePaths() const;
  QStringList commandLogPaths() const;

  ODocument* m_document;
  OQuarvelin* m_machine;
  OSupportInfoSection m_designFiles;
  OSupportInfoSection m_systemInfo;
  OSupportInfoSection m_millInfo;
  OSupportInfoSection m_projectInfo;
  OSupportInfoSection m_commandLog;
};

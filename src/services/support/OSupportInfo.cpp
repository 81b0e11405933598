/*
 * Gathers what a support case needs from the document, the machine, the tool library and the
 * system, and writes it out as a folder of files. refresh() turns these sources into JSON texts
 * and lists of paths and hands each to its section. saveDataToFile() writes what the sections hold
 * at that moment and gathers nothing itself, so refresh() has to run first for current data.
 * Whether a section is written is decided by the section, not here.
 */
#include "services/support/OSupportInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSortFilterProxyModel>
#include <QSysInfo>

#include "documents/ODocument.h"
#include "frame/JsonProperties.h"
#include "libraries/OMillTool.h"
#include "libraries/OMillToolLibrary.h"
#include "libraries/OToolFilterModel.h"
#include "libraries/OToolListModel.h"
#include "link/OCommandLog.h"
#include "machine/mill/OQuarvelin.h"
#include "plans/OPlan.h"
#include "plans/OWorkplan.h"

namespace {

// The same excluded set applies to every object; an empty list gives an empty array, so the key it
// is stored under is still present.
template <typename T>
QJsonArray listToJson(const QList<T*>& objects, const QSet<QString>& excluded) {
  QJsonArray array;
  for (const T* object : objects)
    array.append(propertiesToJson(object, excluded));
  return array;
}

QString indented(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

}  // namespace

OSupportInfo::OSupportInfo(ODocument* document, OQuarvelin* machine, QObject* parent)
    : QObject(parent), m_document(document), m_machine(machine) {}

void OSupportInfo::refresh() {
  // Returning here leaves the sections with what an earlier refresh gave them; they are not
  // cleared.
  if (!m_document || !m_machine)
    return;
  m_millInfo.setInfo(machineJson());
  m_projectInfo.setInfo(projectJson());
  m_systemInfo.setInfo(systemJson());
  m_designFiles.setFiles(designFilePaths());
  m_commandLog.setFiles(commandLogPaths());
}

QString OSupportInfo::machineJson() const {
  QJsonObject object;
  object.insert(QStringLiteral("quarvelin"), propertiesToJson(m_machine));
  return indented(object);
}

QString OSupportInfo::projectJson() const {
  QJsonObject project = propertiesToJson(m_document);
  QJsonObject plans;
  int position = 0;
  // A null plan takes no number: plans A, null, B get the keys "0" for A and "1" for B, so a key
  // is not always the plan's index in the document.
  for (const OPlan* plan : m_document->plans()->items()) {
    if (!plan)
      continue;
    QJsonObject entry = propertiesToJson(plan, {QStringLiteral("data")});
    entry.insert(QStringLiteral("workplans"), listToJson(plan->workplans(), {QStringLiteral("plan")}));
    entry.insert(QStringLiteral("tools"), listToJson(plan->tools()->mappedTools(), {}));
    plans.insert(QString::number(position++), entry);
  }
  project.insert(QStringLiteral("planDetail"), plans);
  return indented(project);
}

QString OSupportInfo::systemJson() const {
  QList<OMillTool*> customTools;
  const OToolFilterModel* custom = OMillToolLibrary::instance()->customToolModel();
  for (int row = 0; row < custom->rowCount(); ++row)
    customTools.append(custom->get(row));
  QJsonObject system;
  system.insert(QStringLiteral("os"), QSysInfo::prettyProductName());
  system.insert(QStringLiteral("version"), QStringLiteral("Korvex Tools - 2.6.2"));
  system.insert(QStringLiteral("toolLibrary"), listToJson(customTools, {}));
  return indented(system);
}

QStringList OSupportInfo::designFilePaths() const {
  QStringList paths;
  for (const OPlan* plan : m_document->plans()->items())
    if (plan)
      paths.append(plan->fileUrl().toLocalFile());
  const QUrl toolFile = OMillToolLibrary::instance()->userToolFileUrl();
  if (!toolFile.isEmpty() && QFileInfo::exists(toolFile.toLocalFile()))
    paths.append(QFileInfo(toolFile.toLocalFile()).absoluteFilePath());
  return paths;
}

QStringList OSupportInfo::commandLogPaths() const {
  const auto* proxy = m_machine->commandLog();
  // The log's path is known to the source model, not to the proxy in front of it. qobject_cast
  // gives null for a missing source or one of another type, and both end in an empty list.
  const auto* log = proxy ? qobject_cast<const OCommandLog*>(proxy->sourceModel()) : nullptr;
  if (!log)
    return {};
  QStringList paths;
  // A link could pull any file of the system into the bundle.
  const QDir folder = QFileInfo(log->logPath()).absoluteDir();
  for (const QFileInfo& entry : folder.entryInfoList({QStringLiteral("*.log")}, QDir::Files | QDir::NoSymLinks))
    if (!entry.isSymLink())
      paths.append(entry.absoluteFilePath());
  return paths;
}

bool OSupportInfo::saveDataToFile(const QUrl& url) {
  if (!url.isValid() || !url.isLocalFile())
    return false;
  const QString folder = url.toLocalFile();
  if (!QDir().mkpath(folder))
    return false;
  // Each later call stands before "&& ok", so short-circuiting cannot skip it: if the project
  // fails, the remaining three sections are still written and the result is false. The name passed
  // along matters only for a section with info, where "project" becomes project.json.
  bool ok = m_designFiles.saveTo(folder, QStringLiteral("files"));
  ok = m_projectInfo.saveTo(folder, QStringLiteral("project")) && ok;
  ok = m_millInfo.saveTo(folder, QStringLiteral("quarvelin")) && ok;
  ok = m_commandLog.saveTo(folder, QStringLiteral("logs")) && ok;
  ok = m_systemInfo.saveTo(folder, QStringLiteral("system")) && ok;
  return ok;
}

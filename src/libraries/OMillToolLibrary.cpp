/*
 * Keeps the tool list, the uuid lookup table and the user's tool file in step. Records read from a
 * file become tools through addToolRecord and addTool, their machining parameters go to the
 * parameter library, and one sort follows the last record. Later edits, additions and removals
 * restart a single-shot timer, and its expiry writes the custom tools back. That save can succeed
 * only after loadCustomTools has run, because it sets the file to write. Results are reported
 * through two pieces of state, the autosave error flag and the tool file problem text.
 */
#include "libraries/OMillToolLibrary.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSaveFile>
#include <QTimer>
#include <algorithm>

#include "frame/JsonProperties.h"
#include "libraries/LibraryJsonKeys.h"
#include "libraries/OCustomTool.h"
#include "libraries/OMillingParameterLibrary.h"

namespace {

constexpr int kAutosaveDelayMs = 5000;
// The application's folder name before it was renamed; user files may still
// live under the old name.
const QString kCurrentFolderName = QStringLiteral("Korvex Tools Bench Milling Machine Software");
const QString kLegacyFolderName = QStringLiteral("Zentraloq");

// Built-in tools first (custom and imported ones mix), then by group, then by
// name with runs of digits compared by value ("1/8" before "1/16").
bool toolLessThan(const QCollator& collator, const OMillTool* a, const OMillTool* b) {
  const bool aBuiltIn = a->source() == OMillTool::Default;
  const bool bBuiltIn = b->source() == OMillTool::Default;
  if (aBuiltIn != bBuiltIn)
    return aBuiltIn;
  // Groups compare by their enum value, so end mills (1) come before engraving bits (2) and probes
  // (4) come last.
  if (a->group() != b->group())
    return a->group() < b->group();
  return collator.compare(a->name(), b->name()) < 0;
}

// The collator of the user's locale, comparing runs of digits by value. Qt's
// collator of the C locale compares code points and ignores the numeric
// mode, so that locale sorts like English.
QCollator numericCollator() {
  QLocale locale;
  if (locale.language() == QLocale::C)
    locale = QLocale(QLocale::English);
  QCollator collator(locale);
  collator.setNumericMode(true);
  return collator;
}

// Replaces the file only once the whole document is on disk, so a crash or
// a full disk never leaves a truncated tools file behind. Unbuffered: a
// buffered QSaveFile commits a short write at the disk's limit as success.
bool writeToolFile(const QString& path, const QJsonArray& tools) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return false;
  const QByteArray bytes = QJsonDocument(tools).toJson(QJsonDocument::Indented);
  // Returning before commit() discards the temporary file when file goes out of scope, so the
  // previous tools file stays as it was.
  if (file.write(bytes) != bytes.size())
    return false;
  return file.commit();
}

// "<path>.bak", or the first of "<path>.bak2", "<path>.bak3", ... not taken,
// so an earlier copy is never overwritten.
QString freeBackupPath(const QString& path) {
  const QString stem = path + QStringLiteral(".bak");
  QString backup = stem;
  for (int n = 2; QFileInfo::exists(backup); ++n)
    backup = stem + QString::number(n);
  return backup;
}

QString shownPath(const QUrl& url) { return url.toDisplayString(QUrl::PreferLocalFile); }

}  // namespace

OMillToolLibrary::OMillToolLibrary(OMillingParameterLibrary* parameters, QObject* parent)
    : OListModel<OMillTool>(parent), m_parameters(parameters), m_autosaveTimer(new QTimer(this)) {
  setNullDisplayString(QStringLiteral("None"));
  m_noNullModel = new OToolFilterModel(this, OToolFilterModel::Kind::AllTools, this);
  m_customToolModel = new OToolFilterModel(this, OToolFilterModel::Kind::CustomTools, this);
  m_millingToolModel = new OToolFilterModel(this, OToolFilterModel::Kind::MillingTools, this);
  m_autosaveTimer->setObjectName(QStringLiteral("autosaveTimer"));
  // Single shot with restarts turns a burst of edits into one write: changes at 0 s and 3 s lead
  // to a single save at 8 s.
  m_autosaveTimer->setSingleShot(true);
  m_autosaveTimer->setInterval(kAutosaveDelayMs);
  connect(m_autosaveTimer, &QTimer::timeout, this, &OMillToolLibrary::saveCustomTools);
  if (const QCoreApplication* application = QCoreApplication::instance())
    connect(application, &QCoreApplication::aboutToQuit, this, &OMillToolLibrary::onAboutToQuit);
}

OMillToolLibrary* OMillToolLibrary::instance() {
  static auto* library = new OMillToolLibrary(OMillingParameterLibrary::instance());
  return library;
}

bool OMillToolLibrary::loadTools(const QString& path, bool custom) {
  return readToolFile(path, custom) == FileResult::Loaded;
}

void OMillToolLibrary::loadCustomTools(const QString& path) {
  const FileResult result = readToolFile(path, true);
  // Set before the fallback below, because saveCustomTools writes to this file and reports an
  // error while it is empty.
  m_autosaveFile = QUrl::fromLocalFile(path);
  m_userFileUnread = result == FileResult::Damaged;
  if (m_userFileUnread)
    setToolFileProblem(QStringLiteral("Some custom tools could not be read from \"%1\". The file "
                                      "will be kept as a backup copy before it is saved again.")
                           .arg(path));
  // A path without the current folder name is left unchanged by the replacement, so the second
  // load finds the same missing file and nothing is saved. Reading does not start the autosave
  // timer, hence the explicit save after a complete load.
  if (result == FileResult::Missing) {
    QString legacyPath = path;
    legacyPath.replace(kCurrentFolderName, kLegacyFolderName);
    if (loadTools(legacyPath, true))
      saveCustomTools();
  }
  // Connected after the reading above, so parameter changes signalled during the first load do not
  // schedule a save. UniqueConnection keeps a second call from connecting the timer twice.
  connect(m_parameters, &OMillingParameterLibrary::changedPropertiesForTool, m_autosaveTimer,
          qOverload<>(&QTimer::start), Qt::UniqueConnection);
}

QString OMillToolLibrary::displayValue(int index) const {
  // value() yields null for an index outside the list, so the row that stands for no tool gets an
  // empty string here instead of an out-of-range access.
  const OMillTool* tool = items().value(index);
  return tool ? tool->name() : QString();
}

QString OMillToolLibrary::sectionValue(int index) const {
  const OMillTool* tool = items().value(index);
  if (!tool)
    return QString();
  switch (tool->source()) {
    case OMillTool::Default:
      return QStringLiteral("Korvex Tools | Default Tools");
    case OMillTool::Custom:
      return QStringLiteral("Custom Tools");
    case OMillTool::Imported:
      return QStringLiteral("Imported via project file");
  }
  return QString();
}

// A linear search over the current order. The row it returns holds only until the next sort,
// insertion or removal, so keep the uuid or the pointer rather than the index.
int OMillToolLibrary::indexForUuid(const QUuid& uuid) const {
  const QList<OMillTool*>& tools = items();
  for (int i = 0; i < tools.size(); ++i)
    if (tools[i]->uuid() == uuid)
      return i;
  return -1;
}

OMillTool* OMillToolLibrary::toolForUuid(const QUuid& uuid) const { return m_byUuid.value(uuid); }

OMillTool* OMillToolLibrary::toolForName(const QString& name) const {
  for (OMillTool* tool : items())
    if (tool->name() == name)
      return tool;
  return nullptr;
}

OCustomTool* OMillToolLibrary::addCustomTool() {
  auto* tool = new OCustomTool(QUuid::createUuid(), OMillTool::Custom, this);
  // Every field of a new tool holds a value the tool page accepts, the
  // number of flutes (one to nine) too.
  tool->setFluteCount(2);
  return adoptCustomTool(tool);
}

OMillTool* OMillToolLibrary::addImportedTool(const QJsonObject& json) {
  // Missing or malformed text gives a null uuid. No listed tool has one, so the search finds
  // nothing and the isNull() test below refuses the record.
  const QUuid uuid(json.value(LibraryJsonKey::kUuid).toString());
  const int existing = indexForUuid(uuid);
  if (existing >= 0) {
    qDebug() << "Found existing tool!" << uuid;
    return items().at(existing);
  }
  auto* tool = new OCustomTool(uuid, OMillTool::Imported, this);
  // addTool has to stay last in this chain: it is the step that lists the tool, and a listed tool
  // must not reach the delete below.
  if (!tool->fromJson(json) || tool->uuid().isNull() || !addTool(tool)) {
    qDebug() << "Could not import tool :(";
    delete tool;
    return nullptr;
  }
  qDebug() << "Imported tool!";
  sortTools();
  restartAutosave();
  return tool;
}

void OMillToolLibrary::clearImportedTools() {
  // Iterates over a copy of the list, because removeCustomTool takes rows out of the original
  // during the loop.
  const QList<OMillTool*> tools = items();
  for (OMillTool* tool : tools)
    if (tool->source() == OMillTool::Imported)
      removeCustomTool(qobject_cast<OCustomTool*>(tool));
}

void OMillToolLibrary::removeCustomTool(OCustomTool* tool) {
  if (!tool)
    return;
  const int row = indexForUuid(tool->uuid());
  if (row < 0)
    return;
  // Fetched before remove(), after which the row belongs to another tool or to none. It is looked
  // up by uuid, so it need not be the same object as the argument.
  OMillTool* listed = items().at(row);
  remove(row);
  m_parameters->clearPropertiesForAllMillVersions(tool);
  // Only tools parented to the library are destroyed here. Deletion waits for the event loop, so
  // the parameter cleanup above and any handler still running can use the pointer.
  if (listed->parent() == this)
    listed->deleteLater();
  restartAutosave();
}

OCustomTool* OMillToolLibrary::copyTool(OMillTool* tool) {
  if (!tool)
    return nullptr;
  return adoptCustomTool(new OCustomTool(QUuid::createUuid(), tool, OMillTool::Custom, this));
}

bool OMillToolLibrary::importCustomTools(const QUrl& url) {
  restartAutosave();
  // A URL that is not local gives an empty path, which is reported as Missing. The timer started
  // above cannot fire before this function returns to the event loop, so a later save includes the
  // imported tools.
  const FileResult result = readToolFile(url.toLocalFile(), true);
  switch (result) {
    case FileResult::Loaded:
      setToolFileProblem(QString());
      break;
    case FileResult::Missing:
      setToolFileProblem(QStringLiteral("The tool file \"%1\" was not found.").arg(shownPath(url)));
      break;
    case FileResult::Empty:
      setToolFileProblem(QStringLiteral("The tool file \"%1\" holds no tools.").arg(shownPath(url)));
      break;
    case FileResult::Damaged:
      setToolFileProblem(QStringLiteral("Some tools of \"%1\" could not be imported: they are "
                                        "damaged or already in the library.")
                             .arg(shownPath(url)));
      break;
  }
  return result == FileResult::Loaded;
}

bool OMillToolLibrary::exportCustomTools(const QUrl& url) {
  // The checks run from left to right, so nothing is written for an invalid or remote URL; such a
  // URL ends in the same message as a failed write.
  const bool written =
      url.isValid() && url.isLocalFile() && writeToolFile(url.toLocalFile(), customToolsJson());
  setToolFileProblem(written ? QString()
                             : QStringLiteral("Could not write the tool file \"%1\".")
                                   .arg(shownPath(url)));
  return written;
}

void OMillToolLibrary::itemAdded(OMillTool* tool) {
  connect(tool, &OMillTool::nameChanged, this, &OMillToolLibrary::onToolNameOrGroupChanged);
  connect(tool, &OMillTool::groupChanged, this, &OMillToolLibrary::onToolNameOrGroupChanged);
  connect(tool, &OMillTool::profileChanged, this, &OMillToolLibrary::onToolProfileChanged);
}

void OMillToolLibrary::itemRemoved(OMillTool* tool) {
  // The entry is dropped only if it points to this very tool, so removing one object cannot
  // unregister another that holds the same uuid.
  if (m_byUuid.value(tool->uuid()) == tool)
    m_byUuid.remove(tool->uuid());
  disconnect(tool, nullptr, this, nullptr);
}

void OMillToolLibrary::onToolProfileChanged() {
  auto* tool = qobject_cast<OMillTool*>(sender());
  const int row = indexOfItem(tool);
  if (row < 0)
    return;
  // The row is announced as changed but not sorted again, since the profile is no sort key; name
  // and group are, and their handler sorts.
  emit dataChanged(index(row), index(row));
  emit toolProfileChanged(tool);
  restartAutosave();
}

void OMillToolLibrary::onToolNameOrGroupChanged() {
  sortTools();
  restartAutosave();
}

void OMillToolLibrary::saveCustomTools() {
  bool saved = false;
  if (!m_autosaveFile.isEmpty()) {
    const QString path = m_autosaveFile.toLocalFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The order matters: if the backup fails, && skips the write and the unread file stays on disk
    // untouched.
    saved = backUpUnreadUserFile() && writeToolFile(path, customToolsJson());
  }
  if (!saved)
    qCWarning(lcTools) << "Could not autosave the custom tools to" << m_autosaveFile;
  setAutosaveError(!saved);
}

void OMillToolLibrary::onAboutToQuit() {
  // An active timer means a change is still waiting to be saved. The event loop is about to end,
  // so the timeout would not arrive and the save is made directly.
  if (!m_autosaveTimer->isActive())
    return;
  m_autosaveTimer->stop();
  saveCustomTools();
}

OMillToolLibrary::FileResult OMillToolLibrary::readToolFile(const QString& path, bool custom) {
  if (!QFileInfo::exists(path))
    return FileResult::Missing;
  const QJsonDocument document = readJsonFile(path);
  const QJsonArray records = document.array();
  // array() is empty both for a file holding [] and for one that is not a JSON array. isArray()
  // tells them apart: the first is Empty, the second Damaged.
  if (records.isEmpty())
    return document.isArray() ? FileResult::Empty : FileResult::Damaged;
  int failures = 0;
  for (const QJsonValue& record : records) {
    const OMillTool* tool = record.isObject() ? addToolRecord(record.toObject(), custom) : nullptr;
    if (!tool) {
      ++failures;
      continue;
    }
    const QJsonArray params = record.toObject().value(LibraryJsonKey::kParams).toArray();
    // A tool whose parameters are refused stays listed but still counts as a failure. With three
    // records, one of them a duplicate, two tools are added and the result is Damaged.
    if (!m_parameters->propertiesFromJson(tool, params))
      ++failures;
  }
  sortTools();
  return failures == 0 ? FileResult::Loaded : FileResult::Damaged;
}

OMillTool* OMillToolLibrary::addToolRecord(const QJsonObject& json, bool custom) {
  OMillTool* tool = custom ? new OCustomTool(OMillTool::Custom, this) : new OMillTool(this);
  // A tool without identity could not be told from "no tool".
  if (!tool->fromJson(json) || tool->uuid().isNull() || !addTool(tool)) {
    delete tool;
    return nullptr;
  }
  return tool;
}

bool OMillToolLibrary::addTool(OMillTool* tool) {
  if (m_byUuid.contains(tool->uuid()))
    return false;
  // Registered before append(), so code reacting to the new row can already find the tool through
  // toolForUuid.
  m_byUuid.insert(tool->uuid(), tool);
  append(tool);
  return true;
}

OCustomTool* OMillToolLibrary::adoptCustomTool(OCustomTool* tool) {
  if (!addTool(tool)) {
    delete tool;
    return nullptr;
  }
  sortTools();
  restartAutosave();
  return tool;
}

void OMillToolLibrary::sortTools() {
  QCollator collator = numericCollator();
  sortItems([&collator](const OMillTool* a, const OMillTool* b) { return toolLessThan(collator, a, b); });
}

void OMillToolLibrary::restartAutosave() { m_autosaveTimer->start(); }

bool OMillToolLibrary::backUpUnreadUserFile() {
  const QString path = m_autosaveFile.toLocalFile();
  // With no unread records, or with the file gone, there is nothing to preserve and the save may
  // go ahead.
  if (!m_userFileUnread || !QFileInfo::exists(path)) {
    m_userFileUnread = false;
    return true;
  }
  const QString backup = freeBackupPath(path);
  // QFile::copy does not overwrite an existing file. On failure the flag stays set, so the next
  // save tries the backup again.
  if (!QFile::copy(path, backup)) {
    setToolFileProblem(QStringLiteral("Some custom tools could not be read from \"%1\", and no "
                                      "backup copy could be made; the file is left as it is.")
                           .arg(path));
    return false;
  }
  m_userFileUnread = false;
  // Both paths go into one arg() call, so a "%2" inside the first path is not taken for the second
  // placeholder.
  setToolFileProblem(
      QStringLiteral("Some custom tools could not be read from \"%1\"; the file was kept as \"%2\".")
          .arg(path, backup));
  return true;
}

QJsonArray OMillToolLibrary::customToolsJson() const {
  QJsonArray tools;
  for (const OMillTool* tool : items()) {
    // Built-in and imported tools are left out, so neither autosave nor export writes them to a
    // custom tool file.
    if (tool->source() != OMillTool::Custom)
      continue;
    QJsonObject record = tool->toJson();
    const QJsonArray params = m_parameters->propertiesToJson(tool);
    if (!params.isEmpty())
      record.insert(LibraryJsonKey::kParams, params);
    tools.append(record);
  }
  return tools;
}

void OMillToolLibrary::setAutosaveError(bool error) {
  if (m_autosaveError == error)
    return;
  m_autosaveError = error;
  emit autosaveErrorChanged();
}

void OMillToolLibrary::setToolFileProblem(const QString& problem) {
  // Repeating the same text neither logs nor signals again, and clearing the problem signals
  // without logging.
  if (m_toolFileProblem == problem)
    return;
  m_toolFileProblem = problem;
  if (!problem.isEmpty())
    qCWarning(lcTools).noquote() << problem;
  emit toolFileProblemChanged();
}

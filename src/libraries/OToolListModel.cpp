/*
 * Keeps the entries in m_entries, sorted by key, and the same keys in row order in m_keys. data
 * goes from row to key to entry, so both containers must change together. Later changes of a
 * mapping go through setMapping, which applyMappings and onToolDestroyed also use, so that views,
 * the mapped signal and the missing-tool flag stay in step. setKeys, addEntry and setMapping each
 * pass the tool to watch, which is how its deletion is noticed.
 */
#include "libraries/OToolListModel.h"

#include <QLoggingCategory>

#include "libraries/OMillTool.h"

namespace {

Q_LOGGING_CATEGORY(lcToolList, "toolList")

}  // namespace

// Integer keys sort by value, so 2 comes before 10. Two keys of which neither is less than the
// other share one entry.
bool OToolListModel::KeyLess::operator()(const QVariant& a, const QVariant& b) const {
  // Qt 5.15 deprecates the operator without offering another public order.
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  return a < b;
  QT_WARNING_POP
}

OToolListModel::OToolListModel(QObject* parent) : QAbstractListModel(parent) {}

int OToolListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_keys.size());
}

QVariant OToolListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() != 0 || index.row() < 0 || index.row() >= m_keys.size())
    return QVariant();
  const Entry& entry = m_entries.at(m_keys.at(index.row()));
  switch (role) {
    case DisplayRole:
      return entry.display;
    case ToolRole:
      return QVariant::fromValue(entry.tool);
    case KeyRole:
      return entry.key;
    case OptionalRole:
      return entry.optional;
    default:
      return QVariant();
  }
}

QHash<int, QByteArray> OToolListModel::roleNames() const {
  return {
      {DisplayRole, "display"}, {ToolRole, "tool"}, {KeyRole, "key"}, {OptionalRole, "optional"}};
}

// The old rows go in a reset of their own, then the new ones arrive as one insertion. Both steps
// update the flag, so a listener may see it turn false and then true again.
void OToolListModel::setKeys(const QList<Entry>& entries) {
  clear();
  // An empty list would announce an insertion from row 0 to row -1.
  if (!entries.isEmpty()) {
    beginInsertRows(QModelIndex(), 0, entries.size() - 1);
    for (const Entry& entry : entries) {
      m_keys.append(entry.key);
      m_entries[entry.key] = entry;
      watch(entry.tool);
    }
    endInsertRows();
  }
  updateHasUnknownTools();
}

void OToolListModel::clear() {
  beginResetModel();
  m_entries.clear();
  m_keys.clear();
  endResetModel();
  updateHasUnknownTools();
}

// The key must be new: a repeated one would add a second row for the same entry, and setMapping
// signals only the first row of a key.
void OToolListModel::addEntry(const Entry& entry) {
  const int row = m_keys.size();
  beginInsertRows(QModelIndex(), row, row);
  m_keys.append(entry.key);
  m_entries[entry.key] = entry;
  watch(entry.tool);
  endInsertRows();
  updateHasUnknownTools();
}

QList<OToolListModel::Entry> OToolListModel::entries() const {
  QList<Entry> entries;
  for (const auto& keyAndEntry : m_entries)
    entries.append(keyAndEntry.second);
  return entries;
}

QList<OMillTool*> OToolListModel::mappedTools() const {
  QList<OMillTool*> tools;
  for (const auto& keyAndEntry : m_entries)
    if (keyAndEntry.second.tool)
      tools.append(keyAndEntry.second.tool);
  return tools;
}

// A null tool finds the first empty slot.
QVariant OToolListModel::keyForTool(OMillTool* tool) const {
  for (const auto& keyAndEntry : m_entries)
    if (keyAndEntry.second.tool == tool)
      return keyAndEntry.first;
  return QVariant();
}

OMillTool* OToolListModel::toolForKey(const QVariant& key) const {
  const auto found = m_entries.find(key);
  return found == m_entries.end() ? nullptr : found->second.tool;
}

// An unknown key or an unchanged tool gives false and no signal; a null tool empties the slot.
bool OToolListModel::setMapping(const QVariant& key, OMillTool* tool) {
  const auto found = m_entries.find(key);
  if (found == m_entries.end() || found->second.tool == tool)
    return false;
  found->second.tool = tool;
  watch(tool);
  const int row = m_keys.indexOf(key);
  emit dataChanged(index(row), index(row), {ToolRole});
  emit mapped(key);
  updateHasUnknownTools();
  qCDebug(lcToolList) << "Mapped" << key << "to" << tool;
  return true;
}

// The keys are copied first, because setMapping emits signals whose receivers may change
// m_entries. With keys 1, 2 and 5 and two tools, 1 and 2 are mapped and 5 is emptied.
void OToolListModel::applyMappings(const QList<OMillTool*>& tools) {
  QList<QVariant> keys;
  for (const auto& keyAndEntry : m_entries)
    keys.append(keyAndEntry.first);
  for (int i = 0; i < keys.size(); ++i)
    setMapping(keys[i], i < tools.size() ? tools[i] : nullptr);
}

void OToolListModel::updateHasUnknownTools() {
  bool hasUnknownTools = false;
  for (const auto& keyAndEntry : m_entries) {
    const Entry& entry = keyAndEntry.second;
    if (!entry.optional && !entry.tool) {
      qCDebug(lcToolList) << entry.key << "is empty but required";
      hasUnknownTools = true;
      break;
    }
  }
  qCDebug(lcToolList) << "There exists one unknown tool:" << hasUnknownTools;
  if (hasUnknownTools == m_hasUnknownTools)
    return;
  // Stored before the signal, so a receiver that calls hasUnknownTools() reads the new value.
  m_hasUnknownTools = hasUnknownTools;
  emit hasUnknownToolsChanged(hasUnknownTools);
}

// Connects once per tool, however often it is mapped: an unmapped tool stays in the hash until it
// is deleted.
void OToolListModel::watch(OMillTool* tool) {
  if (!tool || m_watchedTools.contains(tool))
    return;
  m_watchedTools.insert(tool, tool);
  connect(tool, &QObject::destroyed, this, &OToolListModel::onToolDestroyed);
}

// take() also frees the address, so a new tool created at the same place is watched afresh. The
// loop does not stop at the first match, as several keys may share a tool.
void OToolListModel::onToolDestroyed(QObject* object) {
  // The object is no longer an OMillTool here: find the pointer it was
  // mapped as instead of casting it.
  const OMillTool* tool = m_watchedTools.take(object);
  for (const auto& keyAndEntry : m_entries)
    if (keyAndEntry.second.tool == tool)
      setMapping(keyAndEntry.first, nullptr);
}

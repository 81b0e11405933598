#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QVariant>
#include <map>

class OMillTool;

// The tools a plan needs, one row per key (a tool number, a slot index), each
// with the library tool mapped to it, if any. Rows follow the order the keys
// were given in; entries(), mappedTools() and applyMappings() go by ascending
// key. A mapped tool that is deleted (a removed custom tool) is unmapped, so
// the model never hands out a dangling tool.
class OToolListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { DisplayRole = Qt::DisplayRole, ToolRole = 256, KeyRole = 257, OptionalRole = 258 };

  struct Entry {
    QVariant key;
    QVariant display;  // the text shown for the row; may be invalid
    OMillTool* tool = nullptr;
    bool optional = false;  // whether the slot may stay empty
  };

  explicit OToolListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Replaces every row; keys must be unique.
  void setKeys(const QList<Entry>& entries);
  void clear();
  void addEntry(const Entry& entry);
  QList<Entry> entries() const;
  // The mapped tools in key order, without the empty slots.
  QList<OMillTool*> mappedTools() const;
  // The first key, in key order, mapped to the tool; invalid when none is.
  QVariant keyForTool(OMillTool* tool) const;
  // Maps tools to the keys in key order; keys beyond the list are unmapped,
  // tools beyond the keys ignored.
  void applyMappings(const QList<OMillTool*>& tools);
  // Whether a required slot has no tool.
  bool hasUnknownTools() const { return m_hasUnknownTools; }

  Q_INVOKABLE bool setMapping(const QVariant& key, OMillTool* tool);
  Q_INVOKABLE OMillTool* toolForKey(const QVariant& key) const;

 signals:
  void hasUnknownToolsChanged(bool arg);
  void mapped(QVariant key);

 private slots:
  void onToolDestroyed(QObject* tool);

 private:
  // The order of QVariant comparison.
  struct KeyLess {
    bool operator()(const QVariant& a, const QVariant& b) const;
  };

  void updateHasUnknownTools();
  // Unmaps the tool when it is deleted.
  void watch(OMillTool* tool);

  std::map<QVariant, Entry, KeyLess> m_entries;
  // The tools ever mapped, by their QObject, to recognise them once deleted.
  QHash<QObject*, OMillTool*> m_watchedTools;
  QList<QVariant> m_keys;  // in row order
  bool m_hasUnknownTools = false;
};

#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariant>
#include <algorithm>

// Base of every list of application objects that QML shows. Rows are the
// items, followed by one extra "null" row while nullDisplayString is not
// empty (a choice such as "Custom Size" that stands for no item); that row
// answers only the display role. An item's index therefore equals its row.
class OListModelQt : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(QString nullDisplayString READ nullDisplayString WRITE setNullDisplayString NOTIFY
                 nullDisplayStringChanged)

 public:
  enum Role { ItemRole = Qt::UserRole, SectionRole = Qt::UserRole + 1 };

  explicit OListModelQt(QObject* parent = nullptr);

  QString nullDisplayString() const { return m_nullDisplayString; }

 public slots:
  // The parent is only checked for validity: a list has no children.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

  virtual void clear() = 0;
  virtual void remove(int index) = 0;
  // The item at index, or an invalid value outside 0 .. count() - 1.
  virtual QVariant get(int index) const = 0;
  // Number of items, without the null row.
  virtual int count() const = 0;
  // Position of the object held by obj, -1 when absent or of another class.
  virtual int indexOf(const QVariant& obj) const = 0;
  virtual QString displayValue(int index) const;
  virtual QString toolTipValue(int index) const;
  virtual QString sectionValue(int index) const;

  void setNullDisplayString(const QString& nullDisplayString);

 signals:
  void countChanged(int arg);
  void nullDisplayStringChanged(QString nullDisplayString);
  // Items entering and leaving, for C++ listeners such as the document
  // (the null row coming or going is not reported here).
  void itemsInserted(const QModelIndex& parent, int first, int last);
  void itemsAboutToBeRemoved(const QModelIndex& parent, int first, int last);

 private:
  bool hasNullRow() const { return !m_nullDisplayString.isEmpty(); }

  QHash<int, QByteArray> m_roleNames;
  QString m_nullDisplayString;
};

// The list over items of class T (a QObject subclass with Q_OBJECT). The
// model does not own its items: removing or clearing never deletes one, and
// whoever adds an item keeps it alive while it is listed.
template <class T>
class OListModel : public OListModelQt {
 public:
  explicit OListModel(QObject* parent = nullptr) : OListModelQt(parent) {}

  void clear() override {
    if (m_items.isEmpty())
      return;
    for (T* item : qAsConst(m_items))
      itemRemoved(item);
    emit itemsAboutToBeRemoved(QModelIndex(), 0, m_items.size() - 1);
    beginRemoveRows(QModelIndex(), 0, m_items.size() - 1);
    m_items.clear();
    endRemoveRows();
    emit countChanged(0);
  }

  void remove(int index) override {
    if (index < 0 || index >= m_items.size())
      return;
    itemRemoved(m_items.at(index));
    emit itemsAboutToBeRemoved(QModelIndex(), index, index);
    beginRemoveRows(QModelIndex(), index, index);
    m_items.removeAt(index);
    endRemoveRows();
    emit countChanged(m_items.size());
  }

  QVariant get(int index) const override {
    if (index < 0 || index >= m_items.size())
      return QVariant();
    return QVariant::fromValue(m_items.at(index));
  }

  int count() const override { return m_items.size(); }

  int indexOf(const QVariant& obj) const override {
    return indexOfItem(qobject_cast<T*>(obj.value<QObject*>()));
  }

  // Does nothing when index is outside 0 .. count().
  virtual void insert(int index, T* item) {
    if (index < 0 || index > m_items.size())
      return;
    beginInsertRows(QModelIndex(), index, index);
    m_items.insert(index, item);
    endInsertRows();
    emit itemsInserted(QModelIndex(), index, index);
    emit countChanged(m_items.size());
    itemAdded(item);
  }

  virtual void append(T* item) { insert(m_items.size(), item); }

  virtual int indexOfItem(T* item) const { return m_items.indexOf(item); }

  const QList<T*>& items() const { return m_items; }

 protected:
  // Reorders the items (stable) as one layout change; persistent indexes and
  // open views follow their items. The null row stays last.
  template <class LessThan>
  void sortItems(LessThan lessThan) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList from = persistentIndexList();
    const QList<T*> before = m_items;
    std::stable_sort(m_items.begin(), m_items.end(), lessThan);
    QModelIndexList to;
    for (const QModelIndex& index : from) {
      const int row = index.row() < before.size() ? m_items.indexOf(before[index.row()]) : index.row();
      to << this->index(row, index.column());
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }

  // Called after an item entered the list.
  virtual void itemAdded(T*) {}
  // Called while the item is still listed, before the view hears of it.
  virtual void itemRemoved(T*) {}

 private:
  QList<T*> m_items;
};

#pragma once

#include <QSortFilterProxyModel>

class OListModelQt;
class OMillTool;

// A view of the tool library in its own order, without the "None" row, and
// with only the tools that are not built-in when customOnly is set.
class OToolFilterModel : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  OToolFilterModel(OListModelQt* library, bool customOnly, QObject* parent = nullptr);

  // The tool at a row of this model; null outside its rows.
  Q_INVOKABLE OMillTool* get(int sourceRow) const;
  // The row of this model that shows the tool; -1 for a null tool or one
  // that is filtered out or absent.
  Q_INVOKABLE int indexOf(OMillTool* tool) const;

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  bool m_acceptsNullRow = false;
  bool m_customOnly;
};

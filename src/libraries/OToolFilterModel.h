#pragma once

#include <QSortFilterProxyModel>

class OListModelQt;
class OMillTool;

// A view of the tool library in its own order: every tool, or only those
// that are not built-in (both without the "None" row), or the tools that
// mill (no probes) with the "None" row last, for choosing a plan's tools.
class OToolFilterModel : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  enum class Kind { AllTools, CustomTools, MillingTools };

  OToolFilterModel(OListModelQt* library, Kind kind, QObject* parent = nullptr);

  // The tool at a row of this model; null outside its rows.
  Q_INVOKABLE OMillTool* get(int sourceRow) const;
  // The row of this model that shows the tool; -1 for a null tool or one
  // that is filtered out or absent.
  Q_INVOKABLE int indexOf(OMillTool* tool) const;
  // The row of "None"; -1 in the models without it.
  Q_INVOKABLE int noneRow() const;

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  Kind m_kind;
};

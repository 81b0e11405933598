/*
 * Narrows the tool library to the rows of one kind. toolAt reads the object behind an index and
 * gives null for a row that holds no tool; the filter treats such a row as "None". get and indexOf
 * translate between rows of this model and rows of the library.
 */
#include "libraries/OToolFilterModel.h"

#include "frame/OListModel.h"
#include "libraries/OMillTool.h"

namespace {

OMillTool* toolAt(const QModelIndex& index) {
  return qobject_cast<OMillTool*>(index.data(OListModelQt::ItemRole).value<QObject*>());
}

}  // namespace

OToolFilterModel::OToolFilterModel(OListModelQt* library, Kind kind, QObject* parent)
    : QSortFilterProxyModel(parent), m_kind(kind) {
  setSourceModel(library);
}

OMillTool* OToolFilterModel::get(int sourceRow) const {
  return toolAt(mapToSource(index(sourceRow, 0)));
}

int OToolFilterModel::indexOf(OMillTool* tool) const {
  const auto* library = qobject_cast<const OListModelQt*>(sourceModel());
  if (!tool || !library)
    return -1;
  const int libraryRow = library->indexOf(QVariant::fromValue(tool));
  if (libraryRow < 0)
    return -1;
  // A tool the filter hides maps to an invalid index, whose row is -1.
  return mapFromSource(library->index(libraryRow, 0)).row();
}

// Relies on the library keeping its row without a tool last; with no rows at all, 0 - 1 also gives
// -1.
int OToolFilterModel::noneRow() const { return m_kind == Kind::MillingTools ? rowCount() - 1 : -1; }

bool OToolFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  const OMillTool* tool = toolAt(sourceModel()->index(sourceRow, 0, sourceParent));
  switch (m_kind) {
    case Kind::AllTools:
      return tool != nullptr;
    case Kind::CustomTools:
      return tool && tool->source() != OMillTool::Default;
    case Kind::MillingTools:
      return !tool || tool->group() != OMillTool::Group::Probe;
  }
  return false;
}

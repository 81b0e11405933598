/*
 * Answers view queries for a list whose items live in a derived class, reached through count() and
 * get(). The optional null row has no stored item: it exists exactly while its text is non-empty
 * and sits at row count(), so changing the text can change the number of rows.
 */
#include "frame/OListModel.h"

OListModelQt::OListModelQt(QObject* parent)
    : QAbstractListModel(parent),
      m_roleNames{{ItemRole, "item"},
                  {Qt::DisplayRole, "display"},
                  {Qt::ToolTipRole, "toolTip"},
                  {SectionRole, "section"}} {}

int OListModelQt::rowCount(const QModelIndex& parent) const {
  if (parent.isValid())
    return 0;
  return count() + (hasNullRow() ? 1 : 0);
}

QVariant OListModelQt::data(const QModelIndex& index, int role) const {
  const int row = index.row();
  // Tested before the range check, which would reject this row: with three items, row 3 gives the
  // null text here and an invalid value for other roles.
  if (role == Qt::DisplayRole && row == count() && hasNullRow())
    return m_nullDisplayString;
  if (row < 0 || row >= count() || !m_roleNames.contains(role))
    return QVariant();
  switch (role) {
    case Qt::DisplayRole:
      return displayValue(row);
    case Qt::ToolTipRole:
      return toolTipValue(row);
    case SectionRole:
      return sectionValue(row);
    default:
      // Only ItemRole gets this far, as roles outside m_roleNames were turned away above.
      return get(row);
  }
}

QHash<int, QByteArray> OListModelQt::roleNames() const { return m_roleNames; }

QString OListModelQt::displayValue(int) const { return QString(); }

QString OListModelQt::toolTipValue(int) const { return QString(); }

QString OListModelQt::sectionValue(int) const { return QString(); }

void OListModelQt::setNullDisplayString(const QString& nullDisplayString) {
  if (m_nullDisplayString == nullDisplayString)
    return;
  // The null row comes or goes when the text turns empty or non-empty;
  // views must hear of it like of any other row.
  const bool rowAppears = !hasNullRow() && !nullDisplayString.isEmpty();
  // Both flags are taken before the text is assigned, because hasNullRow() reads that text.
  const bool rowGoes = hasNullRow() && nullDisplayString.isEmpty();
  const int nullRow = count();
  if (rowAppears)
    beginInsertRows(QModelIndex(), nullRow, nullRow);
  if (rowGoes)
    beginRemoveRows(QModelIndex(), nullRow, nullRow);
  // Assigned between the begin and end calls, since this is what changes rowCount().
  m_nullDisplayString = nullDisplayString;
  if (rowAppears)
    endInsertRows();
  if (rowGoes)
    endRemoveRows();
  // One non-empty text replaced another, so the row stays and only its display changes.
  if (!rowAppears && !rowGoes) {
    const QModelIndex changed = index(nullRow);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
  }
  emit nullDisplayStringChanged(m_nullDisplayString);
}

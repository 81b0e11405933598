/*
 * Names the rows of the size list: a size shows its own name, and the null row shows "Custom
 * Size".
 */
#include "libraries/ODefaultSize.h"

ODefaultSize::ODefaultSize(QObject* parent) : QObject(parent) {}

ODefaultSizeListModel::ODefaultSizeListModel(QObject* parent) : OListModel<ODefaultSize>(parent) {
  setNullDisplayString(QStringLiteral("Custom Size"));
}

QString ODefaultSizeListModel::displayValue(int index) const {
  // QList::value() gives null for an index outside the list.
  const ODefaultSize* size = items().value(index);
  return size ? size->name() : QString();
}

/*
 * Builds two fixed lists of size texts, one per unit, and hands them out as item models. Both are
 * created in the constructor as children of the object and are not replaced, so the getters keep
 * returning the same pointers.
 */
#include "libraries/OMaterialSizes.h"

#include <QStringListModel>

namespace {

// The page reads each row through the role name "text".
class SizeTextModel : public QStringListModel {
 public:
  SizeTextModel(const QStringList& sizes, QObject* parent) : QStringListModel(sizes, parent) {}

  // Replaces the base class's role map, leaving the display role as the only one a page can reach
  // by name.
  QHash<int, QByteArray> roleNames() const override { return {{Qt::DisplayRole, "text"}}; }
};

}  // namespace

// The lists are not conversions of each other: 6.0 x 10.0 x 3.0 inches is 152.4 x 254 x 76.2 mm.
OMaterialSizes::OMaterialSizes(QObject* parent)
    : QObject(parent),
      m_millimetres(new SizeTextModel({QStringLiteral("150 x 250 x 80"),
                                       QStringLiteral("150 x 250 x 50"),
                                       QStringLiteral("150 x 250 x 25"),
                                       QStringLiteral("150 x 127 x 80"),
                                       QStringLiteral("150 x 127 x 50"),
                                       QStringLiteral("150 x 127 x 25"),
                                       QStringLiteral("134 x 80 x 10")},
                                      this)),
      m_inches(new SizeTextModel({QStringLiteral("6.0 x 10.0 x 3.0"),
                                  QStringLiteral("6.0 x 10.0 x 2.0"),
                                  QStringLiteral("6.0 x 10.0 x 1.0"),
                                  QStringLiteral("6.0 x 5.0 x 3.0"),
                                  QStringLiteral("6.0 x 5.0 x 2.0"),
                                  QStringLiteral("6.0 x 5.0 x 1.0")},
                                 this)) {}

QAbstractItemModel* OMaterialSizes::materialListMm() const { return m_millimetres; }

QAbstractItemModel* OMaterialSizes::materialListInches() const { return m_inches; }

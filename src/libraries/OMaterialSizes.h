#pragma once

#include <QAbstractItemModel>
#include <QObject>

class QStringListModel;

// The standard stock sizes offered by the stock-size page, as texts
// "width x height x depth" in the role "text": one list in millimetres and
// one in inches.
class OMaterialSizes : public QObject {
  Q_OBJECT
  Q_PROPERTY(QAbstractItemModel* materialListMm READ materialListMm CONSTANT)
  Q_PROPERTY(QAbstractItemModel* materialListInches READ materialListInches CONSTANT)

 public:
  explicit OMaterialSizes(QObject* parent = nullptr);

  QAbstractItemModel* materialListMm() const;
  QAbstractItemModel* materialListInches() const;

 private:
  QStringListModel* m_millimetres;
  QStringListModel* m_inches;
};

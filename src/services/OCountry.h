// The countries the wireless client can be configured for, with their ISO
// 3166-1 two-letter codes, in the order they are offered.
#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class OCountry {
 public:
  OCountry();

  QStringList names() const;
  // The code of a name of the table; empty for any other name.
  QString code(const QString& name) const;

 private:
  QVector<QPair<QString, QString>> m_countries;
};

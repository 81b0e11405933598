/*
 * Holds a fixed list of country names and codes, filled by the constructor and not changed
 * afterwards. names() supplies the choices in list order, and code() turns a chosen name back into
 * its code.
 */
#include "services/OCountry.h"

#include <QDebug>

OCountry::OCountry()
    : m_countries{{"United States", "US"}, {"Canada", "CA"},      {"Mexico", "MX"},
                  {"Germany", "DE"},       {"France", "FR"},      {"United Kingdom", "GB"},
                  {"Japan", "JP"},         {"Belgium", "BE"},     {"Turkey", "TR"},
                  {"Ghana", "GH"},         {"Netherlands", "NL"}, {"Austria", "AT"},
                  {"Estonia", "EE"},       {"Ireland", "IE"},     {"Lithuania", "LT"},
                  {"United Arab Emirates", "AE"}, {"Australia", "AU"}} {
  qDebug() << "OCountry initialized with the following key-value pairs:";
  for (const auto& country : m_countries)
    qDebug() << country.first << country.second;
}

QStringList OCountry::names() const {
  QStringList names;
  for (const auto& country : m_countries)
    names.append(country.first);
  return names;
}

// The match is exact and case-sensitive: "Canada" gives "CA", "canada" gives an empty string.
QString OCountry::code(const QString& name) const {
  for (const auto& country : m_countries)
    if (country.first == name)
      return country.second;
  return QString();
}

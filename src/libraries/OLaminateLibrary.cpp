/*
 * Fills a list model of laminates from a JSON array and keeps an index by uuid beside it, so that
 * a row and a lookup give the same object. Loading adds to what the list already holds.
 */
#include "libraries/OLaminateLibrary.h"

#include <QJsonArray>

#include "frame/JsonProperties.h"

OLaminateLibrary::OLaminateLibrary(QObject* parent) : OListModel<OLaminate>(parent) {
  setNullDisplayString(QStringLiteral("Generic"));
}

OLaminateLibrary* OLaminateLibrary::instance() {
  static auto* library = new OLaminateLibrary();
  return library;
}

bool OLaminateLibrary::loadFromFile(const QString& path) {
  const QJsonArray elements = readJsonFile(path).array();
  if (elements.isEmpty())
    return false;
  bool allAdded = true;
  for (const QJsonValue& element : elements) {
    if (!element.isObject()) {
      allAdded = false;
      continue;
    }
    auto* laminate = new OLaminate(this);
    // The uuid is tested after fromJson has read it. The first laminate with a uuid stays; a later
    // duplicate is deleted before it reaches the list.
    if (!laminate->fromJson(element.toObject()) || m_byUuid.contains(laminate->uuid())) {
      delete laminate;
      allAdded = false;
      continue;
    }
    m_byUuid.insert(laminate->uuid(), laminate);
    append(laminate);
  }
  return allAdded;
}

QString OLaminateLibrary::displayValue(int index) const {
  const OLaminate* laminate = items().value(index);
  return laminate ? laminate->name() : QString();
}

OLaminate* OLaminateLibrary::laminateForUuid(const QUuid& uuid) const { return m_byUuid.value(uuid); }

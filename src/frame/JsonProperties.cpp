/*
 * Converts the stored Qt properties of an object to JSON, writes JSON members back to properties,
 * and reads JSON files. Conversion to JSON follows object pointers recursively, with path guarding
 * against cycles, whereas applyJsonToProperties refuses pointer properties, so nested objects are
 * written out but not restored by it. Members it does not know or accept are logged and skipped,
 * and only a refused write makes it fail.
 */
#include "frame/JsonProperties.h"

#include <QFile>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QMetaProperty>
#include <QObject>

Q_LOGGING_CATEGORY(lcJson, "json")

namespace {

bool holdsObjectPointer(int typeId) {
  return QMetaType::typeFlags(typeId) & QMetaType::PointerToQObject;
}

bool isPointerProperty(const QMetaProperty& property) {
  const QMetaType::TypeFlags pointerFlags = QMetaType::PointerToQObject |
                                            QMetaType::PointerToGadget |
                                            QMetaType::SharedPointerToQObject |
                                            QMetaType::WeakPointerToQObject |
                                            QMetaType::TrackingPointerToQObject;
  // The type name is checked as well, because a raw pointer to a type without one of these flags
  // would otherwise pass as a plain value.
  return (QMetaType::typeFlags(property.userType()) & pointerFlags) ||
         QByteArray(property.typeName()).endsWith('*');
}

// path holds the objects being converted from the outermost one down to
// object, so that a property pointing back up cannot recurse forever.
QJsonObject convertObject(const QObject* object, const QSet<QString>& excluded,
                          QSet<const QObject*>& path) {
  QJsonObject json;
  path.insert(object);
  const QMetaObject* meta = object->metaObject();
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    const QString name = QString::fromLatin1(property.name());
    if (excluded.contains(name) || !property.isStored(object) ||
        property.userType() == QMetaType::UnknownType || !property.isReadable())
      continue;
    const QVariant value = property.read(object);
    // Judged by the value's own type, so a QVariant property that holds an object is followed too.
    if (holdsObjectPointer(value.userType())) {
      const QObject* child = value.value<QObject*>();
      if (!child)
        continue;
      if (path.contains(child)) {
        qCWarning(lcJson) << "Leaving out property" << name << "of" << object
                          << "because it refers back to an object being converted";
        continue;
      }
      // The exclusions apply to the outermost object only; children are converted with none, so
      // their objectName can appear.
      json.insert(name, convertObject(child, {}, path));
      continue;
    }
    QJsonValue converted = QJsonValue::fromVariant(value);
    // A type that fromVariant does not handle gets a second chance through a registered converter
    // to QJsonValue; what still gives nothing is left out, not written as null.
    if (converted.isNull() || converted.isUndefined())
      converted = value.toJsonValue();
    if (!converted.isNull() && !converted.isUndefined())
      json.insert(name, converted);
  }
  // Taken off again so that an object reached through two sibling properties is converted both
  // times; only an ancestor counts as a cycle.
  path.remove(object);
  return json;
}

bool acceptsJson(const QMetaProperty& property, const QObject* object) {
  return property.isStored(object) && property.isWritable() && !isPointerProperty(property);
}

}  // namespace

QJsonObject propertiesToJson(const QObject* object, QSet<QString> excluded) {
  excluded.insert(QStringLiteral("objectName"));
  QSet<const QObject*> path;
  return convertObject(object, excluded, path);
}

bool applyJsonToProperties(QObject* object, const QJsonObject& values) {
  const QMetaObject* meta = object->metaObject();
  for (auto member = values.begin(); member != values.end(); ++member) {
    const QString& key = member.key();
    const int index = meta->indexOfProperty(key.toLatin1().constData());
    if (index < 0) {
      qCWarning(lcJson) << "Missing property" << key;
      continue;
    }
    const QMetaProperty property = meta->property(index);
    if (!acceptsJson(property, object)) {
      qCWarning(lcJson) << "Refusing property" << key
                        << "(only stored, writable, non-pointer properties are read from JSON)";
      continue;
    }
    // JSON numbers arrive as doubles, so an enumerator saved as 2 comes in as 2.0 and is made an
    // int before the write.
    QVariant value = member.value().toVariant();
    // A string stays a string: the property system maps an enumerator's key
    // name to its value and refuses names the enumeration lacks.
    if (property.isEnumType() && member.value().isDouble())
      value = value.toInt();
    // Stops at the first refused value; members written before it keep their new values.
    if (!property.write(object, value)) {
      qCWarning(lcJson) << "Could not set property" << key << "to" << member.value().toVariant();
      return false;
    }
    qCDebug(lcJson) << "Update" << key << "to" << member.value();
  }
  return true;
}

QJsonDocument readJsonFile(const QString& path, QJsonParseError* error) {
  // Preset so that a missing or unreadable file reports an error too; once the file is read,
  // fromJson overwrites this with the parse result.
  if (error) {
    error->offset = 0;
    error->error = QJsonParseError::MissingObject;
  }
  QFile file(path);
  if (!file.exists() || !file.open(QIODevice::ReadOnly))
    return QJsonDocument();
  const QByteArray bytes = file.readAll();
  file.close();
  return QJsonDocument::fromJson(bytes, error);
}

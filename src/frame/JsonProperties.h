#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QString>

class QJsonParseError;
class QObject;

// One member per stored, readable property of a registered type, named like
// the property; "objectName" and the excluded names are left out. A non-null
// QObject pointer becomes a nested object of all its properties; a value that
// converts to JSON null is left out. An object already being converted higher
// up (a property pointing back to an ancestor) is left out too.
QJsonObject propertiesToJson(const QObject* object, QSet<QString> excluded = {});

// Writes each member, in ascending key order, into the property of the same
// name. Only stored, writable, non-pointer properties take values from JSON
// (files users exchange may carry anything); members naming any other
// property, or none, are logged and skipped. An enumeration takes a number or
// an enumerator's key name. Returns false at the first member whose write
// fails, leaving the later members unapplied and the earlier ones written.
bool applyJsonToProperties(QObject* object, const QJsonObject& values);

// The parsed document of the file, or an empty document. error, when given,
// tells why: MissingObject at offset 0 for a missing or unreadable file, the
// parser's error otherwise.
QJsonDocument readJsonFile(const QString& path, QJsonParseError* error = nullptr);

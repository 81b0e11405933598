// Zip archives written and read by Python's zipfile, an independent reader
// and writer of what the bundles hold.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using Entries = std::vector<std::pair<QString, QByteArray>>;

// Runs a Python script with the arguments; its standard output, or a failed
// expectation.
inline QByteArray python(const QString& script, const QStringList& arguments = {}) {
  QProcess process;
  process.start("python3", QStringList{"-c", script} + arguments);
  EXPECT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput();
}

// A zip written by Python's zipfile, entries in order, deflated.
inline void writeZip(const QString& path, const Entries& entries) {
  QJsonArray list;
  for (const auto& [name, bytes] : entries) list.append(QJsonArray{name, QString::fromLatin1(bytes.toBase64())});
  python("import sys, json, zipfile, base64\n"
         "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
         "  for name, data in json.loads(sys.argv[2]): z.writestr(name, base64.b64decode(data))\n",
         {path, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))});
}

// Every entry of a zip, in order, as Python's zipfile reads it.
inline Entries readZip(const QString& path) {
  const QByteArray json = python("import sys, json, zipfile, base64\n"
                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                 "print(json.dumps([[i.filename, base64.b64encode(z.read(i)).decode()]"
                                 " for i in z.infolist()]))\n",
                                 {path});
  Entries entries;
  for (const QJsonValue& entry : QJsonDocument::fromJson(json).array())
    entries.emplace_back(entry[0].toString(), QByteArray::fromBase64(entry[1].toString().toLatin1()));
  return entries;
}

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

#include "support/command_output.h"

using Entries = std::vector<std::pair<QString, QByteArray>>;

// Runs a Python script with the arguments; its standard output, or a failed
// expectation.
inline QByteArray python(const QString& script, const QStringList& arguments = {}) {
  QProcess process;
  process.start(QString::fromStdString(test_support::python_program()), QStringList{"-c", script} + arguments);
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

// Rewrites the zip with its entries stored, so that a flipped byte reaches a
// reader as data, and flips one bit in the middle of the first entry whose
// name ends with the suffix: that entry no longer matches its own checksum.
inline void flipStoredByte(const QString& path, const QString& suffix) {
  python("import sys, zipfile\n"
         "src = zipfile.ZipFile(sys.argv[1])\n"
         "items = [(i.filename, src.read(i)) for i in src.infolist()]\n"
         "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
         "  for name, data in items: z.writestr(name, data)\n"
         "z = zipfile.ZipFile(sys.argv[1])\n"
         "info = next(i for i in z.infolist() if i.filename.endswith(sys.argv[2]))\n"
         "data = info.header_offset + 30 + len(info.filename.encode()) + len(info.extra) + info.file_size // 2\n"
         "raw = bytearray(open(sys.argv[1], 'rb').read())\n"
         "raw[data] ^= 0x01\n"
         "open(sys.argv[1], 'wb').write(raw)\n",
         {path, suffix});
}

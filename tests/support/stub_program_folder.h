// A temporary folder for stand-ins of the programs a script calls: each stub
// is a shell script that knows the folder as $DIR, so it can record its
// calls there. Put the folder first on the script's PATH.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace test_support {

class StubProgramFolder {
 protected:
  void stub(const char* name, const QByteArray& body) {
    write(name, "#!/bin/sh\nDIR='" + QByteArray::fromStdString(dir.path()) + "'\n" + body);
    QFile::setPermissions(path(name), QFile::permissions(path(name)) | QFileDevice::ExeOwner);
  }
  QString path(const char* name) const { return QString::fromStdString(dir.file(name)); }
  void write(const char* name, const QByteArray& text) {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  TempDir dir;
};

}  // namespace test_support

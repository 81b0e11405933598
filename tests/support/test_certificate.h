// A self-signed certificate for 127.0.0.1 made by openssl at test time, to
// serve HTTPS (HttpTestServer) and to be trusted as the only authority.
#pragma once

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include "support/temp_dir.h"

// A failed make() throws nothing for an openssl error; it shows up as a null member, so check
// isNull() before use.
struct TestCertificate {
  QSslCertificate certificate;
  QSslKey key;

  bool isNull() const { return certificate.isNull() || key.isNull(); }

  // Both files are read into memory before dir removes them on return, so the result does not
  // depend on the folder.
  static TestCertificate make() {
    test_support::TempDir dir;
    const QString keyPath = QString::fromStdString(dir.file("key.pem"));
    const QString certificatePath = QString::fromStdString(dir.file("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                   "-keyout", keyPath, "-out", certificatePath, "-days", "2", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1", "-addext", "basicConstraints=critical,CA:TRUE"});
    TestCertificate made;
    // A missing program, a run over 60 seconds and a nonzero exit all return the null pair.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
      return made;
    QFile keyFile(keyPath);
    QFile certificateFile(certificatePath);
    if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly))
      return made;
    // The algorithm must match the "ec" passed to -newkey, or the key stays null.
    made.key = QSslKey(keyFile.readAll(), QSsl::Ec);
    made.certificate = QSslCertificate(certificateFile.readAll());
    return made;
  }
};

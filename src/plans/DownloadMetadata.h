// The JSON metadata that describes a remote design: the file to fetch, the
// plan's name, the page to return to and the tools to use. Outside input:
// the file may only be fetched from the web.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

struct DownloadMetadata {
  // The sentence for the user when the metadata is refused; empty otherwise.
  QString failure;
  // An https address, or http when allowed.
  QUrl fileUrl;
  bool hasName = false;
  QString name;
  // A web page (http or https), or empty.
  QUrl returnUrl;
  bool hasTools = false;
  QStringList toolNames;
};

// Reads metadata bytes; allowHttp lets the file's address be plain http.
DownloadMetadata parseDownloadMetadata(const QByteArray& bytes, bool allowHttp);

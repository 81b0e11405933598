/*
 * Turns JSON bytes into a DownloadMetadata in one pass, returning early with failure set when the
 * bytes do not parse or the file's address is absent or refused. What follows the file's address
 * is optional and never causes a refusal: a return address that does not pass is simply left
 * empty.
 */
#include "plans/DownloadMetadata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include "services/WebAddress.h"

DownloadMetadata parseDownloadMetadata(const QByteArray& bytes, bool allowHttp) {
  DownloadMetadata metadata;
  QJsonParseError parseError;
  // A well-formed document whose root is an array gives an empty object and no parse error, so it
  // is refused below for its absent file URL.
  const QJsonObject object = QJsonDocument::fromJson(bytes, &parseError).object();
  if (parseError.error != QJsonParseError::NoError) {
    metadata.failure = QStringLiteral("Could not parse file metadata\n") + parseError.errorString();
    return metadata;
  }
  if (!object.contains(QLatin1String("file_url"))) {
    metadata.failure = QStringLiteral("Metadata does not contain a file URL");
    return metadata;
  }
  const QUrl fileUrl(object.value(QLatin1String("file_url")).toString(), QUrl::TolerantMode);
  if (!isWebAddress(fileUrl, allowHttp)) {
    metadata.failure = QStringLiteral("Metadata contains an invalid file URL (%1)").arg(fileUrl.toString());
    return metadata;
  }
  metadata.fileUrl = fileUrl;
  metadata.hasName = object.contains(QLatin1String("name"));
  metadata.name = object.value(QLatin1String("name")).toString();
  if (object.contains(QLatin1String("return_url"))) {
    // The user is sent back there: a web page only.
    const QUrl returnUrl(object.value(QLatin1String("return_url")).toString(), QUrl::TolerantMode);
    if (isWebAddress(returnUrl))
      metadata.returnUrl = returnUrl;
  }
  // A "tools" value that is not an array leaves hasTools true with no names.
  metadata.hasTools = object.contains(QLatin1String("tools"));
  for (const QJsonValue& name : object.value(QLatin1String("tools")).toArray())
    metadata.toolNames << name.toString();
  return metadata;
}

#include "plans/ODownloadingPlan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include "libraries/OMillToolLibrary.h"
#include "libraries/OSettings.h"
#include "services/ODownloader.h"

namespace {

bool hasScheme(const QUrl& url, const char* scheme) {
  return url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0;
}

// A metadata file is outside input: it may send the download to the web
// only, over https unless the user allowed plain http.
bool isAllowedFileUrl(const QUrl& url) {
  return url.isValid() && (hasScheme(url, "https") || (hasScheme(url, "http") && OSettings().allowHttpDownloads()));
}

}  // namespace

ODownloadingPlan::ODownloadingPlan(const QUrl& url, QObject* parent) : OPlan(parent) {
  if (url.isLocalFile()) {
    m_localMetadata = url;
    parseMetadata(readFileBytes(url));
  } else {
    setDownloadUrl(url);
  }
}

void ODownloadingPlan::setDownloadUrl(const QUrl& url) {
  const QString type = fileTypeOfUrl(url);
  if (m_metadataUrl.isEmpty() && type == QLatin1String("json"))
    m_metadataUrl = url;
  else if (isImportableType(type) != 0)
    m_downloadUrl = url;
  else
    addDownloadMessage(QStringLiteral("Korvex Tools doesn't recognize the type of this file (%1)").arg(url.toString()),
                       OPlanMessage::Failure);
}

bool ODownloadingPlan::parseMetadata(const QByteArray& bytes) {
  QJsonParseError parseError;
  const QJsonObject metadata = QJsonDocument::fromJson(bytes, &parseError).object();
  if (parseError.error != QJsonParseError::NoError) {
    addDownloadMessage(QStringLiteral("Could not parse file metadata\n") + parseError.errorString(),
                       OPlanMessage::Failure);
    return false;
  }
  if (!metadata.contains(QLatin1String("file_url"))) {
    addDownloadMessage(QStringLiteral("Metadata does not contain a file URL"), OPlanMessage::Failure);
    return false;
  }
  const QUrl fileUrl(metadata.value(QLatin1String("file_url")).toString(), QUrl::TolerantMode);
  if (!isAllowedFileUrl(fileUrl)) {
    addDownloadMessage(QStringLiteral("Metadata contains an invalid file URL (%1)").arg(fileUrl.toString()),
                       OPlanMessage::Failure);
    return false;
  }
  setDownloadUrl(fileUrl);
  if (metadata.contains(QLatin1String("name")))
    setName(metadata.value(QLatin1String("name")).toString());
  if (metadata.contains(QLatin1String("return_url"))) {
    // Only a web page: the user is sent back there.
    const QUrl returnUrl(metadata.value(QLatin1String("return_url")).toString(), QUrl::TolerantMode);
    if (returnUrl.isValid() && (hasScheme(returnUrl, "https") || hasScheme(returnUrl, "http")))
      setSourceUrl(returnUrl);
  }
  if (metadata.contains(QLatin1String("tools"))) {
    m_metadataTools.clear();
    for (const QJsonValue& name : metadata.value(QLatin1String("tools")).toArray())
      if (OMillTool* tool = OMillToolLibrary::instance()->toolForName(name.toString()))
        m_metadataTools.push_back(tool);
  }
  return true;
}

bool ODownloadingPlan::load() {
  messages()->clear();
  setProgress(0);
  // A local metadata file that gave nothing to download tells why again.
  if (m_localMetadata.isValid() && m_downloadUrl.isEmpty() && m_metadataUrl.isEmpty())
    parseMetadata(readFileBytes(m_localMetadata));
  if (!m_downloadUrl.isEmpty())
    startFileDownload();
  else if (!m_metadataUrl.isEmpty())
    startMetadataDownload();
  return true;
}

bool ODownloadingPlan::isRunnable() { return !m_downloader && !messages()->hasFailures(); }

void ODownloadingPlan::startMetadataDownload() {
  if (!isRunnable() || m_metadataUrl.isEmpty())
    return;
  setProgress(0);
  m_downloader = new ODownloader(m_metadataUrl, this);
  connect(m_downloader, &ODownloader::loadedInMemory, this, &ODownloadingPlan::onMetadataDownloaded);
  connect(m_downloader, &ODownloader::error, this,
          [this](const QString& text) { addDownloadMessage(text, OPlanMessage::Problem); });
}

void ODownloadingPlan::onMetadataDownloaded(const QByteArray& bytes) {
  stopDownload();
  if (parseMetadata(bytes))
    startFileDownload();
}

void ODownloadingPlan::startFileDownload() {
  if (!isRunnable() || m_downloadUrl.isEmpty())
    return;
  const QString extension = QLatin1Char('.') + fileTypeOfUrl(m_downloadUrl);
  if (name().isEmpty())
    setName(m_downloadUrl.fileName(QUrl::FullyDecoded).remove(extension));
  m_downloader = new ODownloader(m_downloadUrl, name() + extension, this);
  connect(m_downloader, &ODownloader::savedToDisk, this, &ODownloadingPlan::onFileDownloaded);
  connect(m_downloader, &ODownloader::error, this,
          [this](const QString& text) { addDownloadMessage(text, OPlanMessage::Problem); });
  connect(m_downloader, &ODownloader::progressChanged, this, [this](int progress) { setProgress(progress); });
}

void ODownloadingPlan::onFileDownloaded(const QUrl& localUrl) {
  setFileUrl(localUrl);
  setProgress(100);
  stopDownload();
}

void ODownloadingPlan::addDownloadMessage(const QString& text, int priority) {
  messages()->addMessage(OPlanMessage(priority, text, this));
  if (priority != OPlanMessage::Problem && priority != OPlanMessage::Failure)
    return;
  stopDownload();
  if (priority == OPlanMessage::Failure && name().isEmpty())
    setName(QStringLiteral("[Failed download]"));
  setProgress(100);
}

void ODownloadingPlan::stopDownload() {
  if (!m_downloader)
    return;
  m_downloader->disconnect(this);
  m_downloader->deleteLater();
  m_downloader = nullptr;
}

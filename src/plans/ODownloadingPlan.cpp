/*
 * Fetches a design in up to two downloads, the metadata and then the file it names, with
 * m_downloader serving both steps in turn. setDownloadUrl sorts a URL by its file type, and load()
 * begins at the furthest step whose URL is known. Finished and failed downloads both pass through
 * stopDownload, which frees m_downloader for the next start; isRunnable refuses one while a
 * download exists or a failure message stands.
 */
#include "plans/ODownloadingPlan.h"

#include "libraries/OMillToolLibrary.h"
#include "libraries/OSettings.h"
#include "plans/DownloadMetadata.h"
#include "services/ODownloader.h"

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
  // JSON counts as metadata only while no metadata URL is set: a second .json URL has to pass
  // isImportableType like any other file.
  if (m_metadataUrl.isEmpty() && type == QLatin1String("json"))
    m_metadataUrl = url;
  else if (isImportableType(type) != 0)
    m_downloadUrl = url;
  else
    addDownloadMessage(unrecognizedFileTypeText(url), OPlanMessage::Failure);
}

bool ODownloadingPlan::parseMetadata(const QByteArray& bytes) {
  const DownloadMetadata metadata = parseDownloadMetadata(bytes, OSettings().allowHttpDownloads());
  if (!metadata.failure.isEmpty()) {
    addDownloadMessage(metadata.failure, OPlanMessage::Failure);
    return false;
  }
  setDownloadUrl(metadata.fileUrl);
  if (metadata.hasName)
    setName(metadata.name);
  if (!metadata.returnUrl.isEmpty())
    setSourceUrl(metadata.returnUrl);
  if (metadata.hasTools) {
    // A repeated parse replaces the list instead of adding to it; metadata without tools leaves it
    // as it was.
    m_metadataTools.clear();
    for (const QString& name : metadata.toolNames)
      if (OMillTool* tool = OMillToolLibrary::instance()->toolForName(name))
        m_metadataTools.push_back(tool);
  }
  // True even if setDownloadUrl refused the URL; the Failure it added then stops
  // startFileDownload.
  return true;
}

bool ODownloadingPlan::load() {
  // Must come first: a Failure left from the last attempt would keep isRunnable false.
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
  // Before the next start, since isRunnable is false while m_downloader is set.
  stopDownload();
  if (parseMetadata(bytes))
    startFileDownload();
}

void ODownloadingPlan::startFileDownload() {
  if (!isRunnable() || m_downloadUrl.isEmpty())
    return;
  const QString extension = QLatin1Char('.') + fileTypeOfUrl(m_downloadUrl);
  // A name from the metadata wins; otherwise part.svg gives "part", and the extension is put back
  // for the saved file.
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
  // This can run inside a signal of the downloader itself, so it is disconnected and deleted
  // later, not at once.
  m_downloader->disconnect(this);
  m_downloader->deleteLater();
  m_downloader = nullptr;
}

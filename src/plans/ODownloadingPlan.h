// Stands in the plan list for a design that has to be fetched first: a
// remote file, or one that a JSON metadata file (local or remote) names
// with the plan's name, the page to return to and the tools to use. Once
// the file has arrived, fileUrl points to the local copy and the document
// replaces this plan with the real one. It never has workplans.
#pragma once

#include <QByteArray>
#include <QUrl>
#include <vector>

#include "plans/OPlan.h"

class ODownloader;

class ODownloadingPlan : public OPlan {
  Q_OBJECT

 public:
  // A local metadata file is read and parsed at once; any other URL is the
  // one to download.
  ODownloadingPlan(const QUrl& url, QObject* parent);

  QUrl downloadUrl() const { return m_downloadUrl; }
  QUrl metadataUrl() const { return m_metadataUrl; }
  // Library tools the metadata names, in its order; unknown names skipped.
  const std::vector<OMillTool*>& metadataTools() const { return m_metadataTools; }

  // Starts again from the URL set: the file, else the metadata.
  bool load() override;
  // The download messages stay until the next load().
  void recalculateWarnings() override {}

 private:
  void setDownloadUrl(const QUrl& url);
  bool parseMetadata(const QByteArray& bytes);
  void startMetadataDownload();
  void startFileDownload();
  void onMetadataDownloaded(const QByteArray& bytes);
  void onFileDownloaded(const QUrl& localUrl);
  void addDownloadMessage(const QString& text, int priority);
  void stopDownload();
  bool isRunnable();

  QUrl m_downloadUrl;
  QUrl m_metadataUrl;
  ODownloader* m_downloader = nullptr;
  std::vector<OMillTool*> m_metadataTools;
  // The local metadata file the plan was made from, if any.
  QUrl m_localMetadata;
};

// One HTTP(S) download, started by the constructor, into memory or into a
// file of the user's private download folder. All downloaders share one
// network access manager. GUI thread only.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkReply;
class QTimer;

class ODownloader : public QObject {
  Q_OBJECT

 public:
  // Downloads into a file named after fileName (reduced to a safe name) in
  // a folder of its own inside downloadFolder(), so that no download
  // replaces another's file.
  ODownloader(const QUrl& url, const QString& fileName, QObject* parent);
  // Downloads into memory only.
  ODownloader(const QUrl& url, QObject* parent);
  // Aborts a download still running, without an error.
  ~ODownloader() override;

  // The user's own folder for downloaded files, below the cache location.
  static QString downloadFolder();
  // The last path component of name without control characters and
  // leading dots, shortened to a length every file system takes; "download"
  // when nothing is left.
  static QString safeFileName(const QString& name);

 signals:
  // 0..99 while the size is known; 100 only after success.
  void progressChanged(int progress);
  void loadedInMemory(QByteArray data);
  void savedToDisk(QUrl localUrl);
  void error(QString error);

 public slots:
  void onFinished(QNetworkReply* reply);
  void onSuccess(QNetworkReply* reply);
  void onTimeout();

 private:
  void start(const QUrl& url);
  void onProgress(qint64 received, qint64 total);
  // Writes the body; false with the error text for the user.
  bool saveToDisk(const QByteArray& body, QUrl* localUrl, QString* problem) const;

  QNetworkReply* m_reply = nullptr;
  QTimer* m_timer;
  // The safe name of the file to write; null for a download into memory.
  QString m_fileName;
  QElapsedTimer m_started;
};

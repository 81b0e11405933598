// Asks the version host which version of the application is the newest and
// announces whether it is newer than the running one. GUI thread; the
// request runs asynchronously in Qt Network.
#pragma once

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

class OVersionUpdater : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString releaseNotesUrl READ releaseNotesUrl WRITE setReleaseNotesUrl NOTIFY releaseNotesUrlChanged)
  Q_PROPERTY(QString downloadUrl READ downloadUrl WRITE setDownloadUrl NOTIFY downloadUrlChanged)
  Q_PROPERTY(QString newVersionSemver READ newVersionSemver WRITE setNewVersionSemver NOTIFY newVersionSemverChanged)
  Q_PROPERTY(QString currentVersionSemver READ currentVersionSemver NOTIFY currentVersionSemverChanged)
  // Whether the last check offers an image to install: a newer version whose
  // link is https on the image host.
  Q_PROPERTY(bool downloadAllowed READ downloadAllowed NOTIFY downloadAllowedChanged)
  // Why the download is off, for the user; empty while it is allowed or
  // while there is nothing newer.
  Q_PROPERTY(QString downloadProblem READ downloadProblem NOTIFY downloadAllowedChanged)

 public:
  static constexpr int kTransferTimeoutMs = 30000;
  static constexpr qint64 kMaxBodyBytes = 64 * 1024;

  // currentVersion: three numbers separated by dots ("2.6.2").
  explicit OVersionUpdater(const QString& currentVersion, QObject* parent = nullptr);
  ~OVersionUpdater() override;

  QString releaseNotesUrl() const { return m_releaseNotesUrl; }
  QString downloadUrl() const { return m_downloadUrl; }
  QString newVersionSemver() const { return m_newVersion; }
  QString currentVersionSemver() const { return m_currentVersion; }
  bool downloadAllowed() const { return m_downloadAllowed; }
  QString downloadProblem() const { return m_downloadProblem; }

  // Where the version document and application images are fetched from:
  // host names, optionally with ":port".
  void setVersionHost(const QString& host) { m_versionHost = host; }
  void setImageHost(const QString& host) { m_imageHost = host; }
  // Replaces the system's certificate authorities for the version host
  // (tests trust their own).
  void setCaCertificates(const QList<QSslCertificate>& certificates) { m_caCertificates = certificates; }
  void setTransferTimeoutMs(int timeoutMs) { m_transferTimeoutMs = timeoutMs; }

  // Starts one check and returns at once; exactly one of newVersionFound,
  // newVersionNotFound or newVersionError follows.
  Q_INVOKABLE void checkForNewVersionAsync();
  // Opens a link from the version document in the browser when it is a web
  // address (http or https); false otherwise.
  Q_INVOKABLE bool openLink(const QString& url) const;

 public slots:
  void setReleaseNotesUrl(const QString& url);
  void setDownloadUrl(const QString& url);
  void setNewVersionSemver(const QString& version);
  void onVersionRequestFinished(QNetworkReply* reply);

 signals:
  void releaseNotesUrlChanged();
  void downloadUrlChanged();
  void newVersionSemverChanged();
  void currentVersionSemverChanged();
  void newVersionFound();
  void newVersionNotFound();
  void newVersionError();
  void downloadAllowedChanged();

 private:
  void resetFields();
  void setDownloadOffer(bool allowed, const QString& problem);
  // Once no reply of it is outstanding, so that the next check gets a new one.
  void forgetAccessManager();

  QNetworkAccessManager* m_accessManager = nullptr;
  int m_pendingReplies = 0;
  const QString m_placeholder = QStringLiteral("?");
  const QString m_currentVersion;
  QString m_newVersion = m_placeholder;
  QString m_releaseNotesUrl = m_placeholder;
  QString m_downloadUrl = m_placeholder;
  bool m_downloadAllowed = false;
  QString m_downloadProblem;
  QString m_versionHost;
  QString m_imageHost;
  QList<QSslCertificate> m_caCertificates;
  int m_transferTimeoutMs = kTransferTimeoutMs;
};

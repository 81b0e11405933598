// Asks the version host which version of the application is the newest and
// announces whether it is newer than the running one. GUI thread; the
// request runs asynchronously in Qt Network.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkReply;

class OVersionUpdater : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString releaseNotesUrl READ releaseNotesUrl WRITE setReleaseNotesUrl NOTIFY releaseNotesUrlChanged)
  Q_PROPERTY(QString downloadUrl READ downloadUrl WRITE setDownloadUrl NOTIFY downloadUrlChanged)
  Q_PROPERTY(QString newVersionSemver READ newVersionSemver WRITE setNewVersionSemver NOTIFY newVersionSemverChanged)
  Q_PROPERTY(QString currentVersionSemver READ currentVersionSemver NOTIFY currentVersionSemverChanged)
  // Whether the last check offers an application image: a newer version
  // whose link is https on one of the download hosts.
  Q_PROPERTY(bool downloadAllowed READ downloadAllowed NOTIFY downloadAllowedChanged)
  // Why the download is off, for the user; empty while it is allowed or
  // while there is nothing newer.
  Q_PROPERTY(QString downloadProblem READ downloadProblem NOTIFY downloadAllowedChanged)
  // The offered links as checked addresses (percent-encoded, https on an
  // allowed host); empty when not offered.
  Q_PROPERTY(QString downloadLink READ downloadLink NOTIFY downloadAllowedChanged)
  Q_PROPERTY(QString releaseNotesLink READ releaseNotesLink NOTIFY releaseNotesLinkChanged)
  // Why the release notes are not offered; empty while they are or while
  // there is nothing newer.
  Q_PROPERTY(QString releaseNotesProblem READ releaseNotesProblem NOTIFY releaseNotesLinkChanged)
  // Why the last check failed and what to do about it; empty unless the
  // last result was newVersionError.
  Q_PROPERTY(QString checkProblem READ checkProblem NOTIFY checkProblemChanged)
  // A check is under way.
  Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)

 public:
  static constexpr int kTransferTimeoutMs = 30000;
  static constexpr qint64 kMaxBodyBytes = 64 * 1024;
  // The largest number of a version part the document may hold.
  static constexpr int kMaxVersionPart = 99999;

  // currentVersion: three numbers separated by dots ("2.6.2").
  explicit OVersionUpdater(const QString& currentVersion, QObject* parent = nullptr);
  ~OVersionUpdater() override;

  QString releaseNotesUrl() const { return m_releaseNotesUrl; }
  QString downloadUrl() const { return m_downloadUrl; }
  QString newVersionSemver() const { return m_newVersion; }
  QString currentVersionSemver() const { return m_currentVersion; }
  bool downloadAllowed() const { return !m_downloadLink.isEmpty(); }
  QString downloadProblem() const { return m_downloadProblem; }
  QString downloadLink() const { return m_downloadLink; }
  QString releaseNotesLink() const { return m_releaseNotesLink; }
  QString releaseNotesProblem() const { return m_releaseNotesProblem; }
  QString checkProblem() const { return m_checkProblem; }
  bool checking() const { return !m_latestReply.isNull(); }

  // Where the version document comes from, the support site, and the hosts
  // an application image may be downloaded from: host names, optionally
  // with ":port". Release notes are offered from the version or the support
  // host.
  void setVersionHost(const QString& host) { m_versionHost = host; }
  void setSupportHost(const QString& host) { m_supportHost = host; }
  void setDownloadHosts(const QStringList& hosts) { m_downloadHosts = hosts; }
  // Replaces the system's certificate authorities for the version host
  // (tests trust their own).
  void setCaCertificates(const QList<QSslCertificate>& certificates) { m_caCertificates = certificates; }
  void setTransferTimeoutMs(int timeoutMs) { m_transferTimeoutMs = timeoutMs; }

  // Starts one check and returns at once; exactly one of newVersionFound,
  // newVersionNotFound or newVersionError follows, unless another check
  // starts first: only the last check started is answered.
  Q_INVOKABLE void checkForNewVersionAsync();
  // Opens a web address (http or https) in the browser; false when it is
  // none or no browser could be started.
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
  void releaseNotesLinkChanged();
  void checkProblemChanged();
  void checkingChanged();

 private:
  // Resets the fields and reports the failure.
  void fail(const QString& problem);
  void setDownloadOffer(const QString& link, const QString& problem);
  void setReleaseNotesOffer(const QString& link, const QString& problem);
  void setCheckProblem(const QString& problem);
  // Once no reply of it is outstanding, so that the next check gets a new one.
  void forgetAccessManager();

  QNetworkAccessManager* m_accessManager = nullptr;
  int m_pendingReplies = 0;
  // The reply of the last check started while it runs.
  QPointer<QNetworkReply> m_latestReply;
  const QString m_placeholder = QStringLiteral("?");
  const QString m_currentVersion;
  QString m_newVersion = m_placeholder;
  QString m_releaseNotesUrl = m_placeholder;
  QString m_downloadUrl = m_placeholder;
  QString m_downloadLink;
  QString m_downloadProblem;
  QString m_releaseNotesLink;
  QString m_releaseNotesProblem;
  QString m_checkProblem;
  QString m_versionHost;
  QString m_supportHost;
  QStringList m_downloadHosts;
  QList<QSslCertificate> m_caCertificates;
  int m_transferTimeoutMs = kTransferTimeoutMs;
};

#include "services/OVersionUpdater.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QStringList>
#include <QUrl>

#include "services/ImageLink.h"
#include "services/WebAddress.h"

namespace {

Q_LOGGING_CATEGORY(versionUpdater, "version.updater")

struct Version {
  int major = 0;
  int minor = 0;
  int patch = 0;
};

Version parseVersion(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  const auto part = [&parts](int i) { return i < parts.size() ? parts[i].toInt(nullptr, 10) : 0; };
  return {part(0), part(1), part(2)};
}

bool isNewer(const Version& current, const Version& offered) {
  if (current.major != offered.major)
    return current.major < offered.major;
  if (current.minor != offered.minor)
    return current.minor < offered.minor;
  return current.patch < offered.patch;
}

}  // namespace

OVersionUpdater::OVersionUpdater(const QString& currentVersion, QObject* parent)
    : QObject(parent), m_currentVersion(currentVersion) {}

OVersionUpdater::~OVersionUpdater() = default;

void OVersionUpdater::setReleaseNotesUrl(const QString& url) {
  if (url == m_releaseNotesUrl)
    return;
  m_releaseNotesUrl = url;
  emit releaseNotesUrlChanged();
}

void OVersionUpdater::setDownloadUrl(const QString& url) {
  if (url == m_downloadUrl)
    return;
  m_downloadUrl = url;
  emit downloadUrlChanged();
}

void OVersionUpdater::setNewVersionSemver(const QString& version) {
  if (version == m_newVersion)
    return;
  m_newVersion = version;
  emit newVersionSemverChanged();
}

void OVersionUpdater::setDownloadOffer(bool allowed, const QString& problem) {
  if (allowed == m_downloadAllowed && problem == m_downloadProblem)
    return;
  m_downloadAllowed = allowed;
  m_downloadProblem = problem;
  emit downloadAllowedChanged();
}

void OVersionUpdater::resetFields() {
  setNewVersionSemver(m_placeholder);
  setReleaseNotesUrl(m_placeholder);
  setDownloadUrl(m_placeholder);
  setDownloadOffer(false, QString());
}

void OVersionUpdater::checkForNewVersionAsync() {
  QNetworkRequest request(QUrl(QStringLiteral("https://%1/experimental2.json").arg(m_versionHost)));
  request.setRawHeader("User-Agent",
                       QStringLiteral("Zentraloq/Korvex Tools - %1").arg(m_currentVersion).toUtf8());
  // A hanging server ends the check instead of leaving it open.
  request.setTransferTimeout(m_transferTimeoutMs);
  if (!m_caCertificates.isEmpty()) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(m_caCertificates);
    request.setSslConfiguration(tls);
  }
  if (!m_accessManager) {
    m_accessManager = new QNetworkAccessManager(this);
    // Never follow a redirect to plain http.
    m_accessManager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    connect(m_accessManager, &QNetworkAccessManager::finished, this, &OVersionUpdater::onVersionRequestFinished);
  }
  QNetworkReply* reply = m_accessManager->get(request);
  ++m_pendingReplies;
  // A document far larger than any version document is refused early.
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
    if (received > kMaxBodyBytes)
      reply->abort();
  });
}

void OVersionUpdater::onVersionRequestFinished(QNetworkReply* reply) {
  reply->deleteLater();
  --m_pendingReplies;
  const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->read(kMaxBodyBytes + 1) : QByteArray();
  if (reply->error() != QNetworkReply::NoError || body.size() > kMaxBodyBytes) {
    qDebug() << "Network error";
    resetFields();
    const QString why = reply->error() != QNetworkReply::NoError
                            ? reply->errorString()
                            : QStringLiteral("the version document is larger than %1 bytes").arg(kMaxBodyBytes);
    qCDebug(versionUpdater) << "Failed request for version check: " << why;
    forgetAccessManager();
    emit newVersionError();
    return;
  }
  qDebug() << "No network error";
  qDebug() << QString::fromUtf8(body) << " :jsonData as string";
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    resetFields();
    qCDebug(versionUpdater) << QStringLiteral("Failed to read JSON data for new version check: %1 \ndata: %2")
                                   .arg(parseError.errorString(), QString::fromUtf8(body));
    forgetAccessManager();
    emit newVersionError();
    return;
  }
  const QJsonObject object = document.object();
  const Version offered{object.value(QLatin1String("major_version")).toInt(),
                        object.value(QLatin1String("minor_version")).toInt(),
                        object.value(QLatin1String("patch_version")).toInt()};
  setNewVersionSemver(QStringLiteral("%1.%2.%3").arg(offered.major).arg(offered.minor).arg(offered.patch));
  setReleaseNotesUrl(object.value(QLatin1String("release_notes_url")).toString());
  setDownloadUrl(object.value(QLatin1String("download_url")).toString());
  const bool newer = isNewer(parseVersion(m_currentVersion), offered);
  const QString problem = newer ? imageLinkProblem(QUrl(m_downloadUrl), m_imageHost) : QString();
  setDownloadOffer(newer && problem.isEmpty(), problem);
  forgetAccessManager();
  if (newer) {
    qCDebug(versionUpdater) << QStringLiteral("Found a new version! %1").arg(m_newVersion);
    emit newVersionFound();
  } else {
    qCDebug(versionUpdater) << "No new version.";
    emit newVersionNotFound();
  }
}

bool OVersionUpdater::openLink(const QString& url) const {
  const QUrl link(url);
  if (!isWebAddress(link))
    return false;
  return QDesktopServices::openUrl(link);
}

void OVersionUpdater::forgetAccessManager() {
  // Its replies are its children: it goes only when none is outstanding,
  // and only once control is back in the event loop.
  if (!m_accessManager || m_pendingReplies > 0)
    return;
  m_accessManager->deleteLater();
  m_accessManager = nullptr;
}

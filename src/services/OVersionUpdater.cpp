/*
 * Fetches a small JSON document from the version host, compares its version with the running one
 * and publishes the outcome as properties and signals. checkForNewVersionAsync() sends the
 * request; onVersionRequestFinished() judges the reply and ends either in fail() or in
 * newVersionFound or newVersionNotFound. m_latestReply marks the one reply whose answer counts, so
 * a superseded check ends silently. m_pendingReplies counts requests not yet finished, and the
 * access manager is dropped when that count reaches zero. Properties are set before the closing
 * signal, so its receivers see the complete result.
 */
#include "services/OVersionUpdater.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QStringList>
#include <QUrl>
#include <cmath>

#include "libraries/SettingsKeys.h"
#include "services/OfferedLink.h"
#include "services/WebAddress.h"

namespace {

Q_LOGGING_CATEGORY(versionUpdater, "version.updater")

struct Version {
  int major = 0;
  int minor = 0;
  int patch = 0;
};

// Missing parts and parts that are not numbers count as 0: "2.5" gives 2, 5, 0, and so does
// "2.5.x".
Version parseVersion(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  const auto part = [&parts](int i) { return i < parts.size() ? parts[i].toInt(nullptr, 10) : 0; };
  return {part(0), part(1), part(2)};
}

// A version part of the document: a whole number from 0 to the limit.
bool readVersionPart(const QJsonObject& object, const char* key, int& part) {
  const QJsonValue value = object.value(QLatin1String(key));
  // The default of -1 makes a missing or non-numeric value fail the range test. The test is
  // negated as a whole so that a NaN fails too, and it precedes the cast because converting a
  // double outside the int range is undefined. 1.5 is refused since its floor is 1, and the string
  // "3" since it is no JSON number.
  const double number = value.toDouble(-1);
  if (!value.isDouble() || !(number >= 0 && number <= OVersionUpdater::kMaxVersionPart) || std::floor(number) != number)
    return false;
  part = static_cast<int>(number);
  return true;
}

// The document's offered version, false when it is no version document.
bool readOfferedVersion(const QJsonDocument& document, Version& version) {
  if (!document.isObject())
    return false;
  const QJsonObject object = document.object();
  // Reading stops at the first bad part, so after a false return the version may be half filled
  // and must not be used.
  return readVersionPart(object, "major_version", version.major) &&
         readVersionPart(object, "minor_version", version.minor) &&
         readVersionPart(object, "patch_version", version.patch);
}

// The first differing part decides, compared as numbers: from 1.9.5 to 1.10.0 the minor parts 9
// and 10 make the offer newer, though as text "10" sorts before "9". Equal versions are not newer,
// and 1.9.9 is not newer than 2.0.0.
bool isNewer(const Version& current, const Version& offered) {
  if (current.major != offered.major)
    return current.major < offered.major;
  if (current.minor != offered.minor)
    return current.minor < offered.minor;
  return current.patch < offered.patch;
}

// Marks a reply aborted because its document grew too large.
const char* const kTooLarge = "versionDocumentTooLarge";

}  // namespace

OVersionUpdater::OVersionUpdater(const QString& currentVersion, QObject* parent)
    : QObject(parent), m_currentVersion(currentVersion) {}

OVersionUpdater::~OVersionUpdater() = default;

// Like the setters below, this signals only a real change, so a repeated check with the same
// answer causes no needless updates.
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

// Link and problem change together under one signal, so a receiver never sees a new link beside an
// old problem. At most one of them is filled; both empty means that nothing is offered.
void OVersionUpdater::setDownloadOffer(const QString& link, const QString& problem) {
  if (link == m_downloadLink && problem == m_downloadProblem)
    return;
  m_downloadLink = link;
  m_downloadProblem = problem;
  emit downloadAllowedChanged();
}

void OVersionUpdater::setReleaseNotesOffer(const QString& link, const QString& problem) {
  if (link == m_releaseNotesLink && problem == m_releaseNotesProblem)
    return;
  m_releaseNotesLink = link;
  m_releaseNotesProblem = problem;
  emit releaseNotesLinkChanged();
}

void OVersionUpdater::setCheckProblem(const QString& problem) {
  if (problem == m_checkProblem)
    return;
  m_checkProblem = problem;
  emit checkProblemChanged();
}

// Withdraws whatever an earlier successful check had offered, so no old version or link stays
// visible beside the new problem. Expects the failed reply to be counted off already, as otherwise
// the access manager would be kept.
void OVersionUpdater::fail(const QString& problem) {
  setNewVersionSemver(m_placeholder);
  setReleaseNotesUrl(m_placeholder);
  setDownloadUrl(m_placeholder);
  setDownloadOffer(QString(), QString());
  setReleaseNotesOffer(QString(), QString());
  setCheckProblem(problem);
  forgetAccessManager();
  emit newVersionError();
}

void OVersionUpdater::checkForNewVersionAsync() {
  QNetworkRequest request(QUrl(QStringLiteral("https://%1/experimental2.json").arg(m_versionHost)));
  request.setRawHeader("User-Agent",
                       QStringLiteral("Zentraloq/Korvex Tools - %1").arg(m_currentVersion).toUtf8());
  // A hanging server ends the check instead of leaving it open.
  request.setTransferTimeout(m_transferTimeoutMs);
  // A configured certificate list takes the place of the default authorities for this request; the
  // other TLS settings stay at their defaults.
  if (!m_caCertificates.isEmpty()) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(m_caCertificates);
    request.setSslConfiguration(tls);
  }
  // An older check still running is answered no more: its answer would
  // come after this one's start and could replace a newer answer.
  if (QNetworkReply* older = m_latestReply) {
    // Cleared before the abort because abort() can run onVersionRequestFinished() at once, which
    // must then see the reply as superseded rather than report a failure. That call may also drop
    // the access manager, so the test for a missing manager has to come after this block.
    m_latestReply = nullptr;
    older->abort();  // may end it at once, and with it the access manager
  }
  if (!m_accessManager) {
    m_accessManager = new QNetworkAccessManager(this);
    // Never follow a redirect to plain http.
    m_accessManager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    connect(m_accessManager, &QNetworkAccessManager::finished, this, &OVersionUpdater::onVersionRequestFinished);
  }
  QNetworkReply* reply = m_accessManager->get(request);
  // Balanced by the single decrement in onVersionRequestFinished(), which runs for aborted replies
  // too.
  ++m_pendingReplies;
  m_latestReply = reply;
  emit checkingChanged();
  // A document far larger than any version document is refused early.
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
    if (received <= kMaxBodyBytes)
      return;
    // The mark is set before the abort, since the finished handler may run inside abort(). Without
    // it the refusal would look like a cancelled transfer and be reported as a time-out.
    reply->setProperty(kTooLarge, true);
    reply->abort();
  });
}

void OVersionUpdater::onVersionRequestFinished(QNetworkReply* reply) {
  reply->deleteLater();
  // Counted down before anything else, for superseded replies as well, because
  // forgetAccessManager() acts only at zero.
  --m_pendingReplies;
  if (reply != m_latestReply) {
    forgetAccessManager();
    return;
  }
  m_latestReply = nullptr;
  emit checkingChanged();
  // Two closing hints are prepared: the first for a host that was reached but gave something
  // unusable, the second for one that did not answer or could not be reached.
  const QString host = m_versionHost;
  const QString fix = QStringLiteral("Check that the setting %1%2 names the version host.")
                          .arg(SettingsKey::kPrefix, SettingsKey::kVersionHost);
  const QString networkFix = QStringLiteral("Check the computer's network connection, and that the setting %1%2 "
                                            "names the version host.")
                                 .arg(SettingsKey::kPrefix, SettingsKey::kVersionHost);
  QByteArray body;
  if (reply->error() == QNetworkReply::NoError)
    body = reply->read(kMaxBodyBytes + 1);
  const bool tooLarge = reply->property(kTooLarge).toBool() || body.size() > kMaxBodyBytes;
  if (reply->error() != QNetworkReply::NoError || tooLarge) {
    qDebug() << "Network error";
    // The order of the cases matters. The size refusal must come before the cancel case, as both
    // end with OperationCanceledError. The HTTP status is asked for after the specific errors: a
    // 404 is reported by its number, while a refused connection has no status, reads as 0 and
    // falls through to the last case.
    QString problem;
    if (tooLarge)
      problem = QStringLiteral("The version host %1 sent more than %2 KiB, which is no version document. %3")
                    .arg(host, QString::number(kMaxBodyBytes / 1024), fix);
    else if (reply->error() == QNetworkReply::OperationCanceledError)  // only the transfer time-out cancels
      problem = QStringLiteral("The version host %1 did not answer within %2 seconds. %3")
                    .arg(host, QString::number(m_transferTimeoutMs / 1000.0), networkFix);
    else if (reply->error() == QNetworkReply::SslHandshakeFailedError)
      problem = QStringLiteral("The version host %1 showed a certificate that this computer does not trust (%2). "
                               "Check that the computer's date and time are right: a wrong clock makes a valid "
                               "certificate look expired or not yet valid. %3")
                    .arg(host, reply->errorString(), fix);
    else if (const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); status >= 400)
      problem = QStringLiteral("The version host %1 answered with HTTP status %2 instead of a version document. "
                               "Try again later. %3")
                    .arg(host, QString::number(status), fix);
    else
      problem = QStringLiteral("The version host %1 could not be reached (%2). %3")
                    .arg(host, reply->errorString(), networkFix);
    qCDebug(versionUpdater) << "Failed request for version check: " << problem;
    fail(problem);
    return;
  }
  qDebug() << "No network error";
  qDebug() << QString::fromUtf8(body) << " :jsonData as string";
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
  // Only the syntax is judged here. Valid JSON of another shape, such as an array, is refused by
  // readOfferedVersion() with a message of its own.
  if (parseError.error != QJsonParseError::NoError) {
    qCDebug(versionUpdater) << QStringLiteral("Failed to read JSON data for new version check: %1 \ndata: %2")
                                   .arg(parseError.errorString(), QString::fromUtf8(body));
    fail(QStringLiteral("The version host %1 sent something that is not JSON (%2 at byte %3). %4")
             .arg(host, parseError.errorString(), QString::number(parseError.offset), fix));
    return;
  }
  Version offered;
  if (!readOfferedVersion(document, offered)) {
    qCDebug(versionUpdater) << "Not a version document:" << QString::fromUtf8(body);
    fail(QStringLiteral("The version host %1 sent no version: a version document holds \"major_version\", "
                        "\"minor_version\" and \"patch_version\", each a whole number from 0 to %2. %3")
             .arg(host, QString::number(kMaxVersionPart), fix));
    return;
  }
  const QJsonObject object = document.object();
  // The shown version is built from the checked numbers, not taken from text in the document.
  setNewVersionSemver(QStringLiteral("%1.%2.%3").arg(offered.major).arg(offered.minor).arg(offered.patch));
  // A missing or non-string address becomes an empty string, which the offer below reports as not
  // named. Both addresses must be stored before the offers are made, because those read the
  // members.
  setReleaseNotesUrl(object.value(QLatin1String("release_notes_url")).toString());
  setDownloadUrl(object.value(QLatin1String("download_url")).toString());
  setCheckProblem(QString());
  const bool newer = isNewer(parseVersion(m_currentVersion), offered);
  // Links are offered only with a newer version; what the document says
  // reaches the user as a checked address, never as text of its own.
  const auto offer = [newer](const QString& text, const QStringList& hosts, const QString& what,
                             const QString& consequence) -> std::pair<QString, QString> {
    // An empty pair also clears an offer left from an earlier check.
    if (!newer)
      return {};
    // Strict parsing turns a malformed address into an invalid URL instead of quietly repairing
    // it.
    const QUrl url(text, QUrl::StrictMode);
    const QString problem = text.isEmpty() ? QStringLiteral("The version document names no %1.").arg(what)
                                           : offeredLinkProblem(url, hosts, QStringLiteral("The ") + what);
    if (!problem.isEmpty())
      return {QString(), problem + QLatin1Char(' ') + consequence};
    // The link handed on is written out from the URL that was checked, so it cannot differ from it
    // as the raw text might.
    return {url.toString(QUrl::FullyEncoded), QString()};
  };
  // A refused link costs only that link: the new version is still announced, with the reason and
  // its consequence in place of the address. Release notes may come from the version or the
  // support host, downloads from a list of their own.
  const auto notes = offer(m_releaseNotesUrl, {m_versionHost, m_supportHost}, QStringLiteral("release notes link"),
                           QStringLiteral("The release notes are not offered."));
  setReleaseNotesOffer(notes.first, notes.second);
  const auto download = offer(m_downloadUrl, m_downloadHosts, QStringLiteral("download link"),
                              QStringLiteral("No download is offered."));
  setDownloadOffer(download.first, download.second);
  // Done before the closing signals, so a receiver that starts another check at once gets a fresh
  // manager.
  forgetAccessManager();
  if (newer) {
    qCDebug(versionUpdater) << QStringLiteral("Found a new version! %1").arg(m_newVersion);
    emit newVersionFound();
  } else {
    qCDebug(versionUpdater) << "No new version.";
    emit newVersionNotFound();
  }
}

// Returns false without opening anything when the address is refused; otherwise the result is the
// desktop's own answer.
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
  // Cleared at once, although the deletion comes later, so that a check started in between creates
  // its own manager instead of using one about to go.
  m_accessManager = nullptr;
}

/*
 * Drives OVersionUpdater against a local server with a certificate of its own and checks both the
 * result signal and the properties it leaves behind. A test first sets the server's answer, then
 * starts a check, lets the event loop run until a result signal arrives, and only then reads the
 * properties. The answer has to be in place before the check starts. The same updater is used for
 * several checks within a test, so what one check leaves behind is part of what the next one is
 * tested on.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "services/OVersionUpdater.h"
#include "support/event_loop_wait.h"
#include "support/http_test_server.h"
#include "support/signal_recorder.h"
#include "support/test_certificate.h"

namespace {

constexpr int kUpdateWaitMs = 20000;
// Has to equal the path the updater asks for, since the answers are registered under it; the user
// agent test pins the same path in the request line.
const QString kFeedPath = QStringLiteral("/experimental2.json");

class VersionUpdaterTest : public ::testing::Test {
 protected:
  // Runs once before the first test, so the tests share one certificate; a failure here shows up
  // in SetUp, where it can stop each test.
  static void SetUpTestSuite() { s_certificate = TestCertificate::make(); }

  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use a
    // server that was not created.
    ASSERT_FALSE(s_certificate.isNull()) << "openssl could not make a certificate";
    server = std::make_unique<HttpTestServer>(s_certificate.certificate, s_certificate.key);
    ASSERT_TRUE(server->isListening());
    // The port is known only once the server listens, so the host is set after that check.
    updater.setVersionHost(QStringLiteral("127.0.0.1:%1").arg(server->port()));
    updater.setSupportHost(QStringLiteral("support.example.com"));
    // The two lists overlap on purpose: images.example.com is a download host only,
    // support.example.com is both. The table of offered links relies on this difference.
    updater.setDownloadHosts({QStringLiteral("images.example.com"), QStringLiteral("support.example.com")});
    updater.setCaCertificates({s_certificate.certificate});
  }

  // Calling it again replaces the earlier answer, which the loops over cases rely on. The last
  // field is true in the tests where the host hangs.
  void serve(const QByteArray& body) { server->route(kFeedPath, {200, body, {}, false}); }

  // Runs one check to its end; the name of the result signal.
  QString check() {
    // Stays empty when no result signal comes within the limit, so the caller's comparison fails
    // instead of the test waiting forever.
    QString result;
    const auto record = [&result](const char* name) { return [&result, name] { result = name; }; };
    auto found = QObject::connect(&updater, &OVersionUpdater::newVersionFound, record("found"));
    auto notFound = QObject::connect(&updater, &OVersionUpdater::newVersionNotFound, record("not found"));
    auto error = QObject::connect(&updater, &OVersionUpdater::newVersionError, record("error"));
    // Started only after the three connections are made, so a result sent at once would be
    // recorded too.
    updater.checkForNewVersionAsync();
    runEventLoopUntil([&result] { return !result.isEmpty(); }, kUpdateWaitMs);
    // The slots hold a reference to the local result; left connected, they would write to a dead
    // variable at the next check.
    QObject::disconnect(found);
    QObject::disconnect(notFound);
    QObject::disconnect(error);
    return result;
  }

  // The link goes into the JSON text unescaped, so it must already be valid inside a JSON string.
  // It is filled in last, so a percent sign in it cannot disturb the other markers.
  static QByteArray feed(int major, int minor, int patch, const char* link = "https://images.example.com/a.AppImage") {
    return QStringLiteral(
               R"({"major_version": %1, "minor_version": %2, "patch_version": %3,
                  "release_notes_url": "https://example.com/notes", "download_url": "%4"})")
        .arg(major)
        .arg(minor)
        .arg(patch)
        .arg(QLatin1String(link))
        .toUtf8();
  }

  static TestCertificate s_certificate;
  // Declared before the updater and therefore destroyed after it: the updater never outlives its
  // server at the end of a test.
  std::unique_ptr<HttpTestServer> server;
  // The running version that the expected results are measured against.
  OVersionUpdater updater{QStringLiteral("2.6.2")};
};

TestCertificate VersionUpdaterTest::s_certificate;

// The parts are compared from the major one down: 3.0.0 is newer than 2.6.2 although 0 is less
// than 6, and 2.5.9 is older although 9 is more than 2.
TEST_F(VersionUpdaterTest, ComparesTheFeedWithTheRunningVersion) {
  const struct {
    int major, minor, patch;
    const char* result;
    bool downloadAllowed;
  } kCases[] = {
      {2, 6, 3, "found", true},
      {2, 6, 2, "not found", false},
      {3, 0, 0, "found", true},
      {2, 5, 9, "not found", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(QStringLiteral("%1.%2.%3").arg(c.major).arg(c.minor).arg(c.patch).toStdString());
    serve(feed(c.major, c.minor, c.patch));
    EXPECT_EQ(check(), c.result);
    // The version and the notes address are filled in for an older or equal version too; only the
    // download depends on the comparison.
    EXPECT_EQ(updater.newVersionSemver(), QStringLiteral("%1.%2.%3").arg(c.major).arg(c.minor).arg(c.patch));
    EXPECT_EQ(updater.releaseNotesUrl(), "https://example.com/notes");
    EXPECT_EQ(updater.downloadAllowed(), c.downloadAllowed);
  }
}

TEST_F(VersionUpdaterTest, AsksForTheFeedWithTheProductAsUserAgent) {
  serve(feed(2, 6, 3));
  ASSERT_EQ(check(), "found");
  const QByteArray request = server->lastRequest();
  EXPECT_TRUE(request.startsWith("GET /experimental2.json HTTP/1.1\r\n")) << request.toStdString();
  // The leading line break ties the match to the start of a header line; the end is left open, so
  // more text may follow the version.
  EXPECT_TRUE(request.contains("\r\nUser-Agent: Zentraloq/Korvex Tools - 2.6.2")) << request.toStdString();
}

TEST_F(VersionUpdaterTest, DocumentsThatAreNoVersionDocumentsAreErrorsWithTheirCauseAndFix) {
  // The oversized body is blanks followed by a valid feed for 3.0.0. Leading blanks are legal
  // JSON, so size alone is the reason to refuse it.
  const struct {
    const char* name;
    QByteArray body;
    const char* cause;
  } kCases[] = {
      {"invalid JSON", "{\"major_version\": 3,", "sent something that is not JSON"},
      {"empty body", "", "sent something that is not JSON"},
      {"too large", QByteArray(OVersionUpdater::kMaxBodyBytes + 10, ' ') + feed(3, 0, 0), "sent more than 64 KiB"},
      {"an empty array", "[]", "sent no version"},
      {"an array of numbers", "[3, 0, 0]", "sent no version"},
      {"versions as strings", R"({"major_version": "3", "minor_version": "0", "patch_version": "0"})", "sent no version"},
      {"a number out of range", R"({"major_version": 1e300, "minor_version": 0, "patch_version": 0})", "sent no version"},
      {"a negative number", R"({"major_version": -3, "minor_version": 0, "patch_version": 0})", "sent no version"},
      {"a fraction", R"({"major_version": 2, "minor_version": 6.5, "patch_version": 0})", "sent no version"},
      {"a missing part", R"({"major_version": 3, "minor_version": 0})", "sent no version"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A good answer comes first so that the fields hold real values; otherwise the "?" expected
    // below could simply be left from the start. It also shows that a success clears the problem
    // of the previous case.
    serve(feed(2, 6, 3));
    ASSERT_EQ(check(), "found");
    EXPECT_TRUE(updater.checkProblem().isEmpty());
    serve(c.body);
    EXPECT_EQ(check(), "error");
    EXPECT_EQ(updater.newVersionSemver(), "?");
    EXPECT_EQ(updater.releaseNotesUrl(), "?");
    EXPECT_EQ(updater.downloadUrl(), "?");
    EXPECT_FALSE(updater.downloadAllowed());
    EXPECT_TRUE(updater.releaseNotesLink().isEmpty());
    const QString problem = updater.checkProblem();
    EXPECT_TRUE(problem.startsWith(QStringLiteral("The version host 127.0.0.1:%1 ").arg(server->port())))
        << problem.toStdString();
    EXPECT_TRUE(problem.contains(c.cause)) << problem.toStdString();
    EXPECT_TRUE(problem.endsWith("Check that the setting v0/updates/versionHost names the version host."))
        << problem.toStdString();
  }
}

TEST_F(VersionUpdaterTest, AnHttpErrorNamesTheStatus) {
  // The body is empty, which with status 200 would be reported as not JSON; the expected text
  // shows that the status is judged first.
  server->route(kFeedPath, {500, "", {}, false});
  EXPECT_EQ(check(), "error");
  EXPECT_EQ(updater.checkProblem(),
            QStringLiteral("The version host 127.0.0.1:%1 answered with HTTP status 500 instead of a version document. "
                           "Try again later. Check that the setting v0/updates/versionHost names the version host.")
                .arg(server->port()));
}

TEST_F(VersionUpdaterTest, TheLargestVersionPartsAreRead) {
  serve(R"({"major_version": 99999, "minor_version": 0, "patch_version": 99999})");
  EXPECT_EQ(check(), "found");
  EXPECT_EQ(updater.newVersionSemver(), "99999.0.99999");
}

TEST_F(VersionUpdaterTest, NetworkErrorAfterSuccessResetsTheFieldsWithTheirSignals) {
  serve(feed(2, 6, 3));
  ASSERT_EQ(check(), "found");
  // Attached after the successful check, so it records the signals of the failing one alone.
  SignalRecorder recorder(&updater);
  server.reset();  // Nobody listens any more.
  EXPECT_EQ(check(), "error");
  // The order matters: checking goes on and off, then the fields change, and the result signal
  // comes last, so its handler already reads the reset values.
  EXPECT_EQ(recorder.names,
            (QStringList{"checkingChanged", "checkingChanged", "newVersionSemverChanged", "releaseNotesUrlChanged",
                         "downloadUrlChanged",
                         "downloadAllowedChanged", "releaseNotesLinkChanged", "checkProblemChanged", "newVersionError"}));
  EXPECT_EQ(updater.newVersionSemver(), "?");
  EXPECT_EQ(updater.downloadUrl(), "?");
  EXPECT_TRUE(updater.checkProblem().contains("could not be reached")) << updater.checkProblem().toStdString();
  EXPECT_TRUE(updater.checkProblem().contains("Check the computer's network connection"));
}

TEST_F(VersionUpdaterTest, AnUntrustedCertificateIsAnError) {
  serve(feed(2, 6, 3));
  // A second, freshly made certificate replaces the trusted one while the server still shows the
  // first.
  updater.setCaCertificates({TestCertificate::make().certificate});
  EXPECT_EQ(check(), "error");
  // The connection is refused during the TLS handshake, before any HTTP request is sent.
  EXPECT_EQ(server->requests(), 0);
  // The usual causes: a certificate not trusted here, or a wrong clock.
  const QString problem = updater.checkProblem();
  EXPECT_TRUE(problem.contains("showed a certificate that this computer does not trust")) << problem.toStdString();
  EXPECT_TRUE(problem.contains("Check that the computer's date and time are right")) << problem.toStdString();
}

// The host hangs on the first check; a second check answers. Only the
// second is answered, and the first one's time-out never follows it.
TEST_F(VersionUpdaterTest, OnlyTheLastCheckStartedIsAnswered) {
  // Answers are used up in order: the first request hangs, the second gets 2.7.0, the third gets
  // 2.6.2.
  server->routeSequence(kFeedPath, {{200, {}, {}, true}, {200, feed(2, 7, 0), {}, false},
                                    {200, feed(2, 6, 2), {}, false}});
  QStringList results;
  // Connected for the whole test instead of using check(), which stops listening after one result
  // and would miss an extra one.
  QObject::connect(&updater, &OVersionUpdater::newVersionFound, [&] { results << "found"; });
  QObject::connect(&updater, &OVersionUpdater::newVersionNotFound, [&] { results << "not found"; });
  QObject::connect(&updater, &OVersionUpdater::newVersionError, [&] { results << "error"; });
  EXPECT_FALSE(updater.checking());
  updater.checkForNewVersionAsync();
  EXPECT_TRUE(updater.checking());
  // The first request must have reached the server before the second check starts, or the second
  // could be given the hanging answer.
  ASSERT_TRUE(runEventLoopUntil([&] { return server->requests() == 1; }, kUpdateWaitMs));
  updater.checkForNewVersionAsync();
  EXPECT_TRUE(updater.checking());
  ASSERT_TRUE(runEventLoopUntil([&] { return !results.isEmpty(); }, kUpdateWaitMs));
  EXPECT_EQ(results, QStringList{"found"});
  EXPECT_FALSE(updater.checking());
  EXPECT_EQ(updater.newVersionSemver(), "2.7.0");
  // A third check's answer comes after anything the first could still say.
  updater.checkForNewVersionAsync();
  ASSERT_TRUE(runEventLoopUntil([&] { return results.size() == 2; }, kUpdateWaitMs));
  EXPECT_EQ(results, (QStringList{"found", "not found"}));
}

TEST_F(VersionUpdaterTest, AHangingServerEndsInAnErrorAfterTheTimeOut) {
  server->route(kFeedPath, {200, {}, {}, true});
  // Far below the limit of check(), so the updater's own error arrives first; 500 ms appears in
  // the message as 0.5 seconds.
  updater.setTransferTimeoutMs(500);
  EXPECT_EQ(check(), "error");
  EXPECT_EQ(updater.newVersionSemver(), "?");
  EXPECT_TRUE(updater.checkProblem().contains("did not answer within 0.5 seconds"))
      << updater.checkProblem().toStdString();
}

// Scheme and host are matched without regard to case, but a port that the host entry lacks, such
// as 8443, rules the link out. In the case with the bold tag, the C++ escapes leave a backslash
// and a quote in the JSON, which decode to a bare quote in the link.
TEST_F(VersionUpdaterTest, OnlyHttpsLinksOnTheirHostsAreOffered) {
  const QString versionHost = QStringLiteral("127.0.0.1:%1").arg(server->port());
  const struct {
    QString link;
    bool download;
    bool releaseNotes;
  } kCases[] = {
      {"https://images.example.com/a.AppImage", true, false},
      {"https://support.example.com/a?b=1&c=2", true, true},
      {"https://" + versionHost + "/notes", false, true},
      {"HTTPS://IMAGES.example.com/a.AppImage", true, false},
      {"http://images.example.com/a.AppImage", false, false},
      {"https://evil.example.org/a.AppImage", false, false},
      {"https://images.example.com:8443/a.AppImage", false, false},
      {"https://images.example.com/a\\\"><b>x</b>", false, false},
      {"file:///tmp/a.AppImage", false, false},
      {"", false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.link.toStdString());
    // One arg() call fills both markers, so each link is tried as download and as release notes at
    // once.
    serve(QStringLiteral(R"({"major_version": 2, "minor_version": 7, "patch_version": 0,
                             "release_notes_url": "%1", "download_url": "%1"})")
              .arg(c.link)
              .toUtf8());
    ASSERT_EQ(check(), "found");
    EXPECT_EQ(updater.downloadAllowed(), c.download);
    EXPECT_EQ(updater.downloadProblem().isEmpty(), c.download);
    EXPECT_EQ(updater.downloadLink().isEmpty(), !c.download);
    EXPECT_EQ(updater.releaseNotesLink().isEmpty(), !c.releaseNotes);
    EXPECT_EQ(updater.releaseNotesProblem().isEmpty(), c.releaseNotes);
  }
}

TEST_F(VersionUpdaterTest, NoLinkIsOfferedWithoutANewerVersion) {
  // The link is on a download host and would be offered for 2.7.0; only the equal version holds it
  // back, and that is not reported as a problem.
  serve(feed(2, 6, 2, "https://images.example.com/a.AppImage"));
  ASSERT_EQ(check(), "not found");
  EXPECT_FALSE(updater.downloadAllowed());
  EXPECT_TRUE(updater.downloadProblem().isEmpty());
  EXPECT_TRUE(updater.releaseNotesLink().isEmpty());
}

TEST(VersionUpdaterLinkTest, OnlyWebLinksOpen) {
  OVersionUpdater updater(QStringLiteral("2.6.2"));
  EXPECT_FALSE(updater.openLink(QStringLiteral("file:///etc/passwd")));
  EXPECT_FALSE(updater.openLink(QStringLiteral("javascript:alert(1)")));
  // The placeholder the address fields hold after a failed check must not open anything either.
  EXPECT_FALSE(updater.openLink(QStringLiteral("?")));
}

}  // namespace

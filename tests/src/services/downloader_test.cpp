/*
 * Exercises ODownloader over real HTTP exchanges with a local test server and checks its signals,
 * saved files and file names. A test registers routes, constructs a downloader, which begins its
 * request without a separate start call, and then runs the event loop until a signal or the
 * server's request count shows that it got far enough. Constructing with a file name leads to
 * savedToDisk, without one to loadedInMemory, and failures of both kinds come out through error.
 * The name-cleaning test needs neither server nor event loop.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

#include "support/event_loop_wait.h"
#include "services/ODownloader.h"
#include "support/user_folders.h"
#include "support/downloaded_file.h"
#include "support/http_test_server.h"
#include "support/signal_recorder.h"

namespace {

constexpr int kDownloadWaitMs = 10000;

class DownloaderTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test waits on a server that
  // isn't listening.
  void SetUp() override { ASSERT_TRUE(server.isListening()); }

  // Runs the event loop until the server has seen a request.
  bool requested() {
    return pumpUntil([this] { return server.requests() > 0; }, kDownloadWaitMs);
  }
  // Runs the event loop for a while, for signals that must not come.
  static void settle(int ms) { pumpUntil([] { return false; }, ms); }

  UserFolders folders;
  HttpTestServer server;
};

TEST(DownloaderNameTest, FileNamesAreReducedToASafeBaseName) {
  // Both slash and backslash separate folders, control characters are dropped rather than
  // replaced, and spaces go at the ends but stay inside. A name with nothing left, such as "..",
  // becomes "download".
  const struct {
    const char* given;
    const char* safe;
  } kCases[] = {
      {"board.svg", "board.svg"},
      {"../../escape.svg", "escape.svg"},
      {"a/b\\c.svg", "c.svg"},
      {"..", "download"},
      {"", "download"},
      {".hidden.svg", "hidden.svg"},
      {"bad\x01na\nme\x7f.svg", "badname.svg"},
      {"  spaced .svg ", "spaced .svg"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(ODownloader::safeFileName(QString::fromUtf8(c.given)), QString::fromUtf8(c.safe)) << c.given;
  // 304 characters go in; at most 80 may come out, and the cut must fall before the suffix so that
  // ".svg" survives.
  const QString longName = ODownloader::safeFileName(QString(300, QLatin1Char('x')) + ".svg");
  EXPECT_LE(longName.size(), 80);
  EXPECT_TRUE(longName.endsWith(".xxxx.svg") || longName.endsWith("x.svg"));
}

TEST_F(DownloaderTest, InMemoryDownloadHandsTheBodyBeforeItsLastProgress) {
  const QByteArray body(300 * 1024, 'g');
  server.route("/data.bin", {200, body, {}, false});
  ODownloader downloader(server.url("/data.bin"), nullptr);
  SignalRecorder recorder(&downloader);
  QSignalSpy loaded(&downloader, &ODownloader::loadedInMemory);
  QSignalSpy progress(&downloader, &ODownloader::progressChanged);
  ASSERT_TRUE(loaded.wait(kDownloadWaitMs));
  ASSERT_EQ(loaded.count(), 1);
  EXPECT_EQ(loaded[0][0].toByteArray(), body);
  ASSERT_FALSE(progress.isEmpty());
  // Stops one short of the last report: 100 is reserved for the moment after the body was handed
  // over, so a listener may treat it as done.
  for (int i = 0; i + 1 < progress.count(); ++i)
    EXPECT_LE(progress[i][0].toInt(), 99);
  EXPECT_EQ(progress.last()[0].toInt(), 100);
  EXPECT_EQ(recorder.names.mid(recorder.names.size() - 2), (QStringList{"loadedInMemory", "progressChanged"}));
  EXPECT_FALSE(recorder.names.contains("savedToDisk"));
}

// The two saved files share the name board.svg but have different URLs, so they must lie in
// different folders. The leading "../" must not lead out of the download folder.
TEST_F(DownloaderTest, DownloadsOfOneNameKeepTheirOwnFilesInTheFolder) {
  server.route("/first.svg", {200, "<svg>first</svg>", {}, false});
  server.route("/second.svg", {200, "<svg>second</svg>", {}, false});
  ODownloader first(server.url("/first.svg"), "../board.svg", nullptr);
  ODownloader second(server.url("/second.svg"), "../board.svg", nullptr);
  QSignalSpy firstSaved(&first, &ODownloader::savedToDisk);
  QSignalSpy secondSaved(&second, &ODownloader::savedToDisk);
  ASSERT_TRUE(firstSaved.count() == 1 || firstSaved.wait(kDownloadWaitMs));
  // The second download may finish while the first is awaited. wait() sees only later emissions
  // and would then time out, hence the look at the count first.
  ASSERT_TRUE(secondSaved.count() == 1 || secondSaved.wait(kDownloadWaitMs));
  const QUrl firstUrl = firstSaved[0][0].toUrl();
  const QUrl secondUrl = secondSaved[0][0].toUrl();
  EXPECT_NE(firstUrl, secondUrl);
  for (const QUrl& url : {firstUrl, secondUrl}) {
    EXPECT_TRUE(inDownloadFolder(url)) << url.toString().toStdString();
    EXPECT_EQ(QFileInfo(url.toLocalFile()).fileName(), "board.svg");
  }
  EXPECT_EQ(contentOf(firstUrl), "<svg>first</svg>");
  EXPECT_EQ(contentOf(secondUrl), "<svg>second</svg>");
  EXPECT_EQ(QFile::permissions(ODownloader::downloadFolder()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                                  QFileDevice::WriteGroup | QFileDevice::WriteOther),
            QFileDevice::Permissions());
}

TEST_F(DownloaderTest, FailuresEndInOneErrorSentence) {
  server.route("/empty.svg", {200, "", {}, false});
  // Redirects to itself, so the request can end only by giving up on redirects.
  server.route("/loop", {302, "", server.url("/loop").toEncoded(), false});
  server.route("/local", {302, "", "file:///etc/hostname", false});
  const struct {
    QUrl url;
    const char* fileName;  // null: into memory
    const char* error;     // the whole text, or a part of it
  } kCases[] = {
      {server.url("/missing.svg"), nullptr, "Not Found"},
      {server.url("/empty.svg"), "empty.svg", "Unable to write to local file"},
      {server.url("/loop"), nullptr, "redirect"},
      {server.url("/local"), nullptr, "Unknown protocol"},
      {QUrl::fromLocalFile("/etc/hostname"), nullptr, "Only web addresses can be downloaded"},
      {QUrl("qrc:/settings/tools.json"), "tools.json", "Only web addresses can be downloaded"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.url.toString().toStdString());
    std::unique_ptr<ODownloader> downloader(c.fileName ? new ODownloader(c.url, c.fileName, nullptr)
                                                       : new ODownloader(c.url, nullptr));
    QSignalSpy error(downloader.get(), &ODownloader::error);
    QSignalSpy saved(downloader.get(), &ODownloader::savedToDisk);
    // wait() needs an emission after it is called, so even an address refused without any network
    // traffic has to report through the event loop, not from the constructor.
    ASSERT_TRUE(error.wait(kDownloadWaitMs));
    EXPECT_TRUE(error[0][0].toString().contains(c.error, Qt::CaseInsensitive)) << error[0][0].toString().toStdString();
    // Gives signals queued behind the first error a turn, so that a second report would be
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(error.count(), 1);
    EXPECT_EQ(saved.count(), 0);
  }
}

TEST_F(DownloaderTest, DestroyingARunningDownloadAbortsItSilently) {
  server.route("/slow.svg", {200, "", {}, true});
  auto* downloader = new ODownloader(server.url("/slow.svg"), "slow.svg", nullptr);
  QObject observer;
  int reports = 0;
  QObject::connect(downloader, &ODownloader::error, &observer, [&] { ++reports; });
  QObject::connect(downloader, &ODownloader::progressChanged, &observer, [&] { ++reports; });
  // Without a request in flight the delete would prove nothing about aborting a transfer.
  ASSERT_TRUE(requested());
  delete downloader;
  settle(200);
  EXPECT_EQ(reports, 0);
}

TEST_F(DownloaderTest, TimeOutAbortsWithOneSentence) {
  server.route("/slow.svg", {200, "", {}, true});
  ODownloader downloader(server.url("/slow.svg"), "slow.svg", nullptr);
  QSignalSpy error(&downloader, &ODownloader::error);
  QSignalSpy progress(&downloader, &ODownloader::progressChanged);
  ASSERT_TRUE(requested());
  // What the time-out timer runs when the transfer stays silent.
  downloader.onTimeout();
  // Aborting a QNetworkReply makes it signal an error and its end as well; this wait shows that
  // they add no second sentence.
  settle(100);
  ASSERT_EQ(error.count(), 1);
  EXPECT_EQ(error[0][0].toString(), "The network connection timed out");
  EXPECT_EQ(progress.count(), 0);
}

}  // namespace

/*
 * Checks plans whose design has to be fetched first. A JSON document, served by a local HTTP
 * server or read from disk, gives the design's address and optionally a name, a page and tools;
 * the plan reads it, downloads the design and keeps a local copy. The fixture's downloaded()
 * carries a test along that path: it routes the JSON, creates the plan from its address, loads it
 * and pumps events until progress is 100. Failures take the same path and end as messages on the
 * plan, so the tests read the outcome from its messages, name and file address.
 */
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>

#include "libraries/OCustomTool.h"
#include "libraries/OMillToolLibrary.h"
#include "libraries/OSettings.h"
#include "libraries/SettingsKeys.h"
#include "plans/ODownloadingPlan.h"
#include "plans_test_support.h"
#include "services/ODownloader.h"
#include "support/user_folders.h"
#include "support/downloaded_file.h"
#include "support/http_test_server.h"

namespace {

QByteArray metadata(const QJsonObject& object) { return QJsonDocument(object).toJson(); }

class DownloadingPlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp() keeps the test body from running, so no test waits for a server
    // that is not there.
    ASSERT_TRUE(server.isListening());
    // The local server speaks plain http.
    allowHttp(true);
    server.route("/board.svg", {200, "<svg>board</svg>", {}, false});
  }

  static void allowHttp(bool allowed) {
    // The setting is written anew before each test because the failure table switches it off for
    // its last case.
    OSettings().setValue(QString(SettingsKey::kPrefix) + SettingsKey::kAllowHttpDownloads, allowed);
  }

  // The plan for the metadata served at /design.json, loaded and finished.
  std::unique_ptr<ODownloadingPlan> downloaded(const QByteArray& json) {
    // The address stays the same from call to call; the failure table relies on the newest JSON
    // being the one served.
    server.route("/design.json", {200, json, {}, false});
    return downloaded(server.url("/design.json"));
  }
  std::unique_ptr<ODownloadingPlan> downloaded(const QUrl& url) {
    std::unique_ptr<ODownloadingPlan> plan(dynamic_cast<ODownloadingPlan*>(OPlan::createFromUrl(url, nullptr)));
    // ASSERT needs a function returning void, so this records the failure and returns null, and
    // the callers assert on the pointer.
    EXPECT_TRUE(plan);
    if (!plan)
      return plan;
    // load() reports success even when the metadata is broken or the download fails; such failures
    // show up in the messages.
    EXPECT_TRUE(plan->load());
    // Progress reaches 100 after a failure too, so this wait ends in both cases.
    EXPECT_TRUE(pumpUntil([&] { return plan->progress() == 100; }, kPlanWaitMs));
    return plan;
  }

  UserFolders folders;
  HttpTestServer server;
};

TEST_F(DownloadingPlanTest, MetadataNamesThePlanItsLocalCopyItsPageAndTools) {
  // The tool has to be in the library before the plan looks up the names in the metadata.
  OCustomTool* known = OMillToolLibrary::instance()->addCustomTool();
  known->setName("Metadata test tool");
  auto plan = downloaded(metadata({{"file_url", server.url("/board.svg").toString()},
                                   {"name", "Board"},
                                   {"return_url", "https://designs.example/board"},
                                   {"tools", QJsonArray{"Metadata test tool", "No such tool"}}}));
  // Done before the first ASSERT, which would return early and leave the tool in the library
  // shared with other tests.
  OMillToolLibrary::instance()->removeCustomTool(known);
  ASSERT_TRUE(plan);
  EXPECT_TRUE(plan->messages()->isEmpty());
  EXPECT_EQ(plan->name(), "Board");
  EXPECT_EQ(QFileInfo(plan->fileUrl().toLocalFile()).fileName(), "Board.svg");
  EXPECT_TRUE(inDownloadFolder(plan->fileUrl()));
  EXPECT_EQ(contentOf(plan->fileUrl()), "<svg>board</svg>");
  EXPECT_EQ(plan->sourceUrl(), QUrl("https://designs.example/board"));
  // The unknown name is dropped without a message, as the empty message list above shows.
  EXPECT_EQ(plan->metadataTools(), std::vector<OMillTool*>{known});
  EXPECT_FALSE(plan->readyToCut());
}

TEST_F(DownloadingPlanTest, WithoutANameThePlanIsNamedAfterTheFile) {
  auto plan = downloaded(metadata({{"file_url", server.url("/board.svg").toString()}, {"return_url", "javascript:x()"}}));
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->name(), "board");
  EXPECT_EQ(QFileInfo(plan->fileUrl().toLocalFile()).fileName(), "board.svg");
  // A page address with the javascript scheme is not taken over.
  EXPECT_TRUE(plan->sourceUrl().isEmpty());
}

TEST_F(DownloadingPlanTest, NamesThatClimbOutStayInsideTheFolderAndNeverShareAFile) {
  const QByteArray json =
      metadata({{"file_url", server.url("/board.svg").toString()}, {"name", "../../../escape"}});
  auto first = downloaded(json);
  auto second = downloaded(json);
  ASSERT_TRUE(first && second);
  // The displayed name keeps the text as given; just the file name is reduced to its last part.
  EXPECT_EQ(first->name(), "../../../escape");
  for (OPlan* plan : {static_cast<OPlan*>(first.get()), static_cast<OPlan*>(second.get())}) {
    EXPECT_TRUE(inDownloadFolder(plan->fileUrl())) << plan->fileUrl().toString().toStdString();
    EXPECT_EQ(QFileInfo(plan->fileUrl().toLocalFile()).fileName(), "escape.svg");
  }
  // Both files are called escape.svg, so different addresses mean different folders. Both plans
  // are alive at this point, so neither may take over the other's copy.
  EXPECT_NE(first->fileUrl(), second->fileUrl());
}

TEST_F(DownloadingPlanTest, FailuresBecomePlanMessages) {
  const QString board = server.url("/board.svg").toString();
  const struct {
    QByteArray json;
    bool allowHttp;
    // Picks the messages to read and also the name expected at the end of the loop.
    int priority;
    QString message;  // the start of the only message
  } kCases[] = {
      {"{ not json", true, OPlanMessage::Failure, "Could not parse file metadata\n"},
      {metadata({{"name", "Board"}}), true, OPlanMessage::Failure, "Metadata does not contain a file URL"},
      {metadata({{"file_url", server.url("/missing.svg").toString()}, {"name", "Board"}}), true, OPlanMessage::Problem,
       "Error transferring"},
      {metadata({{"file_url", server.url("/notes.txt").toString()}}), true, OPlanMessage::Failure,
       "Korvex Tools doesn't recognize the type of this file (" + server.url("/notes.txt").toString() + ")"},
      {metadata({{"file_url", server.url("/more.json").toString()}}), true, OPlanMessage::Failure,
       "Korvex Tools doesn't recognize the type of this file"},
      {metadata({{"file_url", "file:///etc/board.svg"}}), true, OPlanMessage::Failure,
       "Metadata contains an invalid file URL (file:///etc/board.svg)"},
      {metadata({{"file_url", board}}), false, OPlanMessage::Failure,
       "Metadata contains an invalid file URL (" + board + ")"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.json.toStdString());
    allowHttp(c.allowHttp);
    auto plan = downloaded(c.json);
    ASSERT_TRUE(plan);
    // Joined with a bar, so a text without a bar holds at most one message. Comparing just the
    // start leaves room for details of the parser or the network.
    const QString texts = plan->messages()->joinedMessages(c.priority, '|');
    EXPECT_TRUE(texts.startsWith(c.message)) << texts.toStdString();
    EXPECT_FALSE(texts.contains('|'));
    EXPECT_TRUE(plan->fileUrl().isEmpty());
    // A failed download has a name in the list; a transport problem keeps it.
    EXPECT_EQ(plan->name(), c.priority == OPlanMessage::Failure ? "[Failed download]" : "Board");
  }
}

TEST_F(DownloadingPlanTest, LocalMetadataFileKeepsItsFailureThroughLoad) {
  // The array is never closed, so the parser rejects it before any design address is known.
  TempFile local("design.json", "[1, 2");
  auto plan = downloaded(local.url);
  ASSERT_TRUE(plan);
  EXPECT_TRUE(plan->messages()->joinedMessages(OPlanMessage::Failure, '\n').startsWith("Could not parse file metadata"));
  EXPECT_EQ(plan->name(), "[Failed download]");

  TempFile good("good.json", metadata({{"file_url", server.url("/board.svg").toString()}}));
  auto fetched = downloaded(good.url);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(contentOf(fetched->fileUrl()), "<svg>board</svg>");
}

TEST(PlanFactoryTest, DesignsElsewhereAndMetadataAreDownloadedFirst) {
  const struct {
    QUrl url;
    bool downloading;
  } kCases[] = {
      {QUrl("https://designs.example/files/board.svg"), true},
      {QUrl("https://designs.example/files/board.svg?dl=1"), true},
      {QUrl("https://designs.example/files/notes.txt"), false},
      {QUrl::fromLocalFile("/nowhere/design.json"), true},
  };
  for (const auto& c : kCases) {
    std::unique_ptr<OPlan> plan(OPlan::createFromUrl(c.url, nullptr));
    // Nothing is loaded here, so neither address is contacted and the local file need not exist.
    // The cast of a null plan is null as well, which covers the text file.
    EXPECT_EQ(dynamic_cast<ODownloadingPlan*>(plan.get()) != nullptr, c.downloading) << c.url.toString().toStdString();
    // Where no download is expected there must be no plan at all, not one of another kind.
    EXPECT_EQ(plan != nullptr, c.downloading);
  }
}

}  // namespace

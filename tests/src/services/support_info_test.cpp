/*
 * Builds a support bundle from a real document and mill and checks the files it writes. Designs
 * are written to one temporary folder and imported, refresh collects the sections, and
 * saveDataToFile writes them into a second folder, where the tests read them back. Content has to
 * be in place before refresh, and refresh has to come before saving. The settings hold a planted
 * password throughout, which must not turn up in the bundle.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "documents/ODocument.h"
#include "libraries/OSettings.h"
#include "libraries/SettingsKeys.h"
#include "link/OCommandLog.h"
#include "machine/mill/OQuarvelin.h"
#include "plans/OPlan.h"
#include "services/support/OSupportInfo.h"
#include "support/user_folders.h"

namespace {

// An unusual text, so that finding it in a written file can only mean that the setting leaked.
const QString kPlantedPassword = QStringLiteral("planted-Secret-4711");

class SupportInfoTest : public ::testing::Test {
 protected:
  // Stores the password before each test, so that it is already in the settings when refresh
  // gathers its information.
  void SetUp() override {
    OSettings settings;
    settings.setValue(QString(SettingsKey::kPrefix) + SettingsKey::kImageServerPassword, kPlantedPassword);
    settings.setValue(QString(SettingsKey::kPrefix) + SettingsKey::kImageServerUser, "panel");
  }

  // Writing the same name again replaces the content. The check is an EXPECT because an ASSERT
  // cannot be used in a function that returns a value.
  QUrl write(const QString& name, const QByteArray& content) {
    QFile file(designs.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return QUrl::fromLocalFile(file.fileName());
  }
  // The folder of the machine's command log files, made when missing.
  QString logFolder() {
    // The mill hands out its log behind a proxy model, so the path has to come from the source
    // model.
    const auto* log = qobject_cast<OCommandLog*>(mill.commandLog()->sourceModel());
    const QString folder = QFileInfo(log->logPath()).absolutePath();
    QDir().mkpath(folder);
    return folder;
  }
  static QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QString bundle(const QString& name) const { return target.filePath(name); }

  // Members are built in this order and destroyed in reverse: the user folders are there before
  // the mill and the document, and info, which holds pointers to both, goes before them.
  UserFolders userFolders;
  QTemporaryDir designs;
  QTemporaryDir target;
  OQuarvelin mill;
  ODocument document;
  OSupportInfo info{&document, &mill};
};

TEST_F(SupportInfoTest, ProjectJsonListsEveryPlanWithWorkplansAndTools) {
  ASSERT_NE(document.importFile(write("a.nc", "G21\nT1 M6\nG0 X1 Y1\nG1 X5 F100\n")), nullptr);
  ASSERT_NE(document.importFile(write("b.nc", "G21\nG0 X1 Y1\n")), nullptr);
  // Called after the imports, since the sections show what was there at the last refresh.
  info.refresh();
  const QJsonObject project = QJsonDocument::fromJson(info.projectInfo()->info().toUtf8()).object();
  const QJsonObject plans = project.value("planDetail").toObject();
  // The plans are keyed by their position, as text. The second design has no tool change, yet its
  // entry must have both arrays as well.
  EXPECT_EQ(plans.keys(), (QStringList{"0", "1"}));
  for (const QString& key : plans.keys()) {
    SCOPED_TRACE(key.toStdString());
    EXPECT_TRUE(plans.value(key).toObject().value("workplans").isArray());
    EXPECT_TRUE(plans.value(key).toObject().value("tools").isArray());
  }
  EXPECT_TRUE(QJsonDocument::fromJson(info.millInfo()->info().toUtf8()).object().value("quarvelin").isObject());
  // Only the first two entries are fixed, in the order of import; what may follow them is left
  // open.
  EXPECT_EQ(info.designFiles()->files().mid(0, 2),
            (QStringList{designs.filePath("a.nc"), designs.filePath("b.nc")}));

  // jq reads what is written.
  ASSERT_TRUE(info.saveDataToFile(QUrl::fromLocalFile(target.path())));
  for (const char* name : {"project.json", "quarvelin.json", "system.json"}) {
    SCOPED_TRACE(name);
    QProcess jq;
    // With -e jq ends with a non-zero code when its last output is null or false, so a missing key
    // is noticed as well as text that is not JSON.
    jq.start("jq", {"-e", name == QLatin1String("project.json") ? ".planDetail[\"0\"].workplans, .planDetail[\"1\"].tools"
                          : name == QLatin1String("quarvelin.json") ? ".quarvelin" : ".toolLibrary",
                    bundle(name)});
    ASSERT_TRUE(jq.waitForFinished(30000));
    EXPECT_EQ(jq.exitCode(), 0) << jq.readAllStandardError().toStdString();
  }
}

TEST_F(SupportInfoTest, SectionsShowTheirContentOrThatThereIsNothing) {
  // A new section is empty and says so. With content, the files come first, one to a line, and the
  // information follows.
  OSupportInfoSection section;
  EXPECT_EQ(section.displayString(), "<nothing to include>");
  section.setFiles({"/a/b.nc"});
  section.setInfo("{}");
  EXPECT_EQ(section.displayString(), "/a/b.nc\n{}");
}

TEST_F(SupportInfoTest, ADisabledSectionWritesNothing) {
  info.refresh();
  // Switched off after refresh, so the section already has content and only the switch can keep it
  // out.
  info.millInfo()->setEnabled(false);
  ASSERT_TRUE(info.saveDataToFile(QUrl::fromLocalFile(target.path())));
  EXPECT_FALSE(QFile::exists(bundle("quarvelin.json")));
  EXPECT_TRUE(QFile::exists(bundle("project.json")));
  EXPECT_TRUE(QFile::exists(bundle("system.json")));
}

TEST_F(SupportInfoTest, ASecondSaveReplacesTheCopies) {
  const QUrl design = write("a.nc", "G21\nG0 X1\n");
  ASSERT_NE(document.importFile(design), nullptr);
  info.refresh();
  ASSERT_TRUE(info.saveDataToFile(QUrl::fromLocalFile(target.path())));
  // There is no refresh between the two saves: the design is copied when the bundle is saved, and
  // the copy from the first save must be overwritten.
  write("a.nc", "G21\nG0 X2\n");
  ASSERT_TRUE(info.saveDataToFile(QUrl::fromLocalFile(target.path())));
  EXPECT_EQ(read(bundle("a.nc")), "G21\nG0 X2\n");
}

TEST_F(SupportInfoTest, RefusesWebAddressesAndReportsFailedSections) {
  info.refresh();
  EXPECT_FALSE(info.saveDataToFile(QUrl("https://example.com/bundle")));
  // A file where the folder should be.
  QFile blocker(target.filePath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The path exists but is a file, so no folder can be made there and no section can be written.
  EXPECT_FALSE(info.saveDataToFile(QUrl::fromLocalFile(target.filePath("file"))));
  // A section whose file cannot be written.
  QDir(target.path()).mkpath("bundle/project.json/x");
  // The folder itself can be used here, but project.json is a folder with content, so one section
  // fails, and that is enough to make the whole save report a failure.
  EXPECT_FALSE(info.saveDataToFile(QUrl::fromLocalFile(target.filePath("bundle"))));
}

TEST_F(SupportInfoTest, TakesLogFilesButNotLinks) {
  const QString folder = logFolder();
  QFile log(QDir(folder).filePath("2026-01-01.log"));
  ASSERT_TRUE(log.open(QIODevice::WriteOnly));
  log.close();
  // The link is made before its target exists, but the target is written before refresh. The link
  // is therefore left out for being a link and not for leading nowhere.
  ASSERT_TRUE(QFile::link(QDir(designs.path()).filePath("a.nc"), QDir(folder).filePath("linked.log")));
  write("a.nc", "secret design");
  info.refresh();
  const QStringList files = info.commandLog()->files();
  EXPECT_TRUE(files.contains(log.fileName()));
  EXPECT_FALSE(files.contains(QDir(folder).filePath("linked.log")));
}

TEST_F(SupportInfoTest, TheImageServerPasswordIsNowhereInTheBundle) {
  ASSERT_NE(document.importFile(write("a.nc", "G21\nG0 X1\n")), nullptr);
  info.refresh();
  ASSERT_TRUE(info.saveDataToFile(QUrl::fromLocalFile(target.path())));
  const QStringList written = QDir(target.path()).entryList(QDir::Files);
  // Makes sure that something was written, as the loop below would pass on an empty folder.
  EXPECT_TRUE(written.contains("system.json"));
  for (const QString& name : written) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_FALSE(read(bundle(name)).contains(kPlantedPassword.toUtf8()));
  }
}

}  // namespace

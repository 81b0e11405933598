#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "documents/ODocument.h"
#include "libraries/OCustomTool.h"
#include "libraries/OMillToolLibrary.h"
#include "libraries/OMillingParameterLibrary.h"
#include "plans/OPlan.h"
#include "support/user_folders.h"

namespace {

class DocumentTest : public ::testing::Test {
 protected:
  QUrl write(const QString& name, const QByteArray& content = "G21\nG0 X1 Y1\nG1 X5 F100\n") {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return QUrl::fromLocalFile(file.fileName());
  }

  UserFolders userFolders;
  QTemporaryDir folder;
  ODocument document;
};

TEST_F(DocumentTest, ImportsAGCodeFileAsAListedPlanOnTheDocumentsStocks) {
  QSignalSpy added(&document, &ODocument::planAdded);
  OPlan* plan = document.importFile(write("part.nc"));
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(document.plans()->count(), 1);
  EXPECT_EQ(plan->parent(), &document);
  EXPECT_EQ(plan->parentStock(), document.stock());
  EXPECT_EQ(plan->cylindricalStock(), document.cylindricalStock());
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added.at(0).at(0).value<OPlan*>(), plan);
}

TEST_F(DocumentTest, FilesItCannotOpenAreReportedAndNothingIsListed) {
  write("notes.xyz");
  write("upper.KXP");
  struct Case {
    QString name;
    QString expectedStart;
  };
  const Case kCases[] = {
      {"missing.nc", "The file ("},
      {"notes.xyz", "Korvex Tools doesn't recognize the type of this file ("},
      {"upper.KXP", "Korvex Tools doesn't recognize the type of this file ("},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name.toStdString());
    QSignalSpy errors(&document, &ODocument::planFatalLoadError);
    EXPECT_EQ(document.importFile(QUrl::fromLocalFile(folder.filePath(c.name))), nullptr);
    ASSERT_EQ(errors.count(), 1);
    const QString text = errors.at(0).at(0).toString();
    EXPECT_TRUE(text.startsWith(c.expectedStart)) << text.toStdString();
    EXPECT_TRUE(text.contains(c.name)) << text.toStdString();
    EXPECT_EQ(document.plans()->count(), 0);
  }
}

TEST_F(DocumentTest, AProjectOpenedWhilePlansAreListedAsksToClearTheWorkspaceFirst) {
  ASSERT_NE(document.importFile(write("part.nc")), nullptr);
  const QUrl project = write("job.kxp", "PK");
  QSignalSpy reset(&document, &ODocument::needsWorkspaceResetConfirmed);
  QSignalSpy errors(&document, &ODocument::planFatalLoadError);
  EXPECT_EQ(document.importFile(project), nullptr);
  ASSERT_EQ(reset.count(), 1);
  EXPECT_EQ(reset.at(0).at(0).toUrl(), project);
  EXPECT_EQ(errors.count(), 0);
  EXPECT_EQ(document.plans()->count(), 1);
}

TEST_F(DocumentTest, ARelativeUrlIsResolvedAgainstTheWorkingFolder) {
  write("relative.gcode");
  const QString before = QDir::currentPath();
  QDir::setCurrent(folder.path());
  OPlan* plan = document.importFile(QUrl("relative.gcode"));
  QDir::setCurrent(before);
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(plan->fileUrl(), QUrl::fromLocalFile(folder.filePath("relative.gcode")));
}

TEST_F(DocumentTest, ImportPlanInsertsAtItsIndexOrAppendsOutsideTheList) {
  for (const char* name : {"a.nc", "b.nc", "c.nc"}) ASSERT_NE(document.importFile(write(name)), nullptr);
  struct Case {
    int index;
    int expectedRow;
  };
  const Case kCases[] = {{1, 1}, {7, 4}, {-5, 5}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.index);
    OPlan* plan = OPlan::createFromUrl(write("d.nc"), &document);
    ASSERT_TRUE(document.importPlan(plan, c.index));
    EXPECT_EQ(document.plans()->indexOfItem(plan), c.expectedRow);
  }
}

TEST_F(DocumentTest, RemovePlanTakesItOutAtOnceAndDeletesItLater) {
  OPlan* plan = document.importFile(write("part.nc"));
  ASSERT_NE(plan, nullptr);
  QPointer<OPlan> watched(plan);
  QSignalSpy leaving(&document, &ODocument::planAboutToBeRemoved);
  document.removePlan(plan);
  document.removePlan(nullptr);
  EXPECT_EQ(document.plans()->count(), 0);
  EXPECT_EQ(leaving.count(), 1);
  EXPECT_FALSE(watched.isNull());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
}

TEST_F(DocumentTest, StepSizeStartsLargeAndSignalsOnlyChanges) {
  QSignalSpy changed(&document, &ODocument::stepSizeChanged);
  EXPECT_EQ(document.stepSize(), ODocument::LargeStep);
  document.setStepSize(ODocument::LargeStep);
  EXPECT_EQ(changed.count(), 0);
  document.setStepSize(ODocument::TinyStep);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(document.stepSize(), ODocument::TinyStep);
}

TEST_F(DocumentTest, SavingWithoutABundleWriterReportsThatNothingWasSaved) {
  QSignalSpy failed(&document, &ODocument::planFatalSaveError);
  document.save(QUrl::fromLocalFile(folder.filePath("job.kxp")));
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed.at(0).at(0).toString(), "Could not save " + folder.filePath("job.kxp") + ".");
  EXPECT_FALSE(QFile::exists(folder.filePath("job.kxp")));
}

}  // namespace

namespace {

// The tool library drops a custom tool that an open plan uses: the plan is
// left with no tool for that slot and says so, never with a dangling tool.
TEST_F(DocumentTest, RemovingACustomToolAnOpenPlanMapsLeavesTheSlotEmptyWithAFailure) {
  OPlan* plan = document.importFile(write("part.nc", "G21\nT1 M6\nG0 X1 Y1\nG1 X5 F100\n"));
  ASSERT_NE(plan, nullptr);
  OMillingParameterLibrary parameters;
  OMillToolLibrary library(&parameters);
  OCustomTool* tool = library.addCustomTool();
  ASSERT_EQ(plan->tools()->rowCount(), 1);
  const QVariant key = plan->tools()->entries().at(0).key;
  ASSERT_TRUE(plan->tools()->setMapping(key, tool));
  EXPECT_FALSE(plan->messages()->hasFailures());

  library.removeCustomTool(tool);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_EQ(plan->tools()->toolForKey(key), nullptr);
  EXPECT_TRUE(plan->tools()->mappedTools().isEmpty());
  EXPECT_TRUE(plan->messages()->hasFailures());
  EXPECT_EQ(plan->messages()->joinedMessages(3, '\n'), "Milling tool(s) not selected");
  EXPECT_FALSE(plan->readyToCut());
}

}  // namespace

/*
 * Checks how a document lists and releases plans, mirrors their geometry markers, restores its
 * stocks from the settings and reports failed saves. Each test drives a fresh document in a
 * temporary folder and watches its signals through spies. Plans come either from small G-code
 * files or from RecordingPlan objects built in place, which lets a test decide who owns them.
 * Removal has two stages that the tests keep apart: the plan leaves the list at once, and a plan
 * owned by the document is destroyed when deferred deletes are sent by hand.
 */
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
#include "libraries/OSettings.h"
#include "libraries/SettingsKeys.h"
#include "plans/OPlan.h"
#include "recording_plan.h"
#include "support/user_folders.h"

namespace {

class DocumentTest : public ::testing::Test {
 protected:
  // EXPECT is used because an ASSERT cannot return from a function with a result. The local QFile
  // closes on return, so the content is on disk before the caller imports it. Writing the same
  // name again truncates the file.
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
  // A listed plan is tied to both of the document's stocks, flat and cylindrical, whichever of
  // them it will use.
  EXPECT_EQ(plan->parentStock(), document.stock());
  EXPECT_EQ(plan->cylindricalStock(), document.cylindricalStock());
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added.at(0).at(0).value<OPlan*>(), plan);
}

// Only the start of the sentence and the file name are compared, so this holds even if the list of
// readable types at the end of the message changes.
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
  // Two bytes are enough, as the file must not be judged yet: with a plan listed, the document
  // first emits the reset request with this URL and returns null. No load error appears, and the
  // open plan stays until someone confirms.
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
  // Restored before the first assertion, because a failing ASSERT would otherwise leave the whole
  // process in the temporary folder.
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
  // The list grows from case to case. It starts with rows 0 to 2; index 1 inserts at row 1 and
  // makes four plans. Index 7 is past the end, so the plan is appended at row 4, and the negative
  // index appends at row 5.
  const Case kCases[] = {{1, 1}, {7, 4}, {-5, 5}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.index);
    // The same file is opened each time, yet every call makes its own plan, and the list accepts
    // them side by side.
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
  // A null plan is ignored: the spy still counts one removal afterwards.
  document.removePlan(nullptr);
  EXPECT_EQ(document.plans()->count(), 0);
  EXPECT_EQ(leaving.count(), 1);
  // The object has to outlive the call, so that code still using the plan in the current event
  // does not touch freed memory. It goes with the deferred deletes sent below.
  EXPECT_FALSE(watched.isNull());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
}

TEST_F(DocumentTest, StepSizeStartsLargeAndSignalsOnlyChanges) {
  QSignalSpy changed(&document, &ODocument::stepSizeChanged);
  EXPECT_EQ(document.stepSize(), ODocument::LargeStep);
  // Setting the value it already has must be silent; the change to TinyStep below is the first to
  // signal.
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
  // The message names the local path, not the file URL, and the check below makes sure that no
  // partial file is left at that path.
  EXPECT_EQ(failed.at(0).at(0).toString(), "Could not save " + folder.filePath("job.kxp") + ".");
  EXPECT_FALSE(QFile::exists(folder.filePath("job.kxp")));
}

}  // namespace

namespace {

// The tool library drops a custom tool that an open plan uses: the plan is
// left with no tool for that slot and says so, never with a dangling tool.
TEST_F(DocumentTest, RemovingACustomToolAnOpenPlanMapsLeavesTheSlotEmptyWithAFailure) {
  // The T1 M6 tool change gives the plan one tool slot, which the mapping below needs; the default
  // program of write() has no tool change.
  OPlan* plan = document.importFile(write("part.nc", "G21\nT1 M6\nG0 X1 Y1\nG1 X5 F100\n"));
  ASSERT_NE(plan, nullptr);
  // A separate library is used instead of the shared one, so nothing has to be restored
  // afterwards. The parameters are declared first because the library is given a pointer to them
  // and locals are destroyed in reverse order.
  OMillingParameterLibrary parameters;
  OMillToolLibrary library(&parameters);
  OCustomTool* tool = library.addCustomTool();
  ASSERT_EQ(plan->tools()->rowCount(), 1);
  // The key is kept so that the same slot can be looked up after its tool is gone.
  const QVariant key = plan->tools()->entries().at(0).key;
  ASSERT_TRUE(plan->tools()->setMapping(key, tool));
  // The baseline: with the tool mapped there is no failure, so the one found later comes from the
  // removal.
  EXPECT_FALSE(plan->messages()->hasFailures());

  library.removeCustomTool(tool);
  // Destroys whatever the removal left for later, so the lookups below run when a stale tool
  // pointer would already be dangling.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_EQ(plan->tools()->toolForKey(key), nullptr);
  EXPECT_TRUE(plan->tools()->mappedTools().isEmpty());
  EXPECT_TRUE(plan->messages()->hasFailures());
  EXPECT_EQ(plan->messages()->joinedMessages(3, '\n'), "Milling tool(s) not selected");
  EXPECT_FALSE(plan->readyToCut());
}

}  // namespace

namespace {

// An empty shape is enough for these tests, which compare markers by pointer and do not look at
// their geometry.
geode::Nested<geode::CircleArc> noArcs() { return {}; }

TEST_F(DocumentTest, DirtyStartsFalseAndSignalsOnlyChanges) {
  QSignalSpy changed(&document, &ODocument::dirtyChanged);
  document.setDirty(false);
  EXPECT_EQ(changed.count(), 0);
  document.setDirty(true);
  // Repeats the value on purpose: the three calls together must give one signal, for the change
  // from false to true.
  document.setDirty(true);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_TRUE(changed.at(0).at(0).toBool());
  EXPECT_TRUE(document.dirty());
}

TEST_F(DocumentTest, AMarkerAddedTwiceIsListedTwiceAndRemovedOneRowAtATime) {
  OGeomMarker marker(noArcs(), 0);
  OGeomMarker other(noArcs(), 0);
  document.addGeomMarker(&marker);
  document.addGeomMarker(&other);
  document.addGeomMarker(&marker);
  QSignalSpy leaving(document.markers(), &OGeomMarkerListModel::markerAboutToBeRemoved);
  // The list is marker, other, marker. Removal takes the first match, which leaves other, marker,
  // and signals one row rather than both.
  document.removeGeomMarker(&marker);
  EXPECT_EQ(document.markers()->items(), (QList<OGeomMarker*>{&other, &marker}));
  EXPECT_EQ(leaving.count(), 1);
  OGeomMarker stranger(noArcs(), 0);
  // A marker that is not in the list changes neither the rows nor the number of signals.
  document.removeGeomMarker(&stranger);
  EXPECT_EQ(document.markers()->count(), 2);
  EXPECT_EQ(leaving.count(), 1);
}

TEST_F(DocumentTest, APlansMarkersComeAndGoWithThePlan) {
  RecordingPlan plan;
  OGeomMarker before(noArcs(), 0);
  OGeomMarker after(noArcs(), 0);
  // Appended before the plan is listed, so importPlan has to copy over the markers already there
  // as well as follow later changes.
  plan.geomMarkers()->append(&before);
  ASSERT_TRUE(document.importPlan(&plan));
  EXPECT_EQ(document.markers()->items(), QList<OGeomMarker*>{&before});
  plan.geomMarkers()->append(&after);
  EXPECT_EQ(document.markers()->items(), (QList<OGeomMarker*>{&before, &after}));
  // Row 0 of the plan's own list is the marker "before", so "after" remains in the document too.
  plan.geomMarkers()->remove(0);
  EXPECT_EQ(document.markers()->items(), QList<OGeomMarker*>{&after});

  document.removePlan(&plan);
  EXPECT_EQ(document.markers()->count(), 0);
  // A plan out of the list no longer reaches the document's markers.
  plan.geomMarkers()->append(&before);
  EXPECT_EQ(document.markers()->count(), 0);
}

TEST_F(DocumentTest, ClearingTheWorkspaceLeavesNoListenerWithAFreedPlanOrMarker) {
  QList<QPointer<OPlan>> owned;
  for (int i = 0; i < 3; ++i) {
    // These three plans have the document as parent and each owns its marker, so deleting a plan
    // also frees a marker that the document had listed. A listener left behind would then reach
    // freed memory.
    auto* plan = new RecordingPlan(&document);
    plan->geomMarkers()->append(new OGeomMarker(noArcs(), 0));
    // The marker goes with its plan.
    plan->geomMarkers()->items().at(0)->setParent(plan);
    ASSERT_TRUE(document.importPlan(plan));
    owned << plan;
  }
  // This plan lives on the stack and has no parent. Clearing the workspace must take it out of the
  // list without deleting it, in contrast to the three owned plans.
  RecordingPlan kept;
  ASSERT_TRUE(document.importPlan(&kept));
  QSignalSpy leaving(&document, &ODocument::planAboutToBeRemoved);
  document.clearWorkspace();
  ASSERT_EQ(leaving.count(), 4);
  // The signals follow the list order. This has to be checked before the deferred deletes are
  // sent, because the QPointers are null afterwards.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(leaving.at(i).at(0).value<OPlan*>(), owned.at(i).data());
  EXPECT_EQ(document.plans()->count(), 0);
  EXPECT_EQ(document.markers()->count(), 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (const QPointer<OPlan>& plan : owned) EXPECT_TRUE(plan.isNull());
  // Read after the deferred deletes: the plan is still alive, and listing it did not make the
  // document its parent.
  EXPECT_EQ(kept.parent(), nullptr);

  // The document keeps working with what is left.
  OGeomMarker marker(noArcs(), 0);
  // The marker is added while the plan is not listed, so it can reach the document only through
  // the new import.
  kept.geomMarkers()->append(&marker);
  ASSERT_TRUE(document.importPlan(&kept));
  EXPECT_EQ(document.markers()->items(), QList<OGeomMarker*>{&marker});
  document.clearWorkspace();
  EXPECT_EQ(document.markers()->count(), 0);
}

TEST_F(DocumentTest, TheSavedStocksAreRestoredWithoutBeingWrittenBack) {
  OSavedStock saved;
  saved.size = geode::Vec3(120, 80, 2);
  saved.offset = geode::Vec3(1, 2, 0);
  saved.anchorRight = true;
  {
    OSettings settings;
    settings.setSavedStock(saved);
    settings.setSavedCylindricalStock(geode::Vec2(12, 60));
    // The missing key serves as a tripwire: saving a stock writes it, so if restoring wrote the
    // values back, the key would reappear.
    settings.remove(QString(SettingsKey::kPrefix) + SettingsKey::kStockAnchorBack);
  }
  const QString anchorBackKey = QString(SettingsKey::kPrefix) + SettingsKey::kStockAnchorBack;
  // A second document is needed, since the fixture's own was built before these settings were
  // stored.
  ODocument restored;
  EXPECT_EQ(restored.stock()->size(), saved.size);
  EXPECT_EQ(restored.stock()->placement()->offset(), saved.offset);
  EXPECT_TRUE(restored.stock()->placement()->anchorRight());
  EXPECT_EQ(restored.cylindricalStock()->size(), geode::Vec2(12, 60));
  EXPECT_FALSE(OSettings().contains(anchorBackKey));

  // Later changes are kept.
  restored.stock()->setSize(geode::Vec3(100, 70, 3));
  restored.cylindricalStock()->setSize(geode::Vec2(15, 70));
  OSavedStock reread;
  ASSERT_TRUE(OSettings().savedStock(reread));
  EXPECT_EQ(reread.size, geode::Vec3(100, 70, 3));
  // The key is back after setSize, which shows that a change to the size stores the whole stock
  // with its anchors and not just the size.
  EXPECT_TRUE(OSettings().contains(anchorBackKey));
  geode::Vec2 cylinder;
  ASSERT_TRUE(OSettings().savedCylindricalStock(cylinder));
  EXPECT_EQ(cylinder, geode::Vec2(15, 70));
}

TEST_F(DocumentTest, AFailedSaveKeepsTheOldFile) {
  const QString target = folder.filePath("job.kxm");
  write("job.kxm", "old bundle");
  // On Unix, a folder without write permission accepts no new files, while the existing job.kxm
  // can still be written to directly. The content check below would reveal such an overwrite.
  QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
  QSignalSpy failed(&document, &ODocument::planFatalSaveError);
  document.save(QUrl::fromLocalFile(target));
  // Write access returns before any assertion can end the test, because QTemporaryDir needs it to
  // remove the folder's content.
  QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed.at(0).at(0).toString(), "Could not save " + target + ".");
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "old bundle");
  // The old bundle must be the sole file left, so a temporary file from the failed save would be
  // noticed.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"job.kxm"});
}

}  // namespace

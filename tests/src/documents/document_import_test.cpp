// Opening files and links into the document: what is listed, what is asked
// first, the exact sentences of every refusal, and the laminate rules.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "documents/ODocument.h"
#include "libraries/LibraryResources.h"
#include "libraries/OCustomTool.h"
#include "libraries/OLaminateLibrary.h"
#include "libraries/OMillToolLibrary.h"
#include "libraries/OSettings.h"
#include "libraries/SettingsKeys.h"
#include "plans/OConversationalCAMPlan.h"
#include "plans/OGeneratedTextPlan.h"
#include "plans/OGerberPlan.h"
#include "plans/OPlan.h"
#include "recording_plan.h"
#include "src/plans/gerber_files.h"
#include "support/event_loop_wait.h"
#include "support/http_test_server.h"
#include "support/user_folders.h"
#include "src/documents/document_test_inputs.h"

namespace {

// Each test gets a fresh fixture, so the plan list starts empty and the temporary folder holds
// only what that test writes. The laminate and tool libraries are reached through instance() and
// are shared by the tests of one process.
class DocumentImportTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the document already exists when the laminates are
  // loaded. The resources are initialised first because the laminate file is read from a ":/"
  // resource path.
  DocumentImportTest() {
    initLibraryResources();
    OLaminateLibrary::instance()->loadFromFile(QStringLiteral(":/settings/default-laminates.json"));
  }

  QUrl write(const QString& name, const QByteArray& content = kProgram) {
    return QUrl::fromLocalFile(writeFile(QDir(folder.path()), name, content));
  }
  // QFile::copy does not overwrite: a second call in one test leaves the first copy in place and
  // still returns its URL.
  QUrl board() {
    QFile::copy(EAGLE_BOARD_FIXTURE, folder.filePath("board.brd"));
    return QUrl::fromLocalFile(folder.filePath("board.brd"));
  }
  // value(0) gives a null pointer for an empty list, where at(0) would be out of range. The
  // laminate tests therefore depend on the constructor having filled the library.
  OLaminate* someLaminate() { return OLaminateLibrary::instance()->items().value(0); }

  UserFolders userFolders;
  QTemporaryDir folder;
  ODocument document;
};

TEST_F(DocumentImportTest, RefusalsAreReportedInTheirExactSentenceAndListNothing) {
  write("notes.xyz");
  write("upper.KXP");
  write("part.ngc", "G21\nG0 X1\n");
  // A directory with a suffix that is otherwise accepted: the name alone must not be enough to get
  // it opened as a program.
  QDir(folder.path()).mkpath("folder.gcode");
  // Strict parsing rejects the space in the host. The assertion below secures that premise, and
  // the expected sentence is built from the same toString() the table uses, whatever text that
  // gives for an invalid URL.
  const QUrl invalid("http://exa mple.com/a.gcode", QUrl::StrictMode);
  ASSERT_FALSE(invalid.isValid());
  const auto local = [&](const QString& name) { return QUrl::fromLocalFile(folder.filePath(name)); };
  // The last row creates empty.kxm while its expected text is being put together, so the zero-byte
  // file exists before the loop starts. missing.nc is the one local file that is not created. Its
  // sentence shows the URL form, while the unrecognised types show the plain path.
  const struct {
    QUrl url;
    QString expected;
  } kCases[] = {
      // Named by the path the user knows, not by a file URL.
      {local("notes.xyz"),
       "Korvex Tools doesn't recognize the type of this file (" + folder.filePath("notes.xyz") + ")" + kTypesRead},
      {local("upper.KXP"),
       "Korvex Tools doesn't recognize the type of this file (" + folder.filePath("upper.KXP") + ")" + kTypesRead},
      {local("folder.gcode"),
       "Korvex Tools doesn't recognize the type of this file (" + folder.filePath("folder.gcode") + ")" + kTypesRead},
      {local("part.ngc"),
       "Korvex Tools doesn't recognize the type of this file (" + folder.filePath("part.ngc") + ")" + kTypesRead},
      {local("missing.nc"), "The file (" + local("missing.nc").toString() + ") does not exist"},
      {invalid, "The file path (" + invalid.toString() + ") was not valid"},
      {local("empty.kxm"), "Korvex Tools could not open \u201c" + write("empty.kxm", "").toLocalFile() +
                               "\u201d: it is not a Korvex Tools bundle (no zip archive)."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.url.toString().toStdString());
    // The spies are created anew for each case, so a count of 1 belongs to this refusal alone. The
    // document is shared by all cases, and a plan listed by mistake in one would also show up in
    // the next.
    QSignalSpy errors(&document, &ODocument::planFatalLoadError);
    QSignalSpy added(&document, &ODocument::planAdded);
    EXPECT_EQ(document.importFile(c.url), nullptr);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), c.expected);
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(document.plans()->count(), 0);
  }
}

// A default-constructed QUrl is invalid as well, yet it must stay silent, unlike the malformed URL
// among the refusals. The empty case therefore has to be told apart before validity is reported.
TEST_F(DocumentImportTest, AnEmptyUrlIsIgnored) {
  QSignalSpy errors(&document, &ODocument::planFatalLoadError);
  EXPECT_EQ(document.importFile(QUrl()), nullptr);
  EXPECT_EQ(errors.count(), 0);
  EXPECT_EQ(document.plans()->count(), 0);
}

TEST_F(DocumentImportTest, APathInASubfolderIsTakenFromTheWorkingFolder) {
  QDir(folder.path()).mkpath("designs");
  const QUrl file = write("designs/a.gcode");
  ASSERT_TRUE(QFile::exists(file.toLocalFile()));
  // The working folder belongs to the whole process. It is put back right after the import and
  // before the assertions, because a failing ASSERT returns at once and would leave later tests in
  // a folder that is about to be deleted.
  const QString before = QDir::currentPath();
  QDir::setCurrent(folder.path());
  OPlan* plan = document.importFile(QUrl("designs/a.gcode"));
  QDir::setCurrent(before);
  ASSERT_NE(plan, nullptr);
  // The plan keeps the absolute file URL, so it still points to the same file after the working
  // folder has changed back.
  EXPECT_EQ(plan->fileUrl(), file);
  EXPECT_EQ(document.plans()->count(), 1);
}

// Import happens in two steps here: importFile returns the plan and asks for companions without
// listing it, and a later importPlan on that same plan puts it in the list.
TEST_F(DocumentImportTest, AGerberTopLayerWaitsForItsCompanionsBeforeItIsListed) {
  writeFile(QDir(folder.path()), "board.GBL", gerberRects({{0, 0, 10, 10}}));
  const QUrl top = write("board.GTL", gerberRects({{1, 1, 9, 9}}));
  QSignalSpy companions(&document, &ODocument::needsCompanionFilesForPlan);
  OPlan* plan = document.importFile(top);
  ASSERT_NE(plan, nullptr);
  ASSERT_EQ(companions.count(), 1);
  // The signal carries the very plan that importFile returned, so a receiver can add files to it
  // and then pass it on to importPlan.
  EXPECT_EQ(companions.at(0).at(0).value<OPlan*>(), plan);
  EXPECT_NE(qobject_cast<OGerberPlan*>(plan), nullptr);
  EXPECT_EQ(document.plans()->count(), 0);

  ASSERT_TRUE(document.importPlan(plan));
  EXPECT_EQ(document.plans()->indexOfItem(plan), 0);
  QPointer<OPlan> watched(plan);
  document.removePlan(plan);
  EXPECT_EQ(document.plans()->count(), 0);
  // The plan leaves the list at once but is destroyed by a deferred delete. No event loop runs
  // here, so those events are sent by hand; the QPointer turns null once the object is really
  // gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
}

// removePlan also has to accept a plan that was returned but not yet listed. There is no row to
// leave, so planAboutToBeRemoved stays silent, but the plan must still be deleted or a cancelled
// import would leave it behind.
TEST_F(DocumentImportTest, ACancelledGerberPlanIsDeletedWithoutEverBeingListed) {
  OPlan* plan = document.importFile(write("board.gtl", gerberRects({{1, 1, 9, 9}})));
  ASSERT_NE(plan, nullptr);
  QPointer<OPlan> watched(plan);
  QSignalSpy leaving(&document, &ODocument::planAboutToBeRemoved);
  document.removePlan(plan);
  EXPECT_EQ(leaving.count(), 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
}

TEST_F(DocumentImportTest, APlanThatFailsToLoadIsReportedWithItsOwnTextsOrTheFallback) {
  // Several failures are joined with a newline into one signal: two texts give "Top layer is
  // empty\nOutline is open". An empty list still produces a message, the general fallback
  // sentence.
  const struct {
    QStringList failures;
    QString expected;
  } kCases[] = {
      {{"Top layer is empty", "Outline is open"}, "Top layer is empty\nOutline is open"},
      {{}, "We aren't sure what went wrong! Please contact support@korvex-tools.com."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.expected.toStdString());
    RecordingPlan plan(nullptr, false, c.failures);
    QSignalSpy errors(&document, &ODocument::planFatalLoadError);
    EXPECT_FALSE(document.importPlan(&plan));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), c.expected);
    EXPECT_EQ(document.plans()->count(), 0);
    // A plan that failed must not stay attached to the document's stock, although importPlan was
    // called on it.
    EXPECT_EQ(plan.parentStock(), nullptr);
  }
}

// Here importFile creates the plan itself, and since it returns null the caller gets no pointer to
// clean up with. The document therefore has to dispose of the failed plan.
TEST_F(DocumentImportTest, ADesignFileThatDoesNotLoadIsDeletedAndItsFailureShown) {
  QSignalSpy errors(&document, &ODocument::planFatalLoadError);
  EXPECT_EQ(document.importFile(write("broken.brd", "<not an eagle board")), nullptr);
  ASSERT_EQ(errors.count(), 1);
  EXPECT_FALSE(errors.at(0).at(0).toString().isEmpty());
  // The failure has to come from the plan's own messages; the fallback sentence would mean that
  // the loader gave no reason.
  EXPECT_FALSE(errors.at(0).at(0).toString().startsWith("We aren't sure"));
  // No deferred deletes are sent before this check, so a plan still waiting as a child of the
  // document would be found here.
  EXPECT_TRUE(document.findChildren<OPlan*>().isEmpty());
}

// None of these paths is created by the test, so the answer has to come from the name. Case is
// ignored for "a.NC". "a.kxp" is refused here, although importFile handles a lower-case .kxp file
// by asking to clear the workspace when plans are listed.
TEST_F(DocumentImportTest, CanImportFileFollowsTheSuffix) {
  const struct {
    const char* name;
    bool expected;
  } kCases[] = {{"a.gcode", true}, {"a.brd", true}, {"a.cmp", true}, {"a.svg", true}, {"a.stl", true},
                {"a.kxm", true},   {"a.kxp", false}, {"a.json", false}, {"a.txt", false}, {"a.NC", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(document.canImportFile(QUrl::fromLocalFile(QString("/tmp/") + c.name)), c.expected);
  }
}

// The laminate follows the set of listed plans. With G-code alone it is cleared; once a board is
// listed, its suggested laminate is taken, and a further G-code file leaves that in place.
TEST_F(DocumentImportTest, OnlyGCodeLeavesTheStockWithoutLaminate) {
  document.stock()->setLaminate(someLaminate());
  ASSERT_NE(document.importFile(write("a.nc")), nullptr);
  EXPECT_EQ(document.stock()->laminate(), nullptr);

  OPlan* eagle = document.importFile(board());
  ASSERT_NE(eagle, nullptr);
  OLaminate* suggested = eagle->suggestedStock()->laminate();
  // Without this check the comparisons below could pass with two null pointers.
  ASSERT_NE(suggested, nullptr);
  EXPECT_EQ(document.stock()->laminate(), suggested);
  ASSERT_NE(document.importFile(write("b.nc")), nullptr);
  EXPECT_EQ(document.stock()->laminate(), suggested);
}

TEST_F(DocumentImportTest, AStockWithoutLaminateTakesTheBoardsSuggestedStockWhole) {
  // A size alone does not count as a stock the user has set up. As no laminate is chosen, this 123
  // x 45 x 6 is replaced by the suggested size, and the custom-size mark is gone as well.
  document.stock()->setSize(geode::Vec3(123, 45, 6));
  OPlan* eagle = document.importFile(board());
  ASSERT_NE(eagle, nullptr);
  const OMillStock* suggested = eagle->suggestedStock();
  EXPECT_EQ(document.stock()->laminate(), suggested->laminate());
  EXPECT_EQ(document.stock()->size(), suggested->size());
  EXPECT_FALSE(document.stock()->hasCustomSize());
}

TEST_F(DocumentImportTest, AStockTheUserHasSetUpKeepsItsSizeAndTakesTheBoardsLaminateAtItsThickness) {
  // With a laminate already chosen, the stock's length and width survive the import. Only the
  // thickness follows the board's laminate: 123 x 45 x 6 becomes 123 x 45 x that laminate's
  // thickness.
  document.stock()->setLaminate(someLaminate());
  document.stock()->setSize(geode::Vec3(123, 45, 6));
  OPlan* eagle = document.importFile(board());
  ASSERT_NE(eagle, nullptr);
  OLaminate* laminate = eagle->suggestedStock()->laminate();
  EXPECT_EQ(document.stock()->laminate(), laminate);
  // Shows that the laminate really changed: if the suggestion were the library's first laminate,
  // the check above would pass without the import doing anything.
  EXPECT_NE(document.stock()->laminate(), someLaminate());
  EXPECT_EQ(document.stock()->size(), geode::Vec3(123, 45, laminate->thickness()));
}

// The drawing that stays listed does not hold on to the laminate. What counts is whether a board
// plan remains, not whether the list is empty.
TEST_F(DocumentImportTest, RemovingTheLastBoardPlanClearsTheLaminateEvenWithOtherDesignsLeft) {
  OPlan* eagle = document.importFile(board());
  ASSERT_NE(eagle, nullptr);
  ASSERT_NE(document.importFile(write("drawing.svg", kDrawing)), nullptr);
  ASSERT_NE(document.stock()->laminate(), nullptr);
  document.removePlan(eagle);
  EXPECT_EQ(document.stock()->laminate(), nullptr);
  EXPECT_EQ(document.plans()->count(), 1);
}

TEST_F(DocumentImportTest, RemovingOneOfTwoGCodePlansClearsALaminateSetMeanwhile) {
  OPlan* first = document.importFile(write("a.nc"));
  ASSERT_NE(document.importFile(write("b.nc")), nullptr);
  // Set by hand after both imports, so the clearing below can only come from the removal. Removing
  // a plan applies the G-code rule again to what is left, here the single plan b.nc.
  document.stock()->setLaminate(someLaminate());
  document.removePlan(first);
  EXPECT_EQ(document.stock()->laminate(), nullptr);
}

TEST_F(DocumentImportTest, ADownloadTakesItsPlaceholdersRowWithTheToolsItsMetadataNames) {
  HttpTestServer server;
  ASSERT_TRUE(server.isListening());
  // The test server is reached over plain HTTP, which this setting permits. It is set before the
  // import that needs it.
  OSettings().setValue(QString(SettingsKey::kPrefix) + SettingsKey::kAllowHttpDownloads, true);
  // The tool must be in the shared library before the download arrives, because the metadata
  // refers to it by name. That library outlives the fixture, so the tool is taken out again at the
  // end.
  OCustomTool* tool = OMillToolLibrary::instance()->addCustomTool();
  tool->setName("Document download tool");
  server.route("/part.nc", {200, kProgram, {}, false});
  // The metadata points back to the same server, so the import takes two requests: first the JSON,
  // then the program named by its file_url.
  server.route("/design.json",
               {200,
                "{\"file_url\": \"" + server.url("/part.nc").toString().toUtf8() +
                    "\", \"name\": \"Part\", \"tools\": [\"Document download tool\"]}",
                {},
                false});

  // The rows as each plan is listed: the download may arrive while the last
  // file is read, the window live.
  QHash<OPlan*, int> listedAt;
  QObject::connect(&document, &ODocument::planAdded,
                   [&](OPlan* plan) { listedAt.insert(plan, document.plans()->indexOfItem(plan)); });
  OPlan* first = document.importFile(write("a.nc"));
  OPlan* placeholder = document.importFile(server.url("/design.json"));
  QPointer<OPlan> watched(placeholder);
  OPlan* last = document.importFile(write("c.nc"));
  ASSERT_TRUE(first && placeholder && last);
  // The row is checked as it was at the moment of listing, when a.nc held row 0. The default of -1
  // tells a plan that was never listed from one listed at row 0.
  EXPECT_EQ(listedAt.value(placeholder, -1), 1);

  // Runs the event loop until the placeholder has left the list, with a limit so that a stalled
  // download fails the test instead of hanging it.
  ASSERT_TRUE(pumpUntil([&] { return document.plans()->indexOfItem(placeholder) < 0; }, 10000));
  ASSERT_EQ(document.plans()->count(), 3);
  // Replacement keeps the order: a.nc, placeholder, c.nc becomes a.nc, downloaded plan, c.nc. The
  // count stays at 3, and the new plan has the document's parent and stock links like a directly
  // opened file.
  OPlan* downloaded = document.plans()->items().at(1);
  EXPECT_EQ(document.plans()->items().at(0), first);
  EXPECT_EQ(document.plans()->items().at(2), last);
  EXPECT_EQ(downloaded->parent(), &document);
  EXPECT_EQ(downloaded->parentStock(), document.stock());
  EXPECT_EQ(downloaded->tools()->mappedTools(), QList<OMillTool*>{tool});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull());
  OMillToolLibrary::instance()->removeCustomTool(tool);
}

TEST_F(DocumentImportTest, ConversationalPlansAreNamedAndFittedToTheStock) {
  using Plan = OConversationalCAMPlan;
  // Dimensions that do not fit become a quarter of the stock side: a 20 x 10 stock gives a hole
  // radius of 10 / 4 = 2.5. The limits differ: radius 15 is kept on a side of exactly 30, but slot
  // thickness 25 is not kept on a side of 25 (25 / 4 = 6.25) and is at 26. If one pocket side
  // fails, both change: 30 x 100 gives 7.5 and 25.
  const struct {
    Plan::ConversationalCAMType type;
    geode::Vec3 stock;
    const char* property;
    double expected;
    const char* name;
  } kCases[] = {
      {Plan::HOLE_USING_HELIXING, {20, 10, 5}, "holeRadius", 2.5, "Hole - Vovarazovizozu VIR"},
      {Plan::HOLE_USING_HELIXING, {40, 30, 5}, "holeRadius", 15, "Hole - Vovarazovizozu VIR"},
      {Plan::RECTANGULAR_POCKET, {100, 100, 5}, "pocketXDimension", 40, "Rectangular Pocket - Vovarazovizozu VIR"},
      {Plan::RECTANGULAR_POCKET, {100, 100, 5}, "pocketYDimension", 15, "Rectangular Pocket - Vovarazovizozu VIR"},
      {Plan::RECTANGULAR_POCKET, {30, 100, 5}, "pocketXDimension", 7.5, "Rectangular Pocket - Vovarazovizozu VIR"},
      {Plan::RECTANGULAR_POCKET, {30, 100, 5}, "pocketYDimension", 25, "Rectangular Pocket - Vovarazovizozu VIR"},
      {Plan::RECTANGULAR_POCKET, {100, 15, 5}, "pocketXDimension", 25, "Rectangular Pocket - Vovarazovizozu VIR"},
      {Plan::SLOT, {100, 25, 5}, "slotThickness", 6.25, "Slot - Vovarazovizozu VIR"},
      {Plan::SLOT, {100, 26, 5}, "slotThickness", 25, "Slot - Vovarazovizozu VIR"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.property);
    // The size must be set before the import, since the plan is fitted to the stock as it is
    // created.
    document.stock()->setSize(c.stock);
    OPlan* plan = document.importConversationalCAMPlan(c.type);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->name(), c.name);
    // Properties are read by name. An unknown name would give an invalid QVariant and so 0, which
    // matches none of the expected values. Those are exact in binary, so plain equality is enough.
    EXPECT_EQ(plan->property(c.property).toDouble(), c.expected);
    EXPECT_EQ(plan->parent(), &document);
    // Plans pile up over the cases, so each new one is expected in the last row and not at a fixed
    // index.
    EXPECT_EQ(document.plans()->indexOfItem(plan), document.plans()->count() - 1);
  }
}

TEST_F(DocumentImportTest, FacingTakesItsKindTextMakesATextPlanAndOtherTypesNothing) {
  OPlan* facing = document.importConversationalCAMPlan(OConversationalCAMPlan::FACING, 2);
  ASSERT_NE(facing, nullptr);
  EXPECT_EQ(facing->name(), "Surface Facing - Vovarazovizozu VIR");
  EXPECT_EQ(facing->property("facingTypeAsInt").toUInt(), 2u);
  // Without a second argument the facing type is 1, so the 2 above shows that the argument is
  // passed through.
  OPlan* defaultFacing = document.importConversationalCAMPlan(OConversationalCAMPlan::FACING);
  ASSERT_NE(defaultFacing, nullptr);
  EXPECT_EQ(defaultFacing->property("facingTypeAsInt").toUInt(), 1u);

  OPlan* text = document.importConversationalCAMPlan(OConversationalCAMPlan::TEXT);
  ASSERT_NE(qobject_cast<OGeneratedTextPlan*>(text), nullptr);
  EXPECT_EQ(text->name(), "Text - Vovarazovizozu VIR");

  // The cast makes a type that importConversationalCAMPlan has no plan for. It returns null, and
  // the two counts of 3 below (two facings and one text) show that it neither lists a plan nor
  // leaves one as a child of the document.
  EXPECT_EQ(document.importConversationalCAMPlan(OConversationalCAMPlan::ConversationalCAMType(7)), nullptr);
  EXPECT_EQ(document.plans()->count(), 3);
  EXPECT_EQ(document.findChildren<OPlan*>().size(), 3);
}

TEST_F(DocumentImportTest, ABundleFromResourcesThatDoesNotExistLeavesTheOpenPlans) {
  ASSERT_NE(document.importFile(write("a.nc")), nullptr);
  // The spy starts after the G-code import, so it covers just the two resource calls. Both fail
  // silently and must not clear the workspace first, or a.nc would be lost with nothing to take
  // its place.
  QSignalSpy errors(&document, &ODocument::planFatalLoadError);
  document.importProjectFromResource(":/projects/no-such-sample.kxm");
  document.importProjectFromResource(":/projects/not-a-bundle.gcode");
  EXPECT_EQ(document.plans()->count(), 1);
  EXPECT_EQ(errors.count(), 0);
}

}  // namespace

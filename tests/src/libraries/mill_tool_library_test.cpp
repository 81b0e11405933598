/*
 * Exercises the tool library's loading, sorting, filtering, importing, exporting and saving
 * against files on disk, with no user interface. Tests share a fixture that owns the temporary
 * user folders, the parameter library and the tool library, and attaches Qt's model tester to
 * three of the models. Saving is driven by hand: a change starts the autosave timer, the test
 * fires that timer itself, then reads the user file back as JSON. Loading the user file must come
 * before a save that is meant to succeed, because that call gives the library its path. Some tests
 * build a second library to see what survives on disk alone.
 */
#include "libraries/OMillToolLibrary.h"

#include <QAbstractItemModelTester>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <vector>

#include "libraries/OCustomTool.h"
#include "libraries/OMillingParameterLibrary.h"
#include "libraries/OSettings.h"
#include "libraries/OToolFilterModel.h"
#include "support/user_folders.h"

namespace {

const QString kBuiltInToolsFile = QStringLiteral(":/settings/default-tools.json");
const QUuid kQuarterInchEndMill("706639E2-1ED3-48BE-A210-64EA9B6CCC90");

// Builds a record that import accepts as it stands. Tests get bad input by spoiling one part of
// it: removing a key, overwriting the uuid or passing an empty group.
QJsonObject toolRecord(const QUuid& uuid, const QString& name, const char* group = "Endmill") {
  return {{"uuid", uuid.toString()},
          {"name", name},
          {"flutes", "2"},
          {"group", group},
          {"conductive", "yes"},
          {"profile", QJsonArray{QJsonArray{3.175, 36.5, 0, 0}, QJsonArray{3.175, 6, 0, 1},
                                 QJsonArray{3.175, 0, 0, 1}}}};
}

QByteArray toolFile(const QJsonArray& records) { return QJsonDocument(records).toJson(); }

QStringList names(const QAbstractItemModel& model) {
  QStringList shown;
  for (int row = 0; row < model.rowCount(); ++row)
    shown << model.index(row, 0).data().toString();
  return shown;
}

// The list must hold no null entry, since each tool is dereferenced.
QStringList names(const QList<OMillTool*>& tools) {
  QStringList shown;
  for (const OMillTool* tool : tools)
    shown << tool->name();
  return shown;
}

// Member order matters. The folders come first so that they exist before the library is built, and
// the library receives a pointer to the parameters declared above it. Destruction runs in reverse,
// so the model testers go before the models they watch, and the parameters outlive the library.
class ToolLibraryTest : public ::testing::Test {
 protected:
  ToolLibraryTest() {
    // With fatal reporting, an inconsistent row insertion, move or removal aborts the run at the
    // moment it happens, in whichever test caused it. Tests therefore check the model protocol
    // without asking for it.
    for (QAbstractItemModel* model :
         {static_cast<QAbstractItemModel*>(&library),
          static_cast<QAbstractItemModel*>(library.noNullModel()),
          static_cast<QAbstractItemModel*>(library.customToolModel())})
      testers.push_back(std::make_unique<QAbstractItemModelTester>(
          model, QAbstractItemModelTester::FailureReportingMode::Fatal));
  }

  // Worked out on each call, so a test that sets up its own UserFolders must ask again and not
  // keep an earlier result.
  static QString userFile() { return OSettings::customFilePath("tools.json"); }
  // Found by object name. Renaming the timer in the library makes this return null, and callers
  // dereference the result directly.
  QTimer* autosaveTimer() { return library.findChild<QTimer*>("autosaveTimer"); }
  // What the timer does when its 5 s are up, without the wait.
  void fireAutosave() {
    // Also proves that a save was pending. A failed ASSERT leaves only this helper, not the
    // calling test.
    ASSERT_TRUE(autosaveTimer()->isActive());
    // A single-shot timer is already inactive when its timeout arrives. Stopping it reproduces
    // that state and prevents a second, real timeout later.
    autosaveTimer()->stop();
    // The timeout signal is private to QTimer, so it can't be emitted from here. Invoking it by
    // name gets round that, and on the same thread the call is direct.
    QMetaObject::invokeMethod(autosaveTimer(), "timeout");
  }
  OCustomTool* addNamed(const QString& name) {
    OCustomTool* tool = library.addCustomTool();
    tool->setName(name);
    return tool;
  }
  // Gives an empty array for content that is not a JSON array, so a size of 0 alone doesn't prove
  // that a valid file was written.
  QJsonArray savedRecords(const QString& path) {
    return QJsonDocument::fromJson(readFile(path)).array();
  }

  UserFolders folders;
  OMillingParameterLibrary parameters;
  OMillToolLibrary library{&parameters};
  std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

TEST_F(ToolLibraryTest, BuiltInToolsSortByGroupThenNumericNameWithNoneLast) {
  ASSERT_TRUE(library.loadTools(kBuiltInToolsFile, false));
  library.loadCustomTools(userFile());

  // Within a group, digits compare as numbers: 1/4, 1/8, 1/16 and 1/100 follow their denominators
  // 4, 8, 16 and 100. Plain text order would put 1/100 and 1/16 ahead of 1/4. The names start over
  // at each new group, which is why 1/4" appears again for the chamfer tool, the ball mill and the
  // probe.
  const QStringList expected = {
      "1/4\" 2 Flute Flat End Mill",
      "1/8\" Flat End Mill",
      "1/16\" Flat End Mill",
      "1/32\" Flat End Mill",
      "1/64\" Flat End Mill",
      "1/100\" Flat End Mill",
      "Datron 0068442G - 12mm 2 FL Stepped",
      "Datron 0068804E - 4mm Single FL (9mm LOC)",
      "Datron 0068806A - 6mm Single FL (7mm LOC)",
      "Datron 0068806K - 6mm Single FL (13mm LOC)",
      "Helical 00150 - 1/4\" 2FL Flat End Mill",
      "Helical 01015 - 1/8\" 3FL Flat End Mill",
      "Helical 01150 - 1/4\" 3FL Flat End Mill",
      "1/4\" 45° Chamfer Tool",
      "1/8\" Metal Engraving Bit (80°)",
      "Harvey 842830 - 1/8\" Pyramid Engraver",
      "Harvey 968645 - 1/8\" 45° Chamfer Tool",
      "PCB Engraving Bit 0.003\"",
      "PCB Engraving Bit 0.005\"",
      "1/4\" 2 Flute Ball Mill",
      "1/8\" Ball Mill",
      "1/16\" Ball Mill",
      "Helical 49075 - 1/4\" 3FL Ball Mill",
      "1/4\" Diameter Probe",
      "1/8\" Diameter Probe",
      "None",
  };
  EXPECT_EQ(names(library), expected);
  // Rows 0 to 24 are the 25 built-in tools. Row 25 is "None", which has no tool behind it.
  EXPECT_FALSE(library.index(25).data(OListModelQt::ItemRole).isValid());
  for (int row = 0; row < 25; ++row)
    EXPECT_EQ(library.index(row).data(OListModelQt::SectionRole).toString(),
              "Korvex Tools | Default Tools");
  // Loading is not a change: it must neither schedule a save nor create the user file.
  EXPECT_FALSE(library.autosaveError());
  EXPECT_FALSE(autosaveTimer()->isActive());
  EXPECT_FALSE(QFileInfo::exists(userFile()));
}

TEST_F(ToolLibraryTest, CustomAndImportedToolsMixAfterTheBuiltInsAndFollowRenames) {
  ASSERT_TRUE(library.loadTools(kBuiltInToolsFile, false));
  const int builtIn = library.count();
  OCustomTool* a = addNamed("A");
  OMillTool* b = library.addImportedTool(toolRecord(QUuid::createUuid(), "B"));
  OCustomTool* c = addNamed("C");
  // Group outranks name, so C stays last even after A becomes Z below.
  c->setGroup(OMillTool::Group::Engraving);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(library.count(), builtIn + 3);
  EXPECT_EQ(names(library.items().mid(builtIn)), QStringList({"A", "B", "C"}));
  const QStringList sections = {"Custom Tools", "Imported via project file", "Custom Tools"};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(library.index(builtIn + i).data(OListModelQt::SectionRole).toString(), sections[i]);

  // Views hold on to the tool, not to the row.
  const QPersistentModelIndex held(library.index(library.indexOfItem(a)));
  // The tool moves from row builtIn to builtIn + 1, past B. The persistent index follows only if
  // the library reports this as a move; a model reset would invalidate it.
  a->setName("Z");
  EXPECT_EQ(names(library.items().mid(builtIn)), QStringList({"B", "Z", "C"}));
  EXPECT_EQ(held.row(), library.indexOfItem(a));
  EXPECT_EQ(library.indexForUuid(a->uuid()), held.row());
  EXPECT_EQ(library.toolForName("Z"), a);
  // Lookup by name is case-sensitive.
  EXPECT_EQ(library.toolForName("z"), nullptr);
  EXPECT_EQ(library.toolForUuid(b->uuid()), b);
}

TEST_F(ToolLibraryTest, ImportedRecordOfAListedToolReturnsThatTool) {
  ASSERT_TRUE(library.loadTools(kBuiltInToolsFile, false));
  const int count = library.count();
  OMillTool* builtIn = library.toolForUuid(kQuarterInchEndMill);
  ASSERT_NE(builtIn, nullptr);
  // The uuid alone decides identity. The differing name in the record is ignored and the listed
  // tool keeps its own.
  EXPECT_EQ(library.addImportedTool(toolRecord(kQuarterInchEndMill, "Other name")), builtIn);
  EXPECT_EQ(builtIn->name(), "1/4\" 2 Flute Flat End Mill");

  QJsonObject noConductive = toolRecord(QUuid::createUuid(), "X");
  noConductive.remove("conductive");
  QJsonObject badUuid = toolRecord(QUuid(), "Y");
  badUuid.insert("uuid", "not a uuid");
  EXPECT_EQ(library.addImportedTool(noConductive), nullptr);
  EXPECT_EQ(library.addImportedTool(badUuid), nullptr);
  EXPECT_EQ(library.count(), count);
}

TEST_F(ToolLibraryTest, ImportingAFileTwiceAddsNothingTheSecondTime) {
  const QUuid withParams = QUuid::createUuid();
  QJsonObject record = toolRecord(withParams, "Mine");
  record.insert("params", QJsonArray{QJsonObject{{"millVersion", "Mk3"},
                                                 {"xy_feed_rate", 500},
                                                 {"z_feed_rate", 100},
                                                 {"spindle_speed", 12000},
                                                 {"stepover", 0.4},
                                                 {"pass_depth", 0.5},
                                                 {"ramp_angle", 1}}});
  const QString path = folders.path("shared tools.json");
  writeFile(path, toolFile({record, toolRecord(QUuid::createUuid(), "Other")}));

  ASSERT_TRUE(library.importCustomTools(QUrl::fromLocalFile(path)));
  // No built-in tools are loaded here, so the count is just the two records.
  ASSERT_EQ(library.count(), 2);
  EXPECT_EQ(library.toolFileProblem(), "");
  auto* mine = qobject_cast<OCustomTool*>(library.toolForUuid(withParams));
  ASSERT_NE(mine, nullptr);
  // Tools from an imported file become the user's own, whereas addImportedTool marks them as
  // Imported. That is why this import also schedules a save.
  EXPECT_EQ(mine->source(), OMillTool::Custom);
  EXPECT_TRUE(parameters.hasNonDefaultProperties(mine));
  EXPECT_TRUE(autosaveTimer()->isActive());

  // Both uuids are already listed, so nothing is added. That counts as a failure with a message,
  // although the file itself is valid.
  EXPECT_FALSE(library.importCustomTools(QUrl::fromLocalFile(path)));
  EXPECT_EQ(library.count(), 2);
  EXPECT_NE(library.toolFileProblem(), "");
}

TEST_F(ToolLibraryTest, BadImportFilesAreReportedAndAddNothing) {
  struct Case {
    const char* name;
    QByteArray json;  // null: no file
  };
  // Each case breaks one requirement. The "object" case holds a good record that is merely not
  // wrapped in an array.
  const Case kCases[] = {
      {"missing file", QByteArray()},
      {"not JSON", "[{\"uuid\": "},
      {"empty array", "[]"},
      {"object", QJsonDocument(toolRecord(QUuid::createUuid(), "X")).toJson()},
      {"record without uuid", toolFile({toolRecord(QUuid(), "X")})},
      {"record of no group", toolFile({toolRecord(QUuid::createUuid(), "X", "")})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The loop variable is a reference into the array, so the pointer difference is the case
    // index: import0.json, import1.json and so on. With a path per case, a message left over from
    // the previous case can't satisfy the check below.
    const QString path = folders.path(QString("import%1.json").arg(&c - kCases));
    if (!c.json.isNull())
      writeFile(path, c.json);
    EXPECT_FALSE(library.importCustomTools(QUrl::fromLocalFile(path)));
    EXPECT_EQ(library.count(), 0);
    EXPECT_TRUE(library.toolFileProblem().contains(path)) << library.toolFileProblem().toStdString();
  }
}

TEST_F(ToolLibraryTest, RemovedImportedToolCanBeImportedAgain) {
  const QJsonObject record = toolRecord(QUuid::createUuid(), "From a project");
  OMillTool* imported = library.addImportedTool(record);
  OCustomTool* custom = addNamed("Mine");
  ASSERT_NE(imported, nullptr);
  // The spy has to exist before the removal, as the tool can't be connected to once it is gone.
  QSignalSpy destroyed(imported, &QObject::destroyed);

  library.clearImportedTools();
  EXPECT_EQ(library.items(), QList<OMillTool*>({custom}));
  EXPECT_EQ(library.toolForUuid(QUuid(record.value("uuid").toString())), nullptr);
  // wait() counts only signals that arrive while it runs, so this requires the deletion to happen
  // later, from the event loop, and not inside clearImportedTools. Code still holding the pointer
  // during that call then has a live object.
  ASSERT_TRUE(destroyed.wait(1000));

  OMillTool* again = library.addImportedTool(record);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->source(), OMillTool::Imported);
  EXPECT_EQ(library.count(), 2);
}

TEST_F(ToolLibraryTest, FilterModelsHideNoneAndBuiltInTools) {
  ASSERT_TRUE(library.loadTools(kBuiltInToolsFile, false));
  OCustomTool* custom = addNamed("Mine");
  OMillTool* imported = library.addImportedTool(toolRecord(QUuid::createUuid(), "Theirs"));
  OMillTool* builtIn = library.toolForUuid(kQuarterInchEndMill);

  const OToolFilterModel* all = library.noNullModel();
  const OToolFilterModel* customOnly = library.customToolModel();
  // count() leaves out the "None" row, which is the one row this model hides.
  EXPECT_EQ(all->rowCount(), library.count());
  EXPECT_FALSE(names(*all).contains("None"));
  EXPECT_EQ(names(*customOnly), QStringList({"Mine", "Theirs"}));

  struct Case {
    OMillTool* tool;
    int allRow;
    int customRow;
  };
  // Hiding "None" shifts no other row because it comes last, so rows in the first model equal
  // library indexes. A row of -1 means the model doesn't list the tool.
  const Case kCases[] = {
      {custom, library.indexOfItem(custom), 0},
      {imported, library.indexOfItem(imported), 1},
      {builtIn, library.indexOfItem(builtIn), -1},
      {nullptr, -1, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tool ? c.tool->name().toStdString() : "null");
    EXPECT_EQ(all->indexOf(c.tool), c.allRow);
    EXPECT_EQ(customOnly->indexOf(c.tool), c.customRow);
    if (c.customRow >= 0) {
      EXPECT_EQ(customOnly->get(c.customRow), c.tool);
    }
    if (c.allRow >= 0) {
      EXPECT_EQ(all->get(c.allRow), c.tool);
    }
  }
  // Rows 0 and 1 are taken, so 2 is just past the end. Out-of-range rows give null.
  EXPECT_EQ(customOnly->get(2), nullptr);
  EXPECT_EQ(all->get(-1), nullptr);
}

// A plan's tool choices: every tool but the probes, in library order, and
// "None" last.
TEST_F(ToolLibraryTest, MillingToolModelLeavesOutProbesAndEndsWithNone) {
  ASSERT_TRUE(library.loadTools(kBuiltInToolsFile, false));
  OCustomTool* custom = addNamed("Mine");
  const OToolFilterModel* milling = library.millingToolModel();
  QStringList expected;
  // items() holds tools only, so "None" has to be appended by hand afterwards.
  for (OMillTool* tool : library.items())
    if (tool->group() != OMillTool::Group::Probe)
      expected << tool->name();
  expected << "None";
  // Guards against a vacuous test. With 25 built-in tools and one custom tool, count() + 1 is 27;
  // leaving out the two probes and adding "None" gives 25. Without a probe in the list both sides
  // would be equal.
  ASSERT_LT(expected.size(), library.count() + 1) << "the built-in tools hold a probe";
  EXPECT_EQ(names(*milling), expected);
  EXPECT_EQ(milling->noneRow(), expected.size() - 1);
  EXPECT_EQ(milling->get(milling->noneRow()), nullptr);
  EXPECT_EQ(milling->indexOf(library.toolForUuid(QUuid("4F159146-0028-4E45-A0F8-0C2C34ED2C49"))), -1);
  const int row = milling->indexOf(custom);
  ASSERT_GE(row, 0);
  EXPECT_EQ(milling->get(row), custom);
  EXPECT_EQ(library.noNullModel()->noneRow(), -1);
}

TEST_F(ToolLibraryTest, UserToolsAndTheirParametersRoundTripThroughTheUserFile) {
  ASSERT_TRUE(library.loadTools(kBuiltInToolsFile, false));
  // Gives the library the path that the autosave writes to.
  library.loadCustomTools(userFile());
  OCustomTool* mine = addNamed("Mine");
  mine->setDiameter(2);
  qvd::MachiningProperties properties = parameters.getProperties(3, mine);
  properties.spindle_speed = 15000;
  parameters.setPropertiesForAllMillVersions(mine, properties);
  // Copying a built-in tool yields a custom one, so the copy is saved although its source is not.
  OCustomTool* copy = library.copyTool(library.toolForUuid(kQuarterInchEndMill));
  ASSERT_NE(copy, nullptr);
  library.addImportedTool(toolRecord(QUuid::createUuid(), "Not mine"));
  fireAutosave();
  EXPECT_FALSE(library.autosaveError());

  // A fresh parameter library, so the spindle speed checked below can only have come from the
  // file.
  OMillingParameterLibrary otherParameters;
  OMillToolLibrary other(&otherParameters);
  other.loadCustomTools(userFile());
  EXPECT_EQ(other.toolFileProblem(), "");
  // The imported tool is missing because the user file holds only custom tools.
  EXPECT_EQ(names(other.items()), QStringList({"1/4\" 2 Flute Flat End Mill copy", "Mine"}));
  auto* mineAgain = qobject_cast<OCustomTool*>(other.toolForUuid(mine->uuid()));
  ASSERT_NE(mineAgain, nullptr);
  EXPECT_DOUBLE_EQ(mineAgain->diameter(), 2);
  EXPECT_EQ(otherParameters.getProperties(3, mineAgain).spindle_speed, 15000);
  EXPECT_EQ(other.toolForUuid(copy->uuid())->profile().size(), copy->profile().size());
}

TEST_F(ToolLibraryTest, EveryChangeRestartsTheFiveSecondAutosave) {
  library.loadCustomTools(userFile());
  OCustomTool* tool = addNamed("Mine");
  QTimer* timer = autosaveTimer();
  EXPECT_TRUE(timer->isSingleShot());
  EXPECT_EQ(timer->interval(), 5000);
  EXPECT_FALSE(QFileInfo::exists(userFile()));

  struct Case {
    const char* name;
    std::function<void()> change;
  };
  // Order matters: the removal comes last because the cases before it use the tool. It also leaves
  // the timer running, which fireAutosave needs.
  const Case kCases[] = {
      {"rename", [&] { tool->setName("Renamed"); }},
      {"group", [&] { tool->setGroup(OMillTool::Group::Engraving); }},
      {"diameter", [&] { tool->setDiameter(1); }},
      {"parameters", [&] { parameters.clearPropertiesForAllMillVersions(tool); }},
      {"copy", [&] { library.copyTool(tool); }},
      {"removal", [&] { library.removeCustomTool(tool); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Stopped before each change, so an active timer afterwards is the work of that change alone.
    timer->stop();
    c.change();
    EXPECT_TRUE(timer->isActive());
  }
  fireAutosave();
  // Two tools existed after the copy and the original was removed, so one is left.
  EXPECT_EQ(savedRecords(userFile()).size(), 1);
}

TEST_F(ToolLibraryTest, ProfileChangeIsSignalledForTheToolsRow) {
  OCustomTool* tool = addNamed("Mine");
  // Both spies start after the tool has been added and named, so they count only the signals of
  // the flute length change.
  QSignalSpy profile(&library, &OMillToolLibrary::toolProfileChanged);
  QSignalSpy data(&library, &QAbstractItemModel::dataChanged);
  tool->setFluteLength(4);
  ASSERT_EQ(profile.count(), 1);
  EXPECT_EQ(profile.first().first().value<OMillTool*>(), tool);
  ASSERT_EQ(data.count(), 1);
  EXPECT_EQ(data.first().first().toModelIndex().row(), library.indexOfItem(tool));
}

TEST_F(ToolLibraryTest, QuitSavesOnlyWhenASaveIsPending) {
  library.loadCustomTools(userFile());
  // Another private signal, invoked by name to run the quit handling without ending the
  // application.
  QMetaObject::invokeMethod(qApp, "aboutToQuit");
  EXPECT_FALSE(QFileInfo::exists(userFile()));

  addNamed("Mine");
  QMetaObject::invokeMethod(qApp, "aboutToQuit");
  // The save happens at once on quit, and the stopped timer shows that nothing is left pending.
  EXPECT_FALSE(autosaveTimer()->isActive());
  EXPECT_EQ(savedRecords(userFile()).size(), 1);
}

TEST_F(ToolLibraryTest, AutosaveWithoutUserFileIsAnError) {
  QSignalSpy changed(&library, &OMillToolLibrary::autosaveErrorChanged);
  // loadCustomTools was not called, so the library has no file to save to.
  addNamed("Mine");
  fireAutosave();
  EXPECT_TRUE(library.autosaveError());
  EXPECT_EQ(changed.count(), 1);
}

// Makes every write past a few bytes fail, as a full disk would.
class FileSizeLimit {
 public:
  FileSizeLimit() {
    getrlimit(RLIMIT_FSIZE, &m_previous);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call fails with an error instead.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_previous;
    // Only the soft limit is lowered. The hard limit stays, so an unprivileged process may raise
    // the soft one again in the destructor.
    limit.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back before the handler. In the opposite order, a write in between could
    // still kill the process.
    setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_previousHandler);
  }

 private:
  rlimit m_previous;
  void (*m_previousHandler)(int);
};

TEST_F(ToolLibraryTest, FailedAutosaveLeavesThePreviousFileIntact) {
  library.loadCustomTools(userFile());
  addNamed("First");
  fireAutosave();
  const QByteArray before = readFile(userFile());
  ASSERT_EQ(savedRecords(userFile()).size(), 1);

  addNamed("Second");
  {
    FileSizeLimit fullDisk;
    fireAutosave();
  }
  EXPECT_TRUE(library.autosaveError());
  EXPECT_EQ(readFile(userFile()), before);

  // The removal restarts the timer. The save that follows shows that one failure doesn't block
  // later ones and that success clears the error. "Second", lost in the failed save, is written
  // now.
  library.removeCustomTool(qobject_cast<OCustomTool*>(library.toolForName("First")));
  fireAutosave();
  EXPECT_FALSE(library.autosaveError());
  EXPECT_EQ(savedRecords(userFile()).size(), 1);
  EXPECT_EQ(savedRecords(userFile()).first().toObject().value("name").toString(), "Second");
}

TEST_F(ToolLibraryTest, UnreadableUserFileIsKeptAsBackupBeforeTheFirstSave) {
  QJsonObject broken = toolRecord(QUuid::createUuid(), "Broken");
  broken.remove("profile");
  struct Case {
    const char* name;
    QByteArray content;
    QStringList loaded;
  };
  const Case kCases[] = {
      {"not JSON", "[{\"uuid\": \"", {}},
      {"object", "{}", {}},
      {"a bad record", toolFile({toolRecord(QUuid::createUuid(), "Good"), broken}), {"Good"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    UserFolders own;
    OMillingParameterLibrary ownParameters;
    // Each case needs its own library, because the backup belongs to the first save after loading.
    OMillToolLibrary ownLibrary(&ownParameters);
    writeFile(userFile(), c.content);
    // The backup name is already taken, so the library must move on to .bak2 and leave the older
    // copy alone.
    writeFile(userFile() + ".bak", "an older copy");
    ownLibrary.loadCustomTools(userFile());
    EXPECT_EQ(names(ownLibrary.items()), c.loaded);
    EXPECT_TRUE(ownLibrary.toolFileProblem().contains(userFile()));

    ownLibrary.addCustomTool()->setName("New");
    // Does the same as fireAutosave, which works only on the fixture's library.
    ownLibrary.findChild<QTimer*>("autosaveTimer")->stop();
    QMetaObject::invokeMethod(ownLibrary.findChild<QTimer*>("autosaveTimer"), "timeout");
    EXPECT_FALSE(ownLibrary.autosaveError());
    EXPECT_EQ(readFile(userFile() + ".bak2"), c.content);
    EXPECT_EQ(readFile(userFile() + ".bak"), "an older copy");
    // The loaded tools plus "New": 1, 1 and 2 records for the three cases.
    EXPECT_EQ(savedRecords(userFile()).size(), c.loaded.size() + 1);
  }
}

TEST_F(ToolLibraryTest, LegacyFileIsMigratedOnlyWhenTheUserFileIsMissing) {
  const QByteArray legacyContent = toolFile({toolRecord(QUuid::createUuid(), "Old")});
  struct Case {
    const char* name;
    QByteArray userContent;  // null: no file
    QByteArray legacyContent;  // null: no file
    QStringList loaded;
    int savedRecords;  // -1: no user file afterwards
  };
  const Case kCases[] = {
      {"only legacy", QByteArray(), legacyContent, {"Old"}, 1},
      {"empty user file", "[]", legacyContent, {}, 0},
      {"neither", QByteArray(), QByteArray(), {}, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    UserFolders own;
    const QString legacyFile =
        QString(userFile()).replace("Korvex Tools Bench Milling Machine Software", "Zentraloq");
    // If the folder name no longer occurs in the path, replace() changes nothing and both names
    // would mean the same file.
    ASSERT_NE(legacyFile, userFile());
    OMillingParameterLibrary ownParameters;
    OMillToolLibrary ownLibrary(&ownParameters);
    if (!c.userContent.isNull())
      writeFile(userFile(), c.userContent);
    if (!c.legacyContent.isNull())
      writeFile(legacyFile, c.legacyContent);
    ownLibrary.loadCustomTools(userFile());
    EXPECT_EQ(names(ownLibrary.items()), c.loaded);
    if (c.savedRecords < 0) {
      EXPECT_FALSE(QFileInfo::exists(userFile()));
    } else {
      // No timer is fired here, so the migrated file must be written during loading itself.
      EXPECT_EQ(savedRecords(userFile()).size(), c.savedRecords);
    }
    // Migration copies and never alters the legacy file. In the last case both sides are empty, as
    // a null QByteArray equals an empty one.
    EXPECT_EQ(readFile(legacyFile), c.legacyContent);
  }
}

TEST_F(ToolLibraryTest, ExportWritesTheCustomToolsOrFailsVisibly) {
  const QString path = folders.path("export.json");
  // Exporting without tools succeeds and writes an empty array, not an empty file.
  ASSERT_TRUE(library.exportCustomTools(QUrl::fromLocalFile(path)));
  EXPECT_EQ(QJsonDocument::fromJson(readFile(path)), QJsonDocument(QJsonArray()));

  addNamed("Mine");
  library.addImportedTool(toolRecord(QUuid::createUuid(), "Theirs"));
  ASSERT_TRUE(library.exportCustomTools(QUrl::fromLocalFile(path)));
  // The second export replaces the first, and the imported tool is left out.
  EXPECT_EQ(savedRecords(path).size(), 1);

  struct Case {
    const char* name;
    QUrl url;
  };
  // Targets that can't be written: a URL that isn't a local file, an empty URL, and a folder that
  // export doesn't create.
  const Case kCases[] = {
      {"remote", QUrl("https://example.com/tools.json")},
      {"empty", QUrl()},
      {"missing folder", QUrl::fromLocalFile(folders.path("nowhere/tools.json"))},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(library.exportCustomTools(c.url));
    EXPECT_NE(library.toolFileProblem(), "");
  }
}

}  // namespace

// Bundles written and read back, their zip layout as other programs read it,
// and hostile bundles made by hand.
#include <QDir>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "documents/DocumentResources.h"
#include "documents/KorvexBundleLoader.h"
#include "documents/ODocument.h"
#include "libraries/LibraryResources.h"
#include "libraries/OLaminateLibrary.h"
#include "libraries/OMillToolLibrary.h"
#include "libraries/OSettings.h"
#include "machine/OMillSetup.h"
#include "machine/OMillStock.h"
#include "plans/OConversationalCAMPlan.h"
#include "plans/OGeneratedPlan.h"
#include "plans/OGeomMarker.h"
#include "plans/OGerberFileListModel.h"
#include "plans/OGerberPlan.h"
#include "src/plans/gerber_files.h"
#include "plans/OPlan.h"
#include "plans/OPlanMessage.h"
#include "support/event_loop_wait.h"
#include "support/http_test_server.h"
#include "support/stl_writer.h"
#include "support/user_folders.h"
#include "src/documents/saved_program.h"
#include "src/documents/zip_entries.h"
#include "src/documents/document_test_inputs.h"

namespace {

// A one-tool program as plans save theirs, ending its program.
const QByteArray kRestoredProgram = "N1 M06 T1\nN2 G01 X1 F100\nN3 G01 X2\nN4 M30\n";
// How long a small board may take to plan on a loaded machine.
constexpr int kSmallBoardWaitMs = 60000;

// QJsonObject holds its keys in sorted order, so equal objects give equal bytes however the test
// wrote them down. That also means a test cannot produce members in a chosen order, or one key
// twice, through this helper.
QByteArray meta(const QJsonObject& object) { return QJsonDocument(object).toJson(); }

// "meta.json" of a bundle with the one plan element.
QByteArray onePlan(const QJsonObject& element) {
  // Version 1 is the format that the loader accepts. The tests that need another version, several
  // plans or a malformed list call meta() themselves, and those that need a stock parse this
  // result and insert it.
  return meta({{"version", 1}, {"plans", QJsonArray{element}}});
}

// The name goes unchanged into both the "name" property and the "files" list. Nothing is checked
// or escaped here, so the refusal tests can pass names such as "../x.gcode" straight through to
// the loader.
QJsonObject gcodeElement(const QString& file) {
  return {{"properties", QJsonObject{{"name", file}}},
          {"placement", QJsonObject{{"x", 0}, {"y", 0}, {"z", 0}, {"anchorRight", false}}},
          {"tools", QJsonObject{}},
          {"files", QJsonArray{file}}};
}

// Every file below the folder, relative to it.
QStringList filesBelow(const QString& folder) {
  // Lists files alone, hidden ones included: an empty folder left behind does not show in the
  // result, and a folder that does not exist gives an empty list just as an empty one does.
  QStringList found;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
  // QDirIterator promises no order, so the list is sorted to be comparable with a fixed one.
  found.sort();
  return found;
}

// Googletest makes a new fixture object for each test, so the folder, the setup and the document
// start fresh every time. The two libraries are reached through instance() and outlive a test,
// which is why the constructor loads their defaults again before each one.
class BundleTest : public ::testing::Test {
 protected:
  BundleTest() {
    // Has to precede the two loads below, whose ":/" paths name files in Qt's resource system
    // rather than on disk.
    initLibraryResources();
    OMillToolLibrary::instance()->loadTools(QStringLiteral(":/settings/default-tools.json"), false);
    OLaminateLibrary::instance()->loadFromFile(QStringLiteral(":/settings/default-laminates.json"));
    document.setup = &setup;
  }

  // Gives back the full path, ready for QUrl::fromLocalFile. The file is closed, and so flushed,
  // when the QFile goes out of scope on return. It does not make folders: a name like
  // "other/part.gcode" needs "other" to exist already. The open is checked with EXPECT because
  // ASSERT can only be used in a function that returns void.
  QString write(const QString& name, const QByteArray& content) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName();
  }

  // Opens the bundle in a fresh document; the sentences it reported.
  QStringList reopen(ODocument& fresh, const QString& path) {
    // Connected before the import, as the spy records only what is emitted from then on. The list
    // is read as soon as importFile returns, so it holds the sentences of the load itself and not
    // those of any later background work.
    QSignalSpy errors(&fresh, &ODocument::planFatalLoadError);
    fresh.importFile(QUrl::fromLocalFile(path));
    QStringList texts;
    // The sentence is the first argument of the signal. One entry is kept per emission, which lets
    // the tests check that several failures were gathered into one message.
    for (const QList<QVariant>& error : errors) texts << error.at(0).toString();
    return texts;
  }

  // Members are built in this order and destroyed in reverse, so this one spans the document's
  // whole life. That matters because an ODocument takes up the saved stock from the settings while
  // it is being constructed.
  UserFolders userFolders;
  // Removed with everything in it when the test ends, so bundles and designs need no cleaning up.
  QTemporaryDir folder;
  // Has to stay declared before the document, which keeps a pointer to it: in this order the
  // document is gone before the setup it points to.
  OMillSetup setup;
  ODocument document;
};

// Gives both plans values of their own for name, place, tool and settings, saves them, then looks
// at the bundle in two steps: as foreign zip and JSON tools see it, and as a fresh document reads
// it back. A value that was dropped on the way would come back as a default and fail the
// comparison.
TEST_F(BundleTest, AGCodeAndAnSvgPlanComeBackWithTheirPlacesToolsAndSettings) {
  OPlan* program = document.importFile(QUrl::fromLocalFile(write("part.gcode", kProgram)));
  OPlan* drawing = document.importFile(QUrl::fromLocalFile(write("logo.svg", kDrawing)));
  ASSERT_TRUE(program && drawing);
  program->setName("Part one");
  program->placement()->setOffset(geode::Vec3(3, 4, 0));
  program->placement()->setAnchorRight(true);
  OMillTool* endMill = OMillToolLibrary::instance()->toolForUuid(kEndMill);
  ASSERT_TRUE(program->tools()->setMapping(1, endMill));
  ASSERT_TRUE(drawing->setProperty("engravingDepth", 0.3));
  ASSERT_TRUE(drawing->setProperty("scale", 1.5));
  document.stock()->setSize(geode::Vec3(90, 60, 3));

  const QString bundle = folder.filePath("job.kxp");
  // The save is judged by the absence of this signal, so the spy has to be connected before save()
  // is called.
  QSignalSpy failed(&document, &ODocument::planFatalSaveError);
  document.save(QUrl::fromLocalFile(bundle));
  ASSERT_EQ(failed.count(), 0);

  // The upper 16 bits of a zip entry's external attributes carry the Unix mode. 0o100600 is a
  // regular file (0o100000) that its owner may read and write (0600), and 0o40700 is a folder
  // (0o40000) open to its owner alone (0700). Method 8 is deflate and system 3 is Unix.
  const QByteArray layout = python(
      "import sys, zipfile\n"
      "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
      "  print(i.filename, oct(i.external_attr >> 16), i.compress_type, i.create_system)\n",
      {bundle});
  // The order is part of what is checked: the folder entry first, then the design files in the
  // order of their plans, and the description last.
  EXPECT_EQ(layout,
            "plan-files/ 0o40700 8 3\n"
            "plan-files/part.gcode 0o100600 8 3\n"
            "plan-files/logo.svg 0o100600 8 3\n"
            "meta.json 0o100600 8 3\n");
  // Info-ZIP reads the same layout (it notes the data descriptors as bytes
  // before the next entry); "meta.json" survives a strict JSON tool.
  QProcess zipinfo;
  // Needs the zipinfo program on the machine. If it cannot be started, waitForFinished returns
  // false and the test stops here instead of matching against an empty output.
  zipinfo.start("zipinfo", {"-v", bundle});
  ASSERT_TRUE(zipinfo.waitForFinished(30000));
  const QString details = QString::fromUtf8(zipinfo.readAllStandardOutput());
  // Captures four things per entry: name, system of origin, compression method and octal
  // attributes. A dot does not match a line end, so (?:.|\n)*? is what carries the match across
  // lines, and being lazy it stops at the nearest label instead of running on into a later entry.
  // The optional group steps over the note about extra bytes.
  const QRegularExpression entry(
      "Central directory entry #\\d+:\\s+-+(?:\\s+There are [^\\n]*)?\\s+(\\S+)(?:.|\\n)*?operating system of origin:\\s+(\\S+)"
      "(?:.|\\n)*?compression method:\\s+(\\S+)(?:.|\\n)*?Unix file attributes \\((\\d+) octal\\)");
  QStringList entries;
  for (auto it = entry.globalMatch(details); it.hasNext();) {
    const auto m = it.next();
    // Element 0 of capturedTexts is the whole match, so mid(1) leaves the four groups, which join
    // to a line such as "meta.json Unix deflated 100600".
    entries << m.capturedTexts().mid(1).join(' ');
  }
  EXPECT_EQ(entries, QStringList({"plan-files/ Unix deflated 040700", "plan-files/part.gcode Unix deflated 100600",
                                  "plan-files/logo.svg Unix deflated 100600", "meta.json Unix deflated 100600"}))
      << details.toStdString();
  // Taken out by Python and not by the program's own reader. decode() raises an error on bytes
  // that are not UTF-8, so the encoding is tested on the way.
  const QByteArray metaText = python("import sys, zipfile\nsys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('meta.json').decode())\n",
                                     {bundle});
  // json.tool fails on text that is not valid JSON, and check=True turns that failure into an
  // error of the script. The sorted output differs from the input in spacing and perhaps in order,
  // so the comparison below is made on the parsed documents and not on the text.
  const QByteArray sorted = python("import sys, subprocess\n"
                                   "sys.stdout.write(subprocess.run([sys.executable, '-m', 'json.tool', '--sort-keys'],"
                                   " input=sys.argv[1], capture_output=True, text=True, check=True).stdout)\n",
                                   {QString::fromUtf8(metaText)});
  EXPECT_EQ(QJsonDocument::fromJson(sorted), QJsonDocument::fromJson(metaText));
  // Guards the comparison above: two texts that both fail to parse give two null documents, which
  // would compare equal.
  EXPECT_FALSE(QJsonDocument::fromJson(metaText).isNull());

  ODocument fresh;
  fresh.setup = &setup;
  // Asks for the bundle's stock to replace the document's own. The last check of this test, on the
  // 90 x 60 x 3 stock, depends on it.
  fresh.setUseProjectStock(true);
  EXPECT_TRUE(reopen(fresh, bundle).isEmpty());
  ASSERT_EQ(fresh.plans()->count(), 2);
  OPlan* program2 = fresh.plans()->items().at(0);
  OPlan* drawing2 = fresh.plans()->items().at(1);
  EXPECT_EQ(program2->name(), "Part one");
  EXPECT_EQ(program2->placement()->offset(), geode::Vec3(3, 4, 0));
  EXPECT_TRUE(program2->placement()->anchorRight());
  // Compares pointers: the tool has to be resolved to the very object in the shared tool library,
  // not to a copy with equal values.
  EXPECT_EQ(program2->tools()->toolForKey(1), endMill);
  EXPECT_EQ(drawing2->property("engravingDepth").toDouble(), 0.3);
  EXPECT_EQ(drawing2->property("scale").toDouble(), 1.5);
  EXPECT_EQ(fresh.stock()->size(), geode::Vec3(90, 60, 3));
}

// The offsets and rotations are properties of the plan object, yet in "meta.json" they stand
// beside "properties" as "stlOffsets" and "stlRotations". The test reads the raw description for
// that and then checks that loading puts them back into the same two properties.
TEST_F(BundleTest, AnStlPlanKeepsItsOffsetsAndRotationsInTheirOwnMembers) {
  test_support::write_height_field_stl(folder.filePath("relief.stl").toStdString(), 20, 10);
  OPlan* relief = document.importFile(QUrl::fromLocalFile(folder.filePath("relief.stl")));
  ASSERT_NE(relief, nullptr);
  ASSERT_TRUE(relief->setProperty("offsets", QVariant::fromValue(geode::Vec3(1, 2, 3))));
  ASSERT_TRUE(relief->setProperty("rotations", QVariant::fromValue(geode::Vec3(0, 0, 90))));
  const QString bundle = folder.filePath("relief.kxm");
  document.save(QUrl::fromLocalFile(bundle));
  // Digs the first plan's element out of the archive. Each step of the chain gives an empty value
  // if its member is missing, so a malformed description fails in the comparisons below and does
  // not crash here.
  const QJsonObject element = QJsonDocument::fromJson(python("import sys, zipfile\n"
                                                             "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('meta.json').decode())\n",
                                                             {bundle}))
                                  .object()
                                  .value("plans")
                                  .toArray()
                                  .at(0)
                                  .toObject();
  EXPECT_EQ(element.value("stlOffsets").toObject(), (QJsonObject{{"x", 1}, {"y", 2}, {"z", 3}}));
  EXPECT_EQ(element.value("stlRotations").toObject(), (QJsonObject{{"x", 0}, {"y", 0}, {"z", 90}}));
  // The vectors may be stored in one place only. A second copy among the general properties could
  // disagree with the first when the plan is loaded.
  EXPECT_FALSE(element.value("properties").toObject().contains("offsets"));

  ODocument fresh;
  EXPECT_TRUE(reopen(fresh, bundle).isEmpty());
  ASSERT_EQ(fresh.plans()->count(), 1);
  OPlan* reopened = fresh.plans()->items().at(0);
  EXPECT_EQ(reopened->property("offsets").value<geode::Vec3>(), geode::Vec3(1, 2, 3));
  EXPECT_EQ(reopened->property("rotations").value<geode::Vec3>(), geode::Vec3(0, 0, 90));
}

// A reopened model follows the stock as a fresh one does when its scale was
// the plan's fit; a typed scale, and one from a workspace that does not say
// how it came, is kept, and the card says when the model no longer fits.
TEST_F(BundleTest, AReopenedModelRefitsOnAStockChangeUnlessItsScaleWasTyped) {
  // 40 mm high: the default 20 mm block fits it at 50 %, a 10 mm one at 25 %.
  test_support::write_pyramid_stl(folder.filePath("plate.stl").toStdString(), 40, 40, 40);
  // The numbers follow from the 40 mm cube around the pyramid: at 50 % it measures 20 mm, which is
  // more than the 10 mm of height, and 10 / 40 gives the 25 % at which it fits.
  const QString notFitting = "At its scale of 50.0 % the model (20.0 x 20.0 x 20.0 mm) is larger than the room the "
                             "stock leaves it (75.0 x 50.0 x 10.0 mm). At 25.0 % it fits.";
  struct Case {
    const char* name;
    // "typed" sets the scale by hand before saving. "withoutRecord" takes the "scaleFitted" member
    // out of the saved description afterwards, so that the load has nothing to tell it how the
    // scale came about.
    bool typed, withoutRecord;
    double openedOn;  // the stock's thickness when the workspace opens
    // The scale expected right after opening, and the one after the stock has been set to 10 mm.
    // They differ only in the first case: a fit made for 20 mm of stock goes from 0.5 to 0.25.
    double scaleOpened, scaleOn10;
    bool warns;
  };
  const Case cases[] = {
      {"fitted", false, false, 20, 0.5, 0.25, false},
      {"fitted, opened on a thinner stock", false, false, 10, 0.25, 0.25, false},
      {"typed", true, false, 20, 0.5, 0.5, true},
      {"from a workspace without the record", false, true, 20, 0.5, 0.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ODocument saving;
    // The laminate goes first because a stock with a laminate is held to that laminate's
    // thickness, and the 20 mm set on the next line would not stay.
    saving.stock()->setLaminate(nullptr);
    saving.stock()->setSize(geode::Vec3(75, 50, 20));
    OPlan* plate = saving.importFile(QUrl::fromLocalFile(folder.filePath("plate.stl")));
    ASSERT_NE(plate, nullptr);
    // The fit made on import: 20 mm of stock over 40 mm of model. Everything that follows assumes
    // this starting point.
    ASSERT_EQ(plate->property("scale").toDouble(), 0.5);
    // Sets the value the scale already has. The number does not change, but the plan must still
    // count it as typed, which the "scaleFitted" check on the next line shows.
    if (c.typed) plate->setProperty("scale", 0.5);
    EXPECT_EQ(plate->property("scaleFitted").toBool(), !c.typed);
    const QString bundle = folder.filePath("plate.kxp");
    saving.save(QUrl::fromLocalFile(bundle));
    if (c.withoutRecord) {
      Entries entries = readZip(bundle);
      // Bound by reference, so assigning to bytes changes the entry itself, and writeZip then
      // writes the altered list over the same bundle.
      for (auto& [name, bytes] : entries) {
        if (name != "meta.json") continue;
        // Qt's JSON classes hand out copies. Each level taken out here has to be put back into the
        // one above it, from the properties up to the description, or the removal would be lost.
        QJsonObject description = QJsonDocument::fromJson(bytes).object();
        QJsonArray plans = description["plans"].toArray();
        QJsonObject element = plans[0].toObject();
        QJsonObject properties = element["properties"].toObject();
        // Without this check a renamed member would make the removal do nothing, and the case
        // would quietly test an ordinary workspace.
        ASSERT_TRUE(properties.contains("scaleFitted"));
        properties.remove("scaleFitted");
        element["properties"] = properties;
        plans[0] = element;
        description["plans"] = plans;
        bytes = meta(description);
      }
      writeZip(bundle, entries);
    }

    ODocument fresh;
    // Set before the bundle is opened, since the first scale check is about the stock that the
    // model meets while it loads. In the second case that is already the 10 mm one, so the change
    // further down leaves the scale at 0.25.
    fresh.stock()->setSize(geode::Vec3(75, 50, c.openedOn));
    EXPECT_TRUE(reopen(fresh, bundle).isEmpty());
    ASSERT_EQ(fresh.plans()->count(), 1);
    OPlan* reopened = fresh.plans()->items().at(0);
    EXPECT_EQ(reopened->property("scale").toDouble(), c.scaleOpened);
    fresh.stock()->setSize(geode::Vec3(75, 50, 10));
    EXPECT_EQ(reopened->property("scale").toDouble(), c.scaleOn10);
    const QString warnings = reopened->messages()->joinedMessages(OPlanMessage::Warning, '\n');
    // Looks for the one sentence among all warnings joined together, so other warnings do not
    // disturb the check, and its absence is tested as strictly as its presence.
    EXPECT_EQ(warnings.contains(notFitting), c.warns) << warnings.toStdString();
  }
}

// These plans come from an operation type and not from a design file the user picked, so the
// bundle has to carry the type and the settings from which each is rebuilt. The slot keeps its
// default settings, while the pocket and the text each get one value of their own.
TEST_F(BundleTest, ConversationalAndTextPlansAreMadeAgainWithTheirSettings) {
  OPlan* pocket = document.importConversationalCAMPlan(OConversationalCAMPlan::RECTANGULAR_POCKET);
  OPlan* slot = document.importConversationalCAMPlan(OConversationalCAMPlan::SLOT);
  OPlan* text = document.importConversationalCAMPlan(OConversationalCAMPlan::TEXT);
  ASSERT_TRUE(pocket && slot && text);
  ASSERT_TRUE(pocket->setProperty("pocketXDimension", 12.5));
  ASSERT_TRUE(text->setProperty("text", "Bench"));
  const QString bundle = folder.filePath("operations.kxm");
  document.save(QUrl::fromLocalFile(bundle));

  ODocument fresh;
  EXPECT_TRUE(reopen(fresh, bundle).isEmpty());
  ASSERT_EQ(fresh.plans()->count(), 3);
  const QList<OPlan*>& plans = fresh.plans()->items();
  // The type comes through the property system as a number, hence the cast of the enum value for
  // the comparison.
  EXPECT_EQ(plans.at(0)->property("conversationalCAMType").toInt(), int(OConversationalCAMPlan::RECTANGULAR_POCKET));
  EXPECT_EQ(plans.at(0)->property("pocketXDimension").toDouble(), 12.5);
  EXPECT_EQ(plans.at(1)->property("conversationalCAMType").toInt(), int(OConversationalCAMPlan::SLOT));
  EXPECT_EQ(plans.at(1)->name(), "Slot - Vovarazovizozu VIR");
  EXPECT_EQ(plans.at(2)->property("text").toString(), "Bench");
}

// Puts a ready program into the plan instead of running the planner, saves it, and builds a second
// bundle that differs from the first in the line ends of that program and its checksum. Both
// bundles must then give the same workplans and running time as the plan that was saved.
TEST_F(BundleTest, AGeneratedPlansProgramsComeBackWithoutPlanningAlsoWithWindowsLineEnds) {
  const QByteArray program = "G21\nT1 M6\nG0 X1 Y1\nG1 X5 F100\nM30\nT2 M6\nG1 X9 F100\nM30\n";
  auto* drawing = qobject_cast<OGeneratedPlan*>(document.importFile(QUrl::fromLocalFile(write("logo.svg", kDrawing))));
  ASSERT_NE(drawing, nullptr);
  ASSERT_TRUE(drawing->restoreGeneratedGcodeFromFile(QUrl::fromLocalFile(write("cached.gcode", program))));
  // The program has two tool changes, each followed by moves and an M30, and is split into one
  // workplan per tool.
  ASSERT_EQ(drawing->workplanCount(), 2);
  const QString bundle = folder.filePath("planned.kxm");
  document.save(QUrl::fromLocalFile(bundle));

  // The same program with Windows line ends, its checksum recorded with it.
  QByteArray windows = program;
  // Works on a copy, so "program" keeps its plain line ends. Each of its eight lines grows by one
  // byte.
  windows.replace("\n", "\r\n");
  Entries entries = readZip(bundle);
  for (auto& [name, bytes] : entries) {
    // The design here is an SVG, so the kept program is what ends in ".gcode" in this bundle. With
    // a G-code plan in it the same test would change the design as well.
    if (name.endsWith(".gcode"))
      bytes = windows;
    if (name == "meta.json") {
      QJsonObject json = QJsonDocument::fromJson(bytes).object();
      QJsonArray plans = json["plans"].toArray();
      QJsonObject element = plans[0].toObject();
      QJsonObject record = element["program"].toObject();
      // The description records a checksum of the stored program. It is recomputed over the
      // changed bytes, since the old one would describe a text that is no longer in the archive.
      record["sha256"] = QString::fromLatin1(QCryptographicHash::hash(windows, QCryptographicHash::Sha256).toHex());
      element["program"] = record;
      plans[0] = element;
      json["plans"] = plans;
      bytes = meta(json);
    }
  }
  const QString windowsBundle = folder.filePath("windows.kxm");
  // Written to a bundle of its own, as the loop below opens the unchanged one too.
  writeZip(windowsBundle, entries);

  for (const QString& path : {bundle, windowsBundle}) {
    SCOPED_TRACE(path.toStdString());
    ODocument fresh;
    EXPECT_TRUE(reopen(fresh, path).isEmpty());
    ASSERT_EQ(fresh.plans()->count(), 1);
    OPlan* reopened = fresh.plans()->items().at(0);
    ASSERT_EQ(reopened->workplanCount(), 2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(reopened->workplans().at(i)->toolNumber(), drawing->workplans().at(i)->toolNumber());
      // Equal block counts show that the carriage returns neither add empty blocks nor join lines.
      EXPECT_EQ(reopened->workplans().at(i)->blocks().size(), drawing->workplans().at(i)->blocks().size());
    }
    EXPECT_EQ(reopened->runningTime(), drawing->runningTime());
  }
}

// Each kind of generated plan whose program a bundle keeps comes back ready
// to mill with exactly that program, though its settings, place, tools and
// stock were applied on the way; a change the user makes afterwards marks it
// out of date and keeps the program until the plan is generated again.
TEST_F(BundleTest, ReopenedGeneratedPlansAreReadyToMillWithTheSavedProgram) {
  // Works in three rounds: make all plans and set them up, give each the same restored program,
  // then save and reopen. The plans are matched to the cases by position, so the order of the
  // cases is also the order in the document and in the bundle.
  test_support::write_height_field_stl(folder.filePath("relief.stl").toStdString(), 20, 10);
  ASSERT_TRUE(QFile::copy(EAGLE_BOARD_FIXTURE, folder.filePath("eagle.brd")));
  const auto open = [&](const QString& path) { return document.importFile(QUrl::fromLocalFile(path)); };
  struct Case {
    const char* name;
    std::function<OPlan*()> make;
    // The setting gets "saved" before the bundle is written and "changed" after it is reopened.
    // The two must differ, or the second step would be no change and the plan would have no reason
    // to go out of date.
    const char* setting;
    QVariant saved, changed;
  };
  const Case cases[] = {
      {"drawing", [&] { return open(write("logo.svg", kDrawing)); }, "engravingDepth", 0.3, 0.4},
      {"relief", [&] { return open(folder.filePath("relief.stl")); }, "stepOver", 0.2, 0.25},
      {"board", [&] { return open(folder.filePath("eagle.brd")); }, "cutHoles", false, true},
      {"slot", [&] { return document.importConversationalCAMPlan(OConversationalCAMPlan::SLOT); }, "slotDepth", 1.5,
       2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OPlan* plan = c.make();
    ASSERT_NE(qobject_cast<OGeneratedPlan*>(plan), nullptr);
    ASSERT_TRUE(plan->setProperty(c.setting, c.saved));
    plan->placement()->setOffset(geode::Vec3(2, 3, 0));
  }
  // The programs last: a board brings its own stock, and a stock change
  // puts every plan out of date, whose program is then not saved. A board
  // blank cut smaller, at its laminate's thickness.
  document.stock()->setSize(geode::Vec3(90, 60, document.stock()->laminate()->thickness()));
  const QString cached = write("cached.gcode", kRestoredProgram);
  QList<QByteArray> programs;
  for (OPlan* plan : document.plans()->items()) {
    ASSERT_TRUE(qobject_cast<OGeneratedPlan*>(plan)->restoreGeneratedGcodeFromFile(QUrl::fromLocalFile(cached)));
    // Kept per plan as programOf gives it, and not as the bytes of the cached file: the reopened
    // plan goes through the same function, so like is compared with like.
    programs << programOf(plan, folder.filePath(plan->name() + ".gcode"));
    ASSERT_FALSE(programs.last().isEmpty());
  }
  const QString bundle = folder.filePath("planned.kxp");
  document.save(QUrl::fromLocalFile(bundle));

  ODocument fresh;
  fresh.setup = &setup;
  fresh.setUseProjectStock(true);
  EXPECT_TRUE(reopen(fresh, bundle).isEmpty());
  // Stops the test on a wrong count, as the loop below indexes the plans by case number.
  ASSERT_EQ(fresh.plans()->count(), int(std::size(cases)));
  // What the loader set off on its way has arrived.
  QCoreApplication::processEvents();
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    auto* plan = qobject_cast<OGeneratedPlan*>(fresh.plans()->items().at(i));
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->property(c.setting), c.saved);
    EXPECT_EQ(plan->progress(), 100);
    // Loading applies the settings, the place, the tools and the stock, and each of these would
    // put a plan out of date if the user did it. After the load the flag must nevertheless be
    // down, with the program ready to cut.
    EXPECT_FALSE(plan->needsGCodeRegenerated());
    EXPECT_TRUE(plan->readyToCut()) << plan->messages()->joinedMessages(OPlanMessage::Failure, '\n').toStdString();
    EXPECT_GT(plan->runningTime(), 0);
    EXPECT_EQ(programOf(plan, folder.filePath(QStringLiteral("reopened-%1.gcode").arg(c.name))), programs.at(i));

    const int workplans = plan->workplanCount();
    ASSERT_TRUE(plan->setProperty(c.setting, c.changed));
    // The same property that was restored silently now counts as a change by the user. The plan is
    // marked, but its workplans stay and no failure is shown.
    EXPECT_TRUE(plan->needsGCodeRegenerated());
    EXPECT_EQ(plan->workplanCount(), workplans);
    EXPECT_EQ(plan->messages()->joinedMessages(OPlanMessage::Failure, '\n'), QString());
  }
}

// What a plan shows of itself beside its program: its messages by priority,
// and its markers.
struct Marks {
  // Each message starts with the number of its priority, such as "1: " for a warning, so a message
  // that moved to another priority makes the comparison fail even with the same words.
  QStringList messages;
  // kinds, arcs and points each get one entry per marker and run in step: index i in all three
  // describes the same marker.
  QList<int> kinds;
  QList<geode::Nested<geode::CircleArc>> arcs;
  QList<geode::Nested<geode::Vec3>> points;
  // Compares in order, so the same messages or markers in another sequence count as different, and
  // so does one that appears twice.
  bool operator==(const Marks& other) const {
    return messages == other.messages && kinds == other.kinds && arcs == other.arcs && points == other.points;
  }
  std::string describe() const {
    return QStringLiteral("%1; %2 markers").arg(messages.join(" | ")).arg(kinds.size()).toStdString();
  }
};

// Googletest finds this by its name and argument type and uses it when a comparison of Marks
// fails. Without it the failure would show raw bytes.
void PrintTo(const Marks& marks, std::ostream* out) { *out << marks.describe(); }

// Copies everything out of the plan, so the result stays as it was while the plan is planned again
// or reloaded.
Marks marksOf(OPlan* plan) {
  Marks marks;
  const OPlanMessageMap* map = plan->messages();
  // The position in this array is the priority number put before each message: tips 0, warnings 1,
  // problems 2, failures 3. The texts expected by the cases rely on it, so reordering the array
  // would break them.
  const QVariantList byPriority[] = {map->tips(), map->warnings(), map->problems(), map->failures()};
  for (int priority = 0; priority < 4; ++priority)
    for (const QVariant& message : byPriority[priority])
      marks.messages << QStringLiteral("%1: %2").arg(priority).arg(message.value<OPlanMessage>().message);
  for (OGeomMarker* marker : plan->geomMarkers()->items()) {
    marks.kinds << marker->kind();
    marks.arcs << marker->arcContours();
    marks.points << marker->pointContours();
  }
  return marks;
}

// A reopened plan whose program the bundle restores shows what it showed
// when it was saved: what reading its design told (at once) and what
// planning it told and marked (from a run in the background), while it
// stays ready with the saved program throughout. Generating again then
// replaces everything, as it always does.
TEST_F(BundleTest, AReopenedPlanShowsTheMessagesAndMarkersItWasSavedWith) {
  // The bar is far narrower than the drawing's smaller tool (1/32").
  const QByteArray narrowBar =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20mm\" height=\"10mm\" viewBox=\"0 0 20 10\">"
      "<rect x=\"2\" y=\"2\" width=\"10\" height=\"5\"/><rect x=\"14\" y=\"2\" width=\"0.2\" height=\"5\"/></svg>";
  // A surface, not a solid: its rim has facets on one side only.
  test_support::write_height_field_stl(folder.filePath("relief.stl").toStdString(), 20, 10);
  // The board is opened from a copy in the test's folder, which keeps the fixture itself
  // untouched.
  ASSERT_TRUE(QFile::copy(EAGLE_BOARD_FIXTURE, folder.filePath("eagle.brd")));
  OMillTool* endMill = OMillToolLibrary::instance()->toolForUuid(kEndMill);
  ASSERT_NE(endMill, nullptr);
  const auto open = [&](const QString& path) { return document.importFile(QUrl::fromLocalFile(path)); };
  struct Case {
    const char* name;
    std::function<OPlan*()> make;
    // One message that must be among those shown, with its priority in front. The complete set is
    // not spelled out per case; it is compared later between the saved and the reopened plan.
    const char* shown;
    // Comes from reading the design: there as soon as the plan is.
    bool atOnce;
    // The least number of markers expected, not the exact one. Zero for the relief, whose message
    // does not come from planning.
    int markers;
  };
  // In the drawing one unit is one millimetre, so its second bar is 0.2 mm wide against about 0.79
  // mm for a 1/32" tool. The relief's 60 open edges equal 2 x (20 + 10), the rim around the two
  // numbers given to the STL writer.
  const Case cases[] = {
      {"drawing", [&] { return open(write("bar.svg", narrowBar)); }, "1: Marked areas need a smaller tool", false, 1},
      {"board",
       [&] {
         // The lambda returns a plan and so cannot use ASSERT. The pointer is tested first in the
         // same expression, which keeps a failed import from being dereferenced; the caller's
         // ASSERT_NE then ends the test.
         OPlan* board = open(folder.filePath("eagle.brd"));
         // The 1/4" end mill alone, too large for the board's traces.
         EXPECT_TRUE(board && board->tools()->setMapping(0, endMill));
         return board;
       },
       "1: Marked areas need a smaller tool", false, 1},
      {"relief", [&] { return open(folder.filePath("relief.stl")); },
       "1: The model is not closed: 60 edges have a facet on one side only.", true, 0},
      {"pocket",
       [&] {
         OPlan* pocket = document.importConversationalCAMPlan(OConversationalCAMPlan::RECTANGULAR_POCKET);
         // Square corners, which a round tool cannot reach.
         EXPECT_TRUE(pocket && pocket->setProperty("generatePocketUndercuts", false));
         return pocket;
       },
       "1: Marked areas need a smaller tool", false, 1},
  };
  // All three conditions are needed. A plan with a restored program already stands at 100 with
  // workplans, so for a second run the planner's state is what tells that it has ended. The event
  // loop is pumped meanwhile, because results from the background arrive through it.
  const auto planned = [](OGeneratedPlan* plan) {
    return pumpUntil([plan] { return plan->progress() == 100 && plan->workplanCount() > 0 && !plan->planner()->isPlanning(); },
                     kSmallBoardWaitMs);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(qobject_cast<OGeneratedPlan*>(c.make()), nullptr);
  }
  // Planned once every plan is in: the board brings the stock its material,
  // which puts the plans before it out of date, and such a program is not
  // saved.
  for (OPlan* plan : document.plans()->items()) {
    SCOPED_TRACE(plan->name().toStdString());
    auto* generated = qobject_cast<OGeneratedPlan*>(plan);
    ASSERT_TRUE(generated->generateGcodeNow());
    ASSERT_TRUE(planned(generated));
  }
  QCoreApplication::processEvents();
  // Taken after every plan has been planned and the pending events are through, so nothing that
  // arrives late is missing from the marks that the reopened plans are held to.
  QList<Marks> saved;
  QList<QByteArray> programs;
  for (int i = 0; i < int(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].name);
    OPlan* plan = document.plans()->items().at(i);
    saved << marksOf(plan);
    EXPECT_TRUE(saved.last().messages.contains(cases[i].shown)) << saved.last().describe();
    EXPECT_GE(saved.last().kinds.size(), cases[i].markers);
    programs << programOf(plan, folder.filePath(QStringLiteral("%1.gcode").arg(cases[i].name)));
  }
  const QString bundle = folder.filePath("marked.kxp");
  document.save(QUrl::fromLocalFile(bundle));

  // Once a plan's program is restored, its progress and workplans stay.
  QStringList changes;
  // Declared after the list of changes and so destroyed before it: a signal sent while the
  // document is being torn down still finds the list alive.
  ODocument fresh;
  fresh.setup = &setup;
  fresh.setUseProjectStock(true);
  // The listeners are attached as each plan is added, during the load. Connecting after reopen()
  // returned would miss whatever happened between restoring the program and the end of the load.
  QObject::connect(&fresh, &ODocument::planAdded, [&changes](OPlan* plan) {
    // One flag per plan, shared by the lambdas below and kept alive by them after this one
    // returns. Changes before the program is restored are part of loading and are not recorded;
    // from then on each one is.
    const auto restored = std::make_shared<bool>(false);
    if (auto* generated = qobject_cast<OGeneratedPlan*>(plan))
      QObject::connect(generated, &OGeneratedPlan::savedGCodeWasLoaded, [restored] { *restored = true; });
    QObject::connect(plan, &OPlan::progressChanged, [&changes, plan, restored](int progress) {
      if (*restored)
        changes << QStringLiteral("%1 progress %2").arg(plan->name()).arg(progress);
    });
    QObject::connect(plan, &OPlan::workplansChanged, [&changes, plan, restored] {
      if (*restored)
        changes << plan->name() + " workplans";
    });
  });
  EXPECT_TRUE(reopen(fresh, bundle).isEmpty());
  ASSERT_EQ(fresh.plans()->count(), int(std::size(cases)));
  for (int i = 0; i < int(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Runs before the test pumps any events after the load, which is what "at once" means: results
    // of a background run that are still waiting in the event queue cannot help here.
    if (cases[i].atOnce) {
      EXPECT_EQ(marksOf(fresh.plans()->items().at(i)), saved.at(i));
    }
  }
  for (int i = 0; i < int(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].name);
    auto* plan = qobject_cast<OGeneratedPlan*>(fresh.plans()->items().at(i));
    ASSERT_NE(plan, nullptr);
    // The marks may pass through states in between, so the wait ends only when they match and the
    // planner is idle as well. If that does not come about in time, the message shows both sides.
    ASSERT_TRUE(pumpUntil([&] { return marksOf(plan) == saved.at(i) && !plan->planner()->isPlanning(); },
                          kSmallBoardWaitMs))
        << marksOf(plan).describe() << " instead of " << saved.at(i).describe();
    QCoreApplication::processEvents();
    // Checked once more after the remaining events were handled, to catch a late delivery that
    // would add a message or marker a second time.
    EXPECT_EQ(marksOf(plan), saved.at(i));
    EXPECT_EQ(plan->progress(), 100);
    EXPECT_FALSE(plan->needsGCodeRegenerated());
    EXPECT_TRUE(plan->readyToCut());
    EXPECT_EQ(programOf(plan, folder.filePath(QStringLiteral("reopened-%1.gcode").arg(cases[i].name))), programs.at(i));
  }
  // Covers the whole stretch from the restored programs to the end of the background runs: the run
  // that brings back messages and markers must not touch progress or workplans.
  EXPECT_EQ(changes, QStringList());

  for (int i = 0; i < int(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].name);
    auto* plan = qobject_cast<OGeneratedPlan*>(fresh.plans()->items().at(i));
    // A real run this time. The marks must equal the saved ones and not be doubled, so the new
    // results have to replace the restored ones, and the program must come out byte for byte as it
    // was first planned.
    ASSERT_TRUE(plan->generateGcodeNow());
    ASSERT_TRUE(planned(plan));
    QCoreApplication::processEvents();
    EXPECT_EQ(marksOf(plan), saved.at(i));
    EXPECT_TRUE(plan->workplans().first()->generated());
    EXPECT_EQ(programOf(plan, folder.filePath(QStringLiteral("again-%1.gcode").arg(cases[i].name))), programs.at(i));
  }
}

// A board from Gerber files, whose program a bundle does not keep, plans
// again by itself once reopened, and is then ready with the program its files
// and settings give.
TEST_F(BundleTest, AReopenedGerberBoardPlansAgainByItself) {
  // Plans the board once for its program, saves, and reopens it without asking for a plan. The
  // program that then appears must equal the first one, which also needs the planner to give the
  // same result for the same files and settings.
  const QDir dir(folder.path());
  writeFile(dir, "board.gtl", gerberRects({{1, 1, 4, 4}, {6, 1, 9, 4}}));
  auto* gerber = qobject_cast<OGerberPlan*>(document.importFile(QUrl::fromLocalFile(dir.filePath("board.gtl"))));
  ASSERT_NE(gerber, nullptr);
  // A Gerber import takes two calls: importFile gives the plan, and importPlan takes it into the
  // document. Between the two the other layers can be assigned, as the test with the bottom layer
  // does.
  ASSERT_TRUE(document.importPlan(gerber));
  ASSERT_TRUE(gerber->generateGcodeNow());
  ASSERT_TRUE(pumpUntil([&] { return gerber->progress() == 100 && gerber->workplanCount() > 0; }, kSmallBoardWaitMs));
  const QByteArray program = programOf(gerber, dir.filePath("planned.gcode"));
  ASSERT_FALSE(program.isEmpty());
  const QString bundle = dir.filePath("board.kxp");
  document.save(QUrl::fromLocalFile(bundle));

  ODocument fresh;
  EXPECT_TRUE(reopen(fresh, bundle).isEmpty());
  ASSERT_EQ(fresh.plans()->count(), 1);
  auto* reopened = qobject_cast<OGerberPlan*>(fresh.plans()->items().at(0));
  ASSERT_NE(reopened, nullptr);
  // Looked at before the events are pumped: a plan whose program is still to come is not presented
  // as one that the user has put out of date.
  EXPECT_FALSE(reopened->needsGCodeRegenerated());
  // No generateGcodeNow() comes before this wait, so the load itself must have started the run.
  ASSERT_TRUE(pumpUntil([&] { return reopened->progress() == 100 && reopened->workplanCount() > 0; }, kSmallBoardWaitMs));
  EXPECT_TRUE(reopened->readyToCut());
  EXPECT_EQ(programOf(reopened, dir.filePath("replanned.gcode")), program);
}

// A reopened board reads its layers from the folder its bundle was unpacked
// to; a layer that then fails to read is named as the user saved it.
TEST_F(BundleTest, AReopenedBoardsLayerThatFailsToReadIsNamedByItsFileNotTheCacheFolder) {
  // Makes the failure by overwriting the unpacked layer after a successful load and then loading
  // the plan again. The message must end in the bare file name, although the path that was read
  // lies in another folder.
  const QDir dir(folder.path());
  writeFile(dir, "board.gtl", gerberRects({{1, 1, 4, 4}}));
  auto* gerber = qobject_cast<OGerberPlan*>(document.importFile(QUrl::fromLocalFile(dir.filePath("board.gtl"))));
  ASSERT_NE(gerber, nullptr);
  ASSERT_TRUE(document.importPlan(gerber));
  const QString bundle = dir.filePath("board.kxp");
  document.save(QUrl::fromLocalFile(bundle));

  ODocument fresh;
  EXPECT_TRUE(reopen(fresh, bundle).isEmpty());
  ASSERT_EQ(fresh.plans()->count(), 1);
  OPlan* reopened = fresh.plans()->items().at(0);
  const QFileInfo unpacked(reopened->fileUrl().toLocalFile());
  // Makes sure that the plan reads an unpacked copy. If it still pointed at the test's folder, the
  // next line would overwrite the original, and the test would say nothing about unpacked files.
  ASSERT_NE(unpacked.absolutePath(), dir.path());
  // A well-formed header followed by a step-and-repeat command, which the reader rejects by name.
  // The reason in the expected message is thus known word for word.
  writeFile(unpacked.absoluteDir(), "board.gtl", "%FSLAX34Y34*%\n%MOMM*%\n%ADD10C,1*%\nD10*\n%SRX2Y1I5J0*%\nM02*\n");
  EXPECT_FALSE(reopened->load());
  EXPECT_EQ(reopened->messages()->joinedMessages(OPlanMessage::Failure, '\n').toStdString(),
            "The Gerber file could not be read: Step & Repeat mode is currently unsupported.\nboard.gtl");
}

TEST_F(BundleTest, TheBuiltInSampleOpensInPlaceOfTheOpenPlans) {
  // Needed before the sample is opened, as its ":/projects/" path lies in Qt's resource system.
  initDocumentResources();
  // A plan that has to disappear. If the sample were added to the open plans and did not replace
  // them, the count below would be 3 and not 2.
  ASSERT_NE(document.importFile(QUrl::fromLocalFile(write("part.gcode", kProgram))), nullptr);
  QSignalSpy errors(&document, &ODocument::planFatalLoadError);
  document.importProjectFromResource(":/projects/nameplate.kxm");
  EXPECT_EQ(errors.count(), 0);
  ASSERT_EQ(document.plans()->count(), 2);
  EXPECT_EQ(document.plans()->items().at(0)->name(), "Nameplate outline");
  EXPECT_EQ(document.plans()->items().at(0)->tools()->toolForKey(1), OMillToolLibrary::instance()->toolForUuid(kEndMill));
  EXPECT_EQ(document.plans()->items().at(1)->property("pocketXDimension").toDouble(), 20);
  EXPECT_EQ(document.plans()->items().at(1)->placement()->offset(), geode::Vec3(25, 12, 0));
}

// One bundle holds a Gerber board with two layers and an Eagle board, each with one changed
// setting. Reopening must assign the layers from the description alone, without asking for
// companion files.
TEST_F(BundleTest, BoardsComeBackWithTheirLayersAndSettingsWithoutTheLayerDialog) {
  const QDir dir(folder.path());
  writeFile(dir, "board.gtl", gerberRects({{1, 1, 9, 9}}));
  writeFile(dir, "board.gbl", gerberRects({{2, 2, 8, 8}}));
  // A second file with the bottom layer's suffix in the same folder, which is assigned to no
  // layer. The reopened board must name "board.gbl" and not this one.
  writeFile(dir, "board-notes.gbl", gerberRects({{0, 0, 1, 1}}));
  auto* gerber = qobject_cast<OGerberPlan*>(document.importFile(QUrl::fromLocalFile(dir.filePath("board.gtl"))));
  ASSERT_NE(gerber, nullptr);
  // Assigned between importFile and importPlan, so the plan enters the document with its bottom
  // layer already in place.
  gerber->extraFileUrls()->set(OGerberPlan::Bottom, QUrl::fromLocalFile(dir.filePath("board.gbl")));
  ASSERT_TRUE(document.importPlan(gerber));
  ASSERT_TRUE(gerber->setProperty("traceDepth", 0.15));
  ASSERT_TRUE(QFile::copy(EAGLE_BOARD_FIXTURE, dir.filePath("eagle.brd")));
  OPlan* eagle = document.importFile(QUrl::fromLocalFile(dir.filePath("eagle.brd")));
  ASSERT_NE(eagle, nullptr);
  ASSERT_TRUE(eagle->setProperty("cutHoles", false));
  const QString bundle = dir.filePath("boards.kxp");
  document.save(QUrl::fromLocalFile(bundle));

  ODocument fresh;
  // Connected before the load, because the request for companion files would be sent while the
  // plan is being opened.
  QSignalSpy companions(&fresh, &ODocument::needsCompanionFilesForPlan);
  EXPECT_TRUE(reopen(fresh, bundle).isEmpty());
  EXPECT_EQ(companions.count(), 0);
  ASSERT_EQ(fresh.plans()->count(), 2);
  auto* gerber2 = qobject_cast<OGerberPlan*>(fresh.plans()->items().at(0));
  ASSERT_NE(gerber2, nullptr);
  EXPECT_EQ(gerber2->extraFileUrls()->url(OGerberPlan::Bottom).fileName(), "board.gbl");
  // A layer that was not assigned before saving has to come back empty, not filled by a guess from
  // the file names.
  EXPECT_TRUE(gerber2->extraFileUrls()->url(OGerberPlan::Outline).isEmpty());
  EXPECT_EQ(gerber2->property("traceDepth").toDouble(), 0.15);
  EXPECT_FALSE(fresh.plans()->items().at(1)->property("cutHoles").toBool());
}

// The stock rule of a board, opened alone and from a workspace without its
// stock alike: a stock set up as a board keeps its size and takes the
// board's laminate at that laminate's thickness; any other stock becomes
// the board's own sheet. The stock keeps its place and alignment. No stock
// ever holds a laminate at another thickness.
TEST_F(BundleTest, ABoardTakesTheSameStockOpenedAloneAndFromAWorkspace) {
  // Saves the board once on a stock that none of the cases uses, then opens the design and the
  // bundle on each starting stock. Both ways share one expected size per case, so they cannot
  // drift apart unnoticed.
  ASSERT_TRUE(QFile::copy(EAGLE_BOARD_FIXTURE, folder.filePath("eagle.brd")));
  const QUrl design = QUrl::fromLocalFile(folder.filePath("eagle.brd"));
  OLaminateLibrary* laminates = OLaminateLibrary::instance();
  OLaminate* single = laminates->laminateForUuid(QUuid("211D8AAC-F38A-48CA-B692-7004D3222719"));
  OLaminate* twoSided = laminates->laminateForUuid(QUuid("8D174BD6-C35D-4CCA-9A16-32EE5E9C251D"));
  ASSERT_TRUE(single && twoSided);
  // The fixture has copper on both sides.
  const geode::Vec3 sheet(127, 101.6, 1.64);

  // Saved on a stock of its own size elsewhere on the bed.
  OPlan* board = document.importFile(design);
  ASSERT_NE(board, nullptr);
  ASSERT_EQ(board->suggestedStock()->laminate(), twoSided);
  // Neither this size nor the place matches the board's own sheet. If the bundle's stock came
  // through where it should be ignored, or were ignored where it should hold, the comparisons
  // below would tell.
  document.stock()->setSize(geode::Vec3(120, 80, 1.64));
  document.stock()->placement()->setOffset(geode::Vec3(3, 4, 0));
  const QString bundle = folder.filePath("board.kxp");
  document.save(QUrl::fromLocalFile(bundle));
  ASSERT_TRUE(QFile::exists(bundle));

  struct Case {
    const char* name;
    OLaminate* laminate;
    geode::Vec3 size;
    geode::Vec3 expected;
  };
  // In the first three cases the result is the whole sheet. For the one-sided blank that follows
  // from keeping its size and going from 1.54 to 1.64 mm. The custom 100 x 60 piece keeps its
  // length and width and changes in thickness alone, and in the last case nothing is left to
  // change.
  const Case cases[] = {
      {"a stock without laminate (the default block)", nullptr, {75, 50, 20}, sheet},
      {"a stock without laminate of another size", nullptr, {100, 60, 3}, sheet},
      {"a board blank of one-sided laminate", single, {127, 101.6, 1.54}, sheet},
      {"a custom size of one-sided laminate", single, {100, 60, 1.54}, {100, 60, 1.64}},
      {"a custom size of the board's laminate", twoSided, {100, 60, 1.64}, {100, 60, 1.64}},
  };
  for (const Case& c : cases) {
    for (const bool fromWorkspace : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fromWorkspace ? ", from the workspace" : ", opened alone"));
      ODocument fresh;
      fresh.setup = &setup;
      OMillStock* stock = fresh.stock();
      // The laminate comes before the size, so that the size given by the case is the last thing
      // set.
      stock->setLaminate(c.laminate);
      stock->setSize(c.size);
      stock->placement()->setOffset(geode::Vec3(7, 9, 0));
      stock->placement()->setAnchorRight(true);
      if (fromWorkspace) {
        // The bundle does contain a stock, 120 x 80 at (3, 4). Declining it makes the load treat
        // the board as if the bundle had none, which is the rule under test.
        fresh.setUseProjectStock(false);
        EXPECT_TRUE(reopen(fresh, bundle).isEmpty());
      } else {
        EXPECT_TRUE(reopen(fresh, design.toLocalFile()).isEmpty());
      }
      ASSERT_EQ(fresh.plans()->count(), 1);
      // Compares with the library's own object, so the one-sided laminate is noticed even where
      // the sizes would agree.
      EXPECT_EQ(stock->laminate(), twoSided);
      EXPECT_EQ(stock->size(), c.expected);
      EXPECT_EQ(stock->placement()->offset(), geode::Vec3(7, 9, 0));
      EXPECT_TRUE(stock->placement()->anchorRight());
    }
  }

  // With its stock, the workspace's holds.
  ODocument fresh;
  fresh.setup = &setup;
  // The opposite choice to the loop above: now the saved size, laminate and place replace those of
  // the document, and the board's own sheet plays no part.
  fresh.setUseProjectStock(true);
  EXPECT_TRUE(reopen(fresh, bundle).isEmpty());
  EXPECT_EQ(fresh.stock()->laminate(), twoSided);
  EXPECT_EQ(fresh.stock()->size(), geode::Vec3(120, 80, 1.64));
  EXPECT_EQ(fresh.stock()->placement()->offset(), geode::Vec3(3, 4, 0));
}

// What an older version could save, a laminate on a 20 mm block, comes back
// at the laminate's thickness: from a workspace opened with its stock and
// from the settings at start.
TEST_F(BundleTest, ALaminateOnABlockComesBackAtTheLaminatesThickness) {
  // The identifier of the two-sided laminate in lower case and braces. QUuid reads it the same as
  // the upper-case form without braces used in the test before.
  const QString laminate = "{8d174bd6-c35d-4cca-9a16-32ee5e9c251d}";
  const QString bundle = folder.filePath("older.kxp");
  QJsonObject description = QJsonDocument::fromJson(onePlan(gcodeElement("part.gcode"))).object();
  // Made by hand, since a stock object corrects the thickness itself and could not be saved this
  // way. Length and width have to survive; only the 20 becomes 1.64.
  description.insert("stock", QJsonObject{{"xSize", 75}, {"ySize", 50}, {"zSize", 20}, {"laminate", laminate}});
  writeZip(bundle, {{"plan-files/part.gcode", kProgram}, {"meta.json", meta(description)}});
  ODocument withItsStock;
  withItsStock.setup = &setup;
  withItsStock.setUseProjectStock(true);
  EXPECT_TRUE(reopen(withItsStock, bundle).isEmpty());
  EXPECT_EQ(withItsStock.stock()->size(), geode::Vec3(75, 50, 1.64));

  OSavedStock older;
  older.size = geode::Vec3(75, 50, 20);
  older.laminate = QUuid(laminate);
  // Has to be written before the next document is constructed, because that is when the saved
  // stock is read.
  OSettings().setSavedStock(older);
  ODocument atStart;
  ASSERT_NE(atStart.stock()->laminate(), nullptr);
  EXPECT_EQ(atStart.stock()->size(), geode::Vec3(75, 50, 1.64));
}

TEST_F(BundleTest, TwoDesignsOfOneNameGetEntriesOfTheirOwn) {
  // write() does not create folders, so the one for the second design is made first.
  QDir(folder.path()).mkpath("other");
  ASSERT_TRUE(document.importFile(QUrl::fromLocalFile(write("part.gcode", kProgram))));
  ASSERT_TRUE(document.importFile(QUrl::fromLocalFile(write("other/part.gcode", "G21\nG0 X9\n"))));
  const QString bundle = folder.filePath("twins.kxm");
  document.save(QUrl::fromLocalFile(bundle));
  // The second design of the same name gets a number before its suffix, so the entry still ends in
  // ".gcode" and its type can be recognized on loading.
  EXPECT_EQ(python("import sys, zipfile\nprint([i.filename for i in zipfile.ZipFile(sys.argv[1]).infolist()])\n",
                   {bundle}),
            "['plan-files/', 'plan-files/part.gcode', 'plan-files/part (2).gcode', 'meta.json']\n");
  ODocument fresh;
  EXPECT_TRUE(reopen(fresh, bundle).isEmpty());
  ASSERT_EQ(fresh.plans()->count(), 2);
  // Reads the file the second plan points to after loading. The two programs differ, so plans that
  // were swapped or shared one entry would be noticed here.
  QFile second(fresh.plans()->items().at(1)->fileUrl().toLocalFile());
  ASSERT_TRUE(second.open(QIODevice::ReadOnly));
  EXPECT_EQ(second.readAll(), "G21\nG0 X9\n");
}

// The target already holds a file, and a design disappears between import and save. The save must
// report this once and leave the target's bytes as they were.
TEST_F(BundleTest, AFailedSaveKeepsTheOldBundle) {
  const QString target = write("job.kxm", "old bundle");
  OPlan* plan = document.importFile(QUrl::fromLocalFile(write("gone.gcode", kProgram)));
  ASSERT_NE(plan, nullptr);
  // A design file that went away fails the save rather than leaving an empty entry.
  QFile::remove(folder.filePath("gone.gcode"));
  QSignalSpy failed(&document, &ODocument::planFatalSaveError);
  document.save(QUrl::fromLocalFile(target));
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed.at(0).at(0).toString(), "Could not save " + target + ".");
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "old bundle");
  // The design was removed above, so the target is all that may be left in the folder. A partly
  // written bundle beside it would show up here.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"job.kxm"});
}

TEST_F(BundleTest, HostileBundlesFailWithTheirReasonAndLeaveNothingBehind) {
  // The place where bundles are unpacked. It is searched after each refused bundle and must hold
  // no file.
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  // A valid description on its own. It serves the case in which the entry that it names is not in
  // the archive.
  const QByteArray good = meta({{"version", 1}, {"plans", QJsonArray{gcodeElement("a.gcode")}}});
  // The archive does contain an entry under the same odd name that the description gives, so the
  // refusal must come from the name itself and not from a missing entry.
  const auto withFile = [&](const QString& name) {
    return Entries{{"plan-files/", ""}, {"plan-files/" + name, kProgram},
                   {"meta.json", meta({{"version", 1}, {"plans", QJsonArray{gcodeElement(name)}}})}};
  };
  const auto unsafe = [](const QString& name) {
    return QString("a plan names the file \u201c%1\u201d, which is not a bare file name: a name with folders or a drive "
                   "could write outside the bundle's folder, so it was refused").arg(name);
  };
  // Each case carries the words that follow "could not open" in the message. The versions 0 and 2
  // come without a list of plans, and the reason must still be the version: it has to be judged
  // before the rest of the description is read.
  const struct {
    const char* name;
    Entries entries;
    QString reason;
  } kCases[] = {
      {"climbing name", withFile("../x.gcode"), unsafe("../x.gcode")},
      {"folder in name", withFile("a/b.gcode"), unsafe("a/b.gcode")},
      {"absolute name", withFile("/abs.gcode"), unsafe("/abs.gcode")},
      {"drive name", withFile("C:x.gcode"), unsafe("C:x.gcode")},
      {"backslash name", withFile("a\\b.gcode"), unsafe("a\\b.gcode")},
      {"version 2", {{"plan-files/a.gcode", kProgram}, {"meta.json", meta({{"version", 2}})}},
       "it was saved by a newer version of Korvex Tools (bundle format 2; this version reads format 1)"},
      {"version 0", {{"meta.json", meta({{"version", 0}})}},
       "its bundle format 0 is unknown (this version reads format 1)"},
      {"version as text", {{"meta.json", meta({{"version", "1"}})}}, "its meta.json names no format version"},
      {"no meta", {{"plan-files/a.gcode", kProgram}}, "it has no meta.json, the description of its plans"},
      {"meta not an object", {{"meta.json", "[1, 2]"}}, "its meta.json is no JSON object"},
      {"plans not an array", {{"meta.json", meta({{"version", 1}, {"plans", "a.gcode"}})}},
       "its list of plans is malformed"},
      {"plan not an object", {{"meta.json", meta({{"version", 1}, {"plans", QJsonArray{7}}})}},
       "the description of plan 1 is malformed"},
      {"empty files", {{"meta.json", onePlan(QJsonObject{{"files", QJsonArray()}})}}, "plan 1 lists no files"},
      {"number in files", {{"meta.json", onePlan(QJsonObject{{"files", QJsonArray{7}}})}},
       "a plan lists a file name that is not text"},
      {"missing entry", {{"meta.json", good}}, "the entry \u201cplan-files/a.gcode\u201d that a plan names is missing"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const QString bundle = folder.filePath(QStringLiteral("hostile.kxm"));
    // The cases share one path, so the bundle of the case before is removed first.
    QFile::remove(bundle);
    writeZip(bundle, c.entries);
    ODocument fresh;
    const QStringList errors = reopen(fresh, bundle);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0), "Korvex Tools could not open \u201c" + bundle + "\u201d: " + c.reason + ".");
    EXPECT_EQ(fresh.plans()->count(), 0);
    EXPECT_EQ(filesBelow(cache), QStringList());
    // The bundle itself is all that may be found beside it, so nothing was unpacked next to the
    // file that was opened.
    EXPECT_EQ(filesBelow(folder.path()), QStringList{"hostile.kxm"});
  }
}

// Two entries that the loader must not open, another bundle and a JSON file with a link, stand
// before a good program. The good plan has to load all the same, and both refusals arrive in a
// single message.
TEST_F(BundleTest, FilesThatAreNoDesignsAreRefusedAndNothingIsFetched) {
  HttpTestServer server;
  ASSERT_TRUE(server.isListening());
  // The route would answer with a valid program, so the link would work if it were followed. The
  // request count of zero at the end is therefore a real result and not an effect of a dead
  // address.
  server.route("/part.gcode", {200, kProgram, {}, false});
  const QByteArray link = "{\"file_url\": \"" + server.url("/part.gcode").toString().toUtf8() + "\"}";
  const QString bundle = folder.filePath("nested.kxm");
  writeZip(bundle, {{"plan-files/", ""},
                    {"plan-files/inner.kxm", "PK"},
                    {"plan-files/design.json", link},
                    {"plan-files/a.gcode", kProgram},
                    {"meta.json", meta({{"version", 1},
                                        {"plans", QJsonArray{gcodeElement("inner.kxm"), gcodeElement("design.json"),
                                                             gcodeElement("a.gcode")}}})}});
  ODocument fresh;
  const QStringList errors = reopen(fresh, bundle);
  ASSERT_EQ(errors.size(), 1);
  // The files are named by bundle and entry, as in "nested.kxm/plan-files/inner.kxm", and not by
  // the folder they were unpacked to.
  EXPECT_EQ(errors.at(0),
            "2 parts of \u201cnested.kxm\u201d could not be opened:\n\n"
            "Korvex Tools doesn't recognize the type of this file (nested.kxm/plan-files/inner.kxm)" +
                kTypesRead + "\n\n"
                "Korvex Tools doesn't recognize the type of this file (nested.kxm/plan-files/design.json)" +
                kTypesRead);
  ASSERT_EQ(fresh.plans()->count(), 1);
  EXPECT_EQ(fresh.plans()->items().at(0)->fileUrl().fileName(), "a.gcode");
  EXPECT_EQ(server.requests(), 0);
}

TEST_F(BundleTest, AnUnknownToolLeavesItsKeyEmpty) {
  QJsonObject element = gcodeElement("a.gcode");
  // An identifier that the loaded default tools do not contain. The load reports no error and the
  // key gets no mapping at all, so the user has to choose a tool.
  element["tools"] = QJsonObject{{"1", "{00000000-1111-2222-3333-444444444444}"}};
  const QString bundle = folder.filePath("tools.kxm");
  writeZip(bundle, {{"plan-files/a.gcode", kProgram}, {"meta.json", meta({{"version", 1}, {"plans", QJsonArray{element}}})}});
  ODocument fresh;
  EXPECT_TRUE(reopen(fresh, bundle).isEmpty());
  ASSERT_EQ(fresh.plans()->count(), 1);
  EXPECT_TRUE(fresh.plans()->items().at(0)->tools()->mappedTools().isEmpty());
}

TEST_F(BundleTest, BrokenArchivesAreReportedAsCutShortOrNoArchive) {
  writeZip(folder.filePath("full.kxm"), {{"plan-files/a.gcode", kProgram}, {"meta.json", meta({{"version", 1}})}});
  QFile full(folder.filePath("full.kxm"));
  ASSERT_TRUE(full.open(QIODevice::ReadOnly));
  // A complete archive to cut in half. The first half keeps the signature at the start of a zip
  // file but loses the list of entries, which stands at the end. This is how "cut short" is told
  // apart from the empty file and the text, which have no signature.
  const QByteArray bytes = full.readAll();
  const QString cutShort = "the archive is cut short or damaged (its list of entries cannot be read)";
  const QString noZip = "it is not a Korvex Tools bundle (no zip archive)";
  const struct {
    const char* name;
    QByteArray content;
    QString reason;
  } kCases[] = {{"truncated.kxm", bytes.left(bytes.size() / 2), cutShort},
                {"empty.kxm", "", noZip},
                {"text.kxm", "just some text\n", noZip}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ODocument fresh;
    const QString path = write(c.name, c.content);
    const QStringList errors = reopen(fresh, path);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0), "Korvex Tools could not open \u201c" + path + "\u201d: " + c.reason + ".");
  }
}

// The data of a damaged entry is named by its entry, never by where it was
// being unpacked.
TEST_F(BundleTest, ADamagedEntryIsNamed) {
  // 4000 equal letters give the entry a stream that can be damaged without touching the header or
  // the name.
  writeZip(folder.filePath("crc.kxm"), {{"plan-files/a.gcode", QByteArray(4000, 'G')}, {"meta.json", onePlan(gcodeElement("a.gcode"))}});
  QFile file(folder.filePath("crc.kxm"));
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  // The entry's compressed data starts after its 30-byte local header and name.
  const int data = 30 + int(strlen("plan-files/a.gcode"));
  // The entry's name is 18 bytes long, so the data starts at 30 + 18 = 48 and the byte at 50 is
  // changed. The mask is not zero, so the byte is certain to differ. The length stays the same and
  // the entry list at the end is still readable: the fault only shows when this entry is unpacked.
  bytes[data + 2] = char(bytes[data + 2] ^ 0x5a);
  // readAll() left the position at the end of the file, so without going back the changed copy
  // would be appended to the old bytes.
  file.seek(0);
  file.write(bytes);
  // Flushes the change to disk before the bundle is opened through its path.
  file.close();
  ODocument fresh;
  const QStringList errors = reopen(fresh, file.fileName());
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors.at(0), "Korvex Tools could not open \u201c" + file.fileName() +
                              "\u201d: the entry \u201cplan-files/a.gcode\u201d is cut short or damaged.");
}

// Many plans that cannot be opened give one message: their count, the
// first few by entry name, and how many more.
TEST_F(BundleTest, ManyFailingPlansAreCountedAndTheFirstListed) {
  // One good plan followed by eight of an unknown type. The good one has to load, and the eight
  // have to end up in a single message.
  Entries entries{{"plan-files/a.gcode", kProgram}};
  QJsonArray plans{gcodeElement("a.gcode")};
  for (int i = 0; i < 8; ++i) {
    const QString name = QString("notes%1.xyz").arg(i);
    entries.push_back({"plan-files/" + name, "?"});
    plans.append(gcodeElement(name));
  }
  entries.push_back({"meta.json", meta({{"version", 1}, {"plans", plans}})});
  const QString bundle = folder.filePath("many.kxp");
  writeZip(bundle, entries);
  ODocument fresh;
  const QStringList errors = reopen(fresh, bundle);
  ASSERT_EQ(errors.size(), 1);
  // With eight failures the first five are listed in the order of the bundle, and 8 - 5 = 3 remain
  // for the closing line.
  QString expected = "8 parts of \u201cmany.kxp\u201d could not be opened. The first 5:";
  for (int i = 0; i < 5; ++i)
    expected +=
        QString("\n\nKorvex Tools doesn't recognize the type of this file (many.kxp/plan-files/notes%1.xyz)").arg(i) +
        kTypesRead;
  expected += "\n\n\u2026and 3 more.";
  EXPECT_EQ(errors.at(0), expected);
  EXPECT_EQ(fresh.plans()->count(), 1);
}

// Of two entries of one name the first counts, for the description and
// for plan files alike.
TEST_F(BundleTest, OfTwoEntriesOfOneNameTheFirstIsUsed) {
  // Each later duplicate would be noticed: this program differs from the first, and the second
  // description has version 2, which the loader refuses.
  const QByteArray later = "G21\nG0 X9 Y9\n";
  const QString bundle = folder.filePath("twice.kxm");
  // The duplicates stand after the first description, and the plan file comes once more at the
  // very end, so neither the last entry nor the one nearest to the description may win.
  writeZip(bundle, {{"plan-files/a.gcode", kProgram},
                    {"meta.json", onePlan(gcodeElement("a.gcode"))},
                    {"plan-files/a.gcode", later},
                    {"meta.json", meta({{"version", 2}})},
                    {"plan-files/a.gcode", later}});
  ODocument fresh;
  EXPECT_TRUE(reopen(fresh, bundle).isEmpty());
  ASSERT_EQ(fresh.plans()->count(), 1);
  QFile unpacked(fresh.plans()->items().at(0)->fileUrl().toLocalFile());
  ASSERT_TRUE(unpacked.open(QIODevice::ReadOnly));
  EXPECT_EQ(unpacked.readAll(), kProgram);
}

TEST_F(BundleTest, AnEntryBeyondTheLimitStopsTheLoadAndRemovesWhatWasUnpacked) {
  const QString bundle = folder.filePath("big.kxm");
  // The first program is small and within the limit, the second unpacks to 64 KiB against a limit
  // of 32 KiB. Zeros compress to a small fraction of that, so the limit must be measured on the
  // unpacked bytes.
  writeZip(bundle, {{"plan-files/a.gcode", kProgram},
                    {"plan-files/zeros.gcode", QByteArray(64 * 1024, '\0')},
                    {"meta.json", meta({{"version", 1},
                                        {"plans", QJsonArray{gcodeElement("a.gcode"), gcodeElement("zeros.gcode")}}})}});
  QFile file(bundle);
  // Uses the loader directly and not through importFile, as the test needs its setLimits() and
  // folder().
  KorvexBundleLoader loader(&file);
  // Set before load(). The limit for the description keeps its normal value, so the plan file is
  // what goes over.
  loader.setLimits(KorvexBundleLoader::kMaxMetaBytes, 32 * 1024);
  ODocument fresh;
  EXPECT_FALSE(loader.load(&fresh));
  // Going over the limit ends the whole load, unlike a file of an unknown type: the first plan,
  // though fine by itself, must not stay in the document.
  EXPECT_EQ(fresh.plans()->count(), 0);
  EXPECT_FALSE(QDir(loader.folder()).exists());
}

TEST_F(BundleTest, EveryFailedLoadLeavesNoFolderBehind) {
  writeZip(folder.filePath("v2.kxm"), {{"plan-files/a.gcode", kProgram}, {"meta.json", meta({{"version", 2}})}});
  writeZip(folder.filePath("plans.kxm"), {{"meta.json", meta({{"version", 1}, {"plans", "a.gcode"}})}});
  // Covers failures at different stages: no archive at all, a version that is refused, and a
  // malformed list of plans.
  for (const QString& path : {write("empty.kxm", ""), write("text.kxm", "just some text\n"),
                              folder.filePath("v2.kxm"), folder.filePath("plans.kxm")}) {
    SCOPED_TRACE(path.toStdString());
    QFile file(path);
    KorvexBundleLoader loader(&file);
    ODocument fresh;
    EXPECT_FALSE(loader.load(&fresh));
    // folder() is asked after the failed load, so it still has to name the folder that was used.
    // An empty path would mean the current directory to QDir, which exists, and the check would
    // fail.
    EXPECT_FALSE(QDir(loader.folder()).exists());
  }
}

// A bundle's stock is held to the ranges of the material fields: one out of
// range is refused with a sentence, the current stock and the settings stay
// as they were, and the plans still load.
struct StockCase {
  const char* name;
  // The members as they go into the description: "stock" for the block and "cylindricalStock" for
  // the round one. Each is judged on its own.
  QJsonObject stock;
  QJsonObject cylinder;
  QString refusal;  // the start of the sentence; empty: taken
};

TEST_F(BundleTest, AStockOutOfTheFieldsRangesIsRefusedAndNeverSaved) {
  const auto box = [](double x, double y, double z, double ox = 0, double oy = 0, double oz = 0) {
    return QJsonObject{{"xSize", x}, {"ySize", y}, {"zSize", z}, {"xOffset", ox}, {"yOffset", oy}, {"zOffset", oz}};
  };
  // For a round stock "xSize" is the radius and "ySize" the length, as the sentence about the
  // refused one shows.
  const QJsonObject round{{"xSize", 20}, {"ySize", 100}};
  const QString sizeRefused = "The project's stock was not loaded, so your current stock is kept: its size must be "
                              "from 0.001 to 999.99 mm on each axis, and the project gives ";
  const QString offsetRefused = "The project's stock was not loaded, so your current stock is kept: its offset must "
                                "be from -99.999 to 999.99 mm on each axis, and the project gives ";
  // The first case has a bad size and a bad offset, and only the size is reported. Sizes that are
  // absent count as 0 and so fall below the least value of 0.001. The last case sits exactly on
  // the limits, which are part of the range: 999.99 and 0.001 for sizes, -99.999 and 999.99 for
  // offsets.
  const std::vector<StockCase> cases = {
      {"huge, negative and flat", box(1e308, -5, 0, 1e300), round, sizeRefused + "X 1e+308, Y -5, Z 0 mm."},
      {"too long", box(1000, 50, 3), round, sizeRefused + "X 1000, Y 50, Z 3 mm."},
      {"no sizes", QJsonObject{{"xOffset", 1}}, round, sizeRefused + "X 0, Y 0, Z 0 mm."},
      {"offset far away", box(90, 60, 3, 1e300, 2, 0), round, offsetRefused + "X 1e+300, Y 2, Z 0 mm."},
      {"offset too far left", box(90, 60, 3, -100, 0, 0), round, offsetRefused + "X -100, Y 0, Z 0 mm."},
      {"round stock of negative radius", box(90, 60, 3), QJsonObject{{"xSize", -1}, {"ySize", 100}},
       "The project's round stock was not loaded, so your current one is kept: its radius and length must be "
       "from 0.001 to 999.99 mm, and the project gives radius -1 mm, length 100 mm."},
      {"at the edges", box(999.99, 0.001, 3, -99.999, 999.99, 0), QJsonObject{{"xSize", 0.001}, {"ySize", 999.99}},
       ""}};
  for (const StockCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString bundle = folder.filePath(QStringLiteral("stock.kxp"));
    QFile::remove(bundle);
    QJsonObject description = QJsonDocument::fromJson(onePlan(gcodeElement("part.gcode"))).object();
    description.insert("stock", c.stock);
    description.insert("cylindricalStock", c.cylinder);
    writeZip(bundle, {{"plan-files/part.gcode", kProgram}, {"meta.json", meta(description)}});

    ODocument fresh;
    fresh.setup = &setup;
    // Without this the project's stock would not be asked for, and the range check would not be
    // put to the test.
    fresh.setUseProjectStock(true);
    const geode::Vec3 sizeBefore = fresh.stock()->size();
    const geode::Vec3 offsetBefore = fresh.stock()->placement()->offset();
    const geode::Vec2 roundBefore = fresh.cylindricalStock()->size();
    OSavedStock savedBefore;
    // The return value tells whether a stock was saved at all. It is kept as well, because a
    // refused stock must not create a saved one where there was none.
    const bool hadSaved = OSettings().savedStock(savedBefore);

    const QStringList sentences = reopen(fresh, bundle);
    // Checked for refused and accepted stocks alike: the stock has no say in whether the plans
    // open.
    EXPECT_EQ(fresh.plans()->count(), 1);
    if (c.refusal.isEmpty()) {
      EXPECT_TRUE(sentences.isEmpty()) << sentences.join('\n').toStdString();
      EXPECT_EQ(fresh.stock()->size(), geode::Vec3(999.99, 0.001, 3));
      EXPECT_EQ(fresh.stock()->placement()->offset(), geode::Vec3(-99.999, 999.99, 0));
      EXPECT_EQ(fresh.cylindricalStock()->size(), geode::Vec2(0.001, 999.99));
      continue;
    }
    ASSERT_EQ(sentences.size(), 1) << sentences.join('\n').toStdString();
    EXPECT_EQ(sentences.at(0), c.refusal);
    // Tells the cases apart by the start of the expected sentence. For the round stock only the
    // round size is compared with its former value, since the block in that case is valid and may
    // well be taken.
    const bool roundRefused = c.refusal.startsWith("The project's round stock");
    if (!roundRefused) {
      EXPECT_EQ(fresh.stock()->size(), sizeBefore);
      EXPECT_EQ(fresh.stock()->placement()->offset(), offsetBefore);
      OSavedStock savedAfter;
      EXPECT_EQ(OSettings().savedStock(savedAfter), hadSaved);
      EXPECT_EQ(savedAfter.size, savedBefore.size);
      EXPECT_EQ(savedAfter.offset, savedBefore.offset);
    } else {
      EXPECT_EQ(fresh.cylindricalStock()->size(), roundBefore);
      // Starts from the former size, so the comparison also holds if the settings contain no round
      // stock and the call leaves the value alone.
      geode::Vec2 savedRound = roundBefore;
      OSettings().savedCylindricalStock(savedRound);
      EXPECT_EQ(savedRound, roundBefore);
    }
  }
}

// Settings that an older version let a bundle poison give way to the
// default stock at start.
TEST_F(BundleTest, APoisonedSavedStockGivesWayToTheDefault) {
  OSavedStock poisoned;
  // Infinity, a negative value and zero, one on each axis, with an offset far out of range
  // besides. The round stock gets a negative radius and a huge length.
  poisoned.size = geode::Vec3(std::numeric_limits<double>::infinity(), -5, 0);
  poisoned.offset = geode::Vec3(1e300, 0, 0);
  // Both are written before the document below is made, since the saved stock is read in its
  // constructor.
  OSettings().setSavedStock(poisoned);
  OSettings().setSavedCylindricalStock(geode::Vec2(-1, 1e308));
  ODocument fresh;
  // Built on their own without a document, so they show the plain defaults and not what the
  // settings hold. The expected sizes thus follow the classes if their defaults ever change.
  const OMillStock defaults;
  const OCylindricalStock defaultRound;
  EXPECT_EQ(fresh.stock()->size(), defaults.size());
  EXPECT_EQ(fresh.stock()->placement()->offset(), defaults.placement()->offset());
  EXPECT_EQ(fresh.cylindricalStock()->size(), defaultRound.size());
}

}  // namespace

// Stands outside the unnamed namespace, whose names can still be used in this source file, and so
// it shares the fixture. One plan more than the limit is listed, and the refusal must come before
// any plan is started.
TEST_F(BundleTest, TooManyPlansAreRefusedWithTheLimitBeforeAnythingIsUnpacked) {
  QJsonArray plans;
  // Empty elements: the count alone refuses the bundle.
  for (int i = 0; i <= KorvexBundleLoader::kMaxPlans; ++i) plans.append(QJsonObject{});
  const QString path = folder.filePath("many.kxp");
  writeZip(path, {{"meta.json", meta({{"version", 1}, {"plans", plans}})}, {"plan-files/p0.gcode", kProgram}});
  QSignalSpy progress(&document, &ODocument::bundleProgressChanged);
  // The loop above runs up to and including kMaxPlans, which gives 500 + 1 = 501 elements. The
  // whole sentence is expected, without the "could not open" frame that other refusals have.
  EXPECT_EQ(reopen(document, path),
            QStringList{"This bundle holds 501 plans; Korvex Tools opens at most 500 plans at once."});
  EXPECT_EQ(document.plans()->count(), 0);
  EXPECT_EQ(progress.count(), 1);  // only the reset after the refusal
  // After the refusal the total is back at zero, so a progress display would not be left standing.
  EXPECT_EQ(document.bundlePlansTotal(), 0);
}

// Records the progress at each signal while three plans are opened, and compares the complete
// sequence.
TEST_F(BundleTest, OpeningReportsEachPlanAndEndsWithNoProgress) {
  Entries entries;
  QJsonArray plans;
  for (int i = 0; i < 3; ++i) {
    const QString name = QStringLiteral("p%1.gcode").arg(i);
    plans.append(gcodeElement(name));
    entries.push_back({"plan-files/" + name, kProgram});
  }
  entries.push_back({"meta.json", meta({{"version", 1}, {"plans", plans}})});
  const QString path = folder.filePath("three.kxp");
  writeZip(path, entries);
  QList<std::pair<int, int>> seen;
  // The signal is taken without arguments, so the two numbers are read from the document at that
  // moment. They must therefore be up to date before it is emitted.
  QObject::connect(&document, &ODocument::bundleProgressChanged, [&] {
    seen.append({document.bundlePlansOpened(), document.bundlePlansTotal()});
  });
  EXPECT_TRUE(reopen(document, path).isEmpty());
  EXPECT_EQ(document.plans()->count(), 3);
  // The first number counts the plans already opened, starting at 0 of 3. There is no {3, 3}:
  // after the third plan the progress goes straight to {0, 0}, which means that nothing is being
  // opened.
  EXPECT_EQ(seen, (QList<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {0, 0}}));
}

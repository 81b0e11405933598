// A reopened workspace mills a cached program only where it provably is the
// program its plan makes now: saved up to date, intact, made for the stock
// and board side the plan has now. Anything else plans again by itself.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "documents/KorvexBundleLoader.h"
#include "documents/ODocument.h"
#include "libraries/LibraryResources.h"
#include "libraries/OLaminateLibrary.h"
#include "libraries/OMillToolLibrary.h"
#include "machine/OMillSetup.h"
#include "plans/OConversationalCAMPlan.h"
#include "plans/OGeneratedPlan.h"
#include "plans/OPCBPlan.h"
#include "plans/OPlan.h"
#include "plans/OPlanMessage.h"
#include "plans/OWorkplan.h"
#include "plans/WorkplanGraph.h"
#include "src/documents/saved_program.h"
#include "src/documents/zip_entries.h"
#include "support/event_loop_wait.h"
#include "support/stl_writer.h"
#include "support/user_folders.h"

namespace {

// How long a small design may take to plan on a loaded machine.
constexpr int kSmallDesignWaitMs = 120000;
// A frame and a dot: the dot is too small for the tools, the frame is cut out.
const QByteArray kFrameAndDot =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30mm\" height=\"20mm\" viewBox=\"0 0 30 20\">"
    "<rect x=\"2\" y=\"2\" width=\"26\" height=\"16\" fill=\"none\" stroke=\"black\" stroke-width=\"1\"/>"
    "<rect x=\"10\" y=\"8\" width=\"8\" height=\"4\"/></svg>";

QString sha256(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString sentenceFor(const QString& reason) {
  return QStringLiteral("The saved program could not be used because %1, so the plan was planned again.").arg(reason);
}

bool isReady(OGeneratedPlan* plan) {
  return plan->progress() == 100 && !plan->needsGCodeRegenerated() && plan->workplanCount() > 0;
}

// The bundle's entries with the cached program and the first plan's element
// changed; the element's record is kept unless the change drops it.
using Damage = std::function<void(QByteArray& program, QJsonObject& element)>;

Entries damaged(Entries entries, const Damage& damage) {
  QByteArray* program = nullptr;
  QByteArray* metaText = nullptr;
  for (auto& [name, bytes] : entries) {
    if (name.endsWith(".gcode")) program = &bytes;
    if (name == "meta.json") metaText = &bytes;
  }
  EXPECT_TRUE(program && metaText);
  if (!program || !metaText) return entries;
  QJsonObject meta = QJsonDocument::fromJson(*metaText).object();
  QJsonArray plans = meta["plans"].toArray();
  QJsonObject element = plans[0].toObject();
  damage(*program, element);
  plans[0] = element;
  meta["plans"] = plans;
  *metaText = QJsonDocument(meta).toJson();
  return entries;
}

// The change, with the record's checksum made to match: only the program's
// own checks can find it.
Damage withChecksum(const std::function<void(QByteArray&)>& change) {
  return [change](QByteArray& program, QJsonObject& element) {
    change(program);
    QJsonObject record = element["program"].toObject();
    record["sha256"] = sha256(program);
    element["program"] = record;
  };
}

class BundleRestoreTest : public ::testing::Test {
 protected:
  BundleRestoreTest() {
    initLibraryResources();
    OMillToolLibrary::instance()->loadTools(QStringLiteral(":/settings/default-tools.json"), false);
    OLaminateLibrary::instance()->loadFromFile(QStringLiteral(":/settings/default-laminates.json"));
    onTheFlatBed(document);
  }

  // The bed without a rotary axis, as the document's controller sets each
  // plan that arrives on it, with the stock at the bed's fixturing corners.
  void onTheFlatBed(ODocument& into) {
    into.setup = &setup;
    into.stock()->placement()->setParentOrigins(setup.fixturingFrontLeft(), setup.fixturingFrontRight(),
                                                setup.fixturingBackLeft(), setup.fixturingBackRight());
    QObject::connect(&into, &ODocument::planAdded, [](OPlan* plan) { plan->setIsUsingCylindricalStock(false); });
  }

  QString write(const QString& name, const QByteArray& content) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName();
  }

  OGeneratedPlan* open(ODocument& into, const QString& path) {
    return qobject_cast<OGeneratedPlan*>(into.importFile(QUrl::fromLocalFile(path)));
  }

  // Generates the plan and waits until it is ready with its program.
  static bool generate(OGeneratedPlan* plan) {
    plan->generateGcodeNow();
    return pumpUntil([plan] { return isReady(plan); }, kSmallDesignWaitMs);
  }

  // Opens the design in the document, puts it on the stock as given (after
  // opening: a board brings the stock of its laminate) with its cut-out,
  // which goes through the stock, and generates it; its program, or empty.
  QByteArray plannedOn(ODocument& into, const char* design, const std::function<void(OMillStock*)>& stock) {
    onTheFlatBed(into);
    OGeneratedPlan* plan = open(into, folder.filePath(design));
    if (!plan) return {};
    stock(into.stock());
    plan->setProperty("cutCutout", true);
    return generate(plan) ? programOf(plan, folder.filePath("planned.gcode")) : QByteArray();
  }

  // The fixture board opened in the document, its stock turned to the side
  // given (as Side to mill does), placed at the offset and generated; null
  // when it does not plan.
  OPCBPlan* boardPlannedOn(ODocument& into, bool bottom, const geode::Vec3& offset) {
    onTheFlatBed(into);
    auto* board = qobject_cast<OPCBPlan*>(open(into, folder.filePath("eagle.brd")));
    if (!board) return nullptr;
    into.stock()->placement()->setAnchorRight(bottom);
    board->placement()->setOffset(offset);
    return generate(board) ? board : nullptr;
  }

  // Opens the bundle in the document, with the bundle's stock or on the
  // document's own.
  void reopen(ODocument& fresh, const QString& path, bool withItsStock) {
    onTheFlatBed(fresh);
    fresh.setUseProjectStock(withItsStock);
    QSignalSpy errors(&fresh, &ODocument::planFatalLoadError);
    fresh.importFile(QUrl::fromLocalFile(path));
    EXPECT_EQ(errors.count(), 0);
  }

  // The saved entries, damaged, written as a workspace of the name and
  // reopened on its own stock: its one generated plan (null when there is
  // none).
  OGeneratedPlan* reopenDamaged(ODocument& fresh, const Entries& saved, const Damage& damage, const char* name) {
    const QString path = folder.filePath(QStringLiteral("%1.kxp").arg(name));
    writeZip(path, damaged(saved, damage));
    reopen(fresh, path, true);
    EXPECT_EQ(fresh.plans()->count(), 1);
    return fresh.plans()->count() == 1 ? qobject_cast<OGeneratedPlan*>(fresh.plans()->items().at(0)) : nullptr;
  }

  // Restored (no sentence expected), or not ready and saying `sentence`
  // until it has planned again by itself.
  static void expectRestoredOrPlannedAgain(OGeneratedPlan* reopened, const QString& sentence) {
    const QString warnings = reopened->messages()->joinedMessages(OPlanMessage::Warning, '\n');
    if (sentence.isEmpty()) {
      EXPECT_TRUE(isReady(reopened));
      EXPECT_FALSE(warnings.contains("saved program")) << warnings.toStdString();
      return;
    }
    EXPECT_FALSE(isReady(reopened)) << "restored";
    EXPECT_TRUE(warnings.contains(sentence)) << warnings.toStdString();
    EXPECT_TRUE(pumpUntil([&] { return isReady(reopened); }, kSmallDesignWaitMs));
  }

  UserFolders userFolders;
  QTemporaryDir folder;
  OMillSetup setup;
  ODocument document;
};

// Changed after generating and then saved, a plan's program is left out of
// the bundle: reopened, the plan waits for Generate as an unplanned plan does.
TEST_F(BundleRestoreTest, AProgramSavedOutOfDateIsNotKeptAndThePlanReopensUnplanned) {
  OGeneratedPlan* drawing = open(document, write("logo.svg", kFrameAndDot));
  ASSERT_NE(drawing, nullptr);
  ASSERT_TRUE(generate(drawing));
  ASSERT_TRUE(drawing->setProperty("engravingDepth", 0.5));
  ASSERT_TRUE(drawing->needsGCodeRegenerated());
  const QString bundle = folder.filePath("stale.kxp");
  document.save(QUrl::fromLocalFile(bundle));

  for (const auto& [name, bytes] : readZip(bundle)) {
    EXPECT_FALSE(name.endsWith(".gcode")) << name.toStdString();
    if (name == "meta.json") {
      EXPECT_FALSE(QJsonDocument::fromJson(bytes)["plans"][0].toObject().contains("program"));
    }
  }
  ODocument fresh;
  reopen(fresh, bundle, true);
  ASSERT_EQ(fresh.plans()->count(), 1);
  auto* reopened = qobject_cast<OGeneratedPlan*>(fresh.plans()->items().at(0));
  ASSERT_NE(reopened, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(reopened->property("engravingDepth").toDouble(), 0.5);
  EXPECT_TRUE(reopened->needsGCodeRegenerated());
  EXPECT_EQ(reopened->workplanCount(), 0);
  EXPECT_FALSE(reopened->readyToCut());
}

// A cached program that is damaged, or that nothing proves current, is
// never restored: the plan says why and plans again, to the program it
// makes now. An intact one is restored as it was saved.
TEST_F(BundleRestoreTest, ADamagedOrUnprovenProgramIsPlannedAgainAndSaysWhy) {
  OGeneratedPlan* drawing = open(document, write("logo.svg", kFrameAndDot));
  ASSERT_NE(drawing, nullptr);
  ASSERT_TRUE(drawing->setProperty("cutCutout", true));
  ASSERT_TRUE(generate(drawing));
  const QByteArray program = programOf(drawing, folder.filePath("generated.gcode"));
  ASSERT_FALSE(program.isEmpty());
  const QString bundle = folder.filePath("planned.kxp");
  document.save(QUrl::fromLocalFile(bundle));
  const Entries saved = readZip(bundle);
  const int lines = program.count('\n');

  struct Case {
    const char* name;
    Damage damage;
    QString reason;  // empty: restored
  };
  const auto replaceMiddle = [](QByteArray& p, const QByteArray& with) { p.replace(p.size() / 2, with.size(), with); };
  const Case cases[] = {
      {"intact", [](QByteArray&, QJsonObject&) {}, {}},
      {"cut to its first half", [](QByteArray& p, QJsonObject&) { p.truncate(p.size() / 2); },
       "it does not match the checksum saved with it"},
      {"40 bytes in the middle replaced",
       [&](QByteArray& p, QJsonObject&) { replaceMiddle(p, QByteArray(40, '0')); },
       "it does not match the checksum saved with it"},
      {"random bytes", [](QByteArray& p, QJsonObject&) { p = QByteArray::fromHex("8f3a00c1d2e4ff7b").repeated(300); },
       "it does not match the checksum saved with it"},
      {"saved without its record", [](QByteArray&, QJsonObject& e) { e.remove("program"); },
       "the workspace does not record what it was made from"},
      {"a line that cannot be read", withChecksum([&](QByteArray& p) { replaceMiddle(p, "\nG01 X#1 Y%%\n"); }),
       "its line"},
      {"cut to its first half lines", withChecksum([&](QByteArray& p) {
         p.truncate(p.indexOf('\n', p.size() / 2) + 1);
       }),
       QStringLiteral("it holds %1 lines where %2 were saved").arg(program.left(program.indexOf('\n', program.size() / 2) + 1).count('\n')).arg(lines)},
      {"a tool the plan does not have", withChecksum([](QByteArray& p) {
         p = QString::fromLatin1(p).replace(QRegularExpression("T\\d+"), "T9").toLatin1();
       }),
       "it selects tool 9, which the plan does not have"},
      {"its end dropped", withChecksum([](QByteArray& p) { p.replace("M30", "G04 P0"); }),
       "a workplan of it does not end its program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ODocument fresh;
    OGeneratedPlan* reopened = reopenDamaged(fresh, saved, c.damage, c.name);
    ASSERT_NE(reopened, nullptr);
    const QString sentence = c.reason.isEmpty() ? QString() : sentenceFor(c.reason);
    // A line's number depends on where the middle fell.
    expectRestoredOrPlannedAgain(reopened, c.reason == "its line" ? sentence.section(" line", 0, 0) : sentence);
    EXPECT_EQ(programOf(reopened, folder.filePath("reopened.gcode")), program);
  }
}

// A stored byte flipped breaks the entry's own checksum: the workspace
// opens, and the plan plans again instead of restoring what the archive
// could not give back whole.
TEST_F(BundleRestoreTest, AProgramEntryThatFailsItsZipChecksumIsPlannedAgain) {
  OGeneratedPlan* drawing = open(document, write("logo.svg", kFrameAndDot));
  ASSERT_NE(drawing, nullptr);
  ASSERT_TRUE(generate(drawing));
  const QByteArray program = programOf(drawing, folder.filePath("generated.gcode"));
  const QString bundle = folder.filePath("flipped.kxp");
  document.save(QUrl::fromLocalFile(bundle));
  flipStoredByte(bundle, ".gcode");
  ODocument fresh;
  reopen(fresh, bundle, true);
  ASSERT_EQ(fresh.plans()->count(), 1);
  auto* reopened = qobject_cast<OGeneratedPlan*>(fresh.plans()->items().at(0));
  ASSERT_NE(reopened, nullptr);
  EXPECT_FALSE(isReady(reopened));
  EXPECT_TRUE(reopened->messages()
                  ->joinedMessages(OPlanMessage::Warning, '\n')
                  .contains(sentenceFor("its entry in the workspace is missing or damaged")));
  ASSERT_TRUE(pumpUntil([&] { return isReady(reopened); }, kSmallDesignWaitMs));
  EXPECT_EQ(programOf(reopened, folder.filePath("reopened.gcode")), program);
}

// Opened without their stock, plans sit on the user's stock: a program
// made for another stock, or for the other side of a board, is planned
// again for what the user has now. With its stock, it is restored.
TEST_F(BundleRestoreTest, AProgramMadeForAnotherStockOrSideIsPlannedAgainForTheStockAtHand) {
  ASSERT_TRUE(QFile::copy(EAGLE_BOARD_FIXTURE, folder.filePath("eagle.brd")));
  struct Case {
    const char* name;
    const char* design;
    std::function<void(OMillStock*)> savedOn, atHand;
    QString reason;
  };
  const auto thickness = [](double z) {
    return [z](OMillStock* s) { s->setSize(geode::Vec3(s->size().x, s->size().y, z)); };
  };
  const auto aligned = [](bool right) { return [right](OMillStock* s) { s->placement()->setAnchorRight(right); }; };
  const Case cases[] = {
      {"drawing from thicker stock", "logo.svg", thickness(20), thickness(8), "it was made for another stock"},
      {"board milled from the bottom", "eagle.brd", aligned(true), aligned(false),
       "it was made for the other side of the board"},
  };
  write("logo.svg", kFrameAndDot);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ODocument saving;
    const QByteArray savedProgram = plannedOn(saving, c.design, c.savedOn);
    ASSERT_FALSE(savedProgram.isEmpty());
    const QString bundle = folder.filePath(QStringLiteral("%1.kxp").arg(c.name));
    saving.save(QUrl::fromLocalFile(bundle));

    // What the same design makes on the stock at hand.
    ODocument atHand;
    const QByteArray expectedProgram = plannedOn(atHand, c.design, c.atHand);
    ASSERT_FALSE(expectedProgram.isEmpty());
    ASSERT_NE(expectedProgram, savedProgram);

    ODocument withoutStock;
    c.atHand(withoutStock.stock());
    reopen(withoutStock, bundle, false);
    ASSERT_EQ(withoutStock.plans()->count(), 1);
    auto* reopened = qobject_cast<OGeneratedPlan*>(withoutStock.plans()->items().at(0));
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(isReady(reopened));
    EXPECT_TRUE(reopened->messages()->joinedMessages(OPlanMessage::Warning, '\n').contains(sentenceFor(c.reason)));
    ASSERT_TRUE(pumpUntil([&] { return isReady(reopened); }, kSmallDesignWaitMs));
    EXPECT_EQ(programOf(reopened, folder.filePath("reopened.gcode")), expectedProgram);
    if (auto* board = qobject_cast<OPCBPlan*>(reopened)) {
      EXPECT_EQ(board->sideFacingUp(), OPCBPlanner::Top);
    }

    ODocument withStock;
    reopen(withStock, bundle, true);
    ASSERT_EQ(withStock.plans()->count(), 1);
    auto* restored = qobject_cast<OGeneratedPlan*>(withStock.plans()->items().at(0));
    EXPECT_TRUE(isReady(restored));
    EXPECT_EQ(programOf(restored, folder.filePath("restored.gcode")), savedProgram);
  }
}

// A drawing listed before a board, saved on the board's sheet, opened
// without its stock on a stock without laminate (as on another computer):
// the board brings its sheet back after the drawing is in, and both are
// milled as saved.
TEST_F(BundleRestoreTest, APlanOpenedBeforeTheBoardThatBringsItsStockKeepsItsProgram) {
  ASSERT_TRUE(QFile::copy(EAGLE_BOARD_FIXTURE, folder.filePath("eagle.brd")));
  write("logo.svg", kFrameAndDot);
  const OMillStock block;
  ODocument saving;
  onTheFlatBed(saving);
  saving.stock()->assign(&block);
  OGeneratedPlan* drawing = open(saving, folder.filePath("logo.svg"));
  OGeneratedPlan* board = open(saving, folder.filePath("eagle.brd"));
  ASSERT_TRUE(drawing && board);
  ASSERT_NE(saving.stock()->size(), block.size()) << "the board brought no sheet";
  ASSERT_TRUE(generate(drawing) && generate(board));
  const QByteArray drawingProgram = programOf(drawing, folder.filePath("drawing.gcode"));
  const QByteArray boardProgram = programOf(board, folder.filePath("board.gcode"));
  const QString bundle = folder.filePath("both.kxp");
  saving.save(QUrl::fromLocalFile(bundle));

  ODocument elsewhere;
  elsewhere.stock()->assign(&block);
  reopen(elsewhere, bundle, false);
  ASSERT_EQ(elsewhere.plans()->count(), 2);
  EXPECT_EQ(elsewhere.stock()->size(), saving.stock()->size());
  for (int i = 0; i < 2; ++i) {
    auto* reopened = qobject_cast<OGeneratedPlan*>(elsewhere.plans()->items().at(i));
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(isReady(reopened)) << reopened->messages()->joinedMessages(OPlanMessage::Warning, '\n').toStdString();
    EXPECT_EQ(programOf(reopened, folder.filePath("reopened.gcode")), i == 0 ? drawingProgram : boardProgram);
  }
}

// Opened without its stock, a board saved for one side lies on the user's
// stock as a freshly opened board of the side that stock gives: anchored at
// that side's corner, at the offset it was saved with (measured from that
// corner), with the fresh board's program.
TEST_F(BundleRestoreTest, ABoardOpenedWithoutItsStockIsPlacedAsAFreshBoardOfTheSideItsStockGives) {
  ASSERT_TRUE(QFile::copy(EAGLE_BOARD_FIXTURE, folder.filePath("eagle.brd")));
  struct Case {
    const char* name;
    bool savedBottom, bottomAtHand;
    geode::Vec3 offset;
  };
  const Case cases[] = {
      {"saved for the bottom at its corner, opened on a stock for the top", true, false, {}},
      {"saved for the bottom and moved, opened on a stock for the top", true, false, {6, 4, 0}},
      {"saved for the top and moved, opened on a stock for the bottom", false, true, {6, 4, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ODocument saving;
    ASSERT_NE(boardPlannedOn(saving, c.savedBottom, c.offset), nullptr);
    const QString bundle = folder.filePath("board.kxp");
    saving.save(QUrl::fromLocalFile(bundle));

    ODocument atHand;
    OPCBPlan* fresh = boardPlannedOn(atHand, c.bottomAtHand, c.offset);
    ASSERT_NE(fresh, nullptr);

    ODocument withoutStock;
    withoutStock.stock()->placement()->setAnchorRight(c.bottomAtHand);
    reopen(withoutStock, bundle, false);
    ASSERT_EQ(withoutStock.plans()->count(), 1);
    auto* reopened = qobject_cast<OPCBPlan*>(withoutStock.plans()->items().at(0));
    ASSERT_NE(reopened, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return isReady(reopened); }, kSmallDesignWaitMs));
    EXPECT_EQ(reopened->sideFacingUp(), fresh->sideFacingUp());
    EXPECT_EQ(reopened->placement()->anchorRight(), c.bottomAtHand);
    EXPECT_EQ(reopened->placement()->offset(), c.offset);
    EXPECT_EQ(reopened->origin()->referenceFromLocal().t, fresh->origin()->referenceFromLocal().t);
    EXPECT_EQ(programOf(reopened, folder.filePath("reopened.gcode")), programOf(fresh, folder.filePath("fresh.gcode")));
  }
}

// A plan planned again instead of its saved program says why while it is
// what was planned then; once the user changes it (an input, a section, the
// board's side) or generates it again, the sentence goes for good.
TEST_F(BundleRestoreTest, TheSavedProgramSentenceGoesOnceThePlanIsChangedOrGeneratedAgain) {
  ASSERT_TRUE(QFile::copy(EAGLE_BOARD_FIXTURE, folder.filePath("eagle.brd")));
  ODocument saving;
  ASSERT_NE(boardPlannedOn(saving, true, {}), nullptr);
  const QString bundle = folder.filePath("bottom.kxp");
  saving.save(QUrl::fromLocalFile(bundle));
  const QString sentence = sentenceFor("it was made for the other side of the board");

  struct Case {
    const char* name;
    std::function<void(ODocument&, OPCBPlan*)> change;
  };
  const Case cases[] = {
      {"turned to its bottom", [](ODocument& d, OPCBPlan*) { d.stock()->placement()->setAnchorRight(true); }},
      {"a trace depth typed",
       [](ODocument&, OPCBPlan* board) {
         board->setHasCustomTraceDepth(true);
         board->setTraceDepth(0.1);
       }},
      {"its holes switched off", [](ODocument&, OPCBPlan* board) { board->setCutHoles(false); }},
      {"generated again", [](ODocument&, OPCBPlan* board) { board->generateGcodeNow(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ODocument reopened;
    reopened.stock()->placement()->setAnchorRight(false);
    reopen(reopened, bundle, false);
    auto* board = qobject_cast<OPCBPlan*>(reopened.plans()->items().value(0));
    ASSERT_NE(board, nullptr);
    const auto warnings = [board] { return board->messages()->joinedMessages(OPlanMessage::Warning, '\n'); };
    ASSERT_TRUE(pumpUntil([&] { return isReady(board); }, kSmallDesignWaitMs));
    ASSERT_TRUE(warnings().contains(sentence)) << warnings().toStdString();

    c.change(reopened, board);
    EXPECT_FALSE(warnings().contains(sentence)) << warnings().toStdString();
    if (board->needsGCodeRegenerated()) board->generateGcodeNow();
    ASSERT_TRUE(pumpUntil([&] { return isReady(board); }, kSmallDesignWaitMs));
    EXPECT_FALSE(warnings().contains(sentence)) << warnings().toStdString();
  }
}

// A text plan has no design file: its program is saved under a name of its
// own, with its record, and reopens ready; a damaged one plans again by
// itself and says why.
TEST_F(BundleRestoreTest, ATextPlansProgramIsRestoredAndADamagedOnePlannedAgain) {
  auto* text = qobject_cast<OGeneratedPlan*>(document.importConversationalCAMPlan(OConversationalCAMPlan::TEXT));
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(text->setProperty("text", "Kx"));
  ASSERT_TRUE(generate(text));
  const QByteArray program = programOf(text, folder.filePath("generated.gcode"));
  ASSERT_FALSE(program.isEmpty());
  const QString bundle = folder.filePath("text.kxp");
  document.save(QUrl::fromLocalFile(bundle));
  const Entries saved = readZip(bundle);
  for (const auto& [name, bytes] : saved) {
    if (name != "meta.json") continue;
    const QJsonObject element = QJsonDocument::fromJson(bytes)["plans"][0].toObject();
    const QJsonArray files = element["files"].toArray();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].toString(), "");
    EXPECT_TRUE(QRegularExpression("^[0-9a-f-]{36}\\.gcode$").match(files[1].toString()).hasMatch())
        << files[1].toString().toStdString();
    EXPECT_EQ(element["program"]["sha256"].toString(), sha256(program));
  }

  struct Case {
    const char* name;
    Damage damage;
    QString reason;  // empty: restored
  };
  const Case cases[] = {
      {"intact", [](QByteArray&, QJsonObject&) {}, {}},
      {"cut to its first half", [](QByteArray& p, QJsonObject&) { p.truncate(p.size() / 2); },
       "it does not match the checksum saved with it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ODocument fresh;
    OGeneratedPlan* reopened = reopenDamaged(fresh, saved, c.damage, c.name);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->property("text").toString(), "Kx");
    expectRestoredOrPlannedAgain(reopened, c.reason.isEmpty() ? QString() : sentenceFor(c.reason));
    EXPECT_EQ(programOf(reopened, folder.filePath("reopened.gcode")), program);
  }
}

// The order groups of a job of these plans, in cutting order.
QList<int> groupsInJob(const QList<OPlan*>& plans) {
  QList<int> groups;
  for (OWorkplan* workplan : WorkplanGraph::findOrder(plans)) groups << workplan->side();
  return groups;
}

// Each workplan of the job by its plan, place in the job and tool, sorted:
// workplans of one tool from two plans may take either order.
QStringList workplansInJob(const QList<OPlan*>& plans) {
  QStringList workplans;
  for (OWorkplan* workplan : WorkplanGraph::findOrder(plans))
    workplans << QStringLiteral("%1 group %2 generated %3 tool %4 (%5 lines)")
                     .arg(workplan->plan()->name())
                     .arg(workplan->side())
                     .arg(workplan->generated())
                     .arg(workplan->toolNumber())
                     .arg(workplan->blockCount());
  workplans.sort();
  return workplans;
}

// A reopened job of a board, a drawing with a cut-out and a relief is cut
// in the order the freshly generated plans give: the cut-outs last.
TEST_F(BundleRestoreTest, AReopenedJobIsCutInTheOrderOfTheFreshlyGeneratedPlans) {
  test_support::write_height_field_stl(folder.filePath("relief.stl").toStdString(), 20, 10);
  ASSERT_TRUE(QFile::copy(EAGLE_BOARD_FIXTURE, folder.filePath("eagle.brd")));
  write("logo.svg", kFrameAndDot);
  QList<OPlan*> plans;
  for (const char* design : {"eagle.brd", "logo.svg", "relief.stl"}) {
    OGeneratedPlan* plan = open(document, folder.filePath(design));
    ASSERT_NE(plan, nullptr);
    // Only the drawing has a cut-out to choose; the others ignore it.
    plan->setProperty("cutCutout", true);
    plans << plan;
  }
  for (OPlan* plan : plans) ASSERT_TRUE(generate(qobject_cast<OGeneratedPlan*>(plan)));
  const QList<int> groups = groupsInJob(plans);
  ASSERT_TRUE(groups.contains(0) && groups.last() == 1);
  const QStringList workplans = workplansInJob(plans);
  const QString bundle = folder.filePath("job.kxp");
  document.save(QUrl::fromLocalFile(bundle));

  ODocument reopened;
  reopen(reopened, bundle, true);
  ASSERT_EQ(reopened.plans()->count(), 3);
  for (OPlan* plan : reopened.plans()->items()) {
    EXPECT_TRUE(isReady(qobject_cast<OGeneratedPlan*>(plan))) << plan->name().toStdString();
  }
  EXPECT_EQ(groupsInJob(reopened.plans()->items()), groups);
  EXPECT_EQ(workplansInJob(reopened.plans()->items()), workplans);
}

// A program records the machine model and the tool settings it was made
// with: reopened where the model or a tool's settings in force differ, it
// is planned again, with the settings in force, and says why. A record of
// an earlier build, without them, keeps its program.
TEST_F(BundleRestoreTest, AProgramMadeForAnotherModelOrOtherToolSettingsIsPlannedAgain) {
  OGeneratedPlan* drawing = open(document, write("logo.svg", kFrameAndDot));
  ASSERT_NE(drawing, nullptr);
  ASSERT_TRUE(generate(drawing));
  const QByteArray program = programOf(drawing, folder.filePath("generated.gcode"));
  ASSERT_FALSE(program.isEmpty());
  const QString bundle = folder.filePath("planned.kxp");
  document.save(QUrl::fromLocalFile(bundle));
  const Entries saved = readZip(bundle);
  for (const auto& [name, bytes] : saved) {
    if (name != "meta.json") continue;
    const QJsonObject parameters = QJsonDocument::fromJson(bytes)["plans"][0]["program"]["parameters"].toObject();
    EXPECT_EQ(parameters, drawing->parametersInForce());
    EXPECT_EQ(parameters["millVersion"].toString(), millVersionKey(drawing->millVersion()).toString());
    EXPECT_EQ(parameters["tools"].toArray().size(), drawing->tools()->mappedTools().size());
  }

  // Changes one value of the record's parameters.
  const auto recorded = [](const std::function<void(QJsonObject&)>& change) -> Damage {
    return [change](QByteArray&, QJsonObject& element) {
      QJsonObject record = element["program"].toObject();
      QJsonObject parameters = record["parameters"].toObject();
      change(parameters);
      record["parameters"] = parameters;
      element["program"] = record;
    };
  };
  const auto firstTool = [](const char* key, const QJsonValue& value) {
    return [key, value](QJsonObject& parameters) {
      QJsonArray tools = parameters["tools"].toArray();
      QJsonObject tool = tools[0].toObject();
      tool[QLatin1String(key)] = value;
      tools[0] = tool;
      parameters["tools"] = tools;
    };
  };
  struct Case {
    const char* name;
    Damage damage;
    QString reason;  // empty: restored
  };
  const Case cases[] = {
      {"made with the parameters in force", [](QByteArray&, QJsonObject&) {}, {}},
      {"saved by an earlier build, which did not record them",
       [](QByteArray&, QJsonObject& e) {
         QJsonObject record = e["program"].toObject();
         record.remove("parameters");
         e["program"] = record;
       },
       {}},
      {"made for the Mk2", recorded([](QJsonObject& p) { p["millVersion"] = "Mk2"; }),
       "it was made for another machine model"},
      {"made with a feed of 600", recorded(firstTool("xy_feed_rate", 600)), "it was made with other tool settings"},
      {"made at 12000 rpm", recorded(firstTool("spindle_speed", 12000)), "it was made with other tool settings"},
      {"made with another tool", recorded(firstTool("uuid", QUuid::createUuid().toString())),
       "it was made with other tool settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ODocument fresh;
    OGeneratedPlan* reopened = reopenDamaged(fresh, saved, c.damage, c.name);
    ASSERT_NE(reopened, nullptr);
    expectRestoredOrPlannedAgain(reopened, c.reason.isEmpty() ? QString() : sentenceFor(c.reason));
    EXPECT_EQ(programOf(reopened, folder.filePath("reopened.gcode")), program);
    EXPECT_EQ(reopened->programParameters(), reopened->parametersInForce());
  }
}

// Many CAD exports write their suffixes in upper case: such designs restore
// their saved programs as their lower-case namesakes do.
TEST_F(BundleRestoreTest, DesignsNamedInUpperCaseRestoreTheirSavedPrograms) {
  test_support::write_height_field_stl(folder.filePath("RELIEF.STL").toStdString(), 20, 10);
  ASSERT_TRUE(QFile::copy(EAGLE_BOARD_FIXTURE, folder.filePath("BOARD.BRD")));
  write("LOGO.SVG", kFrameAndDot);
  write("Logo.Svg", kFrameAndDot);
  for (const char* design : {"RELIEF.STL", "BOARD.BRD", "LOGO.SVG", "Logo.Svg"}) {
    SCOPED_TRACE(design);
    ODocument saving;
    onTheFlatBed(saving);
    OGeneratedPlan* plan = open(saving, folder.filePath(design));
    ASSERT_NE(plan, nullptr);
    ASSERT_TRUE(generate(plan));
    const QByteArray program = programOf(plan, folder.filePath("saved.gcode"));
    ASSERT_FALSE(program.isEmpty());
    const QString bundle = folder.filePath("upper.kxp");
    saving.save(QUrl::fromLocalFile(bundle));

    ODocument reopened;
    reopen(reopened, bundle, true);
    ASSERT_EQ(reopened.plans()->count(), 1);
    auto* restored = qobject_cast<OGeneratedPlan*>(reopened.plans()->items().at(0));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(isReady(restored)) << restored->messages()->joinedMessages(OPlanMessage::Warning, '\n').toStdString();
    EXPECT_EQ(programOf(restored, folder.filePath("restored.gcode")), program);
  }
}

// A drawing wider than a small stock is fitted to it as it opens. Reopened
// on another stock, a fitted drawing fits that stock as the same drawing
// opened fresh there does (and is planned again); on its own stock it keeps
// its fit and program. A typed scale is kept, and so is the scale of a
// workspace that does not say how it came.
TEST_F(BundleRestoreTest, AFittedDrawingOpenedOnAnotherStockFitsAsAFreshOneAndATypedScaleIsKept) {
  write("wide.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"73mm\" height=\"30mm\" viewBox=\"0 0 73 30\">"
        "<rect x=\"1\" y=\"1\" width=\"71\" height=\"28\" fill=\"none\" stroke=\"black\" stroke-width=\"1\"/>"
        "<rect x=\"20\" y=\"10\" width=\"30\" height=\"10\"/></svg>");
  const geode::Vec3 small(52, 40, 5), block(100, 80, 5);
  // The drawing opened on the stock, its scale typed unless 0, generated.
  const auto plannedAt = [&](ODocument& into, const geode::Vec3& stock, double typedScale) -> OGeneratedPlan* {
    onTheFlatBed(into);
    into.stock()->setSize(stock);
    OGeneratedPlan* drawing = open(into, folder.filePath("wide.svg"));
    if (!drawing) return nullptr;
    if (typedScale > 0) drawing->setProperty("scale", typedScale);
    return generate(drawing) ? drawing : nullptr;
  };
  ODocument onBlock;
  OGeneratedPlan* freshOnBlock = plannedAt(onBlock, block, 0);
  ASSERT_NE(freshOnBlock, nullptr);
  const double blockFit = freshOnBlock->property("scale").toDouble();

  struct Case {
    const char* name;
    double typedScale;  // 0: the plan's own fit
    bool recorded;      // the workspace says whether the scale was fitted
    bool withItsStock;
  };
  const Case cases[] = {
      {"fitted, opened on another stock", 0, true, false},
      {"fitted, opened with its stock", 0, true, true},
      {"typed, opened on another stock", 0.5, true, false},
      {"saved without the record, opened on another stock", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ODocument saving;
    OGeneratedPlan* saved = plannedAt(saving, small, c.typedScale);
    ASSERT_NE(saved, nullptr);
    const double savedScale = saved->property("scale").toDouble();
    ASSERT_LT(savedScale, blockFit);
    const QByteArray savedProgram = programOf(saved, folder.filePath("saved.gcode"));
    const QString bundle = folder.filePath("wide.kxp");
    saving.save(QUrl::fromLocalFile(bundle));
    const Entries entries = readZip(bundle);
    for (const auto& [name, bytes] : entries) {
      if (name != "meta.json") continue;
      const QJsonValue fitted = QJsonDocument::fromJson(bytes)["plans"][0]["properties"]["scaleFitted"];
      EXPECT_TRUE(fitted.isBool());
      EXPECT_EQ(fitted.toBool(), c.typedScale == 0);
    }
    if (!c.recorded)
      writeZip(bundle, damaged(entries, [](QByteArray&, QJsonObject& e) {
                 QJsonObject properties = e["properties"].toObject();
                 properties.remove("scaleFitted");
                 e["properties"] = properties;
               }));

    ODocument reopened;
    reopened.stock()->setSize(block);
    reopen(reopened, bundle, c.withItsStock);
    ASSERT_EQ(reopened.plans()->count(), 1);
    auto* drawing = qobject_cast<OGeneratedPlan*>(reopened.plans()->items().at(0));
    ASSERT_NE(drawing, nullptr);
    const bool refits = c.typedScale == 0 && c.recorded && !c.withItsStock;
    EXPECT_EQ(drawing->property("scale").toDouble(), refits ? blockFit : savedScale);
    EXPECT_EQ(drawing->property("scaleFitted").toBool(), c.typedScale == 0 && c.recorded);
    if (c.withItsStock) {
      EXPECT_TRUE(isReady(drawing));
      EXPECT_EQ(programOf(drawing, folder.filePath("reopened.gcode")), savedProgram);
      continue;
    }
    EXPECT_TRUE(drawing->messages()
                    ->joinedMessages(OPlanMessage::Warning, '\n')
                    .contains(sentenceFor("it was made for another stock")));
    ASSERT_TRUE(pumpUntil([&] { return isReady(drawing); }, kSmallDesignWaitMs));
    ODocument expected;
    OGeneratedPlan* same = plannedAt(expected, block, refits ? 0 : savedScale);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(programOf(drawing, folder.filePath("reopened.gcode")), programOf(same, folder.filePath("fresh.gcode")));
  }
}

// Each workplan of the job in cutting order, by its plan, its place in the
// plan, its order group and tool.
QStringList jobOrder(const QList<OPlan*>& plans) {
  QStringList order;
  for (OWorkplan* workplan : WorkplanGraph::findOrder(plans))
    order << QStringLiteral("%1 #%2 group %3 tool %4")
                 .arg(workplan->plan()->name())
                 .arg(workplan->plan()->workplans().indexOf(workplan))
                 .arg(workplan->side())
                 .arg(workplan->toolNumber());
  return order;
}

// A drawing with its cut-out and a board, reopened with their programs, are
// cut in the very order of the freshly generated job, workplan by
// workplan: the drawing, listed first, is cut out before the board is cut
// free.
TEST_F(BundleRestoreTest, ADrawingAndABoardReopenedAreCutInTheFreshJobsOrder) {
  ASSERT_TRUE(QFile::copy(EAGLE_BOARD_FIXTURE, folder.filePath("eagle.brd")));
  write("logo.svg", kFrameAndDot);
  OGeneratedPlan* drawing = open(document, folder.filePath("logo.svg"));
  OGeneratedPlan* board = open(document, folder.filePath("eagle.brd"));
  ASSERT_TRUE(drawing && board);
  drawing->setProperty("cutCutout", true);
  ASSERT_TRUE(generate(drawing) && generate(board));
  const QStringList fresh = jobOrder(document.plans()->items());
  const QStringList cutOuts = fresh.filter("group 1");
  ASSERT_EQ(cutOuts.size(), 2) << fresh.join('\n').toStdString();
  EXPECT_TRUE(cutOuts[0].startsWith("logo.svg")) << fresh.join('\n').toStdString();
  const QString bundle = folder.filePath("two.kxp");
  document.save(QUrl::fromLocalFile(bundle));

  for (bool withItsStock : {true, false}) {
    SCOPED_TRACE(withItsStock ? "with its stock" : "plans only");
    ODocument reopened;
    reopen(reopened, bundle, withItsStock);
    ASSERT_EQ(reopened.plans()->count(), 2);
    for (OPlan* plan : reopened.plans()->items())
      ASSERT_TRUE(isReady(qobject_cast<OGeneratedPlan*>(plan))) << plan->name().toStdString();
    EXPECT_EQ(jobOrder(reopened.plans()->items()).join('\n').toStdString(), fresh.join('\n').toStdString());
  }
}

// A thickness typed on a board's sheet makes the stock a block of that
// thickness: the board's outline is cut through it, and the block is what
// comes back after a restart and with the workspace, milled with its
// saved program.
TEST_F(BundleRestoreTest, AThicknessTypedOnABoardsSheetMakesABlockThatStaysAfterARestart) {
  ASSERT_TRUE(QFile::copy(EAGLE_BOARD_FIXTURE, folder.filePath("eagle.brd")));
  OGeneratedPlan* board = open(document, folder.filePath("eagle.brd"));
  ASSERT_NE(board, nullptr);
  ASSERT_NE(document.stock()->laminate(), nullptr);
  ASSERT_TRUE(document.stock()->setProperty("thickness", 5.0));
  const geode::Vec3 typed = document.stock()->size();
  EXPECT_EQ(typed.z, 5);
  EXPECT_EQ(document.stock()->laminate(), nullptr);
  ASSERT_TRUE(generate(board));
  const QByteArray program = programOf(board, folder.filePath("block.gcode"));
  // The outline goes through the block.
  EXPECT_TRUE(QString::fromLatin1(program).contains(QRegularExpression("Z-5(?![\\d.])"))) << program.toStdString();
  const QString bundle = folder.filePath("block.kxp");
  document.save(QUrl::fromLocalFile(bundle));

  ODocument restarted;
  EXPECT_EQ(restarted.stock()->size(), typed);
  EXPECT_EQ(restarted.stock()->laminate(), nullptr);
  reopen(restarted, bundle, true);
  ASSERT_EQ(restarted.plans()->count(), 1);
  EXPECT_EQ(restarted.stock()->size(), typed);
  EXPECT_EQ(restarted.stock()->laminate(), nullptr);
  auto* reopened = qobject_cast<OGeneratedPlan*>(restarted.plans()->items().at(0));
  ASSERT_NE(reopened, nullptr);
  EXPECT_TRUE(isReady(reopened)) << reopened->messages()->joinedMessages(OPlanMessage::Warning, '\n').toStdString();
  EXPECT_EQ(programOf(reopened, folder.filePath("reopened.gcode")), program);
}

}  // namespace

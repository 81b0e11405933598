// The EAGLE board plan: the importer's board as it comes with the holes
// turned clockwise, and the failures in the order the user needs them.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "board_plan_support.h"
#include "geode/core/ref.h"
#include "import/eagle_board_geometry.h"
#include "import/eagle_reader.h"
#include "plans/OEaglePlan.h"
#include "plans/OPlanMessage.h"
#include "plans_test_support.h"

namespace {

// Built from the source folder, so the test finds the board from any working directory.
const QString kFixture = QStringLiteral(PROJECT_SOURCE_DIR) + "/tests/plan/import/inputs/eagle/two_layer_board.brd";

// Makes loadBoard() callable from the tests, so a board or an exception can be examined without
// going through load() and its messages.
class ReadableEaglePlan : public OEaglePlan {
 public:
  using OEaglePlan::loadBoard;
  using OEaglePlan::OEaglePlan;
};

QByteArray fixtureBytes() {
  QFile file(kFixture);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

std::string loadError(const QUrl& url) {
  ReadableEaglePlan plan;
  plan.setFileUrl(url);
  try {
    plan.loadBoard();
  } catch (const std::runtime_error& e) {
    // Only runtime errors are turned into text; any other exception escapes and fails the test. A
    // load that succeeds returns "no error", which matches none of the expected messages.
    return e.what();
  }
  return "no error";
}

class EaglePlanTest : public ::testing::Test {
 protected:
  void SetUp() override { loadBuiltInLibraries(); }
};

TEST_F(EaglePlanTest, TheFixtureBoardIsTheImportersWithHolesReversed) {
  const QByteArray bytes = fixtureBytes();
  const auto drawing = geode::new_<qvd::eagle::Drawing>(bytes.constData(), std::size_t(bytes.size()));
  ASSERT_EQ(drawing->error, "");
  // The expectation comes from the importer itself, so the fixture can change without coordinates
  // to update here. The two checks after it keep the comparisons from passing on empty regions.
  const qvd::eagle::BoardGeometry expected = qvd::eagle::board_geometry(drawing->board);
  ASSERT_FALSE(expected.holes.empty());
  ASSERT_FALSE(expected.bottom_copper.empty());

  ReadableEaglePlan plan;
  plan.setFileUrl(QUrl::fromLocalFile(kFixture));
  const OPCBPlan::BoardRegions board = plan.loadBoard();
  EXPECT_EQ(board.topTraces, expected.top_copper);
  EXPECT_EQ(board.bottomTraces, expected.bottom_copper);
  EXPECT_EQ(board.outline, expected.outline);
  EXPECT_TRUE(board.hasBottomTraces);
  geode::Nested<geode::CircleArc> reversed = expected.holes;
  // Reversing the arcs flips the sign of the enclosed area. The equality alone would also hold if
  // the importer had delivered clockwise holes, so the loop below fixes the direction for each
  // hole by itself.
  geode::reverse_arcs(reversed);
  EXPECT_EQ(board.holes, reversed);
  for (int i = 0; i < board.holes.size(); ++i)
    EXPECT_LT(geode::circle_arc_area(board.holes[i]), 0) << i;
}

TEST_F(EaglePlanTest, FailuresNameTheParserBeforeTheMissingOutline) {
  // The fixture without its Dimension layer still has copper.
  QByteArray noOutline;
  // Works line by line, so it relies on an element of layer 20 sharing its line with nothing the
  // test still needs.
  for (const QByteArray& line : fixtureBytes().split('\n'))
    if (!line.contains("layer=\"20\""))
      noOutline += line + '\n';
  const auto stripped = geode::new_<qvd::eagle::Drawing>(noOutline.constData(), std::size_t(noOutline.size()));
  // Copper must survive the stripping, or the failure could be blamed on an empty board instead of
  // the missing outline.
  ASSERT_FALSE(qvd::eagle::board_geometry(stripped->board).top_copper.empty());
  const std::string notXml = std::string("Eagle file failed to load: ") + qvd::eagle::kNotXmlMessage;
  const std::string noOutlineMessage =
      "Eagle file failed to load: missing board outline data in the Dimension layer (layer 20)";
  const std::string noBoard =
      "Eagle file failed to load: the file holds no board (it may be a schematic): open the design's board file "
      "(.brd).";
  // A polygon of 4,000 vertices zig-zagging across a band between points
  // along its bottom and the same points in another order along its top:
  // each edge crosses about a thousand others.
  QByteArray crossing = "<?xml version=\"1.0\"?><eagle><drawing><board><plain><polygon width=\"0\" layer=\"1\">";
  // Even k lies at the bottom in order, odd k at the top in shuffled order: k = 1 gives 7919 %
  // 4000 = 3919 and x = 48.9875, k = 2 gives x = 0.025. Since 7919 and 4000 share no factor, no
  // top position occurs twice.
  for (int k = 0; k < 4000; ++k)
    crossing += QStringLiteral("<vertex x=\"%1\" y=\"%2\"/>")
                    .arg(50.0 * (k % 2 ? k * 7919 % 4000 : k) / 4000)
                    .arg((k % 2) * 50)
                    .toUtf8();
  crossing += "</polygon></plain></board></drawing></eagle>";
  // A polygon of 40,000 vertices zig-zagging 5 mm high, 0.001 mm apart,
  // closed by the edge back to the first: a comb of slivers far finer than
  // its 0.1 mm border.
  QByteArray comb = "<?xml version=\"1.0\"?><eagle><drawing><board><plain><polygon width=\"0.1\" layer=\"1\">";
  // Three fixed decimals keep neighbours apart, from 0.000 to 39.999. The border's width of 0.1 mm
  // spans a hundred such steps.
  for (int k = 0; k < 40000; ++k)
    comb += QStringLiteral("<vertex x=\"%1\" y=\"%2\"/>").arg(0.001 * k, 0, 'f', 3).arg((k % 2) * 5).toUtf8();
  comb += "</polygon></plain></board></drawing></eagle>";
  const std::string tooFine =
      "Eagle file failed to load: The shapes have too many details closer together than the distance they are grown "
      "or shrunk by (a border's width or a tool's radius) to be worked out: simplify the drawing or split it into "
      "parts.";
  const std::string tooComplex =
      "Eagle file failed to load: The shapes cross or pass near each other more than 2000000 times, too often to be "
      "worked out: simplify the drawing or split it into parts.";
  // The cases settle which failure wins. Neither big polygon comes with an outline, yet each
  // reports its own trouble, so working out the copper comes before the outline check. A board
  // element without content lacks an outline, while a document without a board element is told
  // apart from one that is not XML.
  const struct {
    const char* name;
    QByteArray bytes;
    std::string message;
  } cases[] = {
      {"no outline", noOutline, noOutlineMessage},
      {"a polygon crossing itself millions of times", crossing, tooComplex},
      {"a polygon of thin teeth far finer than its border", comb, tooFine},
      {"an empty board", "<eagle><drawing><board/></drawing></eagle>", noOutlineMessage},
      {"empty", "", notXml},
      {"not XML", "<eagle><drawing><board>", notXml},
      {"a schematic", "<?xml version=\"1.0\"?>\n<eagle version=\"9.6.2\"><drawing><layers>"
                      "<layer number=\"20\" name=\"Dimension\"/><layer number=\"91\" name=\"Nets\"/></layers>"
                      "<schematic><parts/><sheets><sheet><nets/></sheet></sheets></schematic></drawing></eagle>\n",
       noBoard},
      {"XML of another kind", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"1\"/></svg>", noBoard},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file has to exist until loadError() returns, since the plan reads it from disk.
    TempFile file("board.brd", c.bytes);
    EXPECT_EQ(loadError(file.url), c.message);
  }
}

TEST_F(EaglePlanTest, ADesignRemovedAfterImportFailsOnReloadAndKeepsTheBoard) {
  TempFile file("board.brd", fixtureBytes());
  OEaglePlan plan;
  plan.setFileUrl(file.url);
  ASSERT_TRUE(plan.load());
  const OPCBPlan::BoardRegions before = plan.board();
  ASSERT_TRUE(QFile::remove(file.url.toLocalFile()));
  EXPECT_FALSE(plan.load());
  // A file that is gone is reported like an empty one, with the parser's message.
  EXPECT_EQ(plan.messages()->joinedMessages(OPlanMessage::Failure, '\n').toStdString(),
            std::string("Eagle file failed to load: ") + qvd::eagle::kNotXmlMessage);
  // A failed load must not touch the regions of the last good one.
  EXPECT_EQ(plan.board(), before);
}

TEST_F(EaglePlanTest, ShapesLeftOutAndSimplifiedPoursAreWarningsOfALoadedBoard) {
  // A hatched pour of signal N1 and a bottom wire whose start has no y.
  QByteArray bytes = fixtureBytes();
  // Inserted right behind the opening tag, so the pour belongs to that signal. If the fixture lost
  // this exact text, the replacement would do nothing and the expected warning would be missing.
  bytes.replace("<signal name=\"N1\">",
                "<signal name=\"N1\">\n<polygon width=\"0.3\" layer=\"1\" pour=\"hatch\">"
                "<vertex x=\"28\" y=\"22\"/><vertex x=\"38\" y=\"22\"/><vertex x=\"38\" y=\"28\"/>"
                "</polygon>");
  bytes.replace("<hole x=\"36\"", "<wire x1=\"1\" x2=\"3\" y2=\"3\" width=\"0.3\" layer=\"16\"/>\n<hole x=\"36\"");
  TempFile file("board.brd", bytes);
  OEaglePlan plan;
  plan.setFileUrl(file.url);
  ASSERT_TRUE(plan.load());
  // The order counts: the shape left out is named before the simplified pour.
  EXPECT_EQ(messageTexts(plan, OPlanMessage::Warning),
            (QStringList{"1 shape of the board has a missing or unreadable coordinate or size and was left out.",
                         qvd::eagle::kSimplifiedPoursMessage}));
  EXPECT_EQ(messageTexts(plan, OPlanMessage::Failure), QStringList());

  TempFile clean("clean.brd", fixtureBytes());
  // The same plan is loaded again, which shows that warnings belong to one load and do not pile
  // up.
  plan.setFileUrl(clean.url);
  ASSERT_TRUE(plan.load());
  EXPECT_EQ(messageTexts(plan, OPlanMessage::Warning), QStringList());
}

}  // namespace

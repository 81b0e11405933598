/*
 * Checks how the reader turns EAGLE XML into the Drawing and Board structures. Each test feeds a
 * short text through read_drawing or read_board and compares the parsed fields. The tests cover
 * defaults for absent attributes, exact matching of named values, units in design rules, and the
 * treatment of duplicates and nameless records. Others cover documents that are refused, where the
 * error names the reason and the drawing stays empty, and independence from the process locale and
 * from XML parsing on another thread.
 */
#include "import/eagle_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <climits>
#include <cmath>
#include <string>
#include <thread>

#include "eagle_test_support.h"
#include "geode/core/format.h"
#include "import/xml_document.h"
#include "xml_test_support.h"

namespace {

using namespace qvd::eagle;
using eagle_test::board_xml;
using eagle_test::read_board;
using eagle_test::read_drawing;

// Items without attributes are kept, not dropped. Most absent numbers become NaN, so that a
// missing coordinate can be told from a written 0, while layer, rank, roundness, diameter and
// rotation angle fall back to 0.
TEST(EagleReaderTest, EmptyItemsTakeTheirDefaults) {
  const Board board = read_board(
      "<plain><polygon/><wire/><circle/><rectangle/><hole/></plain>"
      "<libraries><library name=\"L\"><packages><package name=\"P\"><pad/><smd/></package></packages>"
      "</library></libraries>"
      "<elements><element name=\"E\"/></elements>"
      "<signals><signal><via/><contactref/></signal></signals>"
      "<classes><class><clearance/></class></classes>");
  // The sizes and at() calls stop the test when an item is missing, before a field of it is read.
  ASSERT_EQ(board.plain.polygons.size(), 1u);
  const Polygon& polygon = board.plain.polygons[0];
  EXPECT_TRUE(std::isnan(polygon.width) && std::isnan(polygon.spacing) && std::isnan(polygon.isolate));
  EXPECT_EQ(polygon.pour, PourKind::solid);
  EXPECT_FALSE(polygon.orphans);
  EXPECT_TRUE(polygon.thermals);
  EXPECT_EQ(polygon.rank, 0);

  const Wire& wire = board.plain.wires.at(0);
  EXPECT_TRUE(std::isnan(wire.x1) && std::isnan(wire.width) && std::isnan(wire.curve) && std::isnan(wire.extent));
  EXPECT_EQ(wire.cap, WireCap::round);
  EXPECT_EQ(wire.layer, 0);
  EXPECT_TRUE(std::isnan(board.plain.circles.at(0).radius));
  EXPECT_FALSE(board.plain.rectangles.at(0).rot.mirror);
  EXPECT_TRUE(std::isnan(board.plain.holes.at(0).drill));

  const Package& package = board.libraries.at("L").packages.at("P");
  const Pad& pad = package.pads.at("");  // nameless pads go under the empty name
  EXPECT_TRUE(std::isnan(pad.x) && std::isnan(pad.drill));
  EXPECT_EQ(pad.diameter, 0);
  EXPECT_EQ(pad.shape, PadShape::round);
  EXPECT_TRUE(pad.stop && pad.thermals && !pad.first);
  const Smd& smd = package.smds.at("");
  EXPECT_TRUE(std::isnan(smd.dx) && std::isnan(smd.dy));
  EXPECT_EQ(smd.roundness, 0);
  EXPECT_TRUE(smd.stop && smd.thermals && smd.cream);

  const Element& element = board.elements.at("E");
  EXPECT_TRUE(std::isnan(element.x));
  EXPECT_FALSE(element.locked || element.smashed || element.rot.mirror || element.rot.spin);
  EXPECT_EQ(element.rot.angle, 0);

  // A signal without a name stays in the list under the empty name, unlike elements and libraries,
  // which are dropped when nameless.
  const Signal& signal = board.signal_list.at(0);
  EXPECT_EQ(signal.name, "");
  EXPECT_EQ(signal.net_class, 0);
  EXPECT_EQ(signal.vias.at(0).diameter, 0);
  EXPECT_EQ(signal.vias.at(0).shape, PadShape::round);
  EXPECT_FALSE(signal.vias.at(0).alwaysstop);
  EXPECT_EQ(signal.contactrefs.at(0).element, "");
  EXPECT_TRUE(std::isnan(board.classes.at(0).clearances.at(0).value));
  // The board here has no description element at all, and its language still reads as the default.
  EXPECT_EQ(board.description.language, "en");
}

// Gives the attributes values that differ from their defaults, so a field that is never read can't
// pass by accident. Mixed signs and fractions such as -90 and 2.5 do the same for number parsing.
TEST(EagleReaderTest, ReadsItemAttributes) {
  const Board board = read_board(
      "<plain><wire x1=\"1\" y1=\"2.5\" x2=\"-3\" y2=\"40\" width=\"0.254\" layer=\"20\" curve=\"-90\" "
      "cap=\"flat\" extent=\"1-16\"/>"
      "<polygon width=\"0.4\" layer=\"16\" pour=\"hatch\" isolate=\"0.3\" orphans=\"yes\" thermals=\"no\" rank=\"3\">"
      "<vertex x=\"0\" y=\"0\" curve=\"45\"/><vertex x=\"1\" y=\"0\"/></polygon></plain>"
      "<libraries><library name=\"L\"><description>Lib text</description><packages><package name=\"P\">"
      "<pad name=\"1\" x=\"0.5\" y=\"-0.5\" drill=\"0.8\" diameter=\"1.6\" shape=\"octagon\" rot=\"R90\" first=\"yes\"/>"
      "<smd name=\"2\" x=\"1\" y=\"2\" dx=\"1.2\" dy=\"0.6\" layer=\"1\" roundness=\"25\" rot=\"MR180\" cream=\"no\"/>"
      "</package></packages></library></libraries>"
      "<elements><element name=\"R1\" library=\"L\" package=\"P\" value=\"10k\" x=\"10\" y=\"20\" rot=\"MR270\" "
      "smashed=\"yes\"/></elements>");
  const Wire& wire = board.plain.wires.at(0);
  EXPECT_EQ(wire.x1, 1);
  EXPECT_EQ(wire.y1, 2.5);
  EXPECT_EQ(wire.y2, 40);
  EXPECT_EQ(wire.curve, -90);
  EXPECT_EQ(wire.cap, WireCap::flat);
  EXPECT_EQ(wire.extent, 1);  // the leading number of "1-16"
  EXPECT_EQ(wire.layer, 20);
  const Polygon& polygon = board.plain.polygons.at(0);
  EXPECT_EQ(polygon.pour, PourKind::hatch);
  EXPECT_TRUE(polygon.orphans);
  EXPECT_FALSE(polygon.thermals);
  EXPECT_EQ(polygon.rank, 3);
  ASSERT_EQ(polygon.vertices.size(), 2u);
  EXPECT_EQ(polygon.vertices[0].curve, 45);
  EXPECT_EQ(polygon.vertices[1].curve, 0);  // absent curve of a vertex is 0, not NaN
  const Library& library = board.libraries.at("L");
  EXPECT_EQ(library.description, "Lib text");
  const Pad& pad = library.packages.at("P").pads.at("1");
  EXPECT_EQ(pad.shape, PadShape::octagon);
  // The angle is taken without its leading letter, and the mirror flag is kept apart from it: R90
  // gives 90 here, and MR270 further down gives 270 with the mirror set.
  EXPECT_EQ(pad.rot.angle, 90);
  EXPECT_TRUE(pad.first);
  const Smd& smd = library.packages.at("P").smds.at("2");
  EXPECT_EQ(smd.roundness, 25);
  EXPECT_TRUE(smd.rot.mirror);
  EXPECT_FALSE(smd.cream);
  const Element& element = board.elements.at("R1");
  EXPECT_EQ(element.value, "10k");
  EXPECT_EQ(element.rot.angle, 270);
  EXPECT_TRUE(element.rot.mirror && element.smashed);
  // Compares addresses: the lookup by library and package name has to return the package stored in
  // the board, not an equal copy.
  EXPECT_EQ(board.element_package(element), &library.packages.at("P"));
}

// Lengths accept mil, mm or a bare number in millimetres: 6mil is 6 * 0.0254 = 0.1524. Text that
// is no number falls back to the default, but a written 0 is a value and must not.
TEST(EagleReaderTest, DesignRuleAccessorsReadUnitsAndFallBack) {
  struct Case {
    const char* param;
    const char* value;
    double (*read)(const DesignRules&);
    double expected;
  };
  // Lambdas without captures convert to plain function pointers, which lets one table hold
  // accessors of different types. The flag is cast to double for the same reason.
  const auto wire_pad = [](const DesignRules& r) { return r.wire_pad(); };
  const auto elongation = [](const DesignRules& r) { return r.elongation_long(); };
  const auto thermals_for_vias = [](const DesignRules& r) { return double(r.thermals_for_vias()); };
  const Case kCases[] = {
      {"mdWirePad", "6mil", wire_pad, 0.1524},
      {"mdWirePad", "0.2mm", wire_pad, 0.2},
      {"mdWirePad", "0.3", wire_pad, 0.3},
      {"mdWirePad", "abc", wire_pad, 0.2032},
      {"mdWirePad", "", wire_pad, 0.2032},
      {"mdWirePad", "0", wire_pad, 0},
      {"mdWirePad", "0mil", wire_pad, 0},
      {"psElongationLong", "50", elongation, 50},
      {"psElongationLong", "x", elongation, 100},
      {"psElongationLong", "0x10", elongation, 16},
      {"psElongationLong", "010", elongation, 8},
      {"psElongationLong", "99999999999999", elongation, INT_MAX},
      {"slThermalsForVias", "1", thermals_for_vias, 1},
      {"slThermalsForVias", "0", thermals_for_vias, 0},
      {"slThermalsForVias", "no", thermals_for_vias, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.param) + "=" + c.value);
    const Board board = read_board(std::string("<designrules name=\"r\"><param name=\"") + c.param +
                                   "\" value=\"" + c.value + "\"/></designrules>");
    EXPECT_NEAR(c.read(board.designrules), c.expected, 1e-12);
  }
}

// Exact comparison is fine here, since the defaults are returned as they are, without a unit
// conversion that could round.
TEST(EagleReaderTest, BoardWithoutDesignRulesUsesEveryDefault) {
  const DesignRules rules = read_board("").designrules;
  EXPECT_EQ(rules.copper_dimension(), 1.016);
  EXPECT_EQ(rules.wire_pad(), 0.2032);
  EXPECT_EQ(rules.wire_via(), 0.2032);
  EXPECT_EQ(rules.wire_wire(), 0.2032);
  EXPECT_EQ(rules.min_drill(), 0.6096);
  EXPECT_EQ(rules.min_pad_top(), 0.254);
  EXPECT_EQ(rules.max_pad_bottom(), 0.508);
  EXPECT_EQ(rules.pad_top_ratio(), 0.25);
  EXPECT_EQ(rules.min_via_outer(), 0.2032);
  EXPECT_EQ(rules.thermal_isolate(), 0.254);
  EXPECT_EQ(rules.elongation_long(), 100.0);
  EXPECT_EQ(rules.elongation_offset(), 100.0);
  EXPECT_FALSE(rules.thermals_for_vias());
}

// Layers, libraries, elements and parameters are keyed, so a later entry with the same key
// replaces the earlier one: R1 ends with value b and mdWireWire with 2. Classes are a plain list,
// and a second classes section appends to it. Repeated elements sections are likewise merged.
TEST(EagleReaderTest, LaterDuplicatesReplaceEarlierAndNamelessRecordsAreDropped) {
  const auto drawing = read_drawing(
      "<eagle><drawing><layers><layer number=\"1\" name=\"Top\"/><layer number=\"1\" name=\"Top2\" visible=\"no\"/>"
      "<layer number=\"2\"/><layer number=\"3\" name=\"\"/></layers><board>"
      "<libraries><library><packages><package name=\"lost\"/></packages></library>"
      "<library name=\"L\"><description>old</description><description>new</description></library></libraries>"
      "<elements><element name=\"R1\" value=\"a\"/><element name=\"R1\" value=\"b\"/><element value=\"c\"/>"
      "</elements><elements><element name=\"R2\"/></elements>"
      "<designrules><param name=\"mdWireWire\" value=\"1\"/><param name=\"mdWireWire\" value=\"2\"/>"
      "<param name=\"mdWirePad\"/></designrules>"
      "<classes><class number=\"0\"/></classes><classes><class number=\"1\"/></classes>"
      "</board></drawing></eagle>");
  EXPECT_EQ(drawing->error, "");
  // Of the four layer entries one is left: both entries numbered 1 share a key, and layers 2 and 3
  // go because their name is missing or empty.
  ASSERT_EQ(drawing->layers.size(), 1u);
  EXPECT_EQ(drawing->layers.at(1).name, "Top2");
  EXPECT_FALSE(drawing->layers.at(1).visible);
  const Board& board = drawing->board;
  // The nameless library disappears together with the package inside it.
  ASSERT_EQ(board.libraries.size(), 1u);
  EXPECT_EQ(board.libraries.at("L").description, "new");
  ASSERT_EQ(board.elements.size(), 2u);
  EXPECT_EQ(board.elements.at("R1").value, "b");
  EXPECT_EQ(board.designrules.wire_wire(), 2);
  // A parameter without a value is stored as empty text, and its accessor then falls back to
  // 0.2032. Being present in the map therefore doesn't mean that a rule is in force.
  EXPECT_EQ(board.designrules.params.at("mdWirePad"), "");
  EXPECT_EQ(board.designrules.wire_pad(), 0.2032);
  ASSERT_EQ(board.classes.size(), 2u);
  EXPECT_EQ(board.classes[1].number, 1);
}

// In signals a rank is held to 1 through 6, so 9 becomes 6 and both -2 and a missing rank become
// 1. Plain polygons keep what is written, and there a missing rank is 0, which board_geometry
// fills as solid copper instead of pouring.
TEST(EagleReaderTest, SignalPolygonRanksAreClampedPlainOnesAreNot) {
  const char* const kRanks[] = {"rank=\"0\"", "", "rank=\"9\"", "rank=\"-2\"", "rank=\"4\""};
  const int kSignal[] = {1, 1, 6, 1, 4};
  const int kPlain[] = {0, 0, 9, -2, 4};
  std::string polygons;
  for (const char* rank : kRanks) polygons += std::string("<polygon ") + rank + "/>";
  const Board board = read_board("<plain>" + polygons + "</plain><signals><signal name=\"S\">" + polygons +
                                 "</signal></signals>");
  // The three arrays run in parallel: entry i of each describes the polygon written from
  // kRanks[i], in document order.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(kRanks[i]);
    EXPECT_EQ(board.signal_list.at(0).polygons.at(i).rank, kSignal[i]);
    EXPECT_EQ(board.plain.polygons.at(i).rank, kPlain[i]);
  }
}

TEST(EagleReaderTest, RotationTexts) {
  struct Case {
    const char* text;
    bool spin, mirror;
    double angle;
  };
  // The letters are read in the fixed order S, M, R. In MSR30 the M is taken, the S then stands
  // where R should be, and reading stops with angle 0. A bare 90 has no R and also gives 0. Once
  // the R has been seen, a bad number gives NaN instead, and that includes the exponent form 1e2.
  const Case kCases[] = {
      {"R90", false, false, 90},   {"MR180", false, true, 180}, {"SR30", true, false, 30},
      {"MSR30", false, true, 0},   {"90", false, false, 0},     {"R-45", false, false, -45},
      {"SMR45.5", true, true, 45.5}, {"", false, false, 0},
      // An angle that is no number is refused: NaN, never 0.
      {"Rx", false, false, kAbsent}, {"MR1e2", false, true, kAbsent},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const Rotation rotation = parse_rotation(c.text);
    EXPECT_EQ(rotation.spin, c.spin);
    EXPECT_EQ(rotation.mirror, c.mirror);
    // NaN compares unequal to itself, so the refused angles need a check of their own.
    if (std::isnan(c.angle))
      EXPECT_TRUE(std::isnan(rotation.angle)) << rotation.angle;
    else
      EXPECT_EQ(rotation.angle, c.angle);
  }
}

// Flags and names match by exact lower-case text. Anything else, such as No, true or an empty
// value, leaves the default in place, so stop="true" and thermals="false" both read as true.
TEST(EagleReaderTest, FlagsAndNamedValuesAreExact) {
  struct Case {
    const char* attributes;
    bool stop, thermals;
    PadShape shape;
  };
  const Case kCases[] = {
      {"stop=\"no\" thermals=\"yes\"", false, true, PadShape::round},
      {"stop=\"true\" thermals=\"false\"", true, true, PadShape::round},
      {"stop=\"No\" thermals=\"\" shape=\"Round\"", true, true, PadShape::round},
      {"shape=\"square\"", true, true, PadShape::square},
      {"shape=\"long\"", true, true, PadShape::long_},
      {"shape=\"offset\"", true, true, PadShape::offset},
      {"shape=\"star\"", true, true, PadShape::round},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.attributes);
    const Board board = read_board(std::string("<libraries><library name=\"L\"><packages><package name=\"P\">"
                                               "<pad name=\"1\" ") +
                                   c.attributes + "/></package></packages></library></libraries>");
    const Pad& pad = board.libraries.at("L").packages.at("P").pads.at("1");
    EXPECT_EQ(pad.stop, c.stop);
    EXPECT_EQ(pad.thermals, c.thermals);
    EXPECT_EQ(pad.shape, c.shape);
  }
  // A via takes octagon but not long, which falls back to round although a pad accepts it.
  // Capitalised Flat and Hatch are unknown names and leave a round cap and a solid pour.
  const Board board = read_board(
      "<signals><signal><via shape=\"long\"/><via shape=\"octagon\"/></signal></signals>"
      "<plain><wire cap=\"Flat\"/><polygon pour=\"cutout\"/><polygon pour=\"Hatch\"/></plain>");
  EXPECT_EQ(board.signal_list[0].vias[0].shape, PadShape::round);
  EXPECT_EQ(board.signal_list[0].vias[1].shape, PadShape::octagon);
  EXPECT_EQ(board.plain.wires[0].cap, WireCap::round);
  EXPECT_EQ(board.plain.polygons[0].pour, PourKind::cutout);
  EXPECT_EQ(board.plain.polygons[1].pour, PourKind::solid);
}

TEST(EagleReaderTest, StringDefaultsApplyOnlyToMissingAttributes) {
  // An attribute that is present but empty is kept as it is, so the language is empty here and
  // becomes en only where the attribute is missing.
  const Board board = read_board(
      "<description language=\"\">Hello<b>bold</b> world</description>"
      "<designrules><description>first</description><description language=\"de\"><!-- c -->x</description>"
      "</designrules>");
  EXPECT_EQ(board.description.language, "");
  EXPECT_EQ(board.description.text, "Hello");  // only the text before the child element
  ASSERT_EQ(board.designrules.descriptions.size(), 2u);
  EXPECT_EQ(board.designrules.descriptions[0].language, "en");
  EXPECT_EQ(board.designrules.descriptions[0].text, "first");
  EXPECT_EQ(board.designrules.descriptions[1].text, "");  // the first child is a comment
}

TEST(EagleReaderTest, NotXmlGivesTheMessageAndAnEmptyDrawing) {
  // The message is written out in full to pin the exact wording the user sees; other tests compare
  // with the kNotXmlMessage constant.
  const std::string kMessage =
      "The file is not a properly formatted XML file.  If it's readable by Eagle, it may be using the old "
      "binary format; please re-save it in Eagle to format it properly.";
  // The cases are empty input, a document cut off after 90 bytes, binary data and a mismatched
  // tag. The binary text is given with its length, because building it from the literal alone
  // would stop at the zero byte.
  const std::string kCases[] = {
      "",
      board_xml("<plain><wire x1=\"1\"/></plain>").substr(0, 90),
      std::string("\x10\x80\x00\x01binary", 10),
      "<eagle><drawing></eagle>",
  };
  for (const std::string& text : kCases) {
    SCOPED_TRACE(text);
    const auto drawing = read_drawing(text);
    EXPECT_EQ(drawing->error, kMessage);
    // A failed parse must leave nothing behind, not even items that stood before the error.
    EXPECT_TRUE(drawing->layers.empty());
    EXPECT_TRUE(drawing->board.elements.empty() && drawing->board.plain.wires.empty());
  }
}

// The name of the root element doesn't matter, but the drawing has to be its direct child, and the
// first of two drawings wins. A file without a board is no error: the message stays empty and
// has_board is what tells the caller, even for an unrelated SVG.
TEST(EagleReaderTest, OnlyADrawingChildOfTheRootIsRead) {
  struct Case {
    const char* xml;
    std::size_t wires;
    bool has_board;
  };
  const Case kCases[] = {
      {"<drawing><board><plain><wire/></plain></board></drawing>", 0, false},
      {"<anything><drawing><board><plain><wire/></plain></board></drawing></anything>", 1, true},
      {"<eagle><drawing><board><plain><wire/></plain></board></drawing>"
       "<drawing><board><plain><wire/><wire/></plain></board></drawing></eagle>",
       1, true},
      {"<eagle><drawing><board/></drawing></eagle>", 0, true},
      {"<eagle><schematic/></eagle>", 0, false},
      {"<eagle><drawing><schematic><sheets/></schematic></drawing></eagle>", 0, false},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>", 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.xml);
    const auto drawing = read_drawing(c.xml);
    EXPECT_EQ(drawing->error, "");
    EXPECT_EQ(drawing->board.plain.wires.size(), c.wires);
    EXPECT_EQ(drawing->has_board, c.has_board);
  }
}

// Well-formed boards beyond the XML reader's safety limits name the limit
// instead of calling the file malformed or old.
TEST(EagleReaderTest, BoardsBeyondTheXmlLimitsNameTheLimit) {
  // The nesting is well formed and far deeper than the limit of 256, while the two long strings
  // exceed their limit of 10,000,000 by a single byte.
  std::string nested = "<eagle><drawing><board><plain>";
  for (int k = 0; k < 100000; k++) nested += "<x>";
  for (int k = 0; k < 100000; k++) nested += "</x>";
  nested += "</plain></board></drawing></eagle>";
  const std::string attribute = "<eagle><drawing><board><description text=\"" + std::string(10000001, 'a') +
                                "\"/></board></drawing></eagle>";
  const std::string text = "<eagle><drawing><board><description>" + std::string(10000001, 'a') +
                           "</description></board></drawing></eagle>";
  const struct {
    const char* name;
    // Held by reference to avoid copying 10 MB strings. The strings are locals declared before the
    // table, so they outlive it.
    const std::string& xml;
    const char* limit;
  } kCases[] = {
      {"100,000 nested elements", nested, "elements nested deeper than 256 levels"},
      {"an attribute of 10 MB", attribute, "an attribute value longer than 10,000,000 bytes"},
      {"a text of 10 MB", text, "a text or name longer than 10,000,000 bytes"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_drawing(c.xml)->error, geode::format(kXmlLimitMessage, c.limit));
  }
  // A mismatched tag still gets the general message, so the two kinds of refusal stay apart.
  EXPECT_EQ(read_drawing("<eagle><drawing></eagle>")->error, kNotXmlMessage);
}

// Two kinds of document are refused: one whose nested entities expand beyond the limit, and ones
// that declare an entity outside the document. Both must leave the board empty.
TEST(EagleReaderTest, HostileDocumentsAreRefusedWithAMessage) {
  const std::string laughs = xml_test::entity_bomb(
      "eagle", "<drawing><board><elements><element name=\"&j;\"/></elements></board></drawing>");
  EXPECT_EQ(read_drawing(laughs)->error, geode::format(kXmlLimitMessage, "the expansion of its entities"));
  EXPECT_TRUE(read_drawing(laughs)->board.elements.empty());

  // In the first text the external entity is used, in the second it is declared but never
  // referenced, and the third declares a parameter entity. The declaration alone is enough for a
  // refusal.
  const char* const kExternal[] = {
      "<?xml version=\"1.0\"?><!DOCTYPE eagle [<!ENTITY x SYSTEM \"/etc/hostname\">]>"
      "<eagle><drawing><board><description>&x;</description></board></drawing></eagle>",
      "<?xml version=\"1.0\"?><!DOCTYPE eagle [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]>"
      "<eagle><drawing><board/></drawing></eagle>",
      "<?xml version=\"1.0\"?><!DOCTYPE eagle [<!ENTITY % p SYSTEM \"file:///etc/passwd\">]>"
      "<eagle><drawing><board/></drawing></eagle>",
  };
  for (const char* xml : kExternal) {
    SCOPED_TRACE(xml);
    const auto drawing = read_drawing(xml);
    EXPECT_EQ(drawing->error, kExternalEntityMessage);
    EXPECT_EQ(drawing->board.description.text, "");
  }
}

// Entities defined inside the document are still allowed, and naming an external DTD file in the
// DOCTYPE is not an error by itself. The name is expanded before it becomes the key: &n; gives R1
// and &amp; gives an ampersand, hence R1&2.
TEST(EagleReaderTest, InternalEntitiesInAttributesAreExpanded) {
  const auto drawing = read_drawing(
      "<?xml version=\"1.0\"?><!DOCTYPE eagle SYSTEM \"eagle.dtd\" [<!ENTITY n \"R1\">]>"
      "<eagle><drawing><board><elements><element name=\"&n;&amp;2\"/></elements></board></drawing></eagle>");
  EXPECT_EQ(drawing->error, "");
  EXPECT_EQ(drawing->board.elements.count("R1&2"), 1u);
}

TEST(EagleReaderTest, ByteCountBeyondTheParserLengthIsRefused) {
  // The buffer holds only a few bytes while the count passed is one above INT_MAX, so reading it
  // by that count would run far past its end. The sum is formed in std::size_t because it would
  // overflow an int.
  const char small[] = "<eagle/>";
  // The count is checked before any byte is read.
  const auto drawing = geode::new_<Drawing>(small, std::size_t(INT_MAX) + 1);
  EXPECT_EQ(drawing->error, kTooLargeMessage);
}

// Under a locale with a decimal comma, the C functions such as strtod stop at the point and would
// read 1.5 as 1 and 0.25mm as 0.
TEST(EagleReaderTest, NumbersIgnoreTheProcessLocale) {
  const char* const kLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
  // Copied into a string at once, because later setlocale calls may overwrite the buffer behind
  // the returned pointer.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  bool switched = false;
  // Once a locale has been accepted, the short circuit skips the remaining names. A failed call
  // leaves the locale unchanged, so the skip below has nothing to restore.
  for (const char* locale : kLocales) switched = switched || std::setlocale(LC_ALL, locale);
  if (!switched) GTEST_SKIP() << "no locale with a decimal comma";
  const Board board = read_board(
      "<plain><wire x1=\"1.5\"/></plain><designrules><param name=\"mdWireWire\" value=\"0.25mm\"/></designrules>");
  // The values are fetched first and the old locale is put back before the checks, so that neither
  // a failure report nor a later test runs under the changed one. The accessor must be called
  // while it is still active, since it parses the stored text.
  const double x1 = board.plain.wires.at(0).x1;
  const double rule = board.designrules.wire_wire();
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(x1, 1.5);
  EXPECT_EQ(rule, 0.25);
}

TEST(EagleReaderTest, ClassClearancesAndSignalClasses) {
  const Board board = read_board(
      "<classes><class number=\"1\"><clearance class=\"0\" value=\"0.3\"/></class>"
      "<class number=\"0\"><clearance class=\"0\" value=\"0.2\"/></class></classes>"
      "<signals><signal name=\"GND\" class=\"1\"><contactref element=\"R1\" pad=\"2\"/></signal>"
      "<signal name=\"VCC\"/><signal name=\"GND\" class=\"3\"/></signals>");
  // Clearance between classes is symmetric: class 1 lists 0.3 against class 0, and both argument
  // orders find it. Class 2 isn't defined, yet against class 0 it gives 0.2, the value class 0
  // lists for itself. Classes 2 and 3 have no entry at all and give 0.
  EXPECT_EQ(board.class_clearance(0, 1), 0.3);
  EXPECT_EQ(board.class_clearance(1, 0), 0.3);
  EXPECT_EQ(board.class_clearance(2, 0), 0.2);
  EXPECT_EQ(board.class_clearance(2, 3), 0);
  EXPECT_EQ(board.signal_class("GND"), 1);  // the first signal of that name
  EXPECT_EQ(board.signal_class(""), 0);
  EXPECT_EQ(board.signal_class("none"), 0);
  // GND counts as class 1 by its first entry and VCC has the default class 0, so the pair resolves
  // to the same 0.3.
  EXPECT_EQ(board.signal_clearance("GND", "VCC"), 0.3);
  // Element and pad name both have to match one contactref; a match of only one of them is not
  // enough.
  EXPECT_TRUE(board.pad_has_signal("R1", "2"));
  EXPECT_FALSE(board.pad_has_signal("R1", "1"));
  EXPECT_FALSE(board.pad_has_signal("R2", "2"));
  EXPECT_FALSE(Board().pad_has_signal("R1", "2"));
}

TEST(EagleReaderTest, LayerMirroringAndSides) {
  // Paired layers are listed in both directions to show that mirroring twice returns the original.
  // Layers without a partner, including 43, 50 and invalid numbers such as -1, map to themselves.
  const std::pair<int, int> kLayers[] = {{1, 16},  {16, 1},  {21, 22}, {22, 21}, {39, 40}, {41, 42}, {42, 41},
                                         {51, 52}, {52, 51}, {43, 43}, {50, 50}, {2, 2},   {17, 17}, {20, 20},
                                         {44, 44}, {53, 53}, {-1, -1}, {0, 0}};
  for (const auto& c : kLayers) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(mirror_layer(c.first), c.second);
  }
  EXPECT_EQ(other_side(0), 1);
  EXPECT_EQ(other_side(1), 0);
  // A side other than 0 is treated like side 1, so the result stays a valid side index.
  EXPECT_EQ(other_side(5), 0);
  EXPECT_EQ(mirror_side(true, 0), 1);
  EXPECT_EQ(mirror_side(false, 0), 0);
}

TEST(EagleReaderTest, BoardListsAndDrawingType) {
  const auto drawing = read_drawing(board_xml(
      "<attributes><attribute name=\"A\" value=\"v\" x=\"1\" size=\"2\" layer=\"27\" ratio=\"8\" rot=\"R90\" "
      "display=\"off\" constant=\"yes\"/></attributes>"
      "<variantdefs><variantdef name=\"V\" current=\"yes\"/></variantdefs>"
      "<signals><signal name=\"S\" airwireshidden=\"yes\"><contactref element=\"R1\" pad=\"1\" routetag=\"t\"/>"
      "<wire layer=\"1\"/><via drill=\"0.6\" extent=\"1-16\"/></signal></signals>"));
  // This is qvd::eagle::Drawing in the mangled form of the Itanium C++ ABI, with the length in
  // front of each name part. Renaming the class or its namespaces has to be weighed against this
  // check.
  EXPECT_STREQ(drawing->type_name(), "N3qvd5eagle7DrawingE");
  const Board& board = drawing->board;
  const Attribute& attribute = board.attributes.at(0);
  EXPECT_EQ(attribute.value, "v");
  EXPECT_EQ(attribute.layer, 27);
  EXPECT_EQ(attribute.ratio, 8);
  // The display setting is stored as a number, and off reads as 1, not 0.
  EXPECT_EQ(attribute.display, 1);
  EXPECT_TRUE(attribute.constant);
  EXPECT_TRUE(board.variantdefs.at(0).current);
  const Signal& signal = board.signal_list.at(0);
  EXPECT_TRUE(signal.airwireshidden);
  EXPECT_EQ(signal.contactrefs.at(0).routetag, "t");
  EXPECT_EQ(signal.wires.at(0).layer, 1);
  EXPECT_EQ(signal.vias.at(0).drill, 0.6);
}

// Run under ThreadSanitizer by bench/plan/import/tsan/eagle/run.
TEST(EagleReaderTest, ConcurrentEagleAndOtherXmlParsesAreIndependent) {
  // Both threads only read these two strings, which live until after the joins, so the parsers'
  // own state is all they could disturb.
  const std::string board = board_xml(
      "<elements><element name=\"R1\" x=\"1.5\"/></elements><signals><signal name=\"S\"><contactref element=\"R1\" "
      "pad=\"1\"/></signal></signals>");
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"3\"/></svg>";
  // Failures are counted in an atomic and checked once after both threads have ended, which keeps
  // test assertions out of the threads.
  std::atomic<int> failures{0};
  std::thread eagle([&] {
    for (int i = 0; i < 200; ++i) {
      const auto drawing = read_drawing(board);
      if (!drawing->error.empty() || drawing->board.elements.at("R1").x != 1.5) ++failures;
      // Every round also parses invalid text, so the error path runs while the other thread is
      // parsing. An error that leaked between threads or into the next document would raise the
      // count.
      if (read_drawing("not xml")->error != kNotXmlMessage) ++failures;
    }
  });
  std::thread other([&] {
    for (int i = 0; i < 200; ++i) {
      const qvd::XmlDocPtr doc = qvd::parse_xml_memory(svg.data(), svg.size());
      if (!doc || !xmlDocGetRootElement(doc.get())) ++failures;
    }
  });
  eagle.join();
  other.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace

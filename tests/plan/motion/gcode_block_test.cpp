/*
 * Checks a G-code block from text to machine calls: a line is parsed into a block, printed back in
 * a fixed order, and executed on a recorder that lists the operations it was asked for. Further
 * tests work on the block's parameter store, where values, the N number and messages must read
 * back the same however they were set, copied or moved. The last test covers runs of blocks that
 * share one parsed program. Printed text is compared exactly, trailing spaces included.
 */
#include "motion/gcode_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "motion/gcode_parser.h"
#include "recorders.h"
#include "motion_test_support.h"

namespace qvd {
namespace {

using test::block_text;

using Texts = std::vector<std::string>;

// The index counts from zero and the printer adds one, so index 7 gives N8 unless the line has its
// own N word. A failed parse is recorded as a test failure, but the block is still returned and
// the test goes on.
GCodeBlock parse_line(const char* line, int index = 0) {
  GCodeBlock block;
  EXPECT_TRUE(parse_gcode_line(line, index, block));
  return block;
}

TEST(GCodeBlockTest, PrinterWritesNumberCommandsAndWordsInSlotOrder) {
  struct Case {
    const char* line;
    int index;
    const char* text;
  };
  // The expected texts fix the slot order as X Y Z A B C F I J K L P R S T, whatever order the
  // line used. A command is followed by a space even when no word comes after it, hence the
  // trailing blank after M30. Messages go on a line of their own ahead of the N word.
  const Case kCases[] = {
      {"g1 x1.5 y2 f300", 7, "N8 G01 X1.5 Y2 F300"},
      {"N10 G1 X1", 3, "N10 G01 X1"},
      {"T2 S1000 F100 R1 P2 L3 K4 J5 I6 C7 B8 A9 Z10 Y11 X12", 0,
       "N1 X12 Y11 Z10 A9 B8 C7 F100 I6 J5 K4 L3 P2 R1 S1000 T2"},
      {"M30 G90 G21 G1", 0, "N1 G21 G90 G01 M30 "},
      // Fixed notation only, with the writer's thousandths at any size.
      {"X0.1 Y-0.0001 Z0.00001", 0, "N1 X0.1 Y-0.0001 Z0.00001"},
      {"X1234567 Y123456 Z2.1", 0, "N1 X1234567 Y123456 Z2.1"},
      {"G02 X-1.442 Y179.335 I1086675.875 J543449 K1234.567", 0,
       "N1 G02 X-1.442 Y179.335 I1086675.875 J543449 K1234.567"},
      {"(MSG,Hi) G01 X1", 0, "(MSG,Hi) \nN1 G01 X1"},
      {"(msg,a)(msg,b)", 0, "(MSG,a) (MSG,b) \nN1 "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(block_text(parse_line(c.line, c.index)), c.text);
  }
}

TEST(GCodeBlockTest, PrinterOmitsTheNWordOnlyBelowLineMinusOne) {
  // The printed number is the line number plus one, so the default of -1 gives N0.
  GCodeBlock block(GCommand::G21);
  EXPECT_EQ(block_text(block), "N0 G21 ");  // line -1: not parsed from text
  block.line_number = -2;                   // sandbox and preamble lines
  EXPECT_EQ(block_text(block), "G21 ");
  // A set N number is printed even though the line number is still -2. Zero counts as a number
  // here, because -1 is the value that stands for none.
  block.set_n_number(0);
  EXPECT_EQ(block_text(block), "N0 G21 ");
  EXPECT_EQ(block_text(GCodeBlock(GCommand::noop)), "N0 ");
}

TEST(GCodeBlockTest, EachCommandCallsItsOperation) {
  struct Case {
    const char* line;
    const char* call;  // between begin_block and end_block; empty: none
  };
  // Fixtures count from zero: G54 is 0, G59 is 5 and G59.3 is 8. R1 alone asks for a motion
  // because R is a motion word, while P1 L2 and M09 ask for nothing.
  const Case kCases[] = {
      {"G93", "set_feedrate_mode inverse_time"},  {"G94", "set_feedrate_mode units_per_minute"},
      {"M06", "change_tool"},                     {"M03", "spindle_clockwise"},
      {"M04", "spindle_counterclockwise"},        {"M05", "spindle_stop"},
      {"G04", "dwell"},                           {"G17", "set_plane xy"},
      {"G18", "set_plane zx"},                    {"G19", "set_plane yz"},
      {"G20", "set_units in"},                    {"G21", "set_units mm"},
      {"G54", "select_fixture 0"},                {"G59", "select_fixture 5"},
      {"G59.3", "select_fixture 8"},              {"G61", "set_path_control exact_path"},
      {"G61.1", "set_path_control exact_stop"},   {"G64", "set_path_control continuous_path"},
      {"G90", "set_distance_mode absolute_distance"},
      {"G91", "set_distance_mode incremental_distance"},
      {"G53", "use_machine_coordinates"},         {"G0", "set_motion_mode straight_traverse"},
      {"G1", "set_motion_mode straight_feed"},    {"G2", "set_motion_mode cw_arc_feed"},
      {"G3", "set_motion_mode ccw_arc_feed"},     {"G10", "set_position"},
      {"G28.3", "set_position"},                  {"G28", "go_home"},
      {"G28.1", "set_g28_home"},                  {"G28.2", "home_axes"},
      {"G28.4", "home_axes"},                     {"G30", "go_g30"},
      {"G30.1", "set_g30_home"},                  {"G38.2", "probe"},
      {"M09", ""},                                {"M00", "pause"},
      {"M01", "pause"},                           {"M02", "program_end"},
      {"M30", "program_end"},                     {"F100", "set_feed_rate"},
      {"S100", "set_spindle_speed"},              {"T1", "select_tool"},
      {"R1", "default_motion"},                   {"P1 L2", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    test::RecordingMachine machine;
    parse_line(c.line).execute(machine);
    // The begin and end calls are expected even around a line that does nothing, so an empty entry
    // still yields two calls.
    Texts expected = {"begin_block"};
    if (*c.call) expected.push_back(c.call);
    expected.push_back("end_block");
    EXPECT_EQ(machine.calls, expected);
  }
}

TEST(GCodeBlockTest, ABlockRunsItsStagesInStageOrder) {
  // The line is written in exactly the reverse of the stage order, so running the words as they
  // stand would fail. The order matters to the result: G93 is in force before F100 is handed over,
  // T3 is selected before M06 changes the tool, and G20 comes before the motion that uses X1.
  const GCodeBlock block =
      parse_line("M30 M09 X1 G01 G53 G91 G61 G55 G20 G18 G04 P1 M03 M06 T3 S2000 F100 G93");
  test::RecordingMachine machine;
  block.execute(machine);
  EXPECT_EQ(machine.calls, (Texts{
                               "begin_block",
                               "set_feedrate_mode inverse_time",
                               "set_feed_rate",
                               "set_spindle_speed",
                               "select_tool",
                               "change_tool",
                               "spindle_clockwise",
                               "dwell",
                               "set_plane zx",
                               "set_units in",
                               "select_fixture 1",
                               "set_path_control exact_path",
                               "set_distance_mode incremental_distance",
                               "use_machine_coordinates",
                               "set_motion_mode straight_feed",
                               "default_motion",
                               "program_end",
                               "end_block",
                           }));
}

TEST(GCodeBlockTest, MotionWordsAreXYZABCIJKAndR) {
  for (int slot = 0; slot < BlockParams::kSlotCount; slot++) {
    SCOPED_TRACE(slot);
    BlockParams params;
    params.set_slot(slot, 1);
    // Slots 0 to 5 are X to C, 7 to 9 are I, J and K, and 12 is R. Slot 6 is F, which must stay
    // out: a line with F100 alone sets the feed rate and must not start a move.
    const bool motion = slot <= 5 || (slot >= 7 && slot <= 9) || slot == 12;
    EXPECT_EQ(params.has_motion_words(), motion);
  }
}

// Values are kept sparse, a few inside the object and more on the heap: every
// order of setting, overwriting and copying must read back the same values.
TEST(GCodeBlockTest, ALineHoldsWordsWhenItHasACommandOrAValue) {
  // An N number or a message alone does not count as a word, although both are stored along with
  // the values.
  const struct {
    const char* line;
    bool words;
  } kCases[] = {
      {"G21", true}, {"M05", true}, {"X0", true}, {"T2", true}, {"N10 F100", true},
      {"(a comment)", false}, {"N10", false}, {"(MSG, hello)", false}, {"", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(parse_line(c.line).has_words(), c.words);
  }
}

TEST(GCodeBlockTest, ParamsKeepEveryValueInAnyOrderOfSettingAndCopying) {
  // Ascending, descending and mixed orders make new values land behind, ahead of and between those
  // already stored.
  const int kOrders[][BlockParams::kSlotCount] = {
      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
      {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
      {6, 0, 12, 2, 9, 1, 14, 4, 7, 11, 3, 13, 5, 10, 8},
  };
  for (const auto& order : kOrders) {
    // Each order is cut off after every possible count, so the step from inside the object to the
    // heap is crossed in all three.
    for (int n = 1; n <= BlockParams::kSlotCount; n++) {
      SCOPED_TRACE(::testing::Message() << "first slot " << order[0] << ", " << n << " values");
      BlockParams params;
      // The value names its slot, 103 for slot 3, so a value filed under the wrong slot shows up.
      for (int i = 0; i < n; i++) params.set_slot(order[i], 100.0f + float(order[i]));
      params.set_slot(order[n / 2], -1.5f);  // overwrite one
      BlockParams assigned;
      // The target already holds a 7 in a slot that the source also sets, so the assignment has to
      // replace it.
      assigned.set_slot(order[0], 7);
      assigned = params;
      BlockParams copied(assigned);
      params = BlockParams();  // the copies own their values
      for (int slot = 0; slot < BlockParams::kSlotCount; slot++) {
        const bool present = std::find(order, order + n, slot) != order + n;
        // An absent slot reads as zero, just like one set to zero; only has_slot tells them apart.
        const float expected = !present ? 0.0f : slot == order[n / 2] ? -1.5f : 100.0f + float(slot);
        EXPECT_EQ(copied.has_slot(slot), present) << slot;
        EXPECT_EQ(copied.get_slot(slot), expected) << slot;
        EXPECT_EQ(assigned.get_slot(slot), expected) << slot;
      }
    }
  }
}

TEST(GCodeBlockTest, CopiedBlocksKeepTheirNNumberAndValues) {
  GCodeBlock block = parse_line("N42 G02 X1 Y2 Z3 I4 J5 F600 (MSG,arc)");
  GCodeBlock copy;
  copy = block;
  // Clearing the N number makes the block print its line number again, N1 for index 0, while the
  // copy keeps N42.
  block.set_n_number(-1);
  block.params.set(ParamName::X, 9);
  EXPECT_EQ(block_text(copy), "(MSG,arc) \nN42 G02 X1 Y2 Z3 F600 I4 J5");
  EXPECT_EQ(block_text(block), "(MSG,arc) \nN1 G02 X9 Y2 Z3 F600 I4 J5");
}

TEST(GCodeBlockTest, RejectedWordsLeaveTheFirstValueOrCommand) {
  GCodeBlock block;
  Texts errors;
  EXPECT_TRUE(block.add_word({ParamName::X, 1}, errors));
  EXPECT_FALSE(block.add_word({ParamName::X, 2}, errors));
  // A G word becomes a command, not a value. G1 is then refused because G0 already set the motion;
  // commands of different kinds, such as G90 and G21, can share a block.
  EXPECT_TRUE(block.add_word({ParamName::G, 0}, errors));
  EXPECT_FALSE(block.add_word({ParamName::G, 1}, errors));
  EXPECT_FALSE(block.add_word({ParamName::invalid, 3}, errors));
  EXPECT_EQ(block_text(block), "N0 G00 X1");
  // Each refused word adds one message and accepted words add none.
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors.back(), "Unable to handle gcode word \"invalid_name3\"");
}

TEST(GCodeBlockTest, CopiesShareTheMessageList) {
  const GCodeBlock block = parse_line("(MSG,hello)");
  const GCodeBlock copy = block;
  // Compares pointers, since a copy of the list with equal text would also pass a comparison of
  // contents.
  EXPECT_EQ(copy.messages().get(), block.messages().get());
}

// Five values stay inside the block; a sixth, an N number or messages move
// them all into one record out of line. Each way there, in either order, with
// copies and moves, reads back the same.
TEST(GCodeBlockTest, ValuesNNumberAndMessagesSurviveEveryWayOfStoringThem) {
  const auto messages = std::make_shared<const std::vector<std::string>>(Texts{"hello"});
  // Five and six lie on either side of the limit for values kept inside the block.
  for (int values : {0, 1, 5, 6, BlockParams::kSlotCount}) {
    // The two bits of notes choose what is set: 1 the N number, 2 the messages, 3 both and 0
    // neither.
    for (int notes = 0; notes < 4; notes++) {
      for (bool notesFirst : {false, true}) {
        SCOPED_TRACE(::testing::Message() << values << " values, notes " << notes << (notesFirst ? " first" : " last"));
        const int32_t n = notes & 1 ? 42 : -1;
        const BlockParams::Messages texts = notes & 2 ? messages : nullptr;
        BlockParams params;
        auto setNotes = [&] {
          params.set_n_number(n);
          params.set_messages(texts);
        };
        if (notesFirst) setNotes();
        // Slots from the back: each value goes in before the ones already there.
        for (int i = 0; i < values; i++) params.set_slot(BlockParams::kSlotCount - 1 - i, float(i) + 0.5f);
        if (!notesFirst) setNotes();
        const BlockParams copied(params);
        BlockParams moved(std::move(params));
        BlockParams assigned;
        // Gives the target a value to lose: with no values moved in, slot 0 must read as absent
        // afterwards.
        assigned.set_slot(0, 9);
        assigned = std::move(moved);
        const BlockParams* const kept[] = {&copied, &assigned};
        for (const BlockParams* p : kept) {
          // The values fill the top slots, so five of them give 31 shifted by 10, which is bits 10
          // to 14.
          EXPECT_EQ(p->present(), ((1u << values) - 1) << (BlockParams::kSlotCount - values));
          for (int i = 0; i < values; i++) EXPECT_EQ(p->get_slot(BlockParams::kSlotCount - 1 - i), float(i) + 0.5f);
          EXPECT_EQ(p->n_number(), n);
          EXPECT_EQ(p->messages().get(), texts.get());
        }
        // Clearing the notes keeps the values.
        assigned.set_n_number(-1);
        assigned.set_messages(nullptr);
        EXPECT_EQ(assigned.n_number(), -1);
        EXPECT_EQ(assigned.messages(), nullptr);
        // With no values the slot below would be 15, one past the last. With six it is slot 9,
        // holding 5.5, the last value set.
        if (values) {
          EXPECT_EQ(assigned.get_slot(BlockParams::kSlotCount - values), float(values - 1) + 0.5f);
        }
      }
    }
  }
}

// A part of shared blocks keeps the program alive after the whole is gone
// and reads only its own run of blocks.
TEST(GCodeBlockTest, APartOfSharedBlocksOutlivesTheWholeAndKeepsToItsRun) {
  // Declared outside the inner scope so that it is still there once the whole has been destroyed.
  SharedBlocks part;
  {
    const SharedBlocks whole(parse_gcode("G1 X1\nG1 X2\nG1 X3\n"));
    // The arguments are a first index and a count, so this part holds X2 and X3. An empty run may
    // start right at the end, but 2 plus 2 runs past the three blocks and ends the process.
    part = whole.part(1, 2);
    EXPECT_TRUE(whole.part(3, 0).empty());
    EXPECT_DEATH(whole.part(2, 2), "Blocks 2 to 4 of 3");
  }
  ASSERT_EQ(part.size(), 2u);
  EXPECT_EQ(part[0].params.get(ParamName::X), 2.0f);
  // Indexes count from the start of the part, so at(1) is the third block of the program.
  EXPECT_EQ(part.at(1).params.get(ParamName::X), 3.0f);
  EXPECT_THROW(part.at(2), std::out_of_range);
  EXPECT_TRUE(SharedBlocks().empty());
}

}  // namespace
}  // namespace qvd

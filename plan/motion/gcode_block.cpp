/*
 * Collects letter-and-value words into a block of commands and values, then plays that block on a
 * CanonicalMachine. add_word checks for conflicts before it stores a word, so a refused word
 * leaves the block unchanged. execute walks the stages in their fixed order, so the order in which
 * the words were added does not matter to the machine. SharedBlocks hands out views of one
 * program: each view shares ownership of the whole vector and adds its own start and count.
 */
#include "motion/gcode_block.h"

#include <algorithm>
#include <iterator>
#include <ostream>
#include <stdexcept>

#include "geode/core/error.h"
#include "geode/core/format.h"
#include "motion/canonical_machine.h"
#include "motion/number_text.h"

namespace qvd {
namespace {

// Commands by code (integer part * 8 + first decimal), integer parts 0..127.
struct CommandTable {
  GCommand g[128 * 8];
  GCommand m[128 * 8];

  // Value-initialization fills both tables with zero, which is GCommand::noop, so codes missing
  // from the lists below decode as no command.
  constexpr CommandTable() : g(), m() {
    struct Entry {
      int integer, decimal;
      GCommand command;
    };
    constexpr Entry kG[] = {
        {0, 0, GCommand::G00}, {1, 0, GCommand::G01}, {2, 0, GCommand::G02},
        {3, 0, GCommand::G03}, {4, 0, GCommand::G04}, {10, 0, GCommand::G10},
        {17, 0, GCommand::G17}, {18, 0, GCommand::G18}, {19, 0, GCommand::G19},
        {20, 0, GCommand::G20}, {21, 0, GCommand::G21}, {28, 0, GCommand::G28},
        {28, 1, GCommand::G28_1}, {28, 2, GCommand::G28_2}, {28, 3, GCommand::G28_3},
        {28, 4, GCommand::G28_4}, {30, 0, GCommand::G30}, {30, 1, GCommand::G30_1},
        {38, 2, GCommand::G38_2}, {53, 0, GCommand::G53}, {54, 0, GCommand::G54},
        {55, 0, GCommand::G55}, {56, 0, GCommand::G56}, {57, 0, GCommand::G57},
        {58, 0, GCommand::G58}, {59, 0, GCommand::G59}, {59, 1, GCommand::G59_1},
        {59, 2, GCommand::G59_2}, {59, 3, GCommand::G59_3}, {61, 0, GCommand::G61},
        {61, 1, GCommand::G61_1}, {64, 0, GCommand::G64}, {90, 0, GCommand::G90},
        {91, 0, GCommand::G91}, {93, 0, GCommand::G93}, {94, 0, GCommand::G94},
    };
    constexpr Entry kM[] = {
        {0, 0, GCommand::M00}, {1, 0, GCommand::M01}, {2, 0, GCommand::M02},
        {3, 0, GCommand::M03}, {4, 0, GCommand::M04}, {5, 0, GCommand::M05},
        {6, 0, GCommand::M06}, {7, 0, GCommand::M07}, {8, 0, GCommand::M08},
        {9, 0, GCommand::M09}, {30, 0, GCommand::M30},
    };
    // G28.1 lands at 28 * 8 + 1 = 225. A decimal above 7 in the lists would spill into the row of
    // the next integer.
    for (const Entry& e : kG) g[e.integer * 8 + e.decimal] = e.command;
    for (const Entry& e : kM) m[e.integer * 8 + e.decimal] = e.command;
  }
};
// Built at compile time, so an entry whose index falls outside the arrays stops the build.
constexpr CommandTable kCommandTable;

// A letter as messages show it; fatal above 17.
std::string letter_text(ParamName name) {
  // to_char would give "?" for the invalid letter, so it is tested first to get a readable name
  // into the message.
  return name == ParamName::invalid ? "invalid_name" : std::string(1, to_char(name));
}

// A word as messages show it: "G12", "G28.5", "invalid_name3".
std::string word_text(const GCodeWord& word) {
  return letter_text(word.name) + number_text(word.value);
}

}  // namespace

GCommand decode_command(ParamName letter, double value) {
  // The range test comes first: it also keeps NaN and huge values away from
  // the integer conversions.
  if (!(value > -1.0 && value < 128.0)) return GCommand::noop;
  const int integer = int(value);  // toward zero
  // In binary, 59.3 - 59 comes out just below 0.3, and ten times that would truncate to 2 and
  // select G59.2. The small addend lifts it to 3.
  const int decimal = int((value - integer + 0.000001) * 10);
  // Each integer has eight columns, so decimals 8 and 9 must be refused: 28.8 would read index
  // 232, which belongs to G29. Values such as -0.5 truncate to integer 0 with a negative decimal
  // and would index before the table.
  if (integer < 0 || decimal < 0 || decimal > 7) return GCommand::noop;
  const GCommand* table = letter == ParamName::G   ? kCommandTable.g
                          : letter == ParamName::M ? kCommandTable.m
                                                   : nullptr;
  // Letters other than G and M have no table and decode as noop.
  return table ? table[integer * 8 + decimal] : GCommand::noop;
}

bool keeps_modes_as_they_are(ParamName letter, double value) {
  // These are exact comparisons. 91.1 matches only the double nearest to it, so the value must not
  // have passed through a float on its way here.
  return letter == ParamName::G && (value == 40 || value == 49 || value == 80 || value == 91.1);
}

// The vector becomes constant once it is shared, so nothing can reallocate it and first_ stays
// valid while any view holds program_. With 1600 blocks, up to 100 spare slots are kept and more
// than that triggers the shrink.
SharedBlocks::SharedBlocks(std::vector<GCodeBlock> blocks) {
  // A small spare room is cheaper than the moment of two copies that
  // shrinking takes.
  if (blocks.capacity() - blocks.size() > blocks.size() / 16) blocks.shrink_to_fit();
  program_ = std::make_shared<const std::vector<GCodeBlock>>(std::move(blocks));
  // Taken after the shrink, which may move the blocks to other memory.
  first_ = program_->data();
  count_ = program_->size();
}

SharedBlocks SharedBlocks::part(size_t first, size_t count) const {
  // Comparing count with count_ - first avoids a wraparound in first + count, and the first test
  // keeps that subtraction from going below zero. Of 10 blocks, part(8, 2) and the empty part(10,
  // 0) pass, while part(8, 3) is fatal.
  if (first > count_ || count > count_ - first)
    GEODE_FATAL_ERROR(geode::format("Blocks %zu to %zu of %zu", first, first + count, count_));
  SharedBlocks part;
  // No block is copied, but even a part of one block keeps the whole program in memory. Since
  // first counts from this view's own start, a part can be split again.
  part.program_ = program_;
  part.first_ = first_ + first;
  part.count_ = count;
  return part;
}

const GCodeBlock& SharedBlocks::at(size_t index) const {
  // The limit is this view's count, not the program's, so a part does not give access to the
  // blocks that follow it. operator[] makes no such check.
  if (index >= count_) throw std::out_of_range(geode::format("Block %zu of %zu", index, count_));
  return first_[index];
}

GCodeBlock::GCodeBlock(GCommand command) {
  const GCommandStage stage = get_command_type(command);
  // noop has stage none, which is -1 and would index before the array.
  if (stage != GCommandStage::none) commands[int(stage)] = command;
}

bool GCodeBlock::has_words() const {
  // A line holding only words such as G40 or G49 also counts as having none, because add_word
  // accepts them without storing anything.
  for (GCommand command : commands)
    if (command != GCommand::noop) return true;
  return params.present() != 0;
}

bool GCodeBlock::add_word(const GCodeWord& word, std::vector<std::string>& errors) {
  // This must come before the table lookup: G40 and the others are not in the tables and would be
  // reported as unsupported.
  if (keeps_modes_as_they_are(word.name, word.value)) return true;
  if (word.name == ParamName::G || word.name == ParamName::M) {
    const GCommand command = decode_command(word.name, word.value);
    if (command == GCommand::noop) {
      const std::string text = word_text(word);
      errors.push_back(geode::format("Invalid or unsupported command \"%s\"", text));
      errors.push_back(geode::format("Unable to handle gcode word \"%s\"", text));
      return false;
    }
    // noop was turned away above, so the stage cannot be none here and the index stays within
    // commands.
    const GCommandStage stage = get_command_type(command);
    GCommand& slot = commands[int(stage)];
    // An occupied stage refuses even the same command again, so "G01 G01" is a conflict. So is
    // "G00 G28", as both belong to offsets_and_motion, while "M03 M08" fits in two stages.
    if (slot != GCommand::noop) {
      errors.push_back(geode::format(
          "Conflicting commands in block (both in slot \"%s\"): %s conflicts with earlier %s",
          stage_name(stage), to_string(command), to_string(slot)));
      return false;
    }
    slot = command;
    return true;
  }
  const int slot = BlockParams::slot_index(word.name);
  if (slot < 0) {
    // The tokenizer never produces the invalid letter; a hand-made word may.
    errors.push_back(geode::format("Unable to handle gcode word \"%s\"", word_text(word)));
    return false;
  }
  // A repeated letter is refused even when both values are equal, and the first value stays.
  if (params.has_slot(slot)) {
    errors.push_back(geode::format("Duplicate value for \"%s\", old value = %s new value = %s",
                                   letter_text(word.name),
                                   number_text(params.get_slot(slot)), number_text(word.value)));
    return false;
  }
  // The value narrows from double to float here; near 1000, neighbouring floats are about 0.00006
  // apart.
  params.set_slot(slot, float(word.value));
  return true;
}

void GCodeBlock::execute(CanonicalMachine& machine) const {
  machine.set_line(line_number);
  machine.begin_block(params);
  // The loop index is the GCommandStage value, so reordering that enum reorders what the machine
  // does. "G01 X5 F100 M03 S8000" sets feed and speed, starts the spindle, selects straight feed
  // and only then comes to the motion.
  for (int stage = 0; stage < kGCommandStageCount; stage++) {
    // There is no default case, so a compiler that checks switches over enums can point out a new
    // command that is not handled here.
    switch (commands[stage]) {
      case GCommand::noop: break;
      case GCommand::G93: machine.set_feedrate_mode(FeedrateMode::inverse_time); break;
      case GCommand::G94: machine.set_feedrate_mode(FeedrateMode::units_per_minute); break;
      case GCommand::M06: machine.change_tool(); break;
      case GCommand::M03: machine.spindle_clockwise(); break;
      case GCommand::M04: machine.spindle_counterclockwise(); break;
      case GCommand::M05: machine.spindle_stop(); break;
      case GCommand::G04: machine.dwell(params); break;
      case GCommand::G17: machine.set_plane(ActivePlane::xy); break;
      case GCommand::G18: machine.set_plane(ActivePlane::zx); break;
      case GCommand::G19: machine.set_plane(ActivePlane::yz); break;
      case GCommand::G20: machine.set_units(UnitsMode::in); break;
      case GCommand::G21: machine.set_units(UnitsMode::mm); break;
      case GCommand::G54: case GCommand::G55: case GCommand::G56: case GCommand::G57:
      case GCommand::G58: case GCommand::G59: case GCommand::G59_1: case GCommand::G59_2:
      case GCommand::G59_3:
        // G54 gives 0, G59 gives 5 and G59.3 gives 8. This needs the nine enumerators to stay
        // consecutive and in this order.
        machine.select_fixture(int(commands[stage]) - int(GCommand::G54));
        break;
      case GCommand::G61: machine.set_path_control(PathMode::exact_path); break;
      case GCommand::G61_1: machine.set_path_control(PathMode::exact_stop); break;
      case GCommand::G64: machine.set_path_control(PathMode::continuous_path); break;
      case GCommand::G90: machine.set_distance_mode(DistanceMode::absolute_distance); break;
      case GCommand::G91: machine.set_distance_mode(DistanceMode::incremental_distance); break;
      case GCommand::G53: machine.use_machine_coordinates(); break;
      case GCommand::G00: machine.set_motion_mode(MotionMode::straight_traverse); break;
      case GCommand::G01: machine.set_motion_mode(MotionMode::straight_feed); break;
      case GCommand::G02: machine.set_motion_mode(MotionMode::cw_arc_feed); break;
      case GCommand::G03: machine.set_motion_mode(MotionMode::ccw_arc_feed); break;
      case GCommand::G10: case GCommand::G28_3: machine.set_position(params); break;
      case GCommand::G28: machine.go_home(params); break;
      case GCommand::G28_1: machine.set_g28_home(); break;
      case GCommand::G28_2: case GCommand::G28_4: machine.home_axes(params); break;
      case GCommand::G30: machine.go_g30(params); break;
      case GCommand::G30_1: machine.set_g30_home(); break;
      case GCommand::G38_2: machine.probe(params); break;
      // Coolant is the controller's: passed on, nothing to simulate.
      case GCommand::M07: case GCommand::M08: case GCommand::M09: break;
      // stop is the last stage, so the line's motion has been issued before the pause or the
      // program end.
      case GCommand::M00: case GCommand::M01: machine.pause(); break;
      case GCommand::M02: case GCommand::M30: machine.program_end(); break;
    }
    // Outside the switch, so F, S and T take effect even when the line has no G93 or G94. If it
    // has one, the mode is set before F is read. T comes before M06 and S before M03, because
    // those commands run in later stages.
    if (stage == int(GCommandStage::feedrate)) {
      if (params.has(ParamName::F)) machine.set_feed_rate(params);
      if (params.has(ParamName::S)) machine.set_spindle_speed(params);
      if (params.has(ParamName::T)) machine.select_tool(params);
    } else if (stage == int(GCommandStage::offsets_and_motion)) {
      if (params.has_motion_words()) machine.default_motion(params);
    }
  }
  machine.end_block(params);
}

std::ostream& operator<<(std::ostream& out, const GCodeBlock& block) {
  if (block.messages()) {
    for (const std::string& message : *block.messages()) out << "(MSG," << message << ") ";
    out << std::endl;
  }
  // An N word wins over the line index. Without one, index 0 prints as N1, a block not parsed from
  // text (-1) as N0, and -2 prints nothing. std::to_string keeps a hex flag or digit grouping set
  // on the stream from changing the number.
  if (block.n_number() >= 0)
    out << 'N' << std::to_string(block.n_number()) << ' ';
  else if (block.line_number >= -1)
    out << 'N' << std::to_string(block.line_number + 1) << ' ';
  // Commands come out in stage order, not as they were written: "G01 G90" prints as "G90 G01".
  for (GCommand command : block.commands)
    if (command != GCommand::noop) out << to_string(command) << ' ';
  return out << block.params;
}

}  // namespace qvd

// One parsed line of G-code: its commands by stage, its word values and messages.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "motion/block_params.h"
#include "motion/gcode_enums.h"

namespace qvd {

class CanonicalMachine;

// One word as read: a letter and its value.
struct GCodeWord {
  ParamName name = ParamName::invalid;
  double value = 0;
};

class GCodeBlock {
 public:
  using Messages = BlockParams::Messages;

  int32_t line_number = -1;  // index of the line in its program; -1 when not parsed from text
  GCommand commands[kGCommandStageCount] = {};  // indexed by GCommandStage; noop when empty
  BlockParams params;

  GCodeBlock() = default;
  // A block holding one command in its stage (nothing for noop).
  explicit GCodeBlock(GCommand command);

  GCommand command(GCommandStage stage) const { return commands[int(stage)]; }
  // Whether the line held a G-code word: a command or a value. A line of
  // comments or of an N word alone holds none.
  bool has_words() const;

  // The N word; -1 when the line had none.
  int32_t n_number() const { return params.n_number(); }
  void set_n_number(int32_t n) { params.set_n_number(n); }
  // Texts of the "(MSG," comments in line order; null when there were none.
  // Shared by copies and never changed after parsing.
  const Messages& messages() const { return params.messages(); }
  void set_messages(Messages messages) { params.set_messages(std::move(messages)); }

  // Puts a word into the block: G and M select a command for its stage
  // (keeps_modes_as_they_are: none), the other letters store a value. On an
  // unknown command, a second command for a stage or a second value for a
  // letter, appends the error texts, keeps the block as it was and returns
  // false.
  bool add_word(const GCodeWord& word, std::vector<std::string>& errors);

  // Runs the block on a machine: begin_block, the stages in order (F, S and T
  // right after the feed-rate stage, the default motion right after the motion
  // stage), end_block.
  void execute(CanonicalMachine& machine) const;
};
// A simple move takes no more than this and nothing on the heap.
static_assert(sizeof(GCodeBlock) <= 40, "a block stays within 40 bytes");

// Blocks shared read-only by all that hold them (a workplan, its preview,
// the job that cuts it) instead of a copy each: a whole program, or one
// workplan's run of blocks inside the program it was split from.
class SharedBlocks {
 public:
  SharedBlocks() = default;
  // Takes the program, without a large spare capacity.
  explicit SharedBlocks(std::vector<GCodeBlock> blocks);
  // Blocks [first, first + count) of these; fatal beyond their end.
  SharedBlocks part(size_t first, size_t count) const;

  const GCodeBlock* begin() const { return first_; }
  const GCodeBlock* end() const { return first_ + count_; }
  const GCodeBlock* data() const { return first_; }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const GCodeBlock& operator[](size_t index) const { return first_[index]; }
  // Throws std::out_of_range past the end.
  const GCodeBlock& at(size_t index) const;

 private:
  std::shared_ptr<const std::vector<GCodeBlock>> program_;
  const GCodeBlock* first_ = nullptr;
  size_t count_ = 0;
};

// G and M words: the command for a word value, noop when there is none
// (G1, G01 and G1.0 are G01; G28.10 is G28.1; G28.9 and M3.5 are not commands).
GCommand decode_command(ParamName letter, double value);

// Words that ask for what the dialect always does: G40, G49 and G80 cancel
// cutter compensation, tool length offsets and canned cycles, which it never
// turns on, and G91.1 selects the incremental arc centres (I, J, K from the
// arc's start) it always reads. A block takes them and holds nothing of them,
// so that the common header "G17 G20 G40 G49" keeps its plane and units.
// G90.1, absolute arc centres, is not among them.
bool keeps_modes_as_they_are(ParamName letter, double value);

// The block as one G-code line without a line end: its messages ("(MSG,text) "
// each, then a newline), "N" and the N number (or the line number plus one when
// there is no N word; nothing when that is negative too, as for line -2),
// each command followed by a blank, then the words.
std::ostream& operator<<(std::ostream& out, const GCodeBlock& block);

}  // namespace qvd

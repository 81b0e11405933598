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
  using Messages = std::shared_ptr<const std::vector<std::string>>;

  int32_t line_number = -1;  // index of the line in its program; -1 when not parsed from text
  GCommand commands[kGCommandStageCount] = {};  // indexed by GCommandStage; noop when empty
  BlockParams params;

  GCodeBlock() = default;
  // A block holding one command in its stage (nothing for noop).
  explicit GCodeBlock(GCommand command);

  GCodeBlock(const GCodeBlock& other);
  GCodeBlock(GCodeBlock&& other) noexcept = default;
  GCodeBlock& operator=(const GCodeBlock& other);
  GCodeBlock& operator=(GCodeBlock&& other) noexcept = default;
  ~GCodeBlock();

  GCommand command(GCommandStage stage) const { return commands[int(stage)]; }

  // The N word; -1 when the line had none.
  int32_t n_number() const { return notes_ ? notes_->n_number : -1; }
  void set_n_number(int32_t n);
  // Texts of the "(MSG," comments in line order; null when there were none.
  // Shared by copies and never changed after parsing.
  const Messages& messages() const;
  void set_messages(Messages messages);

  // Puts a word into the block: G and M select a command for its stage, the
  // other letters store a value. On an unknown command, a second command for a
  // stage or a second value for a letter, appends the error texts, keeps the
  // block as it was and returns false.
  bool add_word(const GCodeWord& word, std::vector<std::string>& errors);

  // Runs the block on a machine: begin_block, the stages in order (F, S and T
  // right after the feed-rate stage, the default motion right after the motion
  // stage), end_block.
  void execute(CanonicalMachine& machine) const;

 private:
  // What few lines have, kept out of line so that a simple move stays small.
  struct Notes {
    int32_t n_number = -1;
    Messages messages;
  };
  // Null while the block has neither.
  std::unique_ptr<Notes> notes_;
};

// G and M words: the command for a word value, noop when there is none
// (G1, G01 and G1.0 are G01; G28.10 is G28.1; G28.9 and M3.5 are not commands).
GCommand decode_command(ParamName letter, double value);

// The block as one G-code line without a line end: its messages ("(MSG,text) "
// each, then a newline), "N" and the N number (or the line number plus one when
// there is no N word; nothing when that is negative too, as for line -2),
// each command followed by a blank, then the words.
std::ostream& operator<<(std::ostream& out, const GCodeBlock& block);

}  // namespace qvd

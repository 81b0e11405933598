// The machine job that cuts a workplan: its body is parsed G-code blocks.
#pragma once

#include <vector>

#include "link/OMachineRunnable.h"
#include "motion/gcode_block.h"

// The base lines hold the single line "N0", never sent: it makes the job a
// G-code job, so its completion mark is a message comment.
class OGCodeRunnable : public OMachineRunnable {
public:
  // Parses the text (lines with errors are dropped and reported on standard
  // error).
  OGCodeRunnable(const QString& gcode, const qvd::CanonicalMachineState& state, int flags);
  OGCodeRunnable(const std::vector<qvd::GCodeBlock>& blocks, const qvd::CanonicalMachineState& state,
                 int flags);
  OGCodeRunnable(std::vector<qvd::GCodeBlock>&& blocks, const qvd::CanonicalMachineState& state, int flags);
  // Shares the blocks with their other holders.
  OGCodeRunnable(qvd::SharedBlocks blocks, const qvd::CanonicalMachineState& state, int flags);

  std::uint32_t bodyLineCount() const override;
  // The block as the block printer writes it, then "\n"; kind GCode.
  LineTuple bodyLine(std::uint32_t index) const override;

  const qvd::SharedBlocks& blocks() const { return m_blocks; }

private:
  qvd::SharedBlocks m_blocks;
};

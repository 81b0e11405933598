/*
 * Turns parsed G-code blocks into the body lines of a job, printing each block only when its line
 * is asked for. The text and vector constructors all end in the one taking shared blocks, so the
 * base job is set up in a single place.
 */
#include "link/OGCodeRunnable.h"

#include <sstream>

#include "motion/gcode_parser.h"

namespace {
const QString kGCodeMarker = QStringLiteral("N0");
}

OGCodeRunnable::OGCodeRunnable(const QString& gcode, const qvd::CanonicalMachineState& state, int flags)
    : OGCodeRunnable(qvd::parse_gcode(gcode.toStdString()), state, flags) {}

OGCodeRunnable::OGCodeRunnable(const std::vector<qvd::GCodeBlock>& blocks,
                               const qvd::CanonicalMachineState& state, int flags)
    : OGCodeRunnable(qvd::SharedBlocks(blocks), state, flags) {}

OGCodeRunnable::OGCodeRunnable(std::vector<qvd::GCodeBlock>&& blocks, const qvd::CanonicalMachineState& state,
                               int flags)
    : OGCodeRunnable(qvd::SharedBlocks(std::move(blocks)), state, flags) {}

OGCodeRunnable::OGCodeRunnable(qvd::SharedBlocks blocks, const qvd::CanonicalMachineState& state, int flags)
    : OMachineRunnable(kGCodeMarker, state, flags), m_blocks(std::move(blocks)) {}

std::uint32_t OGCodeRunnable::bodyLineCount() const { return static_cast<std::uint32_t>(m_blocks.size()); }

OMachineRunnable::LineTuple OGCodeRunnable::bodyLine(std::uint32_t index) const {
  std::ostringstream out;
  // The newline belongs to the line's text, so the line is one character longer than the printed
  // block.
  out << m_blocks.at(index) << '\n';
  return {QString::fromStdString(out.str()), GCode};
}

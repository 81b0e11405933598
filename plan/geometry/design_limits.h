// How large a design may be: what the board planner plans, and what the
// design readers take at all.
#pragma once

namespace qvd {

// The longest side of a board that can be planned, mm: far beyond any bench
// mill's travel.
constexpr double kLargestBoard = 1000;

// The largest coordinate or size a design reader takes, in the file's unit
// (mm for EAGLE): a hundred boards, so that nothing a plannable design holds
// is refused, while a hostile file's numbers stay far from what the region
// operations can hold.
constexpr double kLargestDesignValue = 100 * kLargestBoard;

}  // namespace qvd

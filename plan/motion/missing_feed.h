// Feed moves the controller would refuse for want of a feed rate.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "motion/gcode_block.h"

namespace qvd {

// What the first such move lacks.
enum class MissingFeed {
  never_set,     // no feed rate set on it or before it (or since G93 / G94 changed)
  own_in_g93,    // in inverse time mode (G93) every feed move needs its own
};

struct FeedlessMove {
  size_t index = 0;  // of the block in the program
  MissingFeed missing = MissingFeed::never_set;
};

// The first feed move of a program (G1, G2, G3, G38.2, or axis words while
// G1 to G3 is in force) that would run without a feed rate: none above 0 set
// on it or before it since the feed mode last changed, or, in inverse time
// mode (G93), none on its own line. nullopt when every feed move has one.
// Linear in the number of blocks.
std::optional<FeedlessMove> first_feedless_move(const std::vector<GCodeBlock>& blocks);

}  // namespace qvd

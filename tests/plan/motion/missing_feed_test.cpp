/*
 * Checks the search for the first move that needs a feed rate and has none. Each row's program
 * text is parsed into blocks, the search runs over them, and the index and the reason it reports
 * are compared with the row.
 */
#include "motion/missing_feed.h"

#include <gtest/gtest.h>

#include <string>

#include "motion/gcode_parser.h"

namespace qvd {
namespace {

std::vector<GCodeBlock> program(const std::string& text) {
  // Whatever the parser writes to stderr is captured and dropped, which keeps the test log
  // readable. The capture has to end before the next call starts another.
  testing::internal::CaptureStderr();
  std::vector<GCodeBlock> blocks = parse_gcode(std::string_view(text));
  testing::internal::GetCapturedStderr();
  return blocks;
}

TEST(MissingFeedTest, TheFirstFeedMoveTheControllerWouldRefuseIsFound) {
  struct Case {
    const char* name;
    const char* program;
    int index;  // of the block; -1: none
    // Read only when a block is expected; rows with index -1 hold never_set as a filler.
    MissingFeed missing;
  };
  // Indices count blocks from 0, so in the first row "G1 Z-0.2" is block 2. Changing between G93
  // and G94 discards the earlier feed rate, while repeating G94 keeps it.
  const Case kCases[] = {
      {"no feed rate anywhere", "G21 G90\nG0 Z5\nG1 Z-0.2\nG1 X5\n", 2, MissingFeed::never_set},
      {"a feed rate before the first feed move", "G21\nF100\nG1 Z-0.2\nX5\n", -1, MissingFeed::never_set},
      {"the feed rate on the move itself", "G0 Z5\nG1 Z-0.2 F100\nX5\n", -1, MissingFeed::never_set},
      {"rapids alone need none", "G0 Z5\nG0 X10 Y10\nX20\n", -1, MissingFeed::never_set},
      {"axis words in the feed mode in force", "G1\nX5 Y5\n", 1, MissingFeed::never_set},
      {"an arc without one", "G0 X0 Y0\nG2 X10 Y0 R5\n", 1, MissingFeed::never_set},
      {"a probe without one", "G38.2 Z-10\n", 0, MissingFeed::never_set},
      {"F0 is no feed rate", "F0\nG1 X5\n", 1, MissingFeed::never_set},
      {"a mode word without axes moves nothing", "G1\nG0 X5\n", -1, MissingFeed::never_set},
      {"inverse time needs one on each move", "G93\nG1 X5 F2\nG1 X10\n", 2, MissingFeed::own_in_g93},
      {"a feed rate from before G93 does not count", "F100\nG93\nG1 X5\n", 2, MissingFeed::own_in_g93},
      {"back to G94 the feed rate is set again", "G93\nG1 X5 F2\nG94\nG1 X10\n", 3, MissingFeed::never_set},
      {"G94 in G94 keeps it", "F100\nG94\nG1 X10\n", -1, MissingFeed::never_set},
      {"offsets with axis words move nothing", "G1\nG10 L20 P2 X0 Y0\nG28.3 Z0\n", -1, MissingFeed::never_set},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::optional<FeedlessMove> found = first_feedless_move(program(c.program));
    // This must stop the test on a mismatch, since the lines below dereference the result.
    ASSERT_EQ(found.has_value(), c.index >= 0);
    if (!found) continue;
    EXPECT_EQ(found->index, size_t(c.index));
    EXPECT_EQ(found->missing, c.missing);
  }
}

}  // namespace
}  // namespace qvd

/*
 * Walks the program once, carrying the feed mode, whether a rate was set in that mode and the
 * motion mode in force. Each block updates this state before it is judged, so an F word on the
 * move's own line counts.
 */
#include "motion/missing_feed.h"

namespace qvd {

std::optional<FeedlessMove> first_feedless_move(const std::vector<GCodeBlock>& blocks) {
  bool inverse_time = false;
  bool feed_set = false;
  GCommand motion = GCommand::noop;  // the motion mode in force; none yet
  for (size_t i = 0; i < blocks.size(); i++) {
    const GCodeBlock& block = blocks[i];
    // A feed rate in one mode means nothing in the other.
    const GCommand mode = block.command(GCommandStage::feedrate);
    // Only a real change of mode drops the rate; a repeated G94 keeps it.
    if ((mode == GCommand::G93 && !inverse_time) || (mode == GCommand::G94 && inverse_time)) {
      inverse_time = mode == GCommand::G93;
      feed_set = false;
    }
    const bool own_feed = block.params.has(ParamName::F) && block.params.get(ParamName::F) > 0;
    feed_set = feed_set || own_feed;
    const GCommand command = block.command(GCommandStage::offsets_and_motion);
    // G38.2 is not stored, so bare axis words after a probe are judged by the last G0 to G3.
    if (command == GCommand::G00 || command == GCommand::G01 || command == GCommand::G02 ||
        command == GCommand::G03)
      motion = command;
    const bool feed_command = command == GCommand::G01 || command == GCommand::G02 ||
                              command == GCommand::G03 || command == GCommand::G38_2;
    const bool modal_feed = command == GCommand::noop &&
                            (motion == GCommand::G01 || motion == GCommand::G02 || motion == GCommand::G03);
    if (!block.params.has_motion_words() || !(feed_command || modal_feed)) continue;
    if (inverse_time && !own_feed) return FeedlessMove{i, MissingFeed::own_in_g93};
    if (!feed_set) return FeedlessMove{i, MissingFeed::never_set};
  }
  return std::nullopt;
}

}  // namespace qvd

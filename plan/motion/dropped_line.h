// What a line that the parser drops takes with it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qvd {

constexpr size_t kMaxLostWords = 16;

// The words of a line, as written, whose loss changes what the machine does
// after it: axis and arc words (X Y Z A B C U V W I J K R), F, S and T,
// commands other than dwell, path control, coolant and program end,
// unsupported G commands (whatever they set is not set), M98 and M99, the
// H and D words that pick an offset, G and M words without a plain number
// (G#1), and O words with their keyword
// ("o100 call": subroutines and loops run lines elsewhere). Comments,
// parameter names and bracketed expressions are skipped; a word's value runs
// to the next letter ("X1e9" is one word). Empty for a line whose loss
// changes nothing else, such as "M7" or "#1 = 5". Past kMaxLostWords words
// the list ends with "...". Linear in the length.
std::vector<std::string> moves_and_modal_changes(std::string_view line);

// What to change in the CAM's export so that the lost words (as
// moves_and_modal_changes gives them) are not written, one sentence each
// with a full stop, joined by blanks: tool length offsets (G43, G44 and H
// words, named as the line writes them), drilling cycles (G73, G81 to G89,
// G98, G99), subroutines (O words, M98, M99), cutter compensation (G41, G42
// and D words), absolute arc centres (G90.1), G92 offsets (G92 to G92.3) and
// variables (a word with a # parameter or a bracketed expression). Empty
// when no CAM setting removes them.
std::string how_to_export_without(const std::vector<std::string>& lost);

}  // namespace qvd

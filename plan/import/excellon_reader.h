// Reader of Excellon drill files: the holes layer of a board.
#pragma once

#include <string>

#include "import/imported_layer.h"

namespace qvd {

// Reads the file at path (UTF-8 bytes, used as the file name unchanged) and
// parses it as parse_excellon does; "Couldn't open file." when it cannot.
ImportedLayer read_excellon_file(const std::string& path, int flags);

// Parses a whole drill file: one counter-clockwise circle of the tool's
// diameter per drill hit and one round-ended band per routed straight cut,
// in file order and not merged, converted by the unit flags with the unit
// last declared in the file. The first error ends the parse and comes with
// the contours built before it. A UTF-8 byte order mark, comments holding
// UTF-8 text and common header directives that do not change the holes
// (DETECT, ATC, M47, TCST and the like) are skipped with a warning. A file
// that names no unit, lacks its end code M30 or drills no hole is warned of,
// as is drilling with tool 0.
// Coordinates beyond 1e5 file units or beyond 32 bits, and tool diameters
// beyond 1e5, end the parse with an error.
ImportedLayer parse_excellon(const std::string& text, int flags);

// The integer at pos: the longest run of '+', '-' and digits, its leading
// sign and digits converted (0 for none, and at or past the end, where pos
// comes back unchanged). A value beyond 32 bits sets out_of_range. Returns
// the position after the run.
size_t read_excellon_int(const std::string& line, size_t pos, int& value, bool& out_of_range);

}  // namespace qvd

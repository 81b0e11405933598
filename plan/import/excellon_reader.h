// Reader of Excellon drill files: the holes layer of a board.
#pragma once

#include <string>

#include "import/gerber_numbers.h"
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
// Coordinates beyond 1e5 file units or beyond 32 bits and numbers the format
// does not allow (an exponent, nan, inf, a sign or point out of place) end
// the parse with an error. A tool definition that cannot be read (such a
// number, a diameter beyond 1e5, an unknown parameter) does so only when the
// tool drills; unused, it is a warning. A diameter followed by more of a
// number ("0.8.1") is read as its leading number, with a warning.
ImportedLayer parse_excellon(const std::string& text, int flags);

// The signed integer at pos (0 for none, and at or past the end, where pos
// comes back unchanged), as read_int_run of gerber_numbers.h: a value beyond
// 32 bits or a malformed number sets fault. Returns the position after it.
size_t read_excellon_int(const std::string& line, size_t pos, int& value, NumberFault& fault);

}  // namespace qvd

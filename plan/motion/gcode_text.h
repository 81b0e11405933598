// Whether a file can hold G-code at all, before it is parsed.
#pragma once

#include <string_view>

namespace qvd {

// False for bytes that are not text: any NUL byte, or more than a quarter
// of the bytes unprintable (control characters other than blanks and line
// ends, and bytes outside well-formed UTF-8). Random bytes are about half
// unprintable, so a picture or an archive renamed to a G-code suffix fails;
// a program with a few Latin-1 letters in its comments passes. One pass
// over the bytes.
bool is_plain_text(std::string_view bytes);

// Whether the bytes are UTF-16 text: they start with its byte order mark, or
// the NUL bytes that ASCII characters carry in UTF-16 fill one byte of every
// pair of the first kilobytes and none of the other. Such text is not read.
bool is_utf16_text(std::string_view bytes);

}  // namespace qvd

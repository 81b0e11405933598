// Reader of RS-274X (extended Gerber) files: one board layer into a region.
#pragma once

#include <string>

#include "import/imported_layer.h"

namespace qvd {

// Reads the file at path (UTF-8 bytes, used as the file name unchanged) and
// parses it as parse_gerber does. A file that cannot be opened gives an empty
// region and "Couldn't open file.".
ImportedLayer read_gerber_file(const std::string& path, int flags);

// Parses a whole Gerber text into the union of everything drawn, with clear
// polarity layers taken out, simplified within 0.001 mm and converted by the
// unit flags (imported_layer.h). Never throws for bad input: the error text
// of the result names the first block that ended the read (or the last
// accepted problem) and the region drawn until then comes with it. Bounds
// keep hostile files finite: coordinates beyond 1e5 file units, integers
// beyond 32 bits and non-digit formats end the read with an error; so does a
// coordinate or code the format does not allow (an exponent, nan, inf, a sign
// or point out of place, text), with a sentence that quotes its block. An
// aperture definition with such a number, a size beyond 1e5, a negative size
// or a polygon of more than 1000 vertices ends the read only where the
// aperture is drawn with; unused, it is a warning that quotes it. Each
// 'X'-separated parameter followed by more of a number or by text
// ("0.03260.326", "0.7mm") is read as its leading number, with a warning
// that names every parameter read; so read, a size left at 0 that the shape
// needs (a circle's diameter, a rectangle's or obround's width or height, a
// polygon's diameter or vertex count, any that leaves a macro drawing
// nothing) is refused as text is. Parameters separated by a comma, and an
// empty parameter, are refused in the same way with a sentence that says so.
ImportedLayer parse_gerber(const std::string& text, int flags);

}  // namespace qvd

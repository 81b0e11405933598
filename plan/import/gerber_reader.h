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
// keep hostile files finite: coordinates and aperture sizes beyond 1e5 file
// units, integers beyond 32 bits, non-digit formats and polygons of more than
// 1000 vertices end the read with an error; so does a number the format does
// not allow (an exponent, nan, inf, a sign or point out of place, text where
// a number belongs), with a sentence that quotes its block.
ImportedLayer parse_gerber(const std::string& text, int flags);

}  // namespace qvd

// Debug dumps of the relief engine's integer paths: a text list of
// coordinates and an SVG drawing per dump, written only when a dump folder
// is set (none by default). Failures to write are silent.
#pragma once

#include <string>

#include <polyclipping/clipper.hpp>

namespace qvd {

// The folder whose "Text" and "SVG" subfolders receive the dumps; empty
// (the default) writes nothing. Set by developers only.
void setDumpFolder(const std::string& folder);
std::string dumpFolder();

// The texts one SVG dump is assembled from.
struct SvgDumpDocument {
  std::string header, body, stroke, fill, footer;

  // Header, empty body, black stroke, the given fill and the footer.
  void reset(const std::string& fillValue = "none");
  void setFill(const std::string& fillValue);
  std::string text() const { return header + body + footer; }
};

// name + "text.txt" in Text/ and name + ".svg" in SVG/; coordinates are
// X * multiplier / divisor in single precision.
void writePathDump(SvgDumpDocument& document, const std::string& name, const ClipperLib::Paths& paths, int divisor,
                   float multiplier);
// The same for every contour of a polygon tree, holes filled white:
// name + "text.rtf" in Text/ and name + "a.svg" in SVG/.
void writePolyTreeDump(SvgDumpDocument& document, const std::string& name, const ClipperLib::PolyTree& tree,
                       int divisor, float multiplier);

}  // namespace qvd

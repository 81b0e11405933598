/*
 * Weighs three clues to tell text from binary: an opening "solid", the wording of the first lines,
 * and whether the count at byte 80 agrees with the file's size. An exact size match outranks the
 * text clues, so a binary file whose header begins with "solid" stays binary. For binary files,
 * refusals come before warnings, and the later arithmetic relies on them.
 */
#include "geode/core/stl_layout.h"

#include "geode/core/little_endian.h"

namespace geode {

const char kStlMissingEndsolid[] = "The STL file ends without 'endsolid': it may have been cut short.";
const char kStlTextAfterEnd[] = "The text after the last 'endsolid' of the STL file is ignored.";

namespace {

bool contains(std::string_view line, const char* word) { return line.find(word) != std::string_view::npos; }

// Line by line: a line without any STL keyword means binary; a keyword line
// that also holds "endfacet" means ASCII; the end of the head means binary.
bool lines_look_ascii(std::string_view head) {
  size_t at = 0;
  while (at < head.size()) {
    size_t end = head.find('\n', at);
    if (end == std::string_view::npos) end = head.size();
    const std::string_view line = head.substr(at, end - at);
    // Substring matches, so "endsolid" counts as a keyword too, while a blank line has none and
    // settles on binary.
    const bool keyword = contains(line, "solid") || contains(line, "facet") || contains(line, "outer") ||
                         contains(line, "vertex") || contains(line, "endloop");
    if (!keyword) return false;
    if (contains(line, "endfacet")) return true;
    at = end + 1;
  }
  return false;
}

// "solid" in any letter case, after blank space.
bool starts_with_solid(std::string_view head) {
  size_t i = 0;
  while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) i++;
  if (head.size() - i < 5) return false;
  // Setting bit 0x20 lowers a capital: 'S' (0x53) becomes 's' (0x73).
  for (int k = 0; k < 5; k++)
    if ((head[i + k] | 0x20) != "solid"[k]) return false;
  return true;
}

}  // namespace

StlLayout stl_layout(std::string_view head, uint64_t size) {
  StlLayout layout;
  // Held in 64 bits so that 50 times the largest 32-bit count cannot overflow.
  const uint64_t count =
      head.size() >= kStlHeaderBytes ? little_u32(reinterpret_cast<const unsigned char*>(head.data()) + 80) : 0;
  const uint64_t held = size >= kStlHeaderBytes ? (size - kStlHeaderBytes) / kStlFacetBytes : 0;
  const bool exact = size >= kStlHeaderBytes && count > 0 && size == kStlHeaderBytes + kStlFacetBytes * count;
  const bool fits = size >= kStlHeaderBytes && count <= held;
  // Text seldom fits as binary: four spaces at byte 80 read as 538976288 facets, about 27 GB.
  // Under 84 bytes nothing fits, so a short "solid" file is ASCII too.
  if (!exact && starts_with_solid(head) && (lines_look_ascii(head) || !fits)) {
    layout.ascii = true;
    return layout;
  }
  if (size < kStlHeaderBytes) {
    layout.error = "The STL file is too short to hold a facet count (" + std::to_string(size) + " bytes).";
    return layout;
  }
  if (!fits) {
    layout.error = "The STL file is damaged: its header announces " + std::to_string(count) +
                   " facets but it holds only " + std::to_string(held) + ".";
    return layout;
  }
  layout.facets = count;
  if (count == 0 && held > 0) {
    layout.facets = held;
    layout.warnings.push_back("The STL file's header announces 0 facets; the " + std::to_string(held) +
                              " it holds are read.");
  }
  // Cannot wrap, since facets is at most held here: 194 bytes with a count of 1 leave 194 - 84 -
  // 50 = 60.
  const uint64_t after = size - kStlHeaderBytes - kStlFacetBytes * layout.facets;
  if (after > 0)
    layout.warnings.push_back("The " + std::to_string(after) +
                              (after == 1 ? " byte after the last facet of the STL file is ignored."
                                          : " bytes after the last facet of the STL file are ignored."));
  return layout;
}

}  // namespace geode

// What both STL readers (the relief plan's and the 3D view's) decide from a
// file's bytes before parsing it: binary or ASCII, how many binary facets to
// read, whether to refuse the file, and what to warn of. Deciding here once
// keeps the plan machining the same files, with the same warnings, as the
// view shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace geode {

constexpr uint64_t kStlHeaderBytes = 84, kStlFacetBytes = 50;
// Binary or ASCII is told from at most this many leading bytes, so that a
// reader of a stream needs no more of it in memory.
constexpr size_t kStlProbeBytes = 4096;

struct StlLayout {
  bool ascii = false;
  uint64_t facets = 0;  // binary: facets to read after the header
  std::string error;    // set: the file is refused with this sentence
  std::vector<std::string> warnings;
};

// head holds the file's first min(size, kStlProbeBytes) bytes. A file that
// starts with "solid" is ASCII when its first lines are those of a facet or
// when the binary layout cannot hold it; any other is binary. A binary file
// whose count is 0 gives the facets it holds (none for a bare header), and
// bytes after the last facet are ignored; both with a warning.
StlLayout stl_layout(std::string_view head, uint64_t size);

// Sentences of the ASCII readers, shared so that both say the same.
extern const char kStlMissingEndsolid[];
extern const char kStlTextAfterEnd[];

}  // namespace geode

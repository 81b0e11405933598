// STL files with damage that a reader either reads past with a warning or
// refuses. Both STL readers (the relief plan's and the 3D view's) run this
// table, so that each file gets the same decision and warning from both.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace test_support {

struct DamagedStl {
  const char* name;
  std::string bytes;
  int facets;           // read by both; -1: refused by both
  std::string warning;  // the readers' warnings, joined by blanks
};

// Facet i is a triangle of its own, apart from every other.
inline std::string stl_binary_facets(int count) {
  std::string out;
  const auto put_u32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; i++) out += char((v >> (8 * i)) & 0xFF);
  };
  for (int i = 0; i < count; i++) {
    const float x = 10.0f * float(i);
    const float v[12] = {0, 0, 1, x, 0, 0, x + 1, 0, 0, x, 1, 0};
    for (const float f : v) {
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      put_u32(bits);
    }
    out += std::string(2, '\0');
  }
  return out;
}

inline std::string stl_binary(const char* header, uint32_t count, int facets) {
  std::string out(80, '\0');
  std::memcpy(&out[0], header, std::min<size_t>(std::strlen(header), 80));
  for (int i = 0; i < 4; i++) out += char((count >> (8 * i)) & 0xFF);
  return out + stl_binary_facets(facets);
}

// A solid of its own facets, from facet number first on, with or without
// its closing line.
inline std::string stl_ascii_solid(const char* name, int first, int count, bool closed = true) {
  std::string out = std::string("solid ") + name + "\n";
  for (int i = first; i < first + count; i++) {
    const std::string x = std::to_string(10 * i), x1 = std::to_string(10 * i + 1);
    out += "  facet normal 0 0 1\n    outer loop\n      vertex " + x + " 0 0\n      vertex " + x1 +
           " 0 0\n      vertex " + x + " 1 0\n    endloop\n  endfacet\n";
  }
  return closed ? out + "endsolid " + name + "\n" : out;
}

inline std::vector<DamagedStl> damaged_stl_files() {
  const std::string trailing3 = "The 3 bytes after the last facet of the STL file are ignored.";
  const std::string zero3 = "The STL file's header announces 0 facets; the 3 it holds are read.";
  const std::string no_end = "The STL file ends without 'endsolid': it may have been cut short.";
  const std::string after_end = "The text after the last 'endsolid' of the STL file is ignored.";
  return {
      {"binary with trailing bytes", stl_binary("binary", 3, 3) + "xyz", 3, trailing3},
      {"binary with a solid header and trailing bytes", stl_binary("solid part", 3, 3) + "xyz", 3, trailing3},
      {"binary with a count of 0", stl_binary("binary", 0, 3), 3, zero3},
      {"binary with a count of 0 and a trailing byte", stl_binary("binary", 0, 3) + "x", 3,
       zero3 + " The 1 byte after the last facet of the STL file is ignored."},
      {"binary with a count beyond its facets", stl_binary("binary", 4, 3), -1, ""},
      {"binary cut inside a facet", stl_binary("binary", 3, 3).substr(0, 84 + 50 * 2 + 20), -1, ""},
      {"two solids", stl_ascii_solid("a", 0, 2) + stl_ascii_solid("b", 2, 2), 4, ""},
      {"ascii without endsolid", stl_ascii_solid("a", 0, 2, false), 2, no_end},
      {"second solid without endsolid", stl_ascii_solid("a", 0, 2) + stl_ascii_solid("b", 2, 1, false), 3,
       no_end},
      {"text after the last endsolid", stl_ascii_solid("a", 0, 2) + "exported 2024\n", 2, after_end},
      {"upper-case keywords without endsolid", "SOLID A\nFACET NORMAL 0 0 1\nOUTER LOOP\nVERTEX 0 0 0\nVERTEX 1 0 0\n"
                                                 "VERTEX 0 1 0\nENDLOOP\nENDFACET\n", 1, no_end},
      {"ascii cut inside a facet", stl_ascii_solid("a", 0, 2, false) + "facet normal 0 0 1\nouter loop\n", -1, ""},
  };
}

}  // namespace test_support

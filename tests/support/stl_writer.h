// Writers of binary STL files for tests, benchmarks and fuzzer seeds.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace test_support {

// Little-endian binary STL written facet by facet, so that large files cost
// no memory. The facet count is patched in when the writer closes.
class BinaryStlWriter {
 public:
  explicit BinaryStlWriter(const std::string& path, const char* header = "binary stl")
      : out_(path, std::ios::binary) {
    char text[80] = {};
    std::memcpy(text, header, std::min(std::strlen(header), sizeof text));
    out_.write(text, sizeof text);
    put_u32(0);
  }
  ~BinaryStlWriter() { close(); }
  BinaryStlWriter(const BinaryStlWriter&) = delete;
  BinaryStlWriter& operator=(const BinaryStlWriter&) = delete;

  void facet(const float (&a)[3], const float (&b)[3], const float (&c)[3], uint16_t attribute = 0) {
    const float normal[3] = {0, 0, 0};
    for (const float* v : {normal, a, b, c})
      for (int k = 0; k < 3; k++) put_float(v[k]);
    out_.put(char(attribute & 0xFF));
    out_.put(char(attribute >> 8));
    count_++;
  }

  void close() {
    if (!out_.is_open()) return;
    out_.seekp(80);
    put_u32(count_);
    out_.close();
  }

 private:
  void put_u32(uint32_t v) {
    for (int i = 0; i < 4; i++) out_.put(char((v >> (8 * i)) & 0xFF));
  }
  void put_float(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put_u32(bits);
  }

  std::ofstream out_;
  uint32_t count_ = 0;
};

// An axis-aligned box between two corners, two outward-facing facets a
// face (the top left out unless asked for), its corners numbered by the
// bits x, y, z.
inline void write_box_facets(BinaryStlWriter& stl, const float (&lo)[3], const float (&hi)[3], bool top = true) {
  const auto corner = [&](int i, float (&p)[3]) {
    for (int k = 0; k < 3; k++) p[k] = (i >> k) & 1 ? hi[k] : lo[k];
  };
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    if (!top && f[0] == 4) continue;
    float a[3], b[3], c[3], d[3];
    corner(f[0], a);
    corner(f[1], b);
    corner(f[2], c);
    corner(f[3], d);
    stl.facet(a, b, c);
    stl.facet(a, c, d);
  }
}

// A file of one such box.
inline void write_box_stl(const std::string& path, const float (&lo)[3], const float (&hi)[3],
                          const char* header = "box") {
  BinaryStlWriter stl(path, header);
  write_box_facets(stl, lo, hi);
}

// An axis-aligned box from the origin to the size.
inline void write_box_stl(const std::string& path, float x, float y, float z) {
  const float lo[3] = {0, 0, 0}, hi[3] = {x, y, z};
  write_box_stl(path, lo, hi);
}

// A flat plate from the origin to the size whose top is a grid of columns x
// rows quads, two facets each, and every other face two facets: a large
// model of a simple shape, 2 x columns x rows + 10 facets.
inline void write_plate_stl(const std::string& path, float x, float y, float z, int columns, int rows) {
  BinaryStlWriter out(path, "plate");
  for (int j = 0; j < rows; j++)
    for (int i = 0; i < columns; i++) {
      const float x0 = x * float(i) / float(columns), x1 = x * float(i + 1) / float(columns);
      const float y0 = y * float(j) / float(rows), y1 = y * float(j + 1) / float(rows);
      const float p00[3] = {x0, y0, z}, p10[3] = {x1, y0, z}, p11[3] = {x1, y1, z}, p01[3] = {x0, y1, z};
      out.facet(p00, p10, p11);
      out.facet(p00, p11, p01);
    }
  const float lo[3] = {0, 0, 0}, hi[3] = {x, y, z};
  write_box_facets(out, lo, hi, false);
}

// A square-based pyramid on a width x depth base at the origin, its apex
// above the base's centre.
inline void write_pyramid_stl(const std::string& path, float width, float depth, float height) {
  BinaryStlWriter stl(path, "pyramid");
  const float a[3] = {0, 0, 0}, b[3] = {width, 0, 0}, c[3] = {width, depth, 0}, d[3] = {0, depth, 0},
              top[3] = {width / 2, depth / 2, height};
  stl.facet(a, c, b);
  stl.facet(a, d, c);
  stl.facet(a, b, top);
  stl.facet(b, c, top);
  stl.facet(c, d, top);
  stl.facet(d, a, top);
}

// A wavy height field of columns x rows quads, two facets each.
inline void write_height_field_stl(const std::string& path, int columns, int rows) {
  const auto height = [](int i, int j) { return float(std::sin(i * 0.01) * std::cos(j * 0.013)); };
  BinaryStlWriter out(path, "height field");
  for (int j = 0; j < rows; j++)
    for (int i = 0; i < columns; i++) {
      const float p00[3] = {float(i), float(j), height(i, j)};
      const float p10[3] = {float(i + 1), float(j), height(i + 1, j)};
      const float p01[3] = {float(i), float(j + 1), height(i, j + 1)};
      const float p11[3] = {float(i + 1), float(j + 1), height(i + 1, j + 1)};
      out.facet(p00, p10, p11);
      out.facet(p00, p11, p01);
    }
}

}  // namespace test_support

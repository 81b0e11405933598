// OM, OpenMesh's binary format, as its writer makes it from version 2 on: a
// 16-byte header ("OM", mesh kind, version, then the vertex, face and edge
// counts), then chunks, each a 16-bit header followed by one value vector
// per element, up to a sentinel chunk. Vertex positions and the halfedge and
// face topology are read; other unnamed chunks are read past. Faces are
// rebuilt by walking each face's halfedge loop.
#include <cstdint>
#include <vector>

#include "geode/core/format.h"
#include "geode/core/little_endian.h"
#include "openmesh/mesh_format_readers.h"

namespace geode {
namespace mesh_detail {

namespace {

// Loads an OM mesh into a MeshBuilder in two stages. OmReader::read takes the counts from the
// header, then loads each chunk whole into memory, with a ChunkHeader telling how many bytes it
// holds and how to decode them. Positions and topology are only stored at that point, so their
// chunks may come in any order. Once the chunks end, build checks the links between them and hands
// first the vertices, then the polygons, to the builder. A running count of the bytes left bounds
// every read and the allocation for each chunk.
enum Entity { kVertex = 0, kMesh = 1, kFace = 2, kEdge = 4, kHalfedge = 6, kSentinel = 7 };
enum Kind { kPosition = 0, kCustom = 6, kTopology = 7 };

struct ChunkHeader {
  bool named;
  int entity, kind;
  bool is_signed, is_float;
  int dimensions, size_code;

  // Bit 0 is ignored and dimensions are stored less one. For example 0x1600 sets bits 9, 10 and
  // 12: entity 0, kind 0, signed, float, (2 + 1) = 3 dimensions and size code 0, which is a chunk
  // of vertex positions with three 4-byte floats per vertex.
  explicit ChunkHeader(uint16_t bits)
      : named(bits >> 1 & 1),
        entity(bits >> 2 & 7),
        kind(bits >> 5 & 15),
        is_signed(bits >> 9 & 1),
        is_float(bits >> 10 & 1),
        dimensions((bits >> 11 & 7) + 1),
        size_code(bits >> 14 & 3) {}

  // Topology chunks carry the float flag but hold integers.
  bool holds_floats() const { return is_float && kind != kTopology; }
  // The size code is an exponent whose base depends on the type: code 1 means an 8-byte double but
  // a 2-byte integer.
  int scalar_bytes() const { return holds_floats() ? 4 << size_code : 1 << size_code; }
};

class OmReader {
 public:
  OmReader(std::istream& in, long long size, MeshBuilder& out) : in_(in), left_(size), out_(out) {}

  void read() {
    if (left_ < 0) fail("OM needs a stream whose size is known");
    unsigned char header[16];
    bytes(header, sizeof header, "the OM header");
    if (header[0] != 'O' || header[1] != 'M') fail("the file does not start with 'OM'");
    // The top three bits are the major version and the low five the minor one, so 0x41 is version
    // 2.1 and passes.
    if (header[3] >> 5 < 2) fail(format("OM version %d.%d is not read", header[3] >> 5, header[3] & 31));
    for (int i = 0; i < 3; i++) counts_[i] = little_u32(header + 4 + 4 * i);
    for (;;) {
      unsigned char bits[2];
      // A file that stops exactly between two chunks is accepted without a sentinel; a single
      // stray byte fails in bytes() instead.
      if (!left_) break;
      bytes(bits, 2, "a chunk header");
      const ChunkHeader chunk(uint16_t(bits[0] | bits[1] << 8));
      if (chunk.entity == kSentinel) break;
      this->chunk(chunk);
    }
    build();
  }

 private:
  void chunk(const ChunkHeader& chunk) {
    if (chunk.named || chunk.kind == kCustom) fail("OM property chunks are not read");
    long long elements;
    switch (chunk.entity) {
      case kVertex: elements = counts_[0]; break;
      case kFace: elements = counts_[1]; break;
      case kEdge: elements = counts_[2]; break;
      case kHalfedge: elements = 2 * counts_[2]; break;
      case kMesh: elements = 1; break;
      default: fail(format("unknown chunk entity %d", chunk.entity));
    }
    if (chunk.holds_floats() && chunk.size_code > 1) fail("128-bit floats are not read");
    // This cannot overflow: there are fewer than 2^33 elements, at most 8 dimensions and at most 8
    // bytes per scalar, so the product stays below 2^39. The check against left_ must come before
    // the vector is made, or a false count in the header could ask for a huge allocation.
    const long long size = elements * chunk.dimensions * chunk.scalar_bytes();
    if (size > left_)
      fail(format("a chunk of %lld bytes is longer than the %lld bytes left", size, left_));
    std::vector<unsigned char> data(size_t(size), 0);
    bytes(data.data(), size_t(size), "a chunk");
    if (chunk.entity == kVertex && chunk.kind == kPosition) {
      if (chunk.dimensions != 3 || !chunk.holds_floats()) fail("vertex positions must be 3-D floats");
      positions_.resize(size_t(elements));
      for (long long i = 0; i < elements; i++)
        for (int k = 0; k < 3; k++) positions_[size_t(i)][k] = real(chunk, &data[size_t((3 * i + k) * chunk.scalar_bytes())]);
    } else if (chunk.kind == kTopology && (chunk.entity == kHalfedge || chunk.entity == kFace)) {
      const int dimensions = chunk.entity == kHalfedge ? 3 : 1;
      if (chunk.dimensions != dimensions || chunk.holds_floats()) fail("malformed topology chunk");
      std::vector<int>& values = chunk.entity == kHalfedge ? halfedges_ : face_halfedges_;
      values.resize(size_t(elements * dimensions));
      for (size_t i = 0; i < values.size(); i++) {
        const long long value = integer(chunk, &data[i * size_t(chunk.scalar_bytes())]);
        // Storing -2 lets an index too big for int fail the h < 0 and vertex < 0 tests in build()
        // rather than wrap round to some valid element.
        values[i] = value >= -1 && value <= 0x7fffffff ? int(value) : -2;  // -2: no element
      }
    }
  }

  // Faces from their halfedge loops; every halfedge may belong to one loop.
  void build() {
    // A file that claims no vertices passes without a position chunk, as both sizes are then 0.
    if (positions_.size() != size_t(counts_[0])) fail("the file has no vertex positions");
    if (counts_[1] && (face_halfedges_.empty() || halfedges_.empty())) fail("the file has no face topology");
    const long long halfedges = (long long)halfedges_.size() / 3;
    out_.reserve(positions_.size(), size_t(counts_[1]));
    for (const Vec3& x : positions_) out_.add_vertex(x);
    std::vector<bool> used(size_t(halfedges), false);
    std::vector<int> corners;
    for (long long f = 0; f < counts_[1]; f++) {
      long long h = face_halfedges_[size_t(f)];
      const long long start = h;
      corners.clear();
      do {
        // Marking halfedges as used also makes the walk end: each step takes a fresh halfedge, so
        // a chain that runs into itself anywhere but at its start fails here. With next links 0 to
        // 1, 1 to 2 and 2 to 1, the third step finds halfedge 1 used. The range test must stay
        // first, since the other two index by h.
        if (h < 0 || h >= halfedges || used[size_t(h)] || halfedges_[size_t(3 * h + 2)] != f)
          fail(format("face %lld has no closed halfedge loop", f));
        used[size_t(h)] = true;
        const long long vertex = halfedges_[size_t(3 * h + 1)];
        if (vertex < 0 || vertex >= counts_[0]) fail(format("halfedge %lld points to no vertex", h));
        corners.push_back(int(vertex));
        h = halfedges_[size_t(3 * h)];
      } while (h != start);
      out_.add_polygon(corners.data(), int(corners.size()));
    }
  }

  void bytes(unsigned char* out, size_t n, const char* what) {
    if ((long long)n > left_ || !in_.read(reinterpret_cast<char*>(out), std::streamsize(n)))
      fail(format("the file ends inside %s", what));
    left_ -= (long long)n;
  }

  static double real(const ChunkHeader& chunk, const unsigned char* p) {
    return chunk.size_code == 0 ? little_float(p) : little_double(p);
  }

  static long long integer(const ChunkHeader& chunk, const unsigned char* p) {
    const int bytes = chunk.scalar_bytes();
    uint64_t u = 0;
    for (int i = bytes - 1; i >= 0; i--) u = u << 8 | p[i];
    // Copies the sign bit into the higher bytes: a signed byte 0xFF becomes -1, an unsigned one
    // stays 255. Eight-byte values are left out because a shift by 64 bits is undefined.
    if (chunk.is_signed && bytes < 8 && (u >> (8 * bytes - 1) & 1)) u |= ~0ULL << (8 * bytes);
    return chunk.is_signed ? (long long)int64_t(u) : (long long)(u & 0x7fffffffffffffffULL);
  }

  std::istream& in_;
  long long left_;
  MeshBuilder& out_;
  long long counts_[3] = {0, 0, 0};  // vertices, faces, edges
  std::vector<Vec3> positions_;
  std::vector<int> halfedges_;  // next, target vertex, face of each halfedge
  std::vector<int> face_halfedges_;
};

}  // namespace

void read_om(std::istream& in, long long size, MeshBuilder& out) { OmReader(in, size, out).read(); }

}  // namespace mesh_detail
}  // namespace geode

// STL, binary and ASCII, every solid of an ASCII file. Binary or ASCII, and
// the damage that is read past with a warning, are decided as the relief
// plan's reader decides them (geode/core/stl_layout.h). Corners with exactly
// equal coordinates become one vertex.
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "geode/core/format.h"
#include "geode/core/huge_page_allocator.h"
#include "geode/core/interrupts.h"
#include "geode/core/little_endian.h"
#include "geode/core/parallel.h"
#include "geode/core/stl_layout.h"
#include "openmesh/mesh_format_readers.h"
#include "openmesh/mesh_text_input.h"
#include "openmesh/tri_mesh_internal.h"

namespace geode {
namespace mesh_detail {

namespace {

// Vertex numbers keyed by the bits of their coordinates in an open-addressing
// table. -0 is stored as +0, so both meet; NaNs compare by their bits, so a
// NaN corner is one vertex of its own and disturbs no other.
class ExactPointMerge {
 public:
  ExactPointMerge(MeshBuilder& out, size_t expected) : out_(out) {
    points_ = out_.mesh().X().data();
    // Only a guess: bounded, so that vertex numbers keep room for a tag.
    resize(std::min(expected, size_t(1) << 28));
  }

  // x with -0 made +0; the form in which points are hashed and stored.
  static Vec3 canonical(Vec3 x) {
    for (int k = 0; k < 3; k++) x[k] += 0.0;
    return x;
  }

  static size_t hash(const Vec3& x) {
    uint64_t bits[3];
    std::memcpy(bits, &x, sizeof bits);
    uint64_t h = bits[0] * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29) ^ bits[1]) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 32) ^ bits[2]) * 0x94D049BB133111EBull;
    return size_t(h ^ (h >> 31));
  }

  // Asks the processor for the table line of a coming look-up.
  void prefetch(size_t hash) const { __builtin_prefetch(&slots_[slot_of(hash)]); }

  // The vertex number of the canonical point x whose hash is given. New
  // points wait in pending_ until flush() adds them to the mesh.
  int vertex(const Vec3& x, size_t hash) {
    const uint32_t tag = tag_of(hash);
    for (size_t slot = slot_of(hash);; slot = slot + 1 == slots_.size() ? 0 : slot + 1) {
      const uint32_t entry = slots_[slot];
      if (entry == kEmpty) return add(x, slot, tag);
      const int index = int(entry & index_mask_);
      if ((entry & tag_mask_) == tag && same_bits(point(index), x)) return index;
    }
  }

  int vertex(const Vec3& x) {
    const Vec3 key = canonical(x);
    return vertex(key, hash(key));
  }

  // Adds the pending points to the mesh, before faces use them.
  void flush() {
    out_.add_vertices(pending_);
    base_ += int(pending_.size());
    pending_.clear();
    points_ = out_.mesh().X().data();
  }

 private:
  const Vec3& point(int index) const { return index < base_ ? points_[index] : pending_[size_t(index - base_)]; }

  static bool same_bits(const Vec3& a, const Vec3& b) {
    uint64_t p[3], q[3];
    std::memcpy(p, &a, sizeof p);
    std::memcpy(q, &b, sizeof q);
    return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
  }

  // x as the next vertex, in the empty slot where its look-up ended.
  int add(const Vec3& x, size_t slot, uint32_t tag) {
    const int index = base_ + int(pending_.size());
    if (index == std::numeric_limits<int>::max()) fail("too many vertices");
    pending_.push_back(x);
    slots_[slot] = uint32_t(index) | tag;
    if (size_t(index + 1) * 3 > slots_.size() * 2) resize(slots_.size());
    return index;
  }

  // Room for the entries at most two thirds full. Vertex numbers stay below
  // the slot count, in the index bits; the bits above are the tag's.
  void resize(size_t entries) {
    const size_t size = std::max(size_t(64), entries + entries / 2 + 2);
    slots_.assign(size, kEmpty);
    index_bits_ = 1;
    while (index_bits_ < 31 && (size_t(1) << index_bits_) < size) index_bits_++;
    index_mask_ = uint32_t((uint64_t(1) << index_bits_) - 1);
    tag_mask_ = 0x7FFFFFFFu & ~index_mask_;
    for (int i = 0; i < base_ + int(pending_.size()); i++) {
      const size_t h = hash(point(i));
      size_t slot = slot_of(h);
      while (slots_[slot] != kEmpty) slot = slot + 1 == size ? 0 : slot + 1;
      slots_[slot] = uint32_t(i) | tag_of(h);
    }
  }

  // The high bits of the hash choose the slot...
  size_t slot_of(size_t hash) const { return size_t((unsigned __int128)hash * slots_.size() >> 64); }
  // ...and low ones sit beside the vertex number as its tag: most points
  // that merely share a slot differ there, and their coordinates need not be
  // fetched.
  uint32_t tag_of(size_t hash) const { return (uint32_t(hash) << index_bits_) & tag_mask_; }

  // Slots hold a vertex number up to index_mask_ and a tag; the top bit is
  // clear, so no full slot is kEmpty.
  static constexpr uint32_t kEmpty = ~uint32_t(0);

  MeshBuilder& out_;
  std::vector<uint32_t, HugePageAllocator<uint32_t>> slots_;
  uint32_t index_mask_ = 0, tag_mask_ = 0;
  int index_bits_ = 0;
  const Vec3* points_ = nullptr;
  int base_ = 0;  // vertices in the mesh
  std::vector<Vec3> pending_;
};

constexpr long long kHeaderBytes = kStlHeaderBytes, kFacetBytes = kStlFacetBytes;

// Corner k of a binary facet, past its normal, in the form the merge keys on.
Vec3 corner(const unsigned char* facet, uint32_t k) {
  const unsigned char* p = facet + 12 + 12 * k;
  return ExactPointMerge::canonical(Vec3(little_float(p), little_float(p + 4), little_float(p + 8)));
}

// Facets first to first + size - 1 and their corners' vertex numbers.
struct FacetChunk {
  uint32_t first = 0, size = 0;
  std::vector<int> corners;
};

// Facet bytes, and the corners and their hashes, of a block of facets,
// reused block by block.
struct BlockBuffers {
  static constexpr uint32_t kFacets = 4096;
  std::vector<unsigned char> bytes = std::vector<unsigned char>(kFacets * kFacetBytes);
  std::vector<Vec3> corners = std::vector<Vec3>(3 * kFacets);
  std::vector<size_t> hashes = std::vector<size_t>(3 * kFacets);
};

void read_chunk(std::istream& in, ExactPointMerge& merge, FacetChunk& chunk, BlockBuffers& block) {
  constexpr uint32_t kAhead = 48;  // look-ups whose table lines are fetched early
  chunk.corners.resize(3 * size_t(chunk.size));
  for (uint32_t done = 0; done < chunk.size;) {
    const uint32_t n = std::min(BlockBuffers::kFacets, chunk.size - done), corners = 3 * n;
    if (!in.read(reinterpret_cast<char*>(block.bytes.data()), std::streamsize(n * kFacetBytes)))
      fail(format("facet %u cannot be read", chunk.first + done + uint32_t(in.gcount() / kFacetBytes) + 1));
    // Decoded once, in a first pass that has no look-ups to wait for.
    for (uint32_t i = 0; i < corners; i++) {
      block.corners[i] = corner(block.bytes.data() + i / 3 * kFacetBytes, i % 3);
      block.hashes[i] = ExactPointMerge::hash(block.corners[i]);
    }
    int* out = &chunk.corners[3 * size_t(done)];
    for (uint32_t i = 0; i < corners; i++) {
      if (i + kAhead < corners) merge.prefetch(block.hashes[i + kAhead]);
      out[i] = merge.vertex(block.corners[i], block.hashes[i]);
    }
    done += n;
  }
}

// Reading and merging run a chunk ahead of linking, on a second thread where
// this process has a second core. The merge only reads the mesh's positions,
// which linking leaves alone; new vertices join the mesh between chunks. A
// failure of either is rethrown once both are done.
void read_binary(std::istream& in, uint32_t count, MeshBuilder& out) {
  // A closed mesh has half as many vertices as facets, plus two; an open
  // one more by half its boundary. Too few would double the arrays.
  const size_t vertices = count / 2 + count / 128 + 16;
  out.reserve(vertices, count);
  ExactPointMerge merge(out, vertices);
  constexpr uint32_t kChunk = 32768;  // few hand-overs between the threads
  FacetChunk chunks[2];
  BlockBuffers block;
  chunks[0].size = std::min(kChunk, count);
  read_chunk(in, merge, chunks[0], block);
  merge.flush();
  const bool threads = several_cores();
  for (int i = 0; chunks[i % 2].size; i++) {
    check_interrupts();
    const FacetChunk& current = chunks[i % 2];
    FacetChunk& following = chunks[(i + 1) % 2];
    following.first = current.first + current.size;
    following.size = std::min(kChunk, count - following.first);
    parallel_map(following.size ? 2 : 1, [&](size_t part) {
      if (part == 1) {
        read_chunk(in, merge, following, block);
      } else {
        for (uint32_t f = 0; f < current.size; f++) {
          const int* c = &current.corners[3 * size_t(f)];
          out.add_triangle(c[0], c[1], c[2]);
        }
      }
      return 0;
    }, threads);
    merge.flush();
  }
}

class AsciiStl {
 public:
  AsciiStl(std::istream& in, MeshBuilder& out) : tokens_(in), out_(out), merge_(out, 1024) {}

  void read() {
    std::string_view token;
    expect("solid");
    tokens_.skip_line();  // the solid's name
    while (true) {
      if (!tokens_.next(token)) {
        out_.add_warning(kStlMissingEndsolid);
        return;
      }
      if (same_word(token, "facet")) {
        facet();
      } else if (same_word(token, "endsolid")) {
        tokens_.skip_line();
        if (!tokens_.next(token)) return;
        if (!same_word(token, "solid")) {
          out_.add_warning(kStlTextAfterEnd);
          return;
        }
        tokens_.skip_line();
      } else {
        unexpected("'facet' or 'endsolid'", token);
      }
    }
  }

 private:
  void facet() {
    expect("normal");
    for (int k = 0; k < 3; k++) number();
    expect("outer");
    expect("loop");
    corners_.clear();
    std::string_view token;
    while (next(token) && same_word(token, "vertex")) {
      Vec3 x;
      for (int k = 0; k < 3; k++) x[k] = number();
      corners_.push_back(merge_.vertex(x));
    }
    if (!same_word(token, "endloop")) unexpected("'vertex' or 'endloop'", token);
    expect("endfacet");
    merge_.flush();
    out_.add_polygon(corners_.data(), int(corners_.size()));
  }

  bool next(std::string_view& token) {
    if (!tokens_.next(token)) fail_at_line(tokens_.line(), "the file ends inside a facet");
    return true;
  }

  void expect(const char* word) {
    std::string_view token;
    next(token);
    if (!same_word(token, word)) unexpected(format("'%s'", word), token);
  }

  double number() {
    std::string_view token;
    next(token);
    double value;
    if (!parse_number(token, value)) unexpected("a number", token);
    return value;
  }

  [[noreturn]] void unexpected(const std::string& wanted, std::string_view found) {
    fail_at_line(tokens_.line(), format("expected %s, found '%s'", wanted, std::string(found.substr(0, 40))));
  }

  TokenStream tokens_;
  MeshBuilder& out_;
  ExactPointMerge merge_;
  std::vector<int> corners_;
};

}  // namespace

void read_stl(std::istream& in, long long size, MeshBuilder& out) {
  const std::streampos start = in.tellg();
  if (size < 0 || start < 0) fail("STL needs a stream that can be searched");
  std::string head(size_t(std::min<long long>(size, kStlProbeBytes)), '\0');
  if (!in.read(head.data(), std::streamsize(head.size()))) fail("the file cannot be read");
  const StlLayout layout = stl_layout(head, uint64_t(size));
  if (!layout.error.empty()) fail(layout.error);
  for (const std::string& warning : layout.warnings) out.add_warning(warning);
  in.clear();
  if (layout.ascii) {
    in.seekg(start);
    AsciiStl(in, out).read();
  } else {
    if (layout.facets > std::numeric_limits<uint32_t>::max()) fail("the file holds too many facets");
    in.seekg(start + std::streamoff(kHeaderBytes));
    read_binary(in, uint32_t(layout.facets), out);
  }
}

}  // namespace mesh_detail
}  // namespace geode

// PLY, ASCII and binary of either byte order: the "vertex" element's x, y
// and z, and the "face" element's "vertex_indices" (or "vertex_index") list
// and its colour ("red", "green", "blue" and "alpha": whole numbers from 0 to
// 255, or floating-point ones from 0 to 1). Every other element and property
// is read past, lists included.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "geode/core/format.h"
#include "openmesh/mesh_format_readers.h"
#include "openmesh/mesh_text_input.h"

namespace geode {
namespace mesh_detail {

namespace {

// Reads a PLY mesh in one pass, driven by the layout that its header declares. PlyReader::header
// turns the text lines into a list of Elements with their Properties, and read then goes through
// the records in that order, fetching each value through scalar or integer whichever encoding is
// used. ASCII values come from a TokenStream and binary ones from a ByteInput, both on the same
// stream, so the header must be finished before either starts. Vertices and faces go to the
// MeshBuilder record by record, which is why the vertex element has to precede the faces.
enum class Encoding { Ascii, LittleEndian, BigEndian };

struct Type {
  int bytes = 0;
  bool is_signed = false, is_float = false;
};

// Accepts both the old and the sized spelling of each type, and leaves type as it was when the
// name is unknown.
bool type_named(std::string_view name, Type& type) {
  const struct {
    const char* names[2];
    Type type;
  } kTypes[] = {{{"char", "int8"}, {1, true, false}},     {{"uchar", "uint8"}, {1, false, false}},
                {{"short", "int16"}, {2, true, false}},   {{"ushort", "uint16"}, {2, false, false}},
                {{"int", "int32"}, {4, true, false}},     {{"uint", "uint32"}, {4, false, false}},
                {{"float", "float32"}, {4, true, true}},  {{"double", "float64"}, {8, true, true}}};
  for (const auto& t : kTypes)
    if (name == t.names[0] || name == t.names[1]) {
      type = t.type;
      return true;
    }
  return false;
}

struct Property {
  std::string name;
  bool list = false;
  Type count_type, type;
};

struct Element {
  std::string name;
  long long count = 0;
  std::vector<Property> properties;
};

// Buffered bytes of the binary body.
class ByteInput {
 public:
  explicit ByteInput(std::istream& in) : in_(in), buffer_(1 << 16) {}

  // Refills the buffer whenever it runs dry, so a value may straddle two blocks. A short last
  // block is still used up, since gcount() and not the state of the stream decides; false comes
  // only when a refill brings nothing, and out may then be partly written. The stream itself runs
  // ahead of the values handed out, so the rest of the body has to be read through this object.
  bool get(unsigned char* out, size_t n) {
    for (size_t i = 0; i < n; i++) {
      if (at_ == end_) {
        in_.read(reinterpret_cast<char*>(buffer_.data()), std::streamsize(buffer_.size()));
        at_ = 0;
        end_ = size_t(in_.gcount());
        if (!end_) return false;
      }
      out[i] = buffer_[at_++];
    }
    return true;
  }

 private:
  std::istream& in_;
  std::vector<unsigned char> buffer_;
  size_t at_ = 0, end_ = 0;
};

const char* const kChannels[4] = {"red", "green", "blue", "alpha"};

// A colour channel: whole numbers as they are, floating-point ones scaled
// from 0..1; out of range values (NaN too) are held at the nearer end.
unsigned char channel_value(const Type& type, double value) {
  // A float channel of 0.5 gives 127.5 here, which is rounded to 128 below, while an integer
  // channel of 128 stays 128.
  const double scaled = type.is_float ? value * 255 : value;
  if (!(scaled > 0)) return 0;
  return scaled >= 255 ? 255 : (unsigned char)std::lround(scaled);
}

class PlyReader {
 public:
  PlyReader(std::istream& in, long long size, MeshBuilder& out)
      : in_(in), start_(in.tellg()), size_(size), lines_(in), out_(out), bytes_(in) {}

  void read() {
    header();
    // Made only now because it goes on from where the header ended, taking over its line number
    // for messages. Whether tokens_ is set also tells failure() if it can name a line.
    if (encoding_ == Encoding::Ascii) tokens_ = std::make_unique<TokenStream>(in_, lines_.number());
    long long vertices = -1;
    for (const Element& element : elements_) {
      const bool is_vertex = element.name == "vertex", is_face = element.name == "face";
      // Corner indices are checked against the vertex count as they are read, so that count must
      // be known by now.
      if (is_face && vertices < 0) fail("the face element comes before the vertex element");
      int x = -1, y = -1, z = -1, corners = -1;
      int channel_of[4] = {-1, -1, -1, -1};  // property of red, green, blue, alpha
      // The inverse of channel_of: for each property, the colour channel it feeds, or -1. If a
      // channel name is repeated, the first property with it counts.
      std::vector<int> channel(element.properties.size(), -1);
      for (int i = 0; i < int(element.properties.size()); i++) {
        const Property& p = element.properties[i];
        for (int c = 0; c < 4; c++)
          if (is_face && !p.list && p.name == kChannels[c] && channel_of[c] < 0) {
            channel_of[c] = i;
            channel[size_t(i)] = c;
          }
        if (is_vertex && !p.list && p.name == "x") x = i;
        if (is_vertex && !p.list && p.name == "y") y = i;
        if (is_vertex && !p.list && p.name == "z") z = i;
        if (is_face && p.list && (p.name == "vertex_indices" || p.name == "vertex_index")) corners = i;
      }
      if (is_vertex && (x < 0 || y < 0 || z < 0)) fail("the vertex element lacks x, y or z");
      if (is_face && corners < 0) fail("the face element has no vertex_indices list");
      // Red, green and blue must all be present for a face to be coloured; alpha may be missing
      // and then stays 255.
      const bool colored = is_face && channel_of[0] >= 0 && channel_of[1] >= 0 && channel_of[2] >= 0;
      // Where the size of the stream is unknown, check_counts() has not tested the counts, so
      // memory is not set aside on their word.
      if (is_vertex && size_ >= 0) out_.reserve(size_t(element.count), size_t(face_count()));
      for (long long r = 0; r < element.count; r++) {
        record_ = r;
        element_ = &element;
        Vec3 point;
        TriMesh::Color color(255, 255, 255, 255);
        for (int i = 0; i < int(element.properties.size()); i++) {
          const Property& p = element.properties[i];
          if (!p.list) {
            const double value = scalar(p.type);
            if (colored && channel[size_t(i)] >= 0) color[channel[size_t(i)]] = channel_value(p.type, value);
            if (i == x) point.x = value;
            else if (i == y) point.y = value;
            else if (i == z) point.z = value;
            continue;
          }
          const long long n = integer(p.count_type, "list length");
          if (i == corners) corners_.clear();
          for (long long k = 0; k < n; k++) {
            if (i != corners) {
              // The value is dropped, but it must still be fetched to bring the input to the next
              // one.
              scalar(p.type);
              continue;
            }
            const long long index = integer(p.type, "vertex index");
            if (index >= vertices) failure(format("vertex index %lld is not below %lld", index, vertices));
            corners_.push_back(int(index));
          }
        }
        if (is_vertex) out_.add_vertex(point);
        if (colored) out_.set_face_color(color);
        // The polygon waits until all properties of the record are read, because colour channels
        // may stand before or after the index list. The colour is passed on first.
        if (is_face) out_.add_polygon(corners_.data(), int(corners_.size()));
      }
      if (is_vertex) vertices = element.count;
    }
    if (vertices < 0) fail("the file has no vertex element");
  }

 private:
  void header() {
    std::string_view line;
    if (!lines_.next(line) || line != "ply") fail("the file does not start with 'ply'");
    bool format_given = false;
    while (true) {
      if (!lines_.next(line)) fail_at_line(lines_.number(), "the file ends before 'end_header'");
      Tokens tokens(line);
      std::string_view word;
      if (!tokens.next(word) || word == "comment" || word == "obj_info") continue;
      if (word == "end_header") break;
      if (word == "format") {
        std::string_view name, version;
        tokens.next(name);
        tokens.next(version);
        if (name == "ascii") encoding_ = Encoding::Ascii;
        else if (name == "binary_little_endian") encoding_ = Encoding::LittleEndian;
        else if (name == "binary_big_endian") encoding_ = Encoding::BigEndian;
        else fail_at_line(lines_.number(), "unknown format");
        format_given = true;
      } else if (word == "element") {
        Element element;
        std::string_view name, count;
        if (!tokens.next(name) || !tokens.next(count) || !parse_integer(count, element.count) ||
            element.count < 0)
          fail_at_line(lines_.number(), "an element needs a name and a count");
        element.name = std::string(name);
        elements_.push_back(std::move(element));
      } else if (word == "property") {
        if (elements_.empty()) fail_at_line(lines_.number(), "a property before any element");
        Property property;
        std::string_view type, name;
        tokens.next(type);
        if (type == "list") {
          property.list = true;
          std::string_view count_type;
          tokens.next(count_type);
          // The count type must be an integer type because integer() later turns the list length
          // into a loop bound.
          if (!type_named(count_type, property.count_type) || property.count_type.is_float)
            fail_at_line(lines_.number(), "a list needs an integer count type");
          tokens.next(type);
        }
        // Serves both forms of property: for a list, type has by now been replaced by the type of
        // its items.
        if (!type_named(type, property.type) || !tokens.next(name))
          fail_at_line(lines_.number(), "a property needs a known type and a name");
        property.name = std::string(name);
        elements_.back().properties.push_back(property);
      } else {
        fail_at_line(lines_.number(), format("unknown header line '%s'", std::string(line.substr(0, 40))));
      }
    }
    if (!format_given) fail("the header has no format line");
    check_counts();
  }

  long long face_count() const {
    for (const Element& element : elements_)
      if (element.name == "face") return element.count;
    return 0;
  }

  // Every record takes at least one byte per value in binary files and two
  // (a digit and a separator) in ASCII ones.
  void check_counts() const {
    if (size_ < 0) return;
    const std::streampos body = in_.tellg();
    if (body < 0) return;
    // The last ASCII value needs no separator.
    long long left = size_ - (body - start_) + (encoding_ == Encoding::Ascii);
    for (const Element& element : elements_) {
      // The least size of one record. A list may be empty, so only its count is included: in
      // binary, a uchar count with int items adds 1 byte. In ASCII, "0 0 0" has 5 bytes for three
      // values, and the extra 1 in left makes that the 6 needed.
      long long bytes = 0;
      for (const Property& p : element.properties)
        bytes += encoding_ == Encoding::Ascii ? 2 : p.list ? p.count_type.bytes : p.type.bytes;
      bytes = std::max(bytes, 1LL);
      // Dividing avoids the overflow that count * bytes could meet with a huge count. With 100
      // bytes left and 12 per record, 8 records pass and 9 fail; once this has passed, the product
      // subtracted below is at most left.
      if (element.count > left / bytes)
        fail(format("element '%s' claims %lld records, more than the %lld bytes after the header hold",
                    element.name, element.count, left));
      left -= element.count * bytes;
    }
  }

  double scalar(const Type& type) {
    if (encoding_ == Encoding::Ascii) {
      std::string_view token;
      double value;
      if (!tokens_->next(token)) failure("the file ends inside it");
      if (!parse_number(token, value)) failure(format("'%s' is not a number", std::string(token.substr(0, 40))));
      return value;
    }
    unsigned char b[8];
    if (!bytes_.get(b, size_t(type.bytes))) failure("the file ends inside it");
    // Reverses the bytes only where the order in the file differs from that of the host, so the
    // copies below can take them as native values.
    if ((encoding_ == Encoding::BigEndian) != (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__))
      std::reverse(b, b + type.bytes);
    if (type.is_float) {
      if (type.bytes == 4) {
        float f;
        std::memcpy(&f, b, 4);
        return f;
      }
      double d;
      std::memcpy(&d, b, 8);
      return d;
    }
    uint64_t u = 0;
    std::memcpy(&u, b, size_t(type.bytes));  // little-endian host
    // Extends the sign of the narrower types: an int8 byte 0xFE is 254 in u and becomes -2.
    // Integer types here have at most 4 bytes, so the double returned holds each of their values
    // exactly.
    if (type.is_signed && type.bytes < 8 && (u >> (8 * type.bytes - 1)) & 1) u |= ~0ULL << (8 * type.bytes);
    return type.is_signed ? double(int64_t(u)) : double(u);
  }

  // Used for list lengths and vertex indices. Going through scalar() loses nothing in this range,
  // and it lets a float property serve as an index when its value is whole: 3.0 passes, 3.5 fails.
  // The first test is written as a negation so that NaN fails too, before the cast to an integer.
  long long integer(const Type& type, const char* what) {
    const double value = scalar(type);
    if (!(value >= 0 && value <= 0x7fffffff) || value != std::floor(value))
      failure(format("%s %g is not a whole number from 0 to 2^31 - 1", what, value));
    return (long long)value;
  }

  [[noreturn]] void failure(const std::string& text) const {
    // Relies on element_ and record_, which read() sets before it fetches any value of a record.
    // Records are counted from 0.
    const std::string where = format("%s %lld", element_->name, record_);
    if (tokens_) fail_at_line(tokens_->line(), where + ": " + text);
    fail(where + ": " + text);
  }

  std::istream& in_;
  std::streampos start_;
  long long size_;
  TextLines lines_;
  MeshBuilder& out_;
  ByteInput bytes_;
  Encoding encoding_ = Encoding::Ascii;
  std::vector<Element> elements_;
  std::unique_ptr<TokenStream> tokens_;
  // Points into elements_, which must not grow once the records are being read.
  const Element* element_ = nullptr;
  long long record_ = 0;
  // Kept between faces to reuse its memory; it is emptied when a record reaches its index list.
  std::vector<int> corners_;
};

}  // namespace

void read_ply(std::istream& in, long long size, MeshBuilder& out) { PlyReader(in, size, out).read(); }

}  // namespace mesh_detail
}  // namespace geode

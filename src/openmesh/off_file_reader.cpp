// OFF in its text form: a header word ([ST][C][N][n]OFF), the counts (on the
// header line or the next), then one vertex and one face per line. '#'
// starts a comment; blank lines are skipped. Values after a vertex's
// coordinates or a face's corners (normals, colours, texture coordinates)
// are not read.
#include <vector>

#include "geode/core/format.h"
#include "openmesh/mesh_format_readers.h"
#include "openmesh/mesh_text_input.h"

namespace geode {
namespace mesh_detail {

namespace {

class OffReader {
 public:
  OffReader(std::istream& in, long long size, MeshBuilder& out) : lines_(in), size_(size), out_(out) {}

  void read() {
    Tokens header = next_line("the file is empty");
    std::string_view word;
    header.next(word);
    const bool dimension_given = header_word(word);
    if (dimension_given) {
      if (header.empty()) header = next_line("the file ends before the dimension");
      std::string_view token;
      header.next(token);
      long long dimension;
      if (!parse_integer(token, dimension) || dimension != 3)
        fail_at_line(lines_.number(), "only three-dimensional OFF is read");
    }
    if (header.empty()) header = next_line("the file ends before the counts");
    Tokens peek = header;
    std::string_view first;
    if (peek.next(first) && first == "BINARY") fail_at_line(lines_.number(), "binary OFF is not read");
    const long long vertices = count(header, "vertex count"), faces = count(header, "face count");
    // Each vertex takes a line of at least 6 bytes ("0 0 0"), each face 2
    // ("0"); the last line may lack its line break.
    if (size_ >= 0 && vertices * 6 + faces * 2 > size_ + 1)
      fail_at_line(lines_.number(), format("%lld vertices and %lld faces cannot fit in a file of %lld bytes",
                                           vertices, faces, size_));
    if (size_ >= 0) out_.reserve(size_t(vertices), size_t(faces));

    for (long long i = 0; i < vertices; i++) {
      Tokens line = next_line("the file ends before all vertices");
      Vec3 x;
      for (int k = 0; k < 3; k++) x[k] = number(line, "vertex coordinate");
      out_.add_vertex(x);
    }
    for (long long i = 0; i < faces; i++) face(next_line("the file ends before all faces"));
  }

 private:
  // True for the nOFF form, which gives the dimension before the counts.
  bool header_word(std::string_view word) {
    const std::string_view original = word;
    for (const std::string_view prefix : {"ST", "C", "N"})
      if (word.substr(0, prefix.size()) == prefix) word.remove_prefix(prefix.size());
    if (word.substr(0, 1) == "4") fail_at_line(lines_.number(), "four-dimensional OFF is not read");
    const bool dimension_given = word.substr(0, 1) == "n";
    if (dimension_given) word.remove_prefix(1);
    if (word != "OFF")
      fail_at_line(lines_.number(), format("'%s' is not an OFF header", std::string(original.substr(0, 40))));
    return dimension_given;
  }

  void face(Tokens line) {
    const long long n = count(line, "corner count");
    corners_.clear();
    for (long long k = 0; k < n; k++) {
      std::string_view token;
      if (!line.next(token))
        fail_at_line(lines_.number(), format("the face claims %lld corners but the line holds %lld", n, k));
      long long index;
      if (!parse_integer(token, index) || index < 0 || index >= out_.vertex_count())
        fail_at_line(lines_.number(), format("'%s' is not a vertex index below %d",
                                             std::string(token.substr(0, 40)), out_.vertex_count()));
      corners_.push_back(int(index));
    }
    out_.add_polygon(corners_.data(), int(corners_.size()));
  }

  Tokens next_line(const char* at_end) {
    std::string_view line;
    while (lines_.next(line)) {
      Tokens tokens(before_comment(line));
      if (!tokens.empty()) return tokens;
    }
    fail_at_line(lines_.number(), at_end);
  }

  long long count(Tokens& line, const char* what) {
    std::string_view token;
    long long value;
    if (!line.next(token) || !parse_integer(token, value) || value < 0 || value > 0x7fffffff)
      fail_at_line(lines_.number(), format("no %s", what));
    return value;
  }

  double number(Tokens& line, const char* what) {
    std::string_view token;
    double value;
    if (!line.next(token) || !parse_number(token, value)) fail_at_line(lines_.number(), format("no %s", what));
    return value;
  }

  TextLines lines_;
  long long size_;
  MeshBuilder& out_;
  std::vector<int> corners_;
};

}  // namespace

void read_off(std::istream& in, long long size, MeshBuilder& out) { OffReader(in, size, out).read(); }

}  // namespace mesh_detail
}  // namespace geode

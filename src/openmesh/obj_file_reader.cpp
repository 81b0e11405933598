// Wavefront OBJ: "v" lines give vertices (values after x y z, such as w or a
// colour, are not read), "f" lines give faces by 1-based or negative
// (relative) vertex numbers, each possibly followed by /texture/normal
// numbers. A line ending in '\' continues on the next; '#' starts a comment;
// every other statement is passed over.
#include <string>
#include <vector>

#include "geode/core/format.h"
#include "openmesh/mesh_format_readers.h"
#include "openmesh/mesh_text_input.h"

namespace geode {
namespace mesh_detail {

namespace {

class ObjReader {
 public:
  ObjReader(std::istream& in, MeshBuilder& out) : lines_(in), out_(out) {}

  void read() {
    std::string_view line;
    while (next_statement(line)) {
      Tokens tokens(before_comment(line));
      std::string_view keyword;
      if (!tokens.next(keyword)) continue;
      if (keyword == "v") vertex(tokens);
      else if (keyword == "f" || keyword == "fo") face(tokens);
    }
  }

 private:
  // The next line joined with its continuation lines; line_ is the number
  // of its first line.
  bool next_statement(std::string_view& statement) {
    std::string_view line;
    if (!lines_.next(line)) return false;
    line_ = lines_.number();
    if (line.empty() || line.back() != '\\') {
      statement = line;
      return true;
    }
    joined_.assign(line.data(), line.size() - 1);
    while (lines_.next(line)) {
      const bool more = !line.empty() && line.back() == '\\';
      joined_ += ' ';
      joined_.append(line.data(), line.size() - (more ? 1 : 0));
      if (!more) break;
    }
    statement = joined_;
    return true;
  }

  void vertex(Tokens& tokens) {
    Vec3 x;
    for (int k = 0; k < 3; k++) {
      std::string_view token;
      if (!tokens.next(token) || !parse_number(token, x[k]))
        fail_at_line(line_, "a vertex needs three numbers");
    }
    out_.add_vertex(x);
  }

  void face(Tokens& tokens) {
    corners_.clear();
    std::string_view token;
    while (tokens.next(token)) {
      const std::string_view number = token.substr(0, token.find('/'));
      long long index;
      const long long count = out_.vertex_count();
      if (!parse_integer(number, index) || index == 0 || index > count || index < -count)
        fail_at_line(line_, format("'%s' names none of the %lld vertices before it",
                                   std::string(token.substr(0, 40)), count));
      corners_.push_back(int(index > 0 ? index - 1 : count + index));
    }
    out_.add_polygon(corners_.data(), int(corners_.size()));
  }

  TextLines lines_;
  MeshBuilder& out_;
  long long line_ = 0;
  std::string joined_;
  std::vector<int> corners_;
};

}  // namespace

void read_obj(std::istream& in, MeshBuilder& out) { ObjReader(in, out).read(); }

}  // namespace mesh_detail
}  // namespace geode

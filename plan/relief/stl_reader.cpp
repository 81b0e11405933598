// The mesh library's STL reader (src/openmesh) takes the same decisions
// (geode/core/stl_layout.h) but reads a stream as it links and keeps
// non-finite corners, which cannot be machined and are refused here.
#include "relief/stl_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "geode/core/little_endian.h"
#include "geode/core/stl_layout.h"
#include "relief/parallel_parts.h"
#include "relief/vertex_merger.h"

namespace qvd::CT_Geometry {

namespace {

const char kWrongFormat[] = "The file is in the wrong format.Please upload the correct file format.";
const char kOpenFailed[] = "Error in file opening";
// Opened, but its bytes cannot be had (a folder, a failed mapping).
const char kReadFailed[] = "Error in opening file.";

Status invalid(const std::string& message) { return Status(kApiFail, kFileInvalid, message); }

bool isFinite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Fewer facets than this per core are not worth a thread.
constexpr size_t kFacetsPerPart = size_t(1) << 15;

bool isColoured(uint16_t word) { return ((word >> 1) & 0x1F) != 0; }

constexpr size_t kBinaryHeader = geode::kStlHeaderBytes, kBinaryFacet = geode::kStlFacetBytes;

// Corner k (0 to 2) of facet f of a binary file, placed.
Point3 binaryCorner(const unsigned char* bytes, uint64_t f, int k, const Matrix4& transform) {
  const unsigned char* v = bytes + kBinaryHeader + f * kBinaryFacet + 12 + 12 * k;
  using geode::little_float;
  return transformPoint(Point3(little_float(v), little_float(v + 4), little_float(v + 8)), transform);
}

uint16_t binaryAttribute(const unsigned char* bytes, uint64_t f) {
  return geode::little_u16(bytes + kBinaryHeader + f * kBinaryFacet + 48);
}

// The mesh of the facets whose corners were merged; binary holds the bytes
// of a binary file, whose facets carry colour words, or is null.
std::unique_ptr<Triangulation> buildMesh(VertexMerger::Result merged, std::vector<Triangle> triangles,
                                         const unsigned char* binary) {
  const size_t count = merged.finalIndex.size() / 3;
  const size_t parts = partCount(count, kFacetsPerPart);
  runParts(parts, [&](size_t p) {
    for (size_t f = partBegin(count, parts, p), end = partBegin(count, parts, p + 1); f < end; f++) {
      triangles[f].init(merged.finalIndex[3 * f], merged.finalIndex[3 * f + 1], merged.finalIndex[3 * f + 2]);
      const uint16_t word = binary ? binaryAttribute(binary, f) : 0;
      if (isColoured(word))
        triangles[f].setColour((word & 0x1F) / 31.0f, ((word >> 5) & 0x1F) / 31.0f, ((word >> 10) & 0x1F) / 31.0f,
                               1.0f);
    }
  });
  std::vector<uint64_t>().swap(merged.finalIndex);
  auto mesh = std::make_unique<Triangulation>();
  mesh->addMesh(std::move(merged.vertices), std::move(triangles));
  // As the format's readers do: the last facet's colour decides.
  mesh->setElementColours(binary && count > 0 && isColoured(binaryAttribute(binary, count - 1)));
  return mesh;
}

// count facets of a binary file whose layout was checked.
Status readBinary(std::string_view data, uint64_t count, const Matrix4& transform,
                  std::unique_ptr<Triangulation>& mesh) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  // The corners are decoded where they lie as the merger reads them, each
  // once. One that is not finite spoils the file; the merge goes on with the
  // origin in its place (positions that never compare equal would pile up
  // in one grid cell) and its result is dropped.
  std::atomic<uint64_t> firstBad{UINT64_MAX};
  const auto read = [bytes, &transform, &firstBad](uint64_t begin, uint64_t end, Point3* out) {
    for (uint64_t corner = begin; corner < end; corner++, out++) {
      *out = binaryCorner(bytes, corner / 3, int(corner % 3), transform);
      if (isFinite(*out)) continue;
      *out = Point3();
      uint64_t seen = firstBad.load();
      while (corner / 3 < seen && !firstBad.compare_exchange_weak(seen, corner / 3)) {
      }
    }
  };
  auto triangles = makeBeside(count, [count] { return std::vector<Triangle>(count); });
  VertexMerger::Result merged = VertexMerger(kStlMergeTolerance).merge(3 * count, read);
  if (firstBad.load() != UINT64_MAX)
    return invalid("The STL file holds a coordinate that is not a finite number (facet " +
                   std::to_string(firstBad.load() + 1) + ").");
  mesh = buildMesh(std::move(merged), triangles.get(), bytes);
  return success();
}

// ASCII letters compared without case.
bool sameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Whitespace-separated tokens of an ASCII file, with the line they are on.
class Tokens {
 public:
  explicit Tokens(std::string_view text) : text_(text) {}

  void skipLine() {
    while (at_ < text_.size() && text_[at_] != '\n') at_++;
  }
  bool atEnd() {
    skipSpace();
    return at_ >= text_.size();
  }
  std::string_view word() {
    skipSpace();
    const size_t start = at_;
    while (at_ < text_.size() && !isSpace(text_[at_])) at_++;
    return text_.substr(start, at_ - start);
  }
  bool number(double& value) {
    std::string_view token = word();
    if (!token.empty() && token[0] == '+') token.remove_prefix(1);
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    return !token.empty() && error == std::errc() && end == token.data() + token.size();
  }
  int line() const { return line_; }

 private:
  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
  void skipSpace() {
    while (at_ < text_.size() && isSpace(text_[at_])) {
      if (text_[at_] == '\n') line_++;
      at_++;
    }
  }

  std::string_view text_;
  size_t at_ = 0;
  int line_ = 1;
};

// Every solid of the file, one after another; warnings collect what was read past.
Status readAscii(std::string_view text, const Matrix4& transform, std::vector<Point3>& corners,
                 std::vector<std::string>& warnings) {
  Tokens tokens(text);
  tokens.skipLine();
  double unused;
  const auto damaged = [&tokens](const char* what) {
    return invalid(std::string("The STL file is damaged: ") + what + " on line " + std::to_string(tokens.line()) +
                   ".");
  };
  while (!tokens.atEnd()) {
    if (sameWord(tokens.word(), "endsolid")) {
      tokens.skipLine();  // the solid's name
      if (tokens.atEnd()) return success();
      if (!sameWord(tokens.word(), "solid")) {
        warnings.push_back(geode::kStlTextAfterEnd);
        return success();
      }
      tokens.skipLine();
      continue;
    }
    // The rest of "facet normal nx ny nz", then "outer loop".
    tokens.word();
    for (int i = 0; i < 3; i++)
      if (!tokens.number(unused)) return damaged("a facet normal is not three numbers");
    tokens.word();
    tokens.word();
    for (int k = 0; k < 3; k++) {
      if (tokens.word().empty()) return damaged("the file ends inside a facet");
      Point3 p;
      if (!tokens.number(p.x) || !tokens.number(p.y) || !tokens.number(p.z))
        return damaged("a vertex is not three numbers");
      p = transformPoint(p, transform);
      if (!isFinite(p)) return damaged("a vertex is not a finite point");
      corners.push_back(p);
    }
    if (tokens.word().empty() || tokens.word().empty()) return damaged("the file ends inside a facet");
  }
  warnings.push_back(geode::kStlMissingEndsolid);
  return success();
}

}  // namespace

Status checkStlExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return Status(kApiFail, kFileNotOpen, kWrongFormat);
  std::string suffix = path.substr(dot);
  for (char& c : suffix) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (suffix != ".stl") return Status(kApiFail, kFileNotOpen, kWrongFormat);
  return success();
}

std::string stlMeshName(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  return file.substr(0, file.find('.'));
}

Status parseStl(std::string_view data, const Matrix4& transform, std::unique_ptr<Triangulation>& mesh) {
  mesh.reset();
  geode::StlLayout layout = geode::stl_layout(data.substr(0, geode::kStlProbeBytes), data.size());
  if (!layout.error.empty()) return invalid(layout.error);
  if (!layout.ascii) {
    const Status status = readBinary(data, layout.facets, transform, mesh);
    if (!status.ok()) return status;
  } else {
    std::vector<Point3> corners;
    const Status status = readAscii(data, transform, corners, layout.warnings);
    if (!status.ok()) return status;
    VertexMerger::Result merged = VertexMerger(kStlMergeTolerance).merge(corners);
    mesh = buildMesh(std::move(merged), std::vector<Triangle>(corners.size() / 3), nullptr);
  }
  // What was read past goes with the mesh, as a warning in the message.
  std::string warning;
  for (const std::string& sentence : layout.warnings) warning += (warning.empty() ? "" : " ") + sentence;
  return Status(kNon, kNon, warning);
}

Status readStl(const std::string& path, EntitySet& set, const Matrix4& transform) {
  Status status = checkStlExtension(path);
  if (!status.ok()) return status;
  // The file is mapped rather than copied: large models are read once, in place.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status(kApiFail, kFileNotOpen, kOpenFailed);
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return Status(kApiFail, kFileNotOpen, kReadFailed);
  }
  const size_t size = size_t(info.st_size);
  void* mapped = size ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
  close(fd);
  if (size && mapped == MAP_FAILED) return Status(kApiFail, kFileNotOpen, kReadFailed);
  const std::string_view data(static_cast<const char*>(mapped), size);

  std::unique_ptr<Triangulation> mesh;
  status = parseStl(data, transform, mesh);
  if (size) munmap(mapped, size);
  if (!status.ok()) return status;
  mesh->setName(stlMeshName(path));
  set.insert(std::move(mesh));
  return status;
}

}  // namespace qvd::CT_Geometry

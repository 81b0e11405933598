// Reading mesh files from outside: broken, hostile and unusual files end in
// a clear error or a sound mesh, the same by file and by stream.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <sched.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mesh_test_support.h"
#include "openmesh/tri_mesh.h"
#include "support/damaged_stl_files.h"
#include "support/stl_writer.h"

namespace geode {
namespace {

using test::corner_positions;
using test::TempDir;
using ::testing::HasSubstr;

// Little-endian bytes of a binary file under construction.
struct Bytes {
  // Each appending method returns the object itself, so a whole file can be written as one chain
  // of calls.
  std::string data;
  Bytes& u8(uint8_t v) {
    data += char(v);
    return *this;
  }
  Bytes& u32(uint32_t v) {
    // The lowest byte goes first whatever the host's byte order: 0x01020304 is stored as 04 03 02
    // 01.
    for (int i = 0; i < 4; i++) data += char((v >> (8 * i)) & 0xFF);
    return *this;
  }
  Bytes& f32(float f) {
    // Copying the bytes gives the float's bit pattern without converting its value, and keeps NaN
    // and -0 as they are.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return u32(bits);
  }
  Bytes& f64(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    // The low word precedes the high one, which makes the eight bytes little-endian as a whole.
    return u32(uint32_t(bits)).u32(uint32_t(bits >> 32));
  }
  Bytes& text(const std::string& t) {
    data += t;
    return *this;
  }
};

// A binary STL: header, count, then facets (normal, three corners, attribute).
std::string binary_stl(const std::vector<std::vector<float>>& facets, uint32_t count) {
  // The count is passed apart from the facets so that a test can make the header disagree with the
  // content. A facet takes 12 + 36 + 2 = 50 bytes after the 84 bytes of header and count, so three
  // facets make a file of 234 bytes.
  Bytes b;
  b.text(std::string(80, ' ')).u32(count);
  for (const auto& f : facets) {
    for (int k = 0; k < 3; k++) b.f32(0);
    for (const float v : f) b.f32(v);
    b.u8(0).u8(0);
  }
  return b.data;
}

// An OM file of the triangle (0,0,0), (1,0,0), (0,1,0) as OpenMesh writes
// it: header, positions, halfedge topology (next, target, face), face
// topology, sentinel. next_of_h4 closes the face's loop when 0.
std::string om_triangle(uint32_t vertices = 3, uint8_t next_of_h4 = 0) {
  // The vertex count goes into the header alone, and three positions are written whatever it says.
  // A count of 2000000000 therefore claims 2000000000 * 24 = 48000000000 bytes of positions in a
  // file of 115 bytes, 97 of which remain after the header and the first chunk's two leading
  // bytes.
  Bytes b;
  b.text("OMTB").u32(vertices).u32(1).u32(3);
  b.u8(0x00).u8(0x56);
  for (const double v : {0, 0, 0, 1, 0, 0, 0, 1, 0}) b.f64(v);
  b.u8(0xf8).u8(0x16);
  // Three bytes for each of six halfedges. The face's loop runs 0, 2, 4 and back to 0. With
  // next_of_h4 at 3 the walk leaves through 3, 1, 5 and returns to 3, so it circles without
  // reaching its start.
  for (const int v : {2, 1, 0, 5, 0, 0xff, 4, 2, 0, 1, 1, 0xff, int(next_of_h4), 0, 0, 3, 2, 0xff}) b.u8(uint8_t(v));
  b.u8(0xe8).u8(0x06).u8(4);
  b.u8(0x1c).u8(0x00);
  return b.data;
}

// Two triangles of the unit square, then one beside it sharing nothing.
const std::vector<std::vector<float>> kFacets = {
    {0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 1, 0, 0, 1, 0}, {5, 5, 5, 6, 5, 5, 5, 6, 5}};

// What one read left behind, copied out of the mesh so that the file and stream results can be
// compared after both meshes are gone.
struct Outcome {
  std::string error;  // empty when the read succeeded
  int vertices = 0, faces = 0;
  MeshReadReport report;
  // Three positions per face in face order, so corner i belongs to face i / 3.
  std::vector<Vec3> corners;
};

// Gives the tests one entry point, read, which runs the same bytes through both readers by way of
// read_with and checks that they agree. The tests then judge a single outcome.
class MeshFileReadingTest : public ::testing::Test {
 protected:
  // Reads the content by file and by stream; both must agree.
  Outcome read(const std::string& ext, const std::string& content) {
    const std::string path = dir_.file("mesh" + ext);
    {
      // The inner scope closes the stream, so the content is on disk before the mesh opens the
      // path. Binary mode keeps the bytes unchanged.
      std::ofstream out(path, std::ios::binary);
      out << content;
    }
    const Outcome by_file = read_with([&](TriMesh& mesh) { return mesh.read(path); });
    std::stringstream stream(content, std::ios::in | std::ios::binary);
    // A stream has no file name, so the extension is passed along with it.
    const Outcome by_stream = read_with([&](TriMesh& mesh) { return mesh.read(stream, ext); });
    EXPECT_EQ(by_file.error.empty(), by_stream.error.empty()) << by_file.error << " | " << by_stream.error;
    // The text up to the closing quote names the source and may differ between the two. If a
    // message lacks that mark, find gives npos, adding one wraps to 0, and the whole messages are
    // compared.
    if (!by_file.error.empty()) {
      // The same detail after each path's own prefix.
      EXPECT_EQ(by_file.error.substr(by_file.error.find("': ") + 1),
                by_stream.error.substr(by_stream.error.find("': ") + 1));
    }
    // Bit for bit, so that NaN corners compare too.
    EXPECT_TRUE(by_file.corners.size() == by_stream.corners.size() &&
                !std::memcmp(by_file.corners.data(), by_stream.corners.data(), by_file.corners.size() * sizeof(Vec3)));
    // The comparisons above do not stop the test, so the caller still gets an outcome when the two
    // readers disagree, and it is the file's.
    return by_file;
  }

  // Takes any callable that reads into the given mesh and returns its report. Just IOError counts
  // as a refusal; another exception escapes and fails the test.
  template<class F> Outcome read_with(F f) {
    Outcome outcome;
    TriMesh mesh;
    mesh.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));  // replaced, or cleared by a failure
    try {
      outcome.report = f(mesh);
    } catch (const IOError& e) {
      outcome.error = e.what();
      // The mesh held a box before the read, so zero counts show that a failed read leaves neither
      // the old content nor a half-read new mesh.
      EXPECT_EQ(mesh.n_vertices(), 0u);
      EXPECT_EQ(mesh.n_faces(), 0u);
    }
    outcome.vertices = int(mesh.n_vertices());
    outcome.faces = int(mesh.n_faces());
    outcome.corners = corner_positions(mesh);
    return outcome;
  }

  // Repeated reads with one extension within a test reuse the same file name, each opening
  // replacing the previous content.
  TempDir dir_;
};

TEST_F(MeshFileReadingTest, BrokenFilesRaiseAnErrorSayingWhere) {
  // The whole file has 234 bytes. Cutting 7 leaves 143 after the 84 bytes of header and count,
  // which is two full facets of 50 and a part of the third, hence "holds only 2".
  const std::string stl = binary_stl(kFacets, 3);
  const struct {
    const char* name;
    const char* ext;
    std::string content;
    // The expected text carries line numbers and sizes worked out by hand from the content, so
    // changing a row's content means working them out again. The second row's 34 bytes are 28 for
    // its first line and 6 for the next, newlines included.
    const char* detail;
  } kCases[] = {
      {"off face claiming 2e9 corners", ".off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n2000000000 0 1 2\n",
       "line 6: the face claims 2000000000 corners but the line holds 3"},
      {"off counts beyond the file", ".off", "OFF 2000000000 2000000000 0\n0 0 0\n",
       "line 1: 2000000000 vertices and 2000000000 faces cannot fit in a file of 34 bytes"},
      {"off index out of range", ".off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n",
       "line 6: '3' is not a vertex index below 3"},
      {"off cut short", ".off", "OFF\n3 1 0\n0 0 0\n1 0 0\n", "line 4: the file ends before all vertices"},
      {"ascii ply face claiming 2e9 corners", ".ply",
       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
       "element face 1\nproperty list uint int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n2000000000 0 1 2\n",
       "line 13: face 0: the file ends inside it"},
      {"binary ply face claiming 2e9 corners", ".ply",
       Bytes()
           .text("ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                 "property float z\nelement face 1\nproperty list uint int vertex_indices\nend_header\n")
           .f32(0).f32(0).f32(0).f32(1).f32(0).f32(0).f32(0).f32(1).f32(0)
           .u32(2000000000).u32(0).u32(1).u32(2)
           .data,
       "face 0: the file ends inside it"},
      {"ply counts beyond the file", ".ply",
       "ply\nformat binary_little_endian 1.0\nelement vertex 2000000000\nproperty float x\nproperty float y\n"
       "property float z\nend_header\n",
       "element 'vertex' claims 2000000000 records, more than the 0 bytes after the header hold"},
      {"truncated binary stl", ".stl", stl.substr(0, stl.size() - 7),
       "The STL file is damaged: its header announces 3 facets but it holds only 2."},
      {"binary stl whose count disagrees", ".stl", binary_stl(kFacets, 4),
       "The STL file is damaged: its header announces 4 facets but it holds only 3."},
      {"stl shorter than a header", ".stl", "abc", "The STL file is too short to hold a facet count (3 bytes)."},
      {"empty binary stl", ".stl", binary_stl({}, 0), "the file holds no faces"},
      {"ascii stl cut inside a facet", ".stl",
       "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0",
       "line 5: the file ends inside a facet"},
      {"obj with an unreadable vertex", ".obj", "v 0 0 0\nv 1 zero 0\nv 0 1 0\nf 1 2 3\n",
       "line 2: a vertex needs three numbers"},
      {"obj face before its vertices", ".obj", "v 0 0 0\nf 1 2 3\nv 1 0 0\nv 0 1 0\n",
       "line 2: '2' names none of the 1 vertices before it"},
      {"off without faces", ".off", "OFF\n1 0 0\n0 0 0\n", "the file holds no faces"},
      {"om counts beyond the file", ".om", om_triangle(2000000000),
       "a chunk of 48000000000 bytes is longer than the 97 bytes left"},
      {"om cut short", ".om", om_triangle().substr(0, 100), "a chunk of 18 bytes is longer than the 8 bytes left"},
      {"om face loop that does not close", ".om", om_triangle(3, 3), "face 0 has no closed halfedge loop"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = read(c.ext, c.content);
    // Putting the closing quote and colon in front ties the detail to the start of the reader's
    // own message, while the path before it stays free.
    EXPECT_THAT(outcome.error, HasSubstr(std::string("': ") + c.detail));
  }
}

// The relief plan's reader runs the same table (stl_reader_test.cpp).
TEST_F(MeshFileReadingTest, DamagedStlFilesAreReadOrRefusedAsThePlanDoes) {
  for (const test_support::DamagedStl& c : test_support::damaged_stl_files()) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = read(".stl", c.bytes);
    // A negative facet count marks a file that must be refused. The wording is left open here, as
    // long as there is some message.
    if (c.facets < 0) {
      EXPECT_NE(outcome.error, "");
      continue;
    }
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.faces, c.facets);
    // A file that is accepted may still carry a warning, so the text is compared even when the
    // read succeeds.
    EXPECT_EQ(outcome.report.warning(), c.warning);
  }
}

TEST_F(MeshFileReadingTest, FolderNamedLikeAMeshFileRaisesAnError) {
  // The name has a valid mesh extension, so the refusal has to come from the path being a folder.
  const std::string path = dir_.file("folder.stl");
  std::filesystem::create_directory(path);
  TriMesh mesh;
  try {
    mesh.read(path);
    FAIL() << "no error";
  } catch (const IOError& e) {
    // The one place where the complete message is fixed, with its prefix and the quoted path.
    EXPECT_EQ(std::string(e.what()), "TriMesh::read: failed to read mesh '" + path + "': not a readable file");
  }
}

TEST_F(MeshFileReadingTest, LegalVariantsGiveTheWholeMesh) {
  const std::vector<Vec3> triangle = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
  // Each face carries a second list after its vertex indices. The reader must step over it, or the
  // next face would start at the wrong place.
  const std::string ply_head =
      "element vertex 4\nproperty float x\nproperty float y\nproperty float z\nelement face 2\n"
      "property list uchar int vertex_indices\nproperty list uchar float texcoord\nend_header\n";
  Bytes binary_ply;
  binary_ply.text("ply\nformat binary_little_endian 1.0\n" + ply_head);
  for (const float v : {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}) binary_ply.f32(v);
  for (const Vec3i face : {Vec3i(0, 1, 2), Vec3i(2, 1, 3)}) {
    // A face takes 1 + 12 bytes for its indices and 1 + 24 for six floats, 38 in all.
    binary_ply.u8(3).u32(face.x).u32(face.y).u32(face.z).u8(6);
    for (int k = 0; k < 6; k++) binary_ply.f32(0.5f);
  }
  const struct {
    const char* name;
    const char* ext;
    std::string content;
    int faces;
  } kCases[] = {
      {"off with comments", ".off", "# made by hand\nOFF # header\n3 1 0\n# vertices\n0 0 0\n1 0 0 # x\n0 1 0\n\n3 0 1 2\n",
       1},
      {"off with counts on its header line", ".off", "OFF 3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", 1},
      {"coloured off", ".off", "COFF\n3 1 0\n0 0 0 255 0 0 255\n1 0 0 0 255 0 255\n0 1 0 0 0 255 255\n3 0 1 2 9 9 9\n", 1},
      {"ascii ply with a per-face texcoord list", ".ply",
       "ply\nformat ascii 1.0\n" + ply_head + "0 0 0\n1 0 0\n0 1 0\n1 1 0\n3 0 1 2 6 0 0 1 0 0 1\n3 2 1 3 6 0 0 1 0 0 1\n", 2},
      {"binary ply with a per-face texcoord list", ".ply", binary_ply.data, 2},
      {"obj with continued lines", ".obj", "v 0 0 0\nv 1 \\\n 0 0\nv 0 1 0\nf 1 \\\n2 3\n", 1},
      {"om", ".om", om_triangle(), 1},
      {"obj with negative and slashed indices", ".obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf -3/1 2/1/1 3//1\n", 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = read(c.ext, c.content);
    EXPECT_EQ(outcome.error, "");
    // One face has three vertices, and the two-face files add one more across a shared edge, so
    // the count is faces + 2 in each row.
    EXPECT_EQ(outcome.vertices, c.faces + 2);
    // Stops here on a mismatch, since the next line takes the first three corners without checking
    // that they exist.
    ASSERT_EQ(outcome.faces, c.faces);
    // The first face must keep the file's corner order as well as its positions. In the last row,
    // -3 counts back from the three vertices read so far and names the first.
    EXPECT_EQ(std::vector<Vec3>(outcome.corners.begin(), outcome.corners.begin() + 3), triangle);
  }
}

TEST_F(MeshFileReadingTest, BinaryStlKeepsEveryFacetAroundANanCorner) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // -0 and +0 are one coordinate; the NaN corner stands alone.
  const std::vector<std::vector<float>> facets = {{0, 0, 0, 1, 0, 0, 1, 1, 0},
                                                  {-0.f, 0, 0, 1, 1, 0, 0, 1, 0},
                                                  {1, 0, 0, nan, 3, 0, 1, 1, 0},
                                                  {5, 5, 5, 6, 5, 5, 5, 6, 5}};
  const Outcome outcome = read(".stl", binary_stl(facets, 4));
  ASSERT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.faces, 4);
  // The first two facets share a diagonal and give four vertices, the NaN corner adds a fifth, and
  // the detached facet adds three.
  EXPECT_EQ(outcome.vertices, 8);
  ASSERT_EQ(outcome.corners.size(), 12u);
  for (int i = 0; i < 12; i++) {
    // Corner 7 is the second corner of facet 2, the one with NaN. It needs its own check because
    // NaN would fail the equality below.
    if (i == 7) {
      EXPECT_TRUE(std::isnan(outcome.corners[i].x));
      EXPECT_EQ(outcome.corners[i].y, 3);
      continue;
    }
    const auto& f = facets[i / 3];
    // Finds the corner's three floats within its facet: corner 5 is in facet 1 and starts at float
    // 6.
    EXPECT_EQ(outcome.corners[i], Vec3(f[i % 3 * 3], f[i % 3 * 3 + 1], f[i % 3 * 3 + 2])) << i;
  }
  EXPECT_EQ(outcome.report.nonfinite_vertices, 1);
  EXPECT_EQ(outcome.report.warning(), "1 vertex with a coordinate that is not a finite number.");
}

TEST_F(MeshFileReadingTest, ObjWithInfiniteCoordinatesWarnsOfThem) {
  const Outcome outcome = read(".obj", "v 0 0 0\nv 1 0 inf\nv 0 -inf 0\nv 1 1 0\nf 1 2 3\nf 1 4 2\n");
  ASSERT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.faces, 2);
  // The count is of vertices, not of uses: the second vertex is a corner of both faces and still
  // counts once.
  EXPECT_EQ(outcome.report.nonfinite_vertices, 2);
  EXPECT_EQ(outcome.report.warning(), "2 vertices with a coordinate that is not a finite number.");
}

TEST_F(MeshFileReadingTest, NonFiniteCornerOfASeparatedFaceIsCountedOnce) {
  // The third face on edge 1-2 is kept on copies of its corners, one of them
  // the infinite vertex 5.
  const Outcome outcome =
      read(".obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 -1 0\nv 0 0 inf\nf 1 2 3\nf 2 1 4\nf 1 2 5\n");
  ASSERT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.faces, 3);
  // Five vertices from the file and three copies for the separated face.
  EXPECT_EQ(outcome.vertices, 8);
  EXPECT_EQ(outcome.report.separated_faces, 1);
  // The original vertex and its copy both hold the infinite coordinate, yet the warning is about
  // one vertex of the file.
  EXPECT_EQ(outcome.report.nonfinite_vertices, 1);
}

TEST_F(MeshFileReadingTest, StlWithFarMoreVerticesThanFacetsSuggestKeepsThemAll) {
  // Separate pillows of two facets, the second visiting the first's corners
  // again after the vertex table has grown past its first guess.
  constexpr int kPillows = 1500;
  std::vector<std::vector<float>> facets;
  // All first sides come before any second side, so 1500 facets bring 4500 distinct vertices,
  // three for each facet.
  for (int i = 0; i < kPillows; i++) facets.push_back({float(i), 0, 0, float(i), 1, 0, float(i), 0, 1});
  // The last two corners are swapped, so each shared edge runs the opposite way and the two facets
  // join as a closed pair. With equal winding they could not share their edges.
  for (int i = 0; i < kPillows; i++) facets.push_back({float(i), 0, 0, float(i), 0, 1, float(i), 1, 0});
  std::string ascii = "solid pillows\n";
  for (const auto& f : facets) {
    ascii += "facet normal 0 0 0\nouter loop\n";
    // The coordinates are whole numbers, so writing them as integers loses nothing and both
    // formats describe the same facets.
    for (int k = 0; k < 3; k++)
      ascii += "vertex " + std::to_string(int(f[3 * k])) + " " + std::to_string(int(f[3 * k + 1])) + " " +
               std::to_string(int(f[3 * k + 2])) + "\n";
    ascii += "endloop\nendfacet\n";
  }
  ascii += "endsolid pillows\n";
  // The binary and the ASCII form must both find the earlier vertices again.
  for (const std::string& content : {binary_stl(facets, uint32_t(facets.size())), ascii}) {
    const Outcome outcome = read(".stl", content);
    ASSERT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.vertices, 3 * kPillows);
    EXPECT_EQ(outcome.faces, 2 * kPillows);
    EXPECT_EQ(outcome.report.warning(), "");
    ASSERT_EQ(outcome.corners.size(), facets.size() * 3);
    for (size_t i = 0; i < outcome.corners.size(); i++) {
      const auto& f = facets[i / 3];
      // Stops at the first wrong corner instead of reporting up to 9000 of them.
      ASSERT_EQ(outcome.corners[i], Vec3(f[i % 3 * 3], f[i % 3 * 3 + 1], f[i % 3 * 3 + 2])) << i;
    }
  }
}

TEST_F(MeshFileReadingTest, FacesAtNonManifoldEdgesAreKeptAndReported) {
  // A fin: three faces on the edge 0-1. The third is a polygon in some
  // files and its fan triangles in others; all give the same faces.
  const std::string vertices = "0 0 0\n1 0 0\n0 1 0\n0 -1 0\n0 0 1\n1 0 1\n";
  const struct {
    const char* name;
    const char* ext;
    std::string content;
    // Separation is counted in triangles, not in polygons: of the quad's fan 0 1 5 and 0 5 4, just
    // the first lies on the crowded edge, so it counts one.
    int dropped, separated;
  } kCases[] = {
      {"off triangles", ".off", "OFF\n6 4 0\n" + vertices + "3 0 1 2\n3 1 0 3\n3 0 1 5\n3 0 5 4\n", 0, 1},
      {"off quad", ".off", "OFF\n6 3 0\n" + vertices + "3 0 1 2\n3 1 0 3\n4 0 1 5 4\n", 0, 1},
      {"obj quad", ".obj",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 -1 0\nv 0 0 1\nv 1 0 1\nf 1 2 3\nf 2 1 4\nf 1 2 6 5\n", 0, 1},
      {"off quad and a face with a repeated corner", ".off",
       "OFF\n6 4 0\n" + vertices + "3 0 1 2\n3 1 0 3\n4 0 1 5 4\n3 2 2 4\n", 1, 1},
  };
  std::vector<Vec3> expected;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = read(c.ext, c.content);
    ASSERT_EQ(outcome.error, "");
    // Two triangles and the two halves of the quad. The face with a repeated corner in the last
    // row is dropped and does not add to the four.
    EXPECT_EQ(outcome.faces, 4);
    EXPECT_EQ(outcome.report.dropped_faces, c.dropped);
    EXPECT_EQ(outcome.report.separated_faces, c.separated);
    EXPECT_NE(outcome.report.warning(), "");
    // The first row's corners become the reference for the rows after it.
    if (expected.empty()) expected = outcome.corners;
    // The separated triangle comes last; compare as sets of corners.
    auto sorted = [](std::vector<Vec3> v) {
      std::sort(v.begin(), v.end(), [](const Vec3& a, const Vec3& b) {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
      });
      return v;
    };
    EXPECT_EQ(sorted(outcome.corners), sorted(expected));
  }
}

TEST_F(MeshFileReadingTest, RequestedAttributesTheFileLacksGetDefinedValues) {
  const std::string path = dir_.file("square.off");
  {
    std::ofstream out(path);
    out << "OFF\n4 2 0\n0 0 0\n2 0 0\n2 2 0\n0 2 0\n3 0 1 2\n3 0 2 3\n";
  }
  TriMesh mesh;
  // The attributes are requested before reading, so the reader finds them present and has to fill
  // them although the file has none.
  mesh.request_vertex_colors();
  mesh.request_vertex_normals();
  mesh.request_face_normals();
  mesh.request_halfedge_texcoords2D();
  const MeshReadReport report = mesh.read(path);
  EXPECT_EQ(report.warning(), "");
  for (int v = 0; v < 4; v++) {
    const auto c = mesh.color(OpenMesh::VertexHandle(v));
    // Vertices without a colour in the file become opaque white. The extra parentheses keep the
    // commas of the template arguments from splitting the macro's arguments.
    EXPECT_EQ((Vector<int, 4>(c[0], c[1], c[2], c[3])), (Vector<int, 4>(255, 255, 255, 255)));
    const auto n = mesh.normal(OpenMesh::VertexHandle(v));
    // Both faces turn counter-clockwise seen from +z, so the normals computed for the flat square
    // point along +z.
    EXPECT_EQ(Vec3(n[0], n[1], n[2]), Vec3(0, 0, 1));
  }
  const auto n = mesh.normal(OpenMesh::FaceHandle(1));
  EXPECT_EQ(Vec3(n[0], n[1], n[2]), Vec3(0, 0, 1));
  // Texture coordinates cannot be derived from the shape, so they get infinity, which no ordinary
  // coordinate equals.
  EXPECT_TRUE(std::isinf(mesh.texcoord2D(OpenMesh::HalfedgeHandle(0))[0]));
}

// Each face of the mesh as the colour of its corners' positions: faces are
// renumbered around non-manifold edges, so they are found by their corners.
std::map<std::vector<Vec3>, Vector<int, 4>> colors_by_corners(const TriMesh& mesh) {
  std::map<std::vector<Vec3>, Vector<int, 4>> result;
  for (int f = 0; f < int(mesh.n_faces()); f++) {
    std::vector<Vec3> corners;
    for (auto v : mesh.fv_range(OpenMesh::FaceHandle(f))) {
      const auto p = mesh.point(v);
      corners.push_back(Vec3(p[0], p[1], p[2]));
    }
    // Rotating to the least corner gives each face one key whichever corner it starts from, and
    // unlike sorting it keeps the winding. Face 1 0 3 starts at (1, 0, 0) and becomes (0, -1, 0),
    // (1, 0, 0), (0, 0, 0).
    std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end(), [](const Vec3& a, const Vec3& b) {
                  return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
                }), corners.end());
    const auto c = mesh.color(OpenMesh::FaceHandle(f));
    result[corners] = Vector<int, 4>(c[0], c[1], c[2], c[3]);
  }
  return result;
}

// Face colours follow their faces through fanning, a dropped face and a
// face separated at a non-manifold edge (added after the others); whole and
// floating-point channels, with and without alpha.
TEST_F(MeshFileReadingTest, PlyFaceColoursAreReadIntoRequestedFaceColours) {
  // Three triangles on the edge 0-1 (the third is separated), a degenerate
  // face, then a quad fanned into two triangles.
  const std::string vertices = "0 0 0\n1 0 0\n0 1 0\n0 -1 0\n0 0 1\n2 0 0\n3 0 0\n3 1 0\n2 1 0\n";
  // The degenerate face has a colour of its own, 9 9 9 9, placed before the quad's. If dropping
  // the face did not drop its colour too, the quad would come out wrong.
  const std::string faces_uchar =
      "3 0 1 2 255 0 0 255\n3 1 0 3 0 255 0 128\n3 0 1 4 0 0 255 0\n3 2 2 4 9 9 9 9\n4 5 6 7 8 10 20 30 40\n";
  // Floating-point channels are scaled by 255 and limited to the byte range: 0.2 gives 51, 0.4
  // gives 102, and 2 gives 255. The missing alpha becomes 255.
  const std::string faces_float =
      "3 0 1 2 1 0 0\n3 1 0 3 0 1 0\n3 0 1 4 0 0 1\n3 2 2 4 0 0 0\n4 5 6 7 8 0.2 0.4 2\n";
  const auto header = [](const std::string& channels) {
    return "ply\nformat ascii 1.0\nelement vertex 9\nproperty float x\nproperty float y\nproperty float z\n"
           "element face 5\nproperty list uchar int vertex_indices\n" + channels + "end_header\n";
  };
  const std::string uchar_channels =
      "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n";
  const std::string float_channels = "property float red\nproperty float green\nproperty float blue\n";
  const std::vector<Vec3> lower{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
  const std::vector<Vec3> side{Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 0, 0)};  // wound 1 0 3, from its least
  const std::vector<Vec3> upper{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)};
  const std::vector<Vec3> quad1{Vec3(2, 0, 0), Vec3(3, 0, 0), Vec3(3, 1, 0)};
  const std::vector<Vec3> quad2{Vec3(2, 0, 0), Vec3(3, 1, 0), Vec3(2, 1, 0)};
  using C = Vector<int, 4>;
  const struct {
    const char* name;
    std::string text;
    // Five entries for five file faces: the degenerate one is absent, and the quad appears as two
    // triangles of one colour.
    std::map<std::vector<Vec3>, C> colors;
  } kCases[] = {
      {"uchar with alpha", header(uchar_channels) + vertices + faces_uchar,
       {{lower, C(255, 0, 0, 255)}, {side, C(0, 255, 0, 128)}, {upper, C(0, 0, 255, 0)},
        {quad1, C(10, 20, 30, 40)}, {quad2, C(10, 20, 30, 40)}}},
      {"float without alpha", header(float_channels) + vertices + faces_float,
       {{lower, C(255, 0, 0, 255)}, {side, C(0, 255, 0, 255)}, {upper, C(0, 0, 255, 255)},
        {quad1, C(51, 102, 255, 255)}, {quad2, C(51, 102, 255, 255)}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file("colored.ply");
    // The temporary stream is destroyed at the end of the statement, which writes the file out
    // before it is read.
    std::ofstream(path) << c.text;
    TriMesh mesh;
    mesh.request_face_colors();
    const MeshReadReport report = mesh.read(path);
    EXPECT_EQ(report.dropped_faces, 1);
    EXPECT_EQ(report.separated_faces, 1);
    EXPECT_EQ(colors_by_corners(mesh), c.colors);

    TriMesh plain;  // no face colours asked for: none made
    plain.read(path);
    EXPECT_FALSE(plain.has_face_colors());
  }
}

// Several chunks of facets: with one core the reader reads and links them
// in turn on one thread, with more side by side; the mesh is the same.
TEST_F(MeshFileReadingTest, BinaryStlReadOnOneCoreGivesTheMeshOfSeveralCores) {
  const std::string path = dir_.file("field.stl");
  test_support::write_height_field_stl(path, 200, 100);  // 40,000 facets
  TriMesh several;
  // Read first, while the thread may still use all the cores it was given.
  several.read(path);
  cpu_set_t all, one;
  // The original set of cores is kept so that it can be restored, and to pick a core that this
  // process is allowed to use.
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  // Takes the lowest permitted core, since core 0 may be outside the set.
  int core = 0;
  while (!CPU_ISSET(core, &all)) core++;
  CPU_ZERO(&one);
  CPU_SET(core, &one);
  // Process id 0 means the calling thread, and threads it starts afterwards inherit the
  // restriction.
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  TriMesh single;
  const MeshReadReport report = single.read(path);
  // Restored before the results are checked, so a failed check does not leave later tests on one
  // core.
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(report.warning(), "");
  EXPECT_EQ(single.n_vertices(), 201u * 101u);
  EXPECT_EQ(single.n_faces(), 40000u);
  // Compares the indices themselves, so vertices and faces must be numbered alike, not just
  // describe the same surface.
  EXPECT_EQ(single.elements(), several.elements());
  EXPECT_EQ(single.X_copy(), several.X_copy());
  // An open sheet has one outline. A seam left unlinked between chunks would show up as further
  // boundary.
  EXPECT_EQ(single.boundary_loops().size(), 1u);
}

}  // namespace
}  // namespace geode

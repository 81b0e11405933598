/*
 * Tests reading and writing TriMesh files by path and by stream: the options chosen for an
 * extension, round trips, attributes, error texts and the state of OpenMesh's log streams. A mesh
 * with known corners goes out and is compared with what comes back, by numbering where the format
 * keeps it and by corner positions in every format. omlog, omerr and omout are shared by the whole
 * process, so tests that switch them rely on the fixture to leave all three on for the next one.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <OpenMesh/Core/System/omstream.hh>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mesh_test_support.h"
#include "openmesh/open_mesh_log_silencer.h"
#include "openmesh/tri_mesh.h"

namespace geode {
namespace {

using Options = OpenMesh::IO::Options;
using test::corner_positions;
using test::TempDir;

// Enabled flags of omlog, omerr and omout.
struct LogState {
  bool log, err, out;
  bool operator==(const LogState& o) const { return log == o.log && err == o.err && out == o.out; }
};

LogState log_state() { return {omlog().is_enabled(), omerr().is_enabled(), omout().is_enabled()}; }

void set_log_state(const LogState& s) {
  s.log ? omlog().enable() : omlog().disable();
  s.err ? omerr().enable() : omerr().disable();
  s.out ? omout().enable() : omout().disable();
}

std::ostream& operator<<(std::ostream& out, const LogState& s) {
  return out << "log " << s.log << " err " << s.err << " out " << s.out;
}

// Puts the streams back as the tests found them.
class MeshFilesTest : public ::testing::Test {
 protected:
  // Runs even when a fatal assertion ends a test early, so switched-off streams do not leak into
  // later tests.
  void TearDown() override { set_log_state({true, true, true}); }
  TempDir dir_;
};

// Two boxes whose coordinates every format stores exactly.
TriMesh two_boxes() {
  TriMesh mesh;
  // The coordinates are multiples of 0.25 and so exact in 32-bit floats as well as in short
  // decimals. The boxes do not touch, so merging equal positions still leaves 8 vertices for each.
  mesh.add_box(Vec3(-1.5, 0.25, 2), Vec3(3, 4.5, 8));
  mesh.add_box(Vec3(10, 10, 10), Vec3(11, 12.5, 13.75));
  return mesh;
}

template<class F> std::string io_error_text(F f) { return test::raised_text<IOError>(f); }

TEST_F(MeshFilesTest, WriteOptionsFollowTheExtensionAndTheAttributes) {
  struct Case {
    const char* name;
    const char* ext;
    bool normals;
    bool vertex_colors, vertex_normals, face_colors, empty;
    Options::value_type expected;
  };
  // Vertex normals are expected only where they are both asked for and present on the mesh. Binary
  // goes with .stl and .ply in this table, and the empty mesh loses its vertex colours.
  const Case kCases[] = {
      {"stl never takes face colours", ".stl", true, true, true, true, false,
       Options::Binary | Options::VertexColor | Options::VertexNormal},
      {"obj with face colours", ".obj", false, false, false, true, false, Options::FaceColor},
      {"ply of an empty mesh with vertex colours", ".ply", false, true, false, false, true, Options::Binary},
      {"normals only when asked for", ".off", false, false, true, false, false, Options::Default},
      {"off with normals asked for", ".off", true, false, true, false, false, Options::VertexNormal},
      {"om without attributes", ".om", true, false, false, false, false, Options::Default},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TriMesh mesh;
    if (!c.empty) mesh.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));
    if (c.vertex_colors) mesh.request_vertex_colors();
    if (c.vertex_normals) mesh.request_vertex_normals();
    if (c.face_colors) mesh.request_face_colors();
    EXPECT_EQ(Options::value_type(mesh.write_options(c.ext, c.normals)), c.expected);
  }
}

TEST_F(MeshFilesTest, UpperCaseStlExtensionIsWrittenAsBinaryStl) {
  const TriMesh mesh = two_boxes();
  const std::string path = dir_.file("part.STL");
  mesh.write(path);
  // Binary STL is an 80-byte header, a 4-byte count and 50 bytes for each facet; two boxes have 24
  // facets, which makes 1284 bytes.
  EXPECT_EQ(std::filesystem::file_size(path), 84u + 50u * 24u);
  std::ifstream in(path, std::ios::binary);
  std::string start(5, '\0');
  in.read(&start[0], 5);
  EXPECT_NE(start, "solid");

  TriMesh read;
  read.read(path);
  EXPECT_EQ(read.n_faces(), 24u);
  EXPECT_EQ(corner_positions(read), corner_positions(mesh));
}

TEST_F(MeshFilesTest, RoundTripsKeepEveryFaceInEveryFormat) {
  const TriMesh mesh = two_boxes();
  // STL stores corners, not vertices: the reader merges equal positions and
  // numbers vertices by first use.
  const struct {
    const char* ext;
    bool keeps_numbering;
  } kCases[] = {{".obj", true}, {".off", true}, {".om", true}, {".ply", true}, {".stl", false}};
  for (const auto& c : kCases) {
    for (const bool by_stream : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.ext << (by_stream ? " by stream" : " by file"));
      TriMesh read;
      read.add_box(Vec3(0, 0, 0), Vec3(1, 1, 1));  // replaced by the read
      if (by_stream) {
        std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
        mesh.write(stream, c.ext);
        read.read(stream, c.ext);
      } else {
        const std::string path = dir_.file(std::string("mesh") + c.ext);
        mesh.write(path);
        read.read(path);
      }
      // 8 + 8 from the two boxes; a leftover of the box added before reading would make it 24.
      EXPECT_EQ(read.n_vertices(), 16u);
      EXPECT_EQ(read.n_faces(), 24u);
      EXPECT_EQ(corner_positions(read), corner_positions(mesh));
      if (c.keeps_numbering) {
        EXPECT_EQ(read.elements(), mesh.elements());
        EXPECT_EQ(read.X_copy(), mesh.X_copy());
      }
    }
  }
}

TEST_F(MeshFilesTest, PlyFilesKeepFaceColours) {
  TriMesh mesh = two_boxes();
  mesh.request_face_colors();
  // Each face gets its own colour. With 24 faces the first component ends at 230 and the second at
  // 232, both within a byte.
  for (int f = 0; f < int(mesh.n_faces()); f++)
    mesh.set_color(TriMesh::FaceHandle(f), TriMesh::Color(10 * f, 255 - f, f % 2 ? 0 : 200, 255));
  for (const bool by_stream : {false, true}) {
    SCOPED_TRACE(by_stream ? "by stream" : "by file");
    TriMesh read;
    // The attribute must exist on this mesh before color() can be asked for a face.
    read.request_face_colors();
    if (by_stream) {
      std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
      mesh.write(stream, ".ply");
      read.read(stream, ".ply");
    } else {
      const std::string path = dir_.file("colored.ply");
      mesh.write(path);
      read.read(path);
    }
    ASSERT_EQ(read.n_faces(), mesh.n_faces());
    for (int f = 0; f < int(mesh.n_faces()); f++)
      EXPECT_EQ(read.color(TriMesh::FaceHandle(f)), mesh.color(TriMesh::FaceHandle(f))) << f;
  }
}

TEST_F(MeshFilesTest, AsciiStlIsReadFromAStream) {
  std::stringstream stream(
      "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
      "endloop\nendfacet\nendsolid t\n");
  TriMesh mesh;
  // The type .stl names both the text and the binary form, so which one this is has to be found
  // from the content.
  mesh.read(stream, ".stl");
  EXPECT_EQ(mesh.n_vertices(), 3u);
  EXPECT_EQ(corner_positions(mesh), (std::vector<Vec3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)}));
}

TEST_F(MeshFilesTest, ReadingEmptiesTheMeshButKeepsRequestedAttributes) {
  const std::string path = dir_.file("triangle.off");
  {
    // The inner scope closes the stream, which flushes the file before it is read.
    std::ofstream out(path);
    out << "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
  }
  TriMesh mesh = two_boxes();
  mesh.set_vertex_colors(Array<Vec3>(16, Vec3(1, 1, 1)));
  mesh.read(path);
  EXPECT_EQ(mesh.n_vertices(), 3u);
  EXPECT_EQ(mesh.elements(), Array<Vec3i>{Vec3i(0, 1, 2)});
  EXPECT_TRUE(mesh.has_vertex_colors());
}

TEST_F(MeshFilesTest, MissingFileRaisesItsTextAndRestoresTheLogStreams) {
  // The mixed states show that each stream returns to its own earlier setting and is not simply
  // switched on.
  const LogState kCases[] = {{true, true, true}, {false, false, false}, {false, true, true}, {true, false, true},
                             {true, true, false}};
  const std::string path = dir_.file("missing.stl");
  for (const LogState& before : kCases) {
    SCOPED_TRACE(testing::Message() << before);
    set_log_state(before);
    TriMesh mesh = two_boxes();
    EXPECT_EQ(io_error_text([&] { mesh.read(path); }), "TriMesh::read: failed to read mesh '" + path + "'");
    EXPECT_EQ(log_state(), before);
    // A failed read still empties the mesh: the boxes are gone and nothing replaces them.
    EXPECT_EQ(mesh.n_vertices(), 0u);
    EXPECT_EQ(mesh.n_faces(), 0u);
  }
}

TEST_F(MeshFilesTest, OtherFailuresRaiseTheirTexts) {
  const TriMesh mesh = two_boxes();
  TriMesh target;
  std::stringstream garbage("not a mesh");
  // The type appears in the text just as the caller spelt it, capitals included.
  EXPECT_EQ(io_error_text([&] { target.read(garbage, ".NoSuchFormat"); }),
            "TriMesh::read: failed to read mesh from stream, type '.NoSuchFormat'");

  std::stringstream sink;
  // With omerr off beforehand, the check below can tell restoring from merely enabling.
  set_log_state({true, false, true});
  EXPECT_EQ(io_error_text([&] { mesh.write(sink, ".nosuchformat"); }), "TriMesh::write: failed to write mesh to stream");
  EXPECT_EQ(log_state(), (LogState{true, false, true}));

  const std::string path = dir_.file("no/such/folder/mesh.obj");
  EXPECT_EQ(io_error_text([&] { mesh.write(path); }), "TriMesh::write: failed to write mesh to file '" + path + "'");
}

TEST_F(MeshFilesTest, SilencerRestoresOnlyTheStreamsThatWereOn) {
  struct Case {
    LogState before;
    bool log, err, out;
    LogState during;
  };
  // The three flags choose which streams to silence. In the last case omlog is off already and is
  // not among those silenced, and it must still be off at the end.
  const Case kCases[] = {
      {{true, true, true}, false, true, false, {true, false, true}},
      {{true, true, true}, true, true, true, {false, false, false}},
      {{false, true, true}, false, false, true, {false, true, false}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.before);
    set_log_state(c.before);
    {
      // The destructor restores the streams, so this scope has to end before the last comparison.
      OpenMeshLogSilencer silencer(c.log, c.err, c.out);
      EXPECT_EQ(log_state(), c.during);
    }
    EXPECT_EQ(log_state(), c.before);
  }
}

}  // namespace
}  // namespace geode

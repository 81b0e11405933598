/*
 * Writes STL files into a temporary folder, reads them back with readStl and checks the mesh or
 * the refusal that results. The fixture's helpers write a model, empty the shared entity set, read
 * into it and keep the status, so the returned mesh, status_ and set_ describe the latest read
 * only. Accepted files are checked for things such as shared vertices, edges, colours, name and
 * placement, refused ones for a null mesh and a reason in the status.
 */
#include <clocale>
#include <cmath>
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>

#include "relief/stl_reader.h"
#include "stl_fixtures.h"
#include "support/damaged_stl_files.h"
#include "support/temp_dir.h"

namespace qvd::CT_Geometry {
namespace {

using relief_test::asciiStl;
using relief_test::boxFacets;
using relief_test::Facet;
using relief_test::writeBinaryStl;
using relief_test::writeText;

// Compared whole with status.message, so the missing space after the full stop is part of the
// expected text.
const char kWrongFormat[] = "The file is in the wrong format.Please upload the correct file format.";

class StlReaderTest : public ::testing::Test {
 protected:
  // Reads path into a fresh set; the mesh or null.
  Triangulation* read(const std::string& path, const Matrix4& transform = Matrix4::identity()) {
    // Without this, first() could return the mesh of an earlier read after a refused one. Treat a
    // mesh pointer from an earlier read as gone from here on.
    set_.clear();
    status_ = readStl(path, set_, transform);
    // The cast is unchecked: it relies on readStl putting nothing but a Triangulation into the
    // set.
    return static_cast<Triangulation*>(set_.first());
  }
  // Takes any bytes, not just text: the damaged-file tests pass binary images through here. The
  // file name is fixed, so each call replaces the previous model.
  Triangulation* readText(const std::string& text) {
    writeText(dir_.file("model.stl"), text);
    return read(dir_.file("model.stl"));
  }
  Triangulation* readBinary(const std::vector<Facet>& facets, const char* header = "binary stl") {
    writeBinaryStl(dir_.file("model.stl"), facets, header);
    return read(dir_.file("model.stl"));
  }

  test_support::TempDir dir_;
  EntitySet set_;
  Status status_;
};

// checkStlExtension gets only a name, so the files in the table need not exist. Case does not
// matter, the last suffix counts (part.stl.bak is refused), and a dot in a folder name is no
// suffix (dir.v2/part).
TEST_F(StlReaderTest, SuffixDecidesWhetherAFileIsRead) {
  struct Case {
    const char* name;
    bool accepted;
  };
  const Case kCases[] = {{"part.stl", true},  {"part.STL", true},      {"part.Stl", true},
                         {"part", false},     {"part.obj", false},     {"part.stl.bak", false},
                         {"dir.v2/part", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Status status = checkStlExtension(c.name);
    EXPECT_EQ(status.ok(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(status.code, 2);
      EXPECT_EQ(status.detail, 4);
      EXPECT_EQ(status.message, kWrongFormat);
    }
  }
  writeText(dir_.file("model.obj"), asciiStl(boxFacets({0, 0, 0}, {1, 1, 1})));
  EXPECT_EQ(read(dir_.file("model.obj")), nullptr);
  EXPECT_EQ(status_.message, kWrongFormat);
}

TEST_F(StlReaderTest, MissingFileIsReportedAndTheSetStaysEmpty) {
  EXPECT_EQ(read(dir_.file("absent.stl")), nullptr);
  EXPECT_EQ(status_.code, 2);
  EXPECT_EQ(status_.detail, 4);
  EXPECT_EQ(status_.message, "Error in file opening");
  EXPECT_EQ(set_.size(), 0u);
}

// A name that opens but holds no file's bytes is told apart from one that
// does not open at all.
TEST_F(StlReaderTest, FolderNamedLikeAModelIsReportedAndTheSetStaysEmpty) {
  ASSERT_TRUE(std::filesystem::create_directory(dir_.file("folder.stl")));
  EXPECT_EQ(read(dir_.file("folder.stl")), nullptr);
  EXPECT_EQ(status_.code, 2);
  EXPECT_EQ(status_.detail, 4);
  EXPECT_EQ(status_.message, "Error in opening file.");
  EXPECT_EQ(set_.size(), 0u);
}

TEST_F(StlReaderTest, MeshIsNamedAfterTheFileUpToItsFirstDot) {
  EXPECT_EQ(stlMeshName("/a/b/part.rev.stl"), "part");
  EXPECT_EQ(stlMeshName("part.stl"), "part");
  // The suffix check goes by the last dot and the name stops at the first, so gear.v3.stl is read
  // and its mesh is called gear.
  writeText(dir_.file("gear.v3.stl"), asciiStl(boxFacets({0, 0, 0}, {1, 1, 1})));
  Triangulation* mesh = read(dir_.file("gear.v3.stl"));
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->name(), "gear");
}

TEST_F(StlReaderTest, AsciiAndBinaryCopiesGiveTheSameMesh) {
  const std::vector<std::vector<Facet>> kModels = {
      boxFacets({0, 0, 0}, {1, 2, 3}), relief_test::tetrahedronFacets(),
      relief_test::sphereFacets({1, 2, 3}, 2, 8, 12)};
  for (const auto& facets : kModels) {
    SCOPED_TRACE(facets.size());
    Triangulation* ascii = readText(asciiStl(facets));
    ASSERT_NE(ascii, nullptr) << status_.message;
    // Copied out now because readBinary clears the set this mesh came from.
    const size_t vertices = ascii->vertices().size(), triangles = ascii->triangles().size();
    const BoundingBox box = ascii->boundingBox();
    Triangulation* binary = readBinary(facets);
    ASSERT_NE(binary, nullptr) << status_.message;
    EXPECT_EQ(binary->vertices().size(), vertices);
    EXPECT_EQ(binary->triangles().size(), triangles);
    EXPECT_EQ(triangles, facets.size());
    EXPECT_TRUE(binary->boundingBox().min == box.min);
    EXPECT_TRUE(binary->boundingBox().max == box.max);
  }
  // A closed box has 8 shared corners, and each of its 18 edges two facets.
  Triangulation* box = readBinary(boxFacets({0, 0, 0}, {1, 2, 3}));
  // The 18 edges are the 12 of the box plus one diagonal on each of its 6 sides.
  EXPECT_EQ(box->vertices().size(), 8u);
  EXPECT_EQ(box->edgeCount(), 18u);
  for (const auto& [edge, pair] : box->edgeVertexPairs()) EXPECT_EQ(edge->size(), 2u);
}

// Vertices are numbered as they first appear: the first facet makes 0, 1 and 2, and the second
// adds only (1,1,0) as 3, so its corners read 1, 3, 2.
TEST_F(StlReaderTest, FacetsSharingAnEdgeShareTheirVertices) {
  const std::vector<Facet> facets = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
  Triangulation* mesh = readText(asciiStl(facets));
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->vertices().size(), 4u);
  ASSERT_EQ(mesh->triangles().size(), 2u);
  EXPECT_EQ(mesh->triangles()[1].a, 1u);
  EXPECT_EQ(mesh->triangles()[1].b, 3u);
  EXPECT_EQ(mesh->triangles()[1].c, 2u);
}

// Closeness is passed along: 0 and 1.6e-9 become one vertex because 0.8e-9 lies within the
// tolerance of both. In the second chain that middle point arrives last, so two positions that
// looked separate until then have to be joined.
TEST_F(StlReaderTest, PositionsWithinTheToleranceAreOneVertexInAnyOrder) {
  struct Case {
    const char* name;
    std::vector<double> xs;  // x of the extra corners of three facets
    size_t vertices;
  };
  const Case kCases[] = {
      {"5e-10 apart", {0, 5e-10, 0}, 1},
      {"2e-9 apart", {0, 2e-9, 0}, 2},
      {"chain 0, 0.8e-9, 1.6e-9", {0, 0.8e-9, 1.6e-9}, 1},
      {"chain 0, 1.6e-9, 0.8e-9", {0, 1.6e-9, 0.8e-9}, 1},
      {"chain 1.6e-9, 0, 0.8e-9", {1.6e-9, 0, 0.8e-9}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Double-precision positions need the ASCII reader.
    std::string text = "solid s\n";
    for (double x : c.xs) {
      char line[512];
      // 17 significant digits bring a double back exactly, so the tiny offsets survive the trip
      // through text.
      std::snprintf(line, sizeof line,
                    "facet normal 0 0 1\nouter loop\nvertex %.17g 0 0\nvertex 1 0 0\nvertex 1 1 0\nendloop\nendfacet\n",
                    x);
      text += line;
    }
    Triangulation* mesh = readText(text + "endsolid s\n");
    ASSERT_NE(mesh, nullptr) << status_.message;
    // The other two corners, (1,0,0) and (1,1,0), are the same in all three facets and add two
    // vertices.
    EXPECT_EQ(mesh->vertices().size(), c.vertices + 2);
  }
}

TEST_F(StlReaderTest, EveryVertexIsPlacedByTheTransform) {
  Triangulation* mesh = nullptr;
  writeBinaryStl(dir_.file("model.stl"), boxFacets({0, 0, 0}, {1, 2, 3}));
  mesh = read(dir_.file("model.stl"), Matrix4::translation(10, 20, 30));
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(mesh->boundingBox().min == Point3(10, 20, 30));
  EXPECT_TRUE(mesh->boundingBox().max == Point3(11, 22, 33));
  // A zero matrix collapses everything into one vertex.
  mesh = read(dir_.file("model.stl"), Matrix4());
  ASSERT_NE(mesh, nullptr);
  // A single vertex means that corners are merged after the transform, not before. The 12
  // triangles stay although they have shrunk to a point.
  EXPECT_EQ(mesh->vertices().size(), 1u);
  EXPECT_EQ(mesh->triangles().size(), 12u);
}

// The attribute holds five bits per channel: 0x0021 is 1 + (1 << 5), so the two lowest groups are
// 1 each and give 1/31, while the third stays 0. With only the top bit set, 0x8000 gives no
// colour.
TEST_F(StlReaderTest, BinaryAttributeColoursFacets) {
  std::vector<Facet> facets = boxFacets({0, 0, 0}, {1, 1, 1});
  facets[0].attribute = 0x8000;
  facets[1].attribute = 0x0021;
  facets.back().attribute = 0x0042;  // green 2, red 2
  Triangulation* mesh = readBinary(facets);
  ASSERT_NE(mesh, nullptr);
  EXPECT_FALSE(mesh->triangles()[0].colour());
  const auto colour = mesh->triangles()[1].colour();
  ASSERT_TRUE(colour);
  EXPECT_FLOAT_EQ((*colour)[0], 1 / 31.0f);
  EXPECT_FLOAT_EQ((*colour)[1], 1 / 31.0f);
  EXPECT_FLOAT_EQ((*colour)[2], 0);
  EXPECT_FLOAT_EQ((*colour)[3], 1);
  EXPECT_FALSE(mesh->triangles()[2].colour());
  EXPECT_TRUE(mesh->elementColours());  // the last facet is coloured
  facets.back().attribute = 0;
  // Facet 1 still carries 0x0021, yet the mesh-wide flag must be off: it follows the last facet.
  EXPECT_FALSE(readBinary(facets)->elementColours());
  EXPECT_FALSE(readText(asciiStl(facets))->elementColours());
}

TEST_F(StlReaderTest, TextDecidesBetweenBinaryAndAscii) {
  // A binary header that starts with "solid" is still binary.
  Triangulation* mesh = readBinary(boxFacets({0, 0, 0}, {1, 1, 1}), "solid exported by a CAD program\n");
  ASSERT_NE(mesh, nullptr) << status_.message;
  EXPECT_EQ(mesh->triangles().size(), 12u);
  // The name after "endsolid" ends the reading; anything after it is ignored.
  mesh = readText(asciiStl(boxFacets({0, 0, 0}, {1, 1, 1}), "cube") + "garbage 1 2 3");
  ASSERT_NE(mesh, nullptr) << status_.message;
  EXPECT_EQ(mesh->triangles().size(), 12u);
  // Without a closing line and with CR LF line ends.
  std::string text = asciiStl(relief_test::tetrahedronFacets());
  // The end of the file outside a facet closes the solid just as endsolid does; inside a facet it
  // is an error.
  text = text.substr(0, text.rfind("endsolid"));
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  mesh = readText(crlf);
  ASSERT_NE(mesh, nullptr) << status_.message;
  EXPECT_EQ(mesh->triangles().size(), 4u);
  // A solid without facets.
  mesh = readText("solid empty\nendsolid empty\n");
  ASSERT_NE(mesh, nullptr) << status_.message;
  EXPECT_EQ(mesh->triangles().size(), 0u);
}

TEST_F(StlReaderTest, NumbersAreReadIndependentlyOfTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  // German numbers use a decimal comma, so a reader that followed the locale would take 1.5 as 1.
  // A failed setlocale changes nothing, so skipping here needs no restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
  Triangulation* mesh = readText(
      "solid s\nfacet normal 0 0 1\nouter loop\nvertex 1.5 +2 0\nvertex 2.5e+00 2 0\nvertex 1.5 3E0 0\n"
      "endloop\nendfacet\nendsolid s\n");
  // Restored before the first ASSERT, which could leave the function and keep the German locale
  // for later tests.
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_NE(mesh, nullptr) << status_.message;
  EXPECT_TRUE(mesh->boundingBox().min == Point3(1.5, 2, 0));
  EXPECT_TRUE(mesh->boundingBox().max == Point3(2.5, 3, 0));
}

TEST_F(StlReaderTest, DamagedFilesAreRefusedWithAReason) {
  const std::string box = asciiStl(boxFacets({0, 0, 0}, {1, 1, 1}));
  std::string truncatedBinary;
  {
    writeBinaryStl(dir_.file("model.stl"), boxFacets({0, 0, 0}, {1, 1, 1}));
    std::ifstream in(dir_.file("model.stl"), std::ios::binary);
    truncatedBinary.assign(std::istreambuf_iterator<char>(in), {});
    // 84 bytes of header and count, five whole facets of 50 bytes and 17 bytes of a sixth, while
    // the count still says 12.
    truncatedBinary.resize(84 + 50 * 5 + 17);
  }
  std::string hugeCount(84, '\0');
  // All four count bytes set give 4294967295, far more facets than an 84-byte file can hold.
  hugeCount[80] = hugeCount[81] = hugeCount[82] = hugeCount[83] = char(0xFF);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::string nanBinary;
  {
    writeBinaryStl(dir_.file("model.stl"), {{{0, 0, 0}, {1, 0, 0}, {0, nan, 0}}});
    std::ifstream in(dir_.file("model.stl"), std::ios::binary);
    nanBinary.assign(std::istreambuf_iterator<char>(in), {});
  }
  struct Case {
    const char* name;
    std::string data;
    const char* message;
  };
  const Case kCases[] = {
      {"binary cut short", truncatedBinary,
       "The STL file is damaged: its header announces 12 facets but it holds only 5."},
      {"count beyond the file", hugeCount,
       "The STL file is damaged: its header announces 4294967295 facets but it holds only 0."},
      {"shorter than a header", std::string(40, 'x'), "The STL file is too short to hold a facet count (40 bytes)."},
      {"binary NaN", nanBinary, "The STL file holds a coordinate that is not a finite number (facet 1)."},
      {"ascii infinite", "solid s\nfacet normal 0 0 1\nouter loop\nvertex inf 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                         "endloop\nendfacet\nendsolid s\n",
       "The STL file is damaged: a vertex is not a finite point on line 4."},
      {"ascii missing number", "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0\nvertex 1 0 0\n"
                               "vertex 0 1 0\nendloop\nendfacet\n",
       "The STL file is damaged: a vertex is not three numbers on line 5."},
      {"ascii cut inside a facet", box.substr(0, box.find("vertex", box.find("vertex") + 1)),
       "The STL file is damaged: the file ends inside a facet on line 5."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readText(c.data), nullptr);
    EXPECT_EQ(status_.code, 2);
    // Detail 5 marks bad content, against 4 for a wrong suffix or a file that cannot be read at
    // all.
    EXPECT_EQ(status_.detail, 5);
    EXPECT_EQ(status_.message, c.message);
    EXPECT_EQ(set_.size(), 0u);
  }
}

// The 3D view's reader runs the same table (mesh_file_reading_test.cpp).
TEST_F(StlReaderTest, DamagedFilesAreReadOrRefusedAsTheViewDoes) {
  for (const test_support::DamagedStl& c : test_support::damaged_stl_files()) {
    SCOPED_TRACE(c.name);
    Triangulation* mesh = readText(c.bytes);
    if (c.facets < 0) {
      EXPECT_EQ(mesh, nullptr);
      EXPECT_FALSE(status_.ok());
      EXPECT_NE(status_.message, "");
      continue;
    }
    ASSERT_NE(mesh, nullptr) << status_.message;
    EXPECT_TRUE(status_.ok());
    EXPECT_EQ(mesh->triangles().size(), size_t(c.facets));
    // An accepted file can still carry a message, so the warning is compared although the status
    // is ok.
    EXPECT_EQ(status_.message, c.warning);
  }
}

// Corners that are not finite never equal one another: a file full of them
// must still be refused at once, not merged corner against corner.
TEST_F(StlReaderTest, LargeFileOfCornersThatAreNotFiniteIsRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // These are 600,000 corners; comparing each with all others would take about 1.8e11 steps. No
  // time limit is set, so a slow reader shows up as a test that hardly ends.
  const std::vector<Facet> facets(200000, Facet{{nan, nan, nan}, {nan, nan, nan}, {nan, nan, nan}});
  EXPECT_EQ(readBinary(facets), nullptr);
  EXPECT_EQ(status_.message, "The STL file holds a coordinate that is not a finite number (facet 1).");
}

}  // namespace
}  // namespace qvd::CT_Geometry

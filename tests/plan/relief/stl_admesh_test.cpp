// Cross-checks the STL reader against ADMesh, an independent STL tool, on
// files written here; skipped where admesh is not installed.
#include <charconv>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "relief/stl_reader.h"
#include "stl_fixtures.h"
#include "support/command_output.h"
#include "support/temp_dir.h"

namespace qvd::CT_Geometry {
namespace {

TEST(StlAdmeshTest, FacetsBoxAndVolumeAgreeWithAdmesh) {
  if (!test_support::program_installed("admesh")) GTEST_SKIP() << "admesh is not installed";
  using namespace relief_test;
  struct Case {
    const char* name;
    std::vector<Facet> facets;
    bool binary;
  };
  // The box spans 2 x 3 x 4 and the sphere starts at 1.5 on each axis, so the shells are disjoint
  // and the volume is their plain sum. The box also puts the minimum corner at negative
  // coordinates.
  std::vector<Facet> twoBoxes = boxFacets({-4, -4, -4}, {-2, -1, 0});
  for (const Facet& f : sphereFacets({3, 3, 3}, 1.5f, 10, 16)) twoBoxes.push_back(f);
  const Case kCases[] = {
      {"box, binary", boxFacets({0, 0, 0}, {1, 2, 3}), true},
      {"box, ascii", boxFacets({-1, 0.5f, 2}, {3, 4, 5.25f}), false},
      {"tetrahedron, ascii", tetrahedronFacets(), false},
      {"sphere, binary", sphereFacets({1, 2, 3}, 2, 16, 24), true},
      {"box and sphere apart, binary", twoBoxes, true},
  };
  test_support::TempDir dir;
  const std::string path = dir.file("model.stl");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.binary)
      writeBinaryStl(path, c.facets);
    else
      writeText(path, asciiStl(c.facets));
    // A fresh set for each case makes first() the mesh just read, although the file path is
    // reused.
    EntitySet set;
    ASSERT_TRUE(readStl(path, set, Matrix4::identity()).ok());
    // The cast is unchecked: it relies on the reader storing a Triangulation as the first entity.
    const auto* mesh = static_cast<const Triangulation*>(set.first());

    // -e: exact edge matching only; -v: normals from the corners (the volume
    // relies on them); nothing else is repaired.
    const std::string report = test_support::command_output("admesh -e -v '" + path + "' 2>&1");
    EXPECT_EQ(test_support::number_after(report, "Number of facets"), double(mesh->triangles().size())) << report;
    for (int axis = 0; axis < 3; axis++) {
      // Gives X, Y and Z in turn, to match the labels in the report.
      const std::string name(1, char('X' + axis));
      EXPECT_NEAR(test_support::number_after(report, "Min " + name + " ="), mesh->boundingBox().min[axis], 1e-5);
      EXPECT_NEAR(test_support::number_after(report, "Max " + name + " ="), mesh->boundingBox().max[axis], 1e-5);
    }
    const double volume = meshVolume(*mesh);
    // The relative part scales with the model: the box of volume 6 may differ by 0.000061. The
    // absolute part keeps the tolerance above zero for tiny volumes.
    EXPECT_NEAR(test_support::number_after(report, "Volume"), volume, 1e-5 * std::abs(volume) + 1e-6);
  }
}

}  // namespace
}  // namespace qvd::CT_Geometry

// Cross-checks our reading of STL files against ADMesh, an independent STL
// tool; skipped where admesh is not installed.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "mesh_test_support.h"
#include "support/command_output.h"
#include "openmesh/tri_mesh.h"

namespace geode {
namespace {

using test::TempDir;

// The counts start at -1, which no real file can produce, so a count that is never filled in fails
// the comparison with the mesh instead of passing by chance.
struct AdmeshReport {
  int facets = -1;
  int vertices = -1;
  Box<Vec3> box;
  double volume = NAN;
};

// Paths are our own temporary files, quoted for the shell.
AdmeshReport admesh(const std::string& stl, const std::string& off) {
  // -e: exact edge matching only, -v: normals recomputed from the corners
  // (admesh's volume relies on them); nothing else is repaired.
  const std::string output = test_support::command_output("admesh -e -v --write-off='" + off + "' '" + stl + "' 2>&1");
  AdmeshReport report;
  // The search result is tested before use because substr throws when it is given npos as its
  // start.
  const size_t facets = output.find("Number of facets");
  if (facets != std::string::npos) {
    // "Number of facets : <original> <final>"
    const std::string line = output.substr(facets, output.find('\n', facets) - facets);
    const size_t colon = line.find(':');
    int original = 0;
    // from_chars does not skip leading blanks, so the loops step over them by hand, and they end
    // at the null that std::string keeps after its last character. For "Number of facets : 12 10"
    // the first call reads 12 and returns the position after it, and the second puts 10 in facets.
    // A failed parse leaves the target unchanged.
    const char* p = line.data() + colon + 1;
    while (*p == ' ') p++;
    p = std::from_chars(p, line.data() + line.size(), original).ptr;
    while (*p == ' ') p++;
    std::from_chars(p, line.data() + line.size(), report.facets);
  }
  for (int axis = 0; axis < 3; axis++) {
    // Adding 0, 1 or 2 to 'X' gives the axis letter, so the labels run from "Min X =" to "Max Z
    // =".
    const std::string name(1, char('X' + axis));
    report.box.min[axis] = test_support::number_after(output, "Min " + name + " =");
    report.box.max[axis] = test_support::number_after(output, "Max " + name + " =");
  }
  report.volume = test_support::number_after(output, "Volume");
  // The vertex count comes from the OFF file because STL repeats every corner in each facet and
  // has no vertex list. OFF begins with a keyword followed by the number of vertices, so two
  // extractions are enough, and they have to wait until admesh has run.
  std::ifstream in(off);
  std::string magic;
  in >> magic >> report.vertices;
  return report;
}

TEST(AdmeshCheckTest, CountsBoxAndVolumeOfStlFilesAgreeWithAdmesh) {
  if (!test_support::program_installed("admesh")) GTEST_SKIP() << "admesh is not installed";
  // Each case writes an STL file: our own binary writer, or ASCII text.
  const auto ours = [](void (*build)(TriMesh&)) {
    // The function pointer is captured by value, since the returned closure is called long after
    // the parameter is gone.
    return [build](const std::string& path) {
      TriMesh mesh;
      build(mesh);
      mesh.write(path);
    };
  };
  struct Case {
    const char* name;
    std::function<void(const std::string&)> write;
  };
  const Case kCases[] = {
      {"box", ours([](TriMesh& m) { m.add_box(Vec3(0, 0, 0), Vec3(1, 2, 3)); })},
      {"tapered cylinder", ours([](TriMesh& m) { m.add_cylinder(Vec3(1, 1, 0), Vec3(1, 1, 5), 2, 1, 36, true); })},
      {"sphere", ours([](TriMesh& m) { m.add_sphere(Vec3(1, 2, 3), 2, 12); })},
      {"box and sphere apart", ours([](TriMesh& m) {
         m.add_box(Vec3(-4, -4, -4), Vec3(-2, -1, 0));
         m.add_sphere(Vec3(3, 3, 3), 1.5, 8);
       })},
      {"ascii tetrahedron",
       [](const std::string& path) {
         // Corners are kept as text so that a shared corner is spelled the same in each facet, as
         // exact matching needs. Four facets with three corners each must merge to 4 vertices, and
         // the volume is 2 * 2 * 2 / 6 = 4/3.
         const char* corners[4][3] = {{"0 0 0", "0 2 0", "2 0 0"},
                                      {"0 0 0", "2 0 0", "0 0 2"},
                                      {"0 0 0", "0 0 2", "0 2 0"},
                                      {"2 0 0", "0 2 0", "0 0 2"}};
         std::ofstream out(path);
         out << "solid tetra\n";
         for (const auto& facet : corners) {
           out << "facet normal 0 0 0\nouter loop\n";
           for (const char* corner : facet) out << "vertex " << corner << "\n";
           out << "endloop\nendfacet\n";
         }
         out << "endsolid tetra\n";
       }},
  };
  TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string stl = dir.file("mesh.stl");
    c.write(stl);

    TriMesh mesh;
    // Both sides start from the same file. The mesh that was built to write it is already gone, so
    // the reader is what gets compared.
    mesh.read(stl);
    const AdmeshReport report = admesh(stl, dir.file("mesh.off"));
    EXPECT_EQ(report.facets, int(mesh.n_faces()));
    EXPECT_EQ(report.vertices, int(mesh.n_vertices()));
    const Box<Vec3> box = mesh.bounding_box();
    for (int axis = 0; axis < 3; axis++) {
      EXPECT_NEAR(report.box.min[axis], box.min[axis], 1e-5) << "axis " << axis;
      EXPECT_NEAR(report.box.max[axis], box.max[axis], 1e-5) << "axis " << axis;
    }
    // The absolute part keeps the tolerance above zero for tiny volumes; for the box of volume 6
    // the two parts add up to 6.1e-5.
    EXPECT_NEAR(report.volume, mesh.volume(), 1e-5 * std::abs(mesh.volume()) + 1e-6);
  }
}

}  // namespace
}  // namespace geode

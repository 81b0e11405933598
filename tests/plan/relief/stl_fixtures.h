// Small STL models written as ASCII or binary files for the relief tests.
#pragma once

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "relief/triangulation.h"
#include "support/stl_writer.h"

namespace qvd::relief_test {

using Corner = std::array<float, 3>;
struct Facet {
  Corner a, b, c;
  uint16_t attribute = 0;
};

inline std::string asciiStl(const std::vector<Facet>& facets, const std::string& name = "model") {
  std::ostringstream out;
  out.precision(9);
  out << "solid " << name << "\n";
  for (const Facet& f : facets) {
    out << "  facet normal 0 0 0\n    outer loop\n";
    for (const Corner& v : {f.a, f.b, f.c}) out << "      vertex " << v[0] << " " << v[1] << " " << v[2] << "\n";
    out << "    endloop\n  endfacet\n";
  }
  out << "endsolid " << name << "\n";
  return out.str();
}

inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline void writeBinaryStl(const std::string& path, const std::vector<Facet>& facets,
                           const char* header = "binary stl") {
  test_support::BinaryStlWriter out(path, header);
  for (const Facet& f : facets) {
    const float a[3] = {f.a[0], f.a[1], f.a[2]}, b[3] = {f.b[0], f.b[1], f.b[2]}, c[3] = {f.c[0], f.c[1], f.c[2]};
    out.facet(a, b, c, f.attribute);
  }
}

// An axis-aligned box with outward facets (counter-clockwise seen from outside).
inline std::vector<Facet> boxFacets(Corner lo, Corner hi) {
  const auto p = [&](int i) { return Corner{i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]}; };
  const int kQuads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<Facet> facets;
  for (const auto& q : kQuads) {
    facets.push_back({p(q[0]), p(q[1]), p(q[2])});
    facets.push_back({p(q[0]), p(q[2]), p(q[3])});
  }
  return facets;
}

inline std::vector<Facet> tetrahedronFacets() {
  const Corner o{0, 0, 0}, x{2, 0, 0}, y{0, 2, 0}, z{0, 0, 2};
  return {{o, y, x}, {o, x, z}, {o, z, y}, {x, y, z}};
}

// The point of a sphere at polar angle theta (0 at the top) and azimuth phi.
inline Corner spherePoint(Corner centre, float radius, double theta, double phi) {
  return Corner{float(centre[0] + radius * std::sin(theta) * std::cos(phi)),
                float(centre[1] + radius * std::sin(theta) * std::sin(phi)),
                float(centre[2] + radius * std::cos(theta))};
}

// A closed UV sphere of the given centre and radius.
inline std::vector<Facet> sphereFacets(Corner centre, float radius, int rings, int sectors) {
  const auto at = [&](int ring, int sector) {
    if (ring == 0) return Corner{centre[0], centre[1], centre[2] + radius};
    if (ring == rings) return Corner{centre[0], centre[1], centre[2] - radius};
    return spherePoint(centre, radius, M_PI * ring / rings, 2 * M_PI * (sector % sectors) / sectors);
  };
  std::vector<Facet> facets;
  for (int r = 0; r < rings; r++)
    for (int s = 0; s < sectors; s++) {
      if (r > 0) facets.push_back({at(r, s), at(r + 1, s), at(r, s + 1)});
      if (r + 1 < rings) facets.push_back({at(r, s + 1), at(r + 1, s), at(r + 1, s + 1)});
    }
  return facets;
}

// A closed torus about the z axis through centre: ring radius R, tube radius r.
inline std::vector<Facet> torusFacets(Corner centre, float R, float r, int around, int tube) {
  const auto at = [&](int i, int j) {
    const double u = 2 * M_PI * (i % around) / around, v = 2 * M_PI * (j % tube) / tube;
    return Corner{float(centre[0] + (R + r * std::cos(v)) * std::cos(u)),
                  float(centre[1] + (R + r * std::cos(v)) * std::sin(u)), float(centre[2] + r * std::sin(v))};
  };
  std::vector<Facet> facets;
  for (int i = 0; i < around; i++)
    for (int j = 0; j < tube; j++) {
      facets.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      facets.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  return facets;
}

// A closed hemisphere on the plane z = centre z, dome up.
inline std::vector<Facet> hemisphereFacets(Corner centre, float radius, int rings, int sectors) {
  const auto at = [&](int ring, int sector) {
    if (ring == 0) return Corner{centre[0], centre[1], centre[2] + radius};
    return spherePoint(centre, radius, M_PI / 2 * ring / rings, 2 * M_PI * (sector % sectors) / sectors);
  };
  std::vector<Facet> facets;
  for (int r = 0; r < rings; r++)
    for (int s = 0; s < sectors; s++) {
      if (r > 0) facets.push_back({at(r, s), at(r + 1, s), at(r, s + 1)});
      facets.push_back({at(r, s + 1), at(r + 1, s), at(r + 1, s + 1)});
    }
  for (int s = 0; s < sectors; s++) facets.push_back({centre, at(rings, s + 1), at(rings, s)});
  return facets;
}

// A closed axis-aligned block from lo to hi with a square through-hole
// from holeLo to holeHi (x and y), its facets outward.
inline std::vector<Facet> blockWithHoleFacets(Corner lo, Corner hi, std::array<float, 2> holeLo,
                                              std::array<float, 2> holeHi) {
  // Outer and inner corners counter-clockwise seen from above.
  const std::array<float, 2> outer[4] = {{lo[0], lo[1]}, {hi[0], lo[1]}, {hi[0], hi[1]}, {lo[0], hi[1]}};
  const std::array<float, 2> inner[4] = {
      {holeLo[0], holeLo[1]}, {holeHi[0], holeLo[1]}, {holeHi[0], holeHi[1]}, {holeLo[0], holeHi[1]}};
  const auto at = [](const std::array<float, 2>& c, float z) { return Corner{c[0], c[1], z}; };
  std::vector<Facet> facets;
  for (int i = 0; i < 4; i++) {
    const int j = (i + 1) % 4;
    const Corner ot = at(outer[i], hi[2]), ot2 = at(outer[j], hi[2]), it = at(inner[i], hi[2]),
                 it2 = at(inner[j], hi[2]);
    const Corner ob = at(outer[i], lo[2]), ob2 = at(outer[j], lo[2]), ib = at(inner[i], lo[2]),
                 ib2 = at(inner[j], lo[2]);
    facets.push_back({ot, ot2, it2});  // top, up
    facets.push_back({ot, it2, it});
    facets.push_back({ob, ib2, ob2});  // bottom, down
    facets.push_back({ob, ib, ib2});
    facets.push_back({ob, ob2, ot2});  // outer wall, out
    facets.push_back({ob, ot2, ot});
    facets.push_back({ib, it2, ib2});  // hole wall, into the hole
    facets.push_back({ib, it, it2});
  }
  return facets;
}

// A closed upright tube on the plane z = base: outer radius R, bore r (a
// solid cylinder for r = 0), facets outward.
inline std::vector<Facet> tubeFacets(std::array<float, 2> centre, float base, float top, float R, float r,
                                     int sectors) {
  const auto at = [&](float radius, int s, float z) {
    const double a = 2 * M_PI * (s % sectors) / sectors;
    return Corner{float(centre[0] + radius * std::cos(a)), float(centre[1] + radius * std::sin(a)), z};
  };
  const Corner axisTop{centre[0], centre[1], top}, axisBase{centre[0], centre[1], base};
  std::vector<Facet> facets;
  for (int s = 0; s < sectors; s++) {
    const Corner ob = at(R, s, base), ob2 = at(R, s + 1, base), ot = at(R, s, top), ot2 = at(R, s + 1, top);
    facets.push_back({ob, ob2, ot2});  // outer wall, out
    facets.push_back({ob, ot2, ot});
    if (r > 0) {
      const Corner ib = at(r, s, base), ib2 = at(r, s + 1, base), it = at(r, s, top), it2 = at(r, s + 1, top);
      facets.push_back({ib, it2, ib2});  // bore wall, into the bore
      facets.push_back({ib, it, it2});
      facets.push_back({ot, ot2, it2});  // top, up
      facets.push_back({ot, it2, it});
      facets.push_back({ob, ib2, ob2});  // bottom, down
      facets.push_back({ob, ib, ib2});
    } else {
      facets.push_back({axisTop, ot, ot2});
      facets.push_back({axisBase, ob2, ob});
    }
  }
  return facets;
}

// A housing-like model of about 10,000 facets on an 80 x 80 mm footprint:
// a floor inside four walls, sixteen bored bosses of several heights and
// two domes, every part a closed shell of its own.
inline std::vector<Facet> housingFacets() {
  std::vector<Facet> facets = boxFacets({0, 0, 0}, {80, 80, 4});
  const auto add = [&](const std::vector<Facet>& part) { facets.insert(facets.end(), part.begin(), part.end()); };
  add(boxFacets({0, 0, 4}, {80, 3, 16}));
  add(boxFacets({0, 77, 4}, {80, 80, 16}));
  add(boxFacets({0, 3, 4}, {3, 77, 16}));
  add(boxFacets({77, 3, 4}, {80, 77, 16}));
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      add(tubeFacets({13.0f + 15 * i, 13.0f + 15 * j}, 4, 8.0f + float((i + 2 * j) % 4) * 2, 4.5f, 1.6f, 64));
  add(hemisphereFacets({28, 28, 4}, 5, 8, 64));
  add(hemisphereFacets({58, 50, 4}, 4, 8, 64));
  return facets;
}

// A triangulation of the facets, corners with equal coordinates shared.
inline std::unique_ptr<CT_Geometry::Triangulation> meshOf(const std::vector<Facet>& facets) {
  auto mesh = std::make_unique<CT_Geometry::Triangulation>();
  std::map<Corner, uint64_t> index;
  const auto vertex = [&](const Corner& c) {
    const auto [at, inserted] = index.emplace(c, mesh->vertices().size());
    if (inserted) mesh->addVertex(CT_Geometry::Point3(c[0], c[1], c[2]));
    return at->second;
  };
  for (const Facet& f : facets) {
    CT_Geometry::Triangle t;
    t.init(vertex(f.a), vertex(f.b), vertex(f.c));
    mesh->addTriangle(t);
  }
  return mesh;
}

// Signed volume enclosed by the mesh (outward facets give a positive value).
inline double meshVolume(const CT_Geometry::Triangulation& mesh) {
  double volume = 0;
  for (const CT_Geometry::Triangle& t : mesh.triangles()) {
    const auto &a = mesh.triangleVertex(t, 0), &b = mesh.triangleVertex(t, 1), &c = mesh.triangleVertex(t, 2);
    volume += CT_Geometry::dot(a, CT_Geometry::cross(b, c)) / 6;
  }
  return volume;
}

}  // namespace qvd::relief_test

// Reads binary and ASCII STL files into a Triangulation, placing every
// vertex with a matrix and merging coincident vertices.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "relief/entity.h"
#include "relief/matrix4.h"
#include "relief/triangulation.h"

namespace qvd::CT_Geometry {

// Vertices closer than this in every coordinate (after the placement) are one.
constexpr double kStlMergeTolerance = 1e-9;

// Checks the ".stl" suffix (any letter case), reads the file and, on success,
// inserts one Triangulation named after the file into the set, with parseStl's
// status. Failures are code 2 with a message; the set is then unchanged.
Status readStl(const std::string& path, EntitySet& set, const Matrix4& transform);

// The suffix check alone.
Status checkStlExtension(const std::string& path);

// The mesh name of a path: the file name up to its first ".".
std::string stlMeshName(const std::string& path);

// Parses the bytes of an STL file, every solid of an ASCII one, into a new
// Triangulation; binary or ASCII and the damage that is read past are decided
// as the 3D view's reader decides them (geode/core/stl_layout.h). On success
// the message holds the warnings, if any; on failure mesh is left null and
// the status says why.
Status parseStl(std::string_view data, const Matrix4& transform, std::unique_ptr<Triangulation>& mesh);

}  // namespace qvd::CT_Geometry

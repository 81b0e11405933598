// Our readers of the mesh formats: OpenMesh's readers cannot be trusted with
// outside files. Each reads from the stream's position; size is the
// number of bytes from there to the end, or -1 when the stream cannot tell.
// Failures are MeshFileError.
#pragma once

#include <istream>

#include "openmesh/mesh_builder.h"

namespace geode {
namespace mesh_detail {

void read_stl(std::istream& in, long long size, MeshBuilder& out);
void read_off(std::istream& in, long long size, MeshBuilder& out);
void read_obj(std::istream& in, MeshBuilder& out);
void read_ply(std::istream& in, long long size, MeshBuilder& out);
void read_om(std::istream& in, long long size, MeshBuilder& out);

}  // namespace mesh_detail
}  // namespace geode

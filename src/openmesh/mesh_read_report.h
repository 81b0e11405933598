// What a mesh read had to change to build a sound mesh from the file.
#pragma once

#include <string>
#include <vector>

namespace geode {

struct MeshReadReport {
  // Faces with fewer than three distinct corners; they are left out.
  int dropped_faces = 0;
  // Faces the kernel refused at a non-manifold edge or vertex; they are
  // added on copies of their corners instead.
  int separated_faces = 0;
  // Vertices with a coordinate that is NaN or infinite; they are kept.
  int nonfinite_vertices = 0;
  // Sentences of the file's reader about damage it read past.
  std::vector<std::string> file_warnings;

  // A sentence for the user, empty when nothing was changed.
  std::string warning() const;
};

}  // namespace geode

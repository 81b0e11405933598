// Ratings of candidate edges between loop vertices, for filling holes.
#pragma once

#include <unordered_map>

#include <OpenMesh/Core/Mesh/Handles.hh>

#include "geode/math/vector.h"

namespace geode {

class TriMesh;

// -1: the edge must not be used; 0 or more: usable, larger is better.
class EdgePriority {
 public:
  virtual ~EdgePriority() = default;
  // The edge is taken: it must not be chosen again.
  virtual void mark_used(OpenMesh::VertexHandle a, OpenMesh::VertexHandle b) = 0;
  virtual double priority(OpenMesh::VertexHandle a, OpenMesh::VertexHandle b) = 0;
};

// Rates each edge once, in either direction, and remembers used edges.
class CachedEdgePriority : public EdgePriority {
 public:
  CachedEdgePriority();
  void mark_used(OpenMesh::VertexHandle a, OpenMesh::VertexHandle b) override;
  double priority(OpenMesh::VertexHandle a, OpenMesh::VertexHandle b) override;

 protected:
  virtual double compute_priority(OpenMesh::VertexHandle a, OpenMesh::VertexHandle b) = 0;

 private:
  std::unordered_map<Vector<int, 2>, double, Hasher> cache_;
};

// Shorter edges rate higher; edges the mesh already has are not usable.
class ShortEdgePriority : public CachedEdgePriority {
 public:
  // The mesh must outlive the priority.
  explicit ShortEdgePriority(const TriMesh& mesh) : mesh_(&mesh) {}

 protected:
  double compute_priority(OpenMesh::VertexHandle a, OpenMesh::VertexHandle b) override;

 private:
  const TriMesh* mesh_;
};

}  // namespace geode

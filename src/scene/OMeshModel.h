// The triangle mesh of a scene node: its pick surface and, for the mesh and
// stock nodes, what they draw. Held by unique ownership.
#pragma once

#include <QString>
#include <vector>

#include "geode/shapes/box.h"
#include "geode/math/frame.h"
#include "geode/shapes/ray.h"
#include "geode/core/ref.h"
#include "geode/math/vector.h"
#include "scene/OPickTree.h"

class OMeshModel {
public:
  // Reads a mesh file (STL, OBJ, OFF, PLY, OM). A missing or unreadable file
  // gives an empty model with errorText() set and one logged warning with
  // the path; the text names no file, the caller names it as the user knows
  // it. The application keeps running and the caller decides what follows.
  // Throws geode::InterruptError when the application quits during the read.
  explicit OMeshModel(const QString& path);
  // An axis-aligned box between the corners.
  OMeshModel(const geode::Vec3& min, const geode::Vec3& max);
  // A capped cylinder of 360 segments from the origin along +X.
  OMeshModel(double radius, double length);
  // Takes a mesh built elsewhere.
  explicit OMeshModel(geode::Ref<geode::TriMesh> mesh);
  ~OMeshModel();

  // After the mesh changed: bounds, the pick tree (which a large mesh has
  // only once it is built aside, see OPickTree) and, unless the faces kept
  // their directions (moved or scaled alike along every axis), the normals.
  void refresh(bool facesTurned = true);

  const geode::TriMesh& mesh() const { return *m_mesh; }
  const geode::Box3& bounds() const { return m_bounds; }
  // Extents of bounds(); 0 for an empty model.
  double sizeX() const;
  double sizeY() const;
  double sizeZ() const;
  // Empty unless the file constructor failed.
  const QString& errorText() const { return m_errorText; }
  // What the file reader read past or changed to build the mesh, as sentences
  // for the user; empty when nothing was.
  const QString& warningText() const { return m_warningText; }

  // Every hit of the ray with the faces, ordered by distance: copies of the
  // ray whose t_max holds the hit distance. O(log n + hits) typically. None
  // while the pick tree is being built.
  std::vector<geode::Ray<geode::Vec3>> intersections(const geode::Ray<geode::Vec3>& ray) const;
  const OPickTree& pickTree() const { return m_pickTree; }

  // These move every vertex, then refresh.
  // Translates so that the lower corner of bounds() lands on p.
  void moveMinCornerTo(const geode::Vec3& p);
  // The rigid frame, then the lower corner to the origin.
  void transform(const geode::Frame3& frame);
  // About the origin, then the lower corner to the origin.
  void scale(double s);

private:
  void moveMinCornerToOrigin();

  geode::Ref<geode::TriMesh> m_mesh;
  OPickTree m_pickTree;
  geode::Box3 m_bounds;
  QString m_errorText;
  QString m_warningText;
};

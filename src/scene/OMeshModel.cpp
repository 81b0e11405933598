/*
 * Loads or builds a triangle mesh and keeps the data derived from it in step: bounds, pick tree
 * and normals. Every constructor and every public operation that moves vertices ends in refresh,
 * which derives them anew. The sizes and the ray hits read that derived data, not the mesh, so a
 * change without a refresh would leave them stale.
 */
#include "scene/OMeshModel.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

#include "geode/core/error.h"
#include "geode/core/parallel.h"
#include "geode/trees/simplex_tree.h"
#include "openmesh/tri_mesh.h"

using geode::Vec3;

namespace {

// Each face's normal is its own: parts of a large mesh run on the cores.
void updateFaceNormals(geode::TriMesh& mesh) {
  const int64_t faces = int64_t(mesh.n_faces());
  // One part per 16384 faces, between 1 and 64: 1000 faces give 1 part, 100000 give 6, and from
  // 1048576 on there are 64.
  const size_t parts = size_t(std::clamp<int64_t>(faces / 16384, 1, 64));
  geode::parallel_map(parts, [&mesh, faces, parts](size_t p) {
    // A part ends exactly where the next begins, so no face is missed or done twice: with 100000
    // faces in 6 parts, part 0 ends before face 16666 and part 1 starts there. The products are
    // 64-bit because faces times parts can exceed an int.
    for (int64_t f = faces * int64_t(p) / int64_t(parts); f < faces * int64_t(p + 1) / int64_t(parts); f++) {
      const geode::TriMesh::FaceHandle face{int(f)};
      if (!mesh.status(face).deleted()) mesh.set_normal(face, mesh.calc_face_normal(face));
    }
    return char(0);
  });
}

}  // namespace

OMeshModel::OMeshModel(const QString& path) : m_mesh(geode::new_<geode::TriMesh>()) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  if (!QFileInfo::exists(path)) {
    m_errorText = QStringLiteral("The mesh file doesn't exist");
  } else {
    try {
      // The search-path prefix ("stl:") is Qt's; the reader needs the real path.
      m_warningText = QString::fromStdString(m_mesh->read(QFile::encodeName(absolute).toStdString()).warning());
    } catch (const geode::InterruptError&) {
      // This must come before the general handlers, which would report an interrupted read as an
      // unreadable file.
      throw;
    } catch (const std::exception&) {
      m_errorText = QStringLiteral("The mesh file could not be opened");
    } catch (...) {
      m_errorText = QStringLiteral("The mesh file could not be opened");
    }
    // A failed read may leave part of a mesh behind.
    if (!m_errorText.isEmpty()) m_mesh = geode::new_<geode::TriMesh>();
  }
  if (!m_errorText.isEmpty()) qWarning().noquote() << m_errorText + QStringLiteral(": ") + absolute;
  refresh();
}

OMeshModel::OMeshModel(const Vec3& min, const Vec3& max) : m_mesh(geode::new_<geode::TriMesh>()) {
  m_mesh->add_box(min, max);
  refresh();
}

OMeshModel::OMeshModel(double radius, double length) : m_mesh(geode::new_<geode::TriMesh>()) {
  m_mesh->add_cylinder(Vec3(0, 0, 0), Vec3(length, 0, 0), radius, radius, 360, true);
  refresh();
}

OMeshModel::OMeshModel(geode::Ref<geode::TriMesh> mesh) : m_mesh(std::move(mesh)) { refresh(); }

OMeshModel::~OMeshModel() = default;

void OMeshModel::refresh(bool facesTurned) {
  m_bounds = m_mesh->bounding_box();
  m_pickTree.rebuild(*m_mesh);
  // Moving or evenly scaling a mesh leaves its face normals valid, so they are reused; a mesh that
  // has none yet gets them whatever the argument says.
  if (!facesTurned && m_mesh->has_face_normals()) return;
  if (!m_mesh->has_face_normals()) m_mesh->request_face_normals();
  updateFaceNormals(*m_mesh);
  // Vertex normals are built from the face normals, so they are updated after them.
  if (m_mesh->has_vertex_normals()) m_mesh->update_vertex_normals();
}

double OMeshModel::sizeX() const { return m_bounds.empty() ? 0 : std::abs(m_bounds.max.x - m_bounds.min.x); }
double OMeshModel::sizeY() const { return m_bounds.empty() ? 0 : std::abs(m_bounds.max.y - m_bounds.min.y); }
double OMeshModel::sizeZ() const { return m_bounds.empty() ? 0 : std::abs(m_bounds.max.z - m_bounds.min.z); }

std::vector<geode::Ray<Vec3>> OMeshModel::intersections(const geode::Ray<Vec3>& ray) const {
  std::vector<geode::Ray<Vec3>> hits;
  const auto tree = m_pickTree.tree();
  if (!tree) return hits;
  for (const auto& hit : tree->intersections(ray, 0)) {
    geode::Ray<Vec3> copy = ray;
    // Only the distance is kept from the hit; origin and direction stay those of the query ray.
    copy.t_max = hit.x;
    hits.push_back(copy);
  }
  return hits;
}

void OMeshModel::moveMinCornerTo(const Vec3& p) {
  // The shift is measured from the bounds of the last refresh: a lower corner at x = 2 sent to x =
  // 5 moves every vertex by 3.
  if (!m_bounds.empty()) m_mesh->translate(p - m_bounds.min);
  refresh(false);
}

void OMeshModel::moveMinCornerToOrigin() {
  // The box is computed afresh because m_bounds still describes the mesh before the caller's
  // transform or scale. The caller refreshes afterwards.
  const geode::Box3 box = m_mesh->bounding_box();
  if (!box.empty()) m_mesh->translate(-box.min);
}

void OMeshModel::transform(const geode::Frame3& frame) {
  m_mesh->transform(frame);
  moveMinCornerToOrigin();
  refresh();
}

void OMeshModel::scale(double s) {
  m_mesh->scale(s, Vec3(0, 0, 0));
  moveMinCornerToOrigin();
  // A uniform scale keeps every face's direction, unless it flattens them.
  refresh(!(s != 0 && std::isfinite(s)));
}

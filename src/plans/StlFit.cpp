/*
 * Measures an STL model and finds the scale that fits it to the stock. The extents of the turned
 * vertices and the room on the stock give a factor, which is clamped to the plan's scale limits.
 * StlFitRule keeps the last scale it chose and yields a value only when that changes.
 */
#include "plans/StlFit.h"

#include <QFile>
#include <algorithm>
#include <limits>
#include <memory>
#include <string_view>

#include "machine/OMillStock.h"
#include "plans/OPlan.h"
#include "plans/OSTLPlan.h"
#include "geode/math/rotation.h"
#include "geode/shapes/box.h"
#include "relief/stl_reader.h"

namespace {

double stlScaleFit(const geode::Vec3& room, const geode::Vec3& modelSize) {
  // When the factor lies below the minimum scale, the clamped model is still larger than the room.
  return std::clamp(stlFitFactor(room, modelSize), OSTLPlan::kMinimumScale, OSTLPlan::kMaximumScale);
}

}  // namespace

bool isStlFile(const QUrl& url) { return OPlan::canImportUrl(url) == 5; }

geode::Vec3 stlStockRoom(const OPlan& plan) {
  const OMillStock* stock = plan.parentStock();
  const geode::Vec3 size = stock ? stock->size() : geode::Vec3();
  const geode::Vec3 offset = plan.modelOffset();
  return geode::Vec3(size.x - offset.x, size.y - offset.y, size.z);
}

double stlFitFactor(const geode::Vec3& room, const geode::Vec3& modelSize) {
  // Room 100 x 50 x 20 and model 50 x 50 x 40 give 2, 1 and 0.5, so Z decides with 0.5.
  return double(std::min({float(room.z / modelSize.z), float(room.y / modelSize.y), float(room.x / modelSize.x)}));
}

StlFitRule::StlFitRule(const geode::Vec3& modelSize, const geode::Vec3& room)
    : m_scale(stlScaleFit(room, modelSize)) {}

std::optional<double> StlFitRule::stockChanged(const geode::Vec3& modelSize, const geode::Vec3& room) {
  const double fit = stlScaleFit(room, modelSize);
  // At scale 0.5, a later fit of 0.8 gives none and one of 0.3 gives 0.3.
  if (m_refitted)
    return fit < m_scale ? take(fit) : std::nullopt;
  // Set before take, so the first change is used up even when the fit comes out the same.
  m_refitted = true;
  return take(fit);
}

// Leaves m_refitted alone, so the first stock change after a turn can still enlarge the model.
std::optional<double> StlFitRule::turned(const geode::Vec3& modelSize, const geode::Vec3& room) {
  const double fit = stlScaleFit(room, modelSize);
  return fit < m_scale ? take(fit) : std::nullopt;
}

std::optional<double> StlFitRule::take(double scale) {
  if (scale == m_scale)
    return std::nullopt;
  m_scale = scale;
  return scale;
}

geode::Vec3 stlModelSize(const std::vector<geode::Vec3>& points, const QQuaternion& turn) {
  if (points.empty())
    return {};
  const auto rotation = geode::Rotation<geode::Vec3>::from_quaternion(
      geode::Vector<double, 4>(turn.scalar(), turn.x(), turn.y(), turn.z()));
  const bool turned = !turn.isIdentity();
  geode::Box3 box;
  for (const geode::Vec3& p : points)
    box.enlarge(turned ? rotation * p : p);
  return box.max - box.min;
}

std::optional<std::vector<geode::Vec3>> readStlVertices(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return std::nullopt;
  const QByteArray data = file.readAll();
  std::unique_ptr<qvd::CT_Geometry::Triangulation> mesh;
  const qvd::CT_Geometry::Status status = qvd::CT_Geometry::parseStl(
      std::string_view(data.constData(), size_t(data.size())), qvd::CT_Geometry::Matrix4::identity(), mesh);
  // Content that does not parse gives none, but a mesh without vertices gives an empty vector.
  if (!status.ok() || !mesh)
    return std::nullopt;
  std::vector<geode::Vec3> vertices;
  vertices.reserve(mesh->vertices().size());
  for (const qvd::CT_Geometry::Point3& p : mesh->vertices())
    vertices.emplace_back(p.x, p.y, p.z);
  return vertices;
}

// The fit of an STL model to the stock: the scale at which it fills the room
// the stock leaves it, and the rule by which each STL plan keeps its model
// fitted.
#pragma once

#include <QQuaternion>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

#include "geode/math/vector.h"

class OPlan;

// Whether the plan's file is an STL model (its suffix "stl" in any case).
bool isStlFile(const QUrl& url);

// The room left for the plan's model: the parent stock's size less the
// model offset along X and Y, and the whole stock thickness. Zero without a
// stock.
geode::Vec3 stlStockRoom(const OPlan& plan);

// The smallest of room / model size over the three axes, each quotient
// rounded to single precision before they are compared. An axis of zero
// model size gives infinity and so never decides.
double stlFitFactor(const geode::Vec3& room, const geode::Vec3& modelSize);

// One STL plan's scale as the stock and the model's turn change. Sizes are
// the model's own, unscaled, turned as the plan turns it. Each step gives
// the scale to hand the plan, or none to keep it; a plan keeps a scale the
// user typed whatever it is handed, and then nothing the rule hands it
// matters.
class StlFitRule {
 public:
  // On opening: the fit within the STL plan's scale limits.
  StlFitRule(const geode::Vec3& modelSize, const geode::Vec3& room);
  double scale() const { return m_scale; }
  // The first stock change fits the model again from its own size; later
  // ones only shrink a model that would stand out of the stock.
  std::optional<double> stockChanged(const geode::Vec3& modelSize, const geode::Vec3& room);
  // A turn shrinks a model that would stand out of the stock.
  std::optional<double> turned(const geode::Vec3& modelSize, const geode::Vec3& room);

 private:
  std::optional<double> take(double scale);

  double m_scale;
  bool m_refitted = false;
};

// The extents of the points, turned about the origin, along X, Y and Z; zero
// for none. O(points).
geode::Vec3 stlModelSize(const std::vector<geode::Vec3>& points, const QQuaternion& turn = {});

// The vertices of the STL file at the path, as the relief engine reads
// them; none when the file cannot be read. Reads the whole file: O(size).
std::optional<std::vector<geode::Vec3>> readStlVertices(const QString& path);

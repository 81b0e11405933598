// The fit of an STL model to the stock: the scale at which it fills the room
// the stock leaves it, as the 3D view fits its preview and as the plan is
// fitted without the view.
#pragma once

#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

#include "geode/math/vector.h"

class OPlan;

// Whether the plan's file is an STL model (its name ends in "stl" or "STL").
bool isStlFile(const QUrl& url);

// The room left for the plan's model: the parent stock's size less the
// model offset along X and Y, and the whole stock thickness. Zero without a
// stock.
geode::Vec3 stlStockRoom(const OPlan& plan);

// The smallest of room / model size over the three axes, each quotient
// rounded to single precision before they are compared. An axis of zero
// model size gives infinity and so never decides.
double stlFitFactor(const geode::Vec3& room, const geode::Vec3& modelSize);

// The extents of the points along X, Y and Z; zero for none.
geode::Vec3 stlModelSize(const std::vector<geode::Vec3>& points);

// The vertices of the STL file at the path, as the relief engine reads
// them; none when the file cannot be read. Reads the whole file: O(size).
std::optional<std::vector<geode::Vec3>> readStlVertices(const QString& path);

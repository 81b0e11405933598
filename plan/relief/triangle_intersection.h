// Moeller's triangle-triangle intersection tests (1997) in double precision.
#pragma once

#include "relief/point3.h"

namespace qvd::CT_Geometry {

// True when the triangles F and G intersect, coplanar overlaps included
// (division-free form).
bool intersectTriangles(const Point3& f0, const Point3& f1, const Point3& f2, const Point3& g0, const Point3& g1,
                        const Point3& g2);

// True when the triangles cross; p and q are then the ends of the crossing
// segment, p at its lower end along the projection axis. Coplanar pairs are
// never reported. On false p and q are not written.
bool intersectTriangles(const Point3& f0, const Point3& f1, const Point3& f2, const Point3& g0, const Point3& g1,
                        const Point3& g2, Point3& p, Point3& q);

}  // namespace qvd::CT_Geometry

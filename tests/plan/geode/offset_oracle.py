#!/usr/bin/env python3
"""Offsets of flattened regions and paths with shapely's buffer, as an
independent check of the exact offsets.

Reads cases from the file named on the command line:
    case <name> <distance> <resolution> closed|open <tolerance>
    I <points> x y x y ...    one ring of the input region, or one input path
    O <points> x y x y ...    one ring of the offset to check
The input region is the area inside an odd number of its rings (the rings
of a valid region do not cross); the input paths are buffered one by one and
united. Prints per case "<name> <distance> <area>": the Hausdorff distance of
the two offsets as sets when growing, of their complements when shrinking
(the side that moves no more than the input does), or 0 when it is within
the tolerance; and the area of their symmetric difference.
"""
import sys
from functools import reduce

import numpy
from shapely import vectorized
from shapely.geometry import LineString, Point, Polygon, box
from shapely.ops import unary_union
from shapely.validation import make_valid


def points(values):
    return list(zip(values[0::2], values[1::2]))


def valid(geometry):
    """The polygons of a geometry, mended where flattening made a ring touch
    itself (make_valid can leave lines and points where area vanished)."""
    geometry = make_valid(geometry)
    parts = getattr(geometry, "geoms", [geometry])
    return unary_union([p for p in parts if p.geom_type in ("Polygon", "MultiPolygon")])


def union(geometry):
    """The union of the parts of a geometry: buffer can return parts that
    overlap where a hole closes."""
    return unary_union([valid(p) for p in getattr(geometry, "geoms", [geometry])])


def parity(rings):
    polygons = [valid(Polygon(r)) for r in rings if len(r) >= 3]
    return reduce(lambda a, b: valid(a.symmetric_difference(b)), polygons, Polygon())


def path(p):
    return Point(p[0]) if len(set(p)) == 1 else LineString(p)


def rings(geometry):
    boundary = geometry.boundary
    return [numpy.array(line.coords) for line in getattr(boundary, "geoms", [boundary])]


def outside_distance(a, b, tolerance):
    """The largest distance of a vertex of a's boundary from region b, or 0
    when each is within the tolerance."""
    p = numpy.concatenate(rings(a))
    p = p[~vectorized.contains(b.buffer(tolerance, resolution=4), p[:, 0], p[:, 1])]
    if not len(p):
        return 0.0
    s0 = numpy.concatenate([r[:-1] for r in rings(b)])
    s1 = numpy.concatenate([r[1:] for r in rings(b)])
    u = s1 - s0
    uu = numpy.maximum((u * u).sum(1), 1e-300)
    w = p[:, None, :] - s0[None, :, :]
    t = numpy.clip((w * u[None]).sum(2) / uu[None], 0, 1)
    d = w - t[:, :, None] * u[None]
    return float(numpy.sqrt((d * d).sum(2).min(1)).max())


def set_distance(a, b, tolerance):
    """The Hausdorff distance of two regions as sets, sampled at their
    vertices, or 0 when it is within the tolerance."""
    if a.is_empty and b.is_empty:
        return 0.0
    if a.is_empty or b.is_empty:
        x0, y0, x1, y1 = (b if a.is_empty else a).bounds
        return max(x1 - x0, y1 - y0)
    return max(outside_distance(a, b, tolerance), outside_distance(b, a, tolerance))


def main(name):
    cases = []
    with open(name) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == "case":
                cases.append((words[1], float(words[2]), int(words[3]), words[4], float(words[5]), [], []))
            else:
                cases[-1][5 if words[0] == "I" else 6].append(points([float(w) for w in words[2:]]))
    for name, d, resolution, kind, tolerance, given, offset in cases:
        if kind == "closed":
            expected = union(parity(given).buffer(d, resolution=resolution))
        else:
            expected = union(unary_union([path(p).buffer(d, resolution=resolution) for p in given]))
        ours = parity(offset)
        if d < 0:  # complements, in a frame around both
            both = unary_union([expected, ours])
            frame = box(*both.bounds).buffer(1 + abs(d), join_style=2) if not both.is_empty else Polygon()
            expected, ours = frame.difference(expected), frame.difference(ours)
        print(name, repr(set_distance(expected, ours, tolerance)), repr(expected.symmetric_difference(ours).area))


if __name__ == "__main__":
    main(sys.argv[1])

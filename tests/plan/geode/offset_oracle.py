#!/usr/bin/env python3
"""Offsets of flattened regions and paths with shapely's buffer, as an
independent check of the exact offsets.

Reads cases from the file named on the command line:
    case <name> <distance> <resolution> closed|open <near> <far>
    I <points> x y x y ...    one ring of the input region, or one input path
    O <points> x y x y ...    one ring of the offset to check
The input region is the area inside an odd number of its rings (the rings
of a valid region do not cross); the input paths are buffered one by one and
united. Prints per case "<name> <near> <far> <area>":
  near: the Hausdorff distance of the two offsets as sets when growing, of
        their complements when shrinking (it changes by no more than the
        input does), or 0 when it is within the case's near tolerance;
  far:  the same for the other side (complements when growing, sets when
        shrinking, which change more where boundaries meet at sharp
        corners), or 0 when within the far tolerance;
  area: the area of their symmetric difference.
"""
import sys
from functools import reduce

import numpy
from shapely import vectorized
from shapely.geometry import LineString, Point, Polygon, box
from shapely.ops import unary_union


def points(values):
    return list(zip(values[0::2], values[1::2]))


def parity(rings):
    polygons = [Polygon(r) for r in rings if len(r) >= 3]
    return reduce(lambda a, b: a.symmetric_difference(b), polygons, Polygon())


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
                cases.append((words[1], float(words[2]), int(words[3]), words[4], float(words[5]), float(words[6]), [], []))
            else:
                cases[-1][6 if words[0] == "I" else 7].append(points([float(w) for w in words[2:]]))
    for name, d, resolution, kind, near_tolerance, far_tolerance, given, offset in cases:
        if kind == "closed":
            expected = parity(given).buffer(d, resolution=resolution)
        else:
            expected = unary_union([path(p).buffer(d, resolution=resolution) for p in given])
        ours = parity(offset)
        both = unary_union([expected, ours])
        frame = box(*both.bounds).buffer(1 + abs(d), join_style=2) if not both.is_empty else Polygon()
        sets_tolerance, complements_tolerance = (near_tolerance, far_tolerance) if d > 0 else (far_tolerance, near_tolerance)
        sets = set_distance(expected, ours, sets_tolerance)
        complements = set_distance(frame.difference(expected), frame.difference(ours), complements_tolerance)
        near, far = (sets, complements) if d > 0 else (complements, sets)
        print(name, repr(near), repr(far), repr(expected.symmetric_difference(ours).area))


if __name__ == "__main__":
    main(sys.argv[1])

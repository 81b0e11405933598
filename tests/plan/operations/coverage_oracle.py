#!/usr/bin/env python3
"""Area a pocket's cuts leave in the reach of its smallest tool, computed with
shapely as an independent check of the clearing rings.

Reads cases from the file named on the command line:
    case <name> <radius> <margin>
    G <points> x y x y ...            one ring of the pocket's region
    U <points> x y x y ...            one ring of the region reported uncleared
    C <radius> <points> x y x y ...   one cut of a tool of that radius
A region is the area inside an odd number of its rings. The reach is the
region opened by radius + margin (shrunk by it, grown back by radius): what a
tool of that radius can sweep, less a margin for flattening. Prints per case
"<name> <missed> <reported>": the area of the reach that no cut swept, and the
area of the reach within the reported uncleared region.
"""
import sys
from functools import reduce

from shapely.geometry import MultiLineString, Polygon
from shapely.ops import unary_union
from shapely.validation import make_valid

RESOLUTION = 32


def points(values):
    return list(zip(values[0::2], values[1::2]))


def parity(rings):
    polygons = [make_valid(Polygon(r)) for r in rings if len(r) >= 3]
    return reduce(lambda a, b: make_valid(a.symmetric_difference(b)), polygons, Polygon())


def report(case):
    if case is None:
        return
    name, radius, margin, region, uncleared, cuts = case
    reach = parity(region).buffer(-(radius + margin), RESOLUTION).buffer(radius, RESOLUTION)
    swept = unary_union([MultiLineString(lines).buffer(r, RESOLUTION) for r, lines in cuts.items()])
    missed = reach.difference(swept).area
    reported = reach.intersection(parity(uncleared)).area
    print(f"{name} {missed:.9f} {reported:.9f}")


def main():
    case = None
    with open(sys.argv[1]) as lines:
        for line in lines:
            words = line.split()
            if not words:
                continue
            if words[0] == "case":
                report(case)
                case = (words[1], float(words[2]), float(words[3]), [], [], {})
            elif words[0] == "G":
                case[3].append(points([float(v) for v in words[2:]]))
            elif words[0] == "U":
                case[4].append(points([float(v) for v in words[2:]]))
            elif words[0] == "C":
                p = points([float(v) for v in words[3:]])
                if len(set(p)) > 1:
                    case[5].setdefault(float(words[1]), []).append(p)
    report(case)


if __name__ == "__main__":
    main()

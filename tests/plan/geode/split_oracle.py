#!/usr/bin/env python3
"""Areas of region operations on flattened regions, with shapely, as an
independent check of the exact region operations.

Reads cases from the file named on the command line:
    case <name> <op>          op: union, intersection, difference, xor
    A <points> x y x y ...    one simple polygon of operand A (repeat)
    B <points> x y x y ...    one simple polygon of operand B (repeat)
and prints "<name> <area>" per case: the union of all polygons of A and B
for "union", otherwise the operation applied to the unions of A and of B.
"""
import sys

from shapely.geometry import Polygon
from shapely.ops import unary_union


def main(path):
    cases = []
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == "case":
                cases.append((words[1], words[2], [], []))
            else:
                values = [float(w) for w in words[2:]]
                polygon = Polygon(list(zip(values[0::2], values[1::2])))
                cases[-1][2 if words[0] == "A" else 3].append(polygon)
    for name, op, a, b in cases:
        ua, ub = unary_union(a), unary_union(b)
        if op == "union":
            result = unary_union([ua, ub])
        elif op == "intersection":
            result = ua.intersection(ub)
        elif op == "difference":
            result = ua.difference(ub)
        else:
            result = ua.symmetric_difference(ub)
        print(name, repr(result.area))


if __name__ == "__main__":
    main(sys.argv[1])

#!/usr/bin/env python3
"""Copper left joining two nets after a board side's cuts, computed with
shapely as an independent check of the trace planner.

Reads from the file named on the command line:
    B <points> x y x y ...            one ring of the board area
    T <points> x y x y ...            one ring of the copper traces
    K <points> x y x y ...            one ring of the traces on the board
    U <points> x y x y ...            one ring of the region reported unisolated
    C <radius> <points> x y x y ...   one cut of a tool of that radius
and, as the second argument, the tolerance. A region is the area inside an
odd number of its rings; each connected piece of the traces is a net. Prints
"<bridges> <bridges_outside_reported> <gouges>": the number of pieces of the
board left by the cuts that touch two or more nets, the same once the
reported unisolated region is taken away too, and the number of cuts whose
track comes closer to the traces on the board than their radius less the tolerance.
"""
import sys

from shapely.geometry import LineString, Point
from shapely.ops import unary_union

from coverage_oracle import RESOLUTION, parity, points
# Pieces joined by less than twice this are apart: where the tools' discs
# meet, their flattened, fitted tracks leave slivers of about this width.
HAIRLINE = 5e-3


def pieces(geometry):
    return list(getattr(geometry, "geoms", [geometry]))


def bridges(left, nets):
    count = 0
    for piece in pieces(left.buffer(-HAIRLINE, RESOLUTION)):
        touched = sum(1 for net in nets if piece.intersects(net))
        count += touched >= 2
    return count


def main():
    tolerance = float(sys.argv[2])
    board, traces, kept, reported, sweeps, tracks = [], [], [], [], [], []
    with open(sys.argv[1]) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "C":
                radius, values = float(w[1]), [float(v) for v in w[3:]]
                track = points(values)
                shape = Point(track[0]) if len(track) == 1 else LineString(track)
                sweeps.append(shape.buffer(radius, RESOLUTION))
                tracks.append((radius, shape))
            else:
                ring = points([float(v) for v in w[2:]])
                {"B": board, "T": traces, "K": kept, "U": reported}[w[0]].append(ring)
    board_area = parity(board)
    copper = parity(traces)
    nets = [net.buffer(-HAIRLINE, RESOLUTION) for net in pieces(copper)]
    left = board_area.difference(unary_union(sweeps))
    on_board = parity(kept)
    gouges = sum(1 for radius, track in tracks if track.distance(on_board) < radius - tolerance)
    print(bridges(left, nets), bridges(left.difference(parity(reported)), nets), gouges)


if __name__ == "__main__":
    main()

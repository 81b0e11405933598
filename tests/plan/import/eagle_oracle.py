#!/usr/bin/python3
"""An independent oracle for the EAGLE board geometry, written on shapely.

Reads a board file and prints the areas of the four regions, one per line:
"outline A", "top A", "bottom A", "holes A". Arcs are flattened finely, so the
areas agree with the exact ones within about 1e-4 of a square millimetre per
arc. Covers what the test boards use: wires (straight and curved), pads of
every shape, SMDs with roundness, vias, circles, rectangles, holes, rank-0
polygons and element placement with rotation and mirroring.
"""
import math
import sys
import xml.etree.ElementTree as ET

from shapely import affinity
from shapely.geometry import LineString, MultiPolygon, Point, Polygon, box
from shapely.ops import polygonize, unary_union

SEGMENTS = 1024  # points per full circle
QUAD = SEGMENTS // 4


def num(node, name, default=float("nan")):
    text = node.get(name)
    return float(text) if text not in (None, "") else default


def rot(node):
    text = node.get("rot") or ""
    mirror = False
    if text.startswith("S"):
        text = text[1:]
    if text.startswith("M"):
        mirror, text = True, text[1:]
    angle = float(text[1:]) if text.startswith("R") else 0.0
    return mirror, angle


def arc_points(x1, y1, x2, y2, degrees):
    """Points from (x1, y1) to (x2, y2) along an arc sweeping `degrees`."""
    if not degrees:
        return [(x1, y1), (x2, y2)]
    sweep = math.radians(degrees)
    chord = math.hypot(x2 - x1, y2 - y1)
    radius = chord / (2 * math.sin(abs(sweep) / 2))
    mx, my = (x1 + x2) / 2, (y1 + y2) / 2
    ux, uy = (x2 - x1) / chord, (y2 - y1) / chord
    # The centre lies left of the chord for a counter-clockwise sweep below 180 degrees.
    h = radius * math.cos(sweep / 2)
    side = 1 if degrees > 0 else -1
    cx, cy = mx - side * uy * h, my + side * ux * h
    a0 = math.atan2(y1 - cy, x1 - cx)
    n = max(2, int(abs(sweep) / (2 * math.pi) * SEGMENTS * 4))
    return [(cx + radius * math.cos(a0 + sweep * i / n), cy + radius * math.sin(a0 + sweep * i / n)) for i in range(n + 1)]


def wire_shape(w):
    width = num(w, "width")
    points = arc_points(num(w, "x1"), num(w, "y1"), num(w, "x2"), num(w, "y2"), num(w, "curve", 0))
    cap = 2 if (w.get("curve") not in (None, "", "0") and w.get("cap") == "flat") else 1
    if points[0] == points[-1] and len(points) == 2:
        return Point(points[0]).buffer(width / 2, QUAD)
    return LineString(points).buffer(width / 2, QUAD, cap_style=cap)


def place(shape, mirror, angle, x, y):
    shape = affinity.rotate(shape, angle, origin=(0, 0))
    if mirror:
        shape = affinity.scale(shape, -1, 1, origin=(0, 0))
    return affinity.translate(shape, x, y)


class Rules:
    def __init__(self, board):
        self.params = {}
        for p in board.iter("param"):
            self.params[p.get("name")] = p.get("value") or ""

    def value(self, name, default):
        text = self.params.get(name)
        if not text:
            return default
        factor = 0.0254 if "mil" in text else 1
        digits = ""
        for c in text:
            if c in "0123456789.-+eE":
                digits += c
            else:
                break
        return float(digits) * factor if digits else default


def copper_diameter(drill, diameter, lo, hi, ratio):
    restring = max(lo, min(hi, ratio * drill))
    return max(diameter, drill + 2 * restring)


def shape_of(kind, size, elongation):
    r = size / 2
    if kind == "square":
        return box(-r, -r, r, r)
    if kind == "octagon":
        m = r / (1 + math.sqrt(2))
        return Polygon([(r, m), (m, r), (-m, r), (-r, m), (-r, -m), (-m, -r), (m, -r), (r, -m)])
    if kind == "long":
        h = r * elongation / 100
        return LineString([(-h, 0), (h, 0)]).buffer(r, QUAD)
    if kind == "offset":
        return LineString([(0, 0), (r * elongation / 50, 0)]).buffer(r, QUAD)
    return Point(0, 0).buffer(r, QUAD)


def pad_shape(pad, rules, bottom):
    side = "Bottom" if bottom else "Top"
    drill = num(pad, "drill")
    size = copper_diameter(drill, num(pad, "diameter", 0), rules.value("rlMinPad" + side, 0.254),
                           rules.value("rlMaxPad" + side, 0.508), rules.value("rvPad" + side, 0.25))
    shape = shape_of(pad.get("shape") or "round", size, 100)
    _, angle = rot(pad)
    return affinity.translate(affinity.rotate(shape, angle, origin=(0, 0)), num(pad, "x"), num(pad, "y"))


def smd_shape(smd):
    dx, dy, roundness = num(smd, "dx"), num(smd, "dy"), num(smd, "roundness", 0)
    o = roundness * min(dx, dy) / 200
    shape = box(-dx / 2 + o, -dy / 2 + o, dx / 2 - o, dy / 2 - o)
    if o > 0:
        shape = shape.buffer(o, QUAD)
    _, angle = rot(smd)
    return affinity.translate(affinity.rotate(shape, angle, origin=(0, 0)), num(smd, "x"), num(smd, "y"))


def smd_side(smd, element_mirror):
    own_mirror, _ = rot(smd)
    side = 0 if smd.get("layer") == "1" else 1 if smd.get("layer") == "16" else None
    if side is not None and element_mirror != own_mirror:
        side = 1 - side
    return side


def via_shape(via, rules):
    size = copper_diameter(num(via, "drill"), num(via, "diameter", 0), rules.value("rlMinViaOuter", 0.2032),
                           rules.value("rlMaxViaOuter", 0.508), rules.value("rvViaOuter", 0.25))
    return affinity.translate(shape_of(via.get("shape") or "round", size, 100), num(via, "x"), num(via, "y"))


def circle_shape(c):
    x, y, r, w = num(c, "x"), num(c, "y"), num(c, "radius"), num(c, "width")
    outer = Point(x, y).buffer(r + w / 2, SEGMENTS)
    if w > 0 and r - w / 2 > 0:
        return outer.difference(Point(x, y).buffer(r - w / 2, SEGMENTS))
    return outer


def rectangle_shape(rect):
    x1, y1, x2, y2 = num(rect, "x1"), num(rect, "y1"), num(rect, "x2"), num(rect, "y2")
    _, angle = rot(rect)
    return affinity.rotate(box(min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2)), angle)


def polygon_shape(poly):
    points = []
    vertices = poly.findall("vertex")
    for i, v in enumerate(vertices):
        n = vertices[(i + 1) % len(vertices)]
        points += arc_points(num(v, "x"), num(v, "y"), num(n, "x"), num(n, "y"), num(v, "curve", 0))[:-1]
    shape = Polygon(points)
    width = num(poly, "width")
    return shape.buffer(width / 2, QUAD) if width > 0 else shape


def parity(polygons):
    result = Polygon()
    for p in polygons:
        result = result.symmetric_difference(p)
    return result


def board_areas(path):
    root = ET.parse(path).getroot()
    board = root.find("drawing").find("board")
    rules = Rules(board)
    packages = {}
    for library in board.iter("library"):
        for package in library.iter("package"):
            packages[(library.get("name"), package.get("name"))] = package
    elements = {e.get("name"): e for e in board.iter("element")}
    connected = {(c.get("element"), c.get("pad")) for c in board.iter("contactref")}

    def layer(node):
        return int(node.get("layer") or 0)

    outline_closed, outline_lines, holes = [], [], []
    copper = {0: [], 1: []}
    side_layers = {0: (1, 17, 18), 1: (16, 17, 18)}
    plain = board.find("plain")

    def items(group, placement, mirror_layers):
        mirror = placement[0]

        def add_copper(lay, shape, mapped_always=False):
            mapped = {1: 16, 16: 1}.get(lay, lay) if mirror and (mirror_layers or mapped_always) else lay
            for side in (0, 1):
                if mapped in side_layers[side]:
                    copper[side].append(place(shape, *placement))

        for w in group.findall("wire"):
            lay = layer(w)
            if lay == 20:
                outline_lines.append(place(LineString(arc_points(num(w, "x1"), num(w, "y1"), num(w, "x2"),
                                                                 num(w, "y2"), num(w, "curve", 0))), *placement))
            if 44 <= lay <= 46:
                holes.append(place(wire_shape(w), *placement))
            add_copper(lay, wire_shape(w))
        for c in group.findall("circle"):
            if layer(c) == 20:
                outline_closed.append(place(circle_shape(c), *placement))
            add_copper(layer(c), circle_shape(c))
        for r in group.findall("rectangle"):
            add_copper(layer(r), rectangle_shape(r))
        for p in group.findall("polygon"):
            if int(p.get("rank") or 0) == 0:
                add_copper(layer(p), polygon_shape(p), mapped_always=True)
        for h in group.findall("hole"):
            holes.append(place(Point(num(h, "x"), num(h, "y")).buffer(num(h, "drill") / 2, SEGMENTS), *placement))

    identity = (False, 0.0, 0.0, 0.0)
    items(plain, identity, False)
    drawn = set()
    for signal in board.iter("signal"):
        for ref in signal.findall("contactref"):
            key = (ref.get("element"), ref.get("pad"))
            element = elements.get(key[0])
            package = element is not None and packages.get((element.get("library"), element.get("package")))
            if not package or key in drawn:
                continue
            drawn.add(key)
            mirror, angle = rot(element)
            placement = (mirror, angle, num(element, "x"), num(element, "y"))
            for pad in package.findall("pad"):
                if pad.get("name") == key[1]:
                    holes.append(place(Point(num(pad, "x"), num(pad, "y")).buffer(num(pad, "drill") / 2, SEGMENTS),
                                       *placement))
                    for side in (0, 1):
                        copper[side].append(place(pad_shape(pad, rules, side == 1), *placement))
            for smd in package.findall("smd"):
                if smd.get("name") == key[1]:
                    side = smd_side(smd, mirror)
                    if side is not None:
                        copper[side].append(place(smd_shape(smd), *placement))
        items(signal, identity, False)
        for via in signal.findall("via"):
            holes.append(Point(num(via, "x"), num(via, "y")).buffer(num(via, "drill") / 2, SEGMENTS))
            for side in (0, 1):
                copper[side].append(via_shape(via, rules))
    for name, element in elements.items():
        package = packages.get((element.get("library"), element.get("package")))
        if package is None:
            continue
        mirror, angle = rot(element)
        placement = (mirror, angle, num(element, "x"), num(element, "y"))
        items(package, placement, True)
        for pad in package.findall("pad"):
            if (name, pad.get("name")) in connected:
                continue
            holes.append(place(Point(num(pad, "x"), num(pad, "y")).buffer(num(pad, "drill") / 2, SEGMENTS),
                               *placement))
            for side in (0, 1):
                copper[side].append(place(pad_shape(pad, rules, side == 1), *placement))
        for smd in package.findall("smd"):
            if (name, smd.get("name")) in connected:
                continue
            side = smd_side(smd, mirror)
            if side is not None:
                copper[side].append(place(smd_shape(smd), *placement))

    loops = list(polygonize(unary_union(outline_lines))) if outline_lines else []
    outline = unary_union(outline_closed + [parity([Polygon(p.exterior) for p in loops])]) if (outline_closed or loops) else Polygon()
    return {
        "outline": outline.area,
        "top": unary_union(copper[0]).area if copper[0] else 0.0,
        "bottom": unary_union(copper[1]).area if copper[1] else 0.0,
        "holes": unary_union(holes).area if holes else 0.0,
    }


if __name__ == "__main__":
    for key, value in board_areas(sys.argv[1]).items():
        print(key, "%.9f" % value)

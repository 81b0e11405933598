# Reads path data and transform lists with svgelements (python3-svgelements)
# and prints what the SVG oracle test compares against:
#   transform NAME a b c d e f
#   segment NAME x y x y ...    (dense samples along one drawn segment)
#   subpaths NAME COUNT
import sys

from svgelements import Close, Matrix, Move, Path

SAMPLES = 200

for line in open(sys.argv[1]):
    kind, name, text = line.rstrip('\n').split(' ', 2)
    if kind == 'transform':
        m = Matrix(text)
        print('transform', name, ' '.join(repr(float(v)) for v in (m.a, m.b, m.c, m.d, m.e, m.f)))
        continue
    path = Path(text)
    count = 0
    for segment in path:
        if isinstance(segment, Move):
            count += 1
            continue
        if isinstance(segment, Close) and segment.start == segment.end:
            continue
        points = [segment.point(i / SAMPLES) for i in range(SAMPLES + 1)]
        print('segment', name, ' '.join('%.17g %.17g' % (p.x, p.y) for p in points))
    print('subpaths', name, count)

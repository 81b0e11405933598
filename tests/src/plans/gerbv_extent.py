#!/usr/bin/env python3
"""Covered area and extent of one Gerber or Excellon file as gerbv renders
it, an independent check of the board plans. Renders the window whose
lower-left corner and size are given in millimetres at the given resolution,
white on black, and prints "<area mm^2> <min x> <min y> <max x> <max y>
<pixel size>" in millimetres; the extent takes the pixels at least half
covered."""
import os
import subprocess
import sys
import tempfile

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'plan', 'import'))
from gerbv_area import red_channel  # noqa: E402


def main():
    path, dpi = sys.argv[1], float(sys.argv[2])
    # gerbv reads at most six decimals of an inch.
    x0, y0, width, height = (round(float(v) / 25.4, 6) for v in sys.argv[3:7])
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, 'layer.png')
        subprocess.run(['gerbv', '--export=png', '--dpi=%g' % dpi, '--origin=%.6fx%.6f' % (x0, y0),
                        '--window_inch=%.6fx%.6f' % (width, height), '--background=#000000',
                        '--foreground=#FFFFFFFF', '--border=0', '-o', png, path],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        red = red_channel(png)
    pixel = 25.4 / dpi
    area = red.sum(dtype=numpy.float64) / 255.0 * pixel * pixel
    rows, cols = numpy.nonzero(red >= 128)
    rows_total = red.shape[0]
    min_x = x0 * 25.4 + cols.min() * pixel
    max_x = x0 * 25.4 + (cols.max() + 1) * pixel
    min_y = y0 * 25.4 + (rows_total - 1 - rows.max()) * pixel
    max_y = y0 * 25.4 + (rows_total - rows.min()) * pixel
    print('%.9g %.9g %.9g %.9g %.9g %.9g' % (area, min_x, min_y, max_x, max_y, pixel))


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""Covered area of a Gerber file as gerbv renders it, an independent check
of the reader. Runs gerbv --export=png at the given resolution in white on
black and sums the grey levels (anti-aliased edge pixels count by their
coverage). Prints "<area in mm^2> <pixel size in mm>"."""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

import numpy


def red_channel(path):
    """The first channel of an 8-bit RGB or RGBA PNG as an array (height,
    width)."""
    with open(path, 'rb') as f:
        data = f.read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat, width, height, channels = 8, b'', 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and interlace == 0 and colour in (2, 6), 'unsupported PNG'
            channels = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = numpy.frombuffer(zlib.decompress(idat), dtype=numpy.uint8).reshape(height, width * channels + 1)
    # PNG filters work per channel (the left neighbour is one pixel back), so
    # the first channel decodes on its own.
    red = numpy.zeros((height, width), dtype=numpy.int32)
    previous = numpy.zeros(width, dtype=numpy.int32)
    for y in range(height):
        kind, line = raw[y, 0], raw[y, 1::channels].astype(numpy.int32)
        if kind == 1:  # Sub
            line = numpy.cumsum(line)
        elif kind == 2:  # Up
            line = line + previous
        elif kind in (3, 4):  # Average and Paeth depend on the decoded left byte
            out, up = line.tolist(), previous.tolist()
            a = c = 0
            for x in range(width):
                b = up[x]
                if kind == 3:
                    a = (out[x] + (a + b) // 2) & 255
                else:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    a = (out[x] + (a if pa <= pb and pa <= pc else (b if pb <= pc else c))) & 255
                out[x], c = a, b
            line = numpy.array(out, dtype=numpy.int32)
        line &= 255
        red[y] = line
        previous = line
    return red


def main():
    gerber, dpi = sys.argv[1], float(sys.argv[2])
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, 'layer.png')
        subprocess.run(['gerbv', '--export=png', '--dpi=%g' % dpi, '--border=2',
                        '--background=#000000', '--foreground=#FFFFFFFF', '-o', png, gerber],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        red = red_channel(png)
    covered = red.sum(dtype=numpy.float64) / 255.0
    pixel = 25.4 / dpi
    print('%.9g %.9g' % (covered * pixel * pixel, pixel))


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""Draws the photo picker's check marks as PNG files into a folder (resources/Vexaro.bundle):

    selected   a white tick on a teal disc: the photo is chosen
    deselect   a white ring on a dark translucent disc: the photo can be chosen

Plain Python (zlib only), like make_tab_images.py:
    python3 tools/art/make_picker_images.py resources/Vexaro.bundle
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402
from make_scan_images import coverage  # noqa: E402
from make_tab_images import disc, polyline, ring  # noqa: E402

SIDE = 22  # points: the grid cell's check mark
TEAL = (19, 181, 177)
WHITE = (255, 255, 255)


def layered(side, layers):
    # Draws (shape, colour, opacity) layers one over the other, each anti-aliased.
    painted = [(coverage(shape, side, side, colour, scale=1)[2], opacity) for shape, colour, opacity in layers]

    def pixel(px, py):
        r = g = b = a = 0.0
        for paint, opacity in painted:
            cr, cg, cb, ca = paint(px, py)
            alpha = ca / 255 * opacity
            r, g, b = (c * alpha + old * (1 - alpha) for c, old in zip((cr, cg, cb), (r, g, b)))
            a = alpha + a * (1 - alpha)
        if a <= 0:
            return (0, 0, 0, 0)
        return (int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a * 255 + 0.5))

    return pixel


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/Vexaro.bundle"
    c = SIDE / 2
    tick = polyline([(c - 5, c), (c - 1.5, c + 4), (c + 5.5, c - 4)], width=2.2)
    write_png(f"{out}/selected.png", SIDE, SIDE, layered(SIDE, [
        (disc(c, c, c - 1), TEAL, 1.0), (ring(c, c, c - 1.5, width=1.4), WHITE, 1.0), (tick, WHITE, 1.0)]))
    write_png(f"{out}/deselect.png", SIDE, SIDE, layered(SIDE, [
        (disc(c, c, c - 1), (40, 40, 40), 0.35), (ring(c, c, c - 1.5, width=1.4), WHITE, 1.0)]))


if __name__ == "__main__":
    main()

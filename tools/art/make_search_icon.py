#!/usr/bin/env python3
"""Draws the search fields' magnifier ("search_icon", 16 x 16 points at 2x) into resources/.

Plain Python (zlib only), like make_nav_images.py:
    python3 tools/art/make_search_icon.py resources
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402

SIZE = 32
GREY = (150, 150, 150)


def coverage(x, y):
    """How much of the pixel the magnifier covers, from the distance to its strokes."""
    px, py = x + 0.5, y + 0.5
    cx, cy, r = 13.0, 13.0, 8.5
    ring = abs(((px - cx) ** 2 + (py - cy) ** 2) ** 0.5 - r) - 1.75
    # The handle, from the ring towards the lower right corner.
    ax, ay, bx, by = 19.5, 19.5, 27.0, 27.0
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    handle = ((px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2) ** 0.5 - 2.25
    return max(0.0, min(1.0, 0.5 - min(ring, handle)))


def pixel(x, y):
    return bytes(GREY + (round(255 * coverage(x, y)),))


def main(resources):
    write_png(os.path.join(resources, "search_icon@2x.png"), SIZE, SIZE, pixel)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_search_icon.py <resources folder>")
    main(sys.argv[1])

#!/usr/bin/env python3
"""Draws the public-service conversation list's add button ("add", 19 x 19 points at 2x, a white
plus for the dark navigation bar) into resources/.

Plain Python (zlib only), like make_nav_images.py:
    python3 tools/art/make_public_service_images.py resources
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402

SIZE = 38
HALF_STROKE = 2.0
ARM = 15.0


def coverage(x, y):
    """How much of the pixel the plus covers, from the distance to its two bars."""
    px, py = x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2
    across = max(abs(py) - HALF_STROKE, abs(px) - ARM)
    down = max(abs(px) - HALF_STROKE, abs(py) - ARM)
    return max(0.0, min(1.0, 0.5 - min(across, down)))


def pixel(x, y):
    return bytes((255, 255, 255, round(255 * coverage(x, y))))


def main(resources):
    write_png(os.path.join(resources, "add@2x.png"), SIZE, SIZE, pixel)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_public_service_images.py <resources folder>")
    main(sys.argv[1])

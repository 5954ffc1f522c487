#!/usr/bin/env python3
"""Draws the personal centre's settings button ("my_szcd", a white gear, 22 x 22 points at 2x)
into resources/.

Plain Python (zlib only), like make_nav_images.py:
    python3 tools/art/make_profile_images.py resources
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402

SIZE = 44
WHITE = (255, 255, 255)
TEETH = 8


def gear_edge(angle):
    """The gear's outer radius at this angle: eight rounded teeth on a wheel."""
    phase = (angle * TEETH / (2 * math.pi)) % 1.0
    # A tooth fills the middle 40% of each period, with soft flanks.
    tooth = max(0.0, min(1.0, (0.3 - abs(phase - 0.5)) * 12))
    return 14.0 + 5.0 * tooth


def coverage(x, y):
    """How much of the pixel the gear covers: the wheel with its teeth, less the hub's hole."""
    px, py = x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2
    r = math.hypot(px, py)
    outer = gear_edge(math.atan2(py, px)) - r
    hole = r - 6.5
    return max(0.0, min(1.0, 0.5 + min(outer, hole)))


def pixel(x, y):
    return bytes(WHITE + (round(255 * coverage(x, y)),))


def main(resources):
    write_png(os.path.join(resources, "my_szcd@2x.png"), SIZE, SIZE, pixel)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_profile_images.py <resources folder>")
    main(sys.argv[1])

#!/usr/bin/env python3
"""Draws the compose screens' empty slots as PNG files into resources/:

    compose_add_photo      a photo slot with nothing picked: a grey "+" in a dashed square
    compose_add_mention    a mention slot with nobody chosen: a grey "@"

The buttons show them as their background, so that a picked photo or a chosen user's portrait
covers them. Plain Python (zlib only), like make_tab_images.py:
    python3 tools/art/make_compose_images.py resources
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402
from make_scan_images import coverage  # noqa: E402
from make_tab_images import arc, polyline, ring, rounded_rect, union  # noqa: E402

GREY = (170, 170, 170)


def dashed_square(side, inset, dash, width):
    square = rounded_rect(inset, inset, side - inset, side - inset, 4, width=width)

    def inside(x, y):
        # Dashes run along the edge: which one a point is on follows the longer coordinate.
        along = x if abs(y - inset) < width or abs(y - (side - inset)) < width else y
        return square(x, y) and int(along // dash) % 2 == 0

    return inside


def add_photo():
    # 60 points, the photo slot's side.
    side = 60.0
    plus = union(polyline([(30, 19), (30, 41)], width=2.4), polyline([(19, 30), (41, 30)], width=2.4))
    return coverage(union(dashed_square(side, 1.5, 4, 1.2), plus), side, side, GREY)


def add_mention():
    # 30 points, the mention slot's side: "@" drawn as a ring, its tail and the inner "a".
    side = 30.0
    outer = arc(15, 15, 12, 0, 320, width=1.4)
    inner = ring(15, 15, 4.5, width=1.4)
    stem = polyline([(19.5, 11), (19.5, 17), (22, 19.5), (25.5, 17.5), (27, 15)], width=1.4)
    return coverage(union(outer, inner, stem), side, side, GREY)


def main():
    resources = sys.argv[1] if len(sys.argv) > 1 else "resources"
    write_png(os.path.join(resources, "compose_add_photo@2x.png"), *add_photo())
    write_png(os.path.join(resources, "compose_add_mention@2x.png"), *add_mention())


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the search tab's images into resources/, at 2x:
  homgpage_navi_left  the city button's caret (white, 10 x 6 points)
  rmzw                the hot list's flame (orange, 20 x 20 points)
  zwfl                the class grid's four tiles (teal, 20 x 20 points)
  jiantou             the class header's arrow, pointing down (grey, 12 x 8 points)
  search2             the history rows' clock (grey, 16 x 16 points)

Plain Python (zlib only), like make_nav_images.py:
    python3 tools/art/make_search_tab_images.py resources
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402

WHITE = (255, 255, 255)
GREY = (150, 150, 150)
ORANGE = (255, 112, 67)
TEAL = (19, 181, 177)


def segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def image(path, width, height, colour, distance):
    """A shape of one colour, anti-aliased by its signed distance (negative inside)."""
    def pixel(x, y):
        cover = max(0.0, min(1.0, 0.5 - distance(x + 0.5, y + 0.5)))
        return bytes(colour + (round(255 * cover),))
    write_png(path, width, height, pixel)


def caret(px, py, w, h, thickness):
    # A chevron pointing down from the top corners to the bottom middle.
    d = min(segment(px, py, thickness, thickness, w / 2, h - thickness),
            segment(px, py, w / 2, h - thickness, w - thickness, thickness))
    return d - thickness / 2


def flame(px, py):
    # A drop standing on its round end: a circle and a triangle from its widest line up to a tip.
    cx, cy, r = 20.0, 25.0, 11.0
    tip_x, tip_y = 20.0, 4.0
    circle = math.hypot(px - cx, py - cy) - r
    sides = min(segment(px, py, tip_x, tip_y, cx - r, cy), segment(px, py, tip_x, tip_y, cx + r, cy))
    inside = tip_y <= py <= cy and abs(px - cx) <= (py - tip_y) / (cy - tip_y) * r
    return min(circle, -sides if inside else sides)


def tiles(px, py):
    # Four rounded squares of 16 pixels with a gap of 4.
    best = 1e9
    for ox in (3, 21):
        for oy in (3, 21):
            cx, cy, half, radius = ox + 8, oy + 8, 8.0, 3.0
            qx, qy = abs(px - cx) - (half - radius), abs(py - cy) - (half - radius)
            outside = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
            best = min(best, outside)
    return best


def clock(px, py):
    cx, cy, r = 16.0, 16.0, 12.0
    ring = abs(math.hypot(px - cx, py - cy) - r) - 1.5
    hands = min(segment(px, py, cx, cy, cx, cy - 8), segment(px, py, cx, cy, cx + 6, cy)) - 1.5
    return min(ring, hands)


def main(resources):
    out = lambda name: os.path.join(resources, name + "@2x.png")
    image(out("homgpage_navi_left"), 20, 12, WHITE, lambda x, y: caret(x, y, 20, 12, 2.5))
    image(out("rmzw"), 40, 40, ORANGE, flame)
    image(out("zwfl"), 40, 40, TEAL, tiles)
    image(out("jiantou"), 24, 16, GREY, lambda x, y: caret(x, y, 24, 16, 2.5))
    image(out("search2"), 32, 32, GREY, clock)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_search_tab_images.py <resources folder>")
    main(sys.argv[1])

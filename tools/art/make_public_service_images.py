#!/usr/bin/env python3
"""Draws the public-service conversation list's add button ("add", 19 x 19 points at 2x, a white
plus for the dark navigation bar) and the search results' measuring portrait ("searchItem", 50 x 50
points at 2x, a green magnifier on a pale rounded square) into resources/.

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


ITEM_SIZE = 100
ITEM_GREEN = (83, 213, 105)
ITEM_PALE = (236, 248, 238)


def clamp(value):
    return max(0.0, min(1.0, value))


def item_pixel(x, y):
    """The magnifier's ring and handle over the pale square with corners of radius 8 points."""
    px, py = x + 0.5, y + 0.5
    corner = 16.0
    qx = max(abs(px - ITEM_SIZE / 2) - (ITEM_SIZE / 2 - corner), 0.0)
    qy = max(abs(py - ITEM_SIZE / 2) - (ITEM_SIZE / 2 - corner), 0.0)
    square = clamp(0.5 - ((qx * qx + qy * qy) ** 0.5 - corner))
    cx, cy, r = 44.0, 44.0, 20.0
    ring = abs(((px - cx) ** 2 + (py - cy) ** 2) ** 0.5 - r) - 4.0
    ax, ay, bx, by = 59.0, 59.0, 76.0, 76.0
    dx, dy = bx - ax, by - ay
    t = clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy))
    handle = ((px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2) ** 0.5 - 5.0
    mark = clamp(0.5 - min(ring, handle))
    colour = [round(p * (1 - mark) + g * mark) for p, g in zip(ITEM_PALE, ITEM_GREEN)]
    return bytes(colour + [round(255 * square)])


def main(resources):
    write_png(os.path.join(resources, "add@2x.png"), SIZE, SIZE, pixel)
    write_png(os.path.join(resources, "searchItem@2x.png"), ITEM_SIZE, ITEM_SIZE, item_pixel)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_public_service_images.py <resources folder>")
    main(sys.argv[1])

#!/usr/bin/env python3
"""Draws the position page's images into resources/, at 2x:
  fuli_yes                    a welfare tag's tick (teal, 14 x 14 points)
  shoucang, shoucang_selected the favourite button: a grey star outline, an orange star (28 x 28)
  fenxiang2                   the share button: three linked dots (grey, 28 x 28)
  segment_zhiwei(_selected)   the left half of the title switch: a white outline, filled (55 x 30)
  segment_gongsi(_selected)   the right half (56 x 30)
  info_icon                   the introduction heading's "i" in a ring (grey, 12 x 12)

Plain Python (zlib only), like make_nav_images.py:
    python3 tools/art/make_position_page_images.py resources
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402
from make_search_tab_images import image, segment  # noqa: E402

WHITE = (255, 255, 255)
GREY = (140, 140, 140)
ORANGE = (250, 160, 30)
TEAL = (19, 181, 177)


def tick(px, py):
    ring = math.hypot(px - 14, py - 14) - 12
    mark = min(segment(px, py, 8, 14.5, 12.5, 19), segment(px, py, 12.5, 19, 20, 10)) - 1.8
    # A teal disc with the tick cut out of it.
    return max(ring, -mark)


def star_points(cx, cy, outer, inner):
    points = []
    for i in range(10):
        angle = -math.pi / 2 + i * math.pi / 5
        r = outer if i % 2 == 0 else inner
        points.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))
    return points


def inside(px, py, points):
    hit = False
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
            hit = not hit
    return hit


def star(filled):
    points = star_points(28, 29, 22, 9)

    def distance(px, py):
        edge = min(segment(px, py, ax, ay, bx, by)
                   for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]))
        if filled:
            return -edge if inside(px, py, points) else edge
        return edge - 1.8
    return distance


def share(px, py):
    dots = [(40, 14), (16, 28), (40, 42)]
    circles = min(math.hypot(px - x, py - y) - 6 for x, y in dots)
    lines = min(segment(px, py, 16, 28, 40, 14), segment(px, py, 16, 28, 40, 42)) - 1.8
    return min(circles, lines)


def half_segment(width, height, left, filled):
    # A rounded rectangle open on the side that meets the other half.
    r, t = 8.0, 2.0

    def distance(px, py):
        x0, x1 = (t, width + r) if left else (-r, width - t)
        cx, cy = (x0 + x1) / 2, height / 2
        hx, hy = (x1 - x0) / 2 - r, height / 2 - t - r
        qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
        box = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
        return box if filled else abs(box) - t / 2
    return distance


def info(px, py):
    ring = abs(math.hypot(px - 12, py - 12) - 10) - 1.2
    stem = segment(px, py, 12, 10, 12, 17) - 1.4
    dot = math.hypot(px - 12, py - 6.5) - 1.6
    return min(ring, stem, dot)


def main(resources):
    out = lambda name: os.path.join(resources, name + "@2x.png")
    image(out("fuli_yes"), 28, 28, TEAL, tick)
    image(out("shoucang"), 56, 56, GREY, star(False))
    image(out("shoucang_selected"), 56, 56, ORANGE, star(True))
    image(out("fenxiang2"), 56, 56, GREY, share)
    for name, width, left in (("segment_zhiwei", 110, True), ("segment_gongsi", 112, False)):
        image(out(name), width, 60, WHITE, half_segment(width, 60, left, False))
        image(out(name + "_selected"), width, 60, WHITE, half_segment(width, 60, left, True))
    image(out("info_icon"), 24, 24, GREY, info)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_position_page_images.py <resources folder>")
    main(sys.argv[1])

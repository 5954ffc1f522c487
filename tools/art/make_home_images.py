#!/usr/bin/env python3
"""Draws the seeker home tab's images as PNG files:

    <resources>/reward                   the bar's rewards button (a white gift box)
    <resources>/head_bg_gradient         the bar over the carousel: dark at the top, clear below
    <web images>/home-1 ... home-3       the demo carousel's pages (375 x 208 points)
    <web images>/hot-1 ... hot-3         the demo hot tiles (110 x 79 points)

Plain Python (zlib only), like make_tab_images.py, so that the art can be redrawn anywhere:
    python3 tools/art/make_home_images.py resources sandbox/data/web/Images
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402
from make_scan_images import coverage, polygon  # noqa: E402
from make_tab_images import disc, polyline, ring, rounded_rect, union  # noqa: E402

SCALE = 2
WHITE = (255, 255, 255)


def reward():
    # 22 points: a gift box with a ribbon and a bow.
    box = rounded_rect(3, 9, 19, 20, 1.5, width=1.6)
    lid = polyline([(2, 7.5), (20, 7.5)], width=2.2)
    ribbon = polyline([(11, 7), (11, 20)], width=1.6)
    bow = union(ring(8, 4.5, 2.2, width=1.4), ring(14, 4.5, 2.2, width=1.4))
    return coverage(union(box, lid, ribbon, bow), 22, 22, WHITE)


def head_bg_gradient():
    # 2 x 64 points: black at 45 % at the top, fading out to the bottom.
    def pixel(px, py):
        return (0, 0, 0, int(115 * (1 - py / (64 * SCALE - 1)) + 0.5))

    return 2 * SCALE, 64 * SCALE, pixel


def gem_shape(cx, cy, size, width):
    # A cut gem outline: crown, girdle and the two cuts to the point.
    s = size / 60.0
    p = lambda x, y: (cx + (x - 30) * s, cy + (y - 30) * s)  # noqa: E731
    crown = [p(18, 14), p(42, 14), p(52, 24), p(30, 50), p(8, 24)]
    return union(polyline(crown, width=width, closed=True), polyline([p(8, 24), p(52, 24)], width=width),
                 polyline([p(24, 14), p(19, 24), p(30, 50)], width=width * 0.7),
                 polyline([p(36, 14), p(41, 24), p(30, 50)], width=width * 0.7))


def picture(width_pt, height_pt, top, bottom, shapes, samples=2):
    # A diagonal gradient from top to bottom colour, with white shapes over it.
    width, height = width_pt * SCALE, height_pt * SCALE
    shape = union(*shapes)

    def pixel(px, py):
        t = (px / width * 0.4 + py / height * 0.6)
        base = [a + (b - a) * t for a, b in zip(top, bottom)]
        hits = sum(shape((px + (sx + 0.5) / samples) / SCALE, (py + (sy + 0.5) / samples) / SCALE)
                   for sy in range(samples) for sx in range(samples))
        share = hits / (samples * samples) * 0.9
        return (*[int(c + (255 - c) * share + 0.5) for c in base], 255)

    return width, height, pixel


PAGES = [
    ((58, 47, 140), (124, 92, 201)),   # violet: the fair
    ((19, 150, 146), (19, 196, 177)),  # teal: the company
    ((214, 96, 96), (240, 160, 120)),  # coral: the designer
]


def carousel_page(index):
    top, bottom = PAGES[index]
    shapes = [gem_shape(282, 104, 130, 4.5), disc(60, 50, 4), disc(90, 150, 3), disc(180, 40, 2.5),
              disc(205, 170, 3.5), polyline([(40, 120), (170, 120)], width=3),
              polyline([(40, 138), (130, 138)], width=3)]
    return picture(375, 208, top, bottom, shapes)


def hot_tile(index):
    top, bottom = PAGES[index]
    return picture(110, 79, top, bottom, [gem_shape(55, 40, 50, 2.5)], samples=3)


def main():
    resources = sys.argv[1] if len(sys.argv) > 1 else "resources"
    images = sys.argv[2] if len(sys.argv) > 2 else "sandbox/data/web/Images"
    write_png(os.path.join(resources, "reward@2x.png"), *reward())
    write_png(os.path.join(resources, "head_bg_gradient@2x.png"), *head_bg_gradient())
    for i in range(3):
        write_png(os.path.join(images, "home-%d.png" % (i + 1)), *carousel_page(i))
        write_png(os.path.join(images, "hot-%d.png" % (i + 1)), *hot_tile(i))


if __name__ == "__main__":
    main()

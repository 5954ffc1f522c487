#!/usr/bin/env python3
"""Draws the status views' and the personal page's images into resources/, at 2x:
  zan                      the like button and the likers line: a heart (grey, 16 x 16)
  zan_selected             the like button once liked: the heart in the accent colour
  zhuanfa                  the repost button and the reposters line: a looping arrow (16 x 16)
  pinglun                  the comment button and the comment list's icon: a speech bubble
  home_page_gender_nv      a woman's mark on the personal page (pink disc, 16 x 16)
  home_page_gender_nan     a man's mark (blue disc, 16 x 16)
  homepage_toobar_company  a company's mark: a building (white, 16 x 16)

Plain Python (zlib only), like make_nav_images.py:
    python3 tools/art/make_community_images.py resources
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_search_tab_images import image, segment  # noqa: E402

GREY = (150, 150, 150)
TEAL = (19, 181, 177)
PINK = (240, 110, 150)
BLUE = (70, 140, 230)
WHITE = (255, 255, 255)
T = 1.6  # stroke half-width in pixels


def heart(px, py):
    # Two circles over a triangle pointing down, filled.
    left = math.hypot(px - 11.5, py - 12.5) - 5.5
    right = math.hypot(px - 20.5, py - 12.5) - 5.5
    corners = [(6.2, 13.5), (25.8, 13.5), (16, 26)]
    edges = min(segment(px, py, ax, ay, bx, by)
                for (ax, ay), (bx, by) in zip(corners, corners[1:] + corners[:1]))
    inside = py >= 13.5 and abs(px - 16) <= (26 - py) * 9.8 / 12.5
    triangle = -edges if inside else edges
    return min(left, right, triangle)


def repost(px, py):
    # Two bent arrows chasing each other round a rectangle.
    top = min(segment(px, py, 8, 10, 24, 10), segment(px, py, 8, 10, 8, 16),
              segment(px, py, 24, 10, 20, 6), segment(px, py, 24, 10, 20, 14))
    bottom = min(segment(px, py, 24, 22, 8, 22), segment(px, py, 24, 22, 24, 16),
                 segment(px, py, 8, 22, 12, 18), segment(px, py, 8, 22, 12, 26))
    return min(top, bottom) - T


def bubble(px, py):
    # A rounded box with a tail at the bottom left, outlined.
    qx, qy = abs(px - 16) - 9, abs(py - 14) - 6
    box = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - 3
    tail = min(segment(px, py, 10, 22, 8, 27), segment(px, py, 8, 27, 15, 22))
    return min(abs(box) - T, tail - T)


def disc_with(mark):
    def distance(px, py):
        disc = math.hypot(px - 16, py - 16) - 15
        return max(disc, -(mark(px, py)))
    return distance


def female(px, py):
    ring = abs(math.hypot(px - 16, py - 12) - 5) - T
    stem = segment(px, py, 16, 17, 16, 26) - T
    bar = segment(px, py, 12, 22, 20, 22) - T
    return min(ring, stem, bar)


def male(px, py):
    ring = abs(math.hypot(px - 14, py - 18) - 5) - T
    arrow = min(segment(px, py, 18, 14, 24, 8), segment(px, py, 19, 8, 24, 8), segment(px, py, 24, 8, 24, 13))
    return min(ring, arrow - T)


def building(px, py):
    qx, qy = abs(px - 16) - 8, abs(py - 17) - 11
    outline = abs(math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0)) - T
    windows = min(math.hypot(max(abs(px - x) - 1.5, 0), max(abs(py - y) - 1.5, 0)) - 0.3
                  for x in (12.5, 19.5) for y in (11, 17))
    door = math.hypot(max(abs(px - 16) - 2, 0), max(abs(py - 25) - 3, 0)) - 0.3
    return min(outline, windows, door)


def main(resources):
    out = lambda name: os.path.join(resources, name + "@2x.png")
    image(out("zan"), 32, 32, GREY, heart)
    image(out("zan_selected"), 32, 32, TEAL, heart)
    image(out("zhuanfa"), 32, 32, GREY, repost)
    image(out("pinglun"), 32, 32, GREY, bubble)
    image(out("home_page_gender_nv"), 32, 32, PINK, disc_with(female))
    image(out("home_page_gender_nan"), 32, 32, BLUE, disc_with(male))
    image(out("homepage_toobar_company"), 32, 32, WHITE, building)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_community_images.py <resources folder>")
    main(sys.argv[1])

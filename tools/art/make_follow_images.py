#!/usr/bin/env python3
"""Draws the follow and fan lists' state images into resources/, at 2x (14 x 14):
  fans_add              not followed yet, the button follows: a plus (accent colour)
  fans_delete           followed, the button unfollows: a tick (grey)
  fans_xianghuguanzhu   following each other: two arrows passing each other (grey)

Plain Python (zlib only), like make_community_images.py:
    python3 tools/art/make_follow_images.py resources
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_search_tab_images import image, segment  # noqa: E402

GREY = (150, 150, 150)
TEAL = (19, 181, 177)
T = 1.6  # stroke half-width in pixels


def plus(px, py):
    return min(segment(px, py, 14, 5, 14, 23), segment(px, py, 5, 14, 23, 14)) - T


def tick(px, py):
    return min(segment(px, py, 5, 14.5, 11.5, 21), segment(px, py, 11.5, 21, 23, 7.5)) - T


def arrows(px, py):
    # Top: right to left with its head on the left; bottom: left to right, head on the right.
    top = min(segment(px, py, 6, 10, 23, 10), segment(px, py, 6, 10, 10.5, 5.5),
              segment(px, py, 6, 10, 10.5, 14.5))
    bottom = min(segment(px, py, 5, 18, 22, 18), segment(px, py, 22, 18, 17.5, 13.5),
                 segment(px, py, 22, 18, 17.5, 22.5))
    return min(top, bottom) - T


def main(resources):
    out = lambda name: os.path.join(resources, name + "@2x.png")
    image(out("fans_add"), 28, 28, TEAL, plus)
    image(out("fans_delete"), 28, 28, GREY, tick)
    image(out("fans_xianghuguanzhu"), 28, 28, GREY, arrows)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_follow_images.py <resources folder>")
    main(sys.argv[1])

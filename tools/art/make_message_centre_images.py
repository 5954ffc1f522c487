#!/usr/bin/env python3
"""Draws the message centre's row accessories into resources/, at 2x, both 16 x 16 so that one
image view shows either:
  redDot         something new: a red dot
  accessory_jt   the plain arrow: a grey chevron pointing right

Plain Python (zlib only), like make_feed_images.py:
    python3 tools/art/make_message_centre_images.py resources
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_feed_images import layered  # noqa: E402
from make_search_tab_images import segment  # noqa: E402

RED = (235, 60, 50)
GREY = (190, 190, 196)


def dot(px, py):
    return math.hypot(px - 16, py - 16) - 9


def chevron(px, py):
    return min(segment(px, py, 12, 7, 21, 16), segment(px, py, 21, 16, 12, 25)) - 1.6


def main(resources):
    out = lambda name: os.path.join(resources, name + "@2x.png")
    layered(out("redDot"), 32, [(RED, dot)])
    layered(out("accessory_jt"), 32, [(GREY, chevron)])


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_message_centre_images.py <resources folder>")
    main(sys.argv[1])

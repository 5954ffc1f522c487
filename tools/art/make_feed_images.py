#!/usr/bin/env python3
"""Draws the feed tab's buttons into resources/, at 2x:
  status_msg           the messages button: an envelope (white, 22 x 22)
  status_new_message   the same with a red dot at its top right: there are new messages
  add_status_tag       the tag management button: a plus (white, 22 x 22)
  send_status_icon     the floating compose button: a pen on an accent disc (50 x 50)

Plain Python (zlib only), like make_community_images.py:
    python3 tools/art/make_feed_images.py resources
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402
from make_search_tab_images import segment  # noqa: E402

WHITE = (255, 255, 255)
RED = (235, 60, 50)
TEAL = (19, 181, 177)
T = 1.8  # stroke half-width in pixels


def cover(distance):
    return max(0.0, min(1.0, 0.5 - distance))


def layered(path, size, layers):
    """Shapes drawn in order, each (colour, distance) over those before it."""
    def pixel(x, y):
        r = g = b = a = 0.0
        for colour, distance in layers:
            c = cover(distance(x + 0.5, y + 0.5))
            r, g, b = (r * (1 - c) * a + colour[0] * c, g * (1 - c) * a + colour[1] * c,
                       b * (1 - c) * a + colour[2] * c)
            a = c + a * (1 - c)
            if a > 0:
                r, g, b = r / a, g / a, b / a
        return bytes((round(r), round(g), round(b), round(255 * a)))
    write_png(path, size, size, pixel)


def box(px, py, cx, cy, hw, hh):
    qx, qy = abs(px - cx) - hw, abs(py - cy) - hh
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0)


def envelope(px, py):
    outline = abs(box(px, py, 22, 23, 15, 10)) - T
    flap = min(segment(px, py, 7, 13, 22, 25), segment(px, py, 22, 25, 37, 13)) - T
    return min(outline, flap)


def dot(px, py):
    return math.hypot(px - 37, py - 9) - 6


def plus(px, py):
    return min(segment(px, py, 22, 8, 22, 36), segment(px, py, 8, 22, 36, 22)) - 2.2


def disc(px, py):
    return math.hypot(px - 50, py - 50) - 48


def pen(px, py):
    body = segment(px, py, 36, 64, 62, 38) - 5
    tip = segment(px, py, 31, 69, 34, 66) - 2.5
    line = segment(px, py, 30, 74, 70, 74) - 2
    return min(body, tip, line)


def main(resources):
    out = lambda name: os.path.join(resources, name + "@2x.png")
    layered(out("status_msg"), 44, [(WHITE, envelope)])
    layered(out("status_new_message"), 44, [(WHITE, envelope), (RED, dot)])
    layered(out("add_status_tag"), 44, [(WHITE, plus)])
    layered(out("send_status_icon"), 100, [(TEAL, disc), (WHITE, pen)])


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_feed_images.py <resources folder>")
    main(sys.argv[1])

#!/usr/bin/env python3
"""Draws the position and company segments of the position details' navigation bar into
resources/, at 2x (55 x 30 and 56 x 30 points): the left one rounded on its left, the right one
on its right; a white outline on the bar for the normal state, filled white when selected (the
segment's title is the button's own):
  segment_zhiwei, segment_zhiwei_selected   the position segment
  segment_gongsi, segment_gongsi_selected   the company segment

Plain Python (zlib only), like make_nav_images.py:
    python3 tools/art/make_segment_images.py resources
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402

SCALE = 2
RADIUS = 6 * SCALE
STROKE = 1 * SCALE


def rounded_box(px, py, w, h, left_round, right_round):
    """Signed distance to a box rounded on the chosen side (negative inside)."""
    r = RADIUS
    cx = px
    if left_round and px < r:
        cx = r
    elif right_round and px > w - r:
        cx = w - r
    cy = min(max(py, r), h - r)
    if cx != px and (py < r or py > h - r):
        return math.hypot(px - cx, py - cy) - r
    return max(-px, px - w, -py, py - h)


def segment(path, width, height, left_round, filled):
    w, h = width * SCALE, height * SCALE

    def pixel(x, y):
        d = rounded_box(x + 0.5, y + 0.5, w, h, left_round, not left_round)
        if filled:
            cover = max(0.0, min(1.0, 0.5 - d))
        else:
            cover = max(0.0, min(1.0, 0.5 - abs(d + STROKE / 2) + STROKE / 2))
        return bytes((255, 255, 255, round(255 * cover)))
    write_png(path, w, h, pixel)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources"
    for name, width, left in (("segment_zhiwei", 55, True), ("segment_gongsi", 56, False)):
        segment(os.path.join(out, name + "@2x.png"), width, 30, left, False)
        segment(os.path.join(out, name + "_selected@2x.png"), width, 30, left, True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the section marks of the resume pages into resources/:

- "jianli_cell_block": the small upright bar before every section title of the resume info page
  (4 x 16 points);
- "jianli_jbxx", "jianli_gzjy", "jianli_jyjl", "jianli_zwjs": the icons of the sections "基本信息"
  (a person), "工作经验" (a briefcase), "教育经历" (a mortarboard) and "自我介绍" (a speech
  bubble) on the seeker's preview and interview management's resume (18 x 18 points);
- "invite_indicator": the grey chevron beside the position of the interview letter, which opens
  the position chooser (8 x 14 points).

All at 2x, in the resume pages' blue, anti-aliased by distance to their shapes. Plain Python
(zlib only), like make_nav_images.py:
    python3 tools/art/make_resume_section_icons.py resources
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402

BLUE = (57, 201, 209)
SIDE = 36


def segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return ((px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2) ** 0.5


def box(px, py, x0, y0, x1, y1, radius=0.0):
    """Signed distance to a rounded rectangle (negative inside)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = (max(qx, 0.0) ** 2 + max(qy, 0.0) ** 2) ** 0.5
    return outside + min(max(qx, qy), 0.0) - radius


def circle(px, py, cx, cy, r):
    return ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5 - r


def person(px, py):
    head = circle(px, py, 18, 11, 6)
    # Shoulders: the upper half of a wide disc, cut flat at the bottom.
    body = max(circle(px, py, 18, 33, 13), py - 31)
    return min(head, body)


def briefcase(px, py):
    case = box(px, py, 4, 11, 32, 31, 3)
    handle = abs(box(px, py, 12.5, 5, 23.5, 13, 2.5)) - 1.6
    seam = -box(px, py, 4, 19, 32, 20.5)  # a light line across the case
    return min(max(case, seam), handle)


def mortarboard(px, py):
    # A flat diamond for the board, a cap below it and the tassel on the right.
    board = abs(px - 18) / 16 + abs(py - 13) / 7 - 1
    board *= 7
    cap = box(px, py, 10, 15, 26, 26, 4)
    tassel = segment(px, py, 30, 13, 30, 24) - 1.4
    return min(board, cap, tassel)


def bubble(px, py):
    body = box(px, py, 4, 6, 32, 26, 6)
    tail = max(segment(px, py, 13, 24, 9, 30) - 2.5, -(py - 24))
    lines = min(segment(px, py, 11, 13, 25, 13), segment(px, py, 11, 19, 21, 19)) - 1.4
    return min(max(body, -lines), tail)


def icon(shape):
    def pixel(x, y):
        d = shape(x + 0.5, y + 0.5)
        alpha = max(0.0, min(1.0, 0.5 - d))
        return bytes(BLUE + (round(255 * alpha),))

    return pixel


GREY = (187, 187, 187)


def chevron(x, y):
    px, py = x + 0.5, y + 0.5
    d = min(segment(px, py, 4, 4, 12, 14), segment(px, py, 12, 14, 4, 24)) - 1.6
    alpha = max(0.0, min(1.0, 0.5 - d))
    return bytes(GREY + (round(255 * alpha),))


def block(x, y):
    return bytes(BLUE + (255,))


def main(resources):
    write_png(os.path.join(resources, "jianli_cell_block@2x.png"), 8, 32, block)
    write_png(os.path.join(resources, "invite_indicator@2x.png"), 16, 28, chevron)
    for name, shape in (
        ("jianli_jbxx", person),
        ("jianli_gzjy", briefcase),
        ("jianli_jyjl", mortarboard),
        ("jianli_zwjs", bubble),
    ):
        write_png(os.path.join(resources, name + "@2x.png"), SIDE, SIDE, icon(shape))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_resume_section_icons.py <resources folder>")
    main(sys.argv[1])

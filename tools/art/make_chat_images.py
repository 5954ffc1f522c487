#!/usr/bin/env python3
"""Draws the chat tab's pictures as PNG files into resources/:

    no_message   the empty conversation list: a light grey speech bubble with three dots

Plain Python (zlib only), like make_tab_images.py:
    python3 tools/art/make_chat_images.py resources
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402
from make_tab_images import disc, polyline, rounded_rect, union  # noqa: E402

SCALE = 2
SAMPLES = 4
GREY = (200, 200, 204)


def draw(path, width, height, shape, colour):
    def pixel(px, py):
        hits = 0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                x = (px + (sx + 0.5) / SAMPLES) / SCALE
                y = (py + (sy + 0.5) / SAMPLES) / SCALE
                hits += shape(x, y)
        return colour + (round(255 * hits / (SAMPLES * SAMPLES)),)

    write_png(path, width * SCALE, height * SCALE, pixel)


def no_message():
    # A bubble of 100 by 64 points with its tail at the lower left, three dots inside.
    bubble = rounded_rect(8, 6, 112, 70, 14, width=4)
    tail = polyline([(30, 70), (22, 86), (46, 70)], width=4)
    dots = union(disc(40, 38, 6), disc(60, 38, 6), disc(80, 38, 6))
    return union(bubble, tail, dots)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources"
    draw(os.path.join(folder, "no_message@2x.png"), 120, 92, no_message(), GREY)


if __name__ == "__main__":
    main()

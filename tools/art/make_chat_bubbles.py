#!/usr/bin/env python3
"""Draws the text bubbles of the conversation screen as PNG files into <resources>/Vexaro.bundle:

    chat_from_bg_normal   a received message: white, the tail at the left near the top
    chat_to_bg_normal     an own message: light blue, the tail at the right near the top

40 x 36 points at 2x. The cells stretch them around the point 80 % across from the tail's
side and 80 % down, so the tail and the rounded corners keep their size.
Plain Python (zlib only):
    python3 tools/art/make_chat_bubbles.py resources
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402

SCALE = 2
SAMPLES = 4
W, H = 40, 36
TAIL = 6
RADIUS = 6
EDGE = 1.0


def inside_body(x, y, x0, x1):
    qx = max(x0 + RADIUS - x, 0, x - (x1 - RADIUS))
    qy = max(RADIUS - y, 0, y - (H - RADIUS))
    if x < x0 or x > x1 or y < 0 or y > H:
        return False
    return qx * qx + qy * qy <= RADIUS * RADIUS


def inside_tail(x, y, left):
    # A small triangle pointing out of the body, 10 to 20 points from the top.
    if not 10 <= y <= 20:
        return False
    reach = TAIL * (1 - abs(y - 15) / 5)
    return (TAIL - reach <= x <= TAIL + 1) if left else (W - TAIL - 1 <= x <= W - TAIL + reach)


def bubble(left, fill, edge):
    x0, x1 = (TAIL, W) if left else (0, W - TAIL)

    def shape(x, y):
        return inside_body(x, y, x0, x1) or inside_tail(x, y, left)

    def pixel(px, py):
        step = 1.0 / SAMPLES
        hits = border = 0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                x, y = (px + (sx + 0.5) * step) / SCALE, (py + (sy + 0.5) * step) / SCALE
                if not shape(x, y):
                    continue
                hits += 1
                # Near the outline when a point EDGE away is outside.
                if not all(shape(x + dx, y + dy) for dx, dy in ((EDGE, 0), (-EDGE, 0), (0, EDGE), (0, -EDGE))):
                    border += 1
        if hits == 0:
            return (0, 0, 0, 0)
        t = border / hits
        colour = tuple(int(f * (1 - t) + e * t + 0.5) for f, e in zip(fill, edge))
        return (*colour, int(hits / (SAMPLES * SAMPLES) * 255 + 0.5))

    return W * SCALE, H * SCALE, pixel


def main():
    root = os.path.join(sys.argv[1] if len(sys.argv) > 1 else "resources", "Vexaro.bundle")
    write_png(os.path.join(root, "chat_from_bg_normal@2x.png"), *bubble(True, (255, 255, 255), (208, 212, 218)))
    write_png(os.path.join(root, "chat_to_bg_normal@2x.png"), *bubble(False, (170, 214, 252), (128, 180, 230)))


if __name__ == "__main__":
    main()

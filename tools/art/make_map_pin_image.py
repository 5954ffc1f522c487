#!/usr/bin/env python3
"""Draws the location picker's pin, resources/Vexaro.bundle/map_annotation.png: a red drop with a
white dot, 35 by 35, whose tip touches the middle of the bottom edge (the point it marks).

Plain Python (zlib only):
    python3 tools/art/make_map_pin_image.py resources/Vexaro.bundle
"""
import math
import sys

from make_nav_images import write_png

SIZE = 35
HEAD_CX, HEAD_CY, HEAD_R = 17.5, 12.5, 10.5
TIP = (17.5, 35.0)


def inside_drop(px, py):
    if math.hypot(px - HEAD_CX, py - HEAD_CY) <= HEAD_R:
        return True
    # The two tangents from the tip to the head close the drop.
    dx, dy = px - TIP[0], TIP[1] - py
    if dy <= 0 or py < HEAD_CY:
        return False
    distance = math.hypot(HEAD_CX - TIP[0], TIP[1] - HEAD_CY)
    half_angle = math.asin(HEAD_R / distance)
    return abs(math.atan2(dx, dy)) <= half_angle


def pixel(x, y, n=4):
    drop = dot = 0
    for i in range(n):
        for j in range(n):
            px, py = x + (i + 0.5) / n, y + (j + 0.5) / n
            if inside_drop(px, py):
                drop += 1
                if math.hypot(px - HEAD_CX, py - HEAD_CY) <= 4.2:
                    dot += 1
    a = drop / (n * n)
    if a == 0:
        return (0, 0, 0, 0)
    w = dot / max(drop, 1)
    red = (222, 59, 48)
    colour = [round(red[k] * (1 - w) + 255 * w) for k in range(3)]
    return (*colour, round(255 * a))


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources/Vexaro.bundle"
    write_png(f"{folder}/map_annotation.png", SIZE, SIZE, pixel)

#!/usr/bin/env python3
"""Draws the lottery's pictures: the grid's running cells ("zhong_1", a pale tile with a gold
star; "zhong_2", the highlighted one, a bright tile with a white star) into resources/, and the
demo prizes' pictures ("prize-1.png" ... "prize-8.png") into the sandbox's web folder.

Plain Python (zlib only), like make_nav_images.py:
    python3 tools/art/make_lottery_images.py resources sandbox/data/web/LotteryContacts
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402

# A grid cell is a quarter of the 375-point screen wide and 1.17 times as high, drawn at 2x.
CELL_W, CELL_H = 188, 220


def clamp(v):
    return max(0.0, min(1.0, v))


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def star_distance(px, py, cx, cy, outer, inner):
    """Signed distance-like value to a five-pointed star: positive inside."""
    dx, dy = px - cx, py - cy
    r = math.hypot(dx, dy)
    angle = (math.atan2(dy, dx) + math.pi / 2) % (2 * math.pi / 5)
    half = math.pi / 5
    # The star's edge radius at this angle, between its outer and inner radius.
    t = abs(angle - half) / half
    edge = inner + (outer - inner) * t ** 2
    return edge - r


def tile(background, edge, star, star_outer):
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        # Rounded tile with an edge line.
        inset = min(px, py, CELL_W - px, CELL_H - py)
        colour = mix(background, edge, clamp(1 - (inset - 4)))
        s = clamp(0.5 + star_distance(px, py, CELL_W / 2, CELL_H / 2, star_outer, star_outer * 0.45))
        colour = mix(colour, star, s)
        return bytes(colour + (255,))

    return pixel


# The prizes: background, foreground and a shape each.
PRIZES = [
    ((255, 236, 179), (214, 160, 30), "bead"),
    ((225, 232, 240), (150, 160, 175), "necklace"),
    ((240, 236, 250), (250, 250, 255), "earrings"),
    ((255, 224, 230), (220, 40, 90), "ring"),
    ((220, 245, 240), (19, 181, 177), "kit"),
    ((255, 230, 215), (230, 80, 40), "voucher"),
    ((255, 245, 215), (240, 150, 30), "voucher"),
    ((230, 238, 255), (60, 90, 180), "book"),
]


def shape_value(kind, px, py):
    """Coverage of the prize's shape at a point of a 160 x 160 picture (centre 80, 80)."""
    cx, cy = 80, 80
    r = math.hypot(px - cx, py - cy)
    if kind == "bead":
        return clamp(0.5 + 42 - r) * (1 - 0.5 * clamp(0.5 + 10 - math.hypot(px - 66, py - 64)))
    if kind == "necklace":
        ring = clamp(0.5 + 4 - abs(math.hypot(px - cx, (py - 60) * 1.3) - 48))
        ring *= 1 if py > 50 else 0
        pendant = clamp(0.5 + 14 - math.hypot(px - cx, py - 128))
        return max(ring, pendant)
    if kind == "earrings":
        return max(clamp(0.5 + 18 - math.hypot(px - 52, py - 92)), clamp(0.5 + 18 - math.hypot(px - 108, py - 92)),
                   clamp(0.5 + 3 - abs(px - 52)) * (48 < py < 76), clamp(0.5 + 3 - abs(px - 108)) * (48 < py < 76))
    if kind == "ring":
        band = clamp(0.5 + 7 - abs(math.hypot(px - cx, py - 96) - 36))
        gem = clamp(0.5 + 16 - (abs(px - cx) + abs(py - 52)))
        return max(band, gem)
    if kind == "kit":
        box = clamp(0.5 + min(px - 34, 126 - px, py - 60, 126 - py))
        lid = clamp(0.5 + min(px - 28, 132 - px, py - 46, 64 - py))
        return max(box, lid)
    if kind == "voucher":
        body = clamp(0.5 + min(px - 20, 140 - px, py - 48, 112 - py))
        notch = clamp(0.5 + 10 - math.hypot(px - 20, py - 80)) + clamp(0.5 + 10 - math.hypot(px - 140, py - 80))
        line = clamp(0.5 + 1.5 - abs(px - 104)) * (56 < py < 104) * ((py // 6) % 2)
        return clamp(body - notch - line)
    if kind == "book":
        page = clamp(0.5 + min(px - 36, 124 - px, py - 30, 130 - py))
        spine = clamp(0.5 + 3 - abs(px - 44)) * (30 < py < 130)
        return clamp(page - spine * 0.6)
    return 0.0


def prize_picture(background, foreground):
    def pixel(kind):
        def at(x, y):
            px, py = x + 0.5, y + 0.5
            v = shape_value(kind, px, py)
            shade = 0.85 + 0.15 * (1 - py / 160)
            colour = mix(background, tuple(min(255, round(c * shade)) for c in foreground), v)
            return bytes(colour + (255,))

        return at

    return pixel


def main():
    resources = sys.argv[1] if len(sys.argv) > 1 else "resources"
    web = sys.argv[2] if len(sys.argv) > 2 else "sandbox/data/web/LotteryContacts"
    os.makedirs(web, exist_ok=True)
    write_png(os.path.join(resources, "zhong_1@2x.png"), CELL_W, CELL_H,
              tile((255, 247, 154), (245, 200, 60), (250, 190, 40), 40))
    write_png(os.path.join(resources, "zhong_2@2x.png"), CELL_W, CELL_H,
              tile((255, 85, 91), (255, 240, 0), (255, 255, 255), 56))
    for index, (background, foreground, kind) in enumerate(PRIZES, start=1):
        write_png(os.path.join(web, "prize-%d.png" % index), 160, 160, prize_picture(background, foreground)(kind))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the QR scanner's images, the app's icon and the camera's fixture picture as PNG
files into resources/:

    qrcode_scan_btn_photo_nor, _down    the scanner's photo button (a picture in a ring)
    qrcode_scan_btn_flash_nor, _down    the scanner's torch button (a bolt in a ring)
    qrcode_scan_part_net                the net that slides down the scan rectangle
    icon                                the app's icon: a cut gem on the theme's teal
    camera_fixture                      what the camera sees when nothing is put before it

Plain Python (zlib only), like make_tab_images.py, so that the art can be redrawn anywhere:
    python3 tools/art/make_scan_images.py resources
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_nav_images import write_png  # noqa: E402
from make_tab_images import disc, polyline, ring, rounded_rect, union  # noqa: E402

SCALE = 2
SAMPLES = 4  # per axis and pixel: the edges are anti-aliased by coverage

WHITE = (255, 255, 255)
TEAL = (19, 181, 177)  # the app's theme colour
SCAN_GREEN = (0, 200, 120)  # the viewfinder's corner marks


def polygon(points):
    # Even-odd fill of a closed polygon.
    def inside(x, y):
        hit = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit

    return inside


def coverage(shape, width_pt, height_pt, colour, scale=SCALE):
    # A shape in points drawn in one colour, its alpha the covered share of each pixel.
    step = 1.0 / SAMPLES

    def pixel(px, py):
        hits = 0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                hits += shape((px + (sx + 0.5) * step) / scale, (py + (sy + 0.5) * step) / scale)
        return (*colour, int(hits / (SAMPLES * SAMPLES) * 255 + 0.5))

    return int(width_pt * scale), int(height_pt * scale), pixel


# The buttons' icons are 65 points square: a ring with the button's sign inside.
BUTTON = 65
C = BUTTON / 2


def photo_button():
    frame = rounded_rect(C - 13, C - 10, C + 13, C + 10, 2.5, width=2.2)
    hills = polyline([(C - 11, C + 7), (C - 4, C), (C + 1, C + 4), (C + 5, C + 1), (C + 11, C + 7)], width=2.2)
    sun = disc(C + 6, C - 4, 2.4)
    return union(ring(C, C, 26, width=2.5), frame, hills, sun)


def flash_button():
    bolt = polygon([(C + 3, C - 16), (C - 9, C + 2), (C - 1, C + 2), (C - 4, C + 16), (C + 9, C - 3),
                    (C + 1, C - 3)])
    return union(ring(C, C, 26, width=2.5), bolt)


def part_net():
    # Green lines every 8 points, fading in towards the bottom edge, which glows brightest.
    width, height, spacing = 200, 120, 8

    def pixel(px, py):
        x, y = (px + 0.5) / SCALE, (py + 0.5) / SCALE
        fade = (y / height) ** 2
        on_line = min(x % spacing, spacing - x % spacing) < 0.6 or min(y % spacing, spacing - y % spacing) < 0.6
        alpha = 0.75 * fade if on_line else 0.12 * fade
        if y > height - 2.5:
            alpha = 0.95
        return (*SCAN_GREEN, int(alpha * 255 + 0.5))

    return width * SCALE, height * SCALE, pixel


def icon():
    # 60 points: a white cut gem on a teal rounded square.
    side = 60

    def tile(x, y):
        return 0 <= x <= side and 0 <= y <= side and _inside_rounded(x, y, side, 13)

    crown = [(18, 20), (42, 20), (49, 28), (30, 48), (11, 28)]
    outline = polyline(crown, width=2.6, closed=True)
    facets = polyline([(11, 28), (49, 28)], width=2)
    cuts = union(polyline([(24, 20), (20, 28), (30, 48)], width=1.8),
                 polyline([(36, 20), (40, 28), (30, 48)], width=1.8))
    gem = union(outline, facets, cuts)
    step = 1.0 / SAMPLES

    def pixel(px, py):
        tile_hits = gem_hits = 0
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                x, y = (px + (sx + 0.5) * step) / SCALE, (py + (sy + 0.5) * step) / SCALE
                if tile(x, y):
                    tile_hits += 1
                    gem_hits += gem(x, y)
        n = SAMPLES * SAMPLES
        if tile_hits == 0:
            return (0, 0, 0, 0)
        share = gem_hits / tile_hits
        colour = tuple(int(t + (255 - t) * share + 0.5) for t in TEAL)
        return (*colour, int(tile_hits / n * 255 + 0.5))

    return side * SCALE, side * SCALE, pixel


def _inside_rounded(x, y, side, radius):
    qx = max(radius - x, 0, x - (side - radius))
    qy = max(radius - y, 0, y - (side - radius))
    return math.hypot(qx, qy) <= radius


def camera_fixture():
    # A desk seen from above in soft light: a notebook and a cup on wood. 375 by 667 points,
    # drawn at one pixel a point.
    width, height = 375, 667
    notebook = (70, 150, 250, 390)
    cup = (280, 470, 42)

    def pixel(x, y):
        grain = 0.5 + 0.5 * math.sin(y * 0.09 + math.sin(x * 0.013) * 3.0)
        light = 1.0 - 0.35 * math.hypot(x - 160, y - 260) / 700
        r, g, b = 150 + 30 * grain, 105 + 20 * grain, 70 + 12 * grain
        x0, y0, x1, y1 = notebook
        if x0 <= x <= x1 and y0 <= y <= y1:
            r, g, b = (238, 236, 228)
            if (y - y0) % 22 < 1 and x > x0 + 14:
                r, g, b = (170, 190, 215)
        elif x0 + 6 <= x <= x1 + 6 and y0 + 6 <= y <= y1 + 6:
            r, g, b = r * 0.6, g * 0.6, b * 0.6  # the notebook's shadow
        cx, cy, cr = cup
        d = math.hypot(x - cx, y - cy)
        if d <= cr:
            r, g, b = (245, 245, 242) if d > cr - 7 else (110, 70, 45)
        return (int(min(255, r * light)), int(min(255, g * light)), int(min(255, b * light)), 255)

    return width, height, pixel


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources"
    for name, shape in [("photo", photo_button()), ("flash", flash_button())]:
        for suffix, colour in [("nor", WHITE), ("down", TEAL)]:
            w, h, pixel = coverage(shape, BUTTON, BUTTON, colour)
            write_png(f"{out}/qrcode_scan_btn_{name}_{suffix}@2x.png", w, h, pixel)
    w, h, pixel = part_net()
    write_png(f"{out}/qrcode_scan_part_net@2x.png", w, h, pixel)
    w, h, pixel = icon()
    write_png(f"{out}/icon@2x.png", w, h, pixel)
    w, h, pixel = camera_fixture()
    write_png(f"{out}/camera_fixture.png", w, h, pixel)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the call screens' button images of this folder (plain Python, no packages).

mute_btn_*.png and speaker_btn_*.png are 64 x 64 round buttons, a white ring with a white
glyph when normal, a white disc with a dark glyph when highlighted or selected;
end_btn_normal.png (red) and accept_btn_*.png (green) are rounded bars that the buttons
stretch. Run it again after changing a shape; the results are committed beside it.
"""
import math
import os
import struct
import zlib

SUPERSAMPLE = 4


def write_png(path, width, height, rgba):
    rows = b"".join(b"\x00" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                  chunk(b"IEND", b""))


def draw(width, height, paint):
    """paint(x, y) gives (r, g, b, a) at a point; each pixel averages SUPERSAMPLE^2 points."""
    rgba = []
    for py in range(height):
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    r, g, b, a = paint(px + (sx + 0.5) / SUPERSAMPLE, py + (sy + 0.5) / SUPERSAMPLE)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SUPERSAMPLE * SUPERSAMPLE
            alpha = acc[3] / n
            if alpha > 0:
                rgba += [round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(alpha * 255)]
            else:
                rgba += [0, 0, 0, 0]
    return rgba


def in_rounded_rect(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and left <= x <= right and top <= y <= bottom


def mic_glyph(x, y):
    # Capsule, the cradle's arc below it, the stem and the foot.
    if in_rounded_rect(x, y, 26, 14, 38, 36, 6):
        return True
    d = math.hypot(x - 32, y - 30)
    if y >= 30 and 10 <= d <= 12.5:
        return True
    return (30.8 <= x <= 33.2 and 42 <= y <= 49) or (25 <= x <= 39 and 48 <= y <= 50.5)


def speaker_glyph(x, y):
    # The box, the cone widening to the right, and two sound waves.
    if 17 <= x <= 24 and 27 <= y <= 37:
        return True
    if 24 <= x <= 33:
        spread = 5 + (x - 24) * 0.9
        if abs(y - 32) <= spread:
            return True
    d = math.hypot(x - 33, y - 32)
    if x > 35 and abs(y - 32) < (x - 33) * 1.2:
        return 7.5 <= d <= 9.5 or 13 <= d <= 15
    return False


def round_button(glyph, highlighted):
    white = (255, 255, 255)
    dark = (40, 40, 40)

    def paint(x, y):
        d = math.hypot(x - 32, y - 32)
        if d > 31:
            return (0, 0, 0, 0)
        if highlighted:
            return (*dark, 1.0) if glyph(x, y) else (*white, 1.0)
        if d >= 29:
            return (*white, 1.0)
        return (*white, 1.0) if glyph(x, y) else (0, 0, 0, 0.0)

    return draw(64, 64, paint)


def bar(colour):
    def paint(x, y):
        return (*colour, 1.0) if in_rounded_rect(x, y, 0, 0, 100, 50, 8) else (0, 0, 0, 0)

    return draw(100, 50, paint)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    images = {
        "mute_btn_normal.png": (64, 64, round_button(mic_glyph, False)),
        "mute_btn_hover.png": (64, 64, round_button(mic_glyph, True)),
        "speaker_btn_normal.png": (64, 64, round_button(speaker_glyph, False)),
        "speaker_btn_hover.png": (64, 64, round_button(speaker_glyph, True)),
        "end_btn_normal.png": (100, 50, bar((220, 53, 47))),
        "accept_btn_normal.png": (100, 50, bar((52, 178, 76))),
        "accept_btn_hover.png": (100, 50, bar((38, 140, 58))),
    }
    for name, (width, height, rgba) in images.items():
        write_png(os.path.join(here, name), width, height, rgba)


if __name__ == "__main__":
    main()

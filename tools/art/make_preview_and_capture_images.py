#!/usr/bin/env python3
"""Draws the kit's artwork of the image preview and the voice capture overlay as PNG files into
resources/Vexaro.bundle: the symbols of a deleted and a broken picture ("exclamation",
"broken"), the microphone at five loudness levels ("voice_volume0" to "voice_volume4"), the
cancel sign ("voice_record_cancel") and the too-short sign ("audio_press_short").

Plain Python (zlib only):
    python3 tools/art/make_preview_and_capture_images.py resources/Vexaro.bundle
"""
import math
import sys

from make_nav_images import write_png


def clamp(v):
    return max(0.0, min(1.0, v))


def ring_and_mark(colour, mark, size=60):
    # A circle outline with a mark inside: "!" or a jagged crack.
    c = size / 2

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        d = math.hypot(px - c, py - c)
        a = clamp(2.0 - abs(d - (c - 4)))
        if mark == "!":
            if abs(px - c) < 3 and c - 16 <= py <= c + 5:
                a = 1.0
            a = max(a, clamp(3.5 - math.hypot(px - c, py - (c + 12))))
        else:
            # A zigzag from top to bottom.
            t = (py - 10) / (size - 20)
            if 0 <= t <= 1:
                zig = c + 7 * math.sin(t * math.pi * 4)
                a = max(a, clamp(2.2 - abs(px - zig)))
        return colour + (int(a * 255 + 0.5),)

    return pixel


def microphone(level, size=60):
    # A microphone on the left and up to four level bars beside it.
    white = (255, 255, 255)

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        a = 0.0
        # Capsule body.
        cx, top, bottom, r = 22, 10, 36, 8
        if top <= py <= bottom:
            a = max(a, clamp(r + 0.5 - abs(px - cx)))
        for end in (top, bottom):
            a = max(a, clamp(r + 0.5 - math.hypot(px - cx, py - end)))
        # Holder arc and stand.
        d = math.hypot(px - cx, py - 34)
        if py >= 34:
            a = max(a, clamp(1.5 - abs(d - 13)))
        if abs(px - cx) < 1.5 and 47 <= py <= 54:
            a = 1.0
        if abs(py - 54) < 1.5 and abs(px - cx) <= 8:
            a = 1.0
        # Level bars.
        for k in range(level):
            bx = 40 + k * 4.5
            height = 6 + k * 7
            if bx <= px <= bx + 3 and 48 - height <= py <= 48:
                a = 1.0
        return white + (int(a * 255 + 0.5),)

    return pixel


def cancel_sign(size=60):
    # A curved arrow turning back.
    white = (255, 255, 255)
    c = size / 2

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        d = math.hypot(px - c, py - c)
        angle = math.atan2(py - c, px - c)
        a = 0.0
        if angle > -math.pi * 0.75:
            a = clamp(2.5 - abs(d - 18))
        # Arrow head at the open end.
        hx, hy = c + 18 * math.cos(-math.pi * 0.75), c + 18 * math.sin(-math.pi * 0.75)
        if math.hypot(px - hx, py - hy) < 7 and px >= hx - 1:
            a = max(a, clamp(7 - math.hypot(px - hx, py - hy)) * 0.9)
        return white + (int(a * 255 + 0.5),)

    return pixel


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/Vexaro.bundle"
    write_png(f"{out}/exclamation.png", 60, 60, ring_and_mark((160, 160, 160), "!"))
    write_png(f"{out}/broken.png", 60, 60, ring_and_mark((160, 160, 160), "crack"))
    for level in range(5):
        write_png(f"{out}/voice_volume{level}.png", 60, 60, microphone(level))
    write_png(f"{out}/voice_record_cancel.png", 60, 60, cancel_sign())
    write_png(f"{out}/audio_press_short.png", 60, 60, ring_and_mark((255, 255, 255), "!"))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the kit's artwork of the emoji board and the plugin board as PNG files into
resources/Vexaro.bundle: the send button's background, the delete key, the two page dots and
the four plugin item icons (album, camera, location, call).

Plain Python (zlib only):
    python3 tools/art/make_board_images.py resources/Vexaro.bundle
"""
import math
import sys

from make_nav_images import write_png


def clamp(v):
    return max(0.0, min(1.0, v))


def box_distance(px, py, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def send_background(x, y):
    # A flat teal key filling the button.
    return (19, 181, 177, 255)


def delete_key(x, y, w=35, h=23):
    # A grey key pointing left with a cross inside.
    px, py = x + 0.5, y + 0.5
    body = box_distance(px, py, 9, 1.5, w - 1.5, h - 1.5, 3)
    tip = max(segment_distance(px, py, 1.5, h / 2, 9.5, 1.5) - 1.0,
              -1 if (px < 10 and abs(py - h / 2) < (px - 1.5) * (h / 2 - 1.5) / 8) else 1)
    outline = min(abs(body), segment_distance(px, py, 1.5, h / 2, 9.5, 1.5),
                  segment_distance(px, py, 1.5, h / 2, 9.5, h - 1.5))
    inside = body <= 0 or tip < 0
    cross = min(segment_distance(px, py, 15, 7, 24, 16), segment_distance(px, py, 15, 16, 24, 7))
    if clamp(1.6 - cross) > 0.5:
        return (90, 90, 90, 255)
    if clamp(1.2 - outline) > 0:
        return (120, 120, 120, int(clamp(1.2 - outline) * 255))
    return (255, 255, 255, 255) if inside else (0, 0, 0, 0)


def dot(colour, size=8):
    def pixel(x, y):
        d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2)
        return colour + (int(clamp(size / 2 - d + 0.5) * 255 + 0.5),)

    return pixel


def icon(draw, size=120):
    # A rounded white tile with a grey border and a teal drawing in the middle.
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        edge = box_distance(px, py, 2, 2, size - 2, size - 2, 18)
        if edge > 1:
            return (0, 0, 0, 0)
        if edge > -2:
            return (200, 200, 204, 255)
        a = draw(px / size, py / size)
        base = (255, 255, 255)
        ink = (19, 181, 177)
        return tuple(int(b * (1 - a) + i * a) for b, i in zip(base, ink)) + (255,)

    return pixel


def picture(u, v):
    frame = abs(box_distance(u, v, 0.25, 0.3, 0.75, 0.7, 0.03))
    a = clamp((0.02 - frame) * 120)
    if 0.3 < v < 0.7 and 0.25 < u < 0.75:
        hill = v > 0.62 - 0.18 * math.exp(-((u - 0.45) ** 2) / 0.01)
        sun = math.hypot(u - 0.63, v - 0.4) < 0.05
        a = max(a, 1.0 if hill or sun else 0.0)
    return a


def camera(u, v):
    body = box_distance(u, v, 0.22, 0.36, 0.78, 0.72, 0.05)
    lens = math.hypot(u - 0.5, v - 0.54)
    a = clamp((0.0 - body) * 120) * (0.0 if 0.09 < lens < 0.13 else 1.0)
    top = box_distance(u, v, 0.38, 0.28, 0.56, 0.38, 0.02)
    return max(a, clamp(-top * 120))


def location(u, v):
    head = math.hypot(u - 0.5, v - 0.42)
    a = 1.0 if head < 0.16 and head > 0.06 else 0.0
    if 0.42 < v < 0.76:
        half = 0.16 * (0.76 - v) / 0.34
        a = max(a, 1.0 if abs(u - 0.5) < half and head > 0.06 else 0.0)
    return a


def call(u, v):
    # A handset: a thick quarter arc round the top-right, with the ear and mouth pieces at its
    # two ends.
    cx, cy, r = 0.66, 0.34, 0.3
    angle = math.atan2(v - cy, u - cx)
    a = 0.0
    if math.pi / 2 - 0.05 <= angle <= math.pi + 0.05:
        a = clamp((0.05 - abs(math.hypot(u - cx, v - cy) - r)) * 80)
    for ex, ey, dx, dy in ((cx - r, cy, 0.0, -1.0), (cx, cy + r, 1.0, 0.0)):
        # A rounded pad across the arc's end, leaning outwards.
        d = box_distance(u - dx * 0.03, v - dy * 0.03, ex - 0.08, ey - 0.08, ex + 0.08, ey + 0.08, 0.05)
        a = max(a, clamp(-d * 80))
    return a


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/Vexaro.bundle"
    write_png(f"{out}/emoji_btn_send_bg.png", 80, 42, send_background)
    write_png(f"{out}/emoji_btn_delete.png", 35, 23, delete_key)
    write_png(f"{out}/emoji_pagecontrol_selected.png", 8, 8, dot((139, 139, 139)))
    write_png(f"{out}/emoji_pagecontrol_normol.png", 8, 8, dot((208, 208, 208)))
    for name, draw in (("picture", picture), ("camera", camera), ("location", location), ("call", call)):
        write_png(f"{out}/actionbar_{name}_icon.png", 120, 120, icon(draw))


if __name__ == "__main__":
    main()

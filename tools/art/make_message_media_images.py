#!/usr/bin/env python3
"""Draws the kit's artwork of image, voice and location messages as PNG files into
resources/Vexaro.bundle: the chat bubbles, the speaker icons with their four animation frames,
the unread mark of voice messages and the placeholder of a map snapshot.

Plain Python (zlib only), so that the art can be redrawn on any machine:
    python3 tools/art/make_message_media_images.py resources/Vexaro.bundle
"""
import math
import sys

from make_nav_images import write_png


def clamp(v):
    return max(0.0, min(1.0, v))


def rounded_box_distance(px, py, x0, y0, x1, y1, r):
    # Signed distance to a rounded rectangle (negative inside).
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - r


def triangle_inside(px, py, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])

    d1, d2, d3 = side((px, py), a, b), side((px, py), b, c), side((px, py), c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def bubble(received, fill, border, w=40, h=40):
    # A rounded box with a small tail near the top, on the left for received messages and on
    # the right for own ones, edged all round; the stretch point lies beyond the tail (cap
    # insets 0.8 / 0.2).
    def inside(px, py):
        if rounded_box_distance(px, py, 6, 1, w - 1, h - 1, 7) <= 0:
            return True
        return triangle_inside(px, py, (0.5, 13), (7, 8), (7, 20))

    def coverage(x, y, n=4):
        hits = 0
        for i in range(n):
            for j in range(n):
                px = x + (i + 0.5) / n
                py = y + (j + 0.5) / n
                if not received:
                    px = w - px
                hits += inside(px, py)
        return hits / (n * n)

    def pixel(x, y):
        a = coverage(x, y)
        if a <= 0:
            return (0, 0, 0, 0)
        # Edge: a pixel near the outline, where a neighbour one pixel away is outside.
        near = min(coverage(x + dx, y + dy, 2) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
        edge = 1.0 - near
        r, g, b = [int(f * (1 - edge) + e * edge) for f, e in zip(fill, border)]
        return (r, g, b, int(a * 255 + 0.5))

    return pixel


def speaker(received, arcs, colour, size=32):
    # A dot and up to three arcs of sound, opening away from the bubble's tail.
    def pixel(x, y):
        px = (x + 0.5) if received else size - (x + 0.5)
        py = y + 0.5
        cx, cy = 6.0, size / 2
        dist = math.hypot(px - cx, py - cy)
        angle = abs(math.atan2(py - cy, px - cx))
        a = 0.0
        a = max(a, clamp(3.5 - dist))  # the dot
        if angle < math.pi / 4 + 0.05:
            for k in range(1, arcs + 1):
                a = max(a, clamp(1.6 - abs(dist - 7.5 * k)))
        return colour + (int(a * 255 + 0.5),)

    return pixel


def unread_dot(x, y, size=8):
    d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2)
    return (232, 62, 62, int(clamp(size / 2 - d + 0.5) * 255 + 0.5))


def location_placeholder(x, y, w=360, h=207):
    # A pale map grid with a pin in the middle.
    land = (242, 239, 233)
    line = (214, 208, 196)
    colour = line if (x % 30 == 0 or y % 30 == 0) else land
    cx, cy = w / 2, h / 2 - 14
    head = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    if head < 12:
        return (229, 57, 53, 255) if head > 4 else (255, 255, 255, 255)
    if abs(x + 0.5 - cx) < 2 and cy + 11 <= y + 0.5 <= cy + 30:
        return (120, 120, 120, 255)
    return colour + (255,)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/Vexaro.bundle"
    write_png(f"{out}/chat_from_bg_normal.png", 40, 40, bubble(True, (255, 255, 255), (206, 206, 206)))
    write_png(f"{out}/chat_to_bg_normal.png", 40, 40, bubble(False, (19, 181, 177), (15, 150, 146)))
    for received, prefix, colour in ((True, "from", (110, 110, 110)), (False, "to", (255, 255, 255))):
        write_png(f"{out}/{prefix}_voice_play.png", 32, 32, speaker(received, 3, colour))
        for frame in range(4):
            # Frames 1, 2, 3 add an arc each; frame 0 is the dot alone.
            write_png(f"{out}/{prefix}_voice_play{frame}.png", 32, 32, speaker(received, frame, colour))
    write_png(f"{out}/voice_unread.png", 8, 8, unread_dot)
    write_png(f"{out}/default_location.png", 360, 207, location_placeholder)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the navigation bar's images ("back", "head_bg") as PNG files into resources/.

Plain Python (zlib only), so that the art can be redrawn on any machine:
    python3 tools/art/make_nav_images.py resources
"""
import struct
import sys
import zlib


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def back_arrow(x, y, w=24, h=40, thickness=4.5):
    # A white chevron pointing left, anti-aliased by distance to its two strokes.
    def dist(px, py, ax, ay, bx, by):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        cx, cy = ax + t * dx, ay + t * dy
        return ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5

    px, py = x + 0.5, y + 0.5
    d = min(dist(px, py, 19, 4, 5, 20), dist(px, py, 5, 20, 19, 36))
    alpha = max(0.0, min(1.0, thickness / 2 + 0.5 - d))
    return (255, 255, 255, int(alpha * 255 + 0.5))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources"
    write_png(f"{out}/back@2x.png", 24, 40, back_arrow)
    # The bar's background: the app's teal, one point wide, stretched by the bar.
    write_png(f"{out}/head_bg@2x.png", 2, 128, lambda x, y: (19, 181, 177, 255))


if __name__ == "__main__":
    main()
